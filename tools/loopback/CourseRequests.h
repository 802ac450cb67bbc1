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
//  - the changes of one course, the course's identifier as value: course
//    type 0x80190205, subject 0x8019020D, site 0x8019021D (12 bytes: the
//    value, weeks 7, 0), placement 0x80190213 (24 bytes: place, state,
//    weeks 7, p4..p8, treatment weeks 7), deletion 0x80190300 (16 bytes:
//    whole flag, protected states, weeks 7), a resource joining it
//    0x80190501 (20 bytes: resource identifier, weeks 7, 5 zeros, flag).
//    They apply to a simple or child course whose weeks lie within the
//    weeks asked (a mobile unplaced course: whatever the weeks); a request
//    that would separate some weeks into a course of their own, or that
//    names a parent course (a deletion aside, below), is refused. The
//    answer is the course's
//    identifier (none for the deletion and the resource).
//    A placement checks the grid (the course within one day), not the
//    occupancy of its resources; a mobile course placed takes the first
//    of its potential weeks among the treatment weeks, as many as its
//    number of weeks. A state 1 course asked for 1, 2 or 5, a state 5 one
//    asked for 2, keeps its state.
//    A deletion names a parent too: with the whole flag, or over all its
//    potential weeks (unless the protected states are 34 and a child is
//    in state 1 or 5), the parent goes as a whole with its children; any
//    other deletion of a parent is refused.
//    A deletion leaves a course in state 1 or 5 whose state is protected;
//    over all its weeks (or with the whole flag) it removes the course,
//    its resource relations, its parent-child relations, its availabilities
//    (".ICR"), its protections (".PRC") and its memo;
//    otherwise the weeks asked leave its weeks (a mobile simple course's
//    potential weeks too) and its relations are cut to its weeks.
//    A duration change 0x80190211 (16 bytes: duration, keep-end byte,
//    check byte, weeks 7) applies to a simple or child course as above, or
//    to a parent over all its weeks with its children; the duration is 1
//    to the places per day; a placed course keeping its end starts
//    earlier, stays within its day, and each of its resources must be free
//    at its new places in the weeks it holds with it; a course protected
//    against the user is refused; the family is not compacted.
//    A resource joins over the weeks asked cut to the course's potential
//    weeks, less those in which another placed course of the resource
//    meets its places (with the flag clear such weeks refuse it); its
//    relation with the course takes them, or one is created.
//  - the sets, no value: deletion 0x80190301 (the 16 bytes then the
//    identifier buffer of the courses; answer: the count left untouched)
//    and site 0x8019021E (the 12 bytes then the buffer; answer: the count
//    and the identifier buffer of the courses changed).
//  - the period change 0x801C0200 (no value) and the presence change
//    0x801C0202 (the resource's identifier as value): the record (52 or 24
//    bytes), then the courses to change and those refused, each list as an
//    int32 length and an identifier buffer; the answer is the same form
//    with the courses changed and those refused. A period change applies to
//    simple courses: weeks removed and added to its weeks and potential
//    weeks, the new number of weeks (a fixed course: the count of its
//    potential weeks); it is refused for a course whose state 1 or 5 is
//    protected, that nothing would change, whose weeks would all go with
//    none added, or whose potential weeks would all go; a placed course
//    keeps its place (the occupancy is not checked); the course's
//    relations are cut to its weeks. The result is that of the last
//    course of the list still there. A presence change, per course: the
//    weeks cut to the course's potential weeks, those taken elsewhere
//    handled as for 0x80190501 (the byte at 15 the flag), the last
//    resource of a course keeping its last weeks unless the byte at 16 is
//    set, a relation created only when the byte at 14 is set; the count at
//    20 is the number of courses changed, the result whether there is one.
// Every record changed is pushed to every client; a refused request
// changes nothing.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above.
RequestResult applyCourseRequest(Store& store, const Request& request, const SeedGrid& grid, bool& known);

// Deletes every course of a subject as a whole (a parent with its
// children), each with what names it, as a deletion above does; every
// deletion pushed. What a subject's deletion takes first.
void removeCoursesOfSubject(Store& store, std::int32_t subject, RequestResult& result);
// Whether some course names the subject.
bool subjectHasCourses(const Store& store, std::int32_t subject);

} // namespace loopback
