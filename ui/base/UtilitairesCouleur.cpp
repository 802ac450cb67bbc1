/*
 * Converts colours between the program's byte order, QImage pixels, HSV and HSL, and works on
 * whole pictures pixel by pixel. Both conversions to a triple start from composantes and share
 * teinte for the hue; both ways back end in depuisUnites, which scales components from 0..1 to
 * bytes and packs them with RVB. The picture functions first bring the image to a 32-bit format,
 * because they read each scan line as an array of 32-bit values. They change the caller's image in
 * place.
 */
#include "ui/base/UtilitairesCouleur.h"

#include "ui/base/AssociationCardinalCardinal.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// x rounded to the nearest whole number, halves to the even neighbour.
float arrondi(float x)
{
    return std::nearbyint(x);
}

// The low 8 bits of the rounded value (a value out of 0..255 wraps as a
// byte would; a value that is not a number gives 0).
std::uint32_t octet(float x)
{
    // The bound keeps the conversion to long long defined; a finite value beyond it also gives 0.
    // Within it, 127.5 gives 128, 126.5 gives 126, and 256 wraps to 0.
    if (!std::isfinite(x) || std::fabs(x) > 1e9f)
        return 0;
    return static_cast<std::uint32_t>(static_cast<long long>(arrondi(x))) & 0xFF;
}

struct Composantes {
    float r, g, b, max, min, d;
};

Composantes composantes(TColor c)
{
    Composantes k{};
    k.r = static_cast<float>(c & 0xFF) / 255.0f;
    k.g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    k.b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    k.max = std::max({k.r, k.g, k.b});
    k.min = std::min({k.r, k.g, k.b});
    k.d = k.max - k.min;
    return k;
}

// The hue in 0..1 of a colour whose components differ (d > 0).
float teinte(const Composantes& k)
{
    // Each term grows with the distance of its component from the maximum; the largest component
    // then picks the third of the circle to start from. d must not be 0, so callers test it first.
    const float dr = ((k.max - k.r) / 6.0f + k.d / 2.0f) / k.d;
    const float dg = ((k.max - k.g) / 6.0f + k.d / 2.0f) / k.d;
    const float db = ((k.max - k.b) / 6.0f + k.d / 2.0f) / k.d;
    float h;
    if (k.r == k.max)
        h = db - dg;
    else if (k.g == k.max)
        h = 1.0f / 3.0f + dr - db;
    else
        h = 2.0f / 3.0f + dg - dr;
    // The red third straddles 0. For r = 1, g = 0, b = 0.5, dg is 0.667 and db 0.583, so h is
    // -0.083; adding 1 gives 0.917, or 330 degrees.
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    return h;
}

TColor depuisUnites(float r, float g, float b)
{
    return TUtilitairesCouleur::RVB(octet(r * 255.0f), octet(g * 255.0f), octet(b * 255.0f));
}

} // namespace

TColor TUtilitairesCouleur::RVB(std::uint32_t rouge, std::uint32_t vert, std::uint32_t bleu)
{
    return (rouge & 0xFF) | ((vert & 0xFF) << 8) | ((bleu & 0xFF) << 16);
}

std::uint32_t TUtilitairesCouleur::CouleurVersPixel(TColor couleur)
{
    return ((couleur & 0xFF) << 16) | (couleur & 0xFF00) | ((couleur >> 16) & 0xFF);
}

TColor TUtilitairesCouleur::PixelVersCouleur(std::uint32_t pixel)
{
    // Swapping red and blue is its own inverse, so one function serves both ways.
    return CouleurVersPixel(pixel);
}

void TUtilitairesCouleur::CouleurVersTSV(TColor couleur, double& t, double& s, double& v)
{
    const Composantes k = composantes(couleur);
    float h = 0, sat = 0;
    // A grey has no hue: hue and saturation stay 0. The test also prevents a division by zero,
    // since a non-zero d implies a non-zero maximum.
    if (k.d != 0) {
        sat = k.d / k.max;
        h = teinte(k);
    }
    t = arrondi(h * 360.0f);
    s = arrondi(sat * 100.0f);
    v = arrondi(k.max * 100.0f);
}

