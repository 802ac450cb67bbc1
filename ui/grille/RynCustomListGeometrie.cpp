/*
 * Places the list's columns and rows in the client area and answers the reverse question, which
 * cell or column border lies under a point. Calculer fills a TypeInfosDessin first; the other
 * geometry methods combine its limits with the stored top-left and walk the sizes again, so infos
 * must describe the same size, options and top-left as the object using it. The TRynCustomList
 * methods at the end are the callers' way in: they derive the client size from the control, have
 * the infos filled, and pass both on through Geometrie().
 */
#include "ui/grille/RynCustomListGeometrie.h"

#include "ui/grille/RynCustomList.h"

#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace {

// The smallest first index from which `cible` still ends within `place`.
template <class Taille> int PremierIndexMontrant(int cible, int fixes, int place, int trait, Taille taille)
{
    // The target is counted before anything is compared with `place`, so one too large for the
    // space is its own answer. With sizes 50, 60 and 70, a line of 1, 135 pixels and target 2: 71,
    // then 132 fits, then 183 does not, so the result is 1.
    int cumul = taille(cible) + trait;
    int premier = cible;
    while (premier - 1 >= fixes && cumul + taille(premier - 1) + trait <= place) {
        --premier;
        cumul += taille(premier) + trait;
    }
    return premier;
}

} // namespace

// The top-left is copied here while counts and sizes are read through the reference, so an object
// built before a scroll goes on answering for the old position.
TGeometrieListe::TGeometrieListe(const TRynCustomList& liste)
    : TGeometrieListe(liste, {liste.LeftCol(), liste.TopRow()})
{
}

TGeometrieListe::TGeometrieListe(const TRynCustomList& liste, TListCoord coin) : l_(liste), coin_(coin) {}

// Where the scrolling columns start: after the left fixed ones, less the
// offset of a single column scrolled by pixels.
int TGeometrieListe::DebutDefilantX(const TypeInfosDessin& infos) const
{
    // With one column, an offset of 30 and no fixed columns, the start is -30. With several
    // columns the top-left moves by whole columns and the offset is left out.
    return infos.LimiteFixesX - (l_.ColCount() == 1 ? l_.DecalageHorizontal() : 0);
}

void TGeometrieListe::Calculer(int largeurClient, int hauteurClient, TypeInfosDessin& infos) const
{
    const int colCount = l_.ColCount(), rowCount = l_.RowCount();
    const int rightFixedCols = l_.RightFixedCols();
    const TListOptions options = l_.Options();
    // The loops below add to the fixed limits, so a reused structure has to be cleared first.
    infos = {};
    // Either option is enough to reserve the line everywhere on the axis, for fixed and scrolling
    // cells alike.
    const int lc = (options & (goFixedVertLine | goVertLine)) ? l_.ListLineWidth() : 0;
    const int ll = (options & (goFixedHorzLine | goHorzLine)) ? l_.ListLineWidth() : 0;
    infos.LargeurTraitColonnes = lc;
    infos.LargeurTraitLignes = ll;
    infos.LargeurClient = largeurClient;
    infos.HauteurClient = hauteurClient;
    for (int c = 0; c < l_.FixedCols(); ++c)
        infos.LimiteFixesX += l_.ColWidths(c) + lc;
    for (int r = 0; r < l_.FixedRows(); ++r)
        infos.LimiteFixesY += l_.RowHeights(r) + ll;
    infos.DebutLignesY = infos.LimiteFixesY;

    // The skinned lists draw the last line of the right fixed columns
    // outside the client area.
    int droite = largeurClient + (l_.CouleursSkin() ? lc : 0);
    // The right fixed columns are taken off from the outer edge inwards. One that would use up all
    // the remaining width ends the walk: with 100 pixels and two columns of 60, the first leaves
    // 40 and the limit stays at 40.
    for (int c = colCount - 1; c >= colCount - rightFixedCols && c >= 0; --c) {
        const int l = l_.ColWidths(c) + lc;
        if (l >= droite)
            break;
        droite -= l;
    }
    infos.LimiteFixesDroiteX = droite;

    // Columns: walk from the left column up to the first right fixed one.
    const int finColonnes = colCount - rightFixedCols;
    // These starting values stand when not even the left column fits whole: it still counts as the
    // last visible one, but its end is the fixed limit.
    infos.DerniereColonneVisible = coin_.X;
    infos.FinDerniereColonneVisible = infos.LimiteFixesX;
    int x = DebutDefilantX(infos);
    infos.LimiteGrilleX = x;
    bool coupe = false;
    for (int c = coin_.X; c < finColonnes; ++c) {
        x += l_.ColWidths(c) + lc;
        // A column ending exactly on the limit is whole. From 20, with a limit of 100 and steps of
        // 40, the ends are 60, 100 and 140: the second is the last visible and the third sets
        // `coupe`.
        if (x > infos.LimiteFixesDroiteX) {
            coupe = true;
            break;
        }
        infos.DerniereColonneVisible = c;
        infos.FinDerniereColonneVisible = x;
    }
    // A cut column means the grid fills the client area to its edge; otherwise the grid stops
    // after its last column and the rest is empty.
    infos.LimiteGrilleX = coupe ? largeurClient : infos.FinDerniereColonneVisible;

    infos.DerniereLigneVisible = coin_.Y;
    infos.FinDerniereLigneVisible = infos.LimiteFixesY;
    int y = infos.LimiteFixesY;
    coupe = false;
    for (int r = coin_.Y; r < rowCount; ++r) {
        y += l_.RowHeights(r) + ll;
        // A row is still whole when just its trailing line falls below the client area: with a
        // height of 100 and a line of 1, an end at 101 passes and 102 is cut.
        if (y > hauteurClient + ll) {
            coupe = true;
            break;
        }
        infos.DerniereLigneVisible = r;
        infos.FinDerniereLigneVisible = y;
    }
    infos.LimiteGrilleY = coupe ? hauteurClient : infos.FinDerniereLigneVisible;
}

