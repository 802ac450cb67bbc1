/*
 * Exercises the grid with real widgets and synthetic keys: where cells fall and how the view
 * scrolls, how keys move the selection, what the setters refuse or correct, what painting asks of
 * its owner and leaves in pixels, and the bytes in which a form keeps sizes. Preparer gives most
 * tests columns of 50 and rows of 20 without border, so expected numbers follow from steps of 51
 * and 21 pixels. Texte and Message turn cells, rectangles and refusals into strings. An
 * application object has to exist before the first grid, hence the fixture member or opening call.
 */
#include "tests/support/ApplicationWidgets.h"
#include "runtime/Stream.h"
#include "tests/support/Captures.h"
#include "ui/base/Horloge.h"
#include "ui/grille/RynStringList.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Makes the application before the fixture's widgets.
struct Application {
    Application() { qztest::applicationWidgets(); }
};

// A grid without border or scroll bars, so that the client area is the
// widget: columns of 50, rows of 20, lines of 1.
void Preparer(TRynCustomList& l, int largeur, int hauteur, int colonnes, int lignes)
{
    l.SetBorderStyle(TBorderStyle::bsNone);
    l.SetScrollBars(TScrollStyle::ssNone);
    l.SetColCount(colonnes);
    l.SetRowCount(lignes);
    // These apply to the columns and rows already counted above. With its line a column takes 51
    // pixels and a row 21, so unscrolled column 3 starts at 153 and row 5 at 105.
    l.SetDefaultColWidth(50);
    l.SetDefaultRowHeight(20);
    l.resize(largeur, hauteur);
    l.show();
}

std::string Texte(TListCoord c)
{
    return std::to_string(c.X) + "," + std::to_string(c.Y);
}

// QRect's right and bottom are inclusive, so a column of 50 at 51 reads 51..100, its line left
// out. A null rectangle, the grid's answer for a block that is not shown, reads "vide".
std::string Texte(const QRect& r)
{
    if (r.isNull())
        return "vide";
    return std::to_string(r.left()) + ".." + std::to_string(r.right()) + " x " + std::to_string(r.top()) + ".." +
           std::to_string(r.bottom());
}

// Gives the refusal's text, or an empty string when f goes through, so one comparison checks both.
// Any other exception leaves this function and fails the test.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EInvalidListOperation& e) {
        return e.message();
    }
    return "";
}

} // namespace

// Six columns of 50 in 300 pixels: column 0 fixed on the left, column 5
// fixed on the right (from 249), the scrolling columns 1 to 4 from 51,
// column 4 crossing the right fixed one; one fixed row, rows of 21 with the
// line, 130 pixels high.
class GrilleFixes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preparer(liste, 300, 130, 6, 10);
        liste.SetRightFixedCols(1);
    }
    // Declared before the list because members are built in declaration order and a QWidget needs
    // a QApplication.
    Application application;
    TRynCustomList liste;
};

// The ends are exclusive and include the line: column 3 covers 153 to 202, its line is 203, so it
// ends at 204. Column 4 would end at 255, past the right fixed column at 300 - 51 = 249, so it is
// not counted as visible. Likewise row 5 ends at 21 + 5 * 21 = 126, and the 4 pixels left show a
// piece of row 6.
TEST_F(GrilleFixes, DrawingInformationWithFixedColumnsOnBothSides)
{
    TypeInfosDessin i;
    liste.CalculerInfosDessin(i);
    EXPECT_EQ(i.LargeurTraitColonnes, 1);
    EXPECT_EQ(i.LimiteFixesX, 51);
    EXPECT_EQ(i.LimiteFixesY, 21);
    EXPECT_EQ(i.LimiteFixesDroiteX, 249);
    EXPECT_EQ(i.LimiteGrilleX, 300); // column 4 crosses the right fixed column
    EXPECT_EQ(i.DerniereColonneVisible, 3);
    EXPECT_EQ(i.FinDerniereColonneVisible, 204);
    EXPECT_EQ(i.DerniereLigneVisible, 5);
    EXPECT_EQ(i.FinDerniereLigneVisible, 126);
    EXPECT_EQ(i.LimiteGrilleY, 130);
    EXPECT_EQ(liste.VisibleColCount(), 3);
    EXPECT_EQ(liste.VisibleRowCount(), 5);
}

