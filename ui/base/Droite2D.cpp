/*
 * Evaluates lines through their Cartesian equation and picks, for a piecewise function, the
 * segment that covers an x.
 */
#include "ui/base/Droite2D.h"

bool TDroite2D::EquationCartesienne(double& a, double& b, double& c) const
{
    if (Direction.EstNul()) {
        a = b = c = 0;
        return false;
    }
    a = Direction.y;
    b = -Direction.x;
    c = Direction.x * Origine.y - Direction.y * Origine.x;
    return true;
}

bool TDroite2D::OrdonneeEn(double& y, double x) const
{
    double a = 0, b = 0, c = 0;
    if (!EquationCartesienne(a, b, c) || b == 0)
        return false;
    y = -(a * x + c) / b;
    return true;
}

void TDroitesParMorceaux::AjouterPoint(double x, double y)
{
    auto position = Points.begin();
    for (; position != Points.end(); ++position) {
        if (position->x == x)
            return;
        if (position->x > x)
            break;
    }
    Points.insert(position, TPoint2D(x, y));
    // Segments[i] must join Points[i] and Points[i + 1], so a new point makes the old list
    // useless; Valeur rebuilds it.
    Segments.clear();
}

bool TDroitesParMorceaux::ConstruireSegments()
{
    if (Points.size() < 2)
        return false;
    for (std::size_t i = 0; i + 1 < Points.size(); ++i)
        Segments.emplace_back(Points[i], Points[i + 1]);
    return true;
}

bool TDroitesParMorceaux::Valeur(double& y, double x)
{
    if (Segments.empty() && !ConstruireSegments())
        return false;
    std::size_t i = 0;
    // An x on an inner point takes the segment to its right. With (0, 0), (50, 80) and (100, 100),
    // x = 25 stays on the first segment and gives 40.
    while (i + 1 < Segments.size() && !(Points[i + 1].x > x))
        ++i;
    return Segments[i].OrdonneeEn(y, x);
}
