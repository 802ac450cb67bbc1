// The loopback data server's subjects and subject relations: the seed lines
// and the requests applied to the store, with the orders they push.
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"
#include "tools/loopback/SubjectRequests.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as in the records and requests: le32(912), 0x390, gives the bytes 90 03 00 00.
Bytes le32(std::uint32_t v)
{
    return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A short string is a length byte, the characters, then zeros up to n + 1 bytes: ss("PC", 16) is
// 2, 'P', 'C' and fourteen zeros. The length is that of s before any cut, so s must not be longer
// than n. It counts bytes, which is why accented letters are given here in their one-byte form.
Bytes ss(const std::string& s, std::size_t n)
{
    Bytes b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    b.resize(n + 1, 0);
    return b;
}

// The left side is taken by value, so a chain of + grows one temporary and leaves its named
// operands unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A pushed order is a kind byte, the table, the identifier, then the record if there is one. In
// the cases below kind 0 goes with a creation, 1 with a change and 2 with a deletion. A deletion
// carries no record and is 9 bytes long; a subject's creation is 9 + 228 = 237.
Bytes order(std::uint8_t kind, std::int32_t table, std::int32_t identifier, const Bytes& record = {})
{
    return Bytes{kind} + le32(static_cast<std::uint32_t>(table)) + le32(static_cast<std::uint32_t>(identifier)) +
           record;
}

// A subject's network record (228 bytes) as its layout gives it.
Bytes subject(const std::string& code, const std::string& label, std::uint32_t number,
              const std::string& external = "", const std::string& name = "", std::uint32_t coefficient = 0,
              std::uint32_t mhj = 0, std::uint32_t mhh = 0, const std::string& owner = "")
{
    // The pieces must add up to 228 bytes. Code starts at 0, external at 17, label at 98, name at
    // 129, coefficient at 200, mhj at 204, mhh at 208, owner at 218 and number at 224. A changed
    // width shifts whatever follows it, and the demo seed test reads the label at 98 directly.
    return ss(code, 16) + ss(external, 80) + ss(label, 30) + ss(name, 65) + Bytes{0} + le32(0xFF00000F) +
           le32(coefficient) + le32(mhj) + le32(mhh) + le32(0) + Bytes{1, 0} + ss(owner, 3) + Bytes{0, 0} +
           le32(number);
}

// Two identifiers make a relation record of 8 bytes, so the identifiers of table 12 go up by 8.
Bytes pair(std::int32_t a, std::int32_t b)
{
    return le32(static_cast<std::uint32_t>(a)) + le32(static_cast<std::uint32_t>(b));
}

// 17 + 31 + 1 = 49 bytes. The case of the wrong size adds a single byte to this.
Bytes creation(const std::string& code, const std::string& label, std::uint8_t forced = 0)
{
    return ss(code, 16) + ss(label, 30) + Bytes{forced};
}

} // namespace

