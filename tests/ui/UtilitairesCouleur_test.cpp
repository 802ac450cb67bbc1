/*
 * Checks colour arithmetic and plane geometry by comparing results with values worked out by hand.
 * Colours keep red in the low byte while pixels keep blue there, so the first test fixes that swap
 * before the HSV, HSL and grey tests rely on it. The dominant colour test reads an image and gets
 * a colour back. The last two tests go from points to lines and then to a function made of line
 * segments. No test shares state with another, and none creates a widgets application.
 */
#include "ui/base/Droite2D.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using U = TUtilitairesCouleur;

// Holds HSV or HSL in that order: a is the hue in degrees, b and c are percentages from 0 to 100.
struct Triple {
    double a, b, c;
};

TEST(CouleurArithmetique, ColoursAndPixelsSwapRedAndBlue)
{
    EXPECT_EQ(U::RVB(255, 0, 255), 0xFF00FFu);
    // The low bytes are FF, 00 and AB. Red goes lowest and blue highest, which gives 0xAB00FF.
    EXPECT_EQ(U::RVB(0x1FF, 0x100, 0x2AB), 0xAB00FFu) << "only the low byte of each argument counts";
    EXPECT_EQ(U::PixelVersCouleur(0x00FF00FF), 0xFF00FFu);
    // Three different bytes are needed to show the swap: a value such as FF00FF reads the same
    // both ways.
    EXPECT_EQ(U::CouleurVersPixel(0x00ABCDEF), 0x00EFCDABu);
    EXPECT_EQ(U::CouleurVersPixel(0xFF123456), 0x00563412u) << "the top byte is dropped";
    EXPECT_EQ(U::PixelVersCouleur(U::CouleurVersPixel(0x0A6663)), 0x0A6663u);
}

TEST(CouleurArithmetique, HsvBothWays)
{
    struct Cas {
        TColor couleur;
        Triple tsv;
    };
    // The results are whole numbers. For 0x0A6663 red is 99, green 102 and blue 10: the hue is 120
    // - 60 * 89 / 92 = 61.96, so 62, the saturation 92 / 102 gives 90 and the value 102 / 255
    // gives 40.
    const std::vector<Cas> cas{
        {0x0000FF, {0, 100, 100}},   // pure red
        {0x00FF00, {120, 100, 100}}, // pure green
        {0xFF0000, {240, 100, 100}}, // pure blue
        {0x808080, {0, 0, 50}},      // a grey: no hue, no saturation
        {0x000000, {0, 0, 0}},
        {0xFFFFFF, {0, 0, 100}},
        {0x0A6663, {62, 90, 40}}, // the darkest olive
        {0x080899, {0, 95, 60}},  // the darkest strawberry
        {0x0100FF, {360, 100, 100}}, // red with a touch of blue rounds up to 360
    };
    for (const auto& [couleur, attendu] : cas) {
        // No expected result is -1, so an output left unwritten makes the comparison fail.
        double t = -1, s = -1, v = -1;
        U::CouleurVersTSV(couleur, t, s, v);
        EXPECT_EQ(t, attendu.a) << std::hex << couleur;
        EXPECT_EQ(s, attendu.b) << std::hex << couleur;
        EXPECT_EQ(v, attendu.c) << std::hex << couleur;
    }
    struct Inverse {
        Triple tsv;
        TColor couleur;
    };
    // Kept apart from the first table because rounding to whole degrees and percentages loses
    // detail: 0x808080 has a value of 50.2, stored as 50, and comes back only because 127.5 rounds
    // up to 128.
    const std::vector<Inverse> inverses{
        {{120, 100, 100}, 0x00FF00},
        {{0, 100, 100}, 0x0000FF},
        {{240, 100, 100}, 0xFF0000},
        {{60, 100, 100}, 0x00FFFF},
        {{300, 100, 100}, 0xFF00FF},
        {{0, 0, 50}, 0x808080}, // 127.5 goes to the even 128
        {{0, 0, 100}, 0xFFFFFF},
        {{200, 0, 40}, 0x666666}, // no saturation: the hue does not count
        // A hue of 360 is the hue 0: red, not magenta.
        {{360, 100, 100}, 0x0000FF},
        {{360, 50, 100}, 0x8080FF},
    };
    for (const auto& [tsv, attendu] : inverses)
        EXPECT_EQ(U::TSVVersCouleur(tsv.a, tsv.b, tsv.c), attendu) << tsv.a << " " << tsv.b << " " << tsv.c;
}

