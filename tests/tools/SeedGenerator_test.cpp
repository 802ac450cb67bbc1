// The seed generator: the same options give the same text; the text is a
// seed the loopback data server reads, with the records spread as announced,
// texts that fit their fields, unique fields unique without regard to case
// and references to generated records.
#include "tools/loopback/Seed.h"
#include "tools/loopback/SeedGenerator.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

double dateAt(const std::vector<std::uint8_t>& r, std::size_t offset)
{
    double d = 0;
    std::memcpy(&d, r.data() + offset, sizeof d);
    return d;
}

// The text fields of the generated tables: table, offset of the length
// byte, capacity, unique without regard to case.
struct TextField {
    const char* table;
    std::size_t offset;
    std::size_t capacity;
    bool unique;
};
constexpr TextField kTexts[] = {
    {".CIV", 0, 5, true},  {".MAD", 0, 60, true},  {".PAY", 0, 3, false}, {".PAY", 4, 30, true},
    {".PAY", 35, 30, true}, {".RGC", 0, 8, true},  {".LIE", 0, 30, true}, {".TYP", 0, 13, true},
    {".STP", 0, 30, true},
};

struct Case {
    std::size_t records;
    std::uint64_t randomSeed;
};

} // namespace

TEST(SeedGenerator, SameOptionsSameTextAndAnotherRandomSeedAnotherText)
{
    const std::string a = loopback::generateSeed({800, 5}).text;
    EXPECT_EQ(a, loopback::generateSeed({800, 5}).text);
    EXPECT_NE(a, loopback::generateSeed({800, 6}).text);
}

TEST(SeedGenerator, TheServerReadsTheSeedWithSoundRecords)
{
    for (const Case c : {Case{0, 1}, Case{4, 1}, Case{500, 19}, Case{20000, 3}}) {
        SCOPED_TRACE("records " + std::to_string(c.records) + ", seed " + std::to_string(c.randomSeed));
        const loopback::GeneratedSeed g = loopback::generateSeed({c.records, c.randomSeed});
        loopback::Seed seed;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
        ASSERT_EQ(seed.users.size(), 2u);
        EXPECT_EQ(seed.users[1].code, "ABC");
        const loopback::Store store(seed);

        std::size_t total = 0;
        for (const loopback::GeneratedTable& t : g.tables) {
            const int slot = loopback::Store::slotOf(t.table);
            ASSERT_GE(slot, 0) << t.table;
            EXPECT_EQ(store.records(slot).size(), t.records) << t.table;
            total += t.records;
        }
        EXPECT_EQ(total, c.records);
        if (c.records >= g.tables.size()) {
            for (const loopback::GeneratedTable& t : g.tables)
                EXPECT_GT(t.records, 0u) << t.table << " left empty";
        }

        for (const TextField& f : kTexts) {
            std::set<std::string> seen;
            for (const auto& [id, r] : store.records(loopback::Store::slotOf(f.table))) {
                ASSERT_LE(r[f.offset], f.capacity) << f.table << " " << id;
                const std::string text = LireChaineCourte(r.data() + f.offset, f.capacity);
                for (char ch : text)
                    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '#') << f.table << " " << text;
                if (f.unique) {
                    EXPECT_TRUE(seen.insert(upper(text)).second) << f.table << " twice: " << text;
                }
            }
        }

        const auto& countries = store.records(loopback::Store::slotOf(".PAY"));
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".LIE"))) {
            std::int32_t country = 0;
            std::memcpy(&country, r.data() + 32, 4);
            EXPECT_TRUE(country == 0 || countries.count(country) == 1) << "place " << id << " country " << country;
        }

        // Holidays inside the year, in order, none overlapping another.
        double previousEnd = seed.grid.firstDate - 1;
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".JRF"))) {
            const double start = dateAt(r, 0), end = dateAt(r, 8);
            EXPECT_GT(start, previousEnd) << "holiday " << id;
            EXPECT_LE(start, end) << "holiday " << id;
            EXPECT_LT(end, seed.grid.firstDate + 365) << "holiday " << id;
            previousEnd = end;
        }

        std::set<std::uint32_t> values;
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".PON"))) {
            std::uint32_t v = 0;
            std::memcpy(&v, r.data(), 4);
            EXPECT_TRUE(v > 0 && values.insert(v).second) << "weighting " << id << " value " << v;
        }

        const auto& statuses = store.records(loopback::Store::slotOf(".STP"));
        std::size_t defaults = 0;
        for (const auto& [id, r] : statuses)
            defaults += r[48] == 1;
        EXPECT_EQ(defaults, statuses.empty() ? 0u : 1u) << "one default status";
    }
}

TEST(SeedGenerator, CappedRowsGiveTheirShareToOthers)
{
    // 100 holidays at most (one per span of the year); the rest goes to the
    // other tables.
    const loopback::GeneratedSeed g = loopback::generateSeed({5000, 1});
    std::size_t total = 0;
    for (const loopback::GeneratedTable& t : g.tables) {
        if (t.table == ".JRF") {
            EXPECT_EQ(t.records, 100u);
        }
        total += t.records;
    }
    EXPECT_EQ(total, 5000u);
}
