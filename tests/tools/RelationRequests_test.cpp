// The loopback data server's relations of resources: seed lines, the
// requests of resource relations, course relations and labels, and the
// orders they push.
#include "tools/loopback/RelationRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using loopback::kCourseRelations;
using loopback::kResourceRelations;

Bytes le32(std::int32_t v)
{
    Bytes b(4);
    PoserI32(b.data(), v);
    return b;
}

// The left operand is taken by value, so a chain such as le32(1120) + le32(1680) + le32(0) grows
// one temporary into a twelve-byte record and leaves named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bit k of the seven bytes stands for week k: 0xFE leaves bit 0 out and 0x1F ends at bit 52,
// giving weeks 1 to 52. In kFirstHalf the fourth byte is 0x07, bits 24 to 26, so the set stops at
// week 26.
const Bytes kYear = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
const Bytes kFirstHalf = {0xFE, 0xFF, 0xFF, 0x07, 0, 0, 0};

// Resources 560 G1 (grouping), 1120 TLE (diploma of 25), 1680 TD1, 2240 SCI
// (3 rooms), 2800 S101, 3360 DUR; TLE's marker and (TLE, TD1); course 102
// over the first half of the year, course 204 mobile over the year.
loopback::Store store()
{
    // Identifiers follow from the order of the lines: the TD is the third resource, so 3 x 560 =
    // 1680. Having no code, it is named by bid= in its relation. Adding or moving a line here
    // shifts the identifiers written out in the tests.
    loopback::Seed s;
    std::string error;
    EXPECT_TRUE(loopback::parseSeed("resource kind=grouping code=G1 name=G1\n"
                                    "resource kind=diploma code=TLE name=Terminale count=25\n"
                                    "resource kind=td code= name=\n"
                                    "resource kind=room code=SCI name=Sciences rooms=3\n"
                                    "resource kind=room code=S101 name=S101\n"
                                    "resource kind=teacher code=DUR name=DURAND\n"
                                    "resourcerelation a=TLE b=TLE\n"
                                    "resourcerelation a=TLE bid=1680\n"
                                    "course weeks=1-26\n"
                                    "course weeks=1-52\n"
                                    "courserelation resource=DUR course=102 weeks=1-26\n"
                                    "classlabel resource=TLE label=\"Terminale g\xC3\xA9n\xC3\xA9rale\"\n",
                                    s, error))
        << error;
    loopback::Store st(s);
    // The record is copied, edited and handed back whole through modify, so its other bytes stay
    // as the seed wrote them.
    Bytes course = *st.find(27, 204);
    course[16] = 1; // mobile
    st.modify(27, 204, course);
    return st;
}

loopback::RequestResult apply(loopback::Store& st, std::uint32_t code, std::int32_t value, const Bytes& data)
{
    // Starting from false, the flag has to be set by the dispatcher, so an unhandled request code
    // fails here and is not mistaken for a refusal.
    bool known = false;
    const auto r = loopback::applyTableRequest(st, loopback::Request{1, code, static_cast<std::uint32_t>(value), data},
                                               known);
    EXPECT_TRUE(known);
    return r;
}

std::int32_t computed(const loopback::Store& st, std::int32_t resource)
{
    // The pointer from find is not checked, so the resource must exist in the store.
    return LireI32(st.find(18, resource)->data() + 144);
}

} // namespace

