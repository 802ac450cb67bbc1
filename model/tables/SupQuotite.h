// Teacher quotas (".APP", slot 35): the weekly service of each teacher, one
// value per week of the year (weeks 1 to 52), in hundredths of an hour.
//
// Local record (216 bytes): identifier, teacher (resource record number),
// the 52 weekly values, week 1 first, held in the record itself. Indexes:
// 1 teacher (unique), 2 identifier. Network record by base version: before
// 2.0.108 216 bytes, before 4.0.99 420 bytes, then 212 bytes; each holds
// the teacher's identifier at 0 and the 52 values from 4, the rest is
// reserved (written as zero). A record whose teacher is not known is
// refused.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>

inline constexpr int32_t SemainesQuotite = 52;

struct TypeQuotite {
    int32_t Identifiant;
    uint32_t Professeur;
    int32_t Valeurs[SemainesQuotite];
};
static_assert(sizeof(TypeQuotite) == 216);

inline constexpr int32_t SlotQuotite = 35;
inline constexpr int32_t TailleReseauQuotite = 212;

// TableQuotite, DefinitionQuotite, CreerTableQuotite, LibererTableQuotite,
// EmpilerQuotite, DepilerQuotite, SelectionnerQuotite (by identifier),
// QuotiteCourant (the work record), IdentifiantQuotite (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Quotite, TypeQuotite)

// Zeroes the work record and writes the weekly values of a new quota of
// `professeur` (0: none). With the apprenticeship option (ActivationCFA):
// the annual value and the weeks of the default status, or, for a teacher
// whose status exists, the teacher's service quota over the weeks of the
// default status counted as many as the teacher's status has; otherwise the
// base's default contribution or the teacher's service quota on weeks 1 to
// 52. When contributions are annual (ApportProfesseurAnnuel) the value is
// divided by that number of weeks (52 without the option).
void InitialiserQuotite(uint32_t professeur);
// Creates the quota of a live teacher. Outside exclusive mode the request
// carries the teacher's identifier and the answer's identifier is
// selected; in exclusive mode a second quota of the teacher is refused.
[[nodiscard]] bool CreerQuotite(uint32_t professeur);
// Spreads the current teacher's service quota over the weeks its quota
// holds positive values (weeks 1 to 52 when none), creating the quota when
// missing. Outside exclusive mode only `valeur` is sent, with the teacher's
// identifier as parameter, and the server's answer is the result. False
// when no teacher is current.
[[nodiscard]] bool AffecterQuotiteProfesseur(int32_t valeur);
[[nodiscard]] bool SupprimerQuotiteCourante();
[[nodiscard]] bool SupprimerQuotiteProfesseur(uint32_t professeur);
// Makes the quota of `professeur` current (index 1); else the record
// current before stays current.
bool SelectionnerQuotiteProfesseur(uint32_t professeur);
// The quota of the current teacher exists.
bool QuotiteProfesseurCourantExiste();
// After a load: the server is asked outside exclusive mode; locally nothing
// is created.
void CreerQuotitesParDefaut();
