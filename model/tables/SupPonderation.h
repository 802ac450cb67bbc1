// Weightings (".PON", slot 1): the factors a base offers, in units of
// 1/36000 (36000 is a factor of 1, 18000 one half); the values are unique.
//
// Local record (8 bytes): identifier, value. Indexes: 1 value (unique), 2
// identifier. Network record (4 bytes): the value.
//
// Bases older than 3.0.21 may hold their values on another scale: when the
// record of identifier 4 (the first) holds 1296000 every value read is
// divided by 36, when it holds 1000 every value is multiplied by 36, until
// the table is declared again.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>

struct TypePonderation {
    int32_t Identifiant;
    uint32_t Valeur;
};
static_assert(sizeof(TypePonderation) == 8);

inline constexpr int32_t SlotPonderation = 1;
inline constexpr int32_t TailleReseauPonderation = 4;
inline constexpr uint32_t PonderationValeurUnite = 36000;

// TablePonderation, DefinitionPonderation, CreerTablePonderation,
// LibererTablePonderation, EmpilerPonderation, DepilerPonderation,
// SelectionnerPonderation, PonderationCourant (the work record),
// IdentifiantPonderation (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Ponderation, TypePonderation)

// Identifier 0, value 36000.
void InitialiserPonderation();
// Creates a weighting: outside exclusive mode the request carries the
// value and the answer's identifier is selected (the result); in exclusive
// mode a value already held is refused.
[[nodiscard]] bool CreerPonderation(uint32_t valeur);
// The server is asked outside exclusive mode; locally, on an empty table
// only: 36000, 0, 9000, 12000, 18000, 24000, 27000, 36000, 45000, 48000,
// 54000, 60000, 63000, 72000 (13 weightings).
void CreerPonderationsParDefaut();
// Makes the weighting of value 36000 current; false when there is none
// (the record current before stays current).
bool ChercherPonderationUnite();
// Record number of the weighting of value 36000, 0 when none; the position
// is kept.
uint32_t PonderationUnite();