// Where column 4 and the right fixed column overlap, from 249, the fixed one answers. Partly
// visible cells count, so y = 129 is row 6, and a point outside the grid gives -1,-1.
TEST_F(GrilleFixes, CellAtAPoint)
{
    struct Cas {
        int x, y;
        std::string attendu;
    } const cas[] = {
        {10, 10, "0,0"},   {50, 10, "0,0"},  // the line belongs to the cell on its left
        {51, 10, "1,0"},   {240, 30, "4,1"}, // column 4 partly visible
        {249, 30, "5,1"},  {299, 129, "5,6"}, {10, 129, "0,6"},
        {-1, 5, "-1,-1"},  {301, 5, "-1,-1"}, {5, 131, "-1,-1"},
    };
    for (const Cas& c : cas) {
        TListCoord r;
        liste.CelluleAuPoint(c.x, c.y, r);
        EXPECT_EQ(Texte(r), c.attendu) << c.x << "," << c.y;
    }
    liste.DeplacerCoin(2, 3);
    TListCoord r;
    liste.CelluleAuPoint(60, 30, r);
    EXPECT_EQ(Texte(r), "2,3");
    liste.CelluleAuPoint(20, 30, r);
    EXPECT_EQ(Texte(r), "0,3");
}

// Each case gives the left, top, right and bottom cells, all inclusive. A right end past the grid
// is brought back to column 4, one past the last whole column, so columns 1 to 9 end at 204 + 49 =
// 253; an inverted block is null. A block starting below row 6, one past the last whole row, is
// null as well.
TEST_F(GrilleFixes, BlockRectangles)
{
    struct Cas {
        int g, h, d, b;
        std::string attendu;
    } const cas[] = {
        {0, 0, 0, 0, "0..49 x 0..19"},
        {1, 1, 1, 1, "51..100 x 21..40"},
        {5, 2, 5, 2, "249..298 x 42..61"},
        {4, 1, 4, 1, "204..253 x 21..40"}, // partly visible: cut by the painting only
        {1, 1, 3, 2, "51..202 x 21..61"},
        {1, 1, 9, 1, "51..253 x 21..40"},  // ends at the next, partly visible column
        {3, 1, 2, 1, "vide"},
        {1, 8, 1, 8, "vide"},              // beyond the last visible row plus one
        {1, 6, 1, 6, "51..100 x 126..129"}, // the partly visible row, cut at the client height
    };
    for (const Cas& c : cas) {
        QRect r;
        liste.RectangleBloc(c.g, c.h, c.d, c.b, r);
        EXPECT_EQ(Texte(r), c.attendu) << c.g << "," << c.h << "-" << c.d << "," << c.b;
    }
    liste.DeplacerCoin(2, 3);
    QRect r;
    liste.RectangleCellule(1, 2, r);
    EXPECT_EQ(Texte(r), "vide"); // scrolled out
    liste.RectangleBloc(1, 3, 2, 3, r);
    EXPECT_EQ(Texte(r), "51..100 x 21..40"); // starts at the left column
}

TEST_F(GrilleFixes, LargestTopLeft)
{
    // 198 pixels between the fixed columns take columns 2 to 4; 110 pixels
    // of rows (client height plus a line, less the fixed row) take 5 rows.
    EXPECT_EQ(Texte(liste.CoinMaximal()), "2,5");
    liste.SetRowCount(3);
    EXPECT_EQ(Texte(liste.CoinMaximal()), "2,1");
}

