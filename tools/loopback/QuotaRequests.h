// How the loopback data server applies the requests of teacher quotas
// (".APP", family 0x8022) and resource-subject relations (".RRM", family
// 0x8033) to its store, as the client's exclusive-mode path changes its
// local tables, under the program's default options (annual contributions
// divided over 52 weeks, no apprenticeship management):
//  - a quota's creation 0x80220100 carries the teacher's identifier: the
//    teacher's service quota (offset 184 of the resource record) divided by
//    52 on every week; a second quota of a teacher, or a resource that is
//    no teacher, is refused; the answer is the new identifier;
//  - 0x80220202 (the teacher's identifier as parameter, a 4-byte value the
//    server does not use) spreads the teacher's service over the weeks
//    whose value is positive (every week when none is), creating the quota
//    first when missing;
//  - 0x80220300 deletes the quota named by the parameter;
//  - a relation's creation 0x80330100 carries the 12-byte network record
//    (kind 0, 2, 3 or 4 and a resource of that kind, a subject); a relation
//    held already is refused;
//  - 0x80330301 deletes the relation named by the parameter;
//  - 0x80330303 carries a resource's identifier and an identifier buffer of
//    subjects: the resource's relations (under its kind) to them go; the
//    answer, as long as the buffer, names the subjects whose relation could
//    not be removed (none: a count of 0);
//  - 0x80330300 carries a buffer of subjects then a buffer of resources:
//    the same for each resource; the answer is two empty buffers in the
//    space of the two.
// A wrong data size or a missing record is refused and changes nothing.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above.
RequestResult applyQuotaRequest(Store& store, const Request& request, bool& known);

} // namespace loopback
