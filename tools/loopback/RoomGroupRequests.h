// Room groups on the loopback data server: a room (".RES", kind 5) of more
// than one room gathers rooms through resource relations (".RLR", 12
// bytes: the group's identifier, the room's identifier, the exchanged
// flag, 3 zero bytes), as the client's own exclusive-mode path changes its
// tables.
//
// A group's rooms are seeded as resource relations (tools/loopback/Seed.h):
//
//   resourcerelation a=G3 b=S101
//
// Requests (family 0x8024):
//  - 0x80240101: parameter 0; data: the group's identifier (0 none), then
//    an identifier buffer of rooms; each room leaves the group it was in
//    and, with a group, joins it; the answer is the identifier buffer of
//    the rooms;
//  - 0x80240100: the room's identifier as parameter, the group's (0 none)
//    as data: the room leaves its group, joins the new one and takes its
//    site;
//  - 0x80240500: the group's identifier as parameter, no data: every room
//    leaves it.
// A group must be a room of more than one room (for 0x80240500: a room
// whose number of rooms is not 1), each room a room other than the group;
// otherwise, or for a wrong data size, the request is refused and changes
// nothing. Each relation deleted or created, and a room's new site, is an
// order pushed to every client.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies a room-group request; false when the code is none of those above
// (then `result` is untouched).
bool applyRoomGroupRequest(Store& store, const Request& request, RequestResult& result);

} // namespace loopback
