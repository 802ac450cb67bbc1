/*
 * Maps pixels through a table of exact colours and, for colours not in it, through two curves plus
 * one common hue. AssocierCouleurs fills Associations, the first Recolorer turns those pairs into
 * the curves, and ConvertirPixel then decides each pixel and adds what it computes to the same
 * table.
 */
#include "ui/base/BitmapChangeColor.h"

#include "ui/base/UtilitairesCouleur.h"

#include <QImage>

#include <exception>

void TBitmapChangeColor::AssocierCouleurs(TColor source, TColor cible)
{
    Associations.DefinirValeur(source & 0xFFFFFF, cible & 0xFFFFFF);
}

bool TBitmapChangeColor::PreparerFonctions()
{
    for (const auto& [source, cible] : Associations) {
        double hs = 0, ss = 0, vs = 0, ht = 0, st = 0, vt = 0;
        TUtilitairesCouleur::CouleurVersTSV(source, hs, ss, vs);
        TUtilitairesCouleur::CouleurVersTSV(cible, ht, st, vt);
        FonctionValeur.AjouterPoint(vs, vt);
        FonctionSaturation.AjouterPoint(ss, st);
        if (Teinte == 0)
            Teinte = ht;
    }
    // The end points come last because AjouterPoint keeps the first point given for an x: a pair
    // whose source has value 0 or 100 wins over them.
    for (TDroitesParMorceaux* f : {&FonctionValeur, &FonctionSaturation}) {
        f->AjouterPoint(0, 0);
        f->AjouterPoint(100, 100);
    }
    return FonctionValeur.NombrePoints() >= 2;
}

std::optional<std::uint32_t> TBitmapChangeColor::ConvertirPixel(std::uint32_t pixel)
{
    if (IgnorerTransparent == 1 && (pixel & 0xFF) == CouleurTransparente[0] &&
        ((pixel >> 8) & 0xFF) == CouleurTransparente[1] && ((pixel >> 16) & 0xFF) == CouleurTransparente[2])
        return std::nullopt;
    if (IgnorerGris == 1 && TUtilitairesCouleur::EstGrisPixel(pixel))
        return std::nullopt;
    const TColor c = TUtilitairesCouleur::PixelVersCouleur(pixel);
    if (SeulementAssociees == 1 && !Associations.Existe(c))
        return std::nullopt;
    // Tested before the table, so white and black stay as they are even when declared as sources;
    // such a pair can still shape the curves.
    if (c == 0xFFFFFF || c == 0)
        return std::nullopt;
    if (Associations.Existe(c))
        return TUtilitairesCouleur::CouleurVersPixel(Associations.Valeur(c));
    double h = 0, s = 0, v = 0, s2 = 0, v2 = 0;
    TUtilitairesCouleur::CouleurVersTSV(c, h, s, v);
    if (!FonctionValeur.Valeur(v2, v) || !FonctionSaturation.Valeur(s2, s))
        return std::nullopt;
    const TColor n = TUtilitairesCouleur::TSVVersCouleur(Teinte, s2, v2);
    Associations.DefinirValeur(c, n);
    return TUtilitairesCouleur::CouleurVersPixel(n);
}

bool TBitmapChangeColor::Recolorer(QImage& image)
{
    if (image.width() == 0 || image.height() == 0)
        return false;
    try {
        PasserEn32Bits(image);
        // Built only once: Associations later also holds computed colours, and a rebuild would
        // turn those into curve points as well.
        if (FonctionValeur.NombrePoints() == 0)
            PreparerFonctions();
        for (int y = 0; y < image.height(); ++y) {
            auto* ligne = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (const auto nouveau = ConvertirPixel(ligne[x]))
                    ligne[x] = (ligne[x] & 0xFF000000u) | *nouveau;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
