// Places (".LIE", slot 6): a name, unique without regard to case, and the
// country the place belongs to.
//
// Local record (40 bytes): identifier, country (record number in ".PAY"),
// name string[30]. Indexes: 1 country, 2 identifier, 3 name (unique).
// Network record (36 bytes): name string[30] at 0, a zero byte at 31, the
// country's identifier at 32 (0 = none).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/tables/SupPays.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeLieu {
    int32_t Identifiant;
    uint32_t Pays;
    TypeChaineCourte<30> Nom;
};
static_assert(sizeof(TypeLieu) == 40);

inline constexpr int32_t SlotLieu = 6;
inline constexpr int32_t TailleReseauLieu = 36;

// The table unit of places (one for the process): TableLieu,
// DefinitionLieu, CreerTableLieu, LibererTableLieu, EmpilerLieu,
// DepilerLieu, SelectionnerLieu, LieuCourant (the work record),
// IdentifiantLieu, NomLieuCourant and NomLieu (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Lieu, TypeLieu)

// Creates a place (name cut to 30 characters). Outside exclusive mode the
// result is the request's and the new place is made current when it came
// back; in exclusive mode a name equal to another without regard to case is
// refused.
[[nodiscard]] bool CreerLieu(const std::string& nom);
// Places have no built-in records: outside exclusive mode the server is
// asked to create what it misses, in exclusive mode nothing happens.
void CreerLieuxParDefaut();

// After-load procedure of the table: the default creations unless the base
// holds state 5 (`etat5`). Returns 0 (no error).
int32_t LieuxApresChargement(bool etat5);
