// The loopback server's whole-base stream, checked against the byte layout
// written down in docs/formats/whole-base-stream.md (not against the
// client's reader).
#include "tools/loopback/BaseStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

loopback::Seed seedWithPlaces()
{
    loopback::Seed s;
    std::string error;
    EXPECT_TRUE(loopback::parseSeed("planning name=DEMO.SMP number=1\n"
                                    "base places=20 hours=10 days=5 workdays=62 start=8\n"
                                    "place name=Paris\n"
                                    "place name=Nantes\n",
                                    s, error))
        << error;
    return s;
}

} // namespace

TEST(LoopbackBaseStream, PreferencesBlockLayout)
{
    const auto s = seedWithPlaces();
    const auto p = loopback::preferencesBlock(s);
    // With every text empty the block is 688 + 18 x P bytes.
    ASSERT_EQ(p.size(), 688u + 18u * 20u);
    EXPECT_EQ(le16(p, 0), 6);
    EXPECT_EQ(le16(p, 2), 0);
    EXPECT_EQ(le16(p, 4), 7);
    EXPECT_EQ(le16(p, 6), 20);   // places per day
    EXPECT_EQ(le16(p, 10), 10);  // hours per day
    EXPECT_EQ(le16(p, 12), 62);  // Monday to Friday
    EXPECT_EQ(le16(p, 22), 2);   // build
    // The first hour label follows the header, 7 i32, the first date, the
    // locked weeks and the test values: "08h00", then the end "08h30".
    const std::size_t labels = 64 + 28 + 8 + 7 + 20;
    EXPECT_EQ(p[labels], 5);
    EXPECT_EQ(std::string(p.begin() + labels + 1, p.begin() + labels + 6), "08h00");
    EXPECT_EQ(std::string(p.begin() + labels + 10, p.begin() + labels + 15), "08h30");
    const std::uint8_t fin[] = {0x04, 0x00, 0x00, 0x00, 0x03, 0x46, 0x49, 0x4E};
    EXPECT_EQ(0, std::memcmp(p.data() + p.size() - 8, fin, 8));
}

TEST(LoopbackBaseStream, PlacesInSlotSix)
{
    const auto s = seedWithPlaces();
    const auto b = loopback::seededBaseImage(s);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 9), "DEMO.SMP");
    const std::uint32_t prefs = le32(b, 256);
    std::size_t at = 260 + prefs;
    for (int slot = 0; slot < 42; ++slot) {
        const std::uint32_t n = le32(b, at);
        at += 4;
        if (slot != 6) {
            EXPECT_EQ(n, 0u) << slot;
            continue;
        }
        // The documented example: 108 bytes, a header of 36 x FF, then
        // Paris (identifier 36) and Nantes (72).
        ASSERT_EQ(n, 108u);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(b[at + i], 0xFF);
        EXPECT_EQ(b[at + 36], 5);
        EXPECT_EQ(std::string(b.begin() + at + 37, b.begin() + at + 42), "Paris");
        EXPECT_EQ(b[at + 72], 6);
        EXPECT_EQ(std::string(b.begin() + at + 73, b.begin() + at + 79), "Nantes");
        EXPECT_EQ(le32(b, at + 72 + 32), 0u);
        at += n;
    }
    EXPECT_EQ(at, b.size());
}

TEST(LoopbackBaseStream, SeedRefusesBrokenGrids)
{
    for (const char* line : {"base places=0", "base places=145", "base places=20 hours=0", "base places=20 hours=21",
                             "base places=20 hours=3", "place country=1",
                             "place name=\"0123456789012345678901234567890\""}) {
        loopback::Seed s;
        std::string error;
        EXPECT_FALSE(loopback::parseSeed(line, s, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}
