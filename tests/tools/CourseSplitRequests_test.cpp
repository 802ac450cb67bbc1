// The loopback data server's lesson-mode changes and splits of courses:
// what they change in the store, the orders they push, and the requests
// they refuse without changing anything.
#include "tools/loopback/CourseSplitRequests.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The store's slots for the four tables that a split can touch. A refusal is checked against these
// and no others.
constexpr int kMemos = 26, kCourses = 27, kCourseRelations = 28, kParents = 29;

Bytes le32(std::int32_t v)
{
    Bytes b(4);
    PoserI32(b.data(), v);
    return b;
}

// The left operand is taken by value, so chained sums build a new block and leave their operands
// unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Weeks first..last as 7 bytes.
Bytes weeks(int first, int last)
{
    // Week k is bit k % 8 of byte k / 8: week 10 is bit 2 of byte 1, and weeks 1..10 give FE 07.
    // Seven bytes hold bits 0 to 55, so last must not go beyond 55.
    Bytes b(7, 0);
    for (int k = first; k <= last; ++k)
        b[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
    return b;
}

// Copies the slice. The caller must make sure that offset + size stays inside the record.
Bytes at(const Bytes& b, std::size_t offset, std::size_t size)
{
    return Bytes(b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + size));
}

// Teacher 560 DUR; memo 3; course 102 placed at 4 over weeks 1..10 with
// memo 3 and DUR over its weeks.
loopback::Store store()
{
    // The ids used throughout come from the order of these lines: DUR is the first resource, 560,
    // and the course the first course, 102.
    loopback::Seed s;
    std::string error;
    EXPECT_TRUE(loopback::parseSeed("resource kind=teacher code=DUR name=DURAND\n"
                                    "memo number=3 text=\"Apporter les blouses\"\n"
                                    "course weeks=1-10 place=4 memo=3\n"
                                    "courserelation resource=DUR course=102 weeks=1-10\n",
                                    s, error))
        << error;
    return loopback::Store(s);
}

// known starts false, so each call also proves that the handler recognised the code, even when it
// refuses the request.
loopback::RequestResult apply(loopback::Store& st, std::uint32_t code, std::int32_t value, const Bytes& data)
{
    bool known = false;
    const auto r =
        loopback::applyCourseSplitRequest(st, loopback::Request{1, code, static_cast<std::uint32_t>(value), data},
                                          known);
    EXPECT_TRUE(known);
    return r;
}

// The block is 7 + 1 + 4 + 7 + 1 = 20 bytes: the weeks to separate, a zero, their count, a second
// week set and a zero. The weeks and the count are given separately, so a test can make them
// disagree.
Bytes split(int first, int last, std::int32_t count, const Bytes& second = Bytes(7, 0))
{
    return weeks(first, last) + Bytes{0} + le32(count) + second + Bytes{0};
}

using Tables = std::map<int, std::map<std::int32_t, Bytes>>;
// Takes full copies of the records, so two snapshots compare ids and bytes and a later change to
// the store does not alter an earlier one.
Tables tables(const loopback::Store& st)
{
    Tables t;
    for (int slot : {kMemos, kCourses, kCourseRelations, kParents})
        t[slot] = st.records(slot);
    return t;
}

// Changes a copy and puts it back through modify. The course must be in the store, since the
// result of find is used directly.
void setByte(loopback::Store& st, std::int32_t course, std::size_t offset, std::uint8_t value)
{
    Bytes c = *st.find(kCourses, course);
    c[offset] = value;
    st.modify(kCourses, course, c);
}

} // namespace

