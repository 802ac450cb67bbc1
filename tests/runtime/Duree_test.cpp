/*
 * Checks low-level helpers of the runtime: durations compared within a tolerance, integer sums and
 * products that saturate, checksums and bit counts, and the texts made from numbers, seconds and
 * minutes. The longer series of inputs sit in local tables that one loop walks, so a new case is
 * one more row, and the operands streamed after the expectation tell which row failed. Each test
 * builds its own values and leaves nothing behind for the next.
 */
#include "runtime/Duree.h"
#include "runtime/MethodesMathematique.h"
#include "runtime/Times.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// The tolerance grows with the magnitude but has a floor of 1e-12 near zero: 0 and 1e-12 are
// equal, 0 and 2e-12 are not. An infinity still orders against a finite value, even one as large
// as 1e300.
TEST(Duree, ComparesWithTheRelativeTolerance)
{
    struct Cas {
        double a, b;
        int attendu;
    };
    const Cas cas[] = {
        {1.0, 1.0 + 5e-13, 0},
        {0.0, 2e-12, -1},
        {2e-12, 0.0, 1},
        {0.0, 1e-12, 0},
        {1e6, 1e6 + 5e-7, 0},     // relative: 1e6 x 1e-12 = 1e-6
        {1e6, 1e6 + 2e-6, -1},
        {std::nan(""), 5.0, 0},   // undefined matches anything
        {5.0, std::nan(""), 0},
        {Inf, Inf, 0},
        {-Inf, -Inf, 0},
        {Inf, -Inf, 0},           // the tolerance is infinite
        {-Inf, Inf, 0},
        {Inf, 1e300, 1},
        {-Inf, -1e300, -1},
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.attendu, ComparerDurees(c.a, c.b)) << c.a << " vs " << c.b;
    EXPECT_TRUE(DureeEgale(1e-12, 0));
    EXPECT_FALSE(DureeEgale(2e-12, 0));
    EXPECT_TRUE(DureeSuperieure(Inf, 0));
    EXPECT_FALSE(DureeSuperieure(-Inf, 0));
    // Opposite infinities compare as 0, so they are equal and neither is greater than the other.
    EXPECT_TRUE(DureeEgale(Inf, -Inf));
    EXPECT_FALSE(DureeSuperieure(Inf, -Inf));
    EXPECT_TRUE(DureeEstInfinie(-Inf));
    EXPECT_FALSE(DureeEstInfinie(std::nan("")));
    EXPECT_TRUE(DureeEstIndefinie(std::nan("")));
    EXPECT_EQ(1.5, MultiplierDuree(0.5, 3));
    TypeDureeStockee s = ConvertirEnDureeStockee(0.25), t;
    CopierDureeStockee(s, t);
    EXPECT_EQ(0.25, ValeurDureeStockee(t));
    EXPECT_EQ(0, ComparerDureeEtDureeStockee(0.25, t));
}

TEST(MethodesMathematique, AjouterBorneSaturatesAndKeepsInfinities)
{
    // The two ends, -2147483647 and 2147483647, act as infinities. A sum too high becomes
    // +infinity, but one too low stops at -2147483646, the lowest finite value: -2147483640 - 7
    // would be exactly -infinity and gives -2147483646. An infinity already in v wins over the one
    // added. The result is true in the rows that end at -2147483646 or at -infinity, and false in
    // the others.
    struct Cas {
        int32_t v, a, attendu;
        bool resultat;
    };
    const Cas cas[] = {
        {-2147483640, -7, -2147483646, true},
        {-2147483640, -5, -2147483645, false},
        {2147483600, 100, 2147483647, false},
        {2147483600, 47, 2147483647, false}, // a sum of exactly MaxInt is +infinity
        {2147483647, -2147483647, 2147483647, false},
        {-2147483647, 5, -2147483647, true},
        {5, -2147483647, -2147483647, true},
        {5, 2147483647, 2147483647, false},
        {-2147483646, -1, -2147483646, true},
        {3, -5, -2, false},
    };
    for (const auto& c : cas) {
        int32_t v = c.v;
        EXPECT_EQ(c.resultat, TMethodesMathematique::AjouterBorne(v, c.a)) << c.v << " + " << c.a;
        EXPECT_EQ(c.attendu, v) << c.v << " + " << c.a;
    }
    int16_t v16 = 32767;
    // Unlike the 32-bit form, an added -infinity replaces a +infinity here.
    EXPECT_TRUE(TMethodesMathematique::AjouterBorne16(v16, -32767));
    EXPECT_EQ(-32767, v16);
    v16 = 32760;
    EXPECT_FALSE(TMethodesMathematique::AjouterBorne16(v16, 100));
    EXPECT_EQ(32767, v16);
    v16 = -32760;
    EXPECT_TRUE(TMethodesMathematique::AjouterBorne16(v16, -100));
    EXPECT_EQ(-32766, v16);
}

