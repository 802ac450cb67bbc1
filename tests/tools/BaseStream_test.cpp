// The loopback server's whole-base stream, checked against the byte layout
// written down in docs/formats/whole-base-stream.md (not against the
// client's reader).
#include "tools/loopback/BaseStream.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a little-endian 32-bit value from four bytes; the caller must make sure that at + 3 is
// still inside b.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Bytes promote to int before a shift, so only the top one needs the cast: 0x80 or more
    // shifted by 24 would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// The common seed of the layout tests. It uses EXPECT rather than ASSERT because ASSERT needs a
// function returning void, so after a failed parse the seed is still returned and the caller's own
// checks run on it.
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
    // These three words and the build at offset 22 give 6, 0, 7, 2, the same four parts the
    // probe's client sets as its local version.
    EXPECT_EQ(le16(p, 0), 6);
    EXPECT_EQ(le16(p, 2), 0);
    EXPECT_EQ(le16(p, 4), 7);
    EXPECT_EQ(le16(p, 6), 20);   // places per day
    EXPECT_EQ(le16(p, 10), 10);  // hours per day
    // 62 is binary 111110: bits 1 to 5 are set and bit 0 is clear.
    EXPECT_EQ(le16(p, 12), 62);  // Monday to Friday
    EXPECT_EQ(le16(p, 22), 2);   // build
    // The first hour label follows the header, 7 i32, the first date, the
    // locked weeks and the test values: "08h00", then the end "08h30".
    const std::size_t labels = 64 + 28 + 8 + 7 + 20;
    // The offsets add up to 127, where the length byte of the first label stands. Each label takes
    // 9 bytes, so the end label has its length at +9 and its characters from +10. With 10 hours
    // cut into 20 places, one place lasts 30 minutes, hence 08h00 to 08h30.
    EXPECT_EQ(p[labels], 5);
    EXPECT_EQ(std::string(p.begin() + labels + 1, p.begin() + labels + 6), "08h00");
    EXPECT_EQ(std::string(p.begin() + labels + 10, p.begin() + labels + 15), "08h30");
    // The block closes with a 32-bit length of 4 and the four bytes it counts, the first of which
    // is itself the length of the three that follow. The comparison is made from the end of the
    // block.
    const std::uint8_t fin[] = {0x04, 0x00, 0x00, 0x00, 0x03, 0x46, 0x49, 0x4E};
    EXPECT_EQ(0, std::memcmp(p.data() + p.size() - 8, fin, 8));
}

// The student-management option is byte 48 of the header, off unless a
// base line sets it; a later base line keeps the grid of the first.
TEST(LoopbackBaseStream, StudentManagementIsTheHeadersByte48)
{
    EXPECT_EQ(loopback::preferencesBlock(seedWithPlaces())[48], 0);
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed("base places=12 hours=6\nbase students=1\n", s, error)) << error;
    const auto p = loopback::preferencesBlock(s);
    EXPECT_EQ(p[48], 1);
    EXPECT_EQ(p[49], 0);
    // The second base line names only students, so the 12 places must survive it instead of
    // falling back to a default.
    EXPECT_EQ(le16(p, 6), 12);
    EXPECT_FALSE(loopback::parseSeed("base students=oui\n", s, error));
}

// Walks the whole stream by its length prefixes, so a wrong length in one item shifts the reading
// of those after it. Only the place table has records in this seed.
TEST(LoopbackBaseStream, PlacesInSlotSix)
{
    const auto s = seedWithPlaces();
    const auto b = loopback::seededBaseImage(s);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 9), "DEMO.SMP");
    // The name fills bytes 0 to 255 and the length of the preferences block follows at 256. That
    // block has 1048 bytes here, so the first table's length is read at 1308.
    const std::uint32_t prefs = le32(b, 256);
    std::size_t at = 260 + prefs;
    for (int slot = 0; slot < 42; ++slot) {
        const std::uint32_t n = le32(b, at);
        at += 4;
        if (slot != 6) {
            EXPECT_EQ(n, 0u) << slot;
            // Skips the advance by n, which is right only because n is 0 for an empty table: such
            // an item is its length alone.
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
        // The last four bytes of a 36-byte place hold its country's identifier, 0 when the seed
        // line names none.
        EXPECT_EQ(le32(b, at + 72 + 32), 0u);
        at += n;
    }
    // Nothing may follow the last table: 1308 + 42 x 4 + 108 = 1584 bytes.
    EXPECT_EQ(at, b.size());
}

