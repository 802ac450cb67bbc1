// The room labels of resources (".LSL", slot 37): a long label of at most 73
// characters for a resource (model/tables/LibelleRessource.h gives the records).
// A room needs DroitModifierSalle when it is the current resource; other kinds pass.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/tables/LibelleRessource.h"

#include <cstdint>
#include <string>

inline constexpr int32_t SlotLibelleSalle = 37;

// TableLibelleSalle, DefinitionLibelleSalle, CreerTableLibelleSalle,
// LibererTableLibelleSalle, EmpilerLibelleSalle, DepilerLibelleSalle,
// SelectionnerLibelleSalle, LibelleSalleCourant (the work record),
// IdentifiantLibelleSalle (model/frame/UniteTable.h).
QZ_UNITE_TABLE(LibelleSalle, TypeLibelleRessource)

// Outside exclusive mode the request without data; nothing locally.
void CreerLibellesSalleParDefaut();
// Gives resource `ressource` (record number) the label, cut to 73
// characters, under the rights judged on the current resource. Outside
// exclusive mode the 80-byte request (label string[73], 2 unused bytes, the
// resource's identifier), the result the request's; locally a new label or
// the resource's label rewritten, true. False when not a live resource.
[[nodiscard]] bool AffecterLibelleSalle(uint32_t ressource, const std::string& libelle);
// Removes the resource's label: outside exclusive mode the request without
// data, the resource's identifier as parameter; locally whether it had one.
[[nodiscard]] bool SupprimerLibelleSalle(uint32_t ressource);
// Makes the label of the current resource current; found.
bool ChercherLibelleSalleRessourceCourante();
// The label of the current resource, empty when none; position kept.
std::string LibelleSalleRessourceCourante();
