// Holidays (".JRF", slot 3): the bank holidays of the school year as date
// ranges (whole day numbers; a holiday of one day starts and ends on the
// same day). Two holidays never start on the same day.
//
// Local record (24 bytes): identifier, 4 bytes not used, start date, end
// date. Indexes: 1 identifier, 2 start date (unique), 3 end date. Network
// record: before 2.0.14 one date (8 bytes), read as both start and end;
// then start date at 0 and end date at 8 (16 bytes).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "model/settings/AppelsDesReglages.h"
#include "runtime/Domaine.h"
#include "runtime/SysUtils.h"

#include <cstdint>

struct TypeJourFerie {
    int32_t Identifiant;
    uint8_t Libre[4];
    double Debut;
    double Fin;
};
static_assert(sizeof(TypeJourFerie) == 24);

inline constexpr int32_t SlotJourFerie = 3;
inline constexpr int32_t TailleReseauJourFerie = 16;

// TableJourFerie, DefinitionJourFerie, CreerTableJourFerie,
// LibererTableJourFerie, EmpilerJourFerie, DepilerJourFerie,
// SelectionnerJourFerie, JourFerieCourant (the work record),
// IdentifiantJourFerie (model/frame/UniteTable.h).
QZ_UNITE_TABLE(JourFerie, TypeJourFerie)

// The date falls in a holiday (both ends included); the position is kept.
bool EstJourFerie(TDateTime date);
// The weeks n of `semaines` whose day `jour` (1 Monday .. 7 Sunday) is a
// holiday, that day being day `jour` of the week of `reference` plus
// (n - 1) x 7 days.
void SemainesAvecJourFerie(int jour, const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& resultat,
                           TDateTime reference);
// The number of those weeks; 0 when `jour` is not in the day set `jours`
// (bit d for day d, 0..7).
int32_t NombreJoursFeries(int jour, const TypeDomaineHebdomadaire& semaines, uint8_t jours, TDateTime reference);
// The holiday days that are working days of weeks of `semaines` (counted
// from `premiere`), from the holidays starting at the set's first week up
// to `derniere`; never more than the set's weeks times the working days
// per week.
int32_t NombreJoursFeriesOuvres(const TypeDomaineHebdomadaire& semaines, TDateTime derniere, TDateTime premiere);

// While an object of this class lives, EstJourFerie, SemainesAvecJourFerie
// and NombreJoursFeries read the holidays as they stood when it was made,
// kept in start order, and the holiday weeks of a day are worked out once
// for all the calls that ask them: for a computation that asks them many
// times over while nothing changes the table (the occupation figures of
// every resource after the base is read). The objects may nest; the
// outermost one takes the holidays.
class TJoursFeriesFiges {
public:
    TJoursFeriesFiges();
    ~TJoursFeriesFiges();
    TJoursFeriesFiges(const TJoursFeriesFiges&) = delete;
    TJoursFeriesFiges& operator=(const TJoursFeriesFiges&) = delete;
};

// SupprimerJoursFeriesHorsDates, which the base settings call: in
// model/settings/AppelsDesReglages.h.
