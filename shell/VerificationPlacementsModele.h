// The after-load placement check (shell/VerificationPlacements.h) on the
// model: the course table walked in record order, and the free-place test
// of a course over the courses of its resources.
//
// A course record gives the check: GenreCours, EtatPlacement, Domaine (the
// weeks), DomaineMemorise and PlaceMemorisee (the saved weeks and place),
// Retenu (the repair flag), Place and Duree. Each record the check writes
// is written over the course table's record (a local change).
//
// Main thread only; the course, resource and relation tables are those of
// the loaded base.
#pragma once

#include "shell/VerificationPlacements.h"

#include <cstdint>

// The course table of the model, walked from its first record to its last.
class TTableCoursModele : public ITableCoursPlacement {
public:
    bool Premier() override;
    bool Suivant() override;
    TCoursPlacement& Courant() override { return courant_; }
    void Ecrire() override;

private:
    void Lire();
    TCoursPlacement courant_;
};

// The current course's saved place, duration and saved weeks meet no other
// course on its resources (and, for a grouping, diploma, tutorial group or
// option, on the resources related to it). Another course stands in the
// way when it is in a placed state (1, 2 or 5), has a place, shares a week
// of its relation with the weeks compared and the saved weeks, and its
// places overlap the saved ones. A grouping never stands in the way.
bool PlacementLibreCoursCourant(const TCoursPlacement& cours);

// Runs the check over the model's course table; `optionsBase` is base 0's
// options byte (bit 0x08: re-check the saved places).
void VerifierPlacementsModele(uint8_t optionsBase);
