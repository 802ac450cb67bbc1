// The list grid's painting: the viewport of a TRynCustomList drawn from the
// grid's state, with no state of its own.
//
// Six regions are painted in turn (the top-left block, the fixed rows over
// the scrolling columns, the left fixed columns, the scrolling area, then
// the right fixed columns with their fixed rows): the lines, each cell's
// background in its colour (selected, creation line, fixed or not), then
// the grid's DrawCell. Each region's data lines are walked through the
// owner's cursor events (SurSauverPointeurs, SurAccederAuPremier, SurAvancer,
// SurRestaurerPointeurs). Then the background beyond the last column and
// row, the skinned creation text, and what the gestures and the in-place
// entry lay over the grid: the cell being entered in white, the dotted line
// of a column being sized, the thick line where a row or a column being
// moved would go. The colours, with the skinned colour block, are the
// grid's (TRynCustomList::Couleur...).
#pragma once

#include "ui/grille/RynCustomListGeometrie.h"

class QPainter;
class TRynCustomList;

class TPeintreListe {
public:
    // The grid must outlive the painter.
    explicit TPeintreListe(TRynCustomList& liste) : l_(liste) {}

    // Paints the grid, the cells meeting `clip` (viewport coordinates).
    void Peindre(QPainter& p, const QRect& clip);

private:
    void PeindreRegion(QPainter& p, const QRect& clip, int col0, int colFin, int lig0, int ligFin, int x0, int y0,
                       int limiteX, int limiteY, bool fixe, const TypeInfosDessin& infos);
    void PeindreTexteCreation(QPainter& p, const TypeInfosDessin& infos);
    int LargeurImageCreation(bool droite) const;

    TRynCustomList& l_;
};