TEST(GrilleDefilement, RangesAndPositionsOfTheScrollBars)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 130, 10, 30);
    l.SetScrollBars(TScrollStyle::ssBoth);
    EXPECT_TRUE(l.horizontalScrollBar()->isVisibleTo(&l));
    EXPECT_EQ(l.horizontalScrollBar()->maximum(), 32767);
    EXPECT_EQ(l.verticalScrollBar()->maximum(), 32767);
    const TListCoord maxi = l.CoinMaximal();
    l.Defiler(SB_VERT, SB_BOTTOM, 0);
    EXPECT_EQ(l.TopRow(), maxi.Y);
    EXPECT_EQ(l.verticalScrollBar()->value(), 32767);
    l.Defiler(SB_VERT, SB_LINEDOWN, 0);
    EXPECT_EQ(l.TopRow(), maxi.Y) << "never past the largest top row";
    l.Defiler(SB_VERT, SB_THUMBPOSITION, 16384);
    // Positions run from 0 to 32767 whatever the row count, so 16384 asks for half of the maxi.Y -
    // 1 steps, rounded up when odd. With a largest top row of 25 that is 1 + 25 / 2 = 13.
    EXPECT_EQ(l.TopRow(), 1 + (maxi.Y - 1 + 1) / 2);
    l.Defiler(SB_VERT, SB_TOP, 0);
    EXPECT_EQ(l.TopRow(), 1);
    EXPECT_EQ(l.verticalScrollBar()->value(), 0);
    l.Defiler(SB_HORZ, SB_PAGEDOWN, 0);
    EXPECT_GT(l.LeftCol(), 1);

    // Everything fits: no range, no bar.
    TRynCustomList petite;
    Preparer(petite, 300, 300, 3, 3);
    petite.SetScrollBars(TScrollStyle::ssBoth);
    EXPECT_EQ(petite.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(petite.verticalScrollBar()->isVisibleTo(&petite));
}

TEST(GrilleDefilement, ASingleColumnScrollsByPixels)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 130, 1, 10);
    // The default of one fixed column gave way when the count became 1, as fixed columns must stay
    // fewer than all. Column 0 itself therefore scrolls, by an offset in pixels whose maximum is
    // 500 - 300 = 200.
    EXPECT_EQ(l.FixedCols(), 0);
    l.SetColWidths(0, 500);
    int notifie = -1;
    l.NotificationDecalage = [&](TRynCustomList*, int d) { notifie = d; };
    l.Defiler(SB_HORZ, SB_BOTTOM, 0);
    EXPECT_EQ(l.DecalageHorizontal(), 200);
    EXPECT_EQ(notifie, 200);
    l.Defiler(SB_HORZ, SB_LINEDOWN, 0);
    EXPECT_EQ(l.DecalageHorizontal(), 200);
    l.Defiler(SB_HORZ, SB_TOP, 0);
    EXPECT_EQ(l.DecalageHorizontal(), 0);
    l.Defiler(SB_HORZ, SB_LINEDOWN, 0);
    EXPECT_EQ(l.DecalageHorizontal(), l.fontMetrics().horizontalAdvance(QLatin1Char('0')));
    l.SetScrollBars(TScrollStyle::ssHorizontal);
    EXPECT_EQ(l.horizontalScrollBar()->maximum(), 500 - l.viewport()->width());
    TListCoord c;
    l.CelluleAuPoint(10, 30, c);
    EXPECT_EQ(Texte(c), "0,1");
}

TEST(GrilleVisible, MakingACellVisibleScrollsTheLeast)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 130, 10, 30); // 5 rows and 4 columns fully visible
    l.RendreVisible({2, 3});
    EXPECT_EQ(Texte({l.LeftCol(), l.TopRow()}), "1,1");
    // Four columns of 51 fit in the 249 pixels beside the fixed one, so bringing in column 7 makes
    // 4 the left column; five rows fit, so row 9 makes 5 the top row.
    l.RendreVisible({7, 9});
    EXPECT_EQ(Texte({l.LeftCol(), l.TopRow()}), "4,5"); // the column and row end the visible area
    l.RendreVisible({1, 2});
    EXPECT_EQ(Texte({l.LeftCol(), l.TopRow()}), "1,2");
    l.SetRynOptions(l.RynOptions() | AvecCreation);
    l.RendreVisible({1, 1});
    EXPECT_EQ(l.TopRow(), 2) << "with a creation line, the row just above the top row is not scrolled into view";
}

