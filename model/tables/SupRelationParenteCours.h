// Parent and child courses (".RPC", slot 29): a parent course (kind 0) is
// split into child courses (kind 1); each relation names one parent and
// one child, and a child has at most one parent.
//
// Local record (12 bytes): identifier, parent, child (course record
// numbers). Indexes: 1 identifier (not unique), 2 (parent, child), 3 child
// (unique). Network record (8 bytes): the parent's and the child's
// identifiers; a relation naming a course that is not there is refused.
// "The course" below is the course table's current record unless a record
// number is given.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TypeRelationParenteCours {
    int32_t Identifiant;
    uint32_t Parent;
    uint32_t Fils;
};
static_assert(sizeof(TypeRelationParenteCours) == 12);

inline constexpr int32_t SlotRelationParenteCours = 29;
inline constexpr int32_t TailleReseauRelationParenteCours = 8;

// TableRelationParente, DefinitionRelationParente, ...,
// EmpilerRelationParente, DepilerRelationParente,
// SelectionnerRelationParente (by identifier), RelationParenteCourant
// (model/frame/UniteTable.h). The unit keeps a position stack of its own.
QZ_UNITE_TABLE(RelationParente, TypeRelationParenteCours)

// Relates a child course to its parent. Outside exclusive mode the two
// identifiers go to the server and the answer's relation is selected;
// locally the parent must be a live course of kind 0 and the child a live
// course of kind 1 without a parent.
[[nodiscard]] bool CreerRelationParenteCours(uint32_t parent, uint32_t fils);
// Deletes the current relation; answers false, so that a walk goes on.
[[nodiscard]] bool SupprimerRelationParenteCourante();
// Deletes every relation of a course: to its children and to its parent.
// False when the course is not live.
[[nodiscard]] bool SupprimerRelationsParenteDuCours(uint32_t cours);

// For a child, its parent becomes the current course (true when found); a
// parent stays current (true); false otherwise.
bool AllerAuCoursParent();
// The first child of the course (index 2 order) becomes current.
bool AllerAuPremierCoursFils();
// The parent of a child, the course itself for a parent or a simple
// course, 0 for a child without relation (or no current course).
uint32_t CoursParentDuCoursCourant();

// Calls `routine` on the course itself first when `avecLuiMeme`, then on
// each live child (by record number), each made current with its relation,
// until it answers true; the course and relation positions are restored.
// True when the walk was stopped.
bool ParcourirCoursFils(const std::function<bool()>& routine, bool avecLuiMeme);
// The record numbers of the live children of the current course, in the
// order ParcourirCoursFils walks them; the positions are restored.
std::vector<uint32_t> NumerosCoursFils();
uint32_t NombreCoursFils();
// Children whose state is 1, 2 or 5 (in their weeks), 0, 3 or 4 (not).
uint32_t NombreCoursFilsDomaine();
uint32_t NombreCoursFilsHorsDomaine();
// For a child: the other children of its parent (and itself when
// `avecLuiMeme`), each made current, until `routine` answers true. False
// for a course that is not a child.
bool ParcourirCoursFreres(const std::function<bool()>& routine, bool avecLuiMeme);
int32_t SommeSemainesCoursFreres();
// The union of the weeks of the children (or of the other children of the
// parent) whose state is 1, 2 or 5.
TypeDomaineHebdomadaire DomaineDesCoursFils();
TypeDomaineHebdomadaire DomaineDesCoursFreres();
// The parent's weeks, potential weeks and number of weeks; empty or 0
// without parent.
TypeDomaineHebdomadaire DomaineCoursParent();
TypeDomaineHebdomadaire PotentielCoursParent();
int32_t NombreSemainesCoursParent();
// For a parent: adds to `ensemble` each child whose state is in `etats`
// (bit k for state k) and whose potential weeks meet `semaines`; true when
// one was added.
bool CoursFilsSurSemaines(TypeEnsembleTrie& ensemble, uint8_t etats, const TypeDomaineHebdomadaire& semaines);

// After a load: the server is asked outside exclusive mode; nothing
// locally.
void CreerRelationsParenteParDefaut();