TColor TUtilitairesCouleur::TSVVersCouleur(double teinteDegres, double saturation, double valeur)
{
    float h = static_cast<float>(teinteDegres) / 360.0f;
    const float s = static_cast<float>(saturation) / 100.0f;
    const float v = static_cast<float>(valeur) / 100.0f;
    if (s == 0)
        return depuisUnites(v, v, v);
    h = h * 6.0f;
    // i is the 60-degree sector and f the position inside it. At 60 degrees with s = v = 1, i is 1
    // and f is 0, so q is 1 and p is 0: yellow.
    float i = std::floor(h);
    const float f = h - i;
    // A hue of 360 degrees is the hue 0 (red).
    if (i == 6)
        i = 0;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    if (i == 0)
        return depuisUnites(v, t, p);
    if (i == 1)
        return depuisUnites(q, v, p);
    if (i == 2)
        return depuisUnites(p, v, t);
    if (i == 3)
        return depuisUnites(p, q, v);
    if (i == 4)
        return depuisUnites(t, p, v);
    // Sector 5, from 300 degrees up to 360.
    return depuisUnites(v, p, q);
}

void TUtilitairesCouleur::CouleurVersTSL(TColor couleur, double& t, double& s, double& l)
{
    const Composantes k = composantes(couleur);
    const float lum = (k.max + k.min) / 2.0f;
    float h = 0, sat = 0;
    if (k.d != 0) {
        // Neither divisor can be 0 here: the sum is 0 only for black and 2 only for white, and
        // both have d = 0.
        sat = lum < 0.5f ? k.d / (k.max + k.min) : k.d / (2.0f - k.max - k.min);
        h = teinte(k);
    }
    t = arrondi(h * 360.0f);
    s = arrondi(sat * 100.0f);
    l = arrondi(lum * 100.0f);
}

TColor TUtilitairesCouleur::TSLVersCouleur(double teinteDegres, double saturation, double luminosite)
{
    const float h = static_cast<float>(teinteDegres) / 360.0f;
    const float s = static_cast<float>(saturation) / 100.0f;
    const float l = static_cast<float>(luminosite) / 100.0f;
    if (s == 0)
        return depuisUnites(l, l, l);
    // m2 is the highest component and m1 the lowest, with l halfway between them. For s = 1 and l
    // = 0.5, m2 is 1 and m1 is 0; at hue 0, red takes m2 and green m1.
    const float m2 = l < 0.5f ? l * (1.0f + s) : (l + s) - s * l;
    const float m1 = 2.0f * l - m2;
    return depuisUnites(TeinteVersRVB(m1, m2, h + 1.0f / 3.0f), TeinteVersRVB(m1, m2, h),
                        TeinteVersRVB(m1, m2, h - 1.0f / 3.0f));
}

float TUtilitairesCouleur::TeinteVersRVB(float m1, float m2, float h)
{
    // The caller shifts the hue by a third of a turn either way, so one turn of correction is
    // enough for a hue in 0..1.
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    // Round the circle, the component climbs from m1 to m2 over the first sixth, stays at m2 up to
    // one half, falls back by two thirds, then stays at m1.
    if (6.0f * h < 1)
        return m1 + (m2 - m1) * 6.0f * h;
    if (2.0f * h < 1)
        return m2;
    if (3.0f * h < 2)
        return m1 + (m2 - m1) * (2.0f / 3.0f - h) * 6.0f;
    return m1;
}

bool TUtilitairesCouleur::EstGrisPixel(std::uint32_t pixel)
{
    const std::uint32_t b = pixel & 0xFF;
    return ((pixel >> 8) & 0xFF) == b && ((pixel >> 16) & 0xFF) == b;
}

bool TUtilitairesCouleur::EstGris(TColor couleur)
{
    // A colour can be passed as a pixel because swapping red and blue does not affect whether the
    // three are equal.
    return EstGrisPixel(couleur);
}

bool TUtilitairesCouleur::MemesComposantes(std::uint32_t a, std::uint32_t b)
{
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

TColor TUtilitairesCouleur::CouleurDominante(QImage& image)
{
    PasserEn32Bits(image);
    TAssociationCardinalCardinal comptes;
    std::uint32_t maximum = 0;
    TColor dominante = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* ligne = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = PixelVersCouleur(ligne[x]);
            const std::uint32_t n = comptes.Valeur(c) + 1;
            comptes.DefinirValeur(c, n);
            // The strict comparison settles ties: in the sequence A B B A, B reaches 2 first and
            // A's later 2 does not replace it.
            if (n > maximum) {
                maximum = n;
                dominante = c;
            }
        }
    }
    return dominante;
}

void PasserEn32Bits(QImage& image)
{
    const QImage::Format format = image.format();
    if (image.isNull() || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        return;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

void RendreTransparent(QImage& image, TColor transparente)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    // This value has alpha 0, so writing it back clears the alpha and keeps the colour: for
    // magenta, 0xFFFF00FF becomes 0x00FF00FF. The comparison below ignores the alpha a pixel had.
    const std::uint32_t pixel = TUtilitairesCouleur::CouleurVersPixel(transparente);
    for (int y = 0; y < image.height(); ++y) {
        auto* ligne = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == pixel)
                ligne[x] = pixel;
    }
}

