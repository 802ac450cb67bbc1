// The placement constraints: before a course is placed, every rule of the
// timetable that concerns it is written into the occupancy table ValPlaces
// (model/placement/SupValPlaces.h): the places and weeks at which it may not start,
// and how good each remaining place and week is.
//
// CalculerValPlaces runs the rules in a fixed order for the current course:
// its own rules (ContraintesCours), then for each resource of the course
// the resource's rules (ContraintesRessource), the rules that count the
// resource's other placed courses (ContraintesOccupation), the site rules
// (model/placement/SupContraintesSites.h) and the resource evaluator's scores.
//
// Reason codes given with every prohibition or score:
//   0 partition alignment bonus, or another course without diagnostics
//   1 resource occupied            2 room group full (state 1)
//   3 room group full (state 5)    4 occupied by a protected course
//   5 room group used by the course's own rooms
//   6 minimum spacing              7 course availability (blocking)
//   8 resource availability (blocking)
//   9 course availability (soft)  10 resource availability (soft)
//  11 related subject on the day  12 subject: maximum per day
//  13 subject: maximum per week   14 lunch break
//  15 bank holiday                16 resource: maximum per day
//  17 resource: maximum per week  18 past the end of the day
//  19..23 site rules (model/placement/SupContraintesSites.h)
//
// Main thread only: the rules use the examination's process-wide state and
// the current records of the shared tables, whose positions they restore.
#pragma once

#include "model/placement/SupEvalRess.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <functional>
#include <vector>

class TValPlaces;

// Parameters of a placement (passed by value).
struct TypeParametresPlacement {
    // When set, the weeks taken off a displaced course are not reduced by
    // the base's locked weeks.
    uint8_t Option = 0;
    // Weights 1 to 9: 1 the placement order figure, 7 the soft records of a
    // resource's availabilities, 8 those of a course's, 9 the penalty for
    // the same subject on a day; the evaluator reads the others.
    TypePoidsPlacement Poids;
};

enum : uint8_t {
    RaisonAucune = 0,
    RaisonOccupee = 1,
    RaisonGroupePleinEtat1 = 2,
    RaisonGroupePleinEtat5 = 3,
    RaisonCoursProtege = 4,
    RaisonSallesDuCours = 5,
    RaisonEspacement = 6,
    RaisonDispoCours = 7,
    RaisonDispoRessource = 8,
    RaisonDispoCoursSouple = 9,
    RaisonDispoRessourceSouple = 10,
    RaisonMatiereEnRelation = 11,
    RaisonMatiereParJour = 12,
    RaisonMatiereParSemaine = 13,
    RaisonDemiPension = 14,
    RaisonJourFerie = 15,
    RaisonRessourceParJour = 16,
    RaisonRessourceParSemaine = 17,
    RaisonFinDeJournee = 18,
    RaisonPauseSite = 19,
    RaisonTrajetSite = 20,
    RaisonChangementsSite = 21,
    RaisonTrajetPlusieursJours = 22,
    RaisonSallesSurPlusieursSites = 23,
};

// One other course of the current resource, collected for the occupation
// rules (its course current while a rule looks at it).
struct TypeCoursOccupant {
    uint32_t Relation = 0;
    uint32_t Cours = 0;
    int32_t Place = 0;
    int32_t Duree = 0;
    uint8_t Etat = 0;
    uint32_t Matiere = 0;
    // The course's weeks with the resource, within the resource's weeks.
    TypeDomaineHebdomadaire Semaines;
};

// One rule. Compte: for a rule applied to the resource's other courses,
// does that course count. SApplique: does the rule apply now (to the
// current course or resource). Appliquer: writes the rule into a table for
// those weeks. With AvecTablePropre the rule counts capacity in a table of
// its own (8-bit counters, initialised with CapaciteInitiale and adjusted
// by Preparer) merged into ValPlaces afterwards.
struct TContrainte {
    bool AvecTablePropre = false;
    std::function<bool(const TypeCoursOccupant&)> Compte;
    std::function<bool()> SApplique;
    std::function<void(TValPlaces& table, const TypeDomaineHebdomadaire& semaines,
                       const TypeParametresPlacement& parametres, const TypeCoursOccupant* autre)>
        Appliquer;
    std::function<uint8_t()> CapaciteInitiale;
    std::function<void(TValPlaces& table)> Preparer;
};

// The three lists, built on first use (or by InitialiserContraintes) and
// freed by LibererContraintes.
void InitialiserContraintes();
void LibererContraintes();
const std::vector<TContrainte>& ContraintesCours();
const std::vector<TContrainte>& ContraintesRessource();
const std::vector<TContrainte>& ContraintesOccupation();

// Fills ValPlaces for the current course over `semaines`; returns the
// number of resources walked (groupings counted though no rule applies to
// them). `etatsFixes`: bit k for placement state k, the states of the
// course's children taken as fixed. The diagnostics flag and the
// evaluation flag are set from the arguments and restored at the end.
int32_t CalculerValPlaces(const TypeDomaineHebdomadaire& semaines, bool diagnostics, bool evaluation,
                          TypeParametresPlacement parametres, uint8_t etatsFixes, bool ignorerFeries,
                          bool semainesTelles);

// The per-resource step, with the resource and its course relation current
// (given to ParcourirRessourcesDuCours); false to go on.
[[nodiscard]] bool AppliquerContraintesRessource();
// The per-course step of the collection of the resource's other courses
// (given to ParcourirCoursDeRessource); false to go on.
bool CollecterCoursOccupants();
// Applies entry i (1-based) of ContraintesOccupation to the collected
// courses.
void AppliquerContrainteOccupation(int32_t i, const TypeParametresPlacement& parametres);

// The examination flag read by the walks: evaluation is on.
extern bool EvaluationActive;
