// Week sets: which of the 52 weeks of a timetable year something applies to.
//
// TypeDomaineHebdomadaire is a 7-byte set of the numbers 0..55: number k is
// bit (k mod 8) of byte (k div 8). Only weeks 1..52 are used: the empty set is
// seven zero bytes, the set of all weeks FE FF FF FF FF FF 1F. Week sets are
// plain values, copied and compared byte for byte; the routines of
// TMethodesDomaine look at weeks 1..52 only.
//
// Week w of a year begins on the start date (first day of the school year)
// plus 7 x (w - 1) days.
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>
#include <string>

struct TypeDomaineHebdomadaire {
    uint8_t octets[7] = {0, 0, 0, 0, 0, 0, 0};

    // Numbers outside 0..55 are never held; Inclure/Exclure ignore them.
    bool Contient(int32_t k) const
    {
        return k >= 0 && k <= 55 && ((octets[k >> 3] >> (k & 7)) & 1) != 0;
    }
    void Inclure(int32_t k)
    {
        if (k >= 0 && k <= 55)
            octets[k >> 3] = static_cast<uint8_t>(octets[k >> 3] | (1u << (k & 7)));
    }
    void Exclure(int32_t k)
    {
        if (k >= 0 && k <= 55)
            octets[k >> 3] = static_cast<uint8_t>(octets[k >> 3] & ~(1u << (k & 7)));
    }
    bool EstVide() const;
    // Weeks first..last (clipped to 0..55).
    static TypeDomaineHebdomadaire Intervalle(int32_t premier, int32_t dernier);
    // Weeks 1..52.
    static TypeDomaineHebdomadaire Tout();

    friend bool operator==(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
    friend bool operator!=(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
    {
        return !(a == b);
    }
    friend TypeDomaineHebdomadaire operator*(const TypeDomaineHebdomadaire& a,
                                             const TypeDomaineHebdomadaire& b); // intersection
    friend TypeDomaineHebdomadaire operator+(const TypeDomaineHebdomadaire& a,
                                             const TypeDomaineHebdomadaire& b); // union
    friend TypeDomaineHebdomadaire operator-(const TypeDomaineHebdomadaire& a,
                                             const TypeDomaineHebdomadaire& b); // difference
};

// A 16-bit set of month indexes 0..15 (bit i for index i).
using TypeEnsembleMois = uint16_t;

class TMethodesDomaine {
public:
    TMethodesDomaine() = delete;

    // Lowest / highest week 1..52 of the set; 0 when none.
    static int32_t PremiereSemaine(const TypeDomaineHebdomadaire& d);
    static int32_t DerniereSemaine(const TypeDomaineHebdomadaire& d);
    // Number of weeks 1..52 in the set.
    static int32_t NombreSemaines(const TypeDomaineHebdomadaire& d);
    // From week 52 down to 1, the first week held by one set only decides:
    // -1 when it is in a, 1 when in b; then bit 0 of b minus bit 0 of a.
    static int32_t Comparer(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b);
    // The n lowest weeks of the set.
    static void PremieresSemaines(const TypeDomaineHebdomadaire& d, uint32_t n,
                                  TypeDomaineHebdomadaire& resultat);
    // The first run of consecutive weeks; entier when it is the whole set.
    // 0, 0, false for a set without weeks 1..52.
    static void PremierIntervalle(const TypeDomaineHebdomadaire& d, int32_t& debut, int32_t& fin,
                                  bool& entier);
    // Every run widened by n weeks before and m after (within 1..52); true
    // when the result differs from the set.
    static bool Etendre(uint32_t n, uint32_t m, const TypeDomaineHebdomadaire& d,
                        TypeDomaineHebdomadaire& resultat);
    // The week set of a date (week number in start-date mode): with jusqua,
    // weeks 1..w (1..w - 1 when inclure is false, all 52 beyond week 52);
    // otherwise the single week w (empty outside 1..52).
    static void DomaineDeLaDate(bool jusqua, bool inclure, TDateTime date, TDateTime debut,
                                TypeDomaineHebdomadaire& resultat);
    // Weeks between the weeks of two dates; empty when either is outside 1..52.
    static void DomaineEntreDates(TypeDomaineHebdomadaire& resultat, TDateTime date1,
                                  TDateTime date2, TDateTime debut);
    // "[1..3,5,7..8]": the runs among weeks 1..n; "[]" for none.
    static void EnTexte(const TypeDomaineHebdomadaire& d, int32_t n, std::string& texte);
    static std::string EnTexte(const TypeDomaineHebdomadaire& d, int32_t n = 52);
    // 52 characters, '1' for a week of the set, '0' otherwise.
    static void EnChaineBinaire(const TypeDomaineHebdomadaire& d, std::string& texte);
    // Month indexes touched by the first day of each week of the set: index 1
    // is the month of the start date, 2 the next one...
    static TypeEnsembleMois Mois(const TypeDomaineHebdomadaire& d, TDateTime debut);
};
