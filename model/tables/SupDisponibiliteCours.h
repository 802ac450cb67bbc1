// Course availabilities (".ICR", slot 31): for a course, a range of places
// of the weekly grid over a set of weeks. The program loads and keeps them
// for the placement rules; none is created here.
//
// Local record (28 bytes, the layout of the resource unavailabilities):
// identifier, type, course (record number), first and last place, weeks.
// Indexes: 1 (course, type) not unique, 2 identifier. Network record:
// before 3.0.0 20 bytes (course identifier, first place, last place, weeks;
// the type is 1), then 24 bytes (course identifier, type, 3 bytes, first
// place, last place, weeks); only the current one is written. A record of
// a course that is not there is refused.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>

struct TypeDisponibiliteCours {
    int32_t Identifiant;
    uint8_t Genre;
    uint8_t Libre[3];
    uint32_t Cours;
    int32_t PremierePlace;
    int32_t DernierePlace;
    TypeDomaineHebdomadaire Semaines;
    uint8_t Libre2;
};
static_assert(sizeof(TypeDisponibiliteCours) == 28);

inline constexpr int32_t SlotDisponibiliteCours = 31;
inline constexpr int32_t TailleReseauDisponibiliteCours = 24;

// TableDisponibiliteCours, ..., DisponibiliteCoursCourant
// (model/frame/UniteTable.h). The unit keeps a position stack of its own.
QZ_UNITE_TABLE(DisponibiliteCours, TypeDisponibiliteCours)

// After a load: the server is asked outside exclusive mode; nothing
// locally.
void CreerDisponibilitesCoursParDefaut();

// The availability records of an owner, all at once. `slot` 30 means the
// resource unavailabilities (".IRS", owners in ".RES"), any other value the
// course availabilities (".ICR", owners in ".CRS").
//
// Copies the records of `source` to `destination`. Outside exclusive mode
// the request (slot, 3 zero bytes, the two owners' identifiers) goes to
// the server when both owners have an identifier (otherwise false, nothing
// sent), and the owners' table is left on the destination. Locally each
// record of the source is inserted again for the destination (a refused
// insertion is skipped); true.
[[nodiscard]] bool DupliquerAutorisations(uint8_t slot, uint32_t source, uint32_t destination);
// Deletes the records of `proprietaire`, which is left current in its
// table; false when it is not there. Outside exclusive mode the request
// (owner's identifier, slot, 3 zero bytes) is the result.
[[nodiscard]] bool SupprimerAutorisations(uint32_t proprietaire, uint8_t slot);