// Identifiers are byte offsets, multiples of the record size beginning at one whole record: the
// four subjects get 228, 456, 684 and 912 in the order of their lines.
TEST(LoopbackSubjects, SeedLinesGiveSubjectsAndTheirRelations)
{
    loopback::Seed s;
    std::string error;
    // The seed text is UTF-8 while the records hold one byte per character: C3 A9 here must come
    // out as E9 below.
    ASSERT_TRUE(loopback::parseSeed("subject code= label=\n"
                                    "subject code=MATHS label=\"Math\xC3\xA9matiques\" name=\"Math\xC3\xA9matiques\" "
                                    "identifier=M-01 coefficient=400 mhj=4 mhh=12 owner=ABC\n"
                                    "subject code=RDS label=\"R\xC3\xA9servation de salles\"\n"
                                    "subject code=ANG label=Anglais\n"
                                    "subjectlink a=MATHS b=ANG\n",
                                    s, error))
        << error;
    const loopback::Store store(s);
    ASSERT_EQ(store.records(11).size(), 4u);
    EXPECT_EQ(*store.find(11, 228), subject("", "", 1));
    EXPECT_EQ(*store.find(11, 456),
              subject("MATHS", "Math\xE9matiques", 2, "M-01", "Math\xE9matiques", 400, 4, 12, "ABC"));
    EXPECT_EQ(*store.find(11, 684), subject("RDS", "R\xE9servation de salles", 3));
    std::vector<Bytes> relations;
    for (const auto& [id, r] : store.records(12))
        relations.push_back(r);
    // The order matters, as records come by increasing identifier: first each subject's relation
    // with itself (8 and 16), then the two directions of the one link (24 and 32).
    const std::vector<Bytes> expected = {pair(456, 456), pair(912, 912), pair(456, 912), pair(912, 456)};
    EXPECT_EQ(relations, expected) << "the empty and room-booking subjects relate to nothing";

    // The first text fails although s was filled with MATHS and ANG above: a link finds only the
    // subjects of the text being parsed.
    const struct {
        const char* text;
        const char* what;
    } bad[] = {
        {"subjectlink a=MATHS b=ANG\n", "no subject of code MATHS"},
        {"subject code=ABCDEFGHIJKLMNOPQ label=X\n", "code longer than 16"},
        {"subject code=A label=X mhj=two\n", "bad number for mhj"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(loopback::parseSeed(b.text, s, error)) << b.text;
        EXPECT_NE(error.find(b.what), std::string::npos) << error;
    }
}

// The cases share one store and run in sequence, so each expects what the earlier ones left.
// Inserting, removing or moving one changes the identifiers, numbers and orders of those after it.
TEST(LoopbackSubjects, RequestsChangeTheStoreAndPushTheirOrders)
{
    loopback::Seed seed;
    std::string error;
    ASSERT_TRUE(loopback::parseSeed("subject code= label=\n"
                                    "subject code=MATHS label=Maths\n"
                                    "subject code=ANG label=Anglais\n",
                                    seed, error))
        << error;
    loopback::Store store(seed); // subjects 228, 456, 684; relations 8 (456, 456), 16 (684, 684)
    // The seed used numbers 1 to 3, so the first subject created gets 4 and the next, at 1140,
    // gets 5.
    const Bytes pc = subject("PC", "Physique-chimie", 4);
    const struct {
        const char* what;
        // The value names the record for a request about one record, such as 228 for the empty
        // subject; creations and requests on sets leave it 0 and put everything in the data.
        std::uint32_t code, value;
        // A set is a count followed by that many identifiers. A count of 3 with only 684 behind it
        // is refused whole, and 684 stays.
        Bytes data;
        // 1 when applied, 0 when refused. Code and label are refused only when both match another
        // subject, case aside: 912 may take the code "ang" while its label differs, but then not
        // the label "anglais lv1", since 684 has both. An external identifier is refused on its
        // own match.
        std::uint8_t result;
        // A creation answers the first identifier it made, 32 for the relations 32 and 40. The
        // deletion of a set answers a count and the identifiers that remain undeleted: 228 is the
        // empty subject and 5000 does not exist, hence 2, 228, 5000.
        Bytes answer;
        // Compared in sequence: a subject's relations go before the subject itself, so no order
        // leaves a relation pointing at a deleted subject. Deleting 456 pushes 8 and 40 only,
        // because 32 went in the case before.
        std::vector<Bytes> orders;
    } cases[] = {
        {"subject created with its relation", 0x800E0100, 0, creation("PC", "Physique-chimie"), 1, le32(912),
         {order(0, 11, 912, pc), order(0, 12, 24, pair(912, 912))}},
        {"label and code taken, case aside", 0x800E0100, 0, creation("pc", "PHYSIQUE-CHIMIE", 1), 0, {}, {}},
        {"room booking relates to nothing", 0x800E0100, 0, creation("", "R\xE9servation de salles"), 1, le32(1140),
         {order(0, 11, 1140, subject("", "R\xE9servation de salles", 5))}},
        {"creation of the wrong size", 0x800E0100, 0, creation("X", "X") + Bytes{0}, 0, {}, {}},
        {"relation in both directions", 0x800F0100, 0, pair(456, 684), 1, le32(32),
         {order(0, 12, 32, pair(456, 684)), order(0, 12, 40, pair(684, 456))}},
        {"relation that exists", 0x800F0100, 0, pair(456, 684), 0, {}, {}},
        {"relation with no subject", 0x800F0100, 0, pair(456, 9999), 0, {}, {}},
        {"one relation deleted", 0x800F0300, 32, {}, 1, {}, {order(2, 12, 32)}},
        {"the empty subject stays", 0x800E0300, 228, {}, 0, {}, {}},
        {"subject deleted after its relations", 0x800E0300, 456, {}, 1, {},
         {order(2, 12, 8), order(2, 12, 40), order(2, 11, 456)}},
        {"label changed", 0x800E0202, 684, ss("Anglais LV1", 30), 1, {},
         {order(1, 11, 684, subject("ANG", "Anglais LV1", 3))}},
        {"label and code of another", 0x800E0201, 912, ss("ang", 16), 1, {},
         {order(1, 11, 912, subject("ang", "Physique-chimie", 4))}},
        {"label and code of another, case aside", 0x800E0202, 912, ss("anglais lv1", 30), 0, {}, {}},
        {"external identifier", 0x800E020F, 684, ss("EXT-1", 80), 1, {},
         {order(1, 11, 684, subject("ANG", "Anglais LV1", 3, "EXT-1"))}},
        {"external identifier taken", 0x800E020F, 912, ss("ext-1", 80), 0, {}, {}},
        {"maximum per day", 0x800E0204, 912, le32(6), 1, {},
         {order(1, 11, 912, subject("ang", "Physique-chimie", 4, "", "", 0, 6))}},
        {"relations of a subject", 0x800F0302, 0, le32(912), 1, {}, {order(2, 12, 24)}},
        {"a set: what was not deleted comes back", 0x800E0302, 0, le32(3) + le32(912) + le32(228) + le32(5000), 1,
         le32(2) + le32(228) + le32(5000), {order(2, 11, 912)}},
        {"a set whose count passes its end", 0x800E0302, 0, le32(3) + le32(684), 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool known = false;
        const loopback::RequestResult r =
            loopback::applyTableRequest(store, loopback::Request{1, c.code, c.value, c.data}, known);
        // Refused requests must be known too: this tells that the code was recognised, not that
        // the request succeeded.
        EXPECT_TRUE(known);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.orders, c.orders);
    }
    // Three from the seed and two created, less 456 and 912, leaves 228, 684 and 1140.
    EXPECT_EQ(store.records(11).size(), 3u);
    EXPECT_EQ(store.records(12).size(), 1u) << "the relation of the other subject with itself";
}

// The sample that scripts/run serves: about a hundred subjects, each
// relation stored in both directions, every subject related to itself but
// the empty and room-booking ones.
TEST(LoopbackSubjects, DemoSeedSubjects)
{
    loopback::Seed s;
    std::string error;
    ASSERT_TRUE(loopback::loadSeed((qztest::sourceDir() / "tools/loopback/demo.seed").string(), s, error)) << error;
    const loopback::Store store(s);
    EXPECT_GE(store.records(11).size(), 100u);
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const auto& [id, r] : store.records(12)) {
        const std::int32_t a = LireI32(r.data()), b = LireI32(r.data() + 4);
        // Both ends must exist, or the relation would point at nothing.
        ASSERT_NE(store.find(11, a), nullptr);
        ASSERT_NE(store.find(11, b), nullptr);
        EXPECT_TRUE(pairs.emplace(a, b).second) << a << " " << b << " twice";
    }
    // A relation of a subject with itself is its own mirror, so it passes here and is checked by
    // the next loop.
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(pairs.count({b, a}), 1u) << a << " " << b;
    for (const auto& [id, r] : store.records(11)) {
        const std::string code = LireChaineCourte(r.data(), 16), label = LireChaineCourte(r.data() + 98, 30);
        // Checked both ways: a missing relation fails, and so does one that the rule excludes.
        EXPECT_EQ(pairs.count({id, id}), loopback::subjectRelatesToItself(code, label) ? 1u : 0u) << label;
    }
    EXPECT_EQ(*store.find(11, 228), subject("", "", 1)) << "the empty subject comes first";
}
