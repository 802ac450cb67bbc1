// Little-endian integers and the identifier buffer: bytes and values both
// ways for every width, at the boundaries, read at an odd address.
#include "runtime/Octets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// One value and its bytes, as unsigned 64-bit so that one table holds every
// width; `largeur` says which reader and writer the row is for.
struct Cas {
    int largeur;   // 1, 2, 4 or 8
    bool signe;
    int64_t valeur; // the value as the signed or unsigned type reads it
    std::vector<uint8_t> octets;
};

// Several rows share their bytes and differ only in signe: FF FF is 65535 unsigned and -1 signed.
// A reader that mixes up sign extension fails on one of the two.
const Cas kCas[] = {
    {1, false, 0, {0x00}},
    {1, false, 0xFF, {0xFF}},
    {1, true, -1, {0xFF}},
    {1, true, -128, {0x80}},
    {1, true, 127, {0x7F}},
    {2, false, 0x1234, {0x34, 0x12}},
    {2, false, 0xFFFF, {0xFF, 0xFF}},
    {2, false, 0x8000, {0x00, 0x80}},
    {2, true, -1, {0xFF, 0xFF}},
    {2, true, -32768, {0x00, 0x80}},
    {2, true, 32767, {0xFF, 0x7F}},
    {2, true, -2, {0xFE, 0xFF}},
    {4, false, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
    {4, false, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {4, false, 0x80000000, {0x00, 0x00, 0x00, 0x80}},
    {4, false, 0x000000FF, {0xFF, 0x00, 0x00, 0x00}},
    {4, true, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
    {4, true, std::numeric_limits<int32_t>::min(), {0x00, 0x00, 0x00, 0x80}},
    {4, true, std::numeric_limits<int32_t>::max(), {0xFF, 0xFF, 0xFF, 0x7F}},
    {4, true, -2147417087, {0x01, 0x04, 0x01, 0x80}},
    {8, false, 0x0123456789ABCDEF, {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}},
    {8, true, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {8, true, std::numeric_limits<int64_t>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80}},
    {8, true, std::numeric_limits<int64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {8, true, 0x100000000, {0, 0, 0, 0, 1, 0, 0, 0}},
};

int64_t Lire(const Cas& c, const uint8_t* p)
{
    // Each reader's result is widened on its own (a conditional expression
    // would bring both to one type first).
    switch (c.largeur) {
    case 1: return c.signe ? int64_t{LireI8(p)} : int64_t{LireU8(p)};
    case 2: return c.signe ? int64_t{LireI16(p)} : int64_t{LireU16(p)};
    // Without the separate widening, int32_t and uint32_t would meet as uint32_t, and -1 would
    // come back as 4294967295.
    case 4: return c.signe ? int64_t{LireI32(p)} : int64_t{LireU32(p)};
    default: return c.signe ? LireI64(p) : static_cast<int64_t>(LireU64(p));
    }
}

// Writes in place, so p must already have room for c.largeur bytes. The casts bring the table's
// 64-bit value back to the width under test; -1 as int8_t becomes the single byte FF.
void Poser(const Cas& c, uint8_t* p)
{
    switch (c.largeur) {
    case 1: c.signe ? PoserI8(p, static_cast<int8_t>(c.valeur)) : PoserU8(p, static_cast<uint8_t>(c.valeur)); break;
    case 2: c.signe ? PoserI16(p, static_cast<int16_t>(c.valeur)) : PoserU16(p, static_cast<uint16_t>(c.valeur)); break;
    case 4: c.signe ? PoserI32(p, static_cast<int32_t>(c.valeur)) : PoserU32(p, static_cast<uint32_t>(c.valeur)); break;
    default: c.signe ? PoserI64(p, c.valeur) : PoserU64(p, static_cast<uint64_t>(c.valeur)); break;
    }
}

// Same choice of width and sign as Poser, but the bytes go at the end of a buffer that grows.
void Ajouter(const Cas& c, TOctets& b)
{
    switch (c.largeur) {
    case 1: c.signe ? AjouterI8(b, static_cast<int8_t>(c.valeur)) : AjouterU8(b, static_cast<uint8_t>(c.valeur)); break;
    case 2:
        c.signe ? AjouterI16(b, static_cast<int16_t>(c.valeur)) : AjouterU16(b, static_cast<uint16_t>(c.valeur));
        break;
    case 4:
        c.signe ? AjouterI32(b, static_cast<int32_t>(c.valeur)) : AjouterU32(b, static_cast<uint32_t>(c.valeur));
        break;
    default: c.signe ? AjouterI64(b, c.valeur) : AjouterU64(b, static_cast<uint64_t>(c.valeur)); break;
    }
}

TEST(Octets, EveryWidthBothWaysAtAnOddAddress)
{
    for (const Cas& c : kCas) {
        SCOPED_TRACE(::testing::Message() << "width " << c.largeur << (c.signe ? " signed " : " unsigned ")
                                          << c.valeur);
        // The buffers are sized from the byte list while the readers and writers go by largeur. A
        // row where the two disagree would reach outside its buffer, so the test stops there.
        ASSERT_EQ(static_cast<std::size_t>(c.largeur), c.octets.size());
        // Read from the middle of a buffer, one byte off any alignment.
        std::vector<uint8_t> tampon(1 + c.octets.size() + 1, 0xAA);
        std::copy(c.octets.begin(), c.octets.end(), tampon.begin() + 1);
        EXPECT_EQ(c.valeur, Lire(c, tampon.data() + 1));

        // The AA bytes before and after the value act as guards. Comparing whole buffers shows a
        // write that spills over on either side as well as a wrong value.
        std::vector<uint8_t> ecrit(1 + c.octets.size() + 1, 0xAA);
        Poser(c, ecrit.data() + 1);
        EXPECT_EQ(tampon, ecrit) << "writes exactly its width";

        TOctets ajoute = {0x55};
        Ajouter(c, ajoute);
        // Appending must keep the byte already present, so the size grows by exactly the width.
        // This is an ASSERT because the next line takes an iterator one past the beginning.
        ASSERT_EQ(1 + c.octets.size(), ajoute.size());
        EXPECT_EQ(c.octets, TOctets(ajoute.begin() + 1, ajoute.end()));
    }
}

TEST(Octets, DoublesTravelAsTheirBitPattern)
{
    // 1.0 and -2.5, and a date (days since 1899-12-30).
    const struct {
        // Bytes run from least to most significant, so sign and exponent come last. -2.5 is -1.25
        // times 2, which gives C004 as the top sixteen bits and therefore 04 C0 at the end.
        double valeur;
        std::vector<uint8_t> octets;
    } cas[] = {
        {1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {-2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {45000.5, {0, 0, 0, 0, 0x10, 0xF9, 0xE5, 0x40}},
    };
    for (const auto& c : cas) {
        // Exact equality is right here: the bits are carried over, not computed, so no rounding
        // can occur.
        EXPECT_EQ(c.valeur, LireR64(c.octets.data()));
        uint8_t o[8];
        PoserR64(o, c.valeur);
        EXPECT_EQ(c.octets, std::vector<uint8_t>(o, o + 8));
        TOctets b;
        AjouterR64(b, c.valeur);
        EXPECT_EQ(c.octets, b);
    }
    // An exponent of all ones with a non-zero mantissa is a NaN. It compares unequal even to
    // itself, so isnan replaces the equality check.
    const std::vector<uint8_t> nan = {1, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    EXPECT_TRUE(std::isnan(LireR64(nan.data())));
}

TEST(Octets, IdentifierBufferIsCountThenIdentifiers)
{
    TOctets b = {0xEE};
    const int32_t ids[] = {36, -1, 0x01020304};
    AjouterBufferIdentifiants(b, ids);
    // The existing EE stays in front, then come the count 3 and twelve bytes of identifiers, each
    // with its low byte first: 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ((TOctets{0xEE, 3, 0, 0, 0, 36, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}), b);

    TOctets vide;
    // An empty list still writes its four-byte count.
    AjouterBufferIdentifiants(vide, {});
    EXPECT_EQ((TOctets{0, 0, 0, 0}), vide);

    // The reader is given the sixteen bytes after the EE prefix, so the identifiers are again read
    // one byte off the start of the buffer.
    const TLecteurIdentifiants l(b.data() + 1, b.size() - 1);
    ASSERT_TRUE(l.Complet());
    ASSERT_EQ(3, l.Nombre());
    EXPECT_EQ(36, l[0]);
    EXPECT_EQ(-1, l[1]);
    EXPECT_EQ(0x01020304, l[2]);
}

TEST(Octets, IdentifierBufferCountCheckedAgainstItsSize)
{
    // nombre is the count as written, contenus the number of whole identifiers that fit after it.
    // The buffer is complete when the count can be read, is not negative and does not exceed
    // contenus. With 11 bytes, 7 follow the count, so contenus is 1 and a count of 2 is not met.
    const struct {
        TOctets octets;
        bool complet;
        int32_t nombre;
        int32_t contenus;
    } cas[] = {
        {{}, false, 0, 0},                               // no count
        {{1, 0, 0}, false, 0, 0},                        // a count cut short
        {{0, 0, 0, 0}, true, 0, 0},                      // empty list
        {{1, 0, 0, 0, 9, 0, 0, 0}, true, 1, 1},          // exact
        {{1, 0, 0, 0, 9, 0, 0, 0, 7}, true, 1, 1},       // a spare byte after the list
        {{1, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0}, true, 1, 2}, // fewer than it holds
        {{2, 0, 0, 0, 9, 0, 0, 0}, false, 2, 1},         // one identifier short
        {{2, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0}, false, 2, 1}, // last identifier cut
        {{0xFF, 0xFF, 0xFF, 0xFF}, false, -1, 0},        // negative count
        {{0, 0, 0, 0x80, 1, 0, 0, 0}, false, std::numeric_limits<int32_t>::min(), 1},
        {{0, 0, 0, 2, 9, 0, 0, 0}, false, 0x02000000, 1}, // the big-endian reading would say 2
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.octets));
        const TLecteurIdentifiants l(c.octets.data(), c.octets.size());
        EXPECT_EQ(c.complet, l.Complet());
        EXPECT_EQ(c.nombre, l.Nombre());
        EXPECT_EQ(c.contenus, l.Contenus());
    }
    // Eight bytes would be enough for a count and one identifier, so here the null pointer alone
    // makes the buffer incomplete.
    EXPECT_FALSE(TLecteurIdentifiants(nullptr, 8).Complet());
}

} // namespace
