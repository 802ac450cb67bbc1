// Colour helpers of the skinned widgets: conversions between colours,
// 32-bit pixels, HSV and HSL, small tests on colours, the most frequent
// colour of a picture, and the colour pair of rounded borders.
//
// Encodings: a colour (TColor) holds red in the low byte, then green, then
// blue (0x00BBGGRR); a 32-bit pixel is as it lies in a QImage of format
// RGB32/ARGB32 read as a 32-bit value: blue in the low byte, then green,
// then red, then alpha (0xAARRGGBB). HSV and HSL triples are whole numbers
// held in doubles: hue 0..360 degrees, the others 0..100 percent.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QColor>

#include <cstdint>

class QImage;

// A colour in the program's form (red in the low byte) as Qt's, and back.
inline QColor VersQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
inline TColor DepuisQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// Colour arithmetic; no state. The conversions compute in single precision
// and round halves to the even neighbour. The top byte of a colour is
// ignored everywhere and is 0 in every colour returned.
class TUtilitairesCouleur {
public:
    // Only the low 8 bits of each argument count.
    static TColor RVB(std::uint32_t rouge, std::uint32_t vert, std::uint32_t bleu);
    // Red and blue swapped, green kept, top byte 0 (both ways).
    static std::uint32_t CouleurVersPixel(TColor couleur);
    static TColor PixelVersCouleur(std::uint32_t pixel);

    static void CouleurVersTSV(TColor couleur, double& teinte, double& saturation, double& valeur);
    static TColor TSVVersCouleur(double teinte, double saturation, double valeur);
    static void CouleurVersTSL(TColor couleur, double& teinte, double& saturation, double& luminosite);
    static TColor TSLVersCouleur(double teinte, double saturation, double luminosite);
    // One colour component in 0..1 of an HSL colour.
    static float TeinteVersRVB(float m1, float m2, float h);

    // The three low bytes are equal.
    static bool EstGrisPixel(std::uint32_t pixel);
    static bool EstGris(TColor couleur);
    // The three low bytes of both values are pairwise equal.
    static bool MemesComposantes(std::uint32_t a, std::uint32_t b);

    // The most frequent colour; on a tie, the colour that reached the count
    // first in memory order (top row first). The picture is converted to 32
    // bits per pixel in place; it must not be empty (0 when it is).
    static TColor CouleurDominante(QImage& image);
};

// Sets a picture to 32 bits per pixel in place: RGB32 and ARGB32 stay as
// they are, a picture with an alpha channel becomes ARGB32 (not
// premultiplied, so a transparent pixel keeps its colour bytes), any other
// becomes RGB32.
void PasserEn32Bits(QImage& image);

// Makes the pixels of that colour fully transparent, as the program's
// pictures use a transparent colour (magenta): the picture becomes ARGB32
// (not premultiplied) and those pixels keep their colour bytes, so that the
// recolouring engine still knows them.
void RendreTransparent(QImage& image, TColor transparente);