// Twenty data lines, five of them fully visible; the current line is the
// first selected one.
class GrilleClavier : public ::testing::Test {
protected:
    void SetUp() override { Preparer(liste, 300, 126, 3, 21); }
    std::string Etat()
    {
        std::string s;
        for (int i = 1; i <= liste.NombreLignesSelectionnees(); ++i)
            s += (s.empty() ? "" : " ") + std::to_string(liste.LigneSelectionnee(i));
        return s + " top " + std::to_string(liste.TopRow());
    }
    Application application;
    TRynCustomList liste;
};

TEST_F(GrilleClavier, NavigationKeys)
{
    // A move that leaves the view makes the new line the top row, up to 16. A page is five lines:
    // 3 goes to 8, 18 back to 13. With Ctrl the arrows scroll and leave the selection, while Page
    // Down goes to the last line in view.
    struct Cas {
        int ligne, haut; // selected line (0: none) and top row before
        int touche;
        Qt::KeyboardModifiers mods;
        std::string attendu;
    } const cas[] = {
        {1, 1, Qt::Key_Down, {}, "2 top 1"},
        {5, 1, Qt::Key_Down, {}, "6 top 6"}, // left the visible rows: becomes the top row
        {3, 1, Qt::Key_Up, {}, "2 top 1"},
        {1, 1, Qt::Key_Up, {}, "1 top 1"},
        {3, 1, Qt::Key_PageDown, {}, "8 top 8"},
        {18, 16, Qt::Key_PageUp, {}, "13 top 13"},
        {3, 1, Qt::Key_Home, {}, "1 top 1"},
        {3, 1, Qt::Key_End, {}, "20 top 16"}, // the top row stops at the largest
        {0, 1, Qt::Key_Down, {}, "1 top 1"},  // nothing selected: the current line, no move
        {3, 1, Qt::Key_Down, Qt::ControlModifier, "3 top 2"},
        {3, 4, Qt::Key_Up, Qt::ControlModifier, "3 top 3"},
        {3, 1, Qt::Key_End, Qt::ControlModifier, "20 top 16"},
        {3, 1, Qt::Key_PageDown, Qt::ControlModifier, "5 top 1"},
        {3, 1, Qt::Key_Left, {}, "3 top 1"},
    };
    for (const Cas& c : cas) {
        liste.ViderSelection();
        liste.DeplacerCoin(1, c.haut);
        // The current line returns to 1 without moving the view, otherwise the Ctrl+Up case placed
        // at top row 4 could not end at 3. The line is selected last, so that it is what the key
        // starts from.
        liste.DeplacerCourante(1, 1, true);
        if (c.ligne > 0)
            liste.SelectionnerLigne(c.ligne);
        QTest::keyClick(&liste, static_cast<Qt::Key>(c.touche), c.mods);
        EXPECT_EQ(Etat(), c.attendu) << "line " << c.ligne << " key " << std::hex << c.touche;
    }
}

TEST_F(GrilleClavier, DeleteAsksAndAnnounces)
{
    int suppressions = 0;
    TListCoord demandee{-1, -1};
    bool accorder = false;
    liste.SurRequeteSuppression = [&](TRynCustomList*, TListCoord c) {
        demandee = c;
        return accorder;
    };
    liste.SurSuppression = [&](TRynCustomList*) { ++suppressions; };
    QTest::keyClick(&liste, Qt::Key_Delete);
    EXPECT_EQ(demandee.X, -1) << "nothing selected: nothing asked";
    liste.SelectionnerLigne(4);
    QTest::keyClick(&liste, Qt::Key_Delete);
    EXPECT_EQ(suppressions, 0) << "without AvecSuppression";
    liste.SetRynOptions(liste.RynOptions() | AvecSuppression);
    QTest::keyClick(&liste, Qt::Key_Delete);
    EXPECT_EQ(Texte(demandee), "1,4");
    EXPECT_EQ(suppressions, 0);
    accorder = true;
    QTest::keyClick(&liste, Qt::Key_Delete);
    EXPECT_EQ(suppressions, 1);
}

