// TFixedArrayOfValeurMensuelle: one Integer per month of a timetable year,
// months 1..13, element m - 1 holding month m. Month 1 is the month of the
// reference date, month 13 the same calendar month one year later (52 weeks
// from a date late in a month reach it). Months outside 1..13 raise
// ERangeError.
#pragma once

#include "runtime/ArrayOfInteger.h"
#include "runtime/Domaine.h"
#include "runtime/SysUtils.h"

inline constexpr int32_t NombreMoisValeur = 13;
// The mask of every month 1..13.
inline constexpr TypeEnsembleMois TousLesMois = 0x3FFE;

class TFixedArrayOfValeurMensuelle : public TFixedArrayOfInteger {
    QZ_CLASSE(TFixedArrayOfValeurMensuelle)
    // 13 values, all 0.
    TFixedArrayOfValeurMensuelle();

    int32_t GetValeur(int32_t mois) const;
    void SetValeur(int32_t mois, int32_t valeur);
    // Every month to 0; with a negative `decalage` nothing more. Otherwise,
    // from R = premiere + decalage, `valeur` is added, for each week i of
    // `semaines`, to the month of date R + 7 x (i - 1) counted from R's.
    void RepartirSurMois(int32_t valeur, const TypeDomaineHebdomadaire& semaines, int32_t decalage,
                         TDateTime premiere);
    // Each month m whose bit m is set in `masque`: own value += the other's
    // (wrapping 32-bit addition).
    void AjouterMois(const TFixedArrayOfValeurMensuelle& autre, TypeEnsembleMois masque);
    // Sum of the months of the mask (wrapping 32-bit addition).
    int32_t SommeMois(TypeEnsembleMois masque) const;
    // Copies the other array's elements.
    void Assigner(const TFixedArrayOfValeurMensuelle& autre);
};
