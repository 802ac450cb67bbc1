// The loopback data server's subject contributions and contributions per
// period: the seed lines and the requests applied to the store, with the
// orders they push.
#include "tools/loopback/ContributionRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The cast to unsigned makes the right shifts well defined for negative values too. The lowest
// byte comes first: 300, which is 0x12C, gives 2C 01 00 00.
Bytes le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return Bytes{std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

// The left operand is taken by value, so it can be extended and returned while the caller's own
// vector stays as it was. A chain of + therefore lays its parts end to end, in the order written.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An expected order is nine bytes, then the record: the kind, the table and the identifier. In the
// cases below kind 0 goes with a new record, 1 with a changed one and 2 with a deleted one, which
// carries no record. An addition's order is thus 9 + 20 = 29 bytes.
Bytes order(std::uint8_t kind, std::int32_t table, std::int32_t identifier, const Bytes& record = {})
{
    return Bytes{kind} + le32(table) + le32(identifier) + record;
}

// A contribution's network record; the request that adds one.
Bytes contribution(std::int32_t duration, std::int32_t subject, std::uint8_t kind, std::int32_t element,
                   std::int32_t type)
{
    return le32(duration) + le32(subject) + Bytes{kind, 0, 0, 0} + le32(element) + le32(type);
}

// The request's layout is not the record's: the type comes before the element, and the kind goes
// last, at byte 16 instead of byte 8. Both helpers take mostly 32-bit integers in different
// orders, so swapped arguments compile without complaint.
Bytes addition(std::int32_t duration, std::int32_t subject, std::int32_t type, std::int32_t element, std::uint8_t kind)
{
    return le32(duration) + le32(subject) + le32(type) + le32(element) + Bytes{kind, 0, 0, 0};
}

// Twenty bytes: resource at 0, contribution at 4, calendar at 8, period number at 12, the tick at
// 16 and three zero bytes. DemoSeedContributions reads the same offsets.
Bytes period(std::int32_t resource, std::int32_t contribution, std::int32_t calendar, std::int32_t number,
             std::uint8_t ticked)
{
    return le32(resource) + le32(contribution) + le32(calendar) + le32(number) + Bytes{ticked, 0, 0, 0};
}

// The order of the lines matters, because the tests name records by the identifiers they receive:
// the first curriculum is 52, the second 104, the first contribution 20. A line inserted before
// another of its table shifts the numbers expected below.
const char* const kSeed = "coursetype name=Aucun kind=0\n"
                          "coursetype name=Cours kind=1\n"
                          "coursetype name=TD kind=2\n"
                          "coursetype name=Option kind=3\n"
                          "subject code=MATHS label=Maths\n"
                          "subject code=ANG label=Anglais\n"
                          "curriculum label=CAP code=CAP\n"
                          "curriculum label=BAC code=BAC\n"
                          "module label=Hygiene code=HYG\n"
                          "module label=Gestion code=GES\n"
                          "curriculum-module curriculum=CAP module=HYG\n"
                          "calendar name=Semestres\n"
                          "resource kind=diploma code=CAP1 name=CAP1\n"
                          "contribution subject=228 element=52 type=84 duration=300\n"
                          "periodcontribution resource=560 contribution=20 calendar=131 period=2 ticked=1\n";

} // namespace

