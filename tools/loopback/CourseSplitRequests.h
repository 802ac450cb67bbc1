// How the loopback data server applies the requests that change how a
// course's lessons are placed and that split a course (".CRS", the course's
// identifier as the request's value), as the client's exclusive-mode path
// changes its local tables, without the placement engine:
//  - 0x80190207 (1 byte: variable-place flag), 0x80190214 (1 byte: lesson
//    mode 0 fixed, 1 mobile, 2 cumulable), 0x8019021B (2 bytes: flag, mode):
//    refused for a child course, an unchanged value, or a value the course
//    may not take (the client's checks); otherwise Mobile and PlaceVariable
//    change on the course and on its children; a course that becomes fixed
//    takes its weeks as potential weeks (an unplaced one the first
//    NombreSemaines of its potential weeks); an unplaced course that
//    becomes mobile loses its weeks; a parent that becomes mobile takes the
//    weeks of its placed children, one that becomes fixed completes its
//    weeks with the first of its other potential weeks up to NombreSemaines
//    and takes them as potential weeks. Re-examining courses and compaction
//    belong to the placement engine and are not done.
//  - 0x80190402 (20 bytes: weeks 7, 0, number of weeks int32, second week
//    set 7, 0): a simple course becomes a parent with two children, the
//    first holding the remaining weeks, the second the weeks separated; a
//    child gets a sibling holding the remaining weeks and keeps the weeks
//    separated. Each new child copies the course's relations (over the
//    course's potential weeks) and its memo, and is related to the parent.
//    A fixed child's potential weeks are its weeks; a child left without
//    placed weeks, or unplaced (state 0) with potential weeks in the second
//    set, is unplaced (state 3). The answer's 8 bytes are the identifiers of
//    the course that carries the weeks separated and of the one that
//    carries the remaining weeks. Refused (nothing changed) for a parent, no
//    week left once cut to the potential weeks, a number of weeks outside
//    1..NombreSemaines - 1, or weeks that miss the course's weeks or leave
//    none of them.
// Every changed and new record is pushed to every client.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above.
RequestResult applyCourseSplitRequest(Store& store, const Request& request, bool& known);

} // namespace loopback
