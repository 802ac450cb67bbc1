// Admission modes (".MAD", slot 4): a name, unique without regard to case.
//
// Local record (68 bytes): identifier, name string[60]. Indexes: 1
// identifier, 2 name (unique). Network record (61 bytes): the name
// string[60].
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeModaliteAdmission {
    int32_t Identifiant;
    TypeChaineCourte<60> Nom;
};
static_assert(sizeof(TypeModaliteAdmission) == 68);

inline constexpr int32_t SlotModaliteAdmission = 4;
inline constexpr int32_t TailleReseauModaliteAdmission = 61;

// TableModaliteAdmission, DefinitionModaliteAdmission,
// CreerTableModaliteAdmission, LibererTableModaliteAdmission,
// EmpilerModaliteAdmission, DepilerModaliteAdmission,
// SelectionnerModaliteAdmission, ModaliteAdmissionCourant (the work
// record), IdentifiantModaliteAdmission (model/frame/UniteTable.h).
QZ_UNITE_TABLE(ModaliteAdmission, TypeModaliteAdmission)

// Zeroes the work record.
void InitialiserModaliteAdmission();
// Creates an admission mode (name cut to 60): outside exclusive mode the
// request carries the network record and the answer's identifier is
// selected (the result).
[[nodiscard]] bool CreerModaliteAdmission(const std::string& nom);
std::string NomModaliteAdmissionCourante();
// Name of a record number, empty when not a live record.
std::string NomModaliteAdmission(uint32_t numero);
// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerModalitesAdmissionParDefaut();
