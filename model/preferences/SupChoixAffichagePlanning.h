// The planning display choices: for each kind of resource, which elements
// a planning shows (the choices 0 to 7) and in which order. A table of the
// program alone, read from the user's parameters and written back with
// them (model/preferences/SupParametreUtilisateur.h); nothing else reads it.
//
// Record (8 bytes, as in the stream): kind, choice, active flag, reserved,
// position within the kind (uint32, from 1). A kind holds each choice at
// most once. The records are listed by kind, then position, records of
// equal position in the order they were inserted.
//
// Also the weighting display option ReglageAffPonderation, carried in the
// same stream. Main thread only.
#pragma once

#include "runtime/Stream.h"

#include <cstdint>
#include <vector>

struct TypeChoixAffichagePlanning {
    uint8_t Genre = 0;
    uint8_t Choix = 0;
    uint8_t Actif = 1;
    uint8_t Reserve = 0;
    uint32_t Position = 0;
    bool operator==(const TypeChoixAffichagePlanning&) const = default;
};

inline constexpr int32_t TailleChoixAffichagePlanning = 8;

extern uint8_t ReglageAffPonderation; // 6 at start

// Empties the table.
void CreerChoixAffichagePlanning();
void LibererChoixAffichagePlanning();
// The default table: kind 0: 0, 2, 3, 7, 4, 5, 6; kinds 1 and 2: 2, 0, 1,
// 3, 7, 4, 5, 6; kind 5: 0, 1, 2, 7, 4, 5, 6; every record active.
void ChoixAffichagePlanningParDefaut();
// The records by kind, then position.
std::vector<TypeChoixAffichagePlanning> ChoixAffichagePlanning();
// Inserts a record; false when its kind already holds that choice.
[[nodiscard]] bool InsererChoixAffichagePlanning(const TypeChoixAffichagePlanning& r);

// The stream part: count, record size 8, the records by kind and position.
// Reading starts from an empty table (a count of 0 gives the defaults), then
// adds what streams older than 3.1.99 and 4.0.99 lack; false when the head
// is bad or a record cannot be read or inserted (the stream is then moved
// past the whole part). The caller gives the defaults on false.
bool LireChoixAffichagePlanning(Stream& flux);
bool EcrireChoixAffichagePlanning(Stream& flux);
