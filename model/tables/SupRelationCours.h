// Course relations (".RLC", slot 28): a resource (model/tables/SupRessource.h)
// takes part in a course (model/tables/SupCours.h) during a set of weeks. A room
// group of several rooms may appear several times in a course (once per
// room it stands for); any other resource at most once.
//
// Local record (24 bytes): identifier, resource and course (record
// numbers), the resource's kind, the weeks, the not-transmitted flag.
// Indexes (none unique): 1 (resource, course), 2 (course, kind, resource),
// 3 identifier.
//
// Network record (16 bytes): the resource's and the course's identifiers,
// the weeks (7 bytes), one zero byte. Reading takes the kind from the
// resource; a resource or course no record has refuses the record, with
// "Impossible d'accéder à la ressource" / "Impossible d'accéder au cours"
// under "Export TNetRelationCours". A relation marked not transmitted is
// never written (its conversion cancels).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>

struct TypeRelationCours {
    int32_t IdentifiantRelation;
    uint32_t RessourceRelation;
    uint32_t CoursRelation;
    uint8_t GenreRessourceRelation;
    TypeDomaineHebdomadaire SemainesRelation;
    uint8_t NonTransmisRelation;
    uint8_t Libre[3];
};
static_assert(sizeof(TypeRelationCours) == 24);

inline constexpr int32_t SlotRelationCours = 28;
inline constexpr int32_t TailleReseauRelationCours = 16;

// TableRelationCours, DefinitionRelationCours, CreerTableRelationCours,
// LibererTableRelationCours, EmpilerRelationCours, DepilerRelationCours,
// SelectionnerRelationCours (index 3; the record current before stays
// current), RelationCoursCourant (the work record),
// IdentifiantRelationCours (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationCours, TypeRelationCours)

// Zeroes the work record.
void InitialiserRelationCours();
// After a file load: outside exclusive mode the request without data;
// nothing locally.
void ValeursParDefautRelationsCours();

// Adds resource `ressource` to course `cours` (record numbers) over
// `semaines`. Outside exclusive mode the 24-byte request (course id,
// resource id, weeks, 9 zero bytes); the answer's relation is made current
// (the result). Locally both must be live; a resource already in the course
// is refused unless it is a room group; the weeks are cut to the course's
// weeks unless the course is mobile, and no relation without weeks is made.
[[nodiscard]] bool AjouterRessourceAuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines);
// Copies the relations of course `source` to course `cible` over `semaines`
// (with `sansSallesProtegees`, rooms protected against the connected user
// are skipped). Outside exclusive mode the 16-byte request (source id,
// target id, weeks, flag). Locally each source relation's weeks cut to
// `semaines`, when any are left, take the place of one of the target's
// relations or are added; the target's relations left over go.
[[nodiscard]] bool DupliquerRelationsCours(uint32_t source, uint32_t cible, const TypeDomaineHebdomadaire& semaines,
                                           bool sansSallesProtegees);
// New weeks for the current relation (needs DroitModifierCours). Outside
// exclusive mode the 7 weeks with the relation's identifier as parameter,
// the answer's relation made current (a relation the server removed, no
// week being left, is a change done). Locally weeks that leave nothing of a
// non-mobile course's weeks (or nothing at all, for a mobile one) remove
// the relation; otherwise they are written, cut to the course's weeks.
[[nodiscard]] bool ModifierDomaineRelationCours(const TypeDomaineHebdomadaire& semaines);
// Removes the current relation (with `avecEnfants`, for a parent course,
// the relation of each child with the same resource and occurrence too). Outside exclusive mode one byte, the flag, with
// the relation's identifier as parameter. Never refused locally.
[[nodiscard]] bool RetirerRelationCours(bool avecEnfants);
// Removes every relation of the current course: one byte, the flag, with
// the course's identifier as parameter.
[[nodiscard]] bool RetirerRelationsCoursCourant(bool avecEnfants);
// Removes resource `ressource` from course `cours`: outside exclusive mode
// the 24-byte request (course id, resource id, weeks, the operation's
// treatment weeks, 2 zero bytes); locally the first relation between them.
[[nodiscard]] bool RetirerRessourceDuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                                           const TypeDomaineHebdomadaire& semainesTraitement = {});

// Makes current the n-th relation (from 1, record order) between the course
// and the resource.
bool AllerARelationCoursRessource(uint32_t cours, uint32_t ressource, int32_t n);
int32_t NombreOccurrencesRessourceDansCours(uint32_t ressource, uint32_t cours);
// The position (from 1, record order) of the current relation among those
// of its resource and course; 0 without a current relation.
int32_t OccurrenceRelationCourante();
// The relations of course `cours` in index-2 order, each current, until the
// routine answers true (the result); the routine may remove the relation.
bool ParcourirRelationsDuCours(uint32_t cours, const std::function<bool()>& routine);

// The courses that have weeks without resources: `ensemble` is emptied,
// then gets every course but a parent whose weeks (a mobile child's: its
// parent's potential weeks; any other: its own DomainePotentiel) differ
// from the union of the weeks of its relations. With
// `semainesNonVerrouillees` a course is added only when some of its weeks
// outside that union are among weeks 1..52 not locked in the base
// parameters. The course position is kept.
void ChercherCoursVides(bool semainesNonVerrouillees, TypeEnsembleTrie& ensemble);
