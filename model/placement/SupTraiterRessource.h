// An operation applied to a resource and to the resources it stands for or
// contains, so that an operation on a grouping, a diploma, a TD or an
// option reaches the resources concerned.
//
// A resource is reached in one of two ways, each with it made current in
// the resource table: called (the routine always runs on it) or visited
// (the routine runs only the first time the traversal meets it). Each
// traversal keeps its own set of visited resources, so that a routine
// starting a traversal of its own does not see, nor change, the set of the
// traversal that called it.
//
// Main thread only.
#pragma once

#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <functional>

// Applies `routine` to the current resource R and, by its kind, to the
// resources related to it; the first call answering true stops every walk
// and gives the result. The resource position is kept.
//   teacher, room, a grouping without `etendre`: R is called;
//   grouping with `etendre`: R is called, then each of its diplomas as a
//     diploma below, each of its TD or options as a TD below with
//     `etendre`;
//   diploma: R is called, then the resources it contains
//     (ParcourirSousRessources with `profond`) are visited;
//   TD, option: the diplomas holding R are called; then, with `etendre`,
//     R and the resources part-linked to it (ParcourirSousRessources with
//     `profond`) are visited, without it R is called.
// Any other kind: false, nothing called.
bool TraiterRessource(bool etendre, bool profond, const std::function<bool()>& routine);

// Fills `elevesA` and `elevesB` with the students of resources `a` and `b`
// (each with its own kind); true when they have a student in common.
bool RessourcesPartagentEleves(uint32_t a, uint32_t b, TypeEnsembleTrie& elevesA, TypeEnsembleTrie& elevesB);
