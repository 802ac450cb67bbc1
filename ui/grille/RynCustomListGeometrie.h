// The list grid's geometry: where its columns and rows lie in the client
// area, the rectangle of a cell or a block, the cell or the column border
// under a point, and how far the top-left can go (the scrolling extents).
//
// TGeometrieListe reads only what the grid shows of its layout: the counts,
// fixed columns on both sides and fixed rows, the sizes, the line options
// and width, the horizontal offset of a single column and the top-left (the
// grid's own, or one given to ask "what if"). It changes nothing and keeps
// nothing: build one where needed; the grid must outlive it. The client
// size comes in through TypeInfosDessin, which Calculer fills first.
//
// Client coordinates are those of the viewport. A line (of ListLineWidth
// pixels, when the options draw lines) belongs to the cell on its left or
// above it.
#pragma once

#include <QRect>

#include <cstdint>

class TRynCustomList;

struct TListCoord {
    std::int32_t X = 0; // column
    std::int32_t Y = 0; // row
    bool operator==(const TListCoord&) const = default;
};

struct TypeInfosDessin {
    std::int32_t LargeurTraitColonnes = 0;
    std::int32_t LargeurTraitLignes = 0;
    std::int32_t LimiteFixesX = 0;
    std::int32_t LimiteFixesY = 0;
    std::int32_t LimiteGrilleX = 0;
    std::int32_t LimiteGrilleY = 0;
    std::int32_t LimiteFixesDroiteX = 0;
    std::int32_t DebutLignesY = 0;
    std::int32_t HauteurClient = 0;
    std::int32_t LargeurClient = 0;
    std::int32_t DerniereColonneVisible = 0;
    std::int32_t DerniereLigneVisible = 0;
    std::int32_t FinDerniereColonneVisible = 0;
    std::int32_t FinDerniereLigneVisible = 0;
};

class TGeometrieListe {
public:
    // The grid as it stands, or as if its top-left were `coin`.
    explicit TGeometrieListe(const TRynCustomList& liste);
    TGeometrieListe(const TRynCustomList& liste, TListCoord coin);

    // The drawing information for a client area of this size.
    void Calculer(int largeurClient, int hauteurClient, TypeInfosDessin& infos) const;
    // The cell under a client point, or (-1, -1) outside the client area or
    // past the last column or row.
    void CelluleAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne, int& ligne) const;
    // The rectangle of columns gauche..droite and rows haut..bas, without
    // the lines after them; a null rectangle when the block is reversed or
    // out of view. It runs up to the next partly visible column or row and
    // stops at the client area's edge.
    QRect Bloc(int gauche, int haut, int droite, int bas, const TypeInfosDessin& infos) const;
    // The largest top-left (keyboard, wheel and scroll bars stop there).
    TListCoord CoinMaximal(const TypeInfosDessin& infos) const;
    // The smallest first scrolling column (row) from which `colonne`
    // (`ligne`) is shown whole between the fixed ones.
    int PremiereColonneMontrant(int colonne, const TypeInfosDessin& infos) const;
    int PremiereLigneMontrant(int ligne, const TypeInfosDessin& infos) const;
    // Whether (x, y) is over the border of a scrolling column in the fixed
    // rows (within 3 pixels of the line, more for wider lines): the column
    // and the border's x.
    bool BordColonneAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne, int& bord) const;

private:
    int PositionLigne(const TypeInfosDessin& infos, bool horizontal, int index) const;
    bool CalculerAxe(const TypeInfosDessin& infos, bool horizontal, int mini, int maxi, int& debut, int& fin) const;
    int DebutDefilantX(const TypeInfosDessin& infos) const;

    const TRynCustomList& l_;
    TListCoord coin_;
};
