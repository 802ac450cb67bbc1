/*
 * Reads and writes a point's coordinates by index, and subtracts one point from another.
 */
#include "ui/base/Point2D.h"

double TPoint2D::Coordonnee(int i) const
{
    return i == 0 ? x : i == 1 ? y : 0;
}

void TPoint2D::DefinirCoordonnee(int i, double valeur)
{
    if (i == 0)
        x = valeur;
    else if (i == 1)
        y = valeur;
}

TPoint2D DifferencePoints(const TPoint2D& a, const TPoint2D& b)
{
    return TPoint2D(a.x - b.x, a.y - b.y);
}