TEST_F(GrilleClavier, AListWithoutDataRowsIgnoresNavigation)
{
    liste.SetRowCount(1);
    QTest::keyClick(&liste, Qt::Key_Down);
    QTest::keyClick(&liste, Qt::Key_End);
    EXPECT_EQ(liste.NombreLignesSelectionnees(), 0);
    EXPECT_EQ(Texte(liste.Courante()), "1,0");
}

// The parser handler receives the whole text typed so far and returns the line to select, or -1
// for none. 900 ms after a, b extends it to ab; 1001 ms after b, c starts a new text. Backspace
// 100 ms later shortens c to an empty text and still searches. Of 21 x only 20 are kept.
TEST_F(GrilleClavier, TypedSearchOverOneSecondAndTwentyCharacters)
{
    HorlogeUI::Fausse horloge;
    std::vector<std::string> recherches;
    liste.SurParseur = [&](TRynCustomList*, const std::string& t) {
        recherches.push_back(t);
        return t == "ab" ? 9 : -1;
    };
    horloge.Avancer(5000);
    QTest::keyClick(&liste, Qt::Key_A);
    horloge.Avancer(900);
    QTest::keyClick(&liste, Qt::Key_B);
    EXPECT_EQ(Etat(), "9 top 9");
    horloge.Avancer(1001);
    QTest::keyClick(&liste, Qt::Key_C);
    EXPECT_EQ(Etat(), "9 top 9") << "nothing found: the selection stays";
    horloge.Avancer(100);
    QTest::keyClick(&liste, Qt::Key_Backspace);
    ASSERT_EQ(recherches, (std::vector<std::string>{"a", "ab", "c", ""}));
    recherches.clear();
    for (int i = 0; i < 21; ++i) {
        horloge.Avancer(10);
        QTest::keyClick(&liste, Qt::Key_X);
    }
    EXPECT_EQ(recherches.back(), std::string(20, 'x'));
    QTest::keyClick(&liste, Qt::Key_Down);
    EXPECT_TRUE(liste.TexteRecherche().empty()) << "a move empties the search text";
}

TEST(GrilleProprietes, RulesAndTheirMessages)
{
    qztest::applicationWidgets();
    TRynCustomList l; // 5 x 5, one fixed column and row
    EXPECT_EQ(Message([&] { l.SetFixedCols(-1); }), "Indice de grille hors limites");
    EXPECT_EQ(Message([&] { l.SetFixedCols(5); }),
              "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes");
    EXPECT_EQ(Message([&] { l.SetRightFixedCols(5); }),
              "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes");
    EXPECT_EQ(Message([&] { l.SetFixedRows(6); }),
              "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes");
    EXPECT_EQ(Message([&] { l.SetColWidths(5, 10); }), "Indice de grille hors limites");
    EXPECT_EQ(Message([&] { l.SetRowHeights(-1, 10); }), "Indice de grille hors limites");
    EXPECT_EQ(Message([&] { l.DeplacerCourante(1, 5, true); }), "Indice de grille hors limites");
    // Each side is checked by itself: one fixed column on the left and four on the right may cover
    // all five.
    EXPECT_EQ(Message([&] { l.SetRightFixedCols(4); }), "");

    TRynCustomList m;
    // Lowering the count pulls the fixed columns down to one less than it: 3 becomes 2, and 0 at
    // the smallest. Rows differ: a count of -4 becomes 1, and that single row may be fixed.
    m.SetFixedCols(3);
    m.SetColCount(3);
    EXPECT_EQ(m.FixedCols(), 2);
    m.SetColCount(0);
    EXPECT_EQ(m.FixedCols(), 0);
    m.SetRowCount(-4);
    EXPECT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.FixedRows(), 1);

    TRynCustomList n;
    n.SetColWidths(2, 3);
    EXPECT_EQ(n.ColWidths(2), 5) << "never below the minimum width";
    n.SetColWidths(1, 30);
    n.SetDefaultMinColWidth(100);
    for (int c = 0; c < n.ColCount(); ++c)
        EXPECT_EQ(n.ColWidths(c), 100);
    n.SetDefaultColWidth(20);
    EXPECT_EQ(n.DefaultColWidth(), 100);
    // SansSelection wins over AvecMultiSelec, which is dropped. Below, AvecCreation brings back a
    // fixed row, since the creation line is row 0.
    n.SetRynOptions(AvecMultiSelec | SansSelection);
    EXPECT_EQ(n.RynOptions(), static_cast<TRynOptions>(SansSelection));
    n.SetFixedRows(0);
    n.SetRynOptions(AvecCreation);
    EXPECT_EQ(n.FixedRows(), 1);
}