TEST(LoopbackContributions, SeedLinesGiveTheirNetworkRecords)
{
    loopback::Seed s;
    std::string error;
    // The two added lines become contribution 40 and relation 40, after the 20 of kSeed, and leave
    // out the type and the calendar to show that these fields are then 0.
    ASSERT_TRUE(loopback::parseSeed(std::string(kSeed) + "contribution subject=456 kind=2 element=104 duration=150\n"
                                                         "periodcontribution resource=560 contribution=40 period=3\n",
                                    s, error))
        << error;
    const loopback::Store store(s);
    EXPECT_EQ(*store.find(32, 20), contribution(300, 228, 0, 52, 84));
    EXPECT_EQ(*store.find(32, 40), contribution(150, 456, 2, 104, 0));
    EXPECT_EQ(*store.find(41, 20), period(560, 20, 131, 2, 1));
    EXPECT_EQ(*store.find(41, 40), period(560, 40, 0, 0, 0)) << "no period without calendar";

    // Each text is parsed by itself, without kSeed, and has to fail with a message containing the
    // fragment given in what.
    const struct {
        const char* text;
        const char* what;
    } bad[] = {
        {"contribution element=52 duration=1\n", "missing subject"},
        {"contribution subject=228 kind=1 element=560 duration=1\n", "curriculum or a module"},
        {"contribution subject=228 kind=3 element=52 duration=1\n", "kind"},
        {"periodcontribution resource=560\n", "missing contribution"},
        {"periodcontribution resource=560 contribution=20 ticked=2\n", "ticked"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(loopback::parseSeed(b.text, s, error)) << b.text;
        EXPECT_NE(error.find(b.what), std::string::npos) << error;
    }
}

TEST(LoopbackContributions, RequestsChangeTheStoreAndPushTheirOrders)
{
    loopback::Seed seed;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed(kSeed, seed, error)) << error;
    // Course types 28 "Aucun", 56 "Cours", 84 "TD", 112 "Option"; subjects
    // 228, 456; curricula CAP 52, BAC 104; modules HYG 52 (in CAP), GES 104;
    // diploma 560; contribution 20 (CAP, MATHS, TD, 3 h); its period
    // relation 20.
    loopback::Store store(seed);
    // The cases run in order on one store, so each depends on those before it. Contribution 20
    // starts at 300, and adding 200 for the same subject, type and curriculum makes it 500 instead
    // of creating a record. Identifiers are not reused: relation 40 is deleted, yet the next one
    // is 60. Moving or removing a case changes the identifiers and orders expected after it.
    const struct {
        const char* what;
        // The value is the identifier of the record for a change or a single deletion. Additions
        // and deletions by resource, contribution, subject or module leave it 0 and put what they
        // need in the data.
        std::uint32_t code, value;
        Bytes data;
        std::uint8_t result;
        // Additions answer the identifier of the record they created or updated, so "ticked again"
        // answers 40 like "ticked". Changes, deletions and refusals answer nothing.
        Bytes answer;
        // The sequence counts: dependent records are deleted first, as when contribution 80 goes
        // before curriculum 104, or relation 20 before the change to contribution 20. Refused
        // requests push no order.
        std::vector<Bytes> orders;
    } cases[] = {
        {"3 h + 2 h", 0x80160100, 0, addition(200, 228, 84, 52, 0), 1, le32(20),
         {order(1, 32, 20, contribution(500, 228, 0, 52, 84))}},
        {"nothing to add", 0x80160100, 0, addition(0, 228, 84, 52, 0), 0, {}, {}},
        {"CAP's pair to its module", 0x80160100, 0, addition(100, 228, 84, 52, 2), 0, {}, {}},
        {"another course type", 0x80160100, 0, addition(100, 228, 56, 52, 2), 1, le32(40),
         {order(0, 32, 40, contribution(100, 228, 2, 52, 56))}},
        {"no such subject", 0x80160100, 0, addition(100, 999, 0, 104, 2), 0, {}, {}},
        {"a resource", 0x80160100, 0, addition(100, 228, 0, 560, 1), 0, {}, {}},
        {"no such course type", 0x80160100, 0, addition(100, 228, 99, 104, 2), 0, {}, {}},
        {"duration changed", 0x80160200, 40, contribution(150, 228, 2, 52, 56), 1, {},
         {order(1, 32, 40, contribution(150, 228, 2, 52, 56))}},
        {"changed into CAP's pair", 0x80160200, 40, contribution(150, 228, 2, 52, 84), 0, {}, {}},
        {"a type of another kind takes the period relations", 0x80160200, 20,
         contribution(500, 228, 0, 52, 112), 1, {},
         {order(2, 41, 20), order(1, 32, 20, contribution(500, 228, 0, 52, 112))}},
        {"ticked", 0x80360101, 0, period(560, 20, 0, 0, 1), 1, le32(40),
         {order(0, 41, 40, period(560, 20, 0, 0, 1))}},
        {"ticked again", 0x80360101, 0, period(560, 20, 0, 0, 0), 1, le32(40),
         {order(1, 41, 40, period(560, 20, 0, 0, 0))}},
        {"no such resource", 0x80360101, 0, period(999, 20, 0, 0, 1), 0, {}, {}},
        {"relations of a contribution", 0x80360302, 0, le32(20), 1, {}, {order(2, 41, 40)}},
        {"ticked anew", 0x80360101, 0, period(560, 40, 0, 0, 1), 1, le32(60),
         {order(0, 41, 60, period(560, 40, 0, 0, 1))}},
        {"relations of a resource", 0x80360301, 0, le32(560), 1, {}, {order(2, 41, 60)}},
        {"no such relation", 0x80360300, 60, {}, 0, {}, {}},
        {"contributions of a module", 0x80160303, 0, Bytes{2, 0, 0, 0} + le32(52), 1, {}, {order(2, 32, 40)}},
        {"to another module", 0x80160100, 0, addition(100, 456, 0, 104, 2), 1, le32(60),
         {order(0, 32, 60, contribution(100, 456, 2, 104, 0))}},
        {"contributions of a subject", 0x80160302, 0, le32(456), 1, {}, {order(2, 32, 60)}},
        {"to BAC", 0x80160100, 0, addition(100, 456, 0, 104, 0), 1, le32(80),
         {order(0, 32, 80, contribution(100, 456, 0, 104, 0))}},
        {"a curriculum deleted with its contributions", 0x80100300, 104, {}, 1, {},
         {order(2, 32, 80), order(2, 13, 104)}},
        {"one contribution", 0x80160300, 20, {}, 1, {}, {order(2, 32, 20)}},
        {"no such contribution", 0x80160300, 20, {}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts false, so that the check below proves applyTableRequest recognised the code. A
        // refused request is still a known one.
        bool known = false;
        const loopback::RequestResult r =
            loopback::applyTableRequest(store, loopback::Request{1, c.code, c.value, c.data}, known);
        EXPECT_TRUE(known);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.orders, c.orders);
    }
    // The last cases leave nothing behind. Deleting the contributions of module 52 took 40 but
    // spared 20, whose element is also 52 but a curriculum, so 20 had to be deleted by its own
    // request.
    EXPECT_TRUE(store.records(32).empty());
    EXPECT_TRUE(store.records(41).empty());
}