TEST(MethodesMathematique, MultiplierBorne)
{
    // 2 x 1073741823 is 2147483646, one below the largest value, and is already expected to come
    // back as 2147483647.
    EXPECT_EQ(2147483647, TMethodesMathematique::MultiplierBorne(2, 1073741823));
    EXPECT_EQ(-15, TMethodesMathematique::MultiplierBorne(-3, 5));
    // The product is -2147483648; the lower bound is -2147483647, so that the range stays
    // symmetric.
    EXPECT_EQ(-2147483647, TMethodesMathematique::MultiplierBorne(-2, 1073741824));
    EXPECT_EQ(0, TMethodesMathematique::MultiplierBorne(0, 2147483647));
    EXPECT_EQ(2147483647, TMethodesMathematique::MultiplierBorne(2147483647, 1));
    // Negating the smallest int32_t has no 32-bit result, so the product must be formed in a wider
    // type or checked beforehand. The value is written as a subtraction because 2147483648 is not
    // an int literal.
    EXPECT_EQ(2147483647, TMethodesMathematique::MultiplierBorne(-2147483647 - 1, -1));
}

TEST(MethodesMathematique, CrcAndBitCounts)
{
    // This is not the usual CRC-32 of "abc", which is 0x352441C2, so a library routine cannot
    // simply take its place.
    EXPECT_EQ(0xCA6598D0u, TMethodesMathematique::CRC32Chaine("abc"));
    EXPECT_EQ(0u, TMethodesMathematique::CRC32Chaine(""));
    EXPECT_EQ(0u, TMethodesMathematique::CRC32(nullptr, 0));
    EXPECT_EQ(8, TMethodesMathematique::NombreBitsOctet(0xFF));
    // 7 bits in the first byte, 5 x 8 in the middle ones and 5 in the last make 52.
    const uint8_t semaines[7] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
    EXPECT_EQ(52, TMethodesMathematique::NombreBits(semaines, 7));
}

TEST(Times, MasksAndTexts)
{
    // A '#' without a digit gives a space and a '0' gives a zero. A number wider than its mask is
    // kept whole, not cut.
    EXPECT_EQ(" 5", FormaterAvecMasque("#0", 5));
    EXPECT_EQ("12", FormaterAvecMasque("#0", 12));
    EXPECT_EQ("123", FormaterAvecMasque("#0", 123));
    EXPECT_EQ("07", FormaterAvecMasque("00", 7));
    EXPECT_EQ("1h00", FormaterAvecMasque("0h00", 100));

    // 5400 seconds are 90 minutes: mode 1 writes hours and minutes, mode 2 hours and hundredths of
    // an hour, mode 0 hours, minutes and seconds.
    EXPECT_EQ(" 1h30", TCustomTime::TexteDuree(1, "h", 5400, "#0", "00"));
    EXPECT_EQ(" 1,50", TCustomTime::TexteDuree(2, ",", 5400, "#0", "00"));
    EXPECT_EQ(" 1,50", TCustomTime::TexteDuree(2, "", 5400, "#0", "00"));
    EXPECT_EQ("0:00:00", TCustomTime::TexteDuree(0, ":", 0));
    EXPECT_EQ("-1:01:05", TCustomTime::TexteDuree(0, ":", -3665));

    // Without seconds the text is rounded to the minute, and an exact half goes towards zero: 5430
    // s is 90.5 minutes and reads 1h30, -90 s reads 0h01, while 5431 s reads 1h31.
    EXPECT_EQ(" 1h30", TCustomTime::TexteMinutes(" ", false, 5430, false));
    EXPECT_EQ(" 1h31", TCustomTime::TexteMinutes(" ", false, 5431, false));
    EXPECT_EQ(" 1,50", TCustomTime::TexteMinutes(" ", true, 5400, false));
    EXPECT_EQ("- 0h01", TCustomTime::TexteMinutes(" ", false, -90, false));
    EXPECT_EQ(" 2h05mn00s", TCustomTime::TexteMinutes(" ", false, 7500, true));
    EXPECT_EQ(" 1 000h00", TCustomTime::TexteMinutes(" ", false, 1000 * 3600, false, "", true));
    EXPECT_EQ("12h00", TCustomTime::TexteMinutes(" ", false, 12 * 3600, false));

    EXPECT_EQ("1h05", TCustomTime::TexteHeureMinutes(65));
    EXPECT_EQ("-2h30", TCustomTime::TexteHeureMinutes(-150));
    // 150 hundredths of an hour are 1.5 hours, that is 90 minutes; the sign is kept.
    EXPECT_EQ(90, TCustomTime::CentiemesEnMinutes(150));
    EXPECT_EQ(0, TCustomTime::CentiemesEnMinutes(0));
    EXPECT_EQ(-90, TCustomTime::CentiemesEnMinutes(-150));
    EXPECT_EQ(150, TCustomTime::MinutesEnCentiemes(90));
    // The unit is the day, so hour 24 is accepted and gives 1.0, whereas minute 60 raises.
    EXPECT_EQ(1.0, TCustomTime::HeureEnTDateTime(24, 0));
    EXPECT_DOUBLE_EQ(0.5 + 30.0 / 1440, TCustomTime::HeureEnTDateTime(12, 30));
    EXPECT_THROW(TCustomTime::HeureEnTDateTime(12, 60), EConvertError);
}

} // namespace