TEST(GrilleProprietes, SkinnedColoursAreKeptOnlyWhileTheBlockIsOn)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    // Ignored until the skinned colours are on; turning them off again also forgets the colour
    // given.
    l.FixerCouleurLignes(0x123456);
    EXPECT_EQ(l.CouleurLignes(), 0x00C0C0C0u);
    l.SetCouleursSkin(true);
    EXPECT_EQ(l.CouleurLignes(), 0x00C0C0C0u);
    l.FixerCouleurLignes(0x123456);
    EXPECT_EQ(l.CouleurLignes(), 0x123456u);
    l.SetCouleursSkin(false);
    EXPECT_EQ(l.CouleurLignes(), 0x00C0C0C0u);
}

TEST(GrilleProprietes, WritingTheRowCountAlwaysAnnouncesIt)
{
    qztest::applicationWidgets();
    TRynDrawList l;
    int annonces = 0;
    l.OnRowCountChanged = [&](TRynDrawList*) { ++annonces; };
    l.SetRowCount(5);
    l.SetRowCount(5);
    l.SetRowCount(8);
    EXPECT_EQ(annonces, 3);
    // The count given here is of data lines: 10 and the fixed row make 11.
    l.DefinirNombreLignes(10, 0, 0);
    EXPECT_EQ(l.RowCount(), 11);
}

TEST(GrillePeinture, PaintingWalksTheOwnersDataRegionByRegion)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 126, 3, 21); // rows 1 to 5 visible
    std::string trace;
    l.SurAfficherInfos = [&](TRynCustomList*) { trace += "I "; };
    l.SurSauverPointeurs = [&](TRynCustomList*) { trace += "S "; };
    l.SurAccederAuPremier = [&](TRynCustomList*, TListCoord c) {
        trace += "P" + Texte(c) + " ";
        return true;
    };
    l.SurAvancer = [&](TRynCustomList*, TListCoord c) {
        trace += "A" + Texte(c) + " ";
        return true;
    };
    l.SurRestaurerPointeurs = [&](TRynCustomList*) { trace += "R "; };
    l.DeplacerCoin(1, 4);
    // Keeps whatever the scrolling caused out of the trace. The painting then asks once for the
    // infos and walks two regions, the fixed column and the scrolling part from column 1, each
    // between a save and a restore: row 4 is reached by its position, rows 5 to 8 one step at a
    // time.
    trace.clear();
    (void)l.grab();
    EXPECT_EQ(trace, "I S P0,4 A0,5 A0,6 A0,7 A0,8 R S P1,4 A1,5 A1,6 A1,7 A1,8 R ");
}

