// Course groupings (".RGC", slot 25): a code, unique without regard to
// case. Records come only from the data server.
//
// Local record (16 bytes): identifier, code string[8]. Indexes: 1 code
// (unique), 2 identifier. Network record (9 bytes): the code string[8].
// The unit keeps its own position stack.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>

struct TypeRegroupementCours {
    int32_t Identifiant;
    TypeChaineCourte<8> Code;
};
static_assert(sizeof(TypeRegroupementCours) == 16);

inline constexpr int32_t SlotRegroupementCours = 25;
inline constexpr int32_t TailleReseauRegroupementCours = 9;

// TableRegroupementCours, DefinitionRegroupementCours,
// CreerTableRegroupementCours, LibererTableRegroupementCours,
// EmpilerRegroupementCours, DepilerRegroupementCours,
// SelectionnerRegroupementCours, RegroupementCoursCourant (the work
// record), IdentifiantRegroupementCours (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RegroupementCours, TypeRegroupementCours)

// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerRegroupementsCoursParDefaut();
