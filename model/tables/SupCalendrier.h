// Calendars (".CAL", slot 2): the school year split into four periods.
// Groupings, diplomas, TD and options refer to a calendar; record number 1
// is the default calendar, whose name is empty.
//
// Local record (136 bytes): identifier, name string[30] (unique without
// regard to case), the weeks of the year, the weeks of each of the four
// periods, 65 bytes of period data kept and sent as they are. Indexes: 1
// name (unique), 2 identifier. Network record: before 5.0.99 111 bytes
// (name string[10], the five week sets, the period data), then 131 bytes
// (name string[30], the five week sets, the period data); only the current
// one is written.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <string>

inline constexpr int32_t NombrePeriodesCalendrier = 4;
inline constexpr int32_t TailleDonneesPeriodes = 65;

struct TypeCalendrier {
    int32_t Identifiant;
    TypeChaineCourte<30> Nom;
    TypeDomaineHebdomadaire Annee;
    TypeDomaineHebdomadaire Periodes[NombrePeriodesCalendrier];
    uint8_t DonneesPeriodes[TailleDonneesPeriodes];
    uint8_t Libre;
};
static_assert(sizeof(TypeCalendrier) == 136);

inline constexpr int32_t SlotCalendrier = 2;
inline constexpr int32_t TailleReseauCalendrier = 131;

// TableCalendrier, DefinitionCalendrier, CreerTableCalendrier,
// LibererTableCalendrier, EmpilerCalendrier, DepilerCalendrier,
// SelectionnerCalendrier, CalendrierCourant (the work record),
// IdentifiantCalendrier, NomCalendrierCourant, NomCalendrier
// (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Calendrier, TypeCalendrier)

// The work record of a new calendar: no name, the year on weeks 1..52,
// the periods on weeks 1..13, 14..26, 27..39 and 40..52, the period data
// zero.
void InitialiserCalendrier();
// Creates a calendar named `nom` (cut to 30 characters), a copy of the
// calendar of record number `modele` (its weeks and period data) or, for
// 0, a new one. Outside exclusive mode the request carries the model's
// identifier as parameter and the name, and the answer's identifier is
// selected; a model that is no live record fails before anything is sent,
// and on failure the calendar current before is current again. In
// exclusive mode a name another calendar holds (without regard to case)
// fails and leaves no calendar current.
[[nodiscard]] bool CreerCalendrier(const std::string& nom, uint32_t modele = 0);
// The default calendar: the server is asked outside exclusive mode;
// locally one calendar without name and without model.
void CreerCalendriersParDefaut();
