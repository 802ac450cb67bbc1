// Resource-student relations (".RRE", slot 36): which diploma, TD or option
// each student belongs to.
//
// Local record (16 bytes): identifier, kind of the resource (2 diploma, 3
// TD, 4 option; 3 bytes not used), resource (record number in ".RES"),
// student (record number in ".ELE"). Indexes: 1 identifier, 2 (kind,
// resource, student) unique, 3 (student, kind, resource), 4 (kind,
// student). Network record (12 bytes): kind at 0, resource identifier at
// 4, student identifier at 8; a kind outside 2..4 or an unknown student is
// refused, an unknown resource is kept as none (0).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <set>

struct TypeRelationRessourceEleve {
    int32_t Identifiant;
    uint8_t Genre;
    uint8_t Libre[3];
    uint32_t Ressource;
    uint32_t Eleve;
};
static_assert(sizeof(TypeRelationRessourceEleve) == 16);

inline constexpr int32_t SlotRelationRessourceEleve = 36;
inline constexpr int32_t TailleReseauRelationRessourceEleve = 12;

QZ_UNITE_TABLE(RelationRessourceEleve, TypeRelationRessourceEleve)

void CreerRelationsRessourceEleveParDefaut();

// Selections (false keeps the record current before).
bool SelectionnerRelationRessourceEleve(uint8_t genre, uint32_t ressource, uint32_t eleve);
bool SelectionnerRelationEleveGenreRessource(uint32_t eleve, uint8_t genre, uint32_t ressource);
bool SelectionnerPremiereRelationEleveGenre(uint8_t genre, uint32_t eleve);
// A diploma relation between them exists (position kept).
bool EleveRelieARessource(uint32_t eleve, uint32_t ressource);

// Walks: each relation current, then the other side current in its table,
// until `routine` answers true; positions restored; true when stopped.
bool ParcourirElevesDeRessource(uint8_t genre, uint32_t ressource, const std::function<bool()>& routine);
bool ParcourirElevesDuDiplome(uint32_t ressource, const std::function<bool()>& routine);
// The relations of a student of one kind (0: every kind, diplomas first).
bool ParcourirRessourcesDeEleveDuGenre(uint32_t eleve, uint8_t genre, const std::function<bool()>& routine);
bool ParcourirDiplomesDeEleve(uint32_t eleve, const std::function<bool()>& routine);
bool ParcourirTDDeEleve(uint32_t eleve, const std::function<bool()>& routine);
bool ParcourirOptionsDeEleve(uint32_t eleve, const std::function<bool()>& routine);
bool ParcourirRessourcesDeEleve(uint32_t eleve, const std::function<bool()>& routine);
// The TD (options) of a student that stand for the diploma.
bool ParcourirTDDeEleveDuDiplome(uint32_t diplome, uint32_t eleve, const std::function<bool()>& routine);
bool ParcourirOptionsDeEleveDuDiplome(uint32_t diplome, uint32_t eleve, const std::function<bool()>& routine);
uint32_t NombreElevesDeRessource(uint8_t genre, uint32_t ressource);
uint32_t NombreDiplomesDeEleve(uint32_t eleve);

// Local only: the relation (resource, student) of the resource's kind; the
// resource's computed count becomes its number of relations of that kind.
[[nodiscard]] bool CreerRelationRessourceEleve(uint32_t ressource, uint32_t eleve);
// Adds the students of the set to R. Outside exclusive mode the request
// (identifier of R, 4 zero bytes, the set's identifier buffer) and the set
// refilled from the answer; locally each student is checked for the part
// links it needs (VerifierLiensPartieEleve), related, and linked.
[[nodiscard]] bool CreerRelationsRessourceEleveTableau(TypeEnsembleTrie& ensemble, uint32_t ressource);
// The same under its own code (4-byte header outside exclusive mode).
[[nodiscard]] bool ModifierRessourceTableauEleves(TypeEnsembleTrie& ensemble, uint32_t ressource);
// Deletes the current relation (its resource current in ".RES"): a diploma
// relation takes the student's TD and options of that diploma with it; the
// part links that only this student justified become optional (drapeau2 =
// 0) or go (drapeau2 set); the resource's computed count drops by one.
[[nodiscard]] bool SupprimerRelationRessourceEleve(uint8_t drapeau1, uint8_t drapeau2);
// Every relation of a student (used by the student's deletion).
void SupprimerRelationsDeEleve(uint32_t eleve, uint8_t drapeau);
// Every student relation of resource `ressource` (used by the resource's
// deletion), each deleted by SupprimerRelationRessourceEleve with the
// student-management option as its first flag and 0 as its second. False
// when it is not a live resource.
[[nodiscard]] bool SupprimerRelationsElevesDeRessource(uint32_t ressource);

// Checks the part links that student's joining R needs: `aLier` receives the
// resources R is to be linked with; false when one of them may not be.
bool VerifierLiensPartieEleve(uint32_t eleve, uint32_t ressource, std::set<uint32_t>& aLier);
// X may not be part-linked with R (X = R is allowed).
bool LienPartieInterdit(uint32_t x, uint32_t r);
