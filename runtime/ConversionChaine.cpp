/*
 * Stateless conversions between simple values and text, where an unreadable number becomes 0
 * instead of an error.
 */
#include "runtime/ConversionChaine.h"

#include "runtime/SysUtils.h"

std::string TMethodesConversionChaine::BooleenEnChaine(bool b)
{
    return b ? "vrai" : "faux";
}

int32_t TMethodesConversionChaine::ChaineEnEntier(const std::string& texte)
{
    int v = 0;
    return TryStrToInt(texte, v) ? v : 0;
}

std::string TMethodesConversionChaine::EntierEnChaine(int32_t valeur, int largeur)
{
    // The unsigned form has no minus sign that the padding zeros could end up in front of.
    std::string s = std::to_string(static_cast<uint32_t>(valeur));
    if (largeur > 0 && s.size() < static_cast<size_t>(largeur))
        s.insert(0, static_cast<size_t>(largeur) - s.size(), '0');
    return s;
}