void TGeometrieListe::CelluleAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne, int& ligne) const
{
    colonne = -1;
    ligne = -1;
    if (x < 0 || x > infos.LargeurClient || y < 0 || y > infos.HauteurClient)
        return;
    const int colCount = l_.ColCount(), rightFixedCols = l_.RightFixedCols();
    const int lc = infos.LargeurTraitColonnes, ll = infos.LargeurTraitLignes;
    // Returns the first index whose end, line included, lies beyond the point. Starting at 20 with
    // cells of 39 and a line of 1, point 59 gives the first cell and point 60 the second; -1 means
    // the point is past the last one.
    auto marcher = [](int depuis, int premier, int dernier, int point, int trait, auto taille) {
        int fin = depuis;
        for (int i = premier; i <= dernier; ++i) {
            fin += taille(i) + trait;
            if (fin > point)
                return i;
        }
        return -1;
    };
    auto largeur = [this](int c) { return l_.ColWidths(c); };
    auto hauteur = [this](int r) { return l_.RowHeights(r); };
    // Each zone has its own starting pixel: the left fixed columns at 0, the right fixed ones at
    // their limit, the scrolling ones at the top-left column. The scrolling walk stops before the
    // right fixed columns, so empty space between them yields -1.
    if (x < infos.LimiteFixesX)
        colonne = marcher(0, 0, l_.FixedCols() - 1, x, lc, largeur);
    else if (x >= infos.LimiteFixesDroiteX && rightFixedCols > 0)
        colonne = marcher(infos.LimiteFixesDroiteX, colCount - rightFixedCols, colCount - 1, x, lc, largeur);
    else
        colonne = marcher(DebutDefilantX(infos), coin_.X, colCount - rightFixedCols - 1, x, lc, largeur);
    if (y < infos.LimiteFixesY)
        ligne = marcher(0, 0, l_.FixedRows() - 1, y, ll, hauteur);
    else
        ligne = marcher(infos.LimiteFixesY, coin_.Y, l_.RowCount() - 1, y, ll, hauteur);
    // A miss on one axis clears both, which lets callers test the column alone.
    if (colonne < 0 || ligne < 0) {
        colonne = -1;
        ligne = -1;
    }
}

// Start of a column (row) in client coordinates; 0 when a scrolling one is
// scrolled out or starts past the right fixed columns.
int TGeometrieListe::PositionLigne(const TypeInfosDessin& infos, bool horizontal, int index) const
{
    const int colCount = l_.ColCount(), rightFixedCols = l_.RightFixedCols();
    const int trait = horizontal ? infos.LargeurTraitColonnes : infos.LargeurTraitLignes;
    auto taille = [&](int i) { return (horizontal ? l_.ColWidths(i) : l_.RowHeights(i)) + trait; };
    const int fixes = horizontal ? l_.FixedCols() : l_.FixedRows();
    const int premier = horizontal ? coin_.X : coin_.Y;
    int pos = 0;
    // Fixed cells do not scroll, so they are summed from 0. The first one really is at 0, which is
    // why CalculerAxe takes 0 to mean hidden just for indexes past the fixed ones.
    if (index < fixes) {
        for (int i = 0; i < index; ++i)
            pos += taille(i);
        return pos;
    }
    if (horizontal && rightFixedCols > 0 && index >= colCount - rightFixedCols) {
        pos = infos.LimiteFixesDroiteX;
        for (int i = colCount - rightFixedCols; i < index; ++i)
            pos += taille(i);
        return pos;
    }
    if (index < premier)
        return 0;
    pos = horizontal ? DebutDefilantX(infos) : infos.LimiteFixesY;
    for (int i = premier; i < index; ++i)
        pos += taille(i);
    if (horizontal && pos > infos.LimiteFixesDroiteX)
        return 0;
    if (!horizontal && pos > infos.HauteurClient)
        return 0;
    return pos;
}

