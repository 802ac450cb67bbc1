/*
 * Changes which rooms belong to a room group by deleting and creating relations in the store. The
 * three handlers decode and check a request to its end before they touch a table, so a refusal
 * returns the result as it was initialised, without orders. setRooms and setGroup hand the move to
 * placeRoom, which drops old memberships and then adds the new one; emptyGroup deletes the group's
 * relations itself. Each store change is followed by its modification order, in the order the
 * clients must apply them.
 */
#include "tools/loopback/RoomGroupRequests.h"

#include "messaging/Octets.h"

#include <algorithm>

namespace loopback {

namespace {
namespace room_group_requests {

constexpr int kResources = 18, kRelations = 21;
constexpr std::uint8_t kRoom = 5;
// Offsets of the resource's network record: kind, number of rooms, site.
constexpr std::size_t oKind = 180, oRooms = 184, oSite = 192;
constexpr std::uint32_t kSetRooms = 0x80240101u, kSetGroup = 0x80240100u, kEmptyGroup = 0x80240500u;

// Also the guard for the fixed offsets: a null pointer (unknown identifier) or a record under 196
// bytes is no room, so rooms() and the site reads must come after this test.
bool isRoom(const Bytes* r) { return r && r->size() > oSite + 3 && (*r)[oKind] == kRoom; }
std::int32_t rooms(const Bytes& r) { return LireI32(r.data() + oRooms); }

Bytes relation(std::int32_t group, std::int32_t room)
{
    Bytes r(12, 0);
    PoserI32(r.data(), group);
    PoserI32(r.data() + 4, room);
    return r;
}

// The relations that put `room` into a group: A a room other than itself, B the room.
std::vector<std::int32_t> groupRelationsOf(const Store& store, std::int32_t room)
{
    // Identifiers are gathered first and deleted by the caller, so the table does not change while
    // it is walked.
    std::vector<std::int32_t> found;
    for (const auto& [id, r] : store.records(kRelations)) {
        const std::int32_t a = LireI32(r.data()), b = LireI32(r.data() + 4);
        if (b == room && a != room && isRoom(store.find(kResources, a)))
            found.push_back(id);
    }
    return found;
}

// The room leaves its group and, with a group, joins it.
void placeRoom(Store& store, std::int32_t room, std::int32_t group, RequestResult& result)
{
    // Old memberships go first: a relation created before the search would be found and deleted
    // too. A room put back into its own group gets a fresh relation.
    for (std::int32_t id : groupRelationsOf(store, room)) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
    }
    if (group != 0) {
        const Bytes r = relation(group, room);
        const std::int32_t id = store.create(kRelations, r);
        result.orders.push_back(modificationOrder(0, kRelations, id, r));
    }
}

RequestResult setRooms(Store& store, const Request& q)
{
    RequestResult result;
    if (q.value != 0 || q.data.size() < 8)
        return result;
    const std::int32_t group = LireI32(q.data.data());
    const std::int32_t count = LireI32(q.data.data() + 4);
    // The sign is tested before the cast to an unsigned size. A count of 3 needs exactly 8 + 12 =
    // 20 bytes.
    if (count < 0 || q.data.size() != 8 + 4 * static_cast<std::size_t>(count))
        return result;
    const Bytes* g = store.find(kResources, group);
    if (group != 0 && !(isRoom(g) && rooms(*g) > 1))
        return result;
    std::vector<std::int32_t> list;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t room = LireI32(q.data.data() + 8 + 4 * static_cast<std::size_t>(i));
        if (room == group || !isRoom(store.find(kResources, room)))
            return result;
        // A repeated room counts once: rooms A, B, A are placed and answered as A, B with count 2.
        if (std::find(list.begin(), list.end(), room) == list.end())
            list.push_back(room);
    }
    // Placement starts after the whole list has passed, so a bad last room leaves the first ones
    // where they were.
    for (std::int32_t room : list)
        placeRoom(store, room, group, result);
    AjouterI32(result.answer, static_cast<std::int32_t>(list.size()));
    for (std::int32_t room : list)
        AjouterI32(result.answer, room);
    result.result = 1;
    return result;
}

RequestResult setGroup(Store& store, const Request& q)
{
    RequestResult result;
    const auto room = static_cast<std::int32_t>(q.value);
    if (q.data.size() != 4 || !isRoom(store.find(kResources, room)))
        return result;
    const std::int32_t group = LireI32(q.data.data());
    const Bytes* g = store.find(kResources, group);
    if (group != 0 && (group == room || !isRoom(g) || rooms(*g) <= 1))
        return result;
    if (group != 0) {
        Bytes r = *store.find(kResources, room);
        // The site is written and pushed only when it differs, and before the relation order. With
        // group 0 the room keeps its site.
        if (LireU32(r.data() + oSite) != LireU32(g->data() + oSite)) {
            PoserU32(r.data() + oSite, LireU32(g->data() + oSite));
            store.modify(kResources, room, r);
            result.orders.push_back(modificationOrder(1, kResources, room, r));
        }
    }
    placeRoom(store, room, group, result);
    result.result = 1;
    return result;
}

RequestResult emptyGroup(Store& store, const Request& q)
{
    RequestResult result;
    const auto group = static_cast<std::int32_t>(q.value);
    const Bytes* g = store.find(kResources, group);
    if (!q.data.empty() || !isRoom(g) || rooms(*g) == 1)
        return result;
    // A relation of the group with itself is no membership and stays.
    std::vector<std::int32_t> gone;
    for (const auto& [id, r] : store.records(kRelations))
        if (LireI32(r.data()) == group && LireI32(r.data() + 4) != group)
            gone.push_back(id);
    for (std::int32_t id : gone) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
    }
    result.result = 1;
    return result;
}

} // namespace room_group_requests
} // namespace

bool applyRoomGroupRequest(Store& store, const Request& q, RequestResult& result)
{
    if (q.code == room_group_requests::kSetRooms)
        result = room_group_requests::setRooms(store, q);
    else if (q.code == room_group_requests::kSetGroup)
        result = room_group_requests::setGroup(store, q);
    else if (q.code == room_group_requests::kEmptyGroup)
        result = room_group_requests::emptyGroup(store, q);
    else
        return false;
    return true;
}

} // namespace loopback