TEST(LoopbackCourseSplit, ASimpleCourseBecomesAParentOfTwoChildren)
{
    loopback::Store st = store();
    const auto r = apply(st, 0x80190402u, 102, split(3, 6, 4));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.answer.size(), 8u);
    // The separated course comes first in the answer, then the one with the remaining weeks.
    const std::int32_t separated = LireI32(r.answer.data()), remaining = LireI32(r.answer.data() + 4);
    EXPECT_EQ((*st.find(kCourses, 102))[0], 0) << "a parent";
    // The remaining weeks have a gap, so they are joined from two ranges: 1..2 is 06 00 and 7..10
    // is 80 07, together 86 07.
    Bytes rest = weeks(1, 2);
    for (std::size_t i = 0; i < 7; ++i)
        rest[i] = static_cast<std::uint8_t>(rest[i] | weeks(7, 10)[i]);
    // Keyed by memo number, so two entries at the end prove that the children do not share one
    // copy.
    std::map<std::uint32_t, bool> memos;
    for (const std::int32_t id : {separated, remaining}) {
        SCOPED_TRACE(id);
        const Bytes* c = st.find(kCourses, id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((*c)[0], 1) << "a child";
        EXPECT_EQ((*c)[1], 1) << "still placed";
        const Bytes w = id == separated ? weeks(3, 6) : rest;
        EXPECT_EQ(at(*c, 2, 7), w);
        EXPECT_EQ(at(*c, 9, 7), w) << "a fixed child's potential weeks are its weeks";
        // The 4 weeks asked for, and the 6 left: 1, 2 and 7 to 10.
        EXPECT_EQ(LireU16(c->data() + 23), id == separated ? 4 : 6);
        EXPECT_EQ(LireU16(c->data() + 19), 4) << "its place";
        EXPECT_EQ(LireI32(c->data() + 94), static_cast<std::int32_t>(0x80190402u));
        // Its own copy of the memo.
        const std::uint32_t memo = LireU32(c->data() + 74);
        EXPECT_NE(memo, 3u);
        memos[memo] = true;
        // A course names its memo by number while the table is keyed by id, hence the search. The
        // 21 bytes compared are the length byte and the 20 letters of the text, and the map's
        // first entry is the seeded memo, which has the lowest id.
        bool found = false;
        for (const auto& [memoId, m] : st.records(kMemos))
            if (LireU32(m.data() + 4) == memo)
                found = at(m, 8, 21) == at(st.records(kMemos).begin()->second, 8, 21);
        EXPECT_TRUE(found);
        // Related to the parent, with the teacher.
        bool linked = false;
        // A link holds the parent's id at 0 and the child's at 4.
        for (const auto& [link, p] : st.records(kParents))
            linked = linked || (LireI32(p.data()) == 102 && LireI32(p.data() + 4) == id);
        EXPECT_TRUE(linked);
        bool teacher = false;
        // A relation holds the resource at 0, the course at 4 and its weeks from 8.
        for (const auto& [relation, rel] : st.records(kCourseRelations))
            teacher = teacher || (LireI32(rel.data()) == 560 && LireI32(rel.data() + 4) == id);
        EXPECT_TRUE(teacher);
    }
    EXPECT_EQ(memos.size(), 2u);
    // The parent's change, then for each child its memo, the child, its
    // relation and its link to the parent.
    EXPECT_EQ(r.orders.size(), 9u);

    // Splitting a child: a third child with the remaining weeks, the child
    // keeps weeks 5..6 and its teacher only over them.
    const auto second = apply(st, 0x80190402u, separated, split(5, 6, 2));
    ASSERT_EQ(second.result, 1);
    // Splitting a child does not turn it into a parent. It keeps its id and its place under 102,
    // and one new course is made for the weeks it gives up.
    EXPECT_EQ(LireI32(second.answer.data()), separated);
    const std::int32_t third = LireI32(second.answer.data() + 4);
    EXPECT_EQ(at(*st.find(kCourses, separated), 2, 7), weeks(5, 6));
    EXPECT_EQ(LireU16(st.find(kCourses, separated)->data() + 23), 2);
    EXPECT_EQ(at(*st.find(kCourses, third), 2, 7), weeks(3, 4));
    EXPECT_EQ((*st.find(kCourses, third))[0], 1);
    // The first two children and the third one, all linked to 102 and none to the child that was
    // split.
    int links = 0;
    for (const auto& [id, p] : st.records(kParents))
        links += LireI32(p.data()) == 102;
    EXPECT_EQ(links, 3);
    // Looks at all of the child's relations, so one left behind with the old weeks 3..6 would fail
    // as well.
    for (const auto& [id, rel] : st.records(kCourseRelations)) {
        if (LireI32(rel.data() + 4) == separated) {
            EXPECT_EQ(at(rel, 8, 7), weeks(5, 6));
        }
    }
}

TEST(LoopbackCourseSplit, ASplitThatIsNotPossibleChangesNothing)
{
    loopback::Store st = store();
    const auto done = apply(st, 0x80190402u, 102, split(3, 6, 4));
    ASSERT_EQ(done.result, 1);
    // This child has the four weeks 3..6, the limits that the cases below are built around.
    const std::int32_t child = LireI32(done.answer.data());
    // Taken after the first split, so the refusals are compared with a store that already has a
    // parent and its children.
    const Tables before = tables(st);
    // The last two cases have an acceptable count and fail on their weeks: 20..30 share nothing
    // with 3..6, and 3..6 would leave nothing for the other course. A count of 4 fails for that
    // same reason, and 19 bytes is one short of a block.
    const struct {
        const char* name;
        std::int32_t course;
        Bytes data;
    } cases[] = {
        {"a short block", child, Bytes(19, 0)},
        {"no such course", 999, split(3, 4, 1)},
        {"a parent", 102, split(3, 4, 1)},
        {"no week", child, split(3, 4, 0)},
        {"as many weeks as the course has", child, split(3, 4, 4)},
        {"weeks the course does not have", child, split(20, 30, 2)},
        {"every week of the course", child, split(3, 6, 2)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto r = apply(st, 0x80190402u, k.course, k.data);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.orders.empty());
        EXPECT_EQ(tables(st), before);
    }
}