TEST(CouleurArithmetique, HslBothWays)
{
    struct Cas {
        TColor couleur;
        Triple tsl;
    };
    // For 0xF2F2FF the extremes are 255 and 242. Above one half the saturation divides their
    // difference by 510 - 255 - 242 = 13, so 13 / 13 gives 100 even for so pale a colour.
    const std::vector<Cas> cas{
        {0x0000FF, {0, 100, 50}},
        {0x808080, {0, 0, 50}},
        {0x008000, {120, 100, 25}},
        {0xFFFFFF, {0, 0, 100}},
        {0xF2F2FF, {0, 100, 97}}, // lightness above one half
    };
    for (const auto& [couleur, attendu] : cas) {
        double t = -1, s = -1, l = -1;
        U::CouleurVersTSL(couleur, t, s, l);
        EXPECT_EQ(t, attendu.a) << std::hex << couleur;
        EXPECT_EQ(s, attendu.b) << std::hex << couleur;
        EXPECT_EQ(l, attendu.c) << std::hex << couleur;
    }
    EXPECT_EQ(U::TSLVersCouleur(0, 100, 50), 0x0000FFu);
    EXPECT_EQ(U::TSLVersCouleur(120, 100, 25), 0x008000u);
    EXPECT_EQ(U::TSLVersCouleur(240, 100, 50), 0xFF0000u);
    EXPECT_EQ(U::TSLVersCouleur(0, 0, 50), 0x808080u) << "no saturation: a grey of the lightness";
    // At lightness 75 and full saturation the components run from 0.5 to 1: red takes 255, green
    // and blue 127.5, rounded to 0x80.
    EXPECT_EQ(U::TSLVersCouleur(0, 100, 75), 0x8080FFu);

    // The component of each sixth of the hue circle.
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, 0.1f), 0.2f + 0.6f * 0.6f);
    // The hue is a fraction of a turn here, not degrees. From 1/6 to 1/2 the component stays at
    // the upper bound, 0.8.
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, 0.3f), 0.8f);
    // Between 1/2 and 2/3 the component falls back to the lower bound: at 0.6 it is 0.2 + 0.6 *
    // 0.4 = 0.44.
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, 0.6f), 0.2f + 0.6f * (2.0f / 3.0f - 0.6f) * 6.0f);
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, 0.9f), 0.2f);
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, -0.9f), U::TeinteVersRVB(0.2f, 0.8f, 0.1f)) << "wraps below 0";
    EXPECT_FLOAT_EQ(U::TeinteVersRVB(0.2f, 0.8f, 1.3f), 0.8f) << "wraps above 1";
}

TEST(CouleurArithmetique, GreysAndComponents)
{
    EXPECT_TRUE(U::EstGris(0x808080));
    EXPECT_TRUE(U::EstGris(0xFF808080)) << "the top byte is not a component";
    EXPECT_FALSE(U::EstGris(0x808081));
    EXPECT_TRUE(U::EstGrisPixel(0x00FFFFFF));
    EXPECT_FALSE(U::EstGrisPixel(0x00FF00FF));
    // Only the top bytes differ, 0x11 against 0x99, and they take no part in the comparison.
    EXPECT_TRUE(U::MemesComposantes(0x11223344, 0x99223344));
    EXPECT_FALSE(U::MemesComposantes(0x223344, 0x223345));
}

TEST(CouleurArithmetique, DominantColourFirstToReachTheCountWinsATie)
{
    // Top row A B B, bottom row A C C: all three twice, B got there first.
    QImage image(3, 2, QImage::Format_RGB888);
    // The layout also fixes the scan order. Row by row, B reaches two at the third pixel; column
    // by column, A would reach two first and win.
    const QColor a(10, 20, 30), b(200, 100, 50), c(1, 2, 3);
    image.setPixelColor(0, 0, a);
    image.setPixelColor(1, 0, b);
    image.setPixelColor(2, 0, b);
    image.setPixelColor(0, 1, a);
    image.setPixelColor(1, 1, c);
    image.setPixelColor(2, 1, c);
    EXPECT_EQ(U::CouleurDominante(image), U::RVB(200, 100, 50));
    EXPECT_EQ(image.format(), QImage::Format_RGB32) << "converted to 32 bits in place";

    // A now has three pixels against two for B and one for C, so the order of the scan no longer
    // matters.
    image.setPixelColor(2, 1, a);
    EXPECT_EQ(U::CouleurDominante(image), U::RVB(10, 20, 30));
}