// Turns an index range on one axis into pixels, or returns false when it is out of view. With one
// fixed column, left column 3, last whole column 5 and ten columns, the range 2..8 becomes 3..6,
// where 6 is the partly visible one if it starts in view.
bool TGeometrieListe::CalculerAxe(const TypeInfosDessin& infos, bool horizontal, int mini, int maxi, int& debut,
                                  int& fin) const
{
    const int colCount = l_.ColCount(), rightFixedCols = l_.RightFixedCols();
    const int fixes = horizontal ? l_.FixedCols() : l_.FixedRows();
    const int premier = horizontal ? coin_.X : coin_.Y;
    const int derniereVisible = horizontal ? infos.DerniereColonneVisible : infos.DerniereLigneVisible;
    const int nombre = horizontal ? colCount : l_.RowCount();
    const int etendue = horizontal ? infos.LargeurClient : infos.HauteurClient;
    // A range starting in the right fixed columns skips the trimming below, which would compare it
    // with the last visible scrolling column and reject it.
    const bool droiteFixe = horizontal && rightFixedCols > 0 && mini >= colCount - rightFixedCols;
    auto taille = [&](int i) { return horizontal ? l_.ColWidths(i) : l_.RowHeights(i); };
    if (!droiteFixe) {
        // The extra one lets through the cell just after the last whole one, which may be partly
        // visible.
        if (mini > derniereVisible + 1)
            return false;
        // A start hidden by scrolling moves up to the first shown cell. A start among the fixed
        // cells is kept, as those stay on screen.
        if (mini >= fixes && mini < premier) {
            if (maxi < premier)
                return false;
            mini = premier;
        }
        if (maxi > derniereVisible) {
            maxi = derniereVisible;
            if (maxi < nombre - 1)
                ++maxi;
            // Position 0 for a cell past the fixed ones means it does not start in view, so the
            // range falls back to the last whole cell.
            if (PositionLigne(infos, horizontal, maxi) == 0 && maxi >= fixes)
                --maxi;
        }
    }
    debut = PositionLigne(infos, horizontal, mini);
    const int debutMax = PositionLigne(infos, horizontal, maxi);
    // The same 0 can still come back for the end; the range then shrinks to its first cell instead
    // of ending near the left or top edge.
    fin = (debutMax == 0 && maxi >= fixes) ? debut + taille(mini) : debutMax + taille(maxi);
    if (fin > etendue)
        fin = etendue;
    return true;
}

