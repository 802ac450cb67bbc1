// How the loopback data server applies the requests of parent and child
// courses (".RPC", family 0x801B) and of course and room protections
// (".PRC" 0x8021, ".RRU" 0x8020) to its store:
//  - 0x801B0100 carries the parent's and the child's identifiers: the
//    parent must be a course of kind 0, the child a course of kind 1 without
//    parent; the answer is the new relation's identifier;
//  - 0x801B0300 deletes the relation named by the parameter; 0x801B0303
//    every relation of the course named by the parameter (to its children
//    and to its parent);
//  - 0x80210300 deletes the course protection named by the parameter;
//    0x80210302 every protection of the course named by the parameter;
//    0x80200302 every protection of the resource named by the parameter.
// Each change is pushed to every client; a wrong size or a missing record
// is refused and changes nothing.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

RequestResult applyCourseLinkRequest(Store& store, const Request& request, bool& known);

} // namespace loopback
