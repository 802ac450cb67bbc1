/*
 * Tests and orders article references, and turns state, rule and column-set values into text for
 * display. The functions keep no state, and byte values outside the known enumerators give
 * "Inconnu" instead of failing.
 */
#include "datastore/TypesBase.h"

#include <functional>

bool ReferenceArticleEstNulle(const TypeReferenceArticle& reference)
{
    return reference.IndiceArticle == AucunArticle || reference.Table == nullptr;
}

int ComparerReferencesArticle(const TypeReferenceArticle& a, const TypeReferenceArticle& b)
{
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // promise. Two null references can still compare as different, for instance when their tables
    // differ.
    if (a.Table != b.Table)
        return std::less<const TCustomTable*>()(a.Table, b.Table) ? -1 : 1;
    if (a.IndiceArticle != b.IndiceArticle)
        return a.IndiceArticle < b.IndiceArticle ? -1 : 1;
    return 0;
}

std::string TChaineType::TexteEtat(uint8_t etat)
{
    switch (etat) {
    case EI_Valide: return "EI_Valide";
    case EI_EnChargement: return "EI_EnChargement";
    case EI_Detruite: return "EI_Detruite";
    default: return "Inconnu";
    }
}

std::string TChaineType::TexteRegleUnicite(uint8_t regle)
{
    switch (regle) {
    case ruiSansRegle: return "ruiSansRegle";
    case ruiCleUnique: return "ruiCleUnique";
    case ruiCleUniqueSiNonNulle: return "ruiCleUniqueSiNonNulle";
    default: return "Inconnu";
    }
}

std::string TChaineType::TexteRegleSuppressionReference(uint8_t regle)
{
    switch (regle) {
    case RSR_Suppression: return "RSR_Suppression";
    case RSR_SuppressionInterdite: return "RSR_SuppressionInterdite";
    case RSR_ValeurParDefaut: return "RSR_ValeurParDefaut";
    default: return "Inconnu";
    }
}

std::string TChaineType::TexteEnsembleChamps(const TypeEnsembleChamps& ensemble)
{
    std::string texte = "[";
    bool premier = true;
    uint32_t c = 0;
    // c is wider than a byte on purpose: for the full set, fin stops at 255, the text is
    // "[0..255]", and c becomes 256, which ends the loop.
    while (c <= 255) {
        if (!ensemble.Contient(c)) {
            ++c;
            continue;
        }
        uint32_t fin = c;
        while (fin < 255 && ensemble.Contient(fin + 1))
            ++fin;
        if (!premier)
            texte += ',';
        premier = false;
        texte += std::to_string(c);
        if (fin > c)
            texte += ".." + std::to_string(fin);
        c = fin + 1;
    }
    return texte + "]";
}
