// The loopback data server's handling of the family tables' requests, on
// its store: each request's answer and the orders it pushes, in order.
#include "tools/loopback/Seed.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes le32(std::int32_t v)
{
    Bytes b(4);
    PoserI32(b.data(), v);
    return b;
}
// The buffer has the field's full size, length byte included, and starts at zero, so the bytes
// after the text compare equal in whole records.
Bytes ss(const std::string& s, std::size_t capacity)
{
    Bytes b(capacity + 1, 0);
    PoserChaineCourte(b.data(), s, capacity);
    return b;
}
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// One byte of kind and 14 of label make 15 bytes. The family ids in the tests, 15 and 30, are
// multiples of that size.
Bytes famille(std::uint8_t kind, const std::string& label)
{
    return Bytes{kind} + ss(label, 13);
}
// 4 + 14 + 2 = 20 bytes, so the headings get the ids 20, 40 and 60.
Bytes sousFamille(std::int32_t family, const std::string& name)
{
    return le32(family) + ss(name, 13) + Bytes{0, 0};
}
// Twelve bytes, giving the ids 12, 24 and 36. A creation request sends just the element and the
// heading; the family in the middle is taken from the heading.
Bytes relation(std::int32_t element, std::int32_t family, std::int32_t sub)
{
    return le32(element) + le32(family) + le32(sub);
}
// Kind 0 announces a creation and 1 a change, both with the full record. Kind 2 announces a
// deletion and goes without one.
Bytes order(std::uint8_t kind, std::int32_t table, std::int32_t id, const Bytes& record = {})
{
    return loopback::modificationOrder(kind, table, id, record);
}

} // namespace

TEST(LoopbackFamilyRequests, ChangesCascadesAndSetDeletions)
{
    // One store serves all the cases, so each builds on those before it. Moving, adding or
    // removing a case changes the ids and results of the later ones.
    loopback::Store store;
    // A label must be unique within its kind and a heading within its family, whatever the case of
    // the letters. An element may have one relation per family: 228 is refused under heading 60
    // because heading 20 already ties it to family 15, but accepted under 40, which belongs to
    // family 30. Rewriting family 30 as kind 1 is what later lets the deletion by kind remove
    // relation 24 and leave 12.
    const struct {
        const char* what;
        std::uint32_t code, value;
        Bytes data;
        std::uint8_t result;
        // A creation answers with the new id. The set deletion answers with a count and the ids it
        // did not find, here 1 and 999, and still succeeds for the others.
        Bytes answer;
        std::vector<Bytes> orders;
    } cases[] = {
        {"subject family", 0x800B0100, 0, famille(0, "Options"), 1, le32(15), {order(0, 8, 15, famille(0, "Options"))}},
        {"same label, same kind", 0x800B0100, 0, famille(0, "OPTIONS"), 0, {}, {}},
        {"same label, room kind", 0x800B0100, 0, famille(4, "Options"), 1, le32(30),
         {order(0, 8, 30, famille(4, "Options"))}},
        {"family of the wrong size", 0x800B0100, 0, Bytes(14, 0), 0, {}, {}},
        {"heading", 0x800C0100, 0, sousFamille(15, "Langues"), 1, le32(20),
         {order(0, 9, 20, sousFamille(15, "Langues"))}},
        {"heading of no family", 0x800C0100, 0, sousFamille(45, "Arts"), 0, {}, {}},
        {"heading name taken in the family", 0x800C0100, 0, sousFamille(15, "langues"), 0, {}, {}},
        {"same name in another family", 0x800C0100, 0, sousFamille(30, "Langues"), 1, le32(40),
         {order(0, 9, 40, sousFamille(30, "Langues"))}},
        {"second heading", 0x800C0100, 0, sousFamille(15, "Arts"), 1, le32(60),
         {order(0, 9, 60, sousFamille(15, "Arts"))}},
        {"relation", 0x80130100, 0, le32(228) + le32(20), 1, le32(12), {order(0, 20, 12, relation(228, 15, 20))}},
        {"same element, same family", 0x80130100, 0, le32(228) + le32(60), 0, {}, {}},
        {"same element, other family", 0x80130100, 0, le32(228) + le32(40), 1, le32(24),
         {order(0, 20, 24, relation(228, 30, 40))}},
        {"another element", 0x80130100, 0, le32(456) + le32(60), 1, le32(36),
         {order(0, 20, 36, relation(456, 15, 60))}},
        {"relation under no heading", 0x80130100, 0, le32(456) + le32(80), 0, {}, {}},
        {"family renamed", 0x800B0201, 15, ss("Choix", 13), 1, {}, {order(1, 8, 15, famille(0, "Choix"))}},
        {"family rewritten", 0x800B0200, 30, famille(1, "Equipes"), 1, {}, {order(1, 8, 30, famille(1, "Equipes"))}},
        {"heading renamed", 0x800C0201, 60, ss("Arts plast.", 13), 1, {},
         {order(1, 9, 60, sousFamille(15, "Arts plast."))}},
        {"heading renamed to a taken name", 0x800C0201, 60, ss("LANGUES", 13), 0, {}, {}},
        {"relations of element 228 in teacher families", 0x80130302, 0, Bytes{1, 0, 0, 0} + le32(228), 1, {},
         {order(2, 20, 24)}},
        {"heading deleted with its relations", 0x800C0300, 20, {}, 1, {}, {order(2, 20, 12), order(2, 9, 20)}},
        {"family set: one deleted with what hangs on it, one unknown", 0x800B0302, 0,
         le32(2) + le32(15) + le32(999), 1, le32(1) + le32(999), {order(2, 20, 36), order(2, 9, 60), order(2, 8, 15)}},
        {"set buffer of the wrong size", 0x800B0302, 0, le32(2) + le32(30), 0, {}, {}},
        {"deletion of no family", 0x800B0300, 15, {}, 0, {}, {}},
        {"default families", 0x800B0000, 0, {}, 1, {}, {}},
        {"rename of a relation", 0x80130201, 12, ss("X", 13), 0, {}, {}},
        {"code of none of the three tables' operations", 0x800B0400, 0, {}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool known = false;
        const loopback::RequestResult r =
            loopback::applyTableRequest(store, {1, c.code, c.value, c.data}, known);
        // A refused request still counts as known. The two exceptions are codes the handler does
        // not take at all, one of them being the rename of a relation.
        EXPECT_EQ(known, c.code != 0x800B0400 && c.code != 0x80130201);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.answer, c.answer);
        // The order of the list matters: what depends on a record is deleted before it. Deleting
        // family 15 gives relation 36, then heading 60, then the family.
        EXPECT_EQ(r.orders, c.orders);
    }
    // Family 30, rewritten but never deleted.
    EXPECT_EQ(store.records(8).size(), 1u);
    EXPECT_EQ(store.records(9).size(), 1u) << "the heading of the room family";
    // Relation 24 went with the deletion by kind, 12 with heading 20 and 36 with family 15.
    EXPECT_TRUE(store.records(20).empty());
}

