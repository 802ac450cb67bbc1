// A point (or a vector) of the plane; coordinate 0 is x, 1 is y.
#pragma once

class TPoint2D {
public:
    TPoint2D() = default;
    TPoint2D(double x_, double y_) : x(x_), y(y_) {}

    void CopierDe(const TPoint2D& autre) { *this = autre; }
    // i is 0 (x) or 1 (y); any other i reads 0 and writes nothing.
    double Coordonnee(int i) const;
    void DefinirCoordonnee(int i, double valeur);
    void RemettreAZero() { x = y = 0; }
    // Both coordinates are exactly 0.
    bool EstNul() const { return x == 0 && y == 0; }

    double x = 0;
    double y = 0;
};

// A − B, coordinate by coordinate.
TPoint2D DifferencePoints(const TPoint2D& a, const TPoint2D& b);
