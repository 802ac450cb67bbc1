// Modules (".MDL", slot 14): a label and a code, like curricula, on the
// same record (model/tables/SupCursus.h) and the rights on curricula. A module
// belongs to curricula (model/tables/SupRelationCursusModule.h) and receives
// subject contributions (element kind 2).
//
// Network record: label string[30] at 0, code string[20] at 31 (52
// bytes). The unit uses the Xi table's position stack.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/tables/SupCursus.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <string>

using TypeModule = TypeLibelleCode;

inline constexpr int32_t SlotModule = 14;

// TableModule, DefinitionModule, CreerTableModule, LibererTableModule,
// EmpilerModule, DepilerModule, SelectionnerModule, ModuleCourant (the work
// record), IdentifiantModule, NomModuleCourant and NomModule (the label)
// (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Module, TypeModule)

// Zeroes the work record.
void InitialiserModule();
// As CreerCursus, under the module's codes.
[[nodiscard]] bool CreerModule(const std::string& libelle, const std::string& code);
void CreerModulesParDefaut();
[[nodiscard]] bool ModifierLibelleModule(const std::string& libelle);
[[nodiscard]] bool ModifierCodeModule(const std::string& code);
// Deletes the current module; refused (false, nothing pushed) while it
// belongs to a curriculum. In exclusive mode its contributions and family
// relations go first. True when the server accepted the request, or
// locally when the record was deleted.
[[nodiscard]] bool SupprimerModule();
// Whether the record number was a live module (it is then deleted as
// above); the position is kept.
[[nodiscard]] bool SupprimerModuleNumero(uint32_t numero);
// Deletes each module of the set in turn (one request each).
void SupprimerModulesEnsemble(const TypeEnsembleTrie& ensemble);
// The current module belongs to at least one curriculum.
bool ModuleEnRelation();
// The durations of the current module's contributions.
int32_t DureeApportsModule();
// Sets the extraction mark of the current module (local, as for curricula).
void ExtraireModuleCourant(bool extrait);