TEST(LoopbackRelations, SeedLinesNameResourcesByCode)
{
    const loopback::Store st = store();
    EXPECT_EQ(*st.find(kResourceRelations, 12), le32(1120) + le32(1120) + le32(0));
    EXPECT_EQ(*st.find(kResourceRelations, 24), le32(1120) + le32(1680) + le32(0));
    // The stored order is resource, course, seven bytes of weeks and a last byte 0: sixteen bytes,
    // which is also the first relation's identifier.
    EXPECT_EQ(*st.find(kCourseRelations, 16), le32(3360) + le32(102) + kFirstHalf + Bytes{0});
    const Bytes& label = *st.find(loopback::kClassLabels, 80);
    EXPECT_EQ(LireI32(label.data()), 1120);
    // The label follows the four bytes of its resource. The seed text gives each é as the two
    // bytes C3 A9, and the record holds the single byte E9.
    EXPECT_EQ(LireChaineCourte(label.data() + 4, 73), "Terminale g\xE9n\xE9rale");
    loopback::Seed s;
    std::string error;
    EXPECT_FALSE(loopback::parseSeed("resourcerelation a=X b=X\n", s, error));
    EXPECT_NE(error.find("no resource of code X"), std::string::npos) << error;
    // The single resource of this text is the first one and gets 560, so 1120 names nothing.
    EXPECT_FALSE(loopback::parseSeed("resource kind=teacher code=DUR name=DURAND\n"
                                     "courserelation resourceid=1120 course=102\n",
                                     s, error));
    EXPECT_NE(error.find("no resource of identifier 1120"), std::string::npos) << error;
}

TEST(LoopbackRelations, ResourceRelationsAndTheGroupingsCount)
{
    loopback::Store st = store();
    Bytes g1 = *st.find(18, 560);
    // A known count of 40 is set by hand, so that adding the diploma's 25 gives 65 and removing
    // the relation gives 40 again.
    PoserI32(g1.data() + 144, 40);
    st.modify(18, 560, g1);
    EXPECT_EQ(apply(st, 0x80140100u, 0, le32(1680) + le32(1120) + le32(0)).result, 0) << "(TD, diploma)";
    EXPECT_EQ(apply(st, 0x80140100u, 0, le32(1120) + le32(1680) + le32(0)).result, 0) << "the pair exists";
    EXPECT_EQ(apply(st, 0x80140100u, 0, le32(560) + le32(99) + le32(0)).result, 0) << "no resource";
    const auto made = apply(st, 0x80140100u, 0, le32(560) + le32(1120) + le32(0));
    ASSERT_EQ(made.result, 1);
    // The seed's two relations hold 12 and 24, and the refused requests used up no identifier, so
    // this one gets 36.
    EXPECT_EQ(made.answer, le32(36));
    EXPECT_EQ(computed(st, 560), 65);
    ASSERT_EQ(made.orders.size(), 2u) << "the grouping, then the relation";
    EXPECT_EQ(made.orders[1], loopback::modificationOrder(0, kResourceRelations, 36, le32(560) + le32(1120) + le32(0)));
    EXPECT_EQ(apply(st, 0x80140300u, 36, {}).result, 1);
    EXPECT_EQ(computed(st, 560), 40);
    // The same pair made again gets 48, not the deleted 36, hence the value of the deletion below.
    apply(st, 0x80140100u, 0, le32(560) + le32(1120) + le32(0));
    // The count is lowered behind the relation's back: taking 25 from 10 would give -15, and the
    // result stops at 0.
    PoserI32(g1.data() + 144, 10);
    st.modify(18, 560, g1);
    apply(st, 0x80140300u, 48, {});
    EXPECT_EQ(computed(st, 560), 0) << "never below 0";

    // Every relation of the TD but those of its diploma; then all of them.
    apply(st, 0x80140100u, 0, le32(560) + le32(1680) + le32(0));
    // With the byte at 1, (560, 1680) goes and the diploma's (1120, 1680) stays, leaving it and
    // the marker (1120, 1120). With the byte at 0 further down, both go, since each names 1120.
    EXPECT_EQ(apply(st, 0x80140303u, 1680, {1}).result, 1);
    EXPECT_EQ(st.records(kResourceRelations).size(), 2u);
    EXPECT_EQ(apply(st, 0x80140303u, 1120, {1}).result, 1) << "a diploma keeps its relations";
    EXPECT_EQ(st.records(kResourceRelations).size(), 2u);
    EXPECT_EQ(apply(st, 0x80140303u, 1120, {0}).result, 1);
    EXPECT_TRUE(st.records(kResourceRelations).empty());
}

