/*
 * Checks the bit array's searches, its insert and delete shifts, and its resizing. BitsAUn turns
 * the stored words into the set of positions holding 1, including positions past the logical size,
 * so the shift and resize tests compare whole contents. Sizes of 40 and 64 bits make the
 * operations cross the border between two 32-bit words.
 */
#include "runtime/ArrayOfBit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> BitsAUn(const TArrayOfBit& t)
{
    std::set<int> r;
    for (int i = 0; i < t.NombreMots() * 32; ++i)
        if (TMethodesBitSet::Contient(static_cast<uint16_t>(i), t.Mots()))
            r.insert(i);
    return r;
}

TEST(ArrayOfBit, SearchesOnClearAndFullArrays)
{
    TArrayOfBit t(40);
    EXPECT_EQ(t.NombreMots(), 2);
    EXPECT_EQ(t.PremierBitAZero(), 0);
    EXPECT_EQ(t.DernierBitAUn(), -1);
    // With no such bit the answer is the size, 40, whereas a rank of 0 gives -1.
    EXPECT_EQ(t.NiemeBitAUn(1), 40);
    EXPECT_EQ(t.NiemeBitAUn(0), -1);
    // The search starts after the given position, so -1 lets bit 0 count: the third zero is bit 2.
    EXPECT_EQ(t.NiemeBitAZeroApres(3, -1), 2);
    EXPECT_EQ(t.NiemeBitAZeroApres(1, 39), -1);
    for (int i = 0; i < 40; ++i)
        t.SetBit(i, true);
    EXPECT_EQ(t.PremierBitAZero(), 40);
    // Both bounds are included: 5 to 20 makes 16 bits.
    EXPECT_EQ(t.NombreBitsAUn(5, 20), 16);
    EXPECT_EQ(t.NombreBitsAUn(), 40);
    EXPECT_EQ(t.NombreBitsAUn(30, 35), 6);
    EXPECT_EQ(t.NombreBitsAUn(40, 3), 0);
    EXPECT_EQ(t.DernierBitAUn(), 39);
    EXPECT_EQ(t.NiemeBitAUn(35), 34);
    EXPECT_EQ(t.NiemeBitAZeroApres(1, -1), -1);
    t.SetBit(33, false);
    EXPECT_EQ(t.PremierBitAZero(), 33);
    EXPECT_EQ(t.NiemeBitAZeroApres(1, 10), 33);
    EXPECT_EQ(NombreBitsAUn(nullptr), 0);
}

TEST(ArrayOfBit, InsertAndDeleteShiftAcrossWords)
{
    TArrayOfBit t(64);
    t.SetBit(0, true);
    t.SetBit(31, true);
    t.InsererBit(0);
    EXPECT_EQ(BitsAUn(t), (std::set<int>{1, 32}));
    t.SupprimerBit(0);
    EXPECT_EQ(BitsAUn(t), (std::set<int>{0, 31}));
    t.SetBit(63, true);
    t.SetBit(40, true);
    t.InsererBit(35); // bit 63 falls off the end
    EXPECT_EQ(BitsAUn(t), (std::set<int>{0, 31, 41}));
    t.SupprimerBit(5);
    EXPECT_EQ(BitsAUn(t), (std::set<int>{0, 30, 40}));
}

TEST(ArrayOfBit, ResizeKeepsBitsOfKeptWords)
{
    TArrayOfBit t(64);
    t.SetBit(10, true);
    t.SetBit(20, true);
    t.SetBit(40, true);
    // Size 15 still keeps one whole word, so bit 20 survives, while bit 40 goes with the second
    // word and does not return on growth.
    t.SetTaille(15);
    EXPECT_EQ(t.NombreMots(), 1);
    EXPECT_EQ(BitsAUn(t), (std::set<int>{10, 20}));
    t.SetTaille(64);
    EXPECT_EQ(BitsAUn(t), (std::set<int>{10, 20}));
}

} // namespace
