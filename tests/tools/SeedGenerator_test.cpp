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
#include <map>
#include <set>
#include <tuple>

namespace {

// Folds ASCII letters only, without the locale; other bytes pass through unchanged.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Copies the eight bytes instead of casting the pointer, as a record's fields need not be aligned
// for a double. Dates are day counts, so adding 1 moves one day on.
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
    // The text starts one byte further on. In .PAY the code has its length at 0 and three
    // characters at 1 to 3, so the name's length byte is at 4 and its text ends at 34, just before
    // the third field at 35.
    std::size_t offset;
    std::size_t capacity;
    bool unique;
};
// Offsets above 0 in a table's first entry leave room for what precedes the text: the site number
// in .SIT, the kind byte in .FMR, the family id in .SFM.
constexpr TextField kTexts[] = {
    {".CIV", 0, 5, true},  {".MAD", 0, 60, true},  {".PAY", 0, 3, false}, {".PAY", 4, 30, true},
    {".PAY", 35, 30, true}, {".RGC", 0, 8, true},  {".LIE", 0, 30, true}, {".TYP", 0, 13, true},
    {".STP", 0, 30, true},  {".MAT", 0, 16, true},  {".MAT", 17, 80, true}, {".MAT", 98, 30, true},
    {".MAT", 129, 65, false}, {".CUR", 0, 30, true}, {".CUR", 31, 20, true}, {".MDL", 0, 30, true},
    {".MDL", 31, 20, true}, {".SIT", 4, 30, true},  {".FMR", 1, 13, true},  {".SFM", 4, 13, true},
};

// Signed 32-bit field at any offset, aligned or not (a course's subject is at 27). There is no
// bounds check: the record must hold at least offset + 4 bytes.
std::int32_t i32At(const std::vector<std::uint8_t>& r, std::size_t offset)
{
    std::int32_t v = 0;
    std::memcpy(&v, r.data() + offset, 4);
    return v;
}

// Records keyed by id, and so walked in ascending id order. The result is a reference, so the
// store must outlive its use.
const std::map<std::int32_t, std::vector<std::uint8_t>>& recordsOf(const loopback::Store& store, const char* table)
{
    return store.records(loopback::Store::slotOf(table));
}

struct Case {
    std::size_t records;
    std::uint64_t randomSeed;
};

} // namespace

TEST(SeedGenerator, SameOptionsSameTextAndAnotherRandomSeedAnotherText)
{
    // Separate calls with equal options, so state carried over from one generation to the next
    // would show as a difference.
    const std::string a = loopback::generateSeed({800, 5}).text;
    EXPECT_EQ(a, loopback::generateSeed({800, 5}).text);
    EXPECT_NE(a, loopback::generateSeed({800, 6}).text);
}

