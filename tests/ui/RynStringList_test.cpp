/*
 * Drives the list of named columns with simulated mouse and keyboard input in a shown window:
 * column order and widths, selection, drags, hints, the popup menu and the editing of cells. The
 * list's own handling calls the handlers a test attaches, and what these note is compared with
 * expected values. Ordre and Selection sum up the list's state as text, and Ligne gives points to
 * click. Where a drag's delay matters, a false clock is moved by hand and TickMinuterie called
 * after it. Saisies scripts the cell editors, except in the last test, which opens the real entry
 * field.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/InterfaceEssai.h"
#include "ui/base/Horloge.h"
#include "ui/base/Ressources.h"
#include "ui/grille/RynStringList.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Application {
    Application() { qztest::applicationWidgets(); }
};

// Draws nothing; it fills a column's three drawing procedures where geometry and behaviour are
// checked, not cell text.
void Texte(TRynStringList*, int, int, const QRect&, TListRynDrawState, QPainter&) {}

// Columns A (40), B (60) and C (80), rows of 20, twenty data lines, shown
// in an active window (presses give the focus to the list first).
class ListeNommee : public ::testing::Test {
protected:
    void SetUp() override
    {
        liste.SetDefaultRowHeight(20);
        liste.AjouterColonne("A", 40, Texte, Texte, Texte, nullptr, "");
        liste.AjouterColonne("B", 60, Texte, Texte, Texte, nullptr, "");
        liste.AjouterColonne("C", 80, Texte, Texte, Texte, nullptr, "");
        liste.SetRowCount(21);
        liste.resize(300, 200);
        liste.show();
        liste.activateWindow();
        // GoogleTest skips the test body when this assertion fails, so no press is tried in an
        // inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&liste, qztest::DelaiGardeMs));
    }
    // Lists the columns by position, then after the slash those shown with their widths, as in
    // ABC/A40B60C80. Positions count from 1 but ColWidths from 0, hence p - 1.
    std::string Ordre()
    {
        std::string s;
        for (int p = 1; p <= liste.NombreColonnes(); ++p)
            s += liste.NomColonne(liste.ColonneEnPosition(p));
        s += "/";
        for (int p = 1; p <= liste.ColCount(); ++p)
            s += liste.NomColonneAffichee(p) + std::to_string(liste.ColWidths(p - 1));
        return s;
    }
    std::string Selection()
    {
        std::string s;
        for (int i = 1; i <= liste.NombreLignesSelectionnees(); ++i)
            s += (s.empty() ? "" : " ") + std::to_string(liste.LigneSelectionnee(i));
        return s;
    }
    // The middle of data line n in column B.
    static QPoint Ligne(int n) { return QPoint(70, 21 + (n - 1) * 21 + 10); }

    Application application;
    TRynStringList liste;
};

} // namespace

TEST_F(ListeNommee, ColumnsAddedPlacedAndMeasured)
{
    EXPECT_EQ(liste.ColCount(), 3);
    EXPECT_EQ(Ordre(), "ABC/A40B60C80");
    for (int etape = 1; etape <= 3; ++etape)
        EXPECT_EQ(liste.OrdreSaisieCreation(etape), etape);
    // The first argument is the column's lasting number, not its position: after the order becomes
    // BCA, column 1 is still A and goes back to the front. Position 0 is out of range and changes
    // nothing.
    liste.PlacerColonne(1, 3);
    EXPECT_EQ(Ordre(), "BCA/B60C80A40");
    liste.PlacerColonne(1, 1);
    EXPECT_EQ(Ordre(), "ABC/A40B60C80");
    liste.PlacerColonne(2, 0);
    EXPECT_EQ(Ordre(), "ABC/A40B60C80");

    EXPECT_EQ(liste.NumeroColonne("B"), 2);
    EXPECT_EQ(liste.NumeroColonne("Z"), -1);
    EXPECT_EQ(liste.LargeurColonneParNom("Z"), liste.ColWidths(0));
    EXPECT_EQ(liste.NomColonne(4), "");
    EXPECT_FALSE(liste.ColonneAffichee(4));

    // With a single border: abscissas start at 3, names are found from 2.
    EXPECT_EQ(liste.AbscisseColonne("A"), 3);
    // Columns take 41, 61 and 81 pixels with their lines, so C starts at 3 + 41 + 61 = 105, and an
    // unknown name gives the end of them all, 186. Below, a point right of the last column still
    // gives C, and one at -1 no name.
    EXPECT_EQ(liste.AbscisseColonne("C"), 105);
    EXPECT_EQ(liste.AbscisseColonne("?"), 186);
    const std::pair<int, const char*> enX[] = {{-1, ""}, {1, "A"}, {43, "A"}, {44, "B"}, {185, "C"}, {900, "C"}};
    for (auto [x, nom] : enX)
        EXPECT_EQ(liste.NomColonneEnX(x), nom) << x;
    EXPECT_EQ(liste.LargeurTotale(), 1 + 41 + 61 + 81 + 4 + liste.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST_F(ListeNommee, WidthsChangedOnTheGridGoBackToTheColumns)
{
    std::vector<int> changees;
    liste.SurTailleColonneChangee = [&](TRynCustomList*, int n) { changees.push_back(n); };
    liste.SetColWidths(1, 90);
    EXPECT_EQ(liste.LargeurColonne(2), 90);
    EXPECT_EQ(changees, std::vector<int>{2});

    // By the mouse: the border of column B is at 41 + 90 = 131.
    changees.clear();
    liste.SetOptions(liste.Options() | goColSizing);
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, QPoint(131, 10));
    EXPECT_EQ(liste.EtatCourant(), EtatGrille::TailleColonne);
    // The new width is the pointer's x less the column's start at 41: 100 gives 59, announced once
    // for the whole drag. Later 42 gives 1, which leaves the width alone, and 44 gives 3, which is
    // raised to 5.
    QTest::mouseMove(liste.viewport(), QPoint(100, 10));
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(liste.LargeurColonne(2), 59);
    EXPECT_EQ(changees, std::vector<int>{2});
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(liste.viewport(), QPoint(42, 10));
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(42, 10));
    EXPECT_EQ(liste.LargeurColonne(2), 59) << "a width of 1 pixel is not taken";
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(liste.viewport(), QPoint(44, 10));
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(44, 10));
    EXPECT_EQ(liste.LargeurColonne(2), 5) << "raised to the minimum width";
}

TEST_F(ListeNommee, AColumnDraggedByTheUserMovesAmongAllColumns)
{
    std::vector<std::pair<int, int>> deplacees;
    liste.OnColumnMoved = [&](TRynDrawList*, int de, int vers) { deplacees.emplace_back(de, vers); };
    liste.SetOptions(liste.Options() | goColMoving);
    ASSERT_EQ(liste.FixedCols(), 0);
    // Pressed in A (0 to 39) and released in C (102 to 181): A takes C's place, and B and C shift
    // left. OnColumnMoved reports positions from 0, hence 0 and 2.
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(liste.viewport(), QPoint(150, 10));
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(Ordre(), "BCA/B60C80A40");
    ASSERT_EQ(deplacees.size(), 1u);
    EXPECT_EQ(deplacees[0], std::make_pair(0, 2));
}

// OnKeyDown comes before the list's own handling and may withhold the key;
// OnMouseDown comes after the press did its work, and not for a press
// outside the lines; OnMouseUp comes after every release.
TEST_F(ListeNommee, KeyAndButtonEventsAroundTheListsOwnHandling)
{
    std::string trace;
    // The key comes by reference and 0 withholds it. The selection noted here is the one before
    // the key acts: 2 for Down, then 3 for End.
    liste.OnKeyDown = [&](TRynCustomList* qui, int& touche, Qt::KeyboardModifiers) {
        EXPECT_EQ(qui, &liste);
        trace += "key(" + Selection() + ") ";
        if (touche == Qt::Key_End)
            touche = 0;
    };
    liste.OnMouseDown = [&](TRynCustomList* qui, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(qui, &liste);
        EXPECT_EQ(b, Qt::LeftButton);
        trace += "down " + std::to_string(x) + "," + std::to_string(y) + " (" + Selection() + ") ";
    };
    liste.OnMouseUp = [&](TRynCustomList*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        trace += "up " + std::to_string(x) + "," + std::to_string(y) + " ";
    };
    liste.SelectionnerLigne(2);
    QTest::keyClick(&liste, Qt::Key_Down);
    QTest::keyClick(&liste, Qt::Key_End);
    EXPECT_EQ(Selection(), "3") << "End withheld by the handler";
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, Ligne(5));
    liste.SetRowCount(4);
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, QPoint(70, 150));
    EXPECT_EQ(trace, "key(2) key(3) down 70,115 (5) up 70,115 up 70,150 ");
}

namespace {
// Makes the press handler callable directly, so that the exception reaches the test without
// crossing Qt's event delivery, which does not support exceptions.
struct ListeAppuis : TRynStringList {
    using TRynStringList::mousePressEvent;
};
} // namespace

TEST(ListeNommeeAppui, AFailingButtonHandlerLeavesNoColumnHalfMoved)
{
    qztest::applicationWidgets();
    ListeAppuis l;
    l.AjouterColonne("A", 40, Texte, Texte, Texte, nullptr, "");
    l.AjouterColonne("B", 60, Texte, Texte, Texte, nullptr, "");
    l.SetRowCount(5);
    l.SetOptions(l.Options() | goColMoving);
    l.resize(200, 150);
    l.show();
    l.OnMouseDown = [](TRynCustomList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        throw std::runtime_error("refus");
    };
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(20, 10), l.viewport()->mapToGlobal(QPointF(20, 10)),
                      Qt::LeftButton, Qt::LeftButton, {});
    // The press had already begun moving column A when the handler threw, so the state must be
    // undone on the way out; the second press shows the state it would otherwise have left.
    EXPECT_THROW(l.mousePressEvent(&appui), std::runtime_error);
    EXPECT_EQ(l.EtatCourant(), EtatGrille::Normal);
    l.OnMouseDown = nullptr;
    l.mousePressEvent(&appui);
    EXPECT_EQ(l.EtatCourant(), EtatGrille::DeplacementColonne) << "the same press starts the move";
}

TEST_F(ListeNommee, RepeatedOrEmptyNamesAreReportedAndAccepted)
{
    qztest::InterfaceEssai ui;
    // A warning does not stop the addition: both columns get the next number, and looking up the
    // repeated name finds the first one, 1.
    EXPECT_EQ(liste.AjouterColonne("A", 10, nullptr, nullptr, nullptr, nullptr, ""), 4);
    EXPECT_EQ(liste.AjouterColonne("", 10, nullptr, nullptr, nullptr, nullptr, ""), 5);
    ASSERT_EQ(ui.appels.size(), 2u);
    // The literal is split after the escape because a hexadecimal escape takes every hex digit
    // that follows, and the next letter, e, is one.
    EXPECT_EQ(ui.appels[0].texte, "ATTENTION : la colonne nomm\xE9" "e 'A' existe d\xE9j\xE0 ");
    EXPECT_EQ(ui.appels[1].texte, "ATTENTION : impossible de g\xE9rer une colonne nomm\xE9" "e '' ");
    EXPECT_EQ(liste.ColCount(), 5);
    EXPECT_EQ(liste.NumeroColonne("A"), 1);
}

TEST_F(ListeNommee, TheLineCountAndTheSelectionShown)
{
    liste.SelectionnerLigne(9);
    liste.DefinirNombreLignes(10, 2, 0);
    EXPECT_EQ(liste.RowCount(), 11);
    EXPECT_LE(liste.TopRow(), 9);
    EXPECT_GE(liste.TopRow() + liste.VisibleRowCount() - 1, 9);
}

// Shift extends from the line already selected to the clicked one in either direction, and selects
// nothing when there is none to start from. Ctrl adds or removes one line; without AvecMultiSelec
// it replaces the selection, or clears it on the selected line. AvecToggle makes a plain click
// add.
TEST_F(ListeNommee, ShiftAndCtrlSelection)
{
    struct Cas {
        const char* avant;
        int ligne;
        Qt::KeyboardModifiers mods;
        TRynOptions options;
        const char* apres;
    } const cas[] = {
        {"2", 5, Qt::ShiftModifier, AvecMultiSelec, "2 3 4 5"},
        {"4 5", 2, Qt::ShiftModifier, AvecMultiSelec, "2 3 4 5"},
        {"3", 3, Qt::ShiftModifier, AvecMultiSelec, "3"},
        {"", 3, Qt::ShiftModifier, AvecMultiSelec, ""},
        {"2", 4, Qt::ControlModifier, AvecMultiSelec, "2 4"},
        {"2 4", 4, Qt::ControlModifier, AvecMultiSelec, "2"},
        {"2", 2, Qt::ControlModifier, 0, ""},
        {"2", 4, Qt::ControlModifier, 0, "4"},
        {"2", 3, {}, AvecMultiSelec | AvecToggle, "2 3"},
        {"2 3", 6, {}, AvecMultiSelec, "6"},
        {"", 6, {}, SansSelection, ""},
    };
    for (const Cas& c : cas) {
        liste.SetRynOptions(c.options);
        liste.ViderSelection();
        for (const char* p = c.avant; *p; ++p)
            if (*p != ' ')
                liste.SelectionnerLigne(*p - '0');
        QTest::mouseClick(liste.viewport(), Qt::LeftButton, c.mods, Ligne(c.ligne));
        EXPECT_EQ(Selection(), c.apres) << c.avant << " + " << c.ligne;
    }
    // A request refusing a line keeps it out of a range.
    liste.SetRynOptions(AvecMultiSelec);
    liste.SurRequeteSelection = [](TRynCustomList*, TListCoord c) { return c.Y != 3; };
    liste.ViderSelection();
    liste.SelectionnerLigne(1);
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, Qt::ShiftModifier, Ligne(4));
    EXPECT_EQ(Selection(), "1 2 4");
}

// The clock and the timer's tick are driven by hand, so 399 and 400 ms can be told apart without
// waiting. A drag starts at 400 ms or 6 pixels from the press, whichever comes first. Deletion
// then depends on where the button is released: inside the list, or at x = 400, outside its 300
// pixels.
TEST_F(ListeNommee, DeletionDragDeletesOnlyWhenReleasedOutside)
{
    HorlogeUI::Fausse horloge;
    int suppressions = 0;
    liste.SurSuppression = [&](TRynCustomList*) { ++suppressions; };
    liste.SetRynOptions(AvecMultiSelec | AvecSuppression);

    // A quick click never shows the ghost.
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, Ligne(3));
    EXPECT_TRUE(liste.MinuterieEnAttente());
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, Ligne(3));
    horloge.Avancer(500);
    liste.TickMinuterie();
    EXPECT_FALSE(liste.FantomeGlisserVisible());

    // Held 400 ms without moving, released inside: nothing deleted.
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, Ligne(3));
    horloge.Avancer(399);
    liste.TickMinuterie();
    EXPECT_FALSE(liste.FantomeGlisserVisible());
    horloge.Avancer(1);
    liste.TickMinuterie();
    ASSERT_TRUE(liste.FantomeGlisserVisible());
    // Colours are written with blue above green above red, so 0x00800000 is a dark blue and
    // 0x000000FF red.
    EXPECT_EQ(liste.CouleurFondFantome(), 0x00800000u) << "navy over the list";
    EXPECT_EQ(liste.TexteFantome(), std::string(12, ' '));
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, Ligne(4));
    EXPECT_FALSE(liste.FantomeGlisserVisible());
    EXPECT_EQ(suppressions, 0);

    // Moving 6 pixels starts it at once; released outside: deleted once.
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, Ligne(3));
    QTest::mouseMove(liste.viewport(), Ligne(3) + QPoint(5, 0));
    EXPECT_FALSE(liste.FantomeGlisserVisible());
    QTest::mouseMove(liste.viewport(), Ligne(3) + QPoint(6, 0));
    ASSERT_TRUE(liste.FantomeGlisserVisible());
    QTest::mouseMove(liste.viewport(), QPoint(400, 50));
    EXPECT_EQ(liste.CouleurFondFantome(), 0x000000FFu) << "red outside the list";
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(400, 50));
    EXPECT_EQ(suppressions, 1);
    EXPECT_EQ(liste.OperationEnCours(), 0);

    // A refused drag shows no ghost.
    liste.SurRequeteSuppression = [](TRynCustomList*, TListCoord) { return false; };
    QTest::mousePress(liste.viewport(), Qt::LeftButton, {}, Ligne(5));
    horloge.Avancer(400);
    liste.TickMinuterie();
    EXPECT_FALSE(liste.FantomeGlisserVisible());
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, {}, QPoint(400, 50));
    EXPECT_EQ(suppressions, 1);
}

TEST_F(ListeNommee, MovingDragReportsTheReleasePoint)
{
    HorlogeUI::Fausse horloge;
    std::vector<QPoint> points;
    liste.SurDeplacement = [&](TRynCustomList*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(b, Qt::LeftButton);
        points.emplace_back(x, y);
    };
    liste.SetRynOptions(AvecDeplacement);
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::mousePress(liste.viewport(), Qt::LeftButton, ctrlAlt, Ligne(2));
    // With Ctrl and Alt held, 10 ms are enough without any pointer move, where the deletion drag
    // waits for 400.
    horloge.Avancer(10);
    liste.TickMinuterie();
    ASSERT_TRUE(liste.FantomeGlisserVisible());
    QTest::mouseRelease(liste.viewport(), Qt::LeftButton, ctrlAlt, QPoint(120, 90));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], QPoint(120, 90));
}

TEST_F(ListeNommee, HeaderHintsAndThePopupMenu)
{
    liste.ShowRynHint = true;
    QTest::mousePress(liste.viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_FALSE(liste.FantomeBulleVisible()) << "no hint for column A, no OnRynHint";
    QTest::mouseRelease(liste.viewport(), Qt::RightButton, {}, QPoint(20, 10));
    // The hint appears while the right button is held on the header, with the outer spaces of
    // Bulle removed.
    liste.Colonne(2)->Bulle = "  Le nom  ";
    QTest::mousePress(liste.viewport(), Qt::RightButton, {}, QPoint(70, 10));
    ASSERT_TRUE(liste.FantomeBulleVisible());
    EXPECT_EQ(liste.TexteFantome(), "Le nom");
    QTest::mouseRelease(liste.viewport(), Qt::RightButton, {}, QPoint(70, 10));
    EXPECT_FALSE(liste.FantomeBulleVisible());

    QMenu menu;
    menu.addAction("x");
    liste.PopupMenu = &menu;
    liste.SelectionnerLigne(2);
    QContextMenuEvent surAutre(QContextMenuEvent::Mouse, Ligne(4), liste.viewport()->mapToGlobal(Ligne(4)));
    QApplication::sendEvent(liste.viewport(), &surAutre);
    EXPECT_FALSE(menu.isVisible()) << "not on an unselected line";
    QContextMenuEvent clavier(QContextMenuEvent::Keyboard, liste.viewport()->mapTo(&liste, Ligne(2)), liste.viewport()->mapToGlobal(Ligne(2)));
    QApplication::sendEvent(&liste, &clavier);
    EXPECT_FALSE(menu.isVisible()) << "never from the keyboard";
    QContextMenuEvent surSelection(QContextMenuEvent::Mouse, Ligne(2), liste.viewport()->mapToGlobal(Ligne(2)));
    QApplication::sendEvent(liste.viewport(), &surSelection);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// Over a header whose column has a hint, the list shows the program's
// HintCursor; elsewhere the cursor it had comes back.
TEST_F(ListeNommee, TheHintCursorOverAHeaderWithAHint)
{
    // Moves with no button held are sent straight to the viewport, which handles them before
    // sendEvent returns, so the cursor read next is the result of that move.
    auto bouger = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, liste.viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(liste.viewport(), &e);
        return liste.viewport()->cursor();
    };
    // Kept as an image because cursors made from pixmaps share the shape BitmapCursor and could
    // not be told apart by it.
    const QImage curseurBulle = CurseurEcran(2).pixmap().toImage();
    EXPECT_GT(CompteurCurseurs(), 0) << "a list holds the program's cursors";
    ASSERT_FALSE(curseurBulle.isNull());
    liste.setCursor(Qt::CrossCursor);
    liste.Colonne(2)->Bulle = "Le nom";
    liste.ShowRynHint = true;
    // The cases run in order on one list, each starting from the cursor the previous one left:
    // staying over B keeps the hint cursor, and leaving it brings back the cross.
    struct Cas {
        QPoint point;
        bool curseurBulle;
        const char* ou;
    } const cas[] = {
        {{70, 10}, true, "header of B, which has a hint"},
        {{80, 12}, true, "still there"},
        {{20, 10}, false, "header of A, no hint"},
        {{70, 10}, true, "back over B"},
        {Ligne(3), false, "a data line"},
    };
    for (const Cas& c : cas) {
        const QCursor vu = bouger(c.point);
        if (c.curseurBulle)
            EXPECT_EQ(vu.pixmap().toImage(), curseurBulle) << c.ou;
        else
            EXPECT_EQ(vu.shape(), Qt::CrossCursor) << c.ou;
    }
    liste.ShowRynHint = false;
    EXPECT_EQ(bouger({70, 10}).shape(), Qt::CrossCursor) << "no hint cursor without header hints";
}

namespace {

// Edit procedures that note each cell and end with the keys a test gives.
struct Saisies {
    std::string trace;
    std::vector<TypeToucheDeValidation> touches; // one per edit; none left: the edit ends the sequence
    TProcEditionColonne Procedure()
    {
        // The procedure holds a pointer to this object, so the object must be alive for each edit.
        // With no key left it sets continuer to false and leaves t as it came, which ends the
        // sequence whatever the column.
        return [this](TRynStringList* l, int c, int r, TypeToucheDeValidation& t, bool& continuer) {
            EXPECT_TRUE(l->EditionCelluleEnCours());
            trace += std::to_string(c) + "," + std::to_string(r) + " ";
            if (touches.empty()) {
                continuer = false;
                return;
            }
            t = touches.front();
            touches.erase(touches.begin());
        };
    }
};

} // namespace

TEST_F(ListeNommee, CreationAcrossThreeColumns)
{
    Saisies s;
    for (int n = 1; n <= 3; ++n)
        liste.Colonne(n)->Edition = s.Procedure();
    liste.SetRynOptions(AvecMultiSelec | AvecCreation);
    // Six Returns fill two lines of three columns. SurTerminerCreation answers true after the
    // first line, asking for another, and false after the second, which ends the creation with one
    // SurTerminerEdition. The click falls on column B, yet entry starts at column 0.
    s.touches.assign(6, TypeToucheDeValidation::tvRetour);
    int lignes = 0, fins = 0;
    liste.SurTerminerCreation = [&](TRynCustomList*) { return ++lignes < 2; };
    liste.SurTerminerEdition = [&](TRynCustomList*) { ++fins; };
    liste.SelectionnerLigne(5);
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(s.trace, "0,0 1,0 2,0 0,0 1,0 2,0 ");
    EXPECT_EQ(lignes, 2);
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(liste.OperationEnCours(), 0);
    EXPECT_TRUE(liste.Options() & goRangeSelect);
    EXPECT_FALSE(liste.Options() & goEditing);

    // Another key than Return edits the same column again.
    s.trace.clear();
    // The arrow given in column 1 reopens it, and the third edit finds no key left and ends the
    // sequence, hence 1,0 twice.
    s.touches = {TypeToucheDeValidation::tvRetour, TypeToucheDeValidation::tvFlecheHaut};
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(s.trace, "0,0 1,0 1,0 ");
}

TEST_F(ListeNommee, CreationWithoutEditProceduresEndsAtOnce)
{
    liste.SetRynOptions(AvecCreation);
    int fins = 0, creations = 0;
    liste.SurTerminerEdition = [&](TRynCustomList*) { ++fins; };
    liste.SurTerminerCreation = [&](TRynCustomList*) { return ++creations > 0; };
    QTest::mouseClick(liste.viewport(), Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(creations, 0);
}

TEST_F(ListeNommee, ModificationFollowsTheKeys)
{
    using T = TypeToucheDeValidation;
    Saisies s;
    liste.Colonne(2)->Edition = s.Procedure();
    liste.Colonne(3)->Edition = s.Procedure();
    liste.SetRynOptions(AvecMultiSelec | AvecModification);
    int modifications = 0, fins = 0, doubles = 0;
    liste.SurModification = [&](TRynCustomList*) { ++modifications; };
    liste.SurTerminerEdition = [&](TRynCustomList*) { ++fins; };
    liste.DblClickInterne = [&](TRynCustomList*) { ++doubles; };
    struct Cas {
        int ligne, x;
        std::vector<T> touches;
        const char* trace;
        int fins;
        const char* selection;
    } const cas[] = {
        {2, 70, {T::tvTabulationAvant, T::tvTabulationAvant}, "1,2 2,2 ", 1, "2"}, // Tab on the last column ends
        {2, 70, {T::tvFlecheBas}, "1,2 1,3 ", 1, "3"},                             // Down: next line, same column
        {20, 150, {T::tvFlecheBas}, "2,20 ", 1, "20"},                            // Down on the last line ends
        {2, 150, {T::tvTabulationArriere}, "2,2 1,2 ", 1, "2"},
        {2, 20, {}, "", 0, "2"}, // column A has no edit procedure
    };
    for (const Cas& c : cas) {
        s.trace.clear();
        s.touches = c.touches;
        modifications = fins = doubles = 0;
        liste.DeplacerCoin(0, 1);
        liste.RendreVisible({0, c.ligne});
        QRect r;
        liste.RectangleCellule(0, c.ligne, r);
        QTest::mouseDClick(liste.viewport(), Qt::LeftButton, {}, QPoint(c.x, r.center().y()));
        EXPECT_EQ(s.trace, c.trace) << c.ligne << "," << c.x;
        EXPECT_EQ(modifications, 1);
        EXPECT_EQ(fins, c.fins) << c.trace;
        EXPECT_EQ(doubles, 1);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(liste.OperationEnCours(), 0);
        EXPECT_TRUE(liste.Options() & goRangeSelect);
    }
}

TEST(ListeNommeePeinture, FixedColumnSelectionAndAnOpenEntryField)
{
    qztest::applicationWidgets();
    QWidget fenetre;
    fenetre.resize(320, 180);
    TRynStringList liste(&fenetre);
    liste.setGeometry(5, 5, 300, 160);
    liste.SetDefaultRowHeight(20);
    auto texte = [](TRynStringList*, int c, int r, const QRect& rect, TListRynDrawState, QPainter& p) {
        p.drawText(rect.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("L%1 C%2").arg(r).arg(c));
    };
    liste.AjouterColonne("N", 40, texte, texte, texte, nullptr, "");
    liste.AjouterColonne("Nom", 120, texte, texte, texte, nullptr, "");
    liste.AjouterColonne("Code", 80, texte, texte, texte, nullptr, "");
    liste.SetFixedCols(1);
    liste.SetRowCount(12);
    liste.SetFixedColor(0x00C8D0D4);
    liste.SetColor(0x00FFFFFF);
    liste.SelectionnerLigne(2);
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, qztest::DelaiGardeMs));

    QImage image;
    std::string valeur = "Dupont";
    TypeToucheDeValidation touche;
    // SaisirTexteCellule returns only once the entry is closed, so the capture is queued
    // beforehand: it runs while the entry waits for input, takes the picture and then sends
    // Escape. That is why the call below returns false.
    QTimer::singleShot(0, [&] {
        image = qztest::capturer(fenetre, "liste-colonnes-fixes-selection-saisie");
        QTest::keyClick(ChampSaisieSimpleOuvert(), Qt::Key_Escape);
    });
    EXPECT_FALSE(SaisirTexteCellule(&liste, 0, 1, 4, 30, false, false, nullptr, touche, valeur));
    ASSERT_FALSE(image.isNull());
    // In the window: the list at (5, 5), its client area 2 pixels further.
    const int x0 = 7, y0 = 7;
    // Row 2 starts at 42; one pixel below its top keeps clear of the centred text. Column N covers
    // 0 to 39 with its line at 40, Nom 41 to 160 and Code 162 to 241.
    EXPECT_EQ(qztest::pixel(image, x0 + 38, y0 + 21 + 21 + 1), 0x00C8D0D4u) << "fixed column, selected line";
    EXPECT_EQ(qztest::pixel(image, x0 + 155, y0 + 21 + 21 + 1), liste.CouleurSelection()) << "selected line";
    EXPECT_EQ(qztest::pixel(image, x0 + 230, y0 + 21 + 21 + 1), liste.CouleurSelection());
    EXPECT_EQ(qztest::pixel(image, x0 + 155, y0 + 21 + 1), 0x00FFFFFFu) << "line 1";
    EXPECT_EQ(qztest::pixel(image, x0 + 40, y0 + 21 + 1), 0u) << "the fixed column's line";
    // The entry over line 4, column "Nom": white, its text in black.
    QRect r;
    liste.RectangleCellule(1, 4, r);
    EXPECT_EQ(qztest::pixel(image, x0 + r.right() - 4, y0 + r.center().y()), 0x00FFFFFFu);
    // One exactly black pixel in the field's first 60 columns is enough, as the letters' shapes
    // depend on the font.
    bool encre = false;
    for (int x = r.left(); x < r.left() + 60; ++x)
        for (int y = r.top(); y < r.bottom(); ++y)
            encre = encre || qztest::pixel(image, x0 + x, y0 + y) == 0u;
    EXPECT_TRUE(encre) << "the entry's text";
}
