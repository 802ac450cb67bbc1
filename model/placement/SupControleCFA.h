// The hour control of apprenticeship teachers: for one teacher, the yearly
// totals T1, T2 converted, T2 real and T3 from the weekly hours cumulated
// under the family "CFA" and its headings (model/placement/SupCumulFamille.h) and the
// teacher's weekly quotas (model/tables/SupQuotite.h), as texts.
//
// One set of working values, shared by every caller, belongs to the last
// teacher computed: make the teacher the current resource, call
// CalculerHeuresCFA, then read the texts. The cumulation is read as it
// stands (the occupation computation keeps it up to date), once the
// computation of every resource still waiting has run.
//
// Main thread only.
#pragma once

#include "runtime/ValeurHebdomadaire.h"

#include <cstdint>
#include <string>

struct TValeursCFA {
    TFixedArrayOfValeurHebdomadaire T1;
    TFixedArrayOfValeurHebdomadaire T2;
    TFixedArrayOfValeurHebdomadaire T3;
    TFixedArrayOfValeurHebdomadaire A1;
    TFixedArrayOfValeurHebdomadaire A2;
    TFixedArrayOfValeurHebdomadaire T2Converti;
    TFixedArrayOfValeurHebdomadaire T2Reel;
    int32_t TotalT1 = 0;
    int32_t TotalT2Converti = 0;
    int32_t TotalT2Reel = 0;
    int32_t TotalT3 = 0;
};

// The values of the last computation.
const TValeursCFA& ValeursCFA();

// For the current resource, when the base's apprenticeship management is on
// and it is a teacher (else nothing changes). T2 real of a week: 0 when its
// T1 + T3 + A1 + T2 minutes exceed the teachers' weekly overtime
// threshold, else its quota less T1 + T3 + A1 + A2 (never below 0); a
// teacher without a quota counts quotas of 0. The quota position is kept.
void CalculerHeuresCFA(bool reconstruire = true);

// A total as text: empty for 0 or less, else hours, "h" and the minutes on
// two digits ("0h45", "130h00").
std::string TexteDureeCFA(int32_t minutes);
std::string TexteT1CFA();
std::string TexteT2ConvCFA();
std::string TexteT2RealCFA();
std::string TexteT3CFA();

// A value in hundredths of an hour in minutes, rounded to the nearest, with
// its sign.
int32_t CentiemesEnMinutes(int32_t centiemes);

// Unit start (every value 0) and end.
void InitialiserSupControleCFA();
void FinaliserSupControleCFA();
