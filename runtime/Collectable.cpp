#include "runtime/Collectable.h"

std::string TChaineCollectable::NomOption(int32_t option)
{
    static const char* const noms[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace", "OC_AvecMessage"};
    return option >= 0 && option < 4 ? noms[option] : "Inconnu";
}

std::string TChaineCollectable::TexteOptions(TypeOptionsCollecte options)
{
    std::string t;
    int i = 0;
    while (i < 4) {
        if (!options.Contient(static_cast<TypeOptionCollecte>(i))) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < 4 && options.Contient(static_cast<TypeOptionCollecte>(j + 1)))
            ++j;
        if (!t.empty())
            t += ",";
        t += NomOption(i);
        if (j > i)
            t += ".." + NomOption(j);
        i = j + 1;
    }
    return "[" + t + "]";
}
