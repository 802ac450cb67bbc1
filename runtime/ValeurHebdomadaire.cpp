/*
 * Keeps one 32-bit value for each of 52 weeks and works on chosen sets of weeks. GetValeur and
 * SetValeur check the week number and shift it by one to reach the element; the set operations
 * walk weeks 1 to 52 through these two. Additions are made on unsigned values, because signed
 * overflow is undefined in C++ while unsigned addition wraps.
 */
#include "runtime/ValeurHebdomadaire.h"

QZ_DEFINIR_CLASSE_FABRIQUE(TFixedArrayOfValeurHebdomadaire, TFixedArrayOfInteger,
                           new TFixedArrayOfValeurHebdomadaire())

namespace {

void verifierSemaine(int32_t semaine)
{
    if (semaine < 1 || semaine > 52)
        throw ERangeError("Semaine hors limites (" + IntToStr(semaine) + ")");
}

} // namespace

TFixedArrayOfValeurHebdomadaire::TFixedArrayOfValeurHebdomadaire() : TFixedArrayOfInteger(52)
{
    for (int32_t p = 0; p < 52; ++p)
        SetElementPhysique(0, p);
}

int32_t TFixedArrayOfValeurHebdomadaire::GetValeur(int32_t semaine) const
{
    // Checked before the shift: week 1 is element 0 and week 52 element 51, while 0 and 53 raise
    // ERangeError.
    verifierSemaine(semaine);
    return GetElementPhysique(semaine - 1);
}

void TFixedArrayOfValeurHebdomadaire::SetValeur(int32_t semaine, int32_t valeur)
{
    verifierSemaine(semaine);
    SetElementPhysique(valeur, semaine - 1);
}

void TFixedArrayOfValeurHebdomadaire::AffecterSurDomaine(int32_t valeur,
                                                         const TypeDomaineHebdomadaire& domaine)
{
    for (int32_t w = 1; w <= 52; ++w)
        SetValeur(w, domaine.Contient(w) ? valeur : 0);
}

void TFixedArrayOfValeurHebdomadaire::AjouterSurDomaine(const TFixedArrayOfValeurHebdomadaire& autre,
                                                        const TypeDomaineHebdomadaire& domaine)
{
    // Weeks outside the set keep their value. On overflow the sum wraps: 2147483647 + 1 gives
    // -2147483648.
    for (int32_t w = 1; w <= 52; ++w)
        if (domaine.Contient(w))
            SetValeur(w, static_cast<int32_t>(static_cast<uint32_t>(GetValeur(w)) +
                                              static_cast<uint32_t>(autre.GetValeur(w))));
}

int32_t TFixedArrayOfValeurHebdomadaire::SommeSurDomaine(const TypeDomaineHebdomadaire& domaine) const
{
    uint32_t somme = 0;
    for (int32_t w = 1; w <= 52; ++w)
        if (domaine.Contient(w))
            somme += static_cast<uint32_t>(GetValeur(w));
    return static_cast<int32_t>(somme);
}

void TFixedArrayOfValeurHebdomadaire::DomaineValeursPositives(const TypeDomaineHebdomadaire& domaine,
                                                              TypeDomaineHebdomadaire& resultat) const
{
    // Earlier contents of resultat are dropped. It must not be the same object as domaine, which
    // would be emptied here before it is walked.
    resultat = TypeDomaineHebdomadaire{};
    for (int32_t w = 1; w <= 52; ++w)
        if (domaine.Contient(w) && GetValeur(w) > 0)
            resultat.Inclure(w);
}

void TFixedArrayOfValeurHebdomadaire::Assigner(const TFixedArrayOfValeurHebdomadaire& autre)
{
    Copier(autre, nullptr);
}
