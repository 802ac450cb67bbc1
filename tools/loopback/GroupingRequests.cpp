#include "tools/loopback/GroupingRequests.h"

#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/RelationRequests.h"

#include "messaging/Octets.h"

#include <algorithm>
#include <set>
#include <vector>

namespace loopback {

namespace {

constexpr std::uint32_t kAddComponent = 0x80230400u, kAddResourceToCourse = 0x80190501u,
                        kCreateRelation = 0x80140100u;
constexpr int kResources = 18, kCourses = 27;
constexpr std::size_t kKind = 180, kCourseKind = 0, kProtected = 69;
constexpr std::uint8_t kGrouping = 1, kDiploma = 2, kTD = 3, kOption = 4;

std::uint8_t kindOf(const Store& store, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    return r ? (*r)[kKind] : 0xFF;
}

// The B sides of the relations whose A side is `a` (its marker left out).
std::vector<std::int32_t> heldBy(const Store& store, std::int32_t a)
{
    std::vector<std::int32_t> b;
    for (const auto& [id, r] : store.records(kResourceRelations))
        if (LireI32(r.data()) == a && LireI32(r.data() + 4) != a)
            b.push_back(LireI32(r.data() + 4));
    return b;
}

// The A sides of the relations whose B side is `b` (its marker left out).
std::vector<std::int32_t> holding(const Store& store, std::int32_t b)
{
    std::vector<std::int32_t> a;
    for (const auto& [id, r] : store.records(kResourceRelations))
        if (LireI32(r.data() + 4) == b && LireI32(r.data()) != b)
            a.push_back(LireI32(r.data()));
    return a;
}

// The component and what it holds (a diploma's TD) against the grouping,
// the diplomas holding it and what it holds, a diploma's TD included.
bool inTheStructure(const Store& store, std::int32_t component, std::int32_t grouping)
{
    std::set<std::int32_t> set{component};
    if (kindOf(store, component) == kDiploma)
        for (std::int32_t b : heldBy(store, component))
            if (kindOf(store, b) == kTD)
                set.insert(b);
    if (set.count(grouping))
        return true;
    for (std::int32_t a : holding(store, grouping))
        if (kindOf(store, a) == kDiploma && set.count(a))
            return true;
    for (std::int32_t b : heldBy(store, grouping)) {
        if (set.count(b))
            return true;
        if (kindOf(store, b) == kDiploma)
            for (std::int32_t c : heldBy(store, b))
                if (set.count(c))
                    return true;
    }
    return false;
}

void take(const RequestResult& other, RequestResult& result)
{
    result.orders.insert(result.orders.end(), other.orders.begin(), other.orders.end());
}

} // namespace

RequestResult applyGroupingRequest(Store& store, const Request& r, const SeedGrid& grid, bool& known)
{
    RequestResult result;
    known = r.code == kAddComponent;
    if (!known || r.data.size() != 16)
        return result;
    const std::int32_t component = LireI32(r.data.data()), grouping = LireI32(r.data.data() + 4);
    const std::uint8_t kind = kindOf(store, component);
    if (component == grouping || kind < kDiploma || kind > kOption || kindOf(store, grouping) != kGrouping ||
        inTheStructure(store, component, grouping))
        return result;
    result.result = 1;
    Bytes pair(12, 0);
    PoserI32(pair.data(), grouping);
    PoserI32(pair.data() + 4, component);
    RequestResult relation;
    applyRelationRequest(store, {r.connection, kCreateRelation, 0, pair}, relation);
    take(relation, result);
    if (relation.result == 0)
        return result;
    // The grouping's courses, each once, but parent and protected ones.
    std::vector<std::int32_t> courses;
    for (const auto& [id, rel] : store.records(kCourseRelations))
        if (LireI32(rel.data()) == grouping)
            courses.push_back(LireI32(rel.data() + 4));
    std::sort(courses.begin(), courses.end());
    courses.erase(std::unique(courses.begin(), courses.end()), courses.end());
    Bytes join(20, 0);
    PoserI32(join.data(), component);
    const std::uint8_t year[7] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
    std::copy(std::begin(year), std::end(year), join.begin() + 4);
    join[16] = 1;
    for (std::int32_t c : courses) {
        const Bytes* course = store.find(kCourses, c);
        if (!course || (*course)[kCourseKind] == 0 || (*course)[kProtected] != 0)
            continue;
        bool courseKnown = false;
        take(applyCourseRequest(store, {r.connection, kAddResourceToCourse, static_cast<std::uint32_t>(c), join},
                                grid, courseKnown),
             result);
    }
    return result;
}

} // namespace loopback
