// TFixedArrayOfValeurHebdomadaire: one Integer per week of the year, element
// i holding the value of week i + 1. Weeks are 1..52 (ERangeError outside).
#pragma once

#include "runtime/ArrayOfInteger.h"
#include "runtime/Domaine.h"

class TFixedArrayOfValeurHebdomadaire : public TFixedArrayOfInteger {
    QZ_CLASSE(TFixedArrayOfValeurHebdomadaire)
    // 52 values, all 0.
    TFixedArrayOfValeurHebdomadaire();

    int32_t GetValeur(int32_t semaine) const;
    void SetValeur(int32_t semaine, int32_t valeur);
    // Every week: valeur when the week is in the set, else 0.
    void AffecterSurDomaine(int32_t valeur, const TypeDomaineHebdomadaire& domaine);
    // Each week of the set: own value += the other's value of that week.
    void AjouterSurDomaine(const TFixedArrayOfValeurHebdomadaire& autre,
                           const TypeDomaineHebdomadaire& domaine);
    // Sum of the values of the weeks of the set (wrapping 32-bit addition).
    int32_t SommeSurDomaine(const TypeDomaineHebdomadaire& domaine) const;
    // The weeks of the set whose value is above 0.
    void DomaineValeursPositives(const TypeDomaineHebdomadaire& domaine,
                                 TypeDomaineHebdomadaire& resultat) const;
    // Copies the other array's elements.
    void Assigner(const TFixedArrayOfValeurHebdomadaire& autre);
};
