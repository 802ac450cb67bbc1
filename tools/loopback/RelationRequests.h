// The relations of resources on the loopback data server, as the client's
// own exclusive-mode path changes its local tables: resource relations
// (".RLR", slot 21, family 0x8014), course relations (".RLC", slot 28,
// family 0x801A), class labels (".LCL", slot 24, family 0x8017) and room
// labels (".LSL", slot 37, family 0x802C).
//
// Requests (identifiers are the store's; each change becomes the
// modification order pushed to every client):
//  - 0x80140100 (12 bytes: A, B, 0): both live resources, a TD or option
//    holds nothing but itself, the pair new; a grouping's computed count
//    grows by B's entered count (its resource record pushed); the answer is
//    the relation's identifier;
//  - 0x80140300 the relation of the parameter, with the grouping's count
//    lowered (never below 0); 0x80140303 (1 byte, the keep-diplomas flag)
//    every relation of the resource of the parameter, those whose other
//    side is a diploma kept with the flag (all of them for a diploma);
//    0x80140201 (the names of a resource's relations) changes nothing the
//    server keeps;
//  - 0x801A0100 (24 bytes: course, resource, weeks, 9 bytes): both live; a
//    resource already in the course is refused unless it is a room of more
//    than one room; the weeks are cut to the course's unless it is mobile,
//    none left refuses; the answer is the relation's identifier;
//  - 0x801A0102 (16 bytes: source, target, weeks, flag): the source's
//    relations cut to the weeks take the place of the target's relations of
//    the same resource or are added, the target's others go;
//  - 0x801A0200 (7 bytes, weeks; the relation by the parameter): cut as
//    above, none left removes the relation; the answer is its identifier;
//  - 0x801A0300 (1 byte) the relation of the parameter; 0x801A0302 (1 byte)
//    every relation of the course of the parameter; 0x801A0500 (24 bytes:
//    course, resource, weeks, treatment weeks, 2 bytes) the first relation
//    of the pair;
//  - 0x80170100 / 0x802C0100 (80 bytes: label string[73] at 0, the
//    resource at 76): the resource's label created or rewritten;
//    0x80170300 / 0x802C0300 the label of the resource of the parameter.
// The default records of the four families create nothing.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

inline constexpr int kResourceRelations = 21, kClassLabels = 24, kCourseRelations = 28, kRoomLabels = 37;

// Applies `request` when its code is one of those above (true), else
// leaves `result` alone and returns false.
bool applyRelationRequest(Store& store, const Request& request, RequestResult& result);

} // namespace loopback