TEST(SeedGenerator, TheServerReadsTheSeedWithSoundRecords)
{
    // No records at all, too few to reach every table, enough to fill them all, and a large
    // spread.
    for (const Case c : {Case{0, 1}, Case{4, 1}, Case{500, 19}, Case{20000, 3}}) {
        SCOPED_TRACE("records " + std::to_string(c.records) + ", seed " + std::to_string(c.randomSeed));
        const loopback::GeneratedSeed g = loopback::generateSeed({c.records, c.randomSeed});
        loopback::Seed seed;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
        // Fatal, since the next line indexes the second user.
        ASSERT_EQ(seed.users.size(), 2u);
        EXPECT_EQ(seed.users[1].code, "ABC");
        EXPECT_FALSE(seed.studentManagement) << "a spread keeps the sample's choice";
        const loopback::Store store(seed);

        // Lines and records are counted apart because one line can give several records: a link
        // between two subjects is one .RLM line but must be stored both ways. It is the lines that
        // must add up to the number asked for.
        std::size_t total = 0;
        for (const loopback::GeneratedTable& t : g.tables) {
            const int slot = loopback::Store::slotOf(t.table);
            // A negative slot means an unknown table name and must not reach the store.
            ASSERT_GE(slot, 0) << t.table;
            EXPECT_EQ(store.records(slot).size(), t.records) << t.table;
            total += t.lines;
        }
        EXPECT_EQ(total, c.records);
        // A few hundred records fill every table (the sites want a share of
        // four at least).
        if (c.records >= 500) {
            // Looks for the expected names among the generated tables first: the loop after it
            // only sees tables that are listed, so a table dropped from the list would go
            // unnoticed there.
            std::set<std::string> written;
            for (const loopback::GeneratedTable& t : g.tables)
                written.insert(t.table);
            for (const char* table : {".CIV", ".PAY", ".MAD", ".RGC", ".LIE", ".JRF", ".PON", ".TYP", ".STP", ".MAT",
                                      ".RLM", ".CUR", ".MDL", ".RCM", ".SIT", ".TSI", ".FMR", ".SFM", ".RFM"})
                EXPECT_EQ(written.count(table), 1u) << table << " not generated";
            for (const loopback::GeneratedTable& t : g.tables)
                EXPECT_GT(t.records, 0u) << t.table << " left empty";
        }

        for (const TextField& f : kTexts) {
            // One set per field, not per table: a subject's code may equal another subject's name.
            std::set<std::string> seen;
            for (const auto& [id, r] : store.records(loopback::Store::slotOf(f.table))) {
                // Fatal, because a length above the capacity would make the text run into the
                // field behind it.
                ASSERT_LE(r[f.offset], f.capacity) << f.table << " " << id;
                const std::string text = LireChaineCourte(r.data() + f.offset, f.capacity);
                // Printable ASCII from 0x20 to 0x7E. A byte of 0x80 or more fails whether char is
                // signed (it is negative) or unsigned (it is above 0x7E). The quote is excluded
                // because it delimits values in the seed text.
                for (char ch : text)
                    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '#') << f.table << " " << text;
                if (f.unique) {
                    EXPECT_TRUE(seen.insert(upper(text)).second) << f.table << " twice: " << text;
                }
            }
        }

        // A place holds its country's record id at offset 32, behind the 31 bytes of its name
        // field; 0 stands for no country.
        const auto& countries = store.records(loopback::Store::slotOf(".PAY"));
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".LIE"))) {
            std::int32_t country = 0;
            std::memcpy(&country, r.data() + 32, 4);
            EXPECT_TRUE(country == 0 || countries.count(country) == 1) << "place " << id << " country " << country;
        }

        // Holidays inside the year, in order, none overlapping another.
        double previousEnd = seed.grid.firstDate - 1;
        // The walk is by id, so the holidays must also have been written in date order. Starting
        // previousEnd one day before the grid lets the first holiday fall on firstDate itself.
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".JRF"))) {
            const double start = dateAt(r, 0), end = dateAt(r, 8);
            // Strict, so a holiday ending on day 10 forbids another from starting on day 10.
            EXPECT_GT(start, previousEnd) << "holiday " << id;
            EXPECT_LE(start, end) << "holiday " << id;
            // Also strict: counting in whole days, the last day allowed is firstDate + 364.
            EXPECT_LT(end, seed.grid.firstDate + 365) << "holiday " << id;
            previousEnd = end;
        }

        std::set<std::uint32_t> values;
        for (const auto& [id, r] : store.records(loopback::Store::slotOf(".PON"))) {
            std::uint32_t v = 0;
            std::memcpy(&v, r.data(), 4);
            // Zero is rejected before the insertion; the set then catches a value used by two
            // weightings.
            EXPECT_TRUE(v > 0 && values.insert(v).second) << "weighting " << id << " value " << v;
        }

        const auto& statuses = store.records(loopback::Store::slotOf(".STP"));
        // Byte 48 of a status is its default flag, and the comparison adds 1 for each one set. A
        // seed too small to have statuses must have no default either.
        std::size_t defaults = 0;
        for (const auto& [id, r] : statuses)
            defaults += r[48] == 1;
        EXPECT_EQ(defaults, statuses.empty() ? 0u : 1u) << "one default status";

        // Subject relations: between live subjects, each pair once, every
        // subject related to itself.
        const auto& subjects = recordsOf(store, ".MAT");
        // Pairs are kept with their direction. For two linked subjects A and B the set ends as
        // A-A, B-B, A-B and B-A.
        std::set<std::pair<std::int32_t, std::int32_t>> related;
        for (const auto& [id, r] : recordsOf(store, ".RLM")) {
            const std::int32_t a = i32At(r, 0), b = i32At(r, 4);
            EXPECT_TRUE(subjects.count(a) && subjects.count(b)) << "relation " << id;
            EXPECT_TRUE(related.insert({a, b}).second) << "relation " << a << "-" << b << " twice";
        }
        for (const auto& [id, r] : subjects)
            EXPECT_EQ(related.count({id, id}), 1u) << "subject " << id << " not related to itself";
        // Runs only after all relations are read, since the return direction may have a later id.
        // A subject's relation to itself is its own reverse.
        for (const auto& [a, b] : related)
            EXPECT_EQ(related.count({b, a}), 1u) << "relation " << a << "-" << b << " one way only";

        const auto& curricula = recordsOf(store, ".CUR");
        const auto& modules = recordsOf(store, ".MDL");
        std::set<std::pair<std::int32_t, std::int32_t>> contained;
        for (const auto& [id, r] : recordsOf(store, ".RCM")) {
            const std::int32_t a = i32At(r, 0), b = i32At(r, 4);
            // The order matters: curriculum at offset 0, module at offset 4.
            EXPECT_TRUE(curricula.count(a) && modules.count(b)) << "curriculum-module " << id;
            EXPECT_TRUE(contained.insert({a, b}).second) << "curriculum-module " << a << "-" << b << " twice";
        }

        // Contributions: a live subject, a live curriculum (kind 0) or
        // module (kind 2), each (element, subject) once, a duration.
        std::set<std::tuple<int, std::int32_t, std::int32_t>> received;
        // Loops over whatever contributions the store holds, so sizes that give none pass.
        for (const auto& [id, r] : recordsOf(store, ".PAM")) {
            const int kind = r[8];
            const std::int32_t subject = i32At(r, 4), element = i32At(r, 12);
            // Fatal, because the choice below takes anything but kind 0 for a module.
            ASSERT_TRUE(kind == 0 || kind == 2) << "contribution " << id;
            EXPECT_EQ((kind == 0 ? curricula : modules).count(element), 1u) << "contribution " << id;
            EXPECT_EQ(subjects.count(subject), 1u) << "contribution " << id;
            // The kind is part of the key, so a curriculum and a module that happen to share an id
            // are not taken for the same element.
            EXPECT_TRUE(received.insert({kind, element, subject}).second) << "contribution " << id << " twice";
            EXPECT_GT(i32At(r, 0), 0) << "contribution " << id;
        }

        // Sites numbered apart; one travel per ordered pair of sites.
        std::set<std::int32_t> sites;
        // The number at offset 0 is not the record's id; travels refer to sites by this number.
        for (const auto& [id, r] : recordsOf(store, ".SIT"))
            EXPECT_TRUE(sites.insert(i32At(r, 0)).second) << "site number " << i32At(r, 0) << " twice";
        std::set<std::pair<std::int32_t, std::int32_t>> travels;
        for (const auto& [id, r] : recordsOf(store, ".TSI")) {
            // Departure and arrival site, followed at 12 by a value that must be positive.
            const std::int32_t from = i32At(r, 4), to = i32At(r, 8);
            EXPECT_TRUE(sites.count(from) && sites.count(to) && from != to) << "travel " << id;
            EXPECT_TRUE(travels.insert({from, to}).second) << "travel " << from << "-" << to << " twice";
            EXPECT_GT(i32At(r, 12), 0) << "travel " << id;
        }
        // With n sites there are n * (n - 1) ordered pairs: 4 sites need 12 travels, a single site
        // none. As the pairs were found valid and distinct, an equal count means that none is
        // absent.
        EXPECT_EQ(travels.size(), sites.size() * (sites.size() - (sites.empty() ? 0 : 1)));

        // Families: kinds whose elements are generated; a sub-family of a
        // live family; a relation of a live element of the family's kind,
        // in a sub-family of that family, once per family.
        const auto& families = recordsOf(store, ".FMR");
        const auto& subfamilies = recordsOf(store, ".SFM");
        for (const auto& [id, r] : subfamilies)
            EXPECT_EQ(families.count(i32At(r, 0)), 1u) << "sub-family " << id;
        // Keyed by family and element: an element may belong to several families, but to one
        // sub-family only in each.
        std::set<std::pair<std::int32_t, std::int32_t>> members;
        for (const auto& [id, r] : recordsOf(store, ".RFM")) {
            const std::int32_t element = i32At(r, 0), fam = i32At(r, 4), sub = i32At(r, 8);
            // These two are fatal because the at() calls below would throw on an unknown id.
            ASSERT_EQ(families.count(fam), 1u) << "relation " << id;
            ASSERT_EQ(subfamilies.count(sub), 1u) << "relation " << id;
            EXPECT_EQ(i32At(subfamilies.at(sub), 0), fam) << "relation " << id << " in another family's sub-family";
            // Family kinds are 0 for a subject, 5 for a curriculum and 6 for a module. They differ
            // from the kinds of a contribution, where 0 is a curriculum and 2 a module.
            const int kind = families.at(fam)[0];
            const auto& elements = kind == 0 ? subjects : kind == 5 ? curricula : modules;
            EXPECT_TRUE(kind == 0 || kind == 5 || kind == 6) << "family " << fam << " kind " << kind;
            EXPECT_EQ(elements.count(element), 1u) << "relation " << id << " element " << element;
            EXPECT_TRUE(members.insert({fam, element}).second)
                << "element " << element << " twice in family " << fam;
        }
    }
}