TEST(GrillePeinture, SelectedLinesAndFixedCells)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 126, 3, 21);
    l.SetFixedColor(0x00C8D0D4);
    l.SetColor(0x00FFFFFF);
    l.SelectionnerLigne(2);
    QImage image = qztest::capturer(l, "grille-selection");
    // Row 1 covers y 21 to 40 and row 2 42 to 61; column 1 covers x 51 to 100 with its line at
    // 101, and the three columns end at 153.
    EXPECT_EQ(qztest::pixel(image, 25, 50), 0x00C8D0D4u) << "the fixed column keeps its colour";
    EXPECT_EQ(qztest::pixel(image, 75, 50), l.CouleurSelection()) << "line 2, scrolling column";
    EXPECT_EQ(qztest::pixel(image, 75, 30), 0x00FFFFFFu) << "line 1";
    EXPECT_EQ(qztest::pixel(image, 50, 30), 0u) << "fixed grid line";
    EXPECT_EQ(qztest::pixel(image, 101, 30), 0x00C0C0C0u) << "scrolling grid line";
    EXPECT_EQ(qztest::pixel(image, 200, 30), l.CouleurFond()) << "right of the columns";

    l.SetRynOptions(SansSelection);
    image = qztest::capturer(l, "grille-sans-selection");
    EXPECT_EQ(qztest::pixel(image, 75, 50), 0x00FFFFFFu) << "with SansSelection nothing is painted selected";
}

TEST(GrillePeinture, TheCreationLineHasItsColourOnlyWithCreation)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 300, 126, 3, 21);
    l.SetFixedColor(0x00C8D0D4);
    QImage image = l.grab().toImage();
    EXPECT_EQ(qztest::pixel(image, 75, 10), 0x00C8D0D4u);
    l.SetRynOptions(AvecCreation);
    l.SetCreateBitmap(TCreateBitmap::cbNone);
    image = qztest::capturer(l, "grille-ligne-creation");
    EXPECT_EQ(qztest::pixel(image, 75, 10), 0x00FFFF80u);
}

TEST(GrillePeinture, TheCreationTextFallsBackToTheShortOneWhenTheLongDoesNotFit)
{
    qztest::applicationWidgets();
    TRynCustomList l;
    Preparer(l, 400, 126, 6, 21);
    l.SetFixedCols(0);
    l.SetRynOptions(AvecCreation);
    l.SetCreateBitmap(TCreateBitmap::cbNone);
    l.SetCouleursSkin(true);
    l.FixerCouleurTexteCreation(0x000000FF);
    l.LibelleCreationCourt = "N";
    l.LibelleCreationLong = "Nouvelle ligne de la liste";
    // Gives the x of the rightmost pixel in the exact text colour within the creation line, or -1,
    // as x only grows. At 400 pixels the long text passes 150, which proves that it cannot fit
    // once the grid is 150 wide.
    auto largeurTexte = [&] {
        const QImage image = l.grab().toImage();
        int droite = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < 20; ++y)
                if (qztest::pixel(image, x, y) == 0x000000FFu)
                    droite = x;
        return droite;
    };
    const int large = largeurTexte();
    l.resize(150, 126);
    const int etroit = largeurTexte();
    EXPECT_GT(large, 150);
    EXPECT_GT(etroit, 0);
    EXPECT_LT(etroit, 40) << "only \"< N >\" is drawn";
}

