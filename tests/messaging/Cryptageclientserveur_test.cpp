/*
 * Exercises the client/server block cipher through round trips, fixed expected bytes and damaged
 * input. A block holds a 16-byte digest of the plain bytes, the total size at offset 16, the plain
 * size at offset 20, then the enciphered plain bytes and padding from offset 24. The digest leaves
 * the padding out, so a flip in the padding is accepted while a flip in the data is refused. The
 * padding source is shared by the whole class: the known-answer test swaps in a fixed one and must
 * put it back for the tests that rely on random padding.
 */
#include "messaging/Cryptageclientserveur.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Reads two digits per byte, so "28000000" gives 28 00 00 00. A trailing odd digit is ignored, and
// the bound i + 1 < size also copes with an empty string without wrapping below zero.
TOctets hex(const std::string& h)
{
    TOctets b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

const std::uint8_t* u8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

// Fixed padding block A0..AF for the known-answer vectors.
struct BourrageFixe {
    BourrageFixe()
    {
        TClassCryptageClientServeur::DefinirSourceBourrage([](std::uint8_t b[16]) {
            for (int i = 0; i < 16; ++i)
                b[i] = static_cast<std::uint8_t>(0xA0 + i);
        });
    }
    // Resetting in the destructor restores the default source even when an ASSERT leaves the test
    // early; otherwise later blocks would all carry A0..AF.
    ~BourrageFixe() { TClassCryptageClientServeur::DefinirSourceBourrage({}); }
};

} // namespace

TEST(Cryptage, BlockSizesAndHeader)
{
    // The size is 24 + (clair / 16 + 1) * 16: at least one padding byte is added, so 15 gives 40
    // but 16 already gives 24 + 32 = 56.
    struct Cas {
        std::size_t clair, bloc;
    } cas[] = {{0, 40}, {3, 40}, {15, 40}, {16, 56}, {17, 56}, {48, 88}};
    for (const auto& c : cas) {
        TOctets clair(c.clair, 0x41);
        const TOctets b = TClassCryptageClientServeur::Chiffrer("cle", clair.data(), clair.size());
        ASSERT_EQ(b.size(), c.bloc) << c.clair;
        EXPECT_EQ(LireU32(b.data() + 16), c.bloc);
        EXPECT_EQ(LireU32(b.data() + 20), c.clair);
        TOctets retour;
        EXPECT_TRUE(TClassCryptageClientServeur::Dechiffrer("cle", b.data(), b.size(), retour));
        EXPECT_EQ(retour, clair);
    }
}

// Expected bytes computed with the OpenSSL command line (see
// docs/formats/cipher-block.md):
//   K  = MD5("$ABC-secret:-$")              = 2f58261bf32debcdf9df085bb21b3c48
//   IV = openssl enc -aes-128-ecb -K K -nopad  of 16 zero bytes
//                                              = 4f81685692c66c9be3365f90d9e9f4d3
//   ciphertext = openssl enc -aes-128-ctr -K K -iv IV  of plain || padding
TEST(Cryptage, KnownAnswerAgainstOpensslCommandLine)
{
    BourrageFixe fixe;
    const std::string cle = "$ABC-secret:-$";
    {
        const TOctets b = TClassCryptageClientServeur::Chiffrer(cle, u8("abc"), 3);
        // The first group is the MD5 of "abc", without padding. The sizes are little-endian:
        // 28000000 is 40 and 03000000 is 3.
        TOctets attendu = hex("900150983cd24fb0d6963f7d28e17f72" "28000000" "03000000"
                              "e636937e73c1bebcb03b0bf7a7c33b07");
        EXPECT_EQ(b, attendu);
    }
    {
        TOctets clair(48);
        for (int i = 0; i < 48; ++i)
            clair[i] = static_cast<std::uint8_t>(i);
        const TOctets b = TClassCryptageClientServeur::Chiffrer(cle, clair.data(), clair.size());
        // 48 plain bytes fill three cipher blocks exactly, so a fourth holds padding alone:
        // 58000000 is 88 = 24 + 64, and 30000000 is 48.
        TOctets attendu = hex("04605ca542b2d82b9886a4b4b9acfb1c" "58000000" "30000000"
                              "8755f2ded3611e1c109bab5707639ba7d9b00d78bfe9d6ab025304b919687cd1"
                              "13b5f103e9991e9102084f5680230f857cda5879b7c6451c3fc4b470e3ae5a9c");
        EXPECT_EQ(b, attendu);
    }
}

TEST(Cryptage, SameDataDiffersOnlyInPadding)
{
    TOctets clair(40, 0x5A);
    const TOctets a = TClassCryptageClientServeur::Chiffrer("k", clair.data(), clair.size());
    TOctets b;
    // Draw until the padding differs (it is random; a collision of 8 bytes is
    // practically impossible, but stay deterministic about the loop).
    for (int i = 0; i < 10; ++i) {
        b = TClassCryptageClientServeur::Chiffrer("k", clair.data(), clair.size());
        if (b != a)
            break;
    }
    ASSERT_EQ(a.size(), b.size());
    // 40 plain bytes are padded to 48, so the block has 72 bytes. Digest, sizes and the 40
    // enciphered bytes (offsets 0 to 63) repeat under the same key; just the last 8 may differ.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 24 + 40, b.begin()));
    EXPECT_NE(TOctets(a.begin() + 64, a.end()), TOctets(b.begin() + 64, b.end()));
}

