// Bit strings held in arrays of 32-bit words: bit i of a string is bit
// (i mod 32) of word (i div 32).
#pragma once

#include "runtime/ClasseNonInstanciable.h"

#include <cstddef>
#include <cstdint>

// One 32-bit word of a bit string (a set of 0..31).
using BitSet = uint32_t;
using TypeBitSetInterval = uint8_t; // 0..31

// Set, clear or test bit n of a word array. n is the caller's to keep below
// 32 x the number of words; it is not tested.
class TMethodesBitSet : public TClasseNonInstanciable {
public:
    static void Inclure(uint16_t n, BitSet* mots) { mots[n >> 5] |= BitSet(1) << (n & 31); }
    static void Exclure(uint16_t n, BitSet* mots) { mots[n >> 5] &= ~(BitSet(1) << (n & 31)); }
    static bool Contient(uint16_t n, const BitSet* mots) { return (mots[n >> 5] >> (n & 31)) & 1u; }
};