TEST(SeedGenerator, ATeacherCodeMadeUniqueByItsRankStaysOneField)
{
    // In this base one teacher draws a taken three-letter code four times
    // over and gets its rank after a blank.
    const loopback::GeneratedSeed g = loopback::generateSeed({0, 31, loopback::BaseProfile::University});
    // The quotes keep the blank inside the value; without them 1419 would stand apart from the
    // code. The code depends on the exact sequence of random draws, so a change in the order of
    // draws can move the collision and call for another random seed and expected text.
    EXPECT_NE(g.text.find("kind=teacher code=\"CUP 1419\" "), std::string::npos);
    loopback::Seed seed;
    std::string error;
    EXPECT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
}

TEST(SeedGenerator, CappedRowsGiveTheirShareToOthers)
{
    // 100 holidays at most (one per span of the year); the rest goes to the
    // other tables.
    const loopback::GeneratedSeed g = loopback::generateSeed({5000, 1});
    // The total must still reach 5000, which shows that what the holidays could not use was given
    // to other tables and not dropped.
    std::size_t total = 0;
    for (const loopback::GeneratedTable& t : g.tables) {
        if (t.table == ".JRF") {
            EXPECT_EQ(t.records, 100u);
        }
        total += t.lines;
    }
    EXPECT_EQ(total, 5000u);
}

