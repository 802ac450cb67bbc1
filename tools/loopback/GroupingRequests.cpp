#include "tools/loopback/GroupingRequests.h"

#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/RelationRequests.h"

#include "messaging/Octets.h"

#include <algorithm>
#include <set>
#include <vector>

namespace loopback {

namespace {
namespace grouping_requests {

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

// ---- The clash checks ---------------------------------------------------------------

constexpr std::size_t kCourseState = 1, kCourseWeeks = 2, kCoursePotential = 9, kPlaceAt = 19, kDuration = 21;
constexpr std::size_t kResourcePartition = 132, kPartitionNumber = 32, kPartitionDiploma = 36;

// Weeks 1..52 of a 7-byte week set as bits 1..52.
using Weeks = std::uint64_t;
constexpr Weeks kYear = ((Weeks{1} << 53) - 1) & ~Weeks{1};

Weeks weeksAt(const std::uint8_t* p)
{
    Weeks w = 0;
    for (int i = 0; i < 7; ++i)
        w |= Weeks{p[i]} << (8 * i);
    return w & kYear;
}

bool placedState(std::uint8_t state)
{
    return state == 1 || state == 2 || state == 5;
}

// The places of the week the placed courses of `resource` hold in `weeks`
// (the weeks each holds with the resource), each the identifier of its
// course there, 0 for a free place.
std::vector<std::int32_t> occupation(const Store& store, std::int32_t resource, Weeks weeks, const SeedGrid& grid)
{
    const int places = grid.placesPerDay * grid.days;
    std::vector<std::int32_t> words(static_cast<std::size_t>(places), 0);
    for (const auto& [id, rel] : store.records(kCourseRelations)) {
        if (LireI32(rel.data()) != resource)
            continue;
        const std::int32_t course = LireI32(rel.data() + 4);
        const Bytes* c = store.find(kCourses, course);
        if (!c || (*c)[kCourseKind] == 0 || !placedState((*c)[kCourseState]) ||
            (weeksAt(c->data() + kCourseWeeks) & weeksAt(rel.data() + 8) & weeks) == 0)
            continue;
        const int from = LireU16(c->data() + kPlaceAt), to = std::min(from + LireU16(c->data() + kDuration), places);
        for (int j = from; j < to; ++j)
            words[static_cast<std::size_t>(j)] = course;
    }
    return words;
}

bool taken(const std::vector<std::int32_t>& words, std::int32_t course, int from, int duration)
{
    const int to = std::min(from + duration, static_cast<int>(words.size()));
    for (int j = std::max(from, 0); j < to; ++j)
        if (words[static_cast<std::size_t>(j)] != 0 && words[static_cast<std::size_t>(j)] != course)
            return true;
    return false;
}

// Whether a course of the component clashes with the grouping's courses,
// over the weeks it holds with the component (its weeks when it starts
// within the week grid, else its potential weeks): one that starts within
// the grid clashes when one of its places holds another course of the
// grouping; another one when it could start somewhere in a day, but every
// such start meets one.
bool componentCoursesClash(const Store& store, std::int32_t component, std::int32_t grouping, const SeedGrid& grid)
{
    const int places = grid.placesPerDay * grid.days;
    for (const auto& [id, rel] : store.records(kCourseRelations)) {
        if (LireI32(rel.data()) != component)
            continue;
        const std::int32_t course = LireI32(rel.data() + 4);
        const Bytes* c = store.find(kCourses, course);
        if (!c)
            continue;
        const int place = LireU16(c->data() + kPlaceAt), duration = LireU16(c->data() + kDuration);
        const bool inGrid = place < places;
        const Weeks weeks =
            weeksAt(c->data() + (inGrid ? kCourseWeeks : kCoursePotential)) & weeksAt(rel.data() + 8);
        if (weeks == 0)
            continue;
        const std::vector<std::int32_t> words = occupation(store, grouping, weeks, grid);
        if (inGrid) {
            if (taken(words, course, place, duration))
                return true;
            continue;
        }
        if (duration <= 0 || duration > grid.placesPerDay)
            continue;
        bool free = false;
        for (int day = 0; day < grid.days && !free; ++day)
            for (int start = 0; start + duration <= grid.placesPerDay && !free; ++start)
                free = !taken(words, course, day * grid.placesPerDay + start, duration);
        if (!free)
            return true;
    }
    return false;
}

// The diploma a TD or option belongs to (by its partition, else by a
// diploma holding it); any other resource itself.
std::int32_t attachment(const Store& store, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    if (!r || ((*r)[kKind] != kTD && (*r)[kKind] != kOption))
        return resource;
    for (const auto& [id, p] : store.records(Store::slotOf(".PRT")))
        if (LireI32(p.data() + kPartitionNumber) == LireI32(r->data() + kResourcePartition) &&
            kindOf(store, LireI32(p.data() + kPartitionDiploma)) == kDiploma)
            return LireI32(p.data() + kPartitionDiploma);
    for (std::int32_t a : holding(store, resource))
        if (kindOf(store, a) == kDiploma)
            return a;
    return resource;
}

// Whether a placed course of the grouping falls on an unavailability
// (type 1) of the component, or of its diploma for a TD or option: an
// unavailability whose places overlap the course's in one of its weeks.
bool groupingCoursesOnUnavailabilities(const Store& store, std::int32_t component, std::int32_t grouping,
                                       const SeedGrid& grid)
{
    const std::int32_t target = attachment(store, component);
    const int places = grid.placesPerDay * grid.days;
    for (const auto& [id, rel] : store.records(kCourseRelations)) {
        const Bytes* c = LireI32(rel.data()) == grouping ? store.find(kCourses, LireI32(rel.data() + 4)) : nullptr;
        if (!c || !placedState((*c)[kCourseState]))
            continue;
        const int first = LireU16(c->data() + kPlaceAt), duration = LireU16(c->data() + kDuration);
        if (first >= places || duration <= 0)
            continue;
        const Weeks weeks = weeksAt(c->data() + kCourseWeeks);
        for (const auto& [u, i] : store.records(Store::slotOf(".IRS")))
            if (LireI32(i.data()) == target && i[4] == 1 && LireI32(i.data() + 8) <= first + duration - 1 &&
                first <= LireI32(i.data() + 12) && (weeksAt(i.data() + 16) & weeks) != 0)
                return true;
    }
    return false;
}

void take(const RequestResult& other, RequestResult& result)
{
    result.orders.insert(result.orders.end(), other.orders.begin(), other.orders.end());
}

} // namespace grouping_requests
} // namespace

RequestResult applyGroupingRequest(Store& store, const Request& r, const SeedGrid& grid, bool& known)
{
    RequestResult result;
    known = r.code == grouping_requests::kAddComponent;
    if (!known || r.data.size() != 16)
        return result;
    const std::int32_t component = LireI32(r.data.data()), grouping = LireI32(r.data.data() + 4);
    const std::uint8_t kind = grouping_requests::kindOf(store, component);
    if (component == grouping || kind < grouping_requests::kDiploma || kind > grouping_requests::kOption ||
        grouping_requests::kindOf(store, grouping) != grouping_requests::kGrouping ||
        grouping_requests::inTheStructure(store, component, grouping) ||
        grouping_requests::componentCoursesClash(store, component, grouping, grid) ||
        grouping_requests::groupingCoursesOnUnavailabilities(store, component, grouping, grid))
        return result;
    result.result = 1;
    Bytes pair(12, 0);
    PoserI32(pair.data(), grouping);
    PoserI32(pair.data() + 4, component);
    RequestResult relation;
    applyRelationRequest(store, {r.connection, grouping_requests::kCreateRelation, 0, pair}, relation);
    grouping_requests::take(relation, result);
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
        const Bytes* course = store.find(grouping_requests::kCourses, c);
        if (!course || (*course)[grouping_requests::kCourseKind] == 0 || (*course)[grouping_requests::kProtected] != 0)
            continue;
        bool courseKnown = false;
        grouping_requests::take(applyCourseRequest(store,
                                                   {r.connection, grouping_requests::kAddResourceToCourse,
                                                    static_cast<std::uint32_t>(c), join},
                                                   grid, courseKnown),
                                result);
    }
    return result;
}

} // namespace loopback
