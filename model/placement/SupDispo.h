// Place words: the 32-bit word of one place of a week grid.
//
//   bits 0..25  value (a course's record number, a room group's count of
//               courses, the highest count over the weeks in the summary)
//   bit 27      with bit 28: the second-kind record covers every week
//   bit 28      a second-kind record covers the place (summary only)
//   bit 29      with bit 30: the unavailability covers every week
//   bit 30      the place is unavailable
// Bits 26 and 31 are always 0.
#pragma once

#include "runtime/Domaine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr uint32_t MasqueValeurPlace = 0x03FFFFFFu;

struct TypePlaceDecodee {
    uint32_t Valeur = 0;
    bool Indisponible = false;
    bool ToutesSemaines = false;
    bool Secondaire = false;
    bool SecondaireToutesSemaines = false;
};

// The word of a place; each all-weeks flag counts only with its main flag.
uint32_t CoderPlace(bool indisponible, bool toutesSemaines, bool secondaire, bool secondaireToutesSemaines,
                    uint32_t valeur);
// The fields of a word; returns the second kind's all-weeks flag.
bool DecoderPlace(uint32_t mot, TypePlaceDecodee& place);

// ---- The week grid -------------------------------------------------------------
//
// One grid is shared at a time: the weeks it covers, then 53 arrays of
// place words, one word per place of the week (NbPlaces): array 0 the
// summary over the grid's weeks, arrays 1..52 each week. Beside it, for a
// room group, the weeks in which the group is full at some place.

struct TGrilleSemaines {
    TypeDomaineHebdomadaire Semaines;
    std::array<std::vector<uint32_t>, 53> Places;
    TypeDomaineHebdomadaire SemainesPleines;
};

// The shared grid; nullptr before the first PreparerGrilleDispo.
TGrilleSemaines* GrilleDispo();
// Clears the shared grid (every word 0, no full week), creating it the
// first time, with one word per place of the week as the grid is now.
void PreparerGrilleDispo();
void LibererGrilleDispo();

// Fills the shared grid for the current resource over `semaines`. With
// `avecIndisponibilites`, the resource's unavailabilities (type 1, then the
// second kind) mark their places in each of their weeks, as unavailable
// over every week of the grid when their weeks are the grid's. Then, with a
// routine, the routine is called with the result of the last walk;
// otherwise every placed course of the resource writes its record number in
// each of its places of each week it holds with the resource. For a room
// group of more than one room (counting mode) each occurrence of the group
// in a course adds 1 to the word instead, the
// summary keeps the highest count over the weeks and a week whose count
// reaches the group's number of rooms at some place is a full week.
void RemplirGrilleDispoRessource(bool avecIndisponibilites, const TypeDomaineHebdomadaire& semaines,
                                 const std::function<void(bool resultat)>& routine = {});