TEST(SeedGenerator, LinksNeverOutnumberThePairsTheirRecordsMake)
{
    // Small seeds: a link row is capped by the records of the rows it links
    // (two subjects for a link), and the sites keep to the square root of
    // their share, so the records stay what was asked for.
    for (std::size_t records = 10; records <= 120; ++records) {
        SCOPED_TRACE("records " + std::to_string(records));
        const loopback::GeneratedSeed g = loopback::generateSeed({records, 7});
        loopback::Seed seed;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
        const loopback::Store store(seed);
        // Reading an absent table through operator[] gives 0, so the comparisons below also work
        // for sizes at which a table gets no line.
        std::map<std::string, std::size_t> lines;
        std::size_t total = 0;
        for (const loopback::GeneratedTable& t : g.tables) {
            lines[t.table] = t.lines;
            total += t.lines;
            EXPECT_EQ(store.records(loopback::Store::slotOf(t.table)).size(), t.records) << t.table;
        }
        EXPECT_EQ(total, records);
        // One line links two different subjects, so n subjects allow n * (n - 1) / 2 lines;
        // doubling the left side avoids the division. With 3 subjects, 2 * lines <= 6, so at most
        // 3 lines. The conditional keeps 0 - 1 from wrapping around.
        EXPECT_LE(lines[".RLM"] * 2, lines[".MAT"] * (lines[".MAT"] - (lines[".MAT"] ? 1 : 0)));
        // Each curriculum can hold each module once: 2 curricula and 3 modules allow 6 lines.
        EXPECT_LE(lines[".RCM"], lines[".CUR"] * lines[".MDL"]);
        // An equality, unlike the two bounds above: n sites bring exactly n * (n - 1) travels, so
        // together they cost n * n lines. A share of 9 lines buys 3 sites and 6 travels, hence the
        // square root.
        EXPECT_EQ(lines[".TSI"], lines[".SIT"] * (lines[".SIT"] - (lines[".SIT"] ? 1 : 0)));
    }
}

