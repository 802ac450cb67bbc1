/*
 * Checks and changes links between resources, links between resources and courses, and labels of
 * resources, one request at a time. The entry point switches on the request code, the data size is
 * tested there or in the helper, and the helper writes to the store and adds a modification order
 * for what it changed. Helpers report a refusal by false or 0. A link whose first resource is a
 * grouping also moves that grouping's computed count, and a course link is cut to the weeks its
 * course allows before it is stored. On refusal the entry point empties the orders and the answer.
 */
#include "tools/loopback/RelationRequests.h"

#include "messaging/Octets.h"

#include <algorithm>
#include <vector>

namespace loopback {

namespace {
namespace relation_requests {

constexpr int kResources = 18, kCourses = 27;
// Offsets of the resource record (entered and computed counts, kind, rooms)
// and of the course record (weeks, mobile flag).
constexpr std::size_t kEntered = 140, kComputed = 144, kKind = 180, kRooms = 184;
constexpr std::size_t kCourseWeeks = 2, kCourseMobile = 16;
constexpr std::uint8_t kGrouping = 1, kDiploma = 2, kTd = 3, kOption = 4, kRoom = 5;

Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

// The value 0xFF stands for a missing resource, so callers test existence and kind with one
// lookup.
std::uint8_t kindOf(const Store& store, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    return r ? (*r)[kKind] : 0xFF;
}

// ---- Resource relations ---------------------------------------------------------

std::int32_t resourceRelation(const Store& store, std::int32_t a, std::int32_t b)
{
    for (const auto& [id, r] : store.records(kResourceRelations))
        if (LireI32(r.data()) == a && LireI32(r.data() + 4) == b)
            return id;
    return 0;
}

// A grouping's computed count after a member of `delta` students came or
// went (never below 0); its record pushed.
void changeGroupingCount(Store& store, std::int32_t a, std::int32_t b, int sign, RequestResult& result)
{
    const Bytes* grouping = store.find(kResources, a);
    const Bytes* member = store.find(kResources, b);
    if (!grouping || !member || (*grouping)[kKind] != kGrouping)
        return;
    Bytes record = *grouping;
    // With 10 counted and a member of 24 leaving, 10 - 24 gives -14 and is held at 0. An unchanged
    // count, as with a member of 0 students, is neither stored nor pushed.
    const std::int32_t count = std::max(0, LireI32(record.data() + kComputed) + sign * LireI32(member->data() + kEntered));
    if (count == LireI32(record.data() + kComputed))
        return;
    PoserI32(record.data() + kComputed, count);
    store.modify(kResources, a, record);
    result.orders.push_back(modificationOrder(1, kResources, a, record));
}

// Creates the relation from `a` to `b`. A TD or an option may be first only in a relation to
// itself, and a pair already held is refused in that direction only: (5, 9) does not count as (9,
// 5).
bool createResourceRelation(Store& store, const Bytes& data, RequestResult& result)
{
    if (data.size() != 12)
        return false;
    const std::int32_t a = LireI32(data.data()), b = LireI32(data.data() + 4);
    const std::uint8_t kindA = kindOf(store, a);
    if (kindA == 0xFF || kindOf(store, b) == 0xFF || ((kindA == kTd || kindA == kOption) && a != b) ||
        resourceRelation(store, a, b) != 0)
        return false;
    Bytes record(12, 0);
    PoserI32(record.data(), a);
    PoserI32(record.data() + 4, b);
    const std::int32_t id = store.create(kResourceRelations, record);
    if (id == 0)
        return false;
    changeGroupingCount(store, a, b, +1, result);
    result.orders.push_back(modificationOrder(0, kResourceRelations, id, record));
    result.answer = identifierAnswer(id);
    return true;
}

bool deleteResourceRelation(Store& store, std::int32_t id, RequestResult& result)
{
    const Bytes* r = store.find(kResourceRelations, id);
    if (!r)
        return false;
    // Both ends are copied out while the record exists; the count needs them, and `r` must not be
    // used after the removal.
    const std::int32_t a = LireI32(r->data()), b = LireI32(r->data() + 4);
    changeGroupingCount(store, a, b, -1, result);
    store.remove(kResourceRelations, id);
    result.orders.push_back(modificationOrder(2, kResourceRelations, id));
    return true;
}

bool deleteRelationsOfResource(Store& store, std::int32_t resource, bool keepDiplomas, RequestResult& result)
{
    const std::uint8_t kind = kindOf(store, resource);
    if (kind == 0xFF)
        return false;
    // Keeping diplomas means that no relation with a diploma at either end goes, so a diploma
    // itself has nothing to lose and the request succeeds without a change.
    if (keepDiplomas && kind == kDiploma)
        return true;
    std::vector<std::int32_t> ids;
    for (const auto& [id, r] : store.records(kResourceRelations)) {
        const std::int32_t a = LireI32(r.data()), b = LireI32(r.data() + 4);
        if (a != resource && b != resource)
            continue;
        // The kind looked up is that of the other end: for resource 7 and the pair (3, 7), that of
        // 3.
        if (keepDiplomas && kindOf(store, a == resource ? b : a) == kDiploma)
            continue;
        ids.push_back(id);
    }
    for (std::int32_t id : ids)
        deleteResourceRelation(store, id, result);
    return true;
}

// ---- Course relations -----------------------------------------------------------

std::vector<std::int32_t> courseRelationsOf(const Store& store, std::int32_t course, std::int32_t resource = 0)
{
    // The identifiers are returned as a separate list, so that callers can remove or add relations
    // while going through them; the default resource 0 puts no limit on the resource.
    std::vector<std::int32_t> ids;
    for (const auto& [id, r] : store.records(kCourseRelations))
        if (LireI32(r.data() + 4) == course && (resource == 0 || LireI32(r.data()) == resource))
            ids.push_back(id);
    return ids;
}

// The weeks a relation of that course may hold; false when none are left.
bool cutWeeks(const Store& store, std::int32_t course, const std::uint8_t* weeks, std::uint8_t* cut)
{
    const Bytes* c = store.find(kCourses, course);
    if (!c)
        return false;
    bool any = false;
    for (std::size_t i = 0; i < 7; ++i) {
        // A course with the mobile flag takes the weeks as asked; another keeps only the bits both
        // have. Asking 0xF0 on a course byte of 0x3C leaves 0x30.
        cut[i] = (*c)[kCourseMobile] ? weeks[i] : static_cast<std::uint8_t>(weeks[i] & (*c)[kCourseWeeks + i]);
        any = any || cut[i] != 0;
    }
    return any;
}

std::int32_t addToCourse(Store& store, std::int32_t course, std::int32_t resource, const std::uint8_t* weeks,
                         RequestResult& result)
{
    const Bytes* r = store.find(kResources, resource);
    if (!r || !store.find(kCourses, course))
        return 0;
    // A room record whose room count differs from 1 may be linked to the same course several
    // times; another resource is refused when it is linked already.
    const bool roomGroup = (*r)[kKind] == kRoom && LireI32(r->data() + kRooms) != 1;
    if (!roomGroup && !courseRelationsOf(store, course, resource).empty())
        return 0;
    Bytes record(16, 0);
    if (!cutWeeks(store, course, weeks, record.data() + 8))
        return 0;
    PoserI32(record.data(), resource);
    PoserI32(record.data() + 4, course);
    const std::int32_t id = store.create(kCourseRelations, record);
    if (id != 0)
        result.orders.push_back(modificationOrder(0, kCourseRelations, id, record));
    return id;
}

void removeCourseRelation(Store& store, std::int32_t id, RequestResult& result)
{
    if (store.remove(kCourseRelations, id))
        result.orders.push_back(modificationOrder(2, kCourseRelations, id));
}

// New weeks for a relation: cut to its course's, none left removes it.
bool changeWeeks(Store& store, std::int32_t id, const std::uint8_t* weeks, RequestResult& result)
{
    const Bytes* current = store.find(kCourseRelations, id);
    if (!current)
        return false;
    Bytes record = *current;
    // The course comes from the relation itself, and the cut weeks are written straight into the
    // copy. A relation left without weeks is removed, and this counts as success.
    if (!cutWeeks(store, LireI32(record.data() + 4), weeks, record.data() + 8)) {
        removeCourseRelation(store, id, result);
        return true;
    }
    store.modify(kCourseRelations, id, record);
    result.orders.push_back(modificationOrder(1, kCourseRelations, id, record));
    return true;
}

// Makes the target's relations follow the source's within the weeks given at offset 8. `left`
// holds the target's relations not yet matched: a match is changed, a resource without one is
// added, and what stays in `left` is removed at the end. With resources 4 and 6 on the source and
// 6 and 9 on the target, 4 is added, 6 changed and 9 removed, if weeks remain for both 4 and 6.
bool duplicateRelations(Store& store, const Bytes& data, RequestResult& result)
{
    if (data.size() != 16)
        return false;
    const std::int32_t source = LireI32(data.data()), target = LireI32(data.data() + 4);
    if (!store.find(kCourses, source) || !store.find(kCourses, target))
        return false;
    std::vector<std::int32_t> left = courseRelationsOf(store, target);
    for (std::int32_t id : courseRelationsOf(store, source)) {
        // Copied, because the calls below change the table this record lives in.
        const Bytes r = *store.find(kCourseRelations, id);
        std::uint8_t weeks[7];
        bool any = false;
        for (std::size_t i = 0; i < 7; ++i) {
            weeks[i] = static_cast<std::uint8_t>(r[8 + i] & data[8 + i]);
            any = any || weeks[i] != 0;
        }
        // A source relation with no week in the mask is skipped before the matching, so the
        // target's relation to that resource stays in `left` and goes.
        if (!any)
            continue;
        const std::int32_t resource = LireI32(r.data());
        const auto same = std::find_if(left.begin(), left.end(), [&](std::int32_t other) {
            return LireI32(store.find(kCourseRelations, other)->data()) == resource;
        });
        if (same != left.end()) {
            const std::int32_t other = *same;
            left.erase(same);
            changeWeeks(store, other, weeks, result);
        } else {
            addToCourse(store, target, resource, weeks, result);
        }
    }
    for (std::int32_t id : left)
        removeCourseRelation(store, id, result);
    return true;
}

// ---- Labels ---------------------------------------------------------------------

bool assignLabel(Store& store, int slot, const Bytes& data, RequestResult& result)
{
    if (data.size() != 80)
        return false;
    const std::int32_t resource = LireI32(data.data() + 76);
    if (!store.find(kResources, resource))
        return false;
    Bytes record(80, 0);
    PoserI32(record.data(), resource);
    std::copy(data.begin(), data.begin() + 74, record.begin() + 4);
    // The first text byte is the length, and 73 is what the 74-byte field can hold after it: 200
    // becomes 73.
    record[4] = std::min<std::uint8_t>(record[4], 73);
    for (const auto& [id, r] : store.records(slot))
        if (LireI32(r.data()) == resource) {
            const std::int32_t existing = id;
            store.modify(slot, existing, record);
            result.orders.push_back(modificationOrder(1, slot, existing, record));
            return true;
        }
    const std::int32_t id = store.create(slot, record);
    if (id == 0)
        return false;
    result.orders.push_back(modificationOrder(0, slot, id, record));
    return true;
}

bool deleteLabel(Store& store, int slot, std::int32_t resource, RequestResult& result)
{
    for (const auto& [id, r] : store.records(slot))
        if (LireI32(r.data()) == resource) {
            // Copied before the removal, since the order is built afterwards and `id` may refer
            // into the removed entry.
            const std::int32_t existing = id;
            store.remove(slot, existing);
            result.orders.push_back(modificationOrder(2, slot, existing));
            return true;
        }
    return false;
}

} // namespace relation_requests
} // namespace

// Returns whether the code is known, while `result` tells whether the request was accepted; an
// unknown code leaves `result` as it came.
bool applyRelationRequest(Store& store, const Request& r, RequestResult& result)
{
    const auto value = static_cast<std::int32_t>(r.value);
    bool ok = false;
    switch (r.code) {
    case 0x80140100u:
        ok = relation_requests::createResourceRelation(store, r.data, result);
        break;
    case 0x80140201u:
        ok = r.data.empty() && store.find(relation_requests::kResources, value);
        break;
    case 0x80140300u:
        ok = r.data.empty() && relation_requests::deleteResourceRelation(store, value, result);
        break;
    case 0x80140303u:
        ok = r.data.size() == 1 && relation_requests::deleteRelationsOfResource(store, value, r.data[0] != 0, result);
        break;
    case 0x801A0100u:
        if (r.data.size() == 24) {
            // The data names the course first and the resource second, the reverse of the stored
            // record.
            const std::int32_t id = relation_requests::addToCourse(
                store, LireI32(r.data.data()), LireI32(r.data.data() + 4), r.data.data() + 8, result);
            if ((ok = id != 0))
                result.answer = relation_requests::identifierAnswer(id);
        }
        break;
    case 0x801A0102u:
        ok = relation_requests::duplicateRelations(store, r.data, result);
        break;
    case 0x801A0200u:
        // The identifier is answered even when the new weeks left nothing and the relation was
        // removed.
        if ((ok = r.data.size() == 7 && relation_requests::changeWeeks(store, value, r.data.data(), result)))
            result.answer = relation_requests::identifierAnswer(value);
        break;
    case 0x801A0300u:
        if ((ok = r.data.size() == 1 && store.find(kCourseRelations, value)))
            relation_requests::removeCourseRelation(store, value, result);
        break;
    case 0x801A0302u:
        if ((ok = r.data.size() == 1 && store.find(relation_requests::kCourses, value)))
            for (std::int32_t id : relation_requests::courseRelationsOf(store, value))
                relation_requests::removeCourseRelation(store, id, result);
        break;
    case 0x801A0500u:
        if (r.data.size() == 24) {
            const auto ids =
                relation_requests::courseRelationsOf(store, LireI32(r.data.data()), LireI32(r.data.data() + 4));
            // When a room group is linked several times, one relation goes, the first found.
            if ((ok = !ids.empty()))
                relation_requests::removeCourseRelation(store, ids.front(), result);
        }
        break;
    case 0x80170100u:
    case 0x802C0100u:
        ok = relation_requests::assignLabel(store, r.code == 0x80170100u ? kClassLabels : kRoomLabels, r.data, result);
        break;
    case 0x80170300u:
    case 0x802C0300u:
        ok = r.data.empty() &&
             relation_requests::deleteLabel(store, r.code == 0x80170300u ? kClassLabels : kRoomLabels, value, result);
        break;
    default:
        return false;
    }
    if (!ok) {
        result.orders.clear();
        result.answer.clear();
    }
    result.result = ok ? 1 : 0;
    return true;
}

} // namespace loopback
