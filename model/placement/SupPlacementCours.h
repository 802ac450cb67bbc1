// Placing the current course of the course table: where it may go, how
// long it may grow where it stands, and putting it at a place or taking it
// off (with the courses in its way, the weeks of its children, and the
// compaction of its family afterwards).
//
// These routines work on the local records; the operation codes and the
// requests to the data server belong to their callers (model/tables/SupCours.h).
//
// Main thread only: they use the shared occupancy table (model/placement/SupValPlaces.h),
// the shared diagnostics and the current records of the tables, whose
// positions they restore.
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>

// The longest duration the current course (or, for a parent, each of its
// placed children) may take where it stands: from PlacesParJour down to
// the course's duration plus the free places before it (`cote` 1, keeping
// its end) or after it (`cote` 0, keeping its start), within its day, the
// smallest over the courses examined. A place is not free when it is
// occupied in the course's weeks (`occupation`) or, without `occupation`,
// when a diagnostic of reason 1 to 4 is recorded there for those weeks.
// An unplaced course gives nothing; a course whose weeks miss `semaines`
// gives its own duration. The shared occupancy table and diagnostics are
// left as they were.
int32_t DureeMaximaleCours(uint8_t cote, bool occupation, const TypeDomaineHebdomadaire& semaines);

// Whether course `cours` (record number) may take duration `duree` over
// `semaines`, `garderFin` keeping its end where it is:
//    0 allowed, the weeks must be separated first
//    1 allowed, nothing to separate
//    2 longer than the free places around the course allow
//    4 the course is protected against the user
//   15 the duration is below 1 or above PlacesParJour
//   16 no such course
//   17 the user may not change courses
// `verifier` measures the free places by the diagnostics instead of the
// occupancy. The course position is restored.
int32_t TesterModificationDuree(uint32_t cours, int32_t duree, bool garderFin, const TypeDomaineHebdomadaire& semaines,
                                bool verifier);

struct TypeParametresPlacement;
struct TypePoidsPlacement;
struct TypeEnsembleTrie;

// Set by the course placement operation before it places a course (never
// cleared): state 1 may then be displaced unless it is a fixed state, and
// displaced courses are flagged on their card.
extern uint8_t PlacementInteractif;

// What PoserCoursCourant reports when it separated weeks into another
// course: the course kept (placed) and the course split off (record
// numbers, 0 when nothing was separated).
struct TResultPoserCoursCourant {
    int32_t CoursConserve = 0;
    int32_t CoursSepare = 0;
};

// Evaluates the current course over `semaines` (cut to its potential weeks
// unless `semainesTelles`): fills the occupancy table through the placement
// constraints and, with `evaluer`, stores the best place (PlaceMemorisee),
// its weeks (DomaineMemorise), its score (ValeurMemorisee) and, for a
// course that is not a parent, its difficulty figure (OrdrePlacement) in
// the record, written locally without being marked. `etatsFixes`: bit k
// for placement state k.
void EvaluerCours(bool diagnostics, bool evaluer, bool semainesTelles, const TypeDomaineHebdomadaire& semaines,
                  const TypePoidsPlacement& poids, uint8_t option, uint8_t etatsFixes, bool ignorerFeries);
void EvaluerPlacesCoursCourant(bool diagnostics, bool evaluer, bool semainesTelles,
                               const TypeDomaineHebdomadaire& semaines, const TypeParametresPlacement& parametres,
                               uint8_t etatsFixes, bool ignorerFeries);
// EvaluerCours (evaluating, weeks not as given) for the current course
// and, for a parent, each of its children.
void EvaluerCoursEtFils(bool ignorerFeries, uint8_t etatsFixes, uint8_t option,
                        const TypeDomaineHebdomadaire& semaines, const TypePoidsPlacement& poids);

// Puts the current course in state `etat` at `place` over `semaines`
// (`semainesAvant`: the weeks the caller works on). Placing it, the weeks
// forbidden at the place must be none, or, with `deplacer` or when they
// were forbidden at the last evaluation, the courses in the way are taken
// off their place first. A parent places its unplaced children; weeks
// that are only part of the course's are separated into a course of their
// own first (reported in `resultat`). The record is marked modified and
// the families concerned are compacted afterwards. False when nothing was
// done: no weeks left, the state already the one asked, forbidden weeks,
// or a course in the way that may not be displaced.
[[nodiscard]] bool PoserCoursCourant(uint8_t etat, const TypeDomaineHebdomadaire& semainesAvant,
                                     const TypePoidsPlacement& poids, uint8_t option, uint8_t etatsFixes,
                                     bool ignorerFeries, const TypeDomaineHebdomadaire& semaines, int32_t place,
                                     TResultPoserCoursCourant* resultat, bool deplacer);

// Takes off their place the courses that hold the resources of the current
// course at [place, place + duree) in `semaines`, adding them to
// `deplaces`; false (stopping) at a course that may not be displaced: one
// with locked weeks there, or in state 1 unless the placement is
// interactive and state 1 is not fixed.
bool DeposerCoursGenants(int32_t place, int32_t duree, const TypeDomaineHebdomadaire& semaines,
                         TypeEnsembleTrie& deplaces, const TypeDomaineHebdomadaire& semainesAvant, uint8_t option,
                         uint8_t etatsFixes, bool ignorerFeries);

// The first `n` weeks of `d` (none when `n` is 0 or less).
TypeDomaineHebdomadaire PremieresSemainesDe(const TypeDomaineHebdomadaire& d, int32_t n);