// The sizes a form keeps: nothing for default sizes or the ancestor's, each
// list once it differs; the bytes of docs/formats/list-sizes.md.
TEST(GrilleTaillesFiche, WrittenOnlyWhenIndividualAndDifferentFromTheAncestor)
{
    qztest::applicationWidgets();
    auto ecrire = [](const TRynCustomList& l, const TRynCustomList* ancetre) {
        MemoryStream flux;
        l.EcrireTaillesFiche(flux, ancetre);
        return flux.Bytes();
    };
    using Octets = std::vector<std::uint8_t>;
    // A description is a run of lists, each with its name's length, the name, a count and the
    // values, in 4-byte little-endian numbers; a name length of 0 ends it.
    const Octets fin{0, 0, 0, 0};
    TRynCustomList liste, ancetre;
    liste.SetColCount(2);
    ancetre.SetColCount(2);
    EXPECT_EQ(ecrire(liste, nullptr), fin) << "default sizes";
    liste.SetColWidths(1, 80);
    const Octets largeurs{9,    0,    0,    0,    'C', 'o', 'l', 'W', 'i', 'd', 't', 'h', 's',
                          2,    0,    0,    0,    64,  0,   0,   0,   80,  0,   0,   0,   0,
                          0,    0,    0};
    EXPECT_EQ(ecrire(liste, nullptr), largeurs);
    EXPECT_EQ(ecrire(liste, &ancetre), largeurs) << "the ancestor keeps the defaults";
    ancetre.SetColWidths(1, 80);
    EXPECT_EQ(ecrire(liste, &ancetre), fin) << "the same as the ancestor's";
    // One differing width is enough for the whole list to be written, including column 1, which
    // equals the ancestor's.
    ancetre.SetColWidths(0, 30);
    EXPECT_EQ(ecrire(liste, &ancetre), largeurs);
    liste.SetRowHeights(0, 30);
    const Octets lu = ecrire(liste, nullptr);
    // The widths without their end take 25 bytes; then come a length of 4, the 10 letters from
    // offset 29, a count, five heights and the end.
    ASSERT_EQ(lu.size(), largeurs.size() - 4 + 4 + 10 + 4 + 5 * 4 + 4);
    EXPECT_EQ(std::string(lu.begin() + 29, lu.begin() + 39), "RowHeights");
}

// Read back onto a list of the form's counts: the sizes become individual
// and each change is announced once; a damaged description changes nothing.
TEST(GrilleTaillesFiche, ReadBackOrRefusedWhole)
{
    qztest::applicationWidgets();
    TRynCustomList source;
    source.SetColCount(3);
    source.SetRowCount(4);
    source.SetColWidths(2, 90);
    source.SetRowHeights(3, 40);
    MemoryStream flux;
    source.EcrireTaillesFiche(flux, nullptr);
    const std::vector<std::uint8_t> octets = flux.Bytes();

    TRynCustomList l;
    l.SetColCount(3);
    l.SetRowCount(4);
    int largeurs = 0, hauteurs = 0;
    l.OnColWidthsChanged = [&](TRynCustomList*) { ++largeurs; };
    l.OnRowHeightsChanged = [&](TRynCustomList*) { ++hauteurs; };
    flux.SetPosition(0);
    ASSERT_TRUE(l.LireTaillesFiche(flux));
    EXPECT_EQ(l.ColWidths(2), 90);
    EXPECT_EQ(l.ColWidths(0), 64);
    EXPECT_EQ(l.RowHeights(3), 40);
    EXPECT_TRUE(l.HauteursIndividuelles());
    EXPECT_EQ(largeurs, 1);
    EXPECT_EQ(hauteurs, 1);

    auto modifie = [&](std::size_t position, std::uint8_t octet) {
        std::vector<std::uint8_t> v = octets;
        v[position] = octet;
        return v;
    };
    // With three columns and four rows, byte 4 is the name's first letter, 13 to 16 are the count
    // and size - 5 is the high byte of the last height. Two cases damage only the heights, so good
    // widths must wait until the whole description has been read.
    struct Cas {
        std::vector<std::uint8_t> octets;
        const char* quoi;
    } const cas[] = {
        {std::vector<std::uint8_t>(octets.begin(), octets.end() - 6), "cut short"},
        {modifie(4, 'X'), "another name"},
        {modifie(16, 0xFF), "a negative count"},
        {modifie(octets.size() - 5, 0xFF), "a negative height"},
        {modifie(13, 0x70), "more values than the description holds"},
    };
    for (const Cas& c : cas) {
        TRynCustomList vierge;
        vierge.SetColCount(3);
        vierge.SetRowCount(4);
        MemoryStream m;
        m.Write(c.octets.data(), static_cast<std::int64_t>(c.octets.size()));
        m.SetPosition(0);
        EXPECT_FALSE(vierge.LireTaillesFiche(m)) << c.quoi;
        EXPECT_FALSE(vierge.LargeursIndividuelles()) << c.quoi;
        EXPECT_FALSE(vierge.HauteursIndividuelles()) << c.quoi;
    }
}
