// How the loopback data server applies the requests of curricula ".CUR",
// modules ".MDL" and their relation ".RCM" that need more than one record:
//  - deleting a curriculum (0x80100300, its identifier as parameter) is
//    refused while a diploma, TD or option follows it, and otherwise first
//    deletes its contributions, its relations to modules and its family
//    relations;
//  - deleting a module (0x80340300) is refused while a curriculum holds it,
//    and otherwise takes the module's contributions and family relations;
//  - a relation (0x80350100) carries the identifiers of a live curriculum
//    and a live module, a pair not related yet; the answer is the new
//    relation's identifier;
//  - a relation is deleted by its identifier (0x80350303, no data), or all
//    the relations of a curriculum by the curriculum's identifier as the
//    request's 4 bytes of data (0x80350301).
// The creations and the label and code changes of curricula and modules
// are plain table requests (tools/loopback/TableRequests.h).
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` when its code is one of those above (`handled` true),
// refusing it (result 0) with nothing changed when its data or records are
// not as described.
RequestResult applyCurriculumRequest(Store& store, const Request& request, bool& handled);

} // namespace loopback
