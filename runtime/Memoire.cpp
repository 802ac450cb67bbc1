/*
 * Wraps calloc and free so that blocks start zeroed and freed pointers are cleared.
 */
#include "runtime/Memoire.h"

#include "runtime/TracerModule.h"

#include <cstdlib>
#include <cstring>
#include <new>

void MemoireInitialiserModule() { TracerModule("Initialisation du module Memoire."); }

void* AllouerMemoire(std::size_t taille)
{
    if (taille == 0)
        return nullptr;
    void* b = std::calloc(1, taille);
    if (b == nullptr)
        throw std::bad_alloc();
    return b;
}

void* RedimensionnerMemoire(void*& bloc, std::size_t ancienneTaille, std::size_t nouvelleTaille)
{
    if (ancienneTaille == nouvelleTaille)
        return bloc;
    // Allocated before the old block is freed: if this throws, bloc and its content are untouched.
    // Growing from 8 to 12 bytes copies 8 and leaves the last 4 zero.
    void* nouveau = AllouerMemoire(nouvelleTaille);
    const std::size_t n = ancienneTaille < nouvelleTaille ? ancienneTaille : nouvelleTaille;
    if (n != 0 && bloc != nullptr)
        std::memcpy(nouveau, bloc, n);
    std::free(bloc);
    bloc = nouveau;
    return nouveau;
}

void LibererMemoire(void*& bloc, std::size_t)
{
    std::free(bloc);
    bloc = nullptr;
}
