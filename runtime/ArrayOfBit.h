// TArrayOfBit: a growable bit array with searches, counts and shifting
// insert/delete. The array family keeps its slot-occupancy map in one and
// reads and writes single bits of the word array directly (Mots(), bit i is
// bit (i mod 32) of word (i div 32), see runtime/LongSet.h).
//
// Positions are 0-based and the caller's to keep in range.
#pragma once

#include "runtime/LongSet.h"
#include "runtime/Objet.h"

#include <climits>
#include <cstdint>
#include <vector>

class TArrayOfBit : public TObject {
public:
    // An array of n clear bits.
    explicit TArrayOfBit(int32_t n = 0);
    ~TArrayOfBit() override;

    int32_t Taille() const { return taille_; }
    // Resizes to n bits: (n + 31) div 32 words, new words zero, dropped words
    // lost; bits between n and the end of the last kept word keep their values.
    void SetTaille(int32_t n);

    BitSet* Mots() { return mots_.data(); }
    const BitSet* Mots() const { return mots_.data(); }
    int32_t NombreMots() const { return nombreMots_; }

    bool Bit(int32_t p) const { return (mots_[static_cast<std::size_t>(p) >> 5] >> (p & 31)) & 1u; }
    void SetBit(int32_t p, bool valeur);

    // Lowest clear bit, capped at the size.
    int32_t PremierBitAZero() const;
    // Highest set bit of the word array, -1 when none.
    int32_t DernierBitAUn() const;
    // Position of the n-th set bit (n from 1), capped at the size; -1 when n < 1.
    int32_t NiemeBitAUn(int32_t n) const;
    // Position of the n-th clear bit strictly after p (p = -1 starts at 0),
    // below the size; -1 when n < 1, when p + 1 is outside 0..size - 1, or
    // when there are not n such bits.
    int32_t NiemeBitAZeroApres(int32_t n, int32_t p) const;
    // Inserts a clear bit at p; the bits from p up move up by one across the
    // whole word array and the highest bit of the last word is lost.
    void InsererBit(int32_t p);
    // Deletes bit p; the bits above move down by one and the highest bit of
    // the last word becomes clear.
    void SupprimerBit(int32_t p);
    // Number of set bits at a..b; a = INT_MIN means from 0, b = INT_MIN up
    // to size - 1. 0 for an empty word array or an empty range.
    int32_t NombreBitsAUn(int32_t a = INT_MIN, int32_t b = INT_MIN) const;

private:
    std::vector<BitSet> mots_;
    int32_t taille_ = 0;
    int32_t nombreMots_ = 0;
};

// The count on a possibly absent array: 0 for nullptr.
inline int32_t NombreBitsAUn(const TArrayOfBit* t, int32_t a = INT_MIN, int32_t b = INT_MIN)
{
    return t == nullptr ? 0 : t->NombreBitsAUn(a, b);
}
