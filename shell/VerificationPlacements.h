// The check run once a base and its user information are loaded, before
// the web service sees the courses: courses without a duration get the
// day's number of places, and, when the base asks for it (options bit
// 0x08), the courses in placement states 1, 2 and 5 are checked again: an
// ordinary course loses its place and keeps its state; any other course
// gets its saved place back when that place is free, else state 0.
//
// It works on the course table through ITableCoursPlacement and on the
// resources through the free-place test given to it, so that the table and
// the occupancy model plug in when they exist.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

using TSemaines = std::array<std::uint8_t, 7>;   // weeks 1..52: bit k of byte k div 8

// The fields of a course record the check reads and writes.
struct TCoursPlacement {
    std::uint8_t Genre = 0;      // 0 ordinary (parent) course
    std::uint8_t Etat = 0;       // placement state; 3 = under check
    TSemaines Semaines{};
    TSemaines SemainesSauvees{};
    std::uint8_t Drapeau = 0;    // 1 once a missing duration was repaired
    std::int32_t Place = 0;
    std::int32_t Duree = 0;      // places; 0 = missing
    std::int32_t PlaceSauvee = 0;
};

// The course table, walked from its first record to its last.
class ITableCoursPlacement {
public:
    virtual ~ITableCoursPlacement() = default;
    virtual bool Premier() = 0;            // false when empty
    virtual bool Suivant() = 0;            // false after the last
    virtual TCoursPlacement& Courant() = 0;
    virtual void Ecrire() = 0;             // writes the current record
};

struct TContextePlacements {
    bool Reverifier = false;               // base 0's options bit 0x08
    std::int32_t PlacesParJour = 0;
    std::int32_t SansPlace = 0;            // the no-place value: places of the whole grid
    std::function<void()> SignalerModificationSession;
    // PlacementLibre for the current course (its saved place, duration and
    // saved weeks meet no other placed course on its resources).
    std::function<bool(const TCoursPlacement&)> PlacementLibre;
};

void VerifierPlacementsApresChargement(ITableCoursPlacement& table, const TContextePlacements& contexte);

// Pieces of PlacementLibre. Another course on a resource conflicts when
// its weeks (relation weeks ∩ course weeks ∩ compared weeks ∩ W) meet,
// it has a place, and [place, place + duration) overlaps [P, P + D).
bool SemainesCommunes(const TSemaines& a, const TSemaines& b);
TSemaines IntersectionSemaines(const TSemaines& a, const TSemaines& b);
bool ConflitAvecCours(std::int32_t P, std::int32_t D, const TSemaines& W, const TSemaines& semainesComparees,
                      const TSemaines& semainesRelation, const TCoursPlacement& autre, std::int32_t sansPlace);
// Occupancy mode: occupation(week, place) counts the courses of the
// resource; a count above its capacity on any week of `semaines` and any
// place of [P, P + D) is a conflict. No check when P is not a place.
bool ConflitOccupation(std::int32_t P, std::int32_t D, const TSemaines& semaines, std::int32_t capacite,
                       std::int32_t sansPlace, const std::function<std::int32_t(int semaine, std::int32_t place)>& occupation);
