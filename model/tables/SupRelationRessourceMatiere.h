// Resource-subject relations (".RRM", slot 39): the subjects a teacher
// teaches or a diploma, TD or option carries.
//
// Local record (16 bytes): identifier, kind (the resource's: 0, 2, 3 or 4),
// resource and subject (record numbers). Indexes: 1 identifier, 2 (kind,
// resource, subject) unique, 3 (subject, kind, resource), 4 (kind,
// subject). Network record (12 bytes): kind byte and 3 reserved bytes,
// resource identifier, subject identifier. A kind other than 0, 2, 3 or 4
// is refused; a resource not found under its identifier and kind is kept
// as none, a subject not found likewise.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>

struct TypeRelationRessourceMatiere {
    int32_t Identifiant;
    uint8_t Genre;
    uint8_t Libre[3];
    uint32_t Ressource;
    uint32_t Matiere;
};
static_assert(sizeof(TypeRelationRessourceMatiere) == 16);

inline constexpr int32_t SlotRelationRessourceMatiere = 39;
inline constexpr int32_t TailleReseauRelationRessourceMatiere = 12;

// TableRelationRessourceMatiere, ..., EmpilerRelationRessourceMatiere,
// DepilerRelationRessourceMatiere, SelectionnerRelationRessourceMatiere
// (by identifier), RelationRessourceMatiereCourant (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationRessourceMatiere, TypeRelationRessourceMatiere)

// Relates a live resource to a subject under `genre`. Outside exclusive
// mode the 12-byte request goes to the server and the answer's identifier
// is selected; in exclusive mode a relation held already is refused.
[[nodiscard]] bool CreerRelationRessourceMatiere(uint32_t ressource, uint32_t matiere, uint8_t genre);
[[nodiscard]] bool SupprimerRelationRessourceMatiereCourante();
// Kind 0 only: deletes the relation (teacher, subject); false for another
// kind or when there is none.
[[nodiscard]] bool SupprimerRelationProfesseurMatiere(uint8_t genre, uint32_t ressource, uint32_t matiere);
// Deletes the relations of `ressource` (under its own kind) to each
// subject of the set. Outside exclusive mode the set becomes the subjects
// the server's answer names; locally a progress counts the subjects when
// there are more than one. An empty set does nothing.
[[nodiscard]] bool SupprimerRelationsTableauMatieresRessource(TypeEnsembleTrie& matieres, uint32_t ressource);
// The same for each resource of the set. Outside exclusive mode both sets
// become what the server's answer names.
[[nodiscard]] bool SupprimerRelationsTableauMatieresTableauRessources(TypeEnsembleTrie& matieres,
                                                                      TypeEnsembleTrie& ressources);
// Deletes the relations of a resource to all its subjects under its kind.
[[nodiscard]] bool SupprimerRelationsMatieresDeRessource(uint32_t ressource);
// The relation (genre, ressource, matiere) exists.
bool RessourceEnRelationAvecMatiere(uint8_t genre, uint32_t ressource, uint32_t matiere);
// After a load: the server is asked outside exclusive mode; locally nothing
// is created.
void CreerRelationsRessourceMatiereParDefaut();