QRect TGeometrieListe::Bloc(int gauche, int haut, int droite, int bas, const TypeInfosDessin& infos) const
{
    if (droite < gauche || bas < haut)
        return QRect();
    int x1, x2, y1, y2;
    if (!CalculerAxe(infos, true, gauche, droite, x1, x2) || !CalculerAxe(infos, false, haut, bas, y1, y2))
        return QRect();
    if (x2 <= x1 || y2 <= y1)
        return QRect();
    // The two-point QRect constructor takes an inclusive bottom-right corner, hence the -1: x from
    // 20 to 59 gives a right edge of 58 and a width of 39.
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

// Walks back from the last scrolling cell while the sum still fits between the fixed limits. With
// 100 pixels and ten columns of 40, line included, 40 and 80 fit and 120 does not, so the largest
// left column is 8.
TListCoord TGeometrieListe::CoinMaximal(const TypeInfosDessin& infos) const
{
    const int fixedCols = l_.FixedCols(), fixedRows = l_.FixedRows();
    TListCoord m{fixedCols, fixedRows};
    const int dernierDefilant = l_.ColCount() - l_.RightFixedCols() - 1;
    int cumul = 0;
    // Starting from the last column keeps it reachable even when it is wider than the space; the
    // maximum covers a grid without scrolling columns.
    m.X = std::max(dernierDefilant, fixedCols);
    for (int c = dernierDefilant; c >= fixedCols; --c) {
        cumul += l_.ColWidths(c) + infos.LargeurTraitColonnes;
        if (cumul > infos.LimiteFixesDroiteX - infos.LimiteFixesX)
            break;
        m.X = c;
    }
    cumul = 0;
    m.Y = std::max(l_.RowCount() - 1, fixedRows);
    for (int r = l_.RowCount() - 1; r >= fixedRows; --r) {
        cumul += l_.RowHeights(r) + infos.LargeurTraitLignes;
        // This allows the same line below the edge as Calculer. The two tests must agree, or the
        // last row could be counted as cut at the largest top-left.
        if (cumul > infos.HauteurClient + infos.LargeurTraitLignes - infos.LimiteFixesY)
            break;
        m.Y = r;
    }
    m.X = std::max(m.X, fixedCols);
    m.Y = std::max(m.Y, fixedRows);
    return m;
}

int TGeometrieListe::PremiereColonneMontrant(int colonne, const TypeInfosDessin& infos) const
{
    return PremierIndexMontrant(colonne, l_.FixedCols(), infos.LimiteFixesDroiteX - infos.LimiteFixesX,
                                infos.LargeurTraitColonnes, [this](int i) { return l_.ColWidths(i); });
}

int TGeometrieListe::PremiereLigneMontrant(int ligne, const TypeInfosDessin& infos) const
{
    // The height includes one more line, as in Calculer and CoinMaximal, because the target's
    // trailing line may fall outside.
    return PremierIndexMontrant(ligne, l_.FixedRows(),
                                infos.HauteurClient + infos.LargeurTraitLignes - infos.LimiteFixesY,
                                infos.LargeurTraitLignes, [this](int i) { return l_.RowHeights(i); });
}

bool TGeometrieListe::BordColonneAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne, int& bord) const
{
    if (y >= infos.LimiteFixesY || x < infos.LimiteFixesX || x >= infos.LimiteFixesDroiteX)
        return false;
    // Gives 3 pixels on each side for lines up to 7 wide, and 4 for a line of 9.
    const int demi = std::max(7, infos.LargeurTraitColonnes) / 2;
    int fin = DebutDefilantX(infos);
    for (int c = coin_.X; c < l_.ColCount() - l_.RightFixedCols(); ++c) {
        fin += l_.ColWidths(c) + infos.LargeurTraitColonnes;
        // `fin` is the first pixel after the line, so this is the line's middle: one back for a
        // width of 1, two back for a width of 3.
        const int ligne = fin - (infos.LargeurTraitColonnes + 1) / 2;
        if (std::abs(x - ligne) <= demi) {
            colonne = c;
            bord = ligne;
            return true;
        }
        // Tested after the hit, so the border of a cut column can still be caught from just inside
        // the limit.
        if (fin > infos.LimiteFixesDroiteX)
            break;
    }
    return false;
}

// --- the grid's geometric face ---------------------------------------------------

void TRynCustomList::CalculerInfosDessin(TypeInfosDessin& infos) const
{
    // The client area from the control's own size (a hidden control has
    // not laid its viewport out yet).
    const int epaisseur = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int cadre = frameWidth();
    // The frame comes off both sides and one bar's thickness for each bar marked visible: a width
    // of 300 with a frame of 1 and a bar of 17 leaves 281.
    Geometrie().Calculer(width() - 2 * cadre - (barreVVisible_ ? epaisseur : 0),
                         height() - 2 * cadre - (barreHVisible_ ? epaisseur : 0), infos);
}

// Takes the caller's infos, so a mouse handler can look up a cell and test the limits from one
// calculation.
void TRynCustomList::CalculerCelluleAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne,
                                            int& ligne) const
{
    Geometrie().CelluleAuPoint(x, y, infos, colonne, ligne);
}

void TRynCustomList::CelluleAuPoint(int x, int y, TListCoord& cellule) const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    CalculerCelluleAuPoint(x, y, infos, cellule.X, cellule.Y);
}

void TRynCustomList::PointVersCellule(int x, int y, int& colonne, int& ligne) const
{
    TListCoord c;
    CelluleAuPoint(x, y, c);
    colonne = c.X;
    ligne = c.Y;
}

void TRynCustomList::RectangleBloc(int gauche, int haut, int droite, int bas, QRect& rectangle) const
{
    rectangle = QRect();
    if (droite < gauche || bas < haut)
        return;
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    rectangle = Geometrie().Bloc(gauche, haut, droite, bas, infos);
}

void TRynCustomList::RectangleCellule(int colonne, int ligne, QRect& rectangle) const
{
    RectangleBloc(colonne, ligne, colonne, ligne, rectangle);
}

void TRynCustomList::RectangleCelluleEcran(int colonne, int ligne, QRect& rectangle) const
{
    RectangleCellule(colonne, ligne, rectangle);
    if (!rectangle.isNull())
        rectangle.moveTopLeft(viewport()->mapToGlobal(rectangle.topLeft()));
}

// Counts whole scrolling columns, without the fixed ones. It gives 1 when none fits, because
// Calculer starts from the left column itself.
int TRynCustomList::VisibleColCount() const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    return infos.DerniereColonneVisible - coin_.X + 1;
}

int TRynCustomList::VisibleRowCount() const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    return infos.DerniereLigneVisible - coin_.Y + 1;
}

TListCoord TRynCustomList::CoinMaximal() const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    return Geometrie().CoinMaximal(infos);
}
