// The class labels of resources (".LCL", slot 24): a long label of at most 73
// characters for a resource (model/tables/LibelleRessource.h gives the records).
// Diplomas, TD and options need the right to change them (DroitModifierDiplome, DroitModifierTD) when the current resource is of their kind.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/tables/LibelleRessource.h"

#include <cstdint>
#include <string>

inline constexpr int32_t SlotLibelleClasse = 24;

// TableLibelleClasse, DefinitionLibelleClasse, CreerTableLibelleClasse,
// LibererTableLibelleClasse, EmpilerLibelleClasse, DepilerLibelleClasse,
// SelectionnerLibelleClasse, LibelleClasseCourant (the work record),
// IdentifiantLibelleClasse (model/frame/UniteTable.h).
QZ_UNITE_TABLE(LibelleClasse, TypeLibelleRessource)

// Outside exclusive mode the request without data; nothing locally.
void CreerLibellesClasseParDefaut();
// Gives resource `ressource` (record number) the label, cut to 73
// characters, under the rights judged on the current resource. Outside
// exclusive mode the 80-byte request (label string[73], 2 unused bytes, the
// resource's identifier), the result the request's; locally a new label or
// the resource's label rewritten, true. False when not a live resource.
[[nodiscard]] bool AffecterLibelleClasse(uint32_t ressource, const std::string& libelle);
// Removes the resource's label: outside exclusive mode the request without
// data, the resource's identifier as parameter; locally whether it had one.
[[nodiscard]] bool SupprimerLibelleClasse(uint32_t ressource);
// Makes the label of the current resource current; found.
bool ChercherLibelleClasseRessourceCourante();
// The label of the current resource, empty when none; position kept.
std::string LibelleClasseRessourceCourante();