TEST(SeedGenerator, ProfilesMakeBasesOfTheirSizeWhoseCoursesAndResourcesNameLiveRecords)
{
    struct ProfileCase {
        loopback::BaseProfile profile;
        std::size_t courses, teachers, rooms, diplomas;
        bool students; // the base manages students
    };
    // Sizes are written out here rather than taken from the generator, so a change to a profile
    // has to be repeated in this list.
    for (const ProfileCase p : {ProfileCase{loopback::BaseProfile::Demo, 40, 12, 8, 6, false},
                                ProfileCase{loopback::BaseProfile::School, 2000, 300, 150, 100, true},
                                ProfileCase{loopback::BaseProfile::University, 20000, 2000, 800, 600, true}}) {
        SCOPED_TRACE("profile " + std::to_string(static_cast<int>(p.profile)));
        loopback::SeedGeneratorOptions options;
        // The record count keeps its default; the expected sizes come from the profile.
        options.profile = p.profile;
        options.randomSeed = 4;
        const loopback::GeneratedSeed g = loopback::generateSeed(options);
        EXPECT_EQ(g.text, loopback::generateSeed(options).text);
        loopback::Seed seed;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
        EXPECT_EQ(seed.studentManagement, p.students);
        const loopback::Store store(seed);
        // Every row has its share of the profile (the travels need two
        // sites, which the demo has not).
        for (const loopback::GeneratedTable& t : g.tables) {
            EXPECT_EQ(store.records(loopback::Store::slotOf(t.table)).size(), t.records) << t.table;
            if (t.table != ".TSI" || p.profile != loopback::BaseProfile::Demo) {
                EXPECT_GT(t.records, 0u) << t.table << " left empty";
            }
        }

        // Resources: one placeholder per kind, then the profile's teachers,
        // diplomas with two tutorial groups each, and rooms on live sites.
        std::map<int, std::size_t> kinds;
        std::set<std::int32_t> teachers;
        std::set<std::int32_t> siteNumbers;
        for (const auto& [id, r] : recordsOf(store, ".SIT"))
            siteNumbers.insert(i32At(r, 0));
        const auto& statuses = recordsOf(store, ".STP");
        const auto& civilities = recordsOf(store, ".CIV");
        std::set<std::string> codes;
        for (const auto& [id, r] : recordsOf(store, ".RES")) {
            const int kind = r[180];
            const std::string code = LireChaineCourte(r.data() + 112, 16);
            // Placeholders are the resources with an empty code. They are left out of the counts
            // and put back as the + 6 in the total below, one for each kind from 0 to 5.
            if (code.empty())
                continue;
            ++kinds[kind];
            // The kind is put before the code, so a teacher and a room may share a code: "0ABC"
            // and "5ABC" differ, while "abc" and "ABC" within one kind collide.
            EXPECT_TRUE(codes.insert(std::to_string(kind) + upper(code)).second) << "code " << code << " twice";
            if (kind == 0) {
                teachers.insert(id);
                // Status and civility are named by record id, whereas a room names its site by the
                // site's number.
                EXPECT_EQ(statuses.count(i32At(r, 224)), 1u) << "teacher " << code;
                EXPECT_EQ(civilities.count(i32At(r, 220)), 1u) << "teacher " << code;
            }
            if (kind == 5) {
                EXPECT_EQ(siteNumbers.count(i32At(r, 192)), 1u) << "room " << code;
            }
        }
        // Only kinds 0 to 5 are summed, so a resource of another kind would make the sizes differ.
        EXPECT_EQ(recordsOf(store, ".RES").size(), kinds[0] + kinds[1] + kinds[2] + kinds[3] + kinds[4] + kinds[5] + 6);
        EXPECT_EQ(kinds[0], p.teachers);
        EXPECT_EQ(kinds[2], p.diplomas);
        EXPECT_EQ(kinds[3], 2 * p.diplomas);
        EXPECT_EQ(kinds[5], p.rooms);
        // The set holds coded teachers only: an unavailability may not belong to a placeholder or
        // to a resource of another kind.
        for (const auto& [id, r] : recordsOf(store, ".IRS"))
            EXPECT_EQ(teachers.count(i32At(r, 0)), 1u) << "unavailability " << id;

        // Courses: simple ones of live subjects, course types, weightings,
        // groupings (or none), memos (or none) and sites; a placed course
        // stays within one day of the grid.
        ASSERT_EQ(recordsOf(store, ".CRS").size(), p.courses);
        std::set<std::uint32_t> memos;
        // A course refers to its memo by the number at offset 4 of the memo, not by the memo's
        // record id.
        for (const auto& [id, r] : recordsOf(store, ".MCR"))
            memos.insert(static_cast<std::uint32_t>(i32At(r, 4)));
        // Places are numbered through the week, one day after the other: place / placesPerDay is
        // the day and place % placesPerDay the position within it.
        const int placesPerDay = seed.grid.placesPerDay, placesPerWeek = placesPerDay * seed.grid.days;
        std::size_t placed = 0, withMemo = 0;
        for (const auto& [id, r] : recordsOf(store, ".CRS")) {
            EXPECT_EQ(r[0], 2) << "course " << id;
            EXPECT_EQ(recordsOf(store, ".MAT").count(i32At(r, 27)), 1u) << "course " << id;
            EXPECT_EQ(recordsOf(store, ".PON").count(i32At(r, 31)), 1u) << "course " << id;
            EXPECT_EQ(recordsOf(store, ".TYP").count(i32At(r, 39)), 1u) << "course " << id;
            const std::int32_t grouping = i32At(r, 47);
            EXPECT_TRUE(grouping == 0 || recordsOf(store, ".RGC").count(grouping)) << "course " << id;
            const auto memo = static_cast<std::uint32_t>(i32At(r, 74));
            EXPECT_TRUE(memo == 0 || memos.count(memo)) << "course " << id;
            withMemo += memo != 0;
            const std::int32_t site = i32At(r, 98);
            EXPECT_TRUE(site == 0 || siteNumbers.count(site)) << "course " << id;
            // Two 16-bit values, low byte first: bytes 0x2C and 0x01 give 0x12C, which is 300.
            const int place = r[19] | r[20] << 8, duration = r[21] | r[22] << 8;
            // A place past the end of the week marks a course that is not placed, and byte 1 must
            // agree: 1 when placed, 3 when not.
            if (place < placesPerWeek) {
                ++placed;
                EXPECT_EQ(r[1], 1) << "course " << id;
                // With 10 places a day, a course at place 27 sits at position 7, so a duration of
                // 3 ends exactly with the day and 4 would run into the next.
                EXPECT_LE(place % placesPerDay + duration, placesPerDay) << "course " << id;
            } else {
                EXPECT_EQ(r[1], 3) << "course " << id;
            }
        }
        // Keeps the placement rules above from passing on a base where hardly any course is
        // placed: the demo needs at least 21 of its 40.
        EXPECT_GT(placed, p.courses / 2);
        EXPECT_GT(withMemo, 0u);
    }
}

