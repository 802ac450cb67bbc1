// Civilities (".CIV", slot 0): a title, unique without regard to case.
//
// Local record (12 bytes): identifier, title string[5]. Indexes: 1 title
// (unique), 2 identifier. Network record (6 bytes): the title string[5].
// Identifiers 1 to 5 are taken as record numbers by the selection.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeCivilite {
    int32_t Identifiant;
    TypeChaineCourte<5> Titre;
};
static_assert(sizeof(TypeCivilite) == 12);

inline constexpr int32_t SlotCivilite = 0;
inline constexpr int32_t TailleReseauCivilite = 6;

// TableCivilite, DefinitionCivilite, CreerTableCivilite, LibererTableCivilite,
// EmpilerCivilite, DepilerCivilite, SelectionnerCivilite, CiviliteCourant
// (the work record), IdentifiantCivilite (model/frame/UniteTable.h).
// SelectionnerCivilite: an identifier of 0 or less selects nothing; 1 to 5
// make that record number current (false when it is not a live record);
// larger ones are searched on the identifier index; when nothing is found
// the record current before is current again.
QZ_UNITE_TABLE(Civilite, TypeCivilite)

// Zeroes the work record.
void InitialiserCivilite();
// Creates a civility (title cut to 5 characters): outside exclusive mode
// the request carries the network record and the answer's identifier is
// selected (the result); in exclusive mode a title equal to another without
// regard to case is refused.
[[nodiscard]] bool CreerCivilite(const std::string& titre);
// The default civilities: the server is asked outside exclusive mode;
// locally the empty title, then the dictionary's "SupCivilite/DefautM",
// "SupCivilite/DefautMlle" and "SupCivilite/DefautMme", each once. No
// record is current afterwards.
void CreerCivilitesParDefaut();
// The title of civility record `numero`; empty when it is not a live record
// (0 included). The current civility stays current.
std::string LibelleCivilite(uint32_t numero);
