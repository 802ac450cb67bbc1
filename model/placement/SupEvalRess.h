// The resource evaluator: for one resource at a time (a teacher, a diploma,
// a tutorial group), a score per place and week telling how good a day the
// course makes there: next to another course it leaves no hole, in the
// middle of a free half-day it cuts it in two.
//
// The evaluator is prepared for the resource (Preparer), told its blocking
// unavailabilities and its other courses, then asked a score per place and
// week (Evaluer), which the occupancy table adds to its counters
// (TValPlaces::AjouterEvaluation, model/placement/SupValPlaces.h).
//
// Per place and week it keeps: A, an occupied place lies before it in its
// day; B, one lies after it; X, the free places between it and the
// occupied place on the only side that has one; Y and Z, the free places
// before and after it in its free run. Free runs end at the day's segment
// limits: the lunch break's start and end ranks when it is active, else
// the half-day place.
//
// Main thread only; the one-entry cache of the last evaluation is
// process-wide.
#pragma once

#include "runtime/Domaine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The nine weights of a placement (weights 1 to 9 in order).
struct TypePoidsPlacement {
    std::array<int32_t, 9> Poids = {10, 30, -10, -10, 50, 0, 15, 50, -10};
    int32_t P(int i) const { return Poids[static_cast<std::size_t>(i - 1)]; }
};

class TEvalRess {
public:
    virtual ~TEvalRess() = default;
    // Starts a new resource of that kind (0 teacher).
    virtual void Preparer(uint8_t genre) = 0;
    // A blocking unavailability of the resource over places
    // premiere..derniere in those weeks.
    virtual void AjouterIndisponibilite(const TypeDomaineHebdomadaire& semaines, int32_t premiere,
                                        int32_t derniere) = 0;
    // Another course of the resource over places place..place + duree - 1.
    virtual void AjouterOccupation(const TypeDomaineHebdomadaire& semaines, int32_t place, int32_t duree) = 0;
    // The score (-32766..32766) of a course of `duree` places starting at
    // `place` in week `semaine` (1..52).
    virtual int16_t Evaluer(int32_t place, int32_t semaine, const TypePoidsPlacement& poids, int32_t duree) = 0;
};

class TEvalOldRess : public TEvalRess {
public:
    // A grid of `nombrePlaces` places, `placesParJour` per day, whose free
    // runs end at the ascending `limites` of a day (ranks between 0 and
    // placesParJour, each kept only when above the one before).
    TEvalOldRess(int32_t nombrePlaces, int32_t placesParJour, const std::vector<int32_t>& limites);

    void Preparer(uint8_t genre) override;
    void AjouterIndisponibilite(const TypeDomaineHebdomadaire& semaines, int32_t premiere, int32_t derniere) override;
    void AjouterOccupation(const TypeDomaineHebdomadaire& semaines, int32_t place, int32_t duree) override;
    int16_t Evaluer(int32_t place, int32_t semaine, const TypePoidsPlacement& poids, int32_t duree) override;

    // The day's segment limits: 0, ..., places per day; and the longest
    // segment.
    const std::vector<int32_t>& Segments() const { return segments_; }
    int32_t PlusLongSegment() const { return plusLong_; }

    // What the evaluator holds for a place and week (tests and diagnosis).
    struct Etat {
        bool A, B;
        int32_t X, Y, Z;
    };
    Etat EtatPlace(int32_t place, int32_t semaine) const;
    // The bytes of its per-place block.
    std::size_t OctetsBloc() const { return places_.size() * sizeof(Enregistrement); }

private:
    struct Enregistrement {
        TypeDomaineHebdomadaire A;
        TypeDomaineHebdomadaire B;
        uint8_t X[52];
        uint8_t Y[52];
        uint8_t Z[52];
    };

    void Ajouter(const TypeDomaineHebdomadaire& semaines, int32_t debut, int32_t fin, bool occupation);

    int32_t nombrePlaces_;
    int32_t placesParJour_;
    uint8_t genre_ = 0;
    std::vector<int32_t> segments_;
    int32_t plusLong_ = 0;
    std::vector<Enregistrement> places_;
};

// The evaluator in use, for the grid and lunch-break settings as they are
// now (the caller owns it).
std::unique_ptr<TEvalRess> CreerEvalRess();

// The one-entry cache of the last evaluation: how many evaluations it
// answered and how many it computed since the last reset (tests, bench).
struct TypeStatistiquesCacheEval {
    int64_t Trouvees = 0;
    int64_t Calculees = 0;
};
TypeStatistiquesCacheEval StatistiquesCacheEval();
// Empties the cache and its counts.
void ViderCacheEval();