// The sample's contributions name live records.
TEST(LoopbackContributions, DemoSeedContributions)
{
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::loadSeed((qztest::sourceDir() / "tools/loopback/demo.seed").string(), s, error)) << error;
    const loopback::Store store(s);
    EXPECT_EQ(store.records(32).size(), 4u);
    EXPECT_EQ(store.records(41).size(), 2u);
    for (const auto& [id, r] : store.records(32)) {
        EXPECT_NE(store.find(11, LireI32(r.data() + 4)), nullptr) << id;
        // Curricula and modules are numbered separately and both have a 52, so the kind at byte 8
        // decides which table the element is looked up in: 13 for kind 0, otherwise 14.
        EXPECT_NE(store.find(r[8] == 0 ? 13 : 14, LireI32(r.data() + 12)), nullptr) << id;
        const std::int32_t type = LireI32(r.data() + 16);
        // A type of 0 means that the contribution has none, so only other values must name a
        // record.
        EXPECT_TRUE(type == 0 || store.find(10, type)) << id;
    }
    for (const auto& [id, r] : store.records(41)) {
        const loopback::Store::Bytes* resource = store.find(18, LireI32(r.data()));
        ASSERT_NE(resource, nullptr) << id;
        EXPECT_NE(store.find(32, LireI32(r.data() + 4)), nullptr) << id;
        const std::int32_t calendar = LireI32(r.data() + 8);
        // As with the type, 0 stands for no calendar and is not looked up.
        EXPECT_TRUE(calendar == 0 || store.find(2, calendar)) << id;
    }
}
