// Family relations (".RFM", slot 20): an element classed under a heading
// (sub-family, model/tables/SupSousFamille.h) of a family (model/tables/SupFamille.h). An
// element sits under at most one heading of each family.
//
// The element is a record of the table of the family's kind: subjects
// ".MAT" (kind 0), students ".ELE" (3), curricula ".CUR" (5), modules
// ".MDL" (6), resources ".RES" (teachers 1, diplomas 2, rooms 4).
//
// Local record (16 bytes): identifier, element, family, heading (record
// numbers). Indexes: 1 (element, family, heading) unique, 2 (family,
// element), 3 (family, heading), 4 identifier.
//
// Network record (12 bytes): the identifiers of the element, the family and
// the heading. Reading fails when the heading, the family or the element is
// not found, except that a relation of a subject family in a base before
// 2.0.19 is kept with no element. Writing gives 0 for a record number that
// is not live. (The element's table depends on the family's kind, which no
// field row describes: the layout has conversions of its own.)
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>

struct TypeRelationFamille {
    int32_t Identifiant;
    uint32_t Element;
    uint32_t Famille;
    uint32_t SousFamille;
};
static_assert(sizeof(TypeRelationFamille) == 16);

inline constexpr int32_t SlotRelationFamille = 20;
inline constexpr int32_t TailleReseauRelationFamille = 12;

// TableRelationFamille, DefinitionRelationFamille, CreerTableRelationFamille,
// LibererTableRelationFamille, EmpilerRelationFamille,
// DepilerRelationFamille, SelectionnerRelationFamille, RelationFamilleCourant
// (the work record), IdentifiantRelationFamille (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationFamille, TypeRelationFamille)

// The slot of the table whose records the families of a kind class.
int32_t SlotElementsDuGenre(uint8_t genre);

// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing happens (there are no built-in relations).
void CreerRelationsFamilleParDefaut();
// Classes element `element` (record number in the table of the family's
// kind) under heading `sousFamille`. False, nothing sent, when the heading
// is not live or the element already sits under a heading of that family.
// Outside exclusive mode the request carries the element's and the
// heading's identifiers (8 bytes) and the answer's relation is selected
// (the result). The heading position is kept.
[[nodiscard]] bool CreerRelationFamille(uint32_t sousFamille, uint32_t element);
// Deletes the current relation; the result is the request's / true once
// deleted (false without a current relation).
[[nodiscard]] bool SupprimerRelationFamilleCourante();
// Deletes the relation of `element` in family `famille`; false when there
// is none. The relation position is kept.
[[nodiscard]] bool SupprimerRelationFamille(uint32_t famille, uint32_t element);
// Deletes every relation of `element` (record number in the table of the
// kind) in the families of the kind. Outside exclusive mode the request
// carries the kind (then three zero bytes) and the element's identifier.
void SupprimerRelationsFamilleDeElement(uint32_t element, uint8_t genre);

// Walks, each relation made current, until the routine returns true (the
// result): the relations of the current family; of the current heading; of
// the element current in the table of `genre` in the families of that kind
// (the heading and the family of each then current too). The routine may
// delete the current relation. The positions are restored.
bool ParcourirRelationsFamilleDeFamilleCourante(const std::function<bool()>& routine);
bool ParcourirRelationsFamilleDeSousFamilleCourante(const std::function<bool()>& routine);
bool ParcourirRelationsFamilleDeElement(uint8_t genre, const std::function<bool()>& routine);

// Course update of subject family relations. When a relation of a subject
// family is created, changed or deleted (a pushed order: after a creation
// or modification, before a deletion; or a local change, when signalled),
// each course of the relation's subject is made current in turn (subject and
// course positions kept) and this step runs on it: it adds every resource
// of the course over weeks 1 to 52 to the set of resources whose occupation
// is recomputed (model/placement/SupMAJRessource.h). A test may put a step of its own
// in its place; an empty step walks nothing.
extern std::function<void()> MiseAJourRessourcesDuCours;
