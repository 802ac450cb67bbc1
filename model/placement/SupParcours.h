// Walks between courses and resources through the course relations
// (model/tables/SupRelationCours.h), and the groupings kept consistent with the
// classes of a course.
//
// A walk collects the relations first and acts afterwards, so that its
// routine may change the tables; it makes the course or the resource (and
// the relation) current, calls the routine, stops at the first true (its
// result), and puts the positions of the course, resource and relation
// tables back. A room group of more than one room that a course uses
// several times (one relation per occurrence) is one group of occurrences:
// without the each-occurrence flag it is visited once. While the routine
// runs for such a group GroupeDeSallesEnCours (model/placement/SupGroupeDeSalles.h)
// is true; each walk restores the value it found, so a nested walk leaves
// its caller's.
//
// Weeks: with the all-weeks flag every relation counts; otherwise only
// relations whose weeks meet the weeks given, so that an empty week set
// visits nothing.
//
// Main thread only.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <array>
#include <cstdint>
#include <functional>

// The resources of the current course, in the order (kind, resource) of its
// relations; each relation and its resource current. True when the routine
// stopped the walk.
bool ParcourirRessourcesDuCours(const std::function<bool()>& routine, bool chaqueOccurrence,
                                const TypeDomaineHebdomadaire& semaines, bool toutesSemaines);
// The same for the resources of one kind, each group of occurrences visited
// once, at its last relation; the routine receives GroupeDeSallesEnCours.
bool ParcourirRessourcesDuCoursParGenre(uint8_t genre, const std::function<bool(bool groupe)>& routine,
                                        bool toutesSemaines, const TypeDomaineHebdomadaire& semaines);
// The courses of the current resource, in course order; each course (and
// its relation) current. For a room group of more than one room without
// the each-occurrence flag, the occurrences in one course are one visit
// whose weeks are their union. A course is visited with the all-weeks flag,
// or when the relation's weeks meet the weeks given (with `auMoinsUne`:
// hold any week, whatever the weeks given) and meet the course's potential
// weeks within them.
bool ParcourirCoursDeRessource(const std::function<bool()>& routine, bool chaqueOccurrence,
                               const TypeDomaineHebdomadaire& semaines, bool auMoinsUne, bool toutesSemaines);
// The courses of the current room, then of the room group that holds it,
// each resource current for its own walk; the resource position is kept.
bool ParcourirCoursDeSalleEtGroupe(const std::function<bool()>& routine, bool chaqueOccurrence,
                                   const TypeDomaineHebdomadaire& semaines, bool auMoinsUne, bool toutesSemaines);
// The rooms of the current room group, each current; positions kept.
bool ParcourirSallesDuGroupe(const std::function<bool()>& routine);
// The relations of the current course over all weeks (each occurrence).
int32_t NombreRessourcesDuCours();
// Mode 0: the resources of `genre` less its empty placeholder; mode 1: the
// visible resource relations from a resource of that kind (a diploma for
// kinds 3 and 4) to one of that kind; mode 2: those of mode 1 whose
// extracted flag is set; other modes 0.
int32_t NombreRessources(uint8_t genre, int32_t mode);
// A walk routine counting its calls in `compteur`; false.
bool CompterAppelParco(int32_t& compteur);

// ---- Room groups in courses -------------------------------------------------

// For the current course: the largest number, over `semaines`, of its
// relations to resource `groupe` that hold the week.
int32_t MaxOccurrencesGroupeDansCours(uint32_t groupe, const TypeDomaineHebdomadaire& semaines);
// For the current course, per week 1..52 (index week - 1), the number of
// its room relations whose resource is `salle` or a room related to it,
// within `semaines`; the largest count.
int32_t OccurrencesSalleDansCours(uint32_t salle, const TypeDomaineHebdomadaire& semaines,
                                  std::array<int32_t, 52>& parSemaine);
// The current course's room relations whose resource is `groupe` or one of
// its rooms.
int32_t NombreSallesDuGroupeDansCours(uint32_t groupe);
// For the current room group: the highest number of its occurrences in
// courses at one place of one week of `semaines` (the summary of the
// shared week grid, model/placement/SupDispo.h). 0 for another resource.
int32_t OccupationMaxPlaces(const TypeDomaineHebdomadaire& semaines);
// For the current room group: the largest of its number of rooms, of
// NombreSallesDuGroupeDansCours over its courses and of
// OccupationMaxPlaces over weeks 1..52.
int32_t NombreSallesRequisesGroupe();
// Two placed courses (not parents) of the current resource hold the same
// week at the same place (each over its weeks with the resource).
bool CoursSeChevauchent();
// The largest MaxOccurrencesGroupeDansCours (current resource, weeks 1..52)
// over the courses of the current resource.
int32_t MaxOccurrencesDansUnCours();

// ---- Groupings ----------------------------------------------------------------

// The members of kinds 2..4 of resource `ressource` (a grouping), sorted.
void MembresDeRessource(uint32_t ressource, TypeEnsembleTrie& membres);
// Groupings `a` and `b` hold the same resources.
bool MemeComposition(uint32_t a, uint32_t b);
// The members of kinds 2..4 of `ressource` are exactly `ensemble`.
bool CompositionEgale(const TypeEnsembleTrie& ensemble, uint32_t ressource);
// The first grouping (kind order) other than `aEviter` whose members are
// exactly `ensemble`; 0 when none.
uint32_t ChercherRegroupementDeComposition(const TypeEnsembleTrie& ensemble, uint32_t aEviter);
// For course `cours`: the grouping whose members are the course's classes
// (kinds 2..4 over its potential weeks); false when none.
bool RegroupementEquivalentDuCours(uint32_t cours, uint32_t& regroupement);
// The current diploma, TD or option is a member of `regroupement`.
bool EstMembreDuRegroupement(uint32_t regroupement);
// Whether the grouping of the current course (not a parent) must change to
// match its classes; with `appliquer` the change is made through the course
// relations' operations.
bool VerifierRegroupementCours(bool appliquer);
