// The occupancy table on which every placement check works: one record per
// place of the week grid (place p lies on day p div PlacesParJour, at rank
// p mod PlacesParJour), holding the weeks at which the course being
// examined may not start there and, per week, a counter: a capacity that
// placed courses consume, or a score that constraints and resource
// evaluators add to. ChoisirPlace then picks the best place and, at that
// place, the best weeks.
//
// Width 1: 8-bit counters with plain byte arithmetic (the short-lived
// capacity tables). Width 2: 16-bit counters with the bounded arithmetic of
// TMethodesMathematique (-32767 is minus infinity: a counter reaching it
// forbids its week at that place), and the fields of the choice.
//
// Main thread only: the shared table, PlacesSuffisantesParJour and the
// examination's diagnostics flag are process-wide.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <array>
#include <cstdint>
#include <vector>

class TEvalRess;
struct TypePoidsPlacement;

class TValPlaces {
public:
    // A zero-filled table of `nombrePlaces` records; `largeur` 1 or 2 (any
    // other value counts as 2).
    TValPlaces(int32_t nombrePlaces, int32_t largeur);
    TValPlaces(const TValPlaces&) = delete;
    TValPlaces& operator=(const TValPlaces&) = delete;

    int32_t Largeur() const { return largeur_; }
    int32_t NombrePlaces() const { return nombrePlaces_; }

    // The weeks the current examination is about.
    TypeDomaineHebdomadaire Domaine;

    // Value 0 (or width 1): every byte of every record takes the value.
    // Then, for a non-zero value, Interdites is emptied everywhere and,
    // with width 2, the 52 counters take the value; the other fields keep
    // their contents.
    void Initialiser(uint8_t valeur);
    // Domaine within the weeks forbidden at the place.
    TypeDomaineHebdomadaire SemainesInterdites(int32_t place) const;
    // The record of place 0 over every other record.
    void DupliquerPremierePlace();
    // Adds the weeks to the forbidden weeks of the place and, when the
    // diagnostics flag is on, reports them to the global diagnostics.
    void Interdire(int32_t place, const TypeDomaineHebdomadaire& semaines, uint8_t raison, bool parRessource,
                   uint32_t ressource, uint32_t relation);
    // Adds `valeur` (its low 16 bits, or 8 with width 1) to the counters of
    // the weeks not yet forbidden at the place; with width 2 the weeks whose
    // counter reaches minus infinity are forbidden (and reported).
    void AjouterValeur(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t valeur, uint8_t raison,
                       bool parRessource, uint32_t ressource, uint32_t relation);
    // Takes `quantite` from the counters of the weeks not yet forbidden;
    // the weeks whose capacity ran out (width 1: counter <= quantite, set to
    // 0; width 2: minus infinity reached) are forbidden and returned.
    TypeDomaineHebdomadaire Consommer(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t quantite);
    // Interdites of each place united with the other table's (same number
    // of places; any width).
    void FusionnerInterdictions(const TValPlaces& autre);
    // For each place from 0 to NombrePlaces - duree not forbidden in every
    // week, adds the evaluator's score of each of the weeks not yet
    // forbidden there to its counter; minus infinity forbids the week.
    void AjouterEvaluation(TEvalRess& evaluateur, const TypeDomaineHebdomadaire& semaines,
                           const TypePoidsPlacement& poids, int32_t duree);

    // Fields of a record (places outside the table read as empty / 0).
    TypeDomaineHebdomadaire Interdites(int32_t place) const;
    // The counter of week 1..52 (width 1: 0..255).
    int32_t Compteur(int32_t place, int32_t semaine) const;
    void DefinirCompteur(int32_t place, int32_t semaine, int32_t valeur);
    // Width 2 only (empty / 0 / false otherwise).
    TypeDomaineHebdomadaire SemainesChoisies(int32_t place) const;
    int32_t Score(int32_t place) const;
    bool Suffisante(int32_t place) const;