TEST(LoopbackBaseStream, SeedRefusesBrokenGrids)
{
    // Beyond values out of range, 20 places do not divide evenly into 3 hours, country 1 matches
    // no record, and the last name has 31 characters where 30 fit.
    for (const char* line : {"base places=0", "base places=145", "base places=20 hours=0", "base places=20 hours=21",
                             "base places=20 hours=3", "place country=1",
                             "place name=\"0123456789012345678901234567890\""}) {
        // A fresh seed for each line keeps one refused line from influencing the next.
        loopback::Seed s;
        std::string error;
        EXPECT_FALSE(loopback::parseSeed(line, s, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

namespace {

// The 42 items of a whole-base stream after the name and the control item.
std::vector<std::vector<std::uint8_t>> tableItems(const std::vector<std::uint8_t>& b)
{
    // Cuts the stream at its length prefixes into one vector per slot, empty for a table without
    // records. The stream must be complete, since the lengths are followed as they stand.
    std::vector<std::vector<std::uint8_t>> items;
    std::size_t at = 260 + le32(b, 256);
    for (int slot = 0; slot < 42; ++slot) {
        const std::uint32_t n = le32(b, at);
        at += 4;
        items.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        at += n;
    }
    EXPECT_EQ(at, b.size());
    return items;
}

// The header that opens a table with records is one record's size of FF, so ff(n) also tells the
// record size. It puts the first record at offset n, which is its identifier.
std::vector<std::uint8_t> ff(std::size_t n) { return std::vector<std::uint8_t>(n, 0xFF); }
// Taking a by value lets a chain of + grow one temporary, so an expected item reads as header,
// then fields in order.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A short string of capacity n written from the layout: length, characters, zeros.
std::vector<std::uint8_t> ss(const std::string& s, std::size_t n)
{
    // The result has n + 1 bytes: ss("M.", 5) is 2, the two characters, then three zeros. The text
    // must not exceed n, as the resize would cut it while the length byte kept the full count.
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    b.resize(n + 1, 0);
    return b;
}

} // namespace

// Each table kind of the seed lands in its slot in the exact network layout;
// identifiers are ranks times the record size.
TEST(LoopbackBaseStream, EveryTableKindInItsLayout)
{
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed("civility title=M.\n"
                                    "civility title=Mme\n"
                                    "admission name=\"Voie scolaire\"\n"
                                    "country code=FRA name=France nationality=Fran\xC3\xA7" "aise\n"
                                    "place name=Brest country=66\n"
                                    "grouping code=LV1\n"
                                    "record table=.JRF data=000000000040e6400000000000a0e640\n"
                                    "record table=.CIV data=044d6c6c6500\n",
                                    s, error))
        << error;
    const auto items = tableItems(loopback::seededBaseImage(s));
    using V = std::vector<std::uint8_t>;
    // The third title comes from the raw .CIV record line, which lands in the same table after the
    // two civility lines.
    EXPECT_EQ(items[0], ff(6) + ss("M.", 5) + ss("Mme", 5) + ss("Mlle", 5));
    EXPECT_EQ(items[4], ff(61) + ss("Voie scolaire", 60));
    // The seed is UTF-8 but the stream holds one byte per character: C3 A7 becomes E7. A country
    // takes 4 + 31 + 31 = 66 bytes, so the first one has identifier 66.
    EXPECT_EQ(items[5], ff(66) + ss("FRA", 3) + ss("France", 30) + ss("Fran\xE7" "aise", 30));
    // One zero byte after the 31 of the name brings the country's identifier to offset 32.
    EXPECT_EQ(items[6], ff(36) + ss("Brest", 30) + (V{0, 66, 0, 0, 0}));
    EXPECT_EQ(items[25], ff(9) + ss("LV1", 8));
    EXPECT_EQ(items[3], ff(16) + (V{0, 0, 0, 0, 0, 0x40, 0xE6, 0x40, 0, 0, 0, 0, 0, 0xA0, 0xE6, 0x40}));
    for (int slot : {1, 2, 7, 18, 27, 41})
        EXPECT_TRUE(items[static_cast<std::size_t>(slot)].empty()) << slot;
}

// Curricula and modules by label and code; a relation names them by their
// codes and holds their identifiers.
TEST(LoopbackBaseStream, CurriculaModulesAndRelations)
{
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed("curriculum label=\"CAP Cuisine\" code=CAP-CUI\n"
                                    "curriculum label=\"Bac Pro Cuisine\" code=BP-CUI\n"
                                    "module label=\"Hygi\xC3\xA8ne\" code=M-HYG\n"
                                    "curriculum-module curriculum=BP-CUI module=M-HYG\n"
                                    "curriculum-module curriculum=CAP-CUI module=M-HYG\n",
                                    s, error))
        << error;
    const auto items = tableItems(loopback::seededBaseImage(s));
    using V = std::vector<std::uint8_t>;
    EXPECT_EQ(items[13], ff(52) + ss("CAP Cuisine", 30) + ss("CAP-CUI", 20) + ss("Bac Pro Cuisine", 30) +
                             ss("BP-CUI", 20));
    EXPECT_EQ(items[14], ff(52) + ss("Hygi\xE8ne", 30) + ss("M-HYG", 20));
    // A relation is the curriculum's identifier, then the module's, in seed order. Records of 31 +
    // 21 = 52 bytes make CAP-CUI 52 and BP-CUI 104, and the only module is 52.
    EXPECT_EQ(items[40], ff(8) + (V{104, 0, 0, 0, 52, 0, 0, 0}) + (V{52, 0, 0, 0, 52, 0, 0, 0}));
    // Refused in turn: codes that name nothing, a module code of 21 characters where 20 fit, and a
    // curriculum's code given as a module, which shows that each code is looked up in its own
    // table.
    for (const char* bad : {"curriculum-module curriculum=X module=Y", "module label=M code=012345678901234567890",
                            "curriculum label=\"C\" code=C\ncurriculum-module curriculum=C module=C"}) {
        loopback::Seed t;
        EXPECT_FALSE(loopback::parseSeed(bad, t, error)) << bad;
    }
}

// Follows one table through creation, removal and change; each step depends on the identifiers the
// earlier ones gave out. A refused creation returns 0, which the header's place keeps from being a
// real identifier.
TEST(LoopbackBaseStream, StoreImageKeepsFreedIdentifiersFree)
{
    loopback::Store store;
    const std::vector<std::uint8_t> a = ss("A", 5), b = ss("B", 5), c = ss("C", 5);
    EXPECT_EQ(store.create(0, a), 6);
    EXPECT_EQ(store.create(0, b), 12);
    EXPECT_EQ(store.create(0, std::vector<std::uint8_t>(5, 0)), 0) << "wrong size";
    EXPECT_EQ(store.create(42, a), 0) << "no such slot";
    EXPECT_TRUE(store.remove(0, 6));
    EXPECT_FALSE(store.remove(0, 6));
    EXPECT_EQ(store.create(0, c), 18) << "an identifier is never given twice";
    EXPECT_TRUE(store.modify(0, 12, a));
    EXPECT_FALSE(store.modify(0, 6, a));
    // The removed record 6 stays as a hole of FF, so that each record's offset still equals its
    // identifier: a, written over b, at 12 and c at 18.
    EXPECT_EQ(store.image(0), ff(6) + ff(6) + a + c);
    EXPECT_TRUE(store.remove(0, 12));
    EXPECT_TRUE(store.remove(0, 18));
    EXPECT_TRUE(store.image(0).empty()) << "a table without records is an empty item";
}

TEST(LoopbackBaseStream, SeedRefusesBadTableLines)
{
    // The first four texts are each one character over their capacity. The record lines fail on an
    // unknown table, a wrong size of three bytes, a digit that is not hexadecimal and an odd
    // number of digits.
    for (const char* line : {"civility title=Madame", "country code=FRAN name=France", "grouping code=123456789",
                             "admission name=\"" "0123456789012345678901234567890123456789012345678901234567890\"",
                             "record table=.XYZ data=00", "record table=.PON data=000000", "record table=.PON data=0000000g",
                             "record table=.PON data=0000000"}) {
        loopback::Seed s;
        std::string error;
        EXPECT_FALSE(loopback::parseSeed(line, s, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

// The sample that scripts/run serves loads, with a record in each table it
// seeds.
TEST(LoopbackBaseStream, DemoSeedLoads)
{
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::loadSeed((qztest::sourceDir() / "tools/loopback/demo.seed").string(), s, error)) << error;
    const loopback::Store store(s);
    for (const char* table : {".CIV", ".PAY", ".MAD", ".LIE", ".RGC", ".JRF", ".PON", ".TYP", ".STP", ".SIT", ".TSI",
                              ".CUR", ".MDL", ".RCM", ".FMR", ".SFM", ".RES"})
        EXPECT_FALSE(store.records(loopback::Store::slotOf(table)).empty()) << table;
    // This ties the demo seed to having France as its first country, since 66 is the first
    // identifier in slot 5.
    EXPECT_EQ(*store.find(5, 66), ss("FRA", 3) + ss("France", 30) + ss("Fran\xE7" "aise", 30));
    // The count is exact: adding or removing a curriculum in the demo seed means changing it here
    // too.
    EXPECT_EQ(store.records(loopback::Store::slotOf(".CUR")).size(), 20u);
}
