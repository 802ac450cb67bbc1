/*
 * Brings the modules and shared state of the data-client tests to a known point before each test
 * and clears them afterwards. SetUp starts the modules first, then registers the control format;
 * TearDown empties the code stack, the flags and the class list before stopping the modules. Arbre
 * flattens an error tree into one line for comparison.
 */
#include "Support.h"

#include "dataclient/SupTraitement.h"
#include "runtime/Serialisation.h"

namespace nbtest {

const TClasseNetFormatter ClasseControleEssai{
    "TControleEssai", [](uint16_t, const std::string& ext) { return SameText(ext, ".SMP"); },
    [](TNetFichier& f) { return dynamic_cast<TNetControleBase*>(&f) != nullptr; },
    [](TNetFichier& f) -> std::unique_ptr<TNetFormatter> { return std::make_unique<TNetFormatter>(f); }};

void Environnement::SetUp()
{
    Modules::SetUp();
    TGestionnaireListeClasses::Enregistrer(&ClasseControleEssai);
    ArretLectureReseau() = false;
}

void Environnement::TearDown()
{
    while (ProfondeurTraitements() > 0)
        DepilerTraitement();
    ArretLectureReseau() = false;
    BaseLue() = false;
    TGestionnaireListeClasses::Vider();
    Modules::TearDown();
}

std::string Arbre(TResultat* r)
{
    if (!r)
        return "nil";
    std::string s = r->GetTexte();
    if (r->NombreFils() > 0) {
        s += "[";
        // A root "a" with sons "b" and "c" gives a[b|c]; a son that is not a TResultat shows as
        // nil.
        for (int32_t i = 0; i < r->NombreFils(); ++i)
            s += (i ? "|" : "") + Arbre(dynamic_cast<TResultat*>(r->FilsNumero(i)));
        s += "]";
    }
    return s;
}

void Liberer(TResultat* r) { delete r; }

} // namespace nbtest
