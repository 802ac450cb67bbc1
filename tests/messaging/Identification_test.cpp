// Pieces of the login handshake: key strings, position draws, challenge
// answer.
#include "messaging/BaseUtilisateurs.h"
#include "messaging/Identification.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Identification, KeyStrings)
{
    EXPECT_EQ("$ABC:$", CleIdentification("ABC", ""));
    // "ABCD" loses its last letter and the 40 n's are cut to 30 before the separators are added.
    EXPECT_EQ("$ABC:" + std::string(30, 'n') + "$", CleIdentification("ABCD", std::string(40, 'n')))
        << "code cut to 3, name to 30";
    // An empty password is stored as the pass phrase (Windows-1252 bytes).
    const std::string phrase = "@paluken\xE8" "52#";
    // The phrase literal above is split after \xE8 because a hex escape would also swallow the
    // digits 5 and 2.
    EXPECT_EQ(phrase, MotDePasseStocke(""));
    EXPECT_EQ("$ABC-secret:-" + phrase + "$",
              CleAuthentification("ABC", MotDePasseStocke("secret"), "", MotDePasseStocke("")));
    EXPECT_EQ("$SPR-" + phrase + ":-" + phrase + "$",
              CleAuthentification("SPR", MotDePasseStocke(""), "", MotDePasseStocke("")));
}

TEST(Identification, PositionsAreSixteenDistinctValuesAndCoverAllThirtyTwo)
{
    // The low five bits hold a position from 0 to 31. Each draw must give 16 different ones, and
    // 200 draws together must reach all 32, so that no position is left out for good.
    std::set<int> vus;
    bool hautVu = false;
    for (int tirage = 0; tirage < 200; ++tirage) {
        const auto p = TirerPositionsIdentification();
        std::set<int> bas;
        for (std::uint8_t o : p) {
            bas.insert(o & 31);
            vus.insert(o & 31);
            hautVu = hautVu || (o >> 5) != 0;
        }
        ASSERT_EQ(16u, bas.size()) << "draw " << tirage;
    }
    EXPECT_EQ(32u, vus.size());
    EXPECT_TRUE(hautVu) << "the top three bits are random";
}

TEST(Identification, ChallengeBytesGoToTheirPositions)
{
    std::array<std::uint8_t, 16> positions{};
    std::uint8_t defi[16];
    for (int i = 0; i < 16; ++i) {
        // Since 5 and 32 share no factor, the 16 positions differ: i = 0 gives 3, i = 6 gives 33 %
        // 32 = 1. The 0xE0 sets the top three bits, which must be masked off before indexing the
        // answer.
        positions[static_cast<size_t>(i)] = static_cast<std::uint8_t>(((i * 5 + 3) % 32) | 0xE0);
        defi[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    const auto r = ConstruireReponseDefi(positions, defi);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(defi[i], r[positions[static_cast<size_t>(i)] & 31]) << i;
}

} // namespace
