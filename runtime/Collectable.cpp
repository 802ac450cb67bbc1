/*
 * Writes sets of small numbers as bracketed text; TexteOptions passes its membership test and
 * NomOption to the general routine, which folds the runs.
 */
#include "runtime/Collectable.h"

std::string TChaineCollectable::NomOption(int32_t option)
{
    static const char* const noms[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace", "OC_AvecMessage"};
    return option >= 0 && option < 4 ? noms[option] : "Inconnu";
}

std::string TexteEnsembleParIntervalles(int nombre, const std::function<bool(int)>& contient,
                                        const std::function<std::string(int)>& nom)
{
    std::string t;
    int i = 0;
    while (i < nombre) {
        if (!contient(i)) {
            ++i;
            continue;
        }
        // j ends on the last member of the run that starts at i. With four ordinals A to D and the
        // set A, C, D, i goes 0, 1, 2, 4 and the text is "[A,C..D]".
        int j = i;
        while (j + 1 < nombre && contient(j + 1))
            ++j;
        if (!t.empty())
            t += ",";
        t += nom(i);
        if (j > i)
            t += ".." + nom(j);
        i = j + 1;
    }
    return "[" + t + "]";
}

std::string TChaineCollectable::TexteOptions(TypeOptionsCollecte options)
{
    return TexteEnsembleParIntervalles(
        4, [&](int i) { return options.Contient(static_cast<TypeOptionCollecte>(i)); }, NomOption);
}