TEST(Cryptage, PaddingValuesStayBelow255)
{
    for (int i = 0; i < 200; ++i) {
        const TOctets b = TClassCryptageClientServeur::Chiffrer("k", nullptr, 0);
        // Decrypt the whole padded area by hand: it is the padding itself.
        TClassCryptageClientServeur c;
        c.Cle = "k";
        c.Sens = TClassCryptageClientServeur::Dechiffrement;
        // Pretend 16 plain bytes to see the padding through the digest-free path.
        TOctets copie = b;
        // An empty plain text is followed by 16 padding bytes. Raising the stored plain size from
        // 0 to 16 makes Executer output them as if they were data.
        PoserU32(copie.data() + 20, 16);
        c.DefinirDonnees(copie.data(), copie.size());
        TOctets out(16);
        c.Executer(out.data());
        for (auto v : out)
            ASSERT_NE(v, 255);
    }
}

TEST(Cryptage, FlippedBitsAndBadTotals)
{
    TOctets clair(20, 0x11);
    const TOctets b = TClassCryptageClientServeur::Chiffrer("k", clair.data(), clair.size());
    TOctets out;
    // A step of 7 is shorter than a byte, so each of the 20 plain bytes is hit at least once, at
    // varying bit positions: bit 14 is byte 1, bit 6.
    for (std::size_t bit = 0; bit < 20 * 8; bit += 7) {
        TOctets c = b;
        // In counter mode a flipped cipher bit flips the same plain bit, which the digest then
        // catches.
        c[24 + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("k", c.data(), c.size(), out)) << bit;
    }
    // 20 plain bytes are padded to 32, so offsets 20 to 31 of the enciphered part are padding.
    for (std::size_t i = 20; i < 32; ++i) {   // padding part
        TOctets c = b;
        c[24 + i] ^= 0x80;
        EXPECT_TRUE(TClassCryptageClientServeur::Dechiffrer("k", c.data(), c.size(), out)) << i;
    }
    EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("autre", b.data(), b.size(), out));
    // Total larger than what arrived: rejected before deciphering.
    EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("k", b.data(), b.size() - 1, out));
    // The accepted blocks above had filled out, so an empty result shows that a refusal does not
    // leave old plain text behind.
    EXPECT_TRUE(out.empty());
    TOctets c = b;
    // 23 is one less than the 24-byte header.
    PoserU32(c.data() + 16, 23);
    EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("k", c.data(), c.size(), out));
    c = b;
    // The block has 56 bytes, so the stored plain size becomes 33, one more than the 32 bytes that
    // follow the header.
    PoserU32(c.data() + 20, static_cast<std::uint32_t>(b.size() - 23));
    EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("k", c.data(), c.size(), out));
    EXPECT_FALSE(TClassCryptageClientServeur::Dechiffrer("k", b.data(), 10, out));
}

// Mutations of valid blocks: any result is fine, but never a crash, an
// out-of-bounds read or a plain text longer than the block.
TEST(Cryptage, MutatedBlocksNeverMisbehave)
{
    // The fixed seed replays the same 3000 mutations on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    TOctets out;
    for (int i = 0; i < 3000; ++i) {
        TOctets clair(rng() % 70);
        for (auto& v : clair)
            v = static_cast<std::uint8_t>(rng());
        TOctets b = TClassCryptageClientServeur::Chiffrer("k", clair.data(), clair.size());
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int j = 0; j < n; ++j) {
            switch (rng() % 3) {
            case 0: b[rng() % b.size()] = static_cast<std::uint8_t>(rng()); break;
            case 1: b.resize(rng() % (b.size() + 1)); break;
            default: PoserU32(b.data() + 16 + 4 * (rng() % 2), static_cast<std::uint32_t>(rng())); break;
            }
            // Further mutations need a whole header: PoserU32 writes up to offset 23, and rng() %
            // b.size() would divide by zero on an empty block.
            if (b.size() < 24)
                break;
        }
        TClassCryptageClientServeur::Dechiffrer("k", b.data(), b.size(), out);
        ASSERT_LE(out.size(), b.size());
    }
}

TEST(Cryptage, ChiffrerBlocChaineIsOneEcbBlock)
{
    const std::string t = "0123456789abcdef";
    const std::string a = TClassCryptageClientServeur::ChiffrerBlocChaine("cle", t);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_NE(a, t);
    // The same key and text give the same 16 bytes, so no random padding enters this call.
    EXPECT_EQ(a, TClassCryptageClientServeur::ChiffrerBlocChaine("cle", t));
}