    // Width 1: 64 bytes.
    struct Enregistrement1 {
        TypeDomaineHebdomadaire Interdites;
        uint8_t Libre1;
        uint8_t Compteurs[52];
        uint8_t Libre2[4];
    };
    // Width 2: 128 bytes.
    struct Enregistrement2 {
        TypeDomaineHebdomadaire Interdites;
        uint8_t Libre1;
        TypeDomaineHebdomadaire SemainesChoisies;
        uint8_t Libre2;
        int32_t Score;
        int16_t Compteurs[52];
        uint8_t Suffisante;
        uint8_t Libre3[3];
    };
    static_assert(sizeof(Enregistrement1) == 64);
    static_assert(sizeof(Enregistrement2) == 128);

    // The record of a place of a width-2 table; nullptr outside.
    Enregistrement2* Place2(int32_t place);
    const Enregistrement2* Place2(int32_t place) const;

private:
    Enregistrement1* Place1(int32_t place);
    const Enregistrement1* Place1(int32_t place) const;
    bool Dedans(int32_t place) const { return place >= 0 && place < nombrePlaces_; }
    void Signaler(int32_t place, const TypeDomaineHebdomadaire& semaines, uint8_t raison, bool parRessource,
                  uint32_t ressource, uint32_t relation) const;

    int32_t largeur_;
    int32_t nombrePlaces_;
    std::vector<Enregistrement1> valeurs1_;
    std::vector<Enregistrement2> valeurs2_;
};

// The shared table of width 2, one record per place of the week grid
// (NbPlaces): made on first use and made again when the grid's number of
// places changed, unless a caller put a table of its own in its place.
TValPlaces& ValPlaces();
// Puts `temporaire` (borrowed; nullptr: the shared one again) in the shared
// table's place for one computation; returns the table it replaced.
TValPlaces* RemplacerValPlaces(TValPlaces* temporaire);
void LibererValPlaces();

// How many places of each day (place div PlacesParJour) the last
// ChoisirPlace found with enough free weeks.
extern std::array<uint8_t, 7> PlacesSuffisantesParJour;

// The examination's diagnostics flag: when on, the table reports what it
// forbids to the global diagnostics (model/placement/SupDiagnostic.h).
extern bool DiagnosticsActifs;

struct TypeChoixPlace {
    int32_t MeilleurePlace = 0;          // the table's number of places: none
    TypeDomaineHebdomadaire MeilleuresSemaines;
    int32_t MeilleurScore = 0;
    int32_t SecondScore = 0;
    int32_t NombreSuffisantes = 0;
};

// The best place of a width-2 table for `n` weeks among `voulues`: most
// free weeks (up to n), then most preferred weeks (among places with more
// than n free weeks), then highest score, then a place of
// `placesPreferees`, then the smaller distance to the start of its day (to
// the half-day place when the base groups around it); at full equality the
// earlier place. Writes Suffisante, Score and SemainesChoisies of the
// places it scores and fills PlacesSuffisantesParJour. When no place
// offers n weeks both scores are minus infinity and the best partial place
// is returned.
TypeChoixPlace ChoisirPlace(TValPlaces& table, const TypeDomaineHebdomadaire& voulues, int32_t n,
                            const TypeEnsembleTrie& placesPreferees, int32_t duree,
                            const TypeDomaineHebdomadaire& semainesPreferees);

// At a place where more than `n` weeks are free: the preferred free weeks
// first (all of them, or n of them when more), then the weeks of highest
// counter, a group of equal counters being split by filling holes between
// chosen weeks, then next to chosen weeks, then in week order. Writes
// SemainesChoisies of the place.
void ChoisirSemaines(TValPlaces& table, int32_t place, const TypeDomaineHebdomadaire& libres,
                     const TypeDomaineHebdomadaire& preferees, int32_t n, int32_t& nombrePreferees,
                     int32_t& score, TypeDomaineHebdomadaire& semainesChoisies);
