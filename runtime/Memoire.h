// Zero-filling allocation helpers, used for every block of the sorted sets,
// the stores and the Xi tables.
//
// Blocks come from the C heap. Running out of memory throws std::bad_alloc,
// which passes through whatever operation needed the block.
#pragma once

#include <cstddef>

// Module initialisation, called once from the program's start-up in the
// fixed module order: announces "Initialisation du module Memoire.".
void MemoireInitialiserModule();

// A new block of `taille` bytes, all zero; nullptr for a size of 0.
void* AllouerMemoire(std::size_t taille);

// Resizes `bloc` from `ancienneTaille` to `nouvelleTaille` bytes. Equal sizes
// return the block unchanged. Otherwise a new zero-filled block receives the
// first min(old, new) bytes, the old block is freed, and the new one (nullptr
// for a new size of 0) is stored in `bloc` and returned.
void* RedimensionnerMemoire(void*& bloc, std::size_t ancienneTaille, std::size_t nouvelleTaille);

// Frees the block (nullptr is ignored) and sets the variable to nullptr. The
// size is not used; it is there so that every call names what it frees.
void LibererMemoire(void*& bloc, std::size_t taille = 0);

// Typed forms of the same helpers.
template <class T>
void RedimensionnerMemoireDe(T*& bloc, std::size_t ancienNombre, std::size_t nouveauNombre)
{
    void* b = bloc;
    RedimensionnerMemoire(b, ancienNombre * sizeof(T), nouveauNombre * sizeof(T));
    bloc = static_cast<T*>(b);
}

template <class T>
void LibererMemoireDe(T*& bloc)
{
    void* b = bloc;
    LibererMemoire(b);
    bloc = nullptr;
}
