/*
 * Checks the engine that recolours pictures by pairs of source and target colours. Pairs are
 * declared first; then Recolorer treats a whole picture, or ConvertirPixel a single pixel, giving
 * no value when the pixel is to stay as it is. A declared colour becomes its target, while another
 * one is computed from curves drawn through the pairs and takes the engine's hue. Two byte orders
 * meet here: a TColor has red in its low byte, a picture's pixel has blue there, so values pass
 * through the conversion helpers unless they read the same both ways, as greys and magenta do.
 */
#include "ui/base/BitmapChangeColor.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using U = TUtilitairesCouleur;

// A one-row picture of these colours (red in the low byte), in RGB32.
QImage rangee(const std::vector<TColor>& couleurs, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(static_cast<int>(couleurs.size()), 1, format);
    for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, 0, VersQColor(couleurs[static_cast<std::size_t>(x)]));
    return image;
}

// Reads the row as 32-bit words, so the picture must be in a 32-bit format; an RGB888 picture can
// be read this way only after Recolorer has converted it.
TColor couleurEn(const QImage& image, int x, int y = 0)
{
    return U::PixelVersCouleur(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x]);
}

double teinteDe(TColor c)
{
    double t = 0, s = 0, v = 0;
    U::CouleurVersTSV(c, t, s, v);
    return t;
}

// Gives the engine one pair per shade, seven in all, matching shades of the same number.
void associerJeux(TBitmapChangeColor& moteur, const TJeuxCouleurs& de, const TJeuxCouleurs& vers)
{
    for (int n = 7; n >= 1; --n)
        moteur.AssocierCouleurs(de.Nuance(n), vers.Nuance(n));
}

TEST(BitmapChangeColor, LeavesMagentaWhiteBlackAndGreyAndMapsTheSetIntoTheTarget)
{
    const TJeuxCouleurs& olive = JeuCouleursOlive();
    const TJeuxCouleurs& fraise = JeuCouleursFraise();
    const TColor autre = 0x40A0A0; // an olive-like colour outside the set
    // The first four colours have no pair and must come out unchanged; the next three have one,
    // and the last must be computed.
    QImage image = rangee({0xFF00FF, 0xFFFFFF, 0x000000, 0x808080, olive.Nuance1, olive.Nuance4, olive.Nuance7, autre});
    TBitmapChangeColor moteur;
    associerJeux(moteur, olive, fraise);
    ASSERT_TRUE(moteur.Recolorer(image));

    EXPECT_EQ(couleurEn(image, 0), 0xFF00FFu);
    EXPECT_EQ(couleurEn(image, 1), 0xFFFFFFu);
    EXPECT_EQ(couleurEn(image, 2), 0x000000u);
    EXPECT_EQ(couleurEn(image, 3), 0x808080u);
    EXPECT_EQ(couleurEn(image, 4), fraise.Nuance1);
    EXPECT_EQ(couleurEn(image, 5), fraise.Nuance4);
    EXPECT_EQ(couleurEn(image, 6), fraise.Nuance7);
    const TColor calculee = couleurEn(image, 7);
    EXPECT_NE(calculee, autre);
    EXPECT_EQ(teinteDe(calculee), moteur.Teinte) << "the computed colour takes the engine's hue";
    EXPECT_EQ(moteur.Associations.Valeur(autre), calculee) << "kept for the next pixel of that colour";
}

// One pair gives three points: a start, the pair itself and (100, 100). The pair's point has the
// source's value as x and the target's as y.
TEST(BitmapChangeColor, SinglePairCurvesRunThroughTheEndsAndThePair)
{
    const TColor source = 0x1C8C89, cible = 0x2525CC; // olive and strawberry shade 6
    TBitmapChangeColor moteur;
    moteur.AssocierCouleurs(source, cible);
    ASSERT_TRUE(moteur.PreparerFonctions());
    double hs, ss, vs, ht, st, vt;
    U::CouleurVersTSV(source, hs, ss, vs);
    U::CouleurVersTSV(cible, ht, st, vt);
    ASSERT_EQ(moteur.FonctionValeur.NombrePoints(), 3);
    // Exact equality of doubles holds only if the engine gets its points from the same conversion
    // as the test.
    EXPECT_EQ(moteur.FonctionValeur.Points[1].x, vs);
    EXPECT_EQ(moteur.FonctionValeur.Points[1].y, vt);
    EXPECT_EQ(moteur.FonctionValeur.Points[2].x, 100);
    EXPECT_EQ(moteur.FonctionValeur.Points[2].y, 100);
    EXPECT_EQ(moteur.FonctionSaturation.Points[1].y, st);
    EXPECT_EQ(moteur.Teinte, ht);

    // None of these is the declared source, so each goes through the curves. The target has equal
    // green and blue, 0x25 each, so rounding to bytes does not shift the hue and it can be
    // compared exactly.
    for (TColor c : {0x20C0C0u, 0x0A6663u, 0x8DD9D6u}) {
        const auto pixel = moteur.ConvertirPixel(U::CouleurVersPixel(c));
        ASSERT_TRUE(pixel.has_value()) << std::hex << c;
        EXPECT_EQ(teinteDe(U::PixelVersCouleur(*pixel)), ht) << std::hex << c;
    }
}

