// How the loopback data server applies the course requests it knows
// (".CRS", family 0x8019) to its store, as the client's exclusive-mode path
// changes its local table:
//  - creation 0x80190100 (28 bytes: subject identifier, duration, number of
//    weeks, potential weeks 7, weeks 7, mobile byte, 1 reserved): a simple
//    unplaced course (state 3, at the grid's places per week) of a live
//    subject, weighted by the weighting of value 36000 and of the course
//    type "Aucun" when the base has them, without site or memo. A mobile
//    course has no weeks and the number of weeks given; another takes the
//    weeks given and counts its potential weeks. The answer is the new
//    identifier; the course is pushed to every client. A wrong data size, a
//    subject that is not there, a duration outside 1..places per day are
//    refused and change nothing.
// The other course operations are not known here.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above.
RequestResult applyCourseRequest(Store& store, const Request& request, const SeedGrid& grid, bool& known);

} // namespace loopback
