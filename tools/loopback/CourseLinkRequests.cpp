/*
 * Checks a link or protection request against the store, applies it and queues one order for each
 * record created or deleted. The request code picks the branch, and the deletions by course or
 * resource share a helper that takes a predicate. The result stays 0 until a branch has passed its
 * checks, so an early return before that is a refusal with no orders.
 */
#include "tools/loopback/CourseLinkRequests.h"

#include "messaging/Octets.h"

#include <functional>
#include <vector>

namespace loopback {

namespace {

constexpr int kCourses = 27, kParents = 29, kRoomProtections = 33, kCourseProtections = 34;

// Deletes every record of `slot` that `match` picks, each pushed.
void removeWhere(Store& store, int slot, const std::function<bool(const Bytes&)>& match, RequestResult& result)
{
    // Identifiers are collected first so that no record is removed while the loop still walks the
    // table.
    std::vector<std::int32_t> gone;
    for (const auto& [id, r] : store.records(slot))
        if (match(r))
            gone.push_back(id);
    for (std::int32_t id : gone) {
        store.remove(slot, id);
        result.orders.push_back(modificationOrder(2, slot, id));
    }
}

} // namespace

RequestResult applyCourseLinkRequest(Store& store, const Request& r, bool& known)
{
    RequestResult result;
    // Stays true for a refused request, so the caller must read the result as well.
    known = r.code == 0x801B0100u || r.code == 0x801B0300u || r.code == 0x801B0303u || r.code == 0x80210300u ||
            r.code == 0x80210302u || r.code == 0x80200302u;
    if (!known)
        return result;
    const auto value = static_cast<std::int32_t>(r.value);
    if (r.code == 0x801B0100u) {
        if (r.data.size() != 8)
            return result;
        const std::int32_t parent = LireI32(r.data.data()), child = LireI32(r.data.data() + 4);
        const Bytes* p = store.find(kCourses, parent);
        const Bytes* c = store.find(kCourses, child);
        // Requiring different kinds also keeps a course from becoming its own parent.
        if (!p || !c || (*p)[0] != 0 || (*c)[0] != 1)
            return result;
        // The child is at offset 4: one already linked is refused, even to this same parent.
        for (const auto& [id, other] : store.records(kParents))
            if (LireI32(other.data() + 4) == child)
                return result;
        const std::int32_t id = store.create(kParents, r.data);
        if (id == 0)
            return result;
        result.result = 1;
        result.answer.resize(4);
        PoserI32(result.answer.data(), id);
        result.orders.push_back(modificationOrder(0, kParents, id, r.data));
        return result;
    }
    if (!r.data.empty())
        return result;
    if (r.code == 0x801B0300u || r.code == 0x80210300u) {
        const int slot = r.code == 0x801B0300u ? kParents : kCourseProtections;
        if (!store.remove(slot, value))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(2, slot, value));
        return result;
    }
    if (r.code == 0x801B0303u) {
        // Only the course must exist; without relations the request still succeeds, with no
        // orders.
        if (!store.find(kCourses, value))
            return result;
        removeWhere(store, kParents,
                    [value](const Bytes& b) { return LireI32(b.data()) == value || LireI32(b.data() + 4) == value; },
                    result);
    } else if (r.code == 0x80210302u) {
        if (!store.find(kCourses, value))
            return result;
        removeWhere(store, kCourseProtections, [value](const Bytes& b) { return LireI32(b.data()) == value; }, result);
    } else {
        if (!store.find(18, value))
            return result;
        // The resource is at offset 4 here, whereas a course protection has its course at 0.
        removeWhere(store, kRoomProtections, [value](const Bytes& b) { return LireI32(b.data() + 4) == value; },
                    result);
    }
    result.result = 1;
    return result;
}

} // namespace loopback