TEST(LoopbackFamilyRequests, SeedLinesInTheirLayouts)
{
    loopback::Seed s;
    std::string error;
    // The seed text is UTF-8 and the record has one byte per letter, so C3 A9 becomes E9. The
    // literal is split before "c." because c is a hexadecimal digit and would otherwise be read as
    // part of the escape.
    ASSERT_TRUE(loopback::parseSeed("family kind=0 label=CFA\n"
                                    "family kind=4 label=\"Salles sp\xC3\xA9" "c.\"\n"
                                    "subfamily family=15 name=T1\n"
                                    "familyrelation element=228 family=15 subfamily=20\n",
                                    s, error))
        << error;
    // Asserted because the checks below index all four records.
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.records[0].slot, 8);
    EXPECT_EQ(s.records[0].record, famille(0, "CFA"));
    EXPECT_EQ(s.records[1].record, famille(4, "Salles sp\xE9" "c."));
    EXPECT_EQ(s.records[2].slot, 9);
    EXPECT_EQ(s.records[2].record, sousFamille(15, "T1"));
    EXPECT_EQ(s.records[3].slot, 20);
    EXPECT_EQ(s.records[3].record, relation(228, 15, 20));
    // Either a required key is missing, the kind is out of range, or the text is too long:
    // "Quatorze lettres" has 16 characters with its space, over the 13 that a label or a name can
    // hold.
    for (const char* line : {"family kind=7 label=X", "family label=X", "family kind=0 label=\"Quatorze lettres\"",
                             "subfamily name=T1", "subfamily family=15 name=\"Quatorze lettres\"",
                             "familyrelation element=228 family=15"}) {
        loopback::Seed t;
        EXPECT_FALSE(loopback::parseSeed(line, t, error)) << line;
    }
}