// Each part has its own engine, because options and pairs stay in it from one call to the next.
TEST(BitmapChangeColor, OptionsGreysDeclaredOnlyAndBlackTargets)
{
    // A declared grey stays grey while greys are ignored.
    TBitmapChangeColor gris;
    gris.AssocierCouleurs(0x808080, 0x0000FF);
    EXPECT_FALSE(gris.ConvertirPixel(0x808080).has_value());
    // The pair is not declared again: it was kept while greys were ignored, and the option is
    // consulted when a pixel is converted.
    gris.IgnorerGris = 0;
    ASSERT_TRUE(gris.ConvertirPixel(0x808080).has_value());
    EXPECT_EQ(*gris.ConvertirPixel(0x808080), U::CouleurVersPixel(0x0000FF));

    // Only declared colours change.
    TBitmapChangeColor seules;
    seules.SeulementAssociees = 1;
    seules.AssocierCouleurs(0x0A6663, 0x080899);
    // No value means that the pixel is left alone; with the option off, this colour would be
    // computed from the curves.
    EXPECT_FALSE(seules.ConvertirPixel(U::CouleurVersPixel(0x1C8C89)).has_value());
    EXPECT_EQ(*seules.ConvertirPixel(U::CouleurVersPixel(0x0A6663)), U::CouleurVersPixel(0x080899));

    // A pair towards black is never stored; the transparent colour can be
    // switched off.
    TBitmapChangeColor noir;
    noir.AssocierCouleurs(0x0A6663, 0x000000);
    EXPECT_FALSE(noir.Associations.Existe(0x0A6663));
    noir.IgnorerTransparent = 0;
    noir.AssocierCouleurs(0xFF00FF, 0x00FF00);
    EXPECT_EQ(*noir.ConvertirPixel(0x00FF00FF), U::CouleurVersPixel(0x00FF00));
}

TEST(BitmapChangeColor, EmptyPictureFailsAnyOtherBecomes32Bits)
{
    TBitmapChangeColor moteur;
    moteur.AssocierCouleurs(0x0A6663, 0x080899);
    // A null picture and one of zero width both give false, and the null one stays null.
    QImage vide;
    EXPECT_FALSE(moteur.Recolorer(vide));
    EXPECT_TRUE(vide.isNull());
    QImage zero(0, 5, QImage::Format_RGB888);
    EXPECT_FALSE(moteur.Recolorer(zero));

    QImage grise = rangee({0x808080, 0xFFFFFF}, QImage::Format_RGB888);
    // True means that the picture was handled, not that a pixel changed: grey and white are both
    // left as they are.
    ASSERT_TRUE(moteur.Recolorer(grise));
    EXPECT_EQ(grise.format(), QImage::Format_RGB32) << "32 bits even when no pixel changes";
    EXPECT_EQ(couleurEn(grise, 0), 0x808080u);

    // A picture with an alpha channel keeps it: a changed pixel keeps its
    // opacity, a transparent one its colour bytes.
    QImage alpha(2, 1, QImage::Format_ARGB32);
    // This pointer is read again after Recolorer, so an ARGB32 picture must be changed in place; a
    // conversion into a new buffer would leave p dangling.
    auto* p = reinterpret_cast<std::uint32_t*>(alpha.scanLine(0));
    // Half opaque, with colour bytes that are not premultiplied: only the low 24 bits may change,
    // and 0x80 must remain on top.
    p[0] = 0x80000000u | U::CouleurVersPixel(0x0A6663);
    p[1] = 0x00000000u | U::CouleurVersPixel(0xFF00FF);
    ASSERT_TRUE(moteur.Recolorer(alpha));
    EXPECT_EQ(alpha.format(), QImage::Format_ARGB32);
    EXPECT_EQ(p[0], 0x80000000u | U::CouleurVersPixel(0x080899));
    EXPECT_EQ(p[1], U::CouleurVersPixel(0xFF00FF));
}

} // namespace
