#include "tests/support/ApplicationWidgets.h"
#include "ui/grille/RynCustomList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Six columns of 50 in 300 pixels, column 0 fixed on the left and column 5
// on the right (from 249); ten rows of 20, one fixed; lines of 1; 130
// pixels high; no border and no scroll bars.
void PreparerGeometrie(TRynCustomList& l)
{
    l.SetBorderStyle(TBorderStyle::bsNone);
    l.SetScrollBars(TScrollStyle::ssNone);
    l.SetColCount(6);
    l.SetRowCount(10);
    l.SetDefaultColWidth(50);
    l.SetDefaultRowHeight(20);
    l.resize(300, 130);
    l.SetRightFixedCols(1);
    l.show();
}

std::string TexteCellule(int colonne, int ligne)
{
    return std::to_string(colonne) + "," + std::to_string(ligne);
}

} // namespace

// The geometry asked for another top-left answers as if the grid were
// scrolled there, and the grid stays where it is.
TEST(GrilleGeometrie, AnotherTopLeftIsAnsweredWithoutScrolling)
{
    qztest::applicationWidgets();
    TRynCustomList liste;
    PreparerGeometrie(liste);
    TypeInfosDessin propres;
    liste.CalculerInfosDessin(propres);

    const TGeometrieListe ailleurs(liste, {2, 3});
    TypeInfosDessin infos;
    ailleurs.Calculer(propres.LargeurClient, propres.HauteurClient, infos);
    EXPECT_EQ(infos.DerniereColonneVisible, 4); // columns 2 to 4 fit between the fixed ones
    EXPECT_EQ(infos.FinDerniereColonneVisible, 204);
    EXPECT_EQ(infos.LimiteGrilleX, 204);
    EXPECT_EQ(infos.DerniereLigneVisible, 7);
    EXPECT_EQ(infos.LimiteGrilleY, 130);
    int colonne = 0, ligne = 0;
    ailleurs.CelluleAuPoint(60, 30, infos, colonne, ligne);
    EXPECT_EQ(TexteCellule(colonne, ligne), "2,3");
    const QRect cellule = ailleurs.Bloc(2, 3, 2, 3, infos);
    EXPECT_EQ(cellule, QRect(QPoint(51, 21), QPoint(100, 40)));
    EXPECT_TRUE(ailleurs.Bloc(1, 2, 1, 2, infos).isNull()) << "scrolled out";

    EXPECT_EQ(liste.LeftCol(), 1);
    EXPECT_EQ(liste.TopRow(), 1);
    TListCoord propre;
    liste.CelluleAuPoint(60, 30, propre);
    EXPECT_EQ(TexteCellule(propre.X, propre.Y), "1,1");
}

// A column border is found within 3 pixels of the line after a scrolling
// column, in the fixed rows only; the fixed columns' borders are not.
TEST(GrilleGeometrie, ColumnBordersUnderAPoint)
{
    qztest::applicationWidgets();
    TRynCustomList liste;
    PreparerGeometrie(liste);
    TypeInfosDessin infos;
    liste.CalculerInfosDessin(infos);
    struct Cas {
        int x, y;
        std::string attendu; // column and border's x, or "aucun"
    } const cas[] = {
        {101, 10, "1 a 101"}, {98, 10, "1 a 101"}, {104, 0, "1 a 101"}, {97, 10, "aucun"}, {105, 10, "aucun"},
        {203, 20, "3 a 203"}, {101, 21, "aucun"}, // the first data row
        {50, 10, "aucun"},                          // the left fixed column's line
        {250, 10, "aucun"},                         // over the right fixed column
    };
    const TGeometrieListe geometrie(liste);
    for (const Cas& c : cas) {
        int colonne = -1, bord = -1;
        const bool trouve = geometrie.BordColonneAuPoint(c.x, c.y, infos, colonne, bord);
        const std::string obtenu = trouve ? std::to_string(colonne) + " a " + std::to_string(bord) : "aucun";
        EXPECT_EQ(obtenu, c.attendu) << c.x << "," << c.y;
    }
}
