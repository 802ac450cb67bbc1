/*
 * Drives a sortable list widget through its public calls and simulated mouse and key input: a grid
 * that gives up room at the top to a band of sort cursors. The tests add columns before rows, then
 * read geometry and widths back or watch the form's callbacks. Each test builds its own 300 by 200
 * widget, so nothing carries over.
 */
#include "tests/support/ApplicationWidgets.h"
#include "ui/grille/VCLStLst.h"

#include <QLabel>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

TEST(ListeTriable, BandCursorsAndLayout)
{
    qztest::applicationWidgets();
    TRynSortedStringList l;
    l.resize(300, 200);
    l.show();
    EXPECT_TRUE(l.Bandeau()->isHidden());
    EXPECT_EQ(l.Liste()->geometry(), QRect(0, 0, 300, 200));

    l.SetNombreTris(1);
    EXPECT_EQ(l.Bandeau()->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(l.Liste()->geometry(), QRect(0, 20, 300, 180));
    EXPECT_FALSE(l.Curseur(1)->isHidden());
    EXPECT_TRUE(l.Curseur(2)->isHidden());
    // Asking for 5 sorts is capped at 2 rather than refused, and shows the second cursor.
    l.SetNombreTris(5);
    EXPECT_EQ(l.NombreTris(), 2);
    EXPECT_FALSE(l.Curseur(2)->isHidden());
    EXPECT_TRUE(l.Curseur(1)->Libelle()->isVisibleTo(l.Curseur(1))) << "the label shows here";
}

TEST(ListeTriable, TotalWidthAddsTheBarOnlyWhenRowsOverflow)
{
    qztest::applicationWidgets();
    TRynSortedStringList l;
    l.resize(300, 200);
    l.AjouterColonne("A", 40, nullptr, nullptr, nullptr, nullptr, "");
    l.AjouterColonne("B", 60, nullptr, nullptr, nullptr, nullptr, "");
    l.DefinirNombreLignes(3, 0, 0);
    // Each column counts one pixel more than its width, 40 giving 41 and 60 giving 61, for a total
    // of 107.
    const int sansBarre = 1 + 41 + 61 + 4;
    EXPECT_EQ(l.LargeurTotale(), sansBarre);
    l.DefinirNombreLignes(30, 0, 0);
    EXPECT_EQ(l.LargeurTotale(), sansBarre + l.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST(ListeTriable, EventsReachTheFormWithTheirDefaults)
{
    qztest::applicationWidgets();
    TRynSortedStringList l;
    l.resize(300, 200);
    l.AjouterColonne("A", 60, nullptr, nullptr, nullptr, nullptr, "");
    l.AjouterColonne("B", 80, nullptr, nullptr, nullptr, nullptr, "");
    l.DefinirNombreLignes(5, 0, 0);
    l.show();
    std::vector<int> tris;
    l.SurTrierColonnes = [&](QWidget* qui, TypeTrisChanges t) {
        EXPECT_EQ(qui, &l);
        tris.push_back(t);
    };
    l.SetNombreTris(1);
    TCurseurTri* un = l.Curseur(1);
    // Positions are local to the cursor, so the release below subtracts un->x() to land at x 100
    // of its parent, inside B, which starts at 64.
    QTest::mousePress(un, Qt::LeftButton, {}, QPoint(5, 5));
    // Column B starts at 3 + 61 with the single border; drop its centre there.
    QTest::mouseRelease(un, Qt::LeftButton, {}, QPoint(100 - un->x(), 5));
    EXPECT_EQ(un->Colonne, 2);
    EXPECT_EQ(tris, std::vector<int>{TriBit(1)});

    int selections = 0;
    l.SurSelection = [&](TRynSortedStringList* qui) {
        EXPECT_EQ(qui, &l);
        ++selections;
    };
    l.Liste()->SelectionnerSeulement({0, 2}); // granted: no request handler
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(l.Liste()->LigneSelectionnee(1), 2);
    l.SurRequeteSelection = [](TRynSortedStringList*, TListCoord) { return false; };
    l.Liste()->SelectionnerSeulement({0, 3});
    // The handler's false vetoes the change before it happens: row 2 stays selected.
    EXPECT_EQ(l.Liste()->LigneSelectionnee(1), 2);

    int touches = 0;
    l.OnKeyDown = [&](TRynSortedStringList* qui, int&, Qt::KeyboardModifiers) {
        EXPECT_EQ(qui, &l);
        ++touches;
    };
    QTest::keyClick(l.Liste(), Qt::Key_Up);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(l.Liste()->SurParseur(l.Liste(), "x"), -1) << "no search handler";
}
