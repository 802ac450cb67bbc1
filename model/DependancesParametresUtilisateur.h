// Stand-ins for the values and stream parts of units not built yet that the
// user-parameter stream (model/SupParametreUtilisateur.h) saves and
// restores: each keeps what the stream carries, in the stream's format, so
// that reading then writing loses nothing. Remove a stand-in when its unit
// is built.
//
// Main thread only.
#pragma once

#include "runtime/Proprietes.h"
#include "runtime/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// ---- Occupation figures' settings ---------------------------------------------
// The twelve heading settings, elements 1 to 12 (element 0 unused).
extern std::array<uint8_t, 13> ReglagesOccupationEntete;
// The nine settings bytes and the place set are model/SupTauxOccupation.h's.

// ---- Other units' values --------------------------------------------------------
extern int32_t ReglageParametreOptionnel; // -1 = absent
extern uint8_t ReglageServices;
// The seven family display switches.
extern std::array<int32_t, 7> AffichageFamilles;

// ---- Print definitions of the application --------------------------------------------
// The tree of the last block read in the current layout; none after a reset.
extern std::unique_ptr<TProprietes> ProprietesImpressionConservees;
void ReinitialiserDefinitionImpression();
// Streams before 4.0.99 hold nothing; before 5.0.99 four blocks (five from
// 5.0.0 build 3), read and dropped; later ones one TLV block, kept. False
// when a block cannot be read.
bool LireDefinitionImpression(Stream& flux);
// The kept tree, else the empty common options group, as one TLV block.
bool EcrireDefinitionImpression(Stream& flux);
// The former print blocks of streams before 5.0.99, read and dropped.
bool LireAnciennesImpressions(Stream& flux);
bool LireAnciensTextes(Stream& flux);
bool LireAncienneOption(Stream& flux);
