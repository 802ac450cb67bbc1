// TypeEnsembleTrie: a sorted set of 32-bit values (record numbers, or
// pointers) kept in one growable block, with its plain routines.
//
// The set is a plain value: copying the struct copies the block pointer, so
// only EnsembleCopier makes an independent copy and exactly one copy is
// emptied with EnsembleVider (which frees the block). A set must be
// initialised (EnsembleInitialiser) or zeroed ({}) before use.
//
// The sorted routines keep values 1..Nombre in strictly ascending order
// compared as unsigned 32-bit numbers, without duplicates (so -1 stored as a
// value sorts after every non-negative one). EnsembleAjouterEnFin and
// EnsembleDepuisBloc append without ordering: sort with EnsembleTrier before
// using the sorted routines on such a set. Positions are 1-based everywhere
// and are the caller's to keep in range; nothing here reports errors.
//
// The block grows by 5 values when full and shrinks by 5 when 5 slots are
// free after a removal; a set emptied from capacity 5 holds no block.
//
// Block form (EnsembleVersBloc, EnsembleDepuisBloc): Int32 count, then count
// 32-bit values in set order, little-endian, no padding (4 + 4 x count bytes).
#pragma once

#include <cstdint>

struct TypeEnsembleTrie {
    int32_t Capacite = 0;       // values the block can hold
    int32_t Nombre = 0;         // values present
    uint32_t* Valeurs = nullptr; // Capacite values, or nullptr

    // 1-based access, as the routines count.
    uint32_t& operator[](int32_t position) { return Valeurs[position - 1]; }
    uint32_t operator[](int32_t position) const { return Valeurs[position - 1]; }
};

// Capacite 5, Nombre 0, a new zeroed block (a previous block is not freed).
void EnsembleInitialiser(TypeEnsembleTrie& e);
// Frees the block; Valeurs nullptr, Nombre 0, Capacite 0.
void EnsembleVider(TypeEnsembleTrie& e);
// EnsembleVider then EnsembleInitialiser.
void EnsembleReinitialiser(TypeEnsembleTrie& e);
// x's position when present, otherwise the position of the first greater
// value (Nombre + 1 when none); 1 for an empty set.
int32_t EnsemblePosition(uint32_t x, const TypeEnsembleTrie& e);
// True when x is present; position is x's, or where x would be inserted.
bool EnsembleChercher(uint32_t x, const TypeEnsembleTrie& e, int32_t& position);
bool EnsembleContient(const TypeEnsembleTrie& e, uint32_t x);
// Inserts x at its place unless present; true when inserted.
bool EnsembleAjouter(uint32_t x, TypeEnsembleTrie& e);
bool EnsembleInclure(TypeEnsembleTrie& e, uint32_t x);
// Appends x after the last value, no ordering or duplicate test; true.
bool EnsembleAjouterEnFin(uint32_t x, TypeEnsembleTrie& e);
// Removes the value at position (1..Nombre).
void EnsembleSupprimerA(int32_t position, TypeEnsembleTrie& e);
// Removes x; true when it was present.
bool EnsembleRetirer(uint32_t x, TypeEnsembleTrie& e);
// destination becomes an independent copy of source (same Capacite and
// Nombre); destination's previous block is not freed.
void EnsembleCopier(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination);
// destination := destination + source.
void EnsembleUnion(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination);
// Removes every value of source from destination (a destination without
// block is only initialised empty).
void EnsembleDifference(const TypeEnsembleTrie& source, TypeEnsembleTrie& destination);
// e := e * autre; true when the result is not empty.
bool EnsembleIntersection(TypeEnsembleTrie& e, const TypeEnsembleTrie& autre);
// -1, 0, 1: the set with fewer values is smaller; equal counts compare the
// values in order as unsigned numbers.
int EnsembleComparer(const TypeEnsembleTrie& a, const TypeEnsembleTrie& b);
// Sorts values 1..Nombre ascending (unsigned); duplicates are kept.
void EnsembleTrier(TypeEnsembleTrie& e);
// A new block in the block form; the caller frees it with LibererMemoire.
void EnsembleVersBloc(const TypeEnsembleTrie& e, int32_t& taille, void*& bloc);
// The set is initialised anew (EnsembleInitialiser, no free) and the block's
// values appended in stored order. Returns the address just after the block.
// A negative count reads as 0.
const void* EnsembleDepuisBloc(const void* bloc, TypeEnsembleTrie& e);
