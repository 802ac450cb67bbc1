/*
 * Keeps a resizable row of bits in 32-bit words, bit p being bit p mod 32 of word p / 32, lowest
 * first. SetTaille keeps taille_, nombreMots_ and mots_ in step, and the other methods rely on
 * that. Searches skip whole words that cannot hold the answer, then use bit counts inside the
 * word. InsererBit and SupprimerBit shift bits within the existing words and leave taille_ alone;
 * they and SetBit expect a position inside the allocated words.
 */
#include "runtime/ArrayOfBit.h"

#include <bit>

namespace {
constexpr BitSet Plein = 0xFFFFFFFFu;
}

TArrayOfBit::TArrayOfBit(int32_t n) { SetTaille(n); }

TArrayOfBit::~TArrayOfBit() { SetTaille(0); }

void TArrayOfBit::SetTaille(int32_t n)
{
    if (n < 0)
        n = 0;
    // Rounds up, so 33 bits take 2 words; the 64-bit sum cannot overflow for a size near the int32
    // maximum.
    nombreMots_ = static_cast<int32_t>((static_cast<int64_t>(n) + 31) / 32);
    mots_.resize(static_cast<std::size_t>(nombreMots_), 0);
    taille_ = n;
}

void TArrayOfBit::SetBit(int32_t p, bool valeur)
{
    BitSet& m = mots_[static_cast<std::size_t>(p) >> 5];
    const BitSet b = BitSet(1) << (p & 31);
    m = valeur ? (m | b) : (m & ~b);
}

int32_t TArrayOfBit::PremierBitAZero() const
{
    for (int32_t w = 0; w < nombreMots_; ++w) {
        const BitSet m = mots_[static_cast<std::size_t>(w)];
        if (m == Plein)
            continue;
        // The run of low ones gives the position of the first zero: word 1 holding 0111 gives 32 +
        // 3 = 35. The result is capped because the last word may extend past taille_.
        const int32_t p = w * 32 + std::countr_one(m);
        return p < taille_ ? p : taille_;
    }
    return taille_;
}

int32_t TArrayOfBit::DernierBitAUn() const
{
    for (int32_t w = nombreMots_ - 1; w >= 0; --w) {
        const BitSet m = mots_[static_cast<std::size_t>(w)];
        if (m != 0)
            return w * 32 + 31 - std::countl_zero(m);
    }
    return -1;
}

// n counts from 1; taille_ is returned when there are fewer than n ones.
int32_t TArrayOfBit::NiemeBitAUn(int32_t n) const
{
    if (n < 1)
        return -1;
    for (int32_t w = 0; w < nombreMots_; ++w) {
        BitSet m = mots_[static_cast<std::size_t>(w)];
        const int32_t c = std::popcount(m);
        if (c < n) {
            n -= c;
            continue;
        }
        for (;;) {
            const int32_t b = std::countr_zero(m);
            if (--n == 0) {
                const int32_t p = w * 32 + b;
                return p < taille_ ? p : taille_;
            }
            // Clears the lowest one. With m = 1100 and n = 2, bit 2 is passed over, then bit 3 is
            // returned.
            m &= m - 1;
        }
    }
    return taille_;
}

int32_t TArrayOfBit::NiemeBitAZeroApres(int32_t n, int32_t p) const
{
    // p = -1 is accepted and starts the search at bit 0.
    if (n < 1 || p + 1 < 0 || p + 1 > taille_ - 1)
        return -1;
    for (int32_t i = p + 1; i < taille_;) {
        const BitSet m = mots_[static_cast<std::size_t>(i) >> 5];
        if ((i & 31) == 0 && m == Plein) {
            i += 32;
            continue;
        }
        if (((m >> (i & 31)) & 1u) == 0 && --n == 0)
            return i;
        ++i;
    }
    return -1;
}

void TArrayOfBit::InsererBit(int32_t p)
{
    const int32_t wp = p >> 5;
    // Goes from the top down, so each word takes bit 31 of its lower neighbour before that one is
    // shifted.
    for (int32_t w = nombreMots_ - 1; w > wp; --w)
        mots_[static_cast<std::size_t>(w)] = (mots_[static_cast<std::size_t>(w)] << 1) | (mots_[static_cast<std::size_t>(w - 1)] >> 31);
    BitSet& m = mots_[static_cast<std::size_t>(wp)];
    const int b = p & 31;
    const BitSet bas = b == 0 ? 0 : (m & ((BitSet(1) << b) - 1));
    const BitSet haut = b == 0 ? m : (m & ~((BitSet(1) << b) - 1));
    // With b = 2, 1011 becomes 10011: low bits stay, the others move up and bit 2 is zero.
    m = bas | (haut << 1);
    m &= ~(BitSet(1) << b);
}

void TArrayOfBit::SupprimerBit(int32_t p)
{
    const int32_t wp = p >> 5;
    const BitSet suivant = wp + 1 < nombreMots_ ? (mots_[static_cast<std::size_t>(wp + 1)] & 1u) : 0;
    BitSet& m = mots_[static_cast<std::size_t>(wp)];
    const int b = p & 31;
    const BitSet bas = b == 0 ? 0 : (m & ((BitSet(1) << b) - 1));
    const BitSet haut = (m >> 1) & ~(b == 0 ? 0 : ((BitSet(1) << b) - 1));
    m = bas | (haut & 0x7FFFFFFFu) | (suivant << 31);
    // Goes upwards, so each word takes bit 0 of the next one before that one is shifted.
    for (int32_t w = wp + 1; w < nombreMots_; ++w) {
        const BitSet dessus = w + 1 < nombreMots_ ? (mots_[static_cast<std::size_t>(w + 1)] & 1u) : 0;
        mots_[static_cast<std::size_t>(w)] = (mots_[static_cast<std::size_t>(w)] >> 1) | (dessus << 31);
    }
}

int32_t TArrayOfBit::NombreBitsAUn(int32_t a, int32_t b) const
{
    if (nombreMots_ == 0)
        return 0;
    // INT_MIN stands for an omitted bound: the start for a, the last bit for b.
    if (a == INT_MIN)
        a = 0;
    if (b == INT_MIN)
        b = taille_ - 1;
    if (a < 0)
        a = 0;
    if (b > nombreMots_ * 32 - 1)
        b = nombreMots_ * 32 - 1;
    if (b < a || (b >> 5) < (a >> 5))
        return 0;
    int32_t total = 0;
    for (int32_t w = a >> 5; w <= (b >> 5); ++w) {
        BitSet m = mots_[static_cast<std::size_t>(w)];
        if (m == 0)
            continue;
        const int32_t debut = w * 32, fin = debut + 31;
        if (a > debut)
            m &= ~((BitSet(1) << (a - debut)) - 1);
        // Keeps bits up to b included: an offset of 4 gives 32 - 1, bits 0 to 4.
        if (b < fin)
            m &= (BitSet(2) << (b - debut)) - 1;
        total += std::popcount(m);
    }
    return total;
}
