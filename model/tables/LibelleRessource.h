// The common frame of the two label tables of resources, class labels
// (model/tables/SupLibelleClasse.h) and room labels (model/tables/SupLibelleSalle.h): a
// long label of at most 73 characters for a resource.
//
// Local record (84 bytes): identifier, resource (record number), label
// string[73]. Indexes: 1 resource (unique), 2 identifier.
// Network record (80 bytes): offset 0 the resource's identifier, offset 4
// the label string[73], offsets 78-79 not used. A resource identifier that
// no resource has refuses the record.
#pragma once

#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeLibelleRessource {
    int32_t Identifiant;
    uint32_t Ressource;
    TypeChaineCourte<73> Libelle;
    uint8_t Libre[2];
};
static_assert(sizeof(TypeLibelleRessource) == 84);

inline constexpr int32_t TailleReseauLibelleRessource = 80;
inline constexpr int CapaciteLibelleRessource = 73;

// The definition of a label table (name, slot, default creations).
TDefinitionTable DefinitionLibelleRessource(const char* nom, int32_t slot, void (*parDefaut)());

// The operations of both tables, on `table`; `droit` is the rights test,
// judged before anything is pushed.
[[nodiscard]] bool AffecterLibelleRessource(TTableModele& table, uint32_t code, bool (*droit)(), uint32_t ressource,
                                            const std::string& libelle);
[[nodiscard]] bool SupprimerLibelleRessource(TTableModele& table, uint32_t code, bool (*droit)(), uint32_t ressource);
bool ChercherLibelleDeRessourceCourante(TTableModele& table);
std::string LibelleDeRessourceCourante(TTableModele& table);
