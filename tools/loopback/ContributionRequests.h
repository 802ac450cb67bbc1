// How the loopback data server applies the requests of subject
// contributions ".PAM" (family 0x16) and contributions per period ".RAP"
// (family 0x36), as the client's own exclusive-mode path changes its local
// tables.
//
// A contribution's record (20 bytes): duration, subject id, element kind
// (1 byte, 3 to the word's end: 0 curriculum, 2 module), element id, course
// type id (0 none). One element has one contribution per (subject, course
// type), and so has a curriculum counting its modules'.
//  - 0x80160100 adds: duration, subject id, course type id, element id,
//    kind (20 bytes). The subject, the element and a course type given must
//    be live. The element's contribution of that pair takes the duration in
//    addition (a duration of 0 is refused); otherwise a new contribution is
//    refused when a curriculum concerned (the curriculum itself, those that
//    hold the module) or one of its modules already has that pair. The
//    answer is the contribution's identifier;
//  - 0x80160200 replaces the contribution of the parameter by the record of
//    the data, the same checks made for a new (subject, course type); a
//    course type of another kind first deletes its period relations;
//  - 0x80160300 deletes the contribution of the parameter with its period
//    relations; 0x80160302 every contribution of a subject (its identifier
//    as 4 bytes); 0x80160303 those of an element (kind, 3 bytes, element
//    id).
// A period relation's record (20 bytes): resource id, contribution id,
// calendar id (0 none), period, ticked (1 byte, 3 to the end).
//  - 0x80360101 ticks: resource id, contribution id, 0, 0, flag; both
//    live; the pair's relation takes the flag, or a new one without
//    calendar is made; the answer is its identifier;
//  - 0x80360300 deletes the relation of the parameter, 0x80360301 those of
//    a resource, 0x80360302 those of a contribution (the identifier as 4
//    bytes).
// A curriculum's, a module's or a subject's deletion takes their
// contributions (removeContributionsOf).
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <cstdint>

namespace loopback {

inline constexpr int kContributions = 32, kPeriodContributions = 41;

// Applies `request` when its code is one of those above (true), refusing
// it (result 0) with nothing changed when its data or records are not as
// described; false, `result` untouched, for another code.
bool applyContributionRequest(Store& store, const Request& request, RequestResult& result);

// Deletes the contributions whose field at `offset` (4 subject, 12 element
// with the kind `kind`) is `identifier`, with their period relations; each
// deletion pushed.
void removeContributionsOf(Store& store, std::size_t offset, std::int32_t identifier, int kind,
                           RequestResult& result);

} // namespace loopback
