// The loopback data server keeps a curriculum that a diploma, TD or option
// follows: its deletion is refused and changes nothing; once nothing
// follows it, it goes with what names it.
#include "tools/loopback/CurriculumRequests.h"
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
namespace curriculum_requests_test {

constexpr int kCurricula = 13, kResources = 18, kFamilies = 8, kSubFamilies = 9, kFamilyRelations = 20;

loopback::Store::Bytes resource(std::uint8_t kind, std::int32_t at188)
{
    loopback::Store::Bytes r(560, 0);
    r[180] = kind;
    PoserI32(r.data() + 188, at188);
    return r;
}

loopback::RequestResult deleteCurriculum(loopback::Store& store, std::int32_t id)
{
    bool handled = false;
    const loopback::RequestResult r =
        loopback::applyCurriculumRequest(store, {0, 0x80100300u, static_cast<std::uint32_t>(id), {}}, handled);
    EXPECT_TRUE(handled);
    return r;
}

} // namespace curriculum_requests_test
} // namespace

TEST(LoopbackCurricula, ACurriculumFollowedByADiplomaTDOrOptionIsKept)
{
    using namespace curriculum_requests_test;
    for (const std::uint8_t kind : {2, 3, 4}) {
        SCOPED_TRACE(int(kind));
        loopback::Store store;
        const std::int32_t cap = store.create(kCurricula, loopback::Store::Bytes(52, 0));
        const std::int32_t suivi = store.create(kResources, resource(kind, cap));
        // A teacher's word at 188 is a value of his, not a curriculum.
        store.create(kResources, resource(0, cap));
        const std::uint64_t version = store.version();

        const loopback::RequestResult refus = deleteCurriculum(store, cap);
        EXPECT_EQ(refus.result, 0);
        EXPECT_TRUE(refus.orders.empty());
        EXPECT_EQ(store.version(), version) << "nothing changed";

        // Once the resource follows none, the curriculum goes with its
        // family relation.
        ASSERT_TRUE(store.modify(kResources, suivi, resource(kind, 0)));
        loopback::Store::Bytes famille(15, 0);
        famille[0] = 5;
        const std::int32_t f = store.create(kFamilies, famille);
        loopback::Store::Bytes rubrique(20, 0);
        PoserI32(rubrique.data(), f);
        const std::int32_t sf = store.create(kSubFamilies, rubrique);
        loopback::Store::Bytes relation(12, 0);
        PoserI32(relation.data(), cap);
        PoserI32(relation.data() + 4, f);
        PoserI32(relation.data() + 8, sf);
        const std::int32_t rel = store.create(kFamilyRelations, relation);

        const loopback::RequestResult r = deleteCurriculum(store, cap);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.orders, (std::vector<loopback::Store::Bytes>{loopback::modificationOrder(2, kFamilyRelations, rel),
                                                                 loopback::modificationOrder(2, kCurricula, cap)}));
        EXPECT_FALSE(store.find(kCurricula, cap));
        EXPECT_FALSE(store.find(kFamilyRelations, rel));
    }
}