TEST(SeedGenerator, ASpreadSeedNamesItsTeachersInItsUnavailabilities)
{
    const loopback::GeneratedSeed g = loopback::generateSeed({3000, 2});
    loopback::Seed seed;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
    const loopback::Store store(seed);
    // Without this an empty table would let the loop pass with nothing examined.
    ASSERT_FALSE(recordsOf(store, ".IRS").empty());
    for (const auto& [id, r] : recordsOf(store, ".IRS")) {
        const auto* teacher = store.find(loopback::Store::slotOf(".RES"), i32At(r, 0));
        // Fatal, as the next line dereferences the record to read its kind, where 0 is a teacher.
        ASSERT_NE(teacher, nullptr) << "unavailability " << id;
        EXPECT_EQ((*teacher)[180], 0) << "unavailability " << id;
    }
}

// The relations a profile writes keep the rules the server and the model
// apply to a request: resource relations each once, from a container of a
// kind that may hold the member, every resource with its marker, a room
// group holding three rooms of its site; three course relations per course,
// none twice, for the course's weeks; partitions named once per diploma,
// holding TD and options of their diploma; part links between a TD and an
// option, optional, both ways; students unique by name, first name and
// birth date, enrolled in their diploma and, when in a TD or option, in the
// diploma holding it; contributions per period of a diploma, each pair
// once, with a live calendar or none.
TEST(SeedGenerator, ProfilesRelateTheirRecordsByTheTablesRules)
{
    for (const loopback::BaseProfile profile :
         {loopback::BaseProfile::Demo, loopback::BaseProfile::School, loopback::BaseProfile::University}) {
        SCOPED_TRACE("profile " + std::to_string(static_cast<int>(profile)));
        loopback::SeedGeneratorOptions options;
        options.profile = profile;
        const loopback::GeneratedSeed g = loopback::generateSeed(options);
        loopback::Seed seed;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(g.text, seed, error)) << error;
        const loopback::Store store(seed);
        const auto& resources = recordsOf(store, ".RES");
        // An unknown id gives -1, which fails the range and equality tests on kinds instead of
        // throwing.
        auto kindOf = [&](std::int32_t id) { return resources.count(id) ? int(resources.at(id)[180]) : -1; };
        // Throws on an unknown id, so it may be called only once kindOf has shown that the
        // resource exists.
        auto rooms = [&](std::int32_t id) { return i32At(resources.at(id), 184); };

        std::set<std::pair<std::int32_t, std::int32_t>> related;
        // Filled from the relations below and used again for partitions and enrolments, so this
        // pass has to come first.
        std::map<std::int32_t, std::int32_t> holderOf;   // TD or option -> diploma
        std::map<std::int32_t, std::size_t> groupRooms;
        for (const auto& [id, r] : recordsOf(store, ".RLR")) {
            const std::int32_t a = i32At(r, 0), b = i32At(r, 4);
            ASSERT_TRUE(kindOf(a) >= 0 && kindOf(b) >= 0) << "relation " << id;
            EXPECT_TRUE(related.insert({a, b}).second) << "relation " << a << "-" << b << " twice";
            // A resource related to itself is its marker. It has been recorded in related for the
            // later lookup, but the rules on containers do not apply to it.
            if (a == b)
                continue;
            const int ka = kindOf(a), kb = kindOf(b);
            // Kind 1 may hold kinds 2 to 4, a diploma (2) may hold TD (3) and options (4), and a
            // resource of several rooms may hold single rooms. Groups within groups are therefore
            // refused.
            EXPECT_TRUE((ka == 1 && kb >= 2 && kb <= 4) || (ka == 2 && (kb == 3 || kb == 4)) ||
                        (ka == 5 && kb == 5 && rooms(a) > 1 && rooms(b) == 1))
                << "relation " << id << " of kinds " << ka << "-" << kb;
            if (ka == 2) {
                // emplace fails when the member already has a diploma, so each TD or option keeps
                // a single one.
                EXPECT_TRUE(holderOf.emplace(b, a).second) << "resource " << b << " in two diplomas";
            }
            if (ka == 5) {
                ++groupRooms[a];
                EXPECT_EQ(i32At(resources.at(a), 192), i32At(resources.at(b), 192)) << "room " << b << " off its group's site";
            }
        }
        std::size_t groups = 0;
        for (const auto& [id, r] : resources) {
            if (LireChaineCourte(r.data() + 112, 16).empty())
                continue;
            EXPECT_EQ(related.count({id, id}), 1u) << "resource " << id << " without its marker";
            if (r[180] == 5 && rooms(id) > 1) {
                ++groups;
                // A group without any relation reads as 0 here and fails as well.
                EXPECT_EQ(groupRooms[id], 3u) << "room group " << id;
            }
        }
        // Makes sure the rule of three rooms was applied to at least one group.
        EXPECT_GT(groups, 0u);

        const auto& courses = recordsOf(store, ".CRS");
        std::map<std::int32_t, std::set<std::int32_t>> inCourse;
        for (const auto& [id, r] : recordsOf(store, ".RLC")) {
            const std::int32_t resource = i32At(r, 0), course = i32At(r, 4);
            ASSERT_EQ(courses.count(course), 1u) << "course relation " << id;
            ASSERT_GE(kindOf(resource), 0) << "course relation " << id;
            EXPECT_TRUE(inCourse[course].insert(resource).second) << "resource " << resource << " twice in " << course;
            // The seven bytes at 8 to 14 of the relation must repeat bytes 2 to 8 of its course.
            EXPECT_TRUE(std::equal(r.begin() + 8, r.begin() + 15, courses.at(course).begin() + 2))
                << "course relation " << id << " of other weeks than its course";
        }
        for (const auto& [id, r] : courses) {
            std::set<int> kinds;
            // A course may be given to a whole diploma or to one of its TD, so kind 3 counts as 2.
            // The expected set is then a teacher, a student group and a room; a course without
            // relations gives an empty set and fails.
            for (std::int32_t resource : inCourse[id])
                kinds.insert(kindOf(resource) == 3 ? 2 : kindOf(resource));
            EXPECT_EQ(kinds, (std::set<int>{0, 2, 5})) << "course " << id;
        }

        std::set<std::pair<std::int32_t, std::string>> named;
        std::map<std::int32_t, std::int32_t> diplomaOfPartition;   // by partition number
        for (const auto& [id, r] : recordsOf(store, ".PRT")) {
            const std::int32_t diploma = i32At(r, 36);
            EXPECT_EQ(kindOf(diploma), 2) << "partition " << id;
            // The diploma is part of the key, so two diplomas may use the same partition name.
            EXPECT_TRUE(named.insert({diploma, upper(LireChaineCourte(r.data(), 30))}).second) << "partition " << id;
            diplomaOfPartition[i32At(r, 32)] = diploma;
        }
        // Offset 132 holds a partition number, matched with the number at offset 32 of .PRT and
        // not with a record id; 0 means no partition.
        for (const auto& [id, r] : resources)
            if (const std::int32_t partition = i32At(r, 132); partition != 0 && (r[180] == 3 || r[180] == 4)) {
                ASSERT_EQ(diplomaOfPartition.count(partition), 1u) << "resource " << id;
                // Compares two independent paths to the diploma: through the partition, and
                // through the resource relation that holds the TD or option.
                EXPECT_EQ(diplomaOfPartition[partition], holderOf[id]) << "resource " << id << " in another diploma's partition";
            }

        std::set<std::pair<std::int32_t, std::int32_t>> links;
        for (const auto& [id, r] : recordsOf(store, ".LPP")) {
            const std::int32_t a = i32At(r, 0), b = i32At(r, 4);
            // Both ends must be of kind 3 or 4, and a part may not be linked to itself.
            EXPECT_TRUE(a != b && kindOf(a) >= 3 && kindOf(a) <= 4 && kindOf(b) >= 3 && kindOf(b) <= 4) << "link " << id;
            EXPECT_EQ(r[8], 0) << "a link with an option is optional";
            links.insert({a, b});
        }
        for (const auto& [a, b] : links)
            EXPECT_EQ(links.count({b, a}), 1u) << "link " << a << "-" << b << " one way only";

        std::set<std::string> people;
        // The separator keeps the parts distinct: without it "AB" + "C" and "A" + "BC" would make
        // the same person. Names are folded to upper case, so a difference of case alone does not
        // make two students.
        for (const auto& [id, r] : recordsOf(store, ".ELE"))
            EXPECT_TRUE(people.insert(upper(LireChaineCourte(r.data() + 85, 25)) + "|" +
                                      upper(LireChaineCourte(r.data() + 137, 25)) + "|" + std::to_string(dateAt(r, 360)))
                            .second)
                << "student " << id << " twice";
        std::map<std::int32_t, std::set<std::int32_t>> enrolled;
        for (const auto& [id, r] : recordsOf(store, ".RRE")) {
            const std::int32_t resource = i32At(r, 4), student = i32At(r, 8);
            ASSERT_EQ(recordsOf(store, ".ELE").count(student), 1u) << "enrolment " << id;
            EXPECT_TRUE(kindOf(resource) >= 2 && kindOf(resource) <= 4) << "enrolment " << id;
            // The enrolment repeats its resource's kind in byte 0; the two must agree.
            EXPECT_EQ(r[0], kindOf(resource)) << "enrolment " << id;
            EXPECT_TRUE(enrolled[student].insert(resource).second) << "enrolment " << id << " twice";
        }
        // A diploma is counted; for a TD or option, the diploma holding it must be in the same
        // student's set. A student in a TD of diploma D thus needs an enrolment in D too, and in
        // no second diploma.
        for (const auto& [student, in] : enrolled) {
            std::size_t diplomas = 0;
            for (std::int32_t resource : in)
                if (kindOf(resource) == 2)
                    ++diplomas;
                else
                    EXPECT_EQ(in.count(holderOf[resource]), 1u) << "student " << student << " outside the diploma of " << resource;
            EXPECT_EQ(diplomas, 1u) << "student " << student;
        }
        // The keys are known to be live students, so equal sizes mean that no student is without
        // an enrolment.
        EXPECT_EQ(enrolled.size(), recordsOf(store, ".ELE").size());

        std::set<std::pair<std::int32_t, std::int32_t>> tied;
        for (const auto& [id, r] : recordsOf(store, ".RAP")) {
            // Diploma, contribution and calendar, each by record id; a calendar of 0 stands for
            // none.
            const std::int32_t resource = i32At(r, 0), contribution = i32At(r, 4), calendar = i32At(r, 8);
            EXPECT_EQ(kindOf(resource), 2) << "contribution per period " << id;
            EXPECT_EQ(recordsOf(store, ".PAM").count(contribution), 1u) << "contribution per period " << id;
            EXPECT_TRUE(calendar == 0 || recordsOf(store, ".CAL").count(calendar)) << "contribution per period " << id;
            EXPECT_TRUE(tied.insert({resource, contribution}).second) << "contribution per period " << id << " twice";
        }
    }
}
