// Straight lines of the plane and the piecewise-linear functions built on
// them (the value and saturation curves of the recolouring engine).
#pragma once

#include "ui/base/Point2D.h"

#include <vector>

// The line through Origine along Direction.
class TDroite2D {
public:
    TDroite2D() = default;
    // The line from p towards q: Direction q − p, Origine p.
    TDroite2D(const TPoint2D& p, const TPoint2D& q) : Direction(DifferencePoints(q, p)), Origine(p) {}

    // A·x + B·y + C = 0; false (and all three 0) for a null direction.
    bool EquationCartesienne(double& a, double& b, double& c) const;
    // The y of the line at x; false for a null direction or a vertical line.
    bool OrdonneeEn(double& y, double x) const;

    TPoint2D Direction;
    TPoint2D Origine;
};

// A function made of segments between points kept in ascending order of x
// (no two points share an x); below the first point and above the last it
// goes on along the first and the last segments.
class TDroitesParMorceaux {
public:
    // The first point given for an x stays: a later one with the same x is
    // ignored.
    void AjouterPoint(double x, double y);
    // One segment per pair of consecutive points; false with fewer than 2.
    bool ConstruireSegments();
    // The value at x; false when there are fewer than 2 points.
    bool Valeur(double& y, double x);
    int NombrePoints() const { return static_cast<int>(Points.size()); }

    std::vector<TPoint2D> Points;
    // Built on demand, dropped whenever a point is added.
    std::vector<TDroite2D> Segments;
};
