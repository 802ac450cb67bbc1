/*
 * Exercises the skinned list widget as a form would use it: its layout of band, panels and inner
 * list, its colours, hints, scroll bars, level buttons, menu, drag and drop, and sort cursors. The
 * layout is checked on plain numbers first; the other tests build real widgets and mostly send Qt
 * events to the inner list's viewport or to a panel part, then read the outer list's state or a
 * trace filled by its handlers. Two fixtures supply ready lists, one with twenty rows and two
 * columns, one with three columns for the sort band. Coordinates rest on a one pixel line after
 * each cell, so a row of 20 takes 21 pixels. A widget needs the application object first, which is
 * why an Application precedes the lists.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/style/OLbsSkinData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

// Sets up the widget application from a constructor, so that it can be a fixture member or a local
// declared ahead of the widgets that need it.
struct Application {
    Application() { qztest::applicationWidgets(); }
};

// Writes a rectangle as "x,y wxh", for example "1,15 282x168", so that expected geometries stay
// short in tables and a failure prints readable text.
std::string Texte(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// A cell drawing callback that paints nothing, for columns whose contents do not matter to the
// test.
void Rien(TRynStringList*, int, int, const QRect&, TListRynDrawState, QPainter&) {}

// A skinned list of 300 x 200 with columns A (50) and B (60), rows of 20.
class ListeSkinee : public ::testing::Test {
protected:
    void SetUp() override
    {
        liste.Liste->SetDefaultRowHeight(20);
        liste.AjouterColonne("A", 50, Rien, Rien, Rien, nullptr, "");
        liste.AjouterColonne("B", 60, Rien, Rien, Rien, nullptr, "");
        liste.Liste->DefinirNombreLignes(20, 0, 0);
        liste.resize(300, 200);
        liste.show();
    }
    // Sends a move with no button down straight to the inner viewport. The event is handled before
    // the call returns, so the tests can read the outcome at once, without depending on the real
    // pointer.
    void Bouger(const QPoint& p)
    {
        QMouseEvent e(QEvent::MouseMove, p, liste.Liste->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(liste.Liste->viewport(), &e);
    }
    // Must stay ahead of the list: members are constructed in declaration order, and a QWidget
    // cannot be created before the application.
    Application application;
    TOLSkinListe liste;
};

} // namespace

TEST(AgencementSkinListe, PartsForEachCombinationOfBandAndPanels)
{
    // Panels are 17 thick and the band is 13 high. With all three in 300 x 200, the list starts at
    // 1 + 13 + 1 = 15 and stops at the panels, giving 283 - 1 = 282 by 183 - 15 = 168. Without a
    // panel the list keeps a one pixel margin on that side, hence 298 and 198, and the missing
    // panel becomes an empty rectangle at the control's edge. The vertical panel starts at 14
    // under a band and at 0 without one.
    struct Cas {
        bool bande, v, h;
        const char *bandeau, *panneauV, *panneauH, *liste;
    } const cas[] = {
        {false, true, true, "1,1 298x0", "283,0 17x183", "0,183 283x17", "1,1 282x182"},
        {true, true, true, "1,1 298x13", "283,14 17x169", "0,183 283x17", "1,15 282x168"},
        {false, false, false, "1,1 298x0", "300,0 0x200", "0,200 300x0", "1,1 298x198"},
        {false, true, false, "1,1 298x0", "283,0 17x200", "0,200 283x0", "1,1 282x198"},
        {true, false, true, "1,1 298x13", "300,14 0x169", "0,183 300x17", "1,15 298x168"},
    };
    for (const Cas& c : cas) {
        const TGeometrieSkinListe g = CalculerAgencement(300, 200, c.bande, c.v, c.h);
        // Names the failing row by its three flags, so "101" is the band with the bottom panel
        // alone.
        SCOPED_TRACE(std::to_string(c.bande) + std::to_string(c.v) + std::to_string(c.h));
        EXPECT_EQ(Texte(g.Bandeau), c.bandeau);
        EXPECT_EQ(Texte(g.PanneauV), c.panneauV);
        EXPECT_EQ(Texte(g.PanneauH), c.panneauH);
        EXPECT_EQ(Texte(g.Liste), c.liste);
    }
}

TEST(AgencementSkinListe, OnlyTheBottomRightCornerIsRoundedAndOnlyWithBothPanels)
{
    Application application;
    TOLSkinListe l;
    // This list is never shown, and Qt holds back a hidden widget's resize event. Grabbing the
    // widget delivers it, so the outline is read for 100 x 50, whose last pixel is (99,49).
    l.resize(100, 50);
    (void)l.grab();
    EXPECT_FALSE(l.RegionContour().contains(QPoint(99, 49)));
    EXPECT_TRUE(l.RegionContour().contains(QPoint(99, 0)));
    EXPECT_TRUE(l.RegionContour().contains(QPoint(0, 49)));
    EXPECT_TRUE(l.RegionContour().contains(QPoint(0, 0)));
    // Dropping the vertical panel gives the corner back, although the bottom panel is still there.
    l.SetScrollBars(TScrollStyle::ssHorizontal);
    (void)l.grab();
    EXPECT_TRUE(l.RegionContour().contains(QPoint(99, 49)));
}

TEST(SkinListeCreation, ANewListAndItsScrollBars)
{
    Application application;
    TOLSkinListe l;
    EXPECT_EQ(l.size(), QSize(320, 120));
    EXPECT_EQ(l.ScrollBars(), TScrollStyle::ssBoth);
    // isHidden() tells whether the part itself was hidden. isVisible() would be false for every
    // part here, since the list has not been shown.
    EXPECT_TRUE(l.Bandeau()->isHidden());
    EXPECT_FALSE(l.AvecBoutonCle() || l.AvecBoutonDeploiement() || l.AvecBoutonStat());
    EXPECT_TRUE(l.CoinArrondi());
    // The inner list has no bars of its own although the outer one reports both: the panels' bars
    // do the scrolling.
    EXPECT_EQ(l.Liste->ScrollBars(), TScrollStyle::ssNone);
    EXPECT_TRUE(l.Liste->CouleursSkin());
    // No skin data has been given yet, so these are the colours a new list starts with.
    EXPECT_EQ(l.Liste->FixedColor(), JeuCouleursOlive().Nuance1);
    EXPECT_EQ(l.Liste->CouleurLignes(), JeuCouleursOlive().Nuance4);
    EXPECT_EQ(l.Liste->CouleurTexteFixe(), JeuCouleursOlive().Nuance6);
    EXPECT_EQ(l.Liste->CreateColor(), 0x00FFFFFFu);

    l.SetScrollBars(TScrollStyle::ssNone);
    EXPECT_EQ(l.ScrollBars(), TScrollStyle::ssNone);
    EXPECT_TRUE(l.PanneauV()->isHidden());
    EXPECT_TRUE(l.PanneauH()->isHidden());
    // The starting size of 320 x 120 less one pixel on each side. The geometry is read without
    // showing or grabbing the list, so it must already be right when SetScrollBars returns.
    EXPECT_EQ(Texte(l.Liste->geometry()), "1,1 318x118");
    EXPECT_FALSE(l.CoinArrondi());
    l.SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_EQ(l.ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_FALSE(l.CoinArrondi());
}

TEST(SkinListeCreation, ColoursFollowTheSkin)
{
    Application application;
    TOLSkinListe l;
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleurs(7));
    l.SetOLSkinData(&donnees);
    EXPECT_EQ(l.Liste->FixedColor(), JeuCouleurs(7).Nuance1);
    EXPECT_EQ(l.Liste->CouleurLignesFixes(), JeuCouleurs(7).Nuance4);
    // The secondary colour is asked through the inner list and depends on what surrounds it: the
    // set's Nuance2 under skin data, and further down grey without skin data and white for a list
    // that stands alone.
    EXPECT_EQ(TOLSkinListe::CouleurSecondaire(l.Liste), JeuCouleurs(7).Nuance2);
    donnees.SetSkinJeuxCouleurs(JeuCouleurs(9));
    EXPECT_EQ(l.Liste->FixedColor(), JeuCouleurs(9).Nuance1) << "a change of the colour set recolours the list";
    l.resize(300, 150);
    l.show();
    const QImage image = qztest::capturer(l, "liste-skinee");
    // The inner list starts at (1,1), so pixel (0,0) belongs to the outer widget. Likewise x = 299
    // falls in the vertical panel, which covers 283 to 299.
    EXPECT_EQ(qztest::pixel(image, 0, 0), JeuCouleurs(9).Nuance4) << "the list's own background";
    EXPECT_EQ(qztest::pixel(image, 30, 8), JeuCouleurs(9).Nuance1) << "a fixed cell";
    EXPECT_EQ(qztest::pixel(image, 299, 60), JeuCouleurs(9).Nuance4) << "the vertical panel";

    l.SetOLSkinData(nullptr);
    EXPECT_EQ(TOLSkinListe::CouleurSecondaire(l.Liste), 0x00808080u);
    TRynStringList seule;
    EXPECT_EQ(TOLSkinListe::CouleurSecondaire(&seule), 0x00FFFFFFu);
    TRynCustomList autre;
    // The function accepts the base type, but a list that is not a TRynStringList is refused with
    // an exception rather than given a default colour.
    EXPECT_THROW(TOLSkinListe::CouleurSecondaire(&autre), std::bad_cast);
}

// A list that has the focus (a click gives it) shows it plainly: the
// toolkit's dotted frame round its cells, in its text colour, gone with the
// focus.
TEST(SkinListeCreation, TheListInFocusShowsIt)
{
    Application application;
    QWidget fenetre;
    TOLSkinListe l(&fenetre);
    QWidget autre(&fenetre);
    autre.setFocusPolicy(Qt::StrongFocus);
    l.resize(300, 150);
    fenetre.show();
    // Qt gives keyboard focus to a widget of the active window, so the test stops here if
    // activation does not come: the later pictures would mean nothing.
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, qztest::DelaiGardeMs));
    // The other widget takes the focus first, so that the first picture surely shows the list
    // without it.
    autre.setFocus();
    // The captures are of the outer list, so the viewport's corner is converted to the outer
    // list's coordinates.
    const QPoint coin = l.Liste->viewport()->mapTo(&l, QPoint(0, 0));
    const QImage sans = qztest::capturer(l, "liste-sans-focus");
    QTest::mouseClick(l.Liste->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(l.Liste->hasFocus());
    const QImage avec = qztest::capturer(l, "liste-avec-focus");
    const QColor couleur = l.Liste->palette().color(QPalette::Text);
    // Captured pixels carry red in the low byte and blue in the high one, the reverse of QColor's
    // usual notation: red 0x12, green 0x34, blue 0x56 becomes 0x563412.
    const unsigned texte = static_cast<unsigned>(couleur.red()) | static_cast<unsigned>(couleur.green()) << 8 |
                           static_cast<unsigned>(couleur.blue()) << 16;
    EXPECT_EQ(qztest::pixel(avec, coin.x(), coin.y()), texte) << "the frame's first dot, at the top left corner";
    EXPECT_NE(qztest::pixel(sans, coin.x(), coin.y()), texte);
    autre.setFocus();
    EXPECT_EQ(qztest::capturer(l, "liste-sans-focus"), sans) << "the frame goes with the focus";
}

TEST_F(ListeSkinee, AdjustedColumnWidthFillsTheControl)
{
    const int ajustee = liste.LargeurColonneAjustee(2);
    // The total is 1 + 50 + 60 + 1 + 17 = 129, which leaves 171 of the 300 pixels free. Column 2
    // therefore grows from 60 to 231, and the total is then exactly the control's width.
    EXPECT_EQ(ajustee, 300 + 60 - (1 + 50 + 60 + 1 + 17));
    liste.Liste->FixerLargeurColonne(2, ajustee);
    EXPECT_EQ(liste.LargeurTotaleColonnes(), 300);
    // An unknown name gives 0 here, whereas the inner list's own lookup falls back on the width of
    // column 0.
    EXPECT_EQ(liste.LargeurColonneAjusteeParNom("?"), 0);
    EXPECT_EQ(liste.Liste->LargeurColonneParNom("?"), liste.Liste->ColWidths(0));

    TOLSkinListe une;
    une.resize(200, 100);
    une.AjouterColonne("X", 40, nullptr, nullptr, nullptr, nullptr, "");
    // A sole column takes all that the fixed parts leave, whatever its present width of 40.
    EXPECT_EQ(une.LargeurColonneAjustee(1), 200 - une.LargeurHorsColonnes());
}

TEST_F(ListeSkinee, HintsOnlyWhenTheTextDoesNotFit)
{
    int demandes = 0;
    bool autoriser = false;
    // Counts the requests and answers by column: "court" fits in the 50 pixels of A, the long text
    // does not fit in the 60 of B.
    liste.SurAccederHint = [&](TOLSkinListe*, unsigned c, unsigned, std::string& nom, int&) {
        ++demandes;
        nom = c == 1 ? "A" : "B";
        return std::string(c == 1 ? "court" : "un texte bien trop long pour la colonne");
    };
    liste.SurAutoriserHint = [&](TOLSkinListe*, unsigned, const std::string&) { return autoriser; };
    Bouger(QPoint(10, 30)); // column A, line 1
    EXPECT_EQ(demandes, 1);
    // The cell {0,0} stands for no hint; otherwise the pair is column, then line.
    EXPECT_EQ(liste.DerniereCelluleBulle(), (TListCoord{0, 0})) << "the text fits";
    Bouger(QPoint(70, 30)); // column B, line 1
    EXPECT_EQ(liste.DerniereCelluleBulle(), (TListCoord{2, 1}));
    Bouger(QPoint(75, 32));
    EXPECT_EQ(demandes, 2) << "the same cell is not asked again";
    Bouger(QPoint(70, 8)); // header
    EXPECT_EQ(liste.DerniereCelluleBulle(), (TListCoord{0, 0}));
    autoriser = true;
    Bouger(QPoint(10, 51));
    EXPECT_EQ(liste.DerniereCelluleBulle(), (TListCoord{1, 2})) << "allowed even though it fits";
}

// The inner list's keys and buttons reach the form with the skinned list
// as sender and the inner list's coordinates.
TEST_F(ListeSkinee, KeysAndButtonsOfTheInnerListReachTheForm)
{
    std::string trace;
    liste.OnKeyDown = [&](TOLSkinListe* qui, int& touche, Qt::KeyboardModifiers) {
        EXPECT_EQ(qui, &liste);
        trace += "key " + std::to_string(touche == Qt::Key_Down) + " ";
        touche = 0;
    };
    auto bouton = [&](const char* nom) {
        // The name is captured by value because it is a parameter of the outer lambda, gone once
        // that returns; the trace lives as long as the test and is captured by reference.
        return [&trace, this, nom](TOLSkinListe* qui, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            EXPECT_EQ(qui, &liste);
            EXPECT_EQ(b, Qt::LeftButton);
            EXPECT_EQ(m, Qt::ShiftModifier);
            trace += std::string(nom) + " " + std::to_string(x) + "," + std::to_string(y) + " ";
        };
    };
    liste.OnMouseDown = bouton("down");
    liste.OnMouseUp = bouton("up");
    liste.Liste->SelectionnerLigne(1);
    QTest::keyClick(liste.Liste, Qt::Key_Down);
    EXPECT_EQ(liste.Liste->LigneSelectionnee(1), 1) << "the form withheld the key";
    QTest::mouseClick(liste.Liste->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(70, 50));
    // The point arrives as (70,50), not shifted by the inner list's place at (1,1) in the outer
    // one.
    EXPECT_EQ(trace, "key 1 down 70,50 up 70,50 ");
}

// A source that is a part of the list is the list itself; anything else
// stays as it is.
TEST_F(ListeSkinee, PartsOfTheListAreTheListForDragAndDrop)
{
    QWidget dehors;
    struct Cas {
        QObject* source;
        QObject* attendue;
        const char* quoi;
    } const cas[] = {
        {liste.Liste, &liste, "the inner list"},
        {liste.Liste->viewport(), &liste, "its viewport"},
        {liste.PanneauH()->LibelleLarge, &liste, "a label of the bottom panel"},
        {&liste, &liste, "the list"},
        {&dehors, &dehors, "a widget outside"},
        {nullptr, nullptr, "another program"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(liste.SourceGlisser(c.source), c.attendue) << c.quoi;
}

// Drags over the parts reach the list's events with the list as sender,
// drag points in the list's coordinates and the handler's answer given back
// to the platform; drops and ends keep the part's coordinates.
TEST_F(ListeSkinee, DragsOverItsPartsReachTheList)
{
    std::string trace;
    bool accepter = false;
    // Records the state, the point and the source, then answers with the flag set for the current
    // step. The source is null because these events do not come from a drag begun in the program.
    liste.OnDragOver = [&](TOLSkinListe* qui, QObject* source, int x, int y, TDragState etat, bool& accepte) {
        EXPECT_EQ(qui, &liste);
        EXPECT_EQ(source, nullptr);
        EXPECT_TRUE(accepte) << "accepted unless the handler refuses";
        trace += "over" + std::to_string(static_cast<int>(etat)) + " " + std::to_string(x) + "," +
                 std::to_string(y) + " ";
        accepte = accepter;
    };
    liste.OnDragDrop = [&](TOLSkinListe* qui, QObject*, int x, int y) {
        EXPECT_EQ(qui, &liste);
        trace += "drop " + std::to_string(x) + "," + std::to_string(y) + " ";
    };
    liste.OnEndDrag = [&](TOLSkinListe* qui, QObject* cible, int x, int y) {
        EXPECT_EQ(qui, &liste);
        EXPECT_EQ(cible, &liste) << "a drop on a part ends on the list";
        trace += "end " + std::to_string(x) + "," + std::to_string(y) + " ";
    };
    QMimeData donnees;
    QWidget* vue = liste.Liste->viewport();
    const QPoint dansListe = vue->mapTo(&liste, QPoint(10, 20));
    // Sends one drag step at the viewport's (10,20) and returns the resulting action: IgnoreAction
    // means refused, MoveAction accepted. Enter and move share the event class and differ by the
    // type passed in.
    auto glisser = [&](QEvent::Type type, bool accepter_) {
        accepter = accepter_;
        QDragMoveEvent d(QPoint(10, 20), Qt::MoveAction, &donnees, Qt::LeftButton, {}, type);
        QApplication::sendEvent(vue, &d);
        return d.dropAction();
    };
    auto lacher = [&] {
        QDropEvent d(QPointF(5, 6), Qt::MoveAction, &donnees, Qt::LeftButton, {});
        QApplication::sendEvent(vue, &d);
    };
    EXPECT_EQ(glisser(QEvent::DragEnter, false), Qt::IgnoreAction);
    EXPECT_EQ(glisser(QEvent::DragMove, true), Qt::MoveAction) << "asked again at each move";
    // Refused on entering but accepted at the last move, so the drop goes through. The next round
    // is the reverse, which shows that the latest answer decides.
    lacher();
    EXPECT_EQ(glisser(QEvent::DragEnter, true), Qt::MoveAction);
    EXPECT_EQ(glisser(QEvent::DragMove, false), Qt::IgnoreAction);
    lacher(); // refused at the last move: no drop
    // The end of a drag reaches a label of the bottom panel, yet the form is told that the target
    // is the list. The point (7,8) stays in the label's coordinates.
    TEvenementFinGlisser fin(liste.Liste, QPoint(7, 8));
    QApplication::sendEvent(liste.PanneauH()->LibelleLarge, &fin);
    const std::string point = std::to_string(dansListe.x()) + "," + std::to_string(dansListe.y()) + " ";
    // The states are 0 for entering and 2 for moving. One drop is recorded for the two releases,
    // between the first and second rounds.
    EXPECT_EQ(trace, "over0 " + point + "over2 " + point + "drop 5,6 over0 " + point + "over2 " + point + "end 7,8 ");
}

TEST_F(ListeSkinee, InformationLabels)
{
    liste.LibelleExtraction().SetVisible(true);
    liste.LibelleSelection().SetVisible(true);
    // While not automatic, the selection label keeps the text it was given, even when the list
    // reports a selection. Once automatic, the next report replaces "?" with the number of
    // selected lines.
    liste.LibelleSelection().Automatique = false;
    liste.LibelleSelection().FixerTexte("?");
    liste.Liste->SelectionnerLigne(3);
    liste.Liste->SignalerSelection();
    EXPECT_EQ(liste.LibelleExtraction().Caption(), "20");
    EXPECT_EQ(liste.LibelleSelection().Caption(), "?");
    liste.LibelleSelection().Automatique = true;
    liste.Liste->SignalerSelection();
    EXPECT_EQ(liste.LibelleSelection().Caption(), "1");

    // Hiding both labels and the bar hides the panel.
    liste.LibelleExtraction().SetVisible(false);
    liste.LibelleSelection().SetVisible(false);
    liste.SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_TRUE(liste.PanneauH()->isHidden());
    // QRect::bottom() is the last row inside, so a list starting at 1 and 198 high ends at 1 + 198
    // - 1 = 198.
    EXPECT_EQ(liste.Liste->geometry().bottom(), 200 - 2);
    EXPECT_FALSE(liste.CoinArrondi());
}

TEST_F(ListeSkinee, BarsFollowTheListAndDriveIt)
{
    TOLAscenseurListe& h = *liste.PanneauH();
    TOLAscenseurListe& v = *liste.PanneauV();
    EXPECT_FALSE(h.Barre()->isEnabled()) << "every column fits";
    // A page as large as the range means nothing to scroll, which matches the disabled bar:
    // columns of 50 and 60 fit in the 282 pixels of the list.
    EXPECT_EQ(h.Page(), h.Maximum());
    EXPECT_TRUE(v.Barre()->isEnabled());
    // The vertical range is in pixels: twenty rows of 21 less the last line, 419. The page is the
    // list's height without its 21 pixel header.
    EXPECT_EQ(v.Maximum(), 20 * 21 - 1);
    EXPECT_EQ(v.Page(), liste.Liste->height() - 21);

    // Rows of different heights: the thumb at its end shows the last row.
    for (int r = 1; r <= 20; r += 3)
        liste.Liste->SetRowHeights(r, 35);
    // SuiviBarre marks a thumb drag. While it is set, a new bar value scrolls the list; it is
    // cleared afterwards so that the bar goes back to following.
    v.SuiviBarre = true;
    v.Barre()->setValue(v.Barre()->maximum());
    v.SuiviBarre = false;
    EXPECT_EQ(liste.Liste->TopRow() + liste.Liste->VisibleRowCount() - 1, 20);
    // Brings the bar to the list's actual position before the arrows are tried, as the drag had
    // put it at its maximum by hand.
    v.SynchroniserPosition();
    EXPECT_FALSE(v.Defiler(SB_LINEDOWN)) << "at the end the arrow sends nothing";
    EXPECT_TRUE(v.Defiler(SB_LINEUP));
    const int avant = liste.Liste->TopRow();
    v.Barre()->setValue(1);
    EXPECT_EQ(liste.Liste->TopRow(), avant) << "outside a drag the bar does not move the list";

    liste.Liste->DeplacerCoin(0, 5);
    // Positions count from 1. Rows 1 and 4 are now 35 high, rows 2 and 3 still 20, so row 5 at the
    // top gives 1 + 36 + 21 + 21 + 36 = 115.
    int attendue = 1;
    for (int r = 1; r < 5; ++r)
        attendue += liste.Liste->RowHeights(r) + 1;
    EXPECT_EQ(v.Position(), attendue) << "the list moves the bar";
}

TEST_F(ListeSkinee, ASingleColumnScrollsByPixels)
{
    // The fixture's list has two columns, so this test builds its own with one, 800 wide in a 300
    // pixel control. Scrolling by whole columns could not reveal the rest of it; the position is
    // therefore the pixel offset itself.
    TOLSkinListe l;
    l.AjouterColonne("Texte", 800, nullptr, nullptr, nullptr, nullptr, "");
    l.resize(300, 200);
    l.show();
    TOLAscenseurListe& h = *l.PanneauH();
    EXPECT_TRUE(h.Barre()->isEnabled());
    l.Liste->Defiler(SB_HORZ, SB_BOTTOM, 0);
    EXPECT_GT(l.Liste->DecalageHorizontal(), 0);
    EXPECT_EQ(h.Position(), l.Liste->DecalageHorizontal());
    h.SuiviBarre = true;
    h.Barre()->setValue(100);
    h.SuiviBarre = false;
    EXPECT_EQ(l.Liste->DecalageHorizontal(), 100);
}

TEST_F(ListeSkinee, LevelButtons)
{
    liste.SetNombreNiveaux(6);
    liste.SetNombreNiveaux(-1);
    // A negative count leaves no levels.
    EXPECT_EQ(liste.NombreNiveaux(), 0);
    liste.SetNombreNiveaux(3);
    EXPECT_EQ(liste.NiveauCourant(), 1);
    EXPECT_FALSE(liste.PanneauV()->isHidden());
    // A reference to the panel's own array, so buttons created later, such as slot 5 below, are
    // seen through it.
    auto& niveaux = liste.PanneauV()->Niveaux;
    ASSERT_TRUE(niveaux[0] && niveaux[1] && niveaux[2]);
    EXPECT_EQ(niveaux[3], nullptr);
    EXPECT_LT(niveaux[2]->y(), niveaux[1]->y());
    EXPECT_LT(niveaux[1]->y(), niveaux[0]->y());
    // Slots run from the bottom up while levels run from the top down: with three levels, slot i
    // carries the number 3 - i. Clicking slot 1 therefore selects level 2.
    EXPECT_EQ(niveaux[2]->text(), "1");
    EXPECT_EQ(niveaux[1]->text(), "2");
    EXPECT_EQ(niveaux[0]->text(), "3");
    int clics = 0;
    liste.OnBoutonNiveauClick = [&](TOLSkinListe*) { ++clics; };
    niveaux[1]->click();
    EXPECT_EQ(liste.NiveauCourant(), 2);
    EXPECT_EQ(clics, 1);
    liste.SetNiveauCourant(0);
    EXPECT_EQ(liste.NiveauCourant(), 2) << "no level without the no-level button";
    liste.SetAvecBoutonSansCumul(true);
    ASSERT_NE(niveaux[5], nullptr);
    // The button for level 0 has its own slot, 5, whatever the number of levels, and sits above
    // level 1.
    EXPECT_LT(niveaux[5]->y(), niveaux[2]->y());
    niveaux[5]->click();
    EXPECT_EQ(liste.NiveauCourant(), 0);

    liste.SetAvecBoutonCle(true);
    QAbstractButton* cle = liste.PanneauV()->BoutonCle;
    liste.SetAvecBoutonCle(true);
    EXPECT_EQ(liste.PanneauV()->BoutonCle, cle) << "one key button";
    EXPECT_EQ(cle->geometry(), QRect(1, 1, 15, 15));
    // The key button goes on top and pushes the level buttons down: it starts at 1, is 15 high and
    // is followed by a gap of 4, so the next one is at 20.
    EXPECT_EQ(niveaux[5]->y(), 1 + 15 + 4);
    liste.SetAvecBoutonCle(false);
    EXPECT_EQ(liste.PanneauV()->BoutonCle, nullptr);
}

TEST_F(ListeSkinee, TheMenuOpensOnlyOverASelectedLine)
{
    QMenu menu;
    menu.addAction("x");
    liste.SetPopupMenu(&menu);
    const QPoint ligne3(70, 21 * 3 + 5);
    QContextMenuEvent surLigne(QContextMenuEvent::Mouse, ligne3, liste.Liste->viewport()->mapToGlobal(ligne3));
    QApplication::sendEvent(liste.Liste->viewport(), &surLigne);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(surLigne.isAccepted()) << "not passed on to the parent";
    liste.Liste->SelectionnerLigne(3);
    QApplication::sendEvent(liste.Liste->viewport(), &surLigne);
    // The menu is already visible when sendEvent returns, so opening it does not wait for a
    // choice.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    QContextMenuEvent clavier(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(&liste, &clavier);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), liste.Liste->mapToGlobal(QPoint(0, 0)));
    menu.hide();
}

namespace {

// Columns A (60), B (80) and C (100) under a sort band; a list without a
// border, so column abscissas start at 1 and band and list line up.
class TriSkinListe : public ::testing::Test {
protected:
    // With a line of one pixel after each column, A starts at 1, B at 1 + 60 + 1 = 62 and C at 62
    // + 80 + 1 = 143. The handlers store the reported bits, so a test can check both which cursors
    // changed and how many reports came.
    void SetUp() override
    {
        for (auto [nom, largeur] : {std::pair{"A", 60}, std::pair{"B", 80}, std::pair{"C", 100}})
            liste.AjouterColonne(nom, largeur, Rien, Rien, Rien, nullptr, "");
        liste.Liste->DefinirNombreLignes(5, 0, 0);
        liste.resize(400, 150);
        liste.show();
        liste.SurTrierColonnes = [this](QWidget*, TypeTrisChanges t) { tris.push_back(t); };
        liste.SurInverserTri = [this](QWidget*, TypeTrisChanges t) { inversions.push_back(t); };
    }
    // Drags a cursor and drops its picture's centre at band abscissa x.
    void Deposer(TCurseurTri* c, int x)
    {
        // The press takes the picture by its centre, so that the release point is where the centre
        // lands. Mouse positions are relative to the cursor widget, hence the subtraction of its
        // own abscissa from the band's.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(c->LargeurImage() / 2, 5));
        EXPECT_EQ(c->cursor().shape(), Qt::BlankCursor) << "the pointer is hidden while dragging";
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(x - c->x(), 5));
        EXPECT_NE(c->cursor().shape(), Qt::BlankCursor);
    }
    Application application;
    TOLSkinListe liste;
    std::vector<int> tris, inversions;
};

} // namespace

TEST_F(TriSkinListe, TheBandAndOneCursor)
{
    liste.SetNombreTris(5);
    // Asking for more than two sorts gives two.
    EXPECT_EQ(liste.NombreTris(), 2);
    EXPECT_FALSE(liste.Bandeau()->isHidden());
    EXPECT_EQ(liste.Bandeau()->height(), 13);
    EXPECT_EQ(liste.Liste->y(), 15);
    ASSERT_NE(liste.MenuTri(), nullptr);
    ASSERT_EQ(liste.MenuTri()->actions().size(), 2);
    EXPECT_EQ(liste.MenuTri()->actions()[0]->text(), "Trier");
    EXPECT_EQ(liste.MenuTri()->actions()[1]->text(), "Trier");

    liste.SetNombreTris(1);
    // Going down to one sort hides the second cursor but keeps the object.
    EXPECT_TRUE(liste.CurseurTri(2)->isHidden());
    QTest::mouseClick(liste.Bandeau(), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(liste.CurseurTri(1)->Colonne, 2);
    EXPECT_EQ(tris, std::vector<int>{TriBit(1)});
    // The picture is 11 wide and the division drops the half: 62 + 34 = 96.
    EXPECT_EQ(liste.CurseurTri(1)->x(), 62 + (80 - 11) / 2) << "centred over column B";
}

TEST_F(TriSkinListe, DropsSwapsAndReversals)
{
    liste.SetNombreTris(2);
    TCurseurTri* un = liste.CurseurTri(1);
    TCurseurTri* deux = liste.CurseurTri(2);
    un->FixerColonne(1);
    EXPECT_TRUE(tris.empty()) << "cursor 2 has no column yet: nothing is reported";
    deux->FixerColonne(3);
    // Placing the second cursor completes the pair and may report; the record is emptied so that
    // what follows is the drop's alone.
    tris.clear();

    Deposer(deux, 30); // over column A, cursor 1's
    // Two cursors never share a column here: cursor 1 is sent to column 3, which cursor 2 has just
    // left, and both changes come in a single report.
    EXPECT_EQ(deux->Colonne, 1);
    EXPECT_EQ(un->Colonne, 3);
    EXPECT_EQ(tris, std::vector<int>{TriBit(1) | TriBit(2)});
    EXPECT_TRUE(inversions.empty());

    tris.clear();
    // The picture's centre is 5 from its left edge, so this drops the cursor exactly where it was.
    // An unchanged column asks for a reversal, not a new sort.
    Deposer(un, un->x() + 5); // back on its own column
    EXPECT_TRUE(tris.empty());
    EXPECT_EQ(inversions, std::vector<int>{TriBit(1)});

    inversions.clear();
    // Column B is free, so cursor 1 moves alone and cursor 2's bit is absent.
    Deposer(un, 100); // column B
    EXPECT_EQ(un->Colonne, 2);
    EXPECT_EQ(tris, std::vector<int>{TriBit(1)});
}

TEST_F(TriSkinListe, ADraggedCursorStaysOnTheBandAndScrollsAtItsEnds)
{
    // Three columns of 200 exceed the 400 pixel control, which gives the list something to scroll.
    for (int n = 1; n <= 3; ++n)
        liste.Liste->FixerLargeurColonne(n, 200);
    liste.SetNombreTris(1);
    TCurseurTri* un = liste.CurseurTri(1);
    un->FixerColonne(1);
    QTest::mousePress(un, Qt::LeftButton, {}, QPoint(5, 5));
    const int gauche = liste.Liste->LeftCol();
    // Far beyond the band's right end: the cursor stops at the edge and the list moves on by one
    // column. The same distance to the left brings it back.
    QTest::mouseMove(un, QPoint(900, 5));
    EXPECT_LE(un->x() + un->width(), liste.Bandeau()->width());
    EXPECT_EQ(liste.Liste->LeftCol(), gauche + 1) << "one column per move at the end";
    QTest::mouseMove(un, QPoint(-900, 5));
    EXPECT_GE(un->x(), 0);
    EXPECT_EQ(liste.Liste->LeftCol(), gauche);
    QTest::mouseRelease(un, Qt::LeftButton, {}, QPoint(-900, 5));
    // The list is back at its first column and the cursor at the band's left end, so the release
    // finds column 1 again.
    EXPECT_EQ(un->Colonne, 1);
}
