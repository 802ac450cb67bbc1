// How the loopback data server applies the requests of families ".FMR"
// (0x800B....), sub-families ".SFM" (0x800C....) and family relations
// ".RFM" (0x8013....) to its store, as the client's exclusive-mode path
// would change its local tables:
//  - a family is created from its 15-byte network record, a sub-family from
//    its 20-byte one (its family must exist); a label equal to another
//    without regard to case is refused within one kind of family / one
//    family;
//  - 0x800B0200 replaces a family's record, 0x800B0201 and 0x800C0201 change
//    the label / name (the identifier as parameter);
//  - a family relation is created from the element's and the sub-family's
//    identifiers (8 bytes); the family is the sub-family's; an element
//    already in that family is refused;
//  - a deletion takes what hangs on the record first, each pushed as its own
//    deletion order: a family's relations and sub-families, a sub-family's
//    relations; 0x....0301 deletes a whole table the same way;
//  - a set deletion (0x800B0302, 0x800C0302) carries an identifier buffer
//    (count, identifiers) and is answered with the buffer of those it could
//    not delete;
//  - 0x80130302 deletes the relations of an element (kind byte, three zero
//    bytes, the element's identifier) in the families of that kind;
//  - a default creation (0x800B0000, 0x800C0000, 0x80130000) is answered 1.
// A wrong size, a missing record or a duplicate is refused (result 0) and
// changes nothing; another code of these families is not known (`known`
// false) and refused.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <cstdint>

namespace loopback {

// The code belongs to one of the three families of operations above.
bool isFamilyRequest(std::uint32_t code);
RequestResult applyFamilyRequest(Store& store, const Request& request, bool& known);

// Removes the family relations of `element` in the families of kind
// `familyKind` (0 subjects, 1 teachers, 2 diplomas, TD and options, 3
// students, 4 rooms, 5 curricula, 6 modules), each deletion pushed: what
// the deletion of the element takes with it.
void removeFamilyRelationsOf(Store& store, std::int32_t element, std::uint8_t familyKind, RequestResult& result);

} // namespace loopback
