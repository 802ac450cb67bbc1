// Stand-ins for the values and stream parts of units not built yet that the
// user-parameter stream (model/SupParametreUtilisateur.h) saves and
// restores: each keeps what the stream carries, in the stream's format, so
// that reading then writing loses nothing. Remove a stand-in when its unit
// is built.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

// ---- Occupation figures' settings ---------------------------------------------
// The twelve heading settings, elements 1 to 12 (element 0 unused).
extern std::array<uint8_t, 13> ReglagesOccupationEntete;
// The nine settings bytes and the place set are model/SupTauxOccupation.h's.

// ---- Other units' values --------------------------------------------------------
extern int32_t ReglageParametreOptionnel; // -1 = absent
extern uint8_t ReglageServices;
// The seven family display switches.
extern std::array<int32_t, 7> AffichageFamilles;
