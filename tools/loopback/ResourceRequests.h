// The resources (".RES", slot 18) on the loopback data server: their seed
// lines, the requests of the resource family (0x8011) and their default
// records, as the client's own exclusive-mode path changes its local table.
//
// Seed line (tools/loopback/Seed.h):
//
//   resource kind=teacher code=DUR name=DURAND firstname=Claire
//            civility=Mme status=PEG quota=143500 email=... identifier=...
//   resource kind=room code=S101 name="Salle 101" count=30 rooms=1 site=1
//   resource kind=diploma code=TS1 name="Terminale S1" count=32
//   resource kind=td code=TS1-A name="TS1 groupe A" partition=2
//
// `kind` is teacher, grouping, diploma, td, option or room; `count` the
// entered count (a room's capacity); a civility is named by its title and
// a status by its name among the lines above (a teacher without status takes
// the default one), each written as that record's identifier. Resources are
// numbered by their rank. A new teacher takes his status's T1 and maxima,
// T2 from T1 in the status's proportion and T3 the rest of his quota (the
// status's quotity unless given); his password is his name. A room is one
// room unless `rooms` says more, on the site of number `site` (0: the
// default site of rooms, as a client reads it). The first name is kept for teachers only.
// A TD or option carries the number of its partition (`partition`, 0 none);
// under a partition request a TD or option takes the partition's number.
//
// Requests:
//  - 0x80110100 (92 bytes: kind, name, first name, code, partition id,
//    entered count, flag): a partition id that names no partition, a TD or
//    option without partition that has a code or a name, a kind outside 0..5 and a
//    duplicate of (kind, partition, name, first name, code), without regard
//    to case, are refused; the answer is the new identifier. A named
//    resource (not a placeholder) brings, each pushed after it, the
//    records the client's own creation makes: a teacher's quota (".APP"),
//    the empty class label (".LCL") of a diploma, TD or option or room
//    label (".LSL") of a room, a copy of the unavailabilities of its kind's
//    placeholder, a diploma's unnamed partition (the next partition number,
//    colour 0xFFFF), its marker relation (itself on both sides, ".RLR");
//    a TD or option of a partition the relation from the partition's
//    diploma to it and, for a TD with the flag, an optional part link with
//    each TD of the diploma's other partitions, the diploma's partitions
//    then recoloured;
//  - a field change (0x801102FF) on the record of the parameter: refused on
//    a kind the field does not belong to (a teacher's fields, a room's number
//    of rooms and site, the cursus of kinds 2..4), for 0 rooms, for a
//    duplicate as above, and for an identifier another resource of the kind
//    has (diplomas, TD and options share theirs); a teacher's new quota
//    brings his T1, T2 and T3 as the client's own path computes them;
//  - 0x80110300 deletes a resource, never a placeholder, after the records
//    that name it: its unavailabilities (".IRS"), resource relations on
//    either side (".RLR", and ".RLP" of old bases), part links (".LPP"),
//    class and room labels (".LCL", ".LSL"), course relations (".RLC"), a
//    teacher's quota (".APP"), student and subject relations (".RRE",
//    ".RRM"), limited access (".RRU"), contributions per period (".RAP")
//    and subject contributions of which it is the element (".PAM", kind
//    1), its family relations (families of teachers, of diplomas for
//    diplomas, TD and options, of rooms), and for a diploma its
//    partitions (".PRT") with their TD and options, each deletion pushed;
//    a TD's or option's diploma then has its partitions recoloured;
//  - 0x80110400 (add flag, 7 bytes of weeks) adds the weeks to or removes
//    them from the modified week domain (an order only when it changes);
//  - 0x80110401 (parameter 0; flag, identifier buffer, 3 bytes) sets the
//    links-by-students flag of each diploma of the buffer and answers the
//    buffer of those diplomas, at the request buffer's length;
//  - 0x80110000 creates the placeholder (empty code and name) of each kind
//    that has none, in kind order.
// Each change becomes the modification order pushed to every client.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace loopback {

inline constexpr int kResourceSlot = 18;

// Applies a request of the resource family; false when the code is none of
// those above (then `result` is untouched).
bool applyResourceRequest(Store& store, const Request& request, RequestResult& result);
// The placeholders each kind misses.
void createResourcePlaceholders(Store& store, RequestResult& result);
// The network record of a seed line (fields as written, UTF-8), its
// references resolved among `earlier` records; false with a message.
bool resourceSeedRecord(const std::map<std::string, std::string>& fields, const std::vector<SeedRecord>& earlier,
                        Bytes& record, std::string& error);

// The kind (0 teacher, 1 grouping, 2 diploma, 3 TD, 4 option, 5 room) of
// resource `id`, -1 when it is none.
int resourceKind(const Store& store, std::int32_t id);
// The TD and options of partition `partition` (its identifier), in
// identifier order.
std::vector<std::int32_t> groupsOfPartition(const Store& store, std::int32_t partition);

// Removes a resource after the records that name it, each deletion pushed
// (what 0x80110300 does, placeholders included); false when it is no
// resource.
bool removeResourceWithReferences(Store& store, std::int32_t resource, RequestResult& result);

} // namespace loopback