TEST(LoopbackCourseSplit, LessonModeChanges)
{
    loopback::Store st = store();
    // Variable place and mobile lessons at once: a placed course keeps its
    // weeks.
    auto r = apply(st, 0x8019021Bu, 102, {1, 1});
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.orders.size(), 1u);
    const Bytes* c = st.find(kCourses, 102);
    // Offset 16 tells whether the lessons are mobile and offset 18 holds the variable place. Mode
    // 1 sets 16 to 1, mode 0 clears it and leaves 18 at 1, and mode 2 sets 16 to 1 and 18 to 2.
    EXPECT_EQ((*c)[16], 1);
    EXPECT_EQ((*c)[18], 1);
    EXPECT_EQ(at(*c, 2, 7), weeks(1, 10));
    // Back to fixed lessons.
    ASSERT_EQ(apply(st, 0x80190214u, 102, {0}).result, 1);
    EXPECT_EQ((*st.find(kCourses, 102))[16], 0);
    EXPECT_EQ((*st.find(kCourses, 102))[18], 1);
    // Cumulable lessons, then the variable place cannot go: fixed lessons
    // are not allowed while the potential weeks are fewer than the lessons.
    ASSERT_EQ(apply(st, 0x80190214u, 102, {2}).result, 1);
    EXPECT_EQ((*st.find(kCourses, 102))[18], 2);
    EXPECT_EQ((*st.find(kCourses, 102))[16], 1);
    // The potential weeks, from offset 9, are cut to the eight weeks 1..8 directly in the store,
    // because the requests tried here do not set them.
    Bytes fewer = *st.find(kCourses, 102);
    std::copy_n(weeks(1, 8).begin(), 7, fewer.begin() + 9);
    st.modify(kCourses, 102, fewer);
    // Taken after that edit, so the edit itself does not count as a change made by a refused
    // request.
    const Tables before = tables(st);
    // Modes run from 0 to 2, so 3 is the first one out of range. 0x8019021B takes two bytes, place
    // then mode, while the other two codes take one, which makes {0, 0} too long for 0x80190207.
    const struct {
        const char* name;
        std::uint32_t code;
        std::int32_t course;
        Bytes data;
    } refused[] = {
        {"leaving cumulable lessons", 0x80190207u, 102, {0}},
        {"an unchanged variable place", 0x80190207u, 102, {1}},
        {"a mode out of range", 0x80190214u, 102, {3}},
        {"cumulable lessons without variable place", 0x8019021Bu, 102, {0, 2}},
        {"a long block", 0x80190207u, 102, {0, 0}},
        {"no such course", 0x80190214u, 999, {1}},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        const auto q = apply(st, k.code, k.course, k.data);
        EXPECT_EQ(q.result, 0);
        EXPECT_TRUE(q.orders.empty());
        EXPECT_EQ(tables(st), before);
    }
}

TEST(LoopbackCourseSplit, AParentsChildrenFollowItsLessonsAndAChildIsRefused)
{
    loopback::Store st = store();
    const auto done = apply(st, 0x80190402u, 102, split(3, 6, 4));
    ASSERT_EQ(done.result, 1);
    const std::int32_t child = LireI32(done.answer.data()), other = LireI32(done.answer.data() + 4);
    // The refusal on the child is compared with this state; the accepted changes to the parent
    // come after it.
    const Tables before = tables(st);
    EXPECT_EQ(apply(st, 0x80190207u, child, {1}).result, 0) << "a child's own lessons";
    EXPECT_EQ(tables(st), before);

    // The parent takes a variable place, then mobile lessons: so do its
    // children; the placed children keep their weeks, as does the parent.
    ASSERT_EQ(apply(st, 0x80190207u, 102, {1}).result, 1);
    const auto r = apply(st, 0x80190214u, 102, {1});
    ASSERT_EQ(r.result, 1);
    // One order for the parent and one for each of its two children.
    EXPECT_EQ(r.orders.size(), 3u);
    for (std::int32_t id : {102, child, other}) {
        SCOPED_TRACE(id);
        EXPECT_EQ((*st.find(kCourses, id))[16], 1);
        EXPECT_EQ((*st.find(kCourses, id))[18], 1);
    }
    EXPECT_EQ(at(*st.find(kCourses, child), 2, 7), weeks(3, 6));
    EXPECT_EQ(at(*st.find(kCourses, 102), 2, 7), weeks(1, 10));

    // An unplaced child loses its weeks when the parent turns mobile again.
    ASSERT_EQ(apply(st, 0x80190214u, 102, {0}).result, 1);
    // State 3 is unplaced. It is written directly into the store while the parent has fixed
    // lessons, so that the next change to mobile lessons meets one placed child and one unplaced
    // child.
    setByte(st, other, 1, 3);
    ASSERT_EQ(apply(st, 0x80190214u, 102, {1}).result, 1);
    EXPECT_EQ(at(*st.find(kCourses, other), 2, 7), Bytes(7, 0));
    // The parent's weeks are now those its children still have: 3..6 from the placed one and
    // nothing from the other. Weeks 1, 2 and 7 to 10 are gone from it.
    EXPECT_EQ(at(*st.find(kCourses, 102), 2, 7), weeks(3, 6)) << "the placed children's weeks";
}
