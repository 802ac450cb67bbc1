// Occupation figures of the resources, computed from their courses: for a
// room its rate in percent of the time it can be used, for a room group the
// largest number of its rooms in use at one place, for every other
// resource its minutes of courses, and for a teacher also the weighted
// minutes and the weekly and monthly figures cumulated per family
// (model/placement/SupCumulFamille.h).
//
// The figures are written into the resource records (OccupationAnnuelle,
// OccupationSeconde, OccupationsProfesseur) without modification mark and
// are never sent. The computation of every resource that follows the
// reading of the base waits for its first need (PreparerTauxOccupation,
// AssurerTauxOccupation); the occupation updates
// (model/placement/SupMAJRessource.h) run the computation of one resource
// (InstallerRecalculOccupation).
//
// Minutes: L = duration x 60 div places per hour; all divisions are integer
// divisions; weightings are in 1/36000.
//
// Main thread only.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/ValeurHebdomadaire.h"
#include "runtime/ValeurMensuelle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class Stream;
struct TypeVersion;

// What the user's parameters decide about the counts.
struct TParametresOccupation {
    // The user's current week set.
    TypeDomaineHebdomadaire Semaines = TypeDomaineHebdomadaire::Tout();
    // Holidays are not taken off the weeks and places counted.
    bool FeriesNonDeduits = false;
    // Courses in states 0, 3 and 4 count too.
    bool CompterTousLesCours = true;
    // The room rate ignores the room's unavailability records.
    bool TauxSansIndisponibilites = true;
};

// The source of those values (the user's parameters); an empty function
// gives the defaults above.
void DefinirSourceParametresOccupation(std::function<TParametresOccupation()> source);
TParametresOccupation ParametresOccupation();

// a x b / c with a 64-bit product, rounded to the nearest, halves away from
// zero; -1 when c is 0.
int32_t MulDivOccupation(int32_t a, int32_t b, int32_t c);

// The value of the weighting of record `numero`, that of the weighting of
// identifier 1 when the record is missing, a factor of 1 (36000) when that
// is missing too; the position is kept.
uint32_t ValeurPonderationCours(uint32_t numero);

// Minutes of the current course in the weeks `x`. A placed course counts L
// in each week of x in its weeks; one not placed spreads L x its number of
// weeks over its potential weeks, the first weeks taking the remainder's
// extra minutes (nothing without potential weeks). States 0, 3 and 4 count
// 0 without `compterTous`; states 1, 2 and 5 lose the weeks whose day of
// the course's place is a holiday unless `feriesNonDeduits`.
int32_t DureeCoursSurSemaines(const TypeDomaineHebdomadaire& x, bool compterTous, bool feriesNonDeduits = false);

// The current course's weighted minutes in the weeks of `x`, per week and
// per month, weighted by its weighting (series 1) and again by its second
// weighting (series 2); the arrays are overwritten. A course not placed
// has no monthly figures; one with the spread flag (Mobile) spreads its
// minutes over its potential weeks (nothing without potential weeks).
void DureesHebdoMensuellesCours(const TypeDomaineHebdomadaire& x, TFixedArrayOfValeurHebdomadaire& hebdo1,
                                TFixedArrayOfValeurHebdomadaire& hebdo2, TFixedArrayOfValeurMensuelle& mensuel1,
                                TFixedArrayOfValeurMensuelle& mensuel2, bool feriesNonDeduits = false);

// Computes the current resource's figures with `p` (the resource leaves
// the set of the occupation updates).
void CalculerTauxOccupationRessource(const TParametresOccupation& p);
// Rebuilds the families to cumulate and computes every resource.
void CalculerTauxOccupation(const TParametresOccupation& p);
void CalculerTauxOccupation();

// Makes the occupation updates compute the current resource's figures with
// ParametresOccupation() (DefinirRecalculRessource), after the waiting
// computation of every resource when there is one.
void InstallerRecalculOccupation();

// ---- The computation of every resource, when first needed ------------------
// Once the base and the user's parameters are read, every resource is to
// be computed with the parameters of that moment. PreparerTauxOccupation
// only keeps those parameters; AssurerTauxOccupation runs that computation
// (CalculerTauxOccupation) if it still waits, so that what it gives is
// what it would have given right after the reading. Whatever reads the
// figures or the cumulations calls it first, and so does whatever is about
// to change the tables or the settings they are computed from (a pushed
// order, a request of the server, an operation of the web service).
// Closing the base drops it (AbandonnerTauxOccupation), as does a
// computation of every resource.
void PreparerTauxOccupation();
void AssurerTauxOccupation();
bool TauxOccupationEnAttente();
void AbandonnerTauxOccupation();
// What a text about to show the current resource's figures calls: the
// waiting computation, then the resource's own update when it is marked
// (MettreAJourRessourceCourante).
void MettreAJourTauxOccupationCourant();

// ---- Kept settings -------------------------------------------------------------
// Nine settings bytes and a set of places of the week, only kept, saved and
// restored with the user's parameters.
inline constexpr int32_t NombreParametresOccupation = 9;
inline constexpr int32_t TaillePlacesOccupation = 1008;
std::array<uint8_t, NombreParametresOccupation>& ReglagesOccupation();
// 3, 3, 2, 2, 1, 2, 2, 6, 13.
void ReglagesOccupationParDefaut();
// The twelve heading settings of the occupation figures, elements 1 to 12
// (element 0 unused); 0 at start. Only kept: the user-parameter stream
// saves and restores them.
extern std::array<uint8_t, 13> ReglagesOccupationEntete;
// The place set (true for a place in it); empty after CreerPlacesOccupation.
std::vector<bool>& PlacesOccupation();
void CreerPlacesOccupation();
void LibererPlacesOccupation();
// Settings part: the nine bytes. Reading a stream older than 3.1.99 reads
// nothing; reading stops at the first byte missing; true when all nine were
// read (on false the caller sets the defaults).
bool LireParametresOccupation(Stream& flux, const TypeVersion& version);
bool EcrireParametresOccupation(Stream& flux);
// Place-set part: int32 1008, then 1008 bytes, byte i 1 for place i of the
// set. Reading: the size is trusted when read whole and equal to 1008; the
// bytes read make the set; true when all 1008 were read, else, with a
// trusted size, whether the position could be put after the declared part.
bool LirePlacesOccupation(Stream& flux);
bool EcrirePlacesOccupation(Stream& flux);

// Unit start and end.
void InitialiserSupTauxOccupation();
void FinaliserSupTauxOccupation();
