// Resource unavailability (".IRS", slot 30): for a resource, a range of
// places of the weekly grid over a set of weeks.
//
// Local record (28 bytes): identifier, type (1 an unavailability, 0 the
// second kind, marked apart in the grid's summary), resource (record
// number in the resource table, 0 when the record has none), first and
// last place of the range (both included), weeks 1..52 concerned.
// Indexes: 1 resource then type (not unique), 2 identifier. Network
// record: before 3.0.0 20 bytes (resource identifier, first place, last
// place, weeks; the type is 1), then 24 bytes (resource identifier, type,
// 3 bytes, first place, last place, weeks); only the current one is
// written. A record whose resource identifier names no resource is kept
// without resource: the walks, which go by resource, never see it.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>

struct TypeIndisponibilite {
    int32_t Identifiant;
    uint8_t Genre;
    uint8_t Libre[3];
    uint32_t Ressource;
    int32_t PremierePlace;
    int32_t DernierePlace;
    TypeDomaineHebdomadaire Semaines;
    uint8_t Libre2;
};
static_assert(sizeof(TypeIndisponibilite) == 28);

inline constexpr int32_t SlotIndisponibilite = 30;
inline constexpr int32_t SlotRessourceIndisponibilite = 18;
inline constexpr int32_t TailleReseauIndisponibilite = 24;
inline constexpr uint8_t GenreIndisponibilite = 1;
inline constexpr uint8_t GenreSecondaire = 0;

// TableIndisponibilite, DefinitionIndisponibilite,
// CreerTableIndisponibilite, LibererTableIndisponibilite,
// EmpilerIndisponibilite, DepilerIndisponibilite,
// SelectionnerIndisponibilite, IndisponibiliteCourant (the work record),
// IdentifiantIndisponibilite (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Indisponibilite, TypeIndisponibilite)

// The default records: outside exclusive mode the server is asked (no
// data); in exclusive mode there are none.
void CreerIndisponibilitesParDefaut();

#include <functional>

// The records of the current resource of type `genre`, in index order:
// each whose weeks meet `semaines` (every one with `toutesSemaines`) is made
// current and `routine` runs, until it answers true (the result). The
// resource's current record and the table's position are put back after
// each call and at the end.
bool ParcourirIndisponibilitesRessource(const std::function<bool()>& routine, uint8_t genre,
                                        const TypeDomaineHebdomadaire& semaines, bool toutesSemaines);
