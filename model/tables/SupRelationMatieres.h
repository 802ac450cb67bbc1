// Subject relations (".RLM", slot 12): pairs of related subjects, stored
// in both directions; every ordinary subject is related to itself (the
// relation of a subject with itself counts only while the subject has no
// maximum of hours per day).
//
// Local record (12 bytes): identifier, subject A, subject B (record
// numbers in ".MAT"). Indexes: 1 (A, B) unique, 2 (B, A) unique, 3
// identifier. Network record, 8 bytes: A and B; subject identifiers from
// 4.0.99 on (a relation naming a subject that no record holds fails its
// conversion), record numbers before (kept when both are live subjects,
// both set to 0 otherwise). Writing fails when either side is no live
// subject. Main thread only.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>

struct TypeRelationMatieres {
    int32_t Identifiant;
    uint32_t MatiereA;
    uint32_t MatiereB;
};
static_assert(sizeof(TypeRelationMatieres) == 12);

inline constexpr int32_t SlotRelationMatieres = 12;
inline constexpr int32_t TailleReseauRelationMatieres = 8;

// TableRelationMatieres, DefinitionRelationMatieres,
// CreerTableRelationMatieres, LibererTableRelationMatieres,
// EmpilerRelationMatieres, DepilerRelationMatieres,
// SelectionnerRelationMatieres (index 3; on failure no record is current),
// RelationMatieresCourant, IdentifiantRelationMatieres (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationMatieres, TypeRelationMatieres)

// Outside exclusive mode asks the server for its default relations; nothing
// locally.
void CreerRelationsMatieresParDefaut();
// Relates subjects A and B (record numbers). Outside exclusive mode both
// must be live subjects; the request carries their identifiers (8 bytes),
// the answer's identifier is selected and the result is the request's. In
// exclusive mode (A, B) and, when they differ, (B, A) are inserted: true
// only when every insertion succeeded. The subject position is kept.
[[nodiscard]] bool CreerRelationMatieres(uint32_t matiereA, uint32_t matiereB);
// Deletes the current relation: the request's result, or whether the
// record was deleted; false when there is no current relation.
[[nodiscard]] bool SupprimerRelationMatieres();
// Deletes every relation of a subject (both directions). Outside exclusive
// mode one request carries the subject's identifier: its result; in
// exclusive mode true.
[[nodiscard]] bool SupprimerRelationsMatieresDeMatiere(uint32_t matiere);
// (A, B) is a relation; a subject's relation with itself counts only while
// its MHJ is 0. The relation position is kept.
bool MatieresEnRelation(uint32_t matiereA, uint32_t matiereB);
// Calls the routine with each relation whose A is the current subject, then
// each whose B is it (all collected first), made current, until it returns
// true; true when stopped. The relation position is kept.
bool ParcourirRelationsMatieresDeMatiereCourante(const std::function<bool()>& routine);
