// Countries (".PAY", slot 5): a code, a name and a nationality; names and
// nationalities are unique without regard to case, codes are not.
//
// Local record (72 bytes): identifier, code string[3], name string[30],
// nationality string[30]. Indexes: 1 identifier, 2 code, 3 name (unique),
// 4 nationality (unique). Network record (66 bytes): code string[3] at 0,
// name string[30] at 4, nationality string[30] at 35.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypePays {
    int32_t Identifiant;
    TypeChaineCourte<3> Code;
    TypeChaineCourte<30> Nom;
    TypeChaineCourte<30> Nationalite;
};
static_assert(sizeof(TypePays) == 72);

inline constexpr int32_t SlotPays = 5;
inline constexpr int32_t TailleReseauPays = 66;

// TablePays, DefinitionPays, CreerTablePays, LibererTablePays, EmpilerPays,
// DepilerPays, SelectionnerPays, PaysCourant (the work record),
// IdentifiantPays (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Pays, TypePays)

// Zeroes the work record.
void InitialiserPays();
// Creates a country (code cut to 3, name and nationality to 30): outside
// exclusive mode the request carries the network record and the answer's
// identifier is selected (the result).
[[nodiscard]] bool CreerPays(const std::string& nom, const std::string& nationalite, const std::string& code);
std::string NationalitePaysCourant();
// Nationality of a record number, empty when not a live record.
std::string NationalitePays(uint32_t numero);
// The default country: there is none (0).
uint32_t PaysParDefaut();
// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerPaysParDefaut();