TEST(LoopbackRelations, CourseRelationsFollowTheCoursesWeeks)
{
    loopback::Store st = store();
    // The request names the course before the resource, the reverse of the stored record, and ends
    // with nine zero bytes after the weeks.
    const auto add = [&](std::int32_t course, std::int32_t resource, const Bytes& weeks) {
        return apply(st, 0x801A0100u, 0, le32(course) + le32(resource) + weeks + Bytes(9, 0));
    };
    EXPECT_EQ(add(102, 3360, kYear).result, 0) << "the teacher is in the course";
    const auto first = add(102, 2240, kYear);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(*st.find(kCourseRelations, 32), le32(2240) + le32(102) + kFirstHalf + Bytes{0}) << "cut to the course";
    EXPECT_EQ(add(102, 2240, kYear).result, 1) << "a group of 3 rooms, twice";
    EXPECT_EQ(add(102, 2800, kYear).result, 1);
    EXPECT_EQ(add(102, 2800, kYear).result, 0) << "a room of one room, once";
    EXPECT_EQ(add(204, 2800, kYear).result, 1);
    // In the fourth byte 0xF8 sets bits 27 to 31, so these weeks 27 to 52 share none with course
    // 102.
    const Bytes secondHalf = {0, 0, 0, 0xF8, 0xFF, 0xFF, 0x1F};
    EXPECT_EQ(add(102, 1120, secondHalf).result, 0) << "outside the course's weeks";
    EXPECT_EQ(apply(st, 0x801A0200u, 16, secondHalf).result, 1);
    EXPECT_FALSE(st.find(kCourseRelations, 16)) << "the teacher's new weeks are outside: removed";

    // Duplication: the room group's relations go to the mobile course over
    // the weeks given, the room there goes.
    EXPECT_EQ(apply(st, 0x801A0102u, 0, le32(102) + le32(204) + kYear + Bytes{0}).result, 1);
    int groups = 0, rooms = 0;
    // Anything other than 2240 counts as a room. That works because the teacher's relation to
    // course 102 was removed above, before the duplication.
    for (const auto& [id, r] : st.records(kCourseRelations))
        if (LireI32(r.data() + 4) == 204)
            (LireI32(r.data()) == 2240 ? groups : rooms) += 1;
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(rooms, 1) << "S101 is in both";
    // Relations 32 and 48 both link 2240 to course 102; the check is on the lower identifier.
    EXPECT_EQ(apply(st, 0x801A0500u, 0, le32(102) + le32(2240) + kYear + kYear + Bytes{0, 0}).result, 1);
    EXPECT_FALSE(st.find(kCourseRelations, 32)) << "the first relation of the pair";
    EXPECT_EQ(apply(st, 0x801A0302u, 204, {0}).result, 1);
    EXPECT_EQ(apply(st, 0x801A0300u, 999, {0}).result, 0);
}

TEST(LoopbackRelations, ALabelPerResource)
{
    loopback::Store st = store();
    // The request puts the text first and the resource at byte 76, whereas the stored label begins
    // with the resource.
    const auto assign = [&](std::uint32_t code, std::int32_t resource, const std::string& text) {
        Bytes data(80, 0);
        PoserChaineCourte(data.data(), text, 73);
        PoserI32(data.data() + 76, resource);
        return apply(st, code, 0, data);
    };
    const auto rewritten = assign(0x80170100u, 1120, "TG");
    ASSERT_EQ(rewritten.result, 1);
    ASSERT_EQ(rewritten.orders.size(), 1u);
    // TLE has a label from the seed, so the order's first byte is 1, a change to an existing
    // record.
    EXPECT_EQ(rewritten.orders[0][0], 1) << "the diploma's label rewritten";
    EXPECT_EQ(assign(0x802C0100u, 2800, "Salle de chimie").result, 1);
    EXPECT_EQ(st.records(loopback::kRoomLabels).size(), 1u);
    EXPECT_EQ(assign(0x802C0100u, 99, "X").result, 0);
    EXPECT_EQ(apply(st, 0x802C0300u, 2800, {}).result, 1);
    // The first deletion took the label, so the repeat finds nothing and is refused.
    EXPECT_EQ(apply(st, 0x802C0300u, 2800, {}).result, 0);
    EXPECT_EQ(apply(st, 0x80170300u, 1120, {}).result, 1);
    EXPECT_TRUE(st.records(loopback::kClassLabels).empty());
}