TEST(CouleurArithmetique, PointsAndLines)
{
    TPoint2D p(3, 4);
    EXPECT_EQ(p.Coordonnee(0), 3);
    EXPECT_EQ(p.Coordonnee(1), 4);
    p.DefinirCoordonnee(1, -2);
    EXPECT_EQ(p.y, -2);
    // The second point is subtracted from the first: 5 - 3 = 2 and 1 - (-2) = 3.
    const TPoint2D d = DifferencePoints(TPoint2D(5, 1), p);
    EXPECT_EQ(d.x, 2);
    EXPECT_EQ(d.y, 3);
    p.RemettreAZero();
    EXPECT_TRUE(p.EstNul());

    // The coefficients start at 1 so that the zeros below prove that a failed call clears them.
    double a = 1, b = 1, c = 1, y = 0;
    EXPECT_FALSE(TDroite2D().EquationCartesienne(a, b, c));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(TDroite2D(TPoint2D(2, 0), TPoint2D(2, 5)).OrdonneeEn(y, 2)) << "vertical";
    ASSERT_TRUE(TDroite2D(TPoint2D(0, 7), TPoint2D(10, 7)).OrdonneeEn(y, 123)) << "horizontal";
    EXPECT_EQ(y, 7);
    // The equation is a * x + b * y + c = 0 with a = 5 - 1 = 4 and b = 1 - 3 = -2. At x = 2 this
    // gives 8 - 2 * y - 2 = 0, hence y = 3.
    const TDroite2D droite(TPoint2D(1, 1), TPoint2D(3, 5));
    ASSERT_TRUE(droite.EquationCartesienne(a, b, c));
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 2 * 1 - 4 * 1);
    ASSERT_TRUE(droite.OrdonneeEn(y, 2));
    EXPECT_EQ(y, 3);
}

TEST(CouleurArithmetique, PiecewiseFunction)
{
    TDroitesParMorceaux f;
    double y = 0;
    EXPECT_FALSE(f.Valeur(y, 10)) << "no point";
    f.AjouterPoint(100, 100);
    EXPECT_FALSE(f.Valeur(y, 10)) << "one point";
    // Points arrive out of order and x = 50 comes twice, to show that the list stays sorted by x
    // without duplicates.
    f.AjouterPoint(50, 80);
    f.AjouterPoint(0, 0);
    f.AjouterPoint(50, 90);
    ASSERT_EQ(f.NombrePoints(), 3);
    EXPECT_EQ(f.Points[0].x, 0);
    EXPECT_EQ(f.Points[1].y, 80) << "the first point given for an x stays";
    EXPECT_EQ(f.Points[2].x, 100);

    // The slopes are 80 / 50 = 1.6 and 20 / 50 = 0.4. Outside the points the value is extended,
    // not clamped: -10 * 1.6 = -16 and 100 + 50 * 0.4 = 120.
    const std::vector<std::pair<double, double>> valeurs{
        {25, 40}, {75, 90}, {50, 80}, {0, 0}, {100, 100},
        {-10, -16}, // before the first point: along the first segment
        {150, 120}, // after the last: along the last one
    };
    for (const auto& [x, attendu] : valeurs) {
        ASSERT_TRUE(f.Valeur(y, x)) << x;
        EXPECT_DOUBLE_EQ(y, attendu) << x;
    }
    EXPECT_EQ(f.Segments.size(), 2u);
    // Segments kept from before would still join (50, 80) to (100, 100) and ignore the point at x
    // = 60.
    f.AjouterPoint(60, 60);
    EXPECT_TRUE(f.Segments.empty()) << "a new point drops the segments";

    TDroitesParMorceaux plat;
    plat.AjouterPoint(0, 30);
    plat.AjouterPoint(100, 30);
    ASSERT_TRUE(plat.Valeur(y, 42));
    EXPECT_EQ(y, 30);
}

} // namespace
