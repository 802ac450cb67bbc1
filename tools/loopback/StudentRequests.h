// Partitions (".PRT", slot 19), part links (".LPP", slot 22), students
// (".ELE", slot 7) and their resource relations (".RRE", slot 36) on the
// loopback data server: their seed lines and requests, as the client's own
// exclusive-mode path changes its local tables.
//
// Seed lines (tools/loopback/Seed.h):
//
//   partition  diploma=560 name=Langues            (number: its rank)
//   student    name=DUPONT firstname=Lea birth=12/03/2010 national=... identifier=...
//   enrolment  student=536 resource=1120
//   partlink   a=1680 b=2240 obligatory=1
//
// A partition names its diploma by identifier; an empty name is the
// diploma's unnamed partition. A student is numbered by its rank, carried
// flag 1. An enrolment names a student and a resource (diploma, TD or
// option) by identifier, and raises the resource's computed count; a part
// link is held in both directions. A TD or option of a partition is a
// resource line with `partition=<number>`.
//
// Requests:
//  - partitions: creation 0x80120100 (name string[30], the diploma's
//    identifier at 32; the next partition number; a name the diploma has,
//    case ignored, is refused); rename 0x80120201 (parameter: the
//    partition; the new name string[30], 31 bytes: a named partition takes
//    a name no other partition of its diploma has, case ignored; this
//    request is our own, a real data server must agree on it); deletion
//    0x80120300 (parameter), which deletes its groups first as resources
//    are deleted (tools/loopback/ResourceRequests.h), and the partition
//    relations of an old base (".RLP") that name it; after each of the
//    three the diploma's partitions are recoloured (recolourPartitions
//    below);
//  - part links: creation 0x802F0101, flag change 0x802F0203, deletion
//    0x802F0302 (12 bytes: identifiers of A and B, a byte: the flag, or
//    force), the links of a resource 0x802F0303 (parameter, force byte);
//    both ends must be live resources of kinds 2 to 4, not the same, not a
//    diploma and its own group; an option makes the link optional; an
//    existing link is only made obligatory;
//  - students: creation 0x802A0001 (64 bytes: name, first name, birth date
//    at 56; a (name, first name, birth date) already used, case ignored, is
//    refused), a field 0x802A0200 to 0x802A0214 (parameter: the student),
//    deletion 0x802A0300 (1 byte) with its relations and family
//    relations, deletion of a set
//    0x802A0302 (identifier buffer; the answer names those not deleted);
//  - relations: enrolment of a set 0x802B0002 (resource identifier, 4 zero
//    bytes, identifier buffer) and 0x802B0201 (resource identifier,
//    buffer): the answer names the students not added; a student joining
//    a TD of a diploma whose links-by-students flag is set gets obligatory
//    links between that TD and its other TD of the diploma; deletion
//    0x802B0300 (parameter, 2 bytes): a diploma relation takes the
//    student's TD and options of that diploma with it. The resource's
//    computed count follows every change.
// Each change becomes the modification orders pushed to every client.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <map>
#include <string>

namespace loopback {

// Applies a request of those families; false when the code is none of
// those above (then `result` is untouched).
bool applyStudentRequest(Store& store, const Request& request, RequestResult& result);

// The partitions of a diploma recoloured as the client's own path does it:
// the named ones that hold a TD or option, in name order, take 0x808000
// and 0x800080 in turn, the unnamed one 0xFFFF, the others keep theirs;
// each one whose colour changes is pushed.
void recolourPartitions(Store& store, std::int32_t diploma, RequestResult& result);

// The records of a seed line of kind partition, student, enrolment or
// partlink (slot and network record each), its references resolved among
// `earlier` records (an enrolment raises its resource's computed count
// there); false with a message. With `positions` (those of `earlier`),
// records are found by rank instead of by reading `earlier` through.
bool studentSeedRecords(const std::string& kind, const std::map<std::string, std::string>& fields,
                        std::vector<SeedRecord>& earlier, std::vector<SeedRecord>& records, std::string& error,
                        const SeedPositions* positions = nullptr);

} // namespace loopback
