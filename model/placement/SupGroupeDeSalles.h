// Room groups: a room (kind 5) whose number of rooms is above 1 stands for
// any of its rooms, each linked to it by a resource relation (A = the
// group, B = the room, ".RLR"). The changes of membership are the
// operations of family 0x24; outside exclusive mode they go to the data
// server:
//   0x80240101  parameter 0; data: int32 identifier of the group (0 none),
//               then the identifier buffer of the rooms (int32 count, the
//               identifiers); answer: an identifier buffer of the rooms
//   0x80240100  parameter: the room's identifier; data: int32 identifier
//               of the group (0 none)
//   0x80240500  parameter: the group's identifier; no data
// In exclusive mode they change the resource relations (and a room's site)
// locally, telling the change tracker of each room placed.
//
// The unit also keeps `GroupeDeSallesEnCours` (set by the walks of the
// courses' resources while they call their routine for a room group) and
// `OptionsParGenre` (one byte per resource kind, kept with the user
// parameters).
#pragma once

#include "runtime/EnsembleTrie.h"

#include <array>
#include <cstdint>

// True while a walk calls its routine for a room group of more than one room.
extern bool GroupeDeSallesEnCours;
// One byte per resource kind 0..5.
extern std::array<uint8_t, 6> OptionsParGenre;

// 0 for kinds 0..4, 1 for rooms.
void InitialiserOptionsParGenre();

// The resource of record number `numero` is a room group: a room of more
// than one room. The resource position is kept.
bool EstGroupeDeSallesNumero(uint32_t numero);

// Puts every room of `salles` (resource record numbers) into the group of
// record number `groupe` (0: into none). An empty set answers true at once.
// A group given must be a room group, otherwise false and nothing sent or
// changed. Outside exclusive mode the set then holds the rooms of the
// server's answer; in exclusive mode it is left as it is.
[[nodiscard]] bool AffecterSallesAuGroupe(TypeEnsembleTrie& salles, uint32_t groupe);
// The same for the current resource, which must be a room; with a group it
// also takes the group's site.
[[nodiscard]] bool AffecterGroupeASalle(uint32_t groupe);
// Takes every room out of the current room group (a room whose number of
// rooms is not 1).
[[nodiscard]] bool DissocierSallesDuGroupe();
