// The loopback data server's store: the records found by the value of a
// field, through the indexes kept in step with every change or by a walk.
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = loopback::Store::Bytes;
using Ids = std::vector<std::int32_t>;

constexpr int kCourses = 27, kParents = 29, kSubjectRelations = 12, kSubjects = 11;
constexpr std::size_t kSubjectAt = 27;

Bytes course(std::int32_t subject)
{
    Bytes r(static_cast<std::size_t>(loopback::Store::recordSize(kCourses)), 0);
    PoserI32(r.data() + kSubjectAt, subject);
    return r;
}

Bytes pair(std::int32_t a, std::int32_t b)
{
    Bytes r(8, 0);
    PoserI32(r.data(), a);
    PoserI32(r.data() + 4, b);
    return r;
}

// What a walk of the table finds: what the index must answer.
Ids walked(const loopback::Store& store, int slot, std::size_t offset, std::int32_t value)
{
    Ids ids;
    for (const auto& [id, r] : store.records(slot))
        if (LireI32(r.data() + offset) == value)
            ids.push_back(id);
    return ids;
}

TEST(LoopbackStore, TheFieldsTheCascadesFollowAreIndexedOthersWalked)
{
    EXPECT_TRUE(loopback::Store::indexed(kCourses, kSubjectAt));
    EXPECT_TRUE(loopback::Store::indexed(kParents, 0));
    EXPECT_TRUE(loopback::Store::indexed(kParents, 4));
    EXPECT_TRUE(loopback::Store::indexed(kSubjectRelations, 4));
    EXPECT_FALSE(loopback::Store::indexed(kSubjects, 0));
    EXPECT_FALSE(loopback::Store::indexed(-1, 0));
    EXPECT_TRUE(loopback::Store().withField(-1, 0, 0).empty());
    EXPECT_TRUE(loopback::Store().withField(kCourses, kSubjectAt, 7).empty());
}

// Every change keeps the index in step: after each step of the table, the
// courses of each subject are those a walk finds, in increasing order.
TEST(LoopbackStore, AnIndexFollowsCreationsChangesRemovalsAndAWholeImage)
{
    loopback::Store store;
    const std::int32_t size = loopback::Store::recordSize(kCourses);
    const std::int32_t a = store.create(kCourses, course(11));
    const std::int32_t b = store.create(kCourses, course(22));
    const std::int32_t c = store.create(kCourses, course(11));
    const std::int32_t d = store.create(kCourses, course(-5));
    struct Step {
        const char* what;
        std::function<void()> change;
        Ids of11, of22;
    };
    const std::vector<Step> steps = {
        {"created", [] {}, {a, c}, {b}},
        {"moved to another subject", [&] { store.modify(kCourses, a, course(22)); }, {c}, {a, b}},
        {"changed, same subject", [&] { store.modify(kCourses, b, course(22)); }, {c}, {a, b}},
        {"removed", [&] { store.remove(kCourses, b); }, {c}, {a}},
        {"a removal of nothing", [&] { store.remove(kCourses, b); }, {c}, {a}},
        {"a change of nothing", [&] { store.modify(kCourses, b, course(11)); }, {c}, {a}},
        {"a whole image",
         [&] {
             Bytes image(static_cast<std::size_t>(size) * 4, 0xFF);
             const Bytes x = course(22), y = course(11);
             std::copy(x.begin(), x.end(), image.begin() + size);     // a
             std::copy(y.begin(), y.end(), image.begin() + 3 * size); // c
             ASSERT_TRUE(store.replaceImage(kCourses, image));
         },
         {3 * size},
         {size}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(store.withField(kCourses, kSubjectAt, 11), s.of11) << s.what;
        EXPECT_EQ(store.withField(kCourses, kSubjectAt, 22), s.of22) << s.what;
        for (std::int32_t subject : {11, 22, -5, 0})
            EXPECT_EQ(store.withField(kCourses, kSubjectAt, subject), walked(store, kCourses, kSubjectAt, subject))
                << s.what << ", subject " << subject;
    }
    EXPECT_EQ(d, 4 * size);
    EXPECT_TRUE(store.withField(kCourses, kSubjectAt, -5).empty()) << "gone with the image";

    // A copy of the store has its own indexes.
    loopback::Store copy = store;
    copy.remove(kCourses, 3 * size);
    EXPECT_TRUE(copy.withField(kCourses, kSubjectAt, 11).empty());
    EXPECT_EQ(store.withField(kCourses, kSubjectAt, 11), Ids{3 * size});
}

// Two indexes of one table (a relation's two ends), and a field without an
// index, found the same way.
TEST(LoopbackStore, BothEndsOfARelationAndAFieldWithoutIndex)
{
    loopback::Store store;
    const std::int32_t ab = store.create(kSubjectRelations, pair(1, 2));
    const std::int32_t ba = store.create(kSubjectRelations, pair(2, 1));
    const std::int32_t aa = store.create(kSubjectRelations, pair(1, 1));
    EXPECT_EQ(store.withField(kSubjectRelations, 0, 1), (Ids{ab, aa}));
    EXPECT_EQ(store.withField(kSubjectRelations, 4, 1), (Ids{ba, aa}));
    EXPECT_EQ(store.withField(kSubjectRelations, 0, 2), Ids{ba});
    Bytes s(static_cast<std::size_t>(loopback::Store::recordSize(kSubjects)), 0);
    PoserI32(s.data() + 224, 9);
    const std::int32_t subject = store.create(kSubjects, s);
    EXPECT_EQ(store.withField(kSubjects, 224, 9), Ids{subject});
    EXPECT_TRUE(store.withField(kSubjects, 224, 8).empty());
}

} // namespace
