/*
 * Keeps the resource table of the loopback server: requests of family 0x8011 are told apart by
 * their code and checked against the stored records, and those that pass are applied to the store.
 * A change is made on a copy of the 560-byte record, written back through the store, and followed
 * by a modification order in the request's result. Creating a named resource also brings the
 * records that hang on it, and removing one takes them away first. A refused request leaves the
 * result as it came. The seed path builds the same record from text fields and the seed's earlier
 * lines, without touching the store.
 */
#include "tools/loopback/ResourceRequests.h"

#include "tools/loopback/ContributionRequests.h"
#include "tools/loopback/FamilyRequests.h"
#include "tools/loopback/QuotaRequests.h"
#include "tools/loopback/StudentRequests.h"

#include "messaging/Octets.h"
#include "platform/CodePage.h"
#include "runtime/Comparai.h"
#include "runtime/Domaine.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace loopback {

namespace {
namespace resource_requests {

// Slots of the two tables a teacher's record points into by identifier: his civility at 220, his
// status at 224.
constexpr int kCivilities = 0, kStatuses = 15;
// The last field of the table below, 8 bytes at 552, ends exactly here.
constexpr std::size_t kSize = 560;
// Kind 1, the grouping, has no constant. Diploma, TD and option must stay consecutive: range tests
// and the Members mask rely on 2 to 4.
constexpr std::uint8_t kTeacher = 0, kDiploma = 2, kTD = 3, kOption = 4, kRoom = 5;
// Partition record: number, diploma, colour.
constexpr std::size_t pNumber = 32, pDiploma = 36, pColour = 40;

// Offsets of the network record.
constexpr std::size_t oIdentifier = 0, oName = 81, oCode = 112, oPartition = 132, oEntered = 140, oExchange = 152,
                      oWeeks = 164, oCreation = 176, oKind = 180, oA = 184, oT1 = 188, oT1Week = 192,
                      oT1Cycle = 196, oT2 = 200, oT3 = 204, oMonths = 208, oStatus = 224, oPassword = 228,
                      oFirstName = 259;

using Records = std::vector<std::pair<std::int32_t, const Bytes*>>;

// The list borrows the store's records and copies none, so it is to be used up before the store
// changes.
Records storeRecords(const Store& store, int slot)
{
    Records r;
    for (const auto& [id, record] : store.records(slot))
        r.emplace_back(id, &record);
    return r;
}

// The records of `slot` among the seed's earlier lines, with the identifiers
// the store will give them (rank times size).
Records seedRecords(const std::vector<SeedRecord>& earlier, int slot)
{
    // The rank counts the lines of this slot alone, from 1: with records of 64 bytes the third
    // gets 192. No line gets 0, which leaves 0 free to mean "none found".
    Records r;
    std::int32_t k = 0;
    for (const SeedRecord& s : earlier)
        if (s.slot == slot)
            r.emplace_back(++k * Store::recordSize(slot), &s.record);
    return r;
}

// A teacher's values from his status: quota (the status's quotity when
// `quota` < 0), T1 and maxima of the status, T2 from T1 in its proportion,
// T3 the rest.
void teacherValues(Bytes& record, std::int32_t statusId, const Bytes& status, std::int64_t quota)
{
    // Layout of a status as read here: quotity at 32, T1 at 36, T3 at 40, fixed part at 44, the
    // two maxima at 56 and 60.
    const std::int32_t quotity = LireI32(status.data() + 32), t1 = LireI32(status.data() + 36),
                       t3 = LireI32(status.data() + 40), fixed = LireI32(status.data() + 44);
    // What the quotity leaves after T1, T3 and the fixed part is T2. With quotity 100, T1 60, T3
    // 10 and fixed part 10, the ratio is 20/60 and T2 comes to 20. A status without T1 would
    // divide by zero, so its T2 is 0.
    const double ratio = t1 > 0 ? static_cast<double>(quotity - t1 - fixed - t3) / t1 : 0.0;
    const auto t2 = static_cast<std::int32_t>(std::nearbyint(t1 * ratio));
    // T1 and T2 are the status's whatever the quota, and T3 alone absorbs the difference: in the
    // example above a quota of 100 gives T3 = 20, the fixed part included, and a quota of 90 gives
    // 10.
    const auto q = static_cast<std::int32_t>(quota < 0 ? quotity : quota);
    PoserI32(record.data() + oA, q);
    PoserI32(record.data() + oT1, t1);
    PoserI32(record.data() + oT1Week, LireI32(status.data() + 56));
    PoserI32(record.data() + oT1Cycle, LireI32(status.data() + 60));
    PoserI32(record.data() + oT2, t2);
    PoserI32(record.data() + oT3, q - t1 - t2);
    PoserI32(record.data() + oStatus, statusId);
}

// A new resource as the client's own creation makes it.
Bytes newResource(std::uint8_t kind, const std::string& code, const std::string& name, const std::string& firstName,
                  std::int32_t count, std::uint32_t creation)
{
    // Zero filling gives the fields not set below their empty value: no identifier, no partition,
    // no status.
    Bytes r(kSize, 0);
    PoserChaineCourte(r.data() + oName, name, 30);
    PoserChaineCourte(r.data() + oCode, code, 16);
    r[oExchange] = 1;
    const TypeDomaineHebdomadaire weeks = TypeDomaineHebdomadaire::Tout();
    std::copy(std::begin(weeks.octets), std::end(weeks.octets), r.begin() + oWeeks);
    PoserU32(r.data() + oCreation, creation);
    r[oKind] = kind;
    // The bytes from 184 on change meaning with the kind: 184 is a teacher's quota or a room's
    // number of rooms, 192 a teacher's maximum, a diploma's links flag or a room's site.
    if (kind == kTeacher) {
        PoserI32(r.data() + oMonths, 12);
        // The password starts out as the teacher's name.
        PoserChaineCourte(r.data() + oPassword, name, 30);
        PoserChaineCourte(r.data() + oFirstName, firstName, 30);
    } else if (kind == 2 || kind == kRoom) {
        // The count is kept for diplomas and rooms; a TD, option or grouping starts with 0
        // whatever was passed.
        PoserI32(r.data() + oEntered, count);
        if (kind == kRoom)
            PoserI32(r.data() + oA, 1);
        else
            r[192] = 1; // links by students
    }
    return r;
}

// The first status whose byte 48 is 1. `id` is written only when one is found, so a caller sets it
// to 0 beforehand.
const Bytes* defaultStatus(const Records& statuses, std::int32_t& id)
{
    for (const auto& [i, s] : statuses)
        if ((*s)[48] == 1) {
            id = i;
            return s;
        }
    return nullptr;
}

// One above the highest creation number in the table: 3 and 7 give 8, and an empty table gives 1.
std::uint32_t nextCreation(const Store& store)
{
    std::uint32_t highest = 0;
    for (const auto& [id, r] : store.records(kResourceSlot))
        highest = std::max(highest, LireU32(r.data() + oCreation));
    return highest + 1;
}

// Compares two length-prefixed strings at the same offset; `size` counts the length byte, hence 31
// for a name of 30 characters.
bool sameText(const Bytes& a, const Bytes& b, std::size_t offset, std::size_t size)
{
    return ComparerChainesCourtes(a.data() + offset, b.data() + offset, static_cast<std::int32_t>(size)) == 0;
}

// Another resource with the same kind, partition, name, first name and code.
bool duplicate(const Store& store, std::int32_t self, const Bytes& record)
{
    // The partition takes part in the comparison, so two TDs of the same name can stand in
    // different partitions. A creation passes 0 as `self`, an identifier no stored record has.
    for (const auto& [id, other] : store.records(kResourceSlot))
        if (id != self && other[oKind] == record[oKind] &&
            LireI32(other.data() + oPartition) == LireI32(record.data() + oPartition) &&
            sameText(other, record, oName, 31) && sameText(other, record, oFirstName, 31) &&
            sameText(other, record, oCode, 17))
            return true;
    return false;
}

// Diplomas, TD and options share one identifier space.
int identifierGroup(std::uint8_t kind)
{
    // Kinds 2, 3 and 4 fall together on 2; teachers, groupings and rooms each keep a space of
    // their own.
    return kind >= 2 && kind <= 4 ? 2 : kind;
}

// Whether another resource of the same identifier space has this identifier. An empty one (length
// byte 0) is shared freely and never counts as taken.
bool identifierTaken(const Store& store, std::int32_t self, const Bytes& record)
{
    if (record[oIdentifier] == 0)
        return false;
    for (const auto& [id, other] : store.records(kResourceSlot))
        if (id != self && identifierGroup(other[oKind]) == identifierGroup(record[oKind]) &&
            sameText(other, record, oIdentifier, 81))
            return true;
    return false;
}

// A placeholder is the unnamed record of its kind: the length bytes of name and code are both 0.
// It gets no dependent records, serves as the model for unavailabilities, and a deletion request
// refuses it.
bool isPlaceholder(const Bytes& r)
{
    return r[oKind] <= kRoom && r[oCode] == 0 && r[oName] == 0;
}

// Bit k stands for kind k: 0x3F covers kinds 0 to 5, and 0x1C (binary 11100) covers 2, 3 and 4,
// that is diploma, TD and option but not grouping.
enum Kinds : unsigned { All = 0x3F, TeacherOnly = 1, RoomOnly = 1u << kRoom, Members = 0x1C };

// A field a request may overwrite as a whole: its data must have exactly `length` bytes, and the
// resource's kind must have its bit in `kinds`.
struct Field {
    std::uint32_t code;
    std::size_t offset, length;
    unsigned kinds;
};
// Some offsets serve several kinds under different codes: 184 is written by 0x80110208 for
// teachers and by 0x80110214 for rooms. The mask keeps a request for one kind from overwriting
// another kind's value at the same place. Lengths of text fields include the length byte.
constexpr Field kFields[] = {
    {0x80110201u, 81, 31, All},          {0x80110202u, 112, 17, All},         {0x80110203u, 156, 4, All},
    {0x80110204u, 160, 4, All},          {0x80110206u, 153, 1, All},          {0x80110207u, 220, 4, TeacherOnly},
    {0x80110208u, 184, 4, TeacherOnly},  {0x80110212u, 188, 4, Members},      {0x80110214u, 184, 4, RoomOnly},
    {0x80110216u, 228, 31, TeacherOnly}, {0x80110217u, 259, 31, TeacherOnly}, {0x80110218u, 290, 51, TeacherOnly},
    {0x8011021Au, 140, 4, All},          {0x8011021Cu, 341, 31, TeacherOnly}, {0x8011021Du, 552, 8, TeacherOnly},
    {0x8011021Eu, 372, 61, TeacherOnly}, {0x8011021Fu, 433, 61, TeacherOnly}, {0x80110220u, 494, 6, TeacherOnly},
    {0x80110221u, 500, 4, TeacherOnly},  {0x80110222u, 525, 21, TeacherOnly}, {0x80110223u, 504, 21, TeacherOnly},
    {0x8011022Du, 171, 4, All},          {0x8011022Fu, 0, 81, All},           {0x80110230u, 192, 4, RoomOnly},
};

// The identifier as 4 bytes, used both as the answer to a creation and as the data of the quota
// request made for a new teacher.
Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

// Slot of the unavailability records.
constexpr int kUnavailabilities = 30;

// The unavailability records (".IRS", the resource's identifier at 0) of a
// resource.
std::vector<std::pair<std::int32_t, Bytes>> unavailabilitiesOf(const Store& store, std::int32_t resource)
{
    // Returns copies, so callers can create or remove records of the same slot while they go
    // through the list.
    std::vector<std::pair<std::int32_t, Bytes>> found;
    for (const auto& [id, record] : store.records(kUnavailabilities))
        if (record.size() >= 4 && LireI32(record.data()) == resource)
            found.emplace_back(id, record);
    return found;
}

// The identifier of the kind's unnamed resource, or 0 when it has none.
std::int32_t placeholderOf(const Store& store, std::uint8_t kind)
{
    for (const auto& [id, r] : store.records(kResourceSlot))
        if (r[oKind] == kind && isPlaceholder(r))
            return id;
    return 0;
}

// These slots must agree with the constants of RelationRequests.h (21, 24 and 37) and with the
// partition slot of RequestRights.cpp (19).
constexpr int kClassLabels = 24, kRoomLabels = 37, kRelations = 21, kPartitions = 19;

// Pushes the order only if the store gave an identifier; otherwise the record is left out and the
// request goes on. The first argument of an order is 0 for a creation, 1 for a change and 2 for a
// deletion.
void pushCreated(Store& store, int slot, const Bytes& record, RequestResult& result)
{
    if (const std::int32_t id = store.create(slot, record); id != 0)
        result.orders.push_back(modificationOrder(0, slot, id, record));
}

// The orders of a request applied to the store, added to `result`.
void take(const RequestResult& other, RequestResult& result)
{
    // Only the orders are taken: the inner request's result and answer are dropped, so those of
    // the outer request stand.
    result.orders.insert(result.orders.end(), other.orders.begin(), other.orders.end());
}

// The 12 bytes A, B, 0 serve as a resource relation's record and as the data of the part link
// request.
Bytes pair(std::int32_t a, std::int32_t b)
{
    Bytes r(12, 0);
    PoserI32(r.data(), a);
    PoserI32(r.data() + 4, b);
    return r;
}

// The records a named resource brings, in the order of the client's own
// creation: a teacher's quota, the empty class label of a diploma, TD or
// option, the empty room label of a room, a copy of the unavailabilities
// of its kind's placeholder, a diploma's unnamed partition, its marker
// relation; a TD or option of a diploma the relation from the diploma
// (and, for a TD with the flag, optional part links with every TD of the
// diploma's other partitions), then the diploma's partitions recoloured.
void createDependents(Store& store, std::int32_t id, const Bytes& record, std::int32_t diploma, std::uint8_t flag,
                      RequestResult& result)
{
    // Runs after the resource itself is stored, since each record made here names its identifier.
    const std::uint8_t kind = record[oKind];
    if (kind == kTeacher) {
        bool known = false;
        take(applyQuotaRequest(store, {0, 0x80220100u, 0, identifierAnswer(id)}, known), result);
    } else if (kind >= kDiploma && kind <= kRoom) {
        // All zero but the resource's identifier, which makes the label's text empty. A grouping
        // gets no label.
        Bytes label(80, 0);
        PoserI32(label.data(), id);
        pushCreated(store, kind == kRoom ? kRoomLabels : kClassLabels, label, result);
    }
    // The placeholder's records act as the model for its kind: each copy is readdressed to the new
    // resource and stored as a new record.
    for (auto& [unused, copy] : unavailabilitiesOf(store, placeholderOf(store, kind))) {
        PoserI32(copy.data(), id);
        pushCreated(store, kUnavailabilities, copy, result);
    }
    if (kind == kDiploma) {
        // Partition numbers run over all diplomas together, because a TD or option refers to its
        // partition by number alone. With 1, 2 and 5 in use, the new one is 6.
        std::int32_t highest = 0;
        for (const auto& [p, r] : store.records(kPartitions))
            highest = std::max(highest, LireI32(r.data() + pNumber));
        Bytes partition(44, 0);
        PoserI32(partition.data() + pNumber, highest + 1);
        PoserI32(partition.data() + pDiploma, id);
        PoserI32(partition.data() + pColour, 0xFFFF);
        pushCreated(store, kPartitions, partition, result);
    }
    // The relation of the resource to itself, made here for every kind and not just for diplomas.
    pushCreated(store, kRelations, pair(id, id), result);
    // The diploma is 0 for all but a TD or option created under a partition.
    if (diploma == 0)
        return;
    pushCreated(store, kRelations, pair(diploma, id), result);
    if (kind == kTD && flag != 0) {
        // With partitions 1, 2 and 3 in the diploma, a new TD of partition 2 is linked with the
        // TDs of 1 and 3, not with its neighbours in 2.
        const std::int32_t own = LireI32(record.data() + oPartition);
        std::vector<std::int32_t> numbers;
        for (const auto& [p, r] : store.records(kPartitions))
            if (LireI32(r.data() + pDiploma) == diploma && LireI32(r.data() + pNumber) != own)
                numbers.push_back(LireI32(r.data() + pNumber));
        // Gathered before the link requests are made, so that no walk over the table is under way
        // while they change the store.
        std::vector<std::int32_t> others;
        for (const auto& [g, r] : store.records(kResourceSlot))
            if (g != id && r[oKind] == kTD &&
                std::find(numbers.begin(), numbers.end(), LireI32(r.data() + oPartition)) != numbers.end())
                others.push_back(g);
        for (std::int32_t g : others) {
            // The outcome of a link is not looked at: one that is refused does not stop the next.
            RequestResult link;
            applyStudentRequest(store, {0, 0x802F0101u, 0, pair(id, g)}, link);
            take(link, result);
        }
    }
    // Comes last, when the new group, its relation and its links are in the store.
    recolourPartitions(store, diploma, result);
}

void create(Store& store, const Bytes& record, std::int32_t diploma, std::uint8_t flag, RequestResult& result)
{
    // An identifier of 0 means the store did not take the record; the request then stays refused
    // and nothing else is created.
    const std::int32_t id = store.create(kResourceSlot, record);
    if (id == 0)
        return;
    result.result = 1;
    result.answer = identifierAnswer(id);
    // The resource's own order goes ahead of its dependents' orders, so a client hears of the
    // resource before the records that name it.
    result.orders.push_back(modificationOrder(0, kResourceSlot, id, record));
    if (!isPlaceholder(record))
        createDependents(store, id, record, diploma, flag, result);
}

// The records of the tables that hang on resources which name a resource:
// (slot, offsets of the resource identifiers in the network record).
struct ResourceReference {
    // One table whose records name resources; a relation lists two offsets because the resource
    // may stand on either side.
    int slot;
    std::vector<std::size_t> offsets;
};
// The order of the rows is the order in which the deletions are pushed. A further table that names
// resources needs a row here, or its records outlive the resource. Unavailabilities, family
// relations and contributions in slot 12 are not listed because removeResource handles them
// itself.
const ResourceReference kReferences[] = {
    {21, {0, 4}}, // ".RLR" resource relations: A, B
    {22, {0, 4}}, // ".LPP" part links: A, B
    {23, {4}},    // ".RLP" partition relations of old bases: the group
    {24, {0}},    // ".LCL" class labels
    {28, {0}},    // ".RLC" course relations
    {35, {0}},    // ".APP" a teacher's quota
    {33, {4}},    // ".RRU" limited access (room protections)
    {36, {4}},    // ".RRE" resource-student relations
    {37, {0}},    // ".LSL" room labels
    {39, {4}},    // ".RRM" resource-subject relations
    {41, {0}},    // ".RAP" contributions per period
};

// Removes the records of `slot` that name `resource` at one of `offsets`,
// each deletion pushed.
void removeReferences(Store& store, const ResourceReference& ref, std::int32_t resource, RequestResult& result)
{
    // The matches are listed first and removed afterwards, so the table does not change under the
    // loop that reads it.
    std::vector<std::int32_t> found;
    for (const auto& [id, record] : store.records(ref.slot))
        for (std::size_t o : ref.offsets)
            if (record.size() >= o + 4 && LireI32(record.data() + o) == resource) {
                found.push_back(id);
                // One match is enough. A resource's relation to itself names it at both 0 and 4
                // and would otherwise be listed twice.
                break;
            }
    for (std::int32_t id : found)
        if (store.remove(ref.slot, id))
            result.orders.push_back(modificationOrder(2, ref.slot, id));
}

// The kind of family a resource's kind is classed in (-1: none).
int familyKindOf(std::uint8_t kind)
{
    // Diplomas, TDs and options are classed in the same kind of family, 2; a grouping is classed
    // in none.
    switch (kind) {
    case kTeacher: return 1;
    case kDiploma:
    case kTD:
    case kOption: return 2;
    case kRoom: return 4;
    default: return -1;
    }
}

// The diploma of a TD or option (its partition's), 0 when none.
std::int32_t diplomaOfGroup(const Store& store, const Bytes& group)
{
    if (group[oKind] != kTD && group[oKind] != kOption)
        return 0;
    // The group keeps the partition's number, not its identifier, so the partition is searched for
    // by number; 0 means the group is in no partition.
    const std::int32_t number = LireI32(group.data() + oPartition);
    if (number == 0)
        return 0;
    for (const auto& [p, record] : store.records(kPartitions))
        if (LireI32(record.data() + pNumber) == number)
            return LireI32(record.data() + pDiploma);
    return 0;
}

// Removes a resource after the records that name it: its unavailabilities,
// relations to resources, students, subjects and courses, part links,
// labels, limited access, quota, contributions per period and subject
// contributions, family relations; a diploma's partitions go first, each
// with its TD and options. Each deletion is pushed; a TD's or option's
// diploma then has its partitions recoloured.
bool removeResource(Store& store, std::int32_t id, RequestResult& result)
{
    const Bytes* current = store.find(kResourceSlot, id);
    if (!current)
        return false;
    // Kind and diploma are read before anything is removed: the record is gone by the time they
    // are needed, and the diploma can be found only while the partition still exists.
    const std::uint8_t kind = (*current)[oKind];
    const std::int32_t diploma = diplomaOfGroup(store, *current);
    if (kind == kDiploma) {
        // A diploma with partition P1 (TDs A and B) and P2 (option C) goes in the order A, B, P1,
        // C, P2, then the diploma's own references and the diploma itself.
        std::vector<std::pair<std::int32_t, std::int32_t>> partitions; // identifier, number
        for (const auto& [p, record] : store.records(kPartitions))
            if (LireI32(record.data() + pDiploma) == id)
                partitions.emplace_back(p, LireI32(record.data() + pNumber));
        for (const auto& [p, number] : partitions) {
            // The groups are listed before the recursion, which removes records from the table
            // being read. A TD or option has no partitions, so the recursion goes one level deep.
            std::vector<std::int32_t> groups;
            for (const auto& [g, r] : store.records(kResourceSlot))
                if ((r[oKind] == kTD || r[oKind] == kOption) && LireI32(r.data() + oPartition) == number)
                    groups.push_back(g);
            for (std::int32_t g : groups)
                removeResource(store, g, result);
            // A partition goes after its groups because each group finds its diploma through it.
            if (store.remove(kPartitions, p))
                result.orders.push_back(modificationOrder(2, kPartitions, p));
        }
    }
    for (const auto& [u, unused] : unavailabilitiesOf(store, id))
        if (store.remove(kUnavailabilities, u))
            result.orders.push_back(modificationOrder(2, kUnavailabilities, u));
    for (const ResourceReference& ref : kReferences)
        removeReferences(store, ref, id, result);
    if (const int family = familyKindOf(kind); family >= 0)
        removeFamilyRelationsOf(store, id, static_cast<std::uint8_t>(family), result);
    removeContributionsOf(store, 12, id, 1, result);
    // The resource is removed after everything that names it, so no pushed deletion leaves a
    // record pointing at a missing resource.
    if (!store.remove(kResourceSlot, id))
        return false;
    result.orders.push_back(modificationOrder(2, kResourceSlot, id));
    if (diploma != 0)
        recolourPartitions(store, diploma, result);
    return true;
}

// Deletion of a named resource.
void deleteResource(Store& store, const Request& r, RequestResult& result)
{
    // The request must carry no data. Unknown resources and placeholders are refused.
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* current = store.find(kResourceSlot, id);
    if (!r.data.empty() || !current || isPlaceholder(*current))
        return;
    if (removeResource(store, id, result))
        result.result = 1;
}

// 0x80110400: the add flag and 7 bytes of weeks, added to or removed from
// the modified week domain.
void changeModifiedWeeks(Store& store, const Request& r, RequestResult& result)
{
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* current = store.find(kResourceSlot, id);
    if (!current || r.data.size() != 8 || r.data[0] > 1)
        return;
    Bytes record = *current;
    // With stored bits 0011 and request bits 0110, adding gives 0111 and removing gives 0001.
    for (std::size_t i = 0; i < 7; ++i)
        record[oWeeks + i] = r.data[0] == 1 ? static_cast<std::uint8_t>(record[oWeeks + i] | r.data[1 + i])
                                            : static_cast<std::uint8_t>(record[oWeeks + i] & ~r.data[1 + i]);
    // Weeks that are already as asked still succeed, but no order is pushed for them.
    result.result = 1;
    if (record != *current && store.modify(kResourceSlot, id, record))
        result.orders.push_back(modificationOrder(1, kResourceSlot, id, record));
}

// 0x80110401 (parameter 0): the flag, an identifier buffer (count, then the
// identifiers) and 3 bytes. Each diploma of the buffer takes the flag as its
// links-by-students flag; the answer, of the buffer's length, is the buffer
// of the diplomas.
void changeLinksByStudents(Store& store, const Request& r, RequestResult& result)
{
    if (r.value != 0 || r.data.size() < 8)
        return;
    // The count is at offset 1, behind the flag. The length must be 1 + 4 + 4 x count + 3: two
    // identifiers make 16 bytes.
    const std::int32_t count = LireI32(r.data.data() + 1);
    if (count < 0 || r.data.size() != 8 + 4 * static_cast<std::size_t>(count) || r.data[0] > 1)
        return;
    std::vector<std::int32_t> diplomas;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t id = LireI32(r.data.data() + 5 + 4 * k);
        // An identifier that is unknown or not a diploma's is passed over; the rest of the request
        // still applies.
        const Bytes* current = store.find(kResourceSlot, id);
        if (!current || (*current)[oKind] != 2)
            continue;
        // Listed before the comparison, so a diploma that already has the flag is in the answer
        // although no order is pushed for it.
        diplomas.push_back(id);
        Bytes record = *current;
        record[192] = r.data[0];
        if (record != *current && store.modify(kResourceSlot, id, record))
            result.orders.push_back(modificationOrder(1, kResourceSlot, id, record));
    }
    result.result = 1;
    // Room for every identifier asked for, with zeros after the diplomas found. Three identifiers
    // of which two are diplomas make 20 bytes of data and 16 of answer: the count 2, the two
    // identifiers and 4 zero bytes.
    result.answer.assign(r.data.size() - 4, 0);
    PoserI32(result.answer.data(), static_cast<std::int32_t>(diplomas.size()));
    for (std::size_t k = 0; k < diplomas.size(); ++k)
        PoserI32(result.answer.data() + 4 + 4 * k, diplomas[k]);
}

void createResource(Store& store, const Bytes& d, RequestResult& result)
{
    // Layout of the 92 bytes: kind at 0, name at 1, first name at 32, code at 63, partition
    // identifier at 80, count at 84, flag for the part links at 88.
    if (d.size() != 92 || d[0] > kRoom)
        return;
    const std::uint8_t kind = d[0];
    // Under a partition (slot 19): a TD or option takes its number.
    std::int32_t partition = 0, diploma = 0;
    // A partition that does not exist refuses the creation for any kind, while an existing one is
    // ignored unless the kind is TD or option.
    if (const std::int32_t p = LireI32(d.data() + 80); p != 0) {
        const Bytes* prt = store.find(kPartitions, p);
        if (!prt)
            return;
        if (kind == kTD || kind == kOption) {
            partition = LireI32(prt->data() + pNumber);
            diploma = LireI32(prt->data() + pDiploma);
        }
    }
    const std::string name = LireChaineCourte(d.data() + 1, 30), firstName = LireChaineCourte(d.data() + 32, 30),
                      code = LireChaineCourte(d.data() + 63, 16);
    // Without a partition, a TD or option can be created only as an unnamed placeholder.
    if ((kind == kTD || kind == kOption) && LireI32(d.data() + 80) == 0 && (!name.empty() || !code.empty()))
        return;
    Bytes record = newResource(kind, code, name, firstName, LireI32(d.data() + 84), nextCreation(store));
    PoserI32(record.data() + oPartition, partition);
    if (kind == kTeacher) {
        // The default status gives T1, T2 and the maxima. The quota passed is 0 and not -1, so the
        // status's quotity is not taken over. With no default status these fields stay 0.
        std::int32_t statusId = 0;
        if (const Bytes* status = defaultStatus(storeRecords(store, kStatuses), statusId))
            teacherValues(record, statusId, *status, 0);
    }
    // The identifier needs no such check here: a new record's is empty.
    if (duplicate(store, 0, record))
        return;
    create(store, record, diploma, d[88], result);
}

// a x b / c in 64 bits, rounded to the nearest; -1 for c = 0.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    // The 64-bit product keeps two large factors from overflowing. The divisor is then made
    // positive, so the sign of the result rests on `p` alone.
    std::int64_t p = static_cast<std::int64_t>(a) * b, d = c;
    if (d < 0) {
        p = -p;
        d = -d;
    }
    // Half the divisor is added to the absolute value, so halves round away from zero: 5 x 1 / 2
    // gives 3 and -5 x 1 / 2 gives -3.
    return static_cast<std::int32_t>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

// A teacher's new quota Q (at 184) gives T3, T1 and T2 through his status,
// as the client's own path computes them: T3 = Q x 184.5 h (the base's
// default minimum) / the status's quotity, T1 = (Q - T3 - fixed part) x
// status T1 / (status T2 + status T1), T2 from T1 in the status's
// proportion. Without a status the values stay.
void quotaValues(const Store& store, Bytes& record)
{
    // In hundredths of an hour, as the other values here.
    constexpr std::int32_t kT3Minimum = 18450;
    const Bytes* status = store.find(kStatuses, LireI32(record.data() + oStatus));
    if (!status)
        return;
    const std::int32_t quotity = LireI32(status->data() + 32), t1 = LireI32(status->data() + 36),
                       t3 = LireI32(status->data() + 40), fixed = LireI32(status->data() + 44);
    // With quotity 36900, T1 12000, T3 18450 and fixed part 450, the status's T2 is 6000. A quota
    // of 18450 then gives T3 = 18450 x 18450 / 36900 = 9225, T1 = (18450 - 9225 - 450) x 12000 /
    // 18000 = 5850 and T2 = 5850 x 0.5 = 2925. The three add up to 18000, the quota less the fixed
    // part.
    const std::int32_t t2Status = quotity - t1 - fixed - t3;
    const std::int32_t q = LireI32(record.data() + oA);
    const std::int32_t newT3 = mulDiv(q, kT3Minimum, quotity);
    const std::int32_t newT1 = mulDiv(q - newT3 - fixed, t1, t2Status + t1);
    const double ratio = t1 > 0 ? static_cast<double>(t2Status) / t1 : 0.0;
    PoserI32(record.data() + oT1, newT1);
    PoserI32(record.data() + oT2, static_cast<std::int32_t>(std::nearbyint(newT1 * ratio)));
    PoserI32(record.data() + oT3, newT3);
}

// Overwrites one field of the resource of the parameter. A wrong length or a kind the field does
// not apply to refuses the request.
void changeField(Store& store, const Field& f, const Request& r, RequestResult& result)
{
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* current = store.find(kResourceSlot, id);
    if (!current || r.data.size() != f.length || !((f.kinds >> (*current)[oKind]) & 1))
        return;
    // The checks below look at this copy as it would become; the stored record stays as it is
    // until the last of them has passed.
    Bytes record = *current;
    std::copy(r.data.begin(), r.data.end(), record.begin() + static_cast<long>(f.offset));
    // A room record stands for at least one room.
    if (f.code == 0x80110214u && LireI32(record.data() + oA) < 1)
        return;
    // The quota is already in the copy at this point, and quotaValues reads it from there.
    if (f.code == 0x80110208u)
        quotaValues(store, record);
    // The modification comes last in the chain, so it is tried only when neither clash is found.
    // The whole new record is compared, not just the changed field.
    if (duplicate(store, id, record) || identifierTaken(store, id, record) || !store.modify(kResourceSlot, id, record))
        return;
    result.result = 1;
    result.orders.push_back(modificationOrder(1, kResourceSlot, id, record));
}

// The place of a name in the list is the kind's byte, so the order must not change. 0xFF, returned
// for an unknown or empty name, is above kRoom and fails the caller's test.
std::uint8_t kindOf(const std::string& k)
{
    static const char* const kNames[] = {"teacher", "grouping", "diploma", "td", "option", "room"};
    for (std::uint8_t i = 0; i <= kRoom; ++i)
        if (k == kNames[i])
            return i;
    return 0xFF;
}

} // namespace resource_requests
} // namespace

// The returned value says whether the code is known here, not whether the change was made: a
// refused request also returns true, with the result untouched.
bool applyResourceRequest(Store& store, const Request& r, RequestResult& result)
{
    if ((r.code >> 16) != 0x8011u)
        return false;
    if (r.code == 0x80110100u) {
        resource_requests::createResource(store, r.data, result);
        return true;
    }
    if (r.code == 0x80110300u) {
        resource_requests::deleteResource(store, r, result);
        return true;
    }
    if (r.code == 0x80110400u) {
        resource_requests::changeModifiedWeeks(store, r, result);
        return true;
    }
    if (r.code == 0x80110401u) {
        resource_requests::changeLinksByStudents(store, r, result);
        return true;
    }
    // A code of the family that has no entry in the table falls through to false.
    for (const resource_requests::Field& f : resource_requests::kFields)
        if (f.code == r.code) {
            resource_requests::changeField(store, f, r, result);
            return true;
        }
    return false;
}

// For an unknown resource the -1 makes rightsNeeded ask for no right.
int resourceKind(const Store& store, std::int32_t id)
{
    const Bytes* r = store.find(kResourceSlot, id);
    return r ? (*r)[resource_requests::oKind] : -1;
}

// Takes the partition's identifier and matches the groups by its number, which is what they keep.
// An unknown partition gives an empty list; rightsNeeded uses this to tell whether a deletion
// takes TDs or options with it.
std::vector<std::int32_t> groupsOfPartition(const Store& store, std::int32_t partition)
{
    using namespace resource_requests;
    std::vector<std::int32_t> groups;
    const Bytes* p = store.find(kPartitions, partition);
    if (!p)
        return groups;
    const std::int32_t number = LireI32(p->data() + pNumber);
    for (const auto& [g, r] : store.records(kResourceSlot))
        if ((r[oKind] == kTD || r[oKind] == kOption) && LireI32(r.data() + oPartition) == number)
            groups.push_back(g);
    return groups;
}

// Gives each of the six kinds its unnamed resource where it is missing, so a second call adds
// nothing. No dependents are created, and the result carries orders only.
void createResourcePlaceholders(Store& store, RequestResult& result)
{
    for (std::uint8_t kind = 0; kind <= resource_requests::kRoom; ++kind) {
        bool found = false;
        for (const auto& [id, r] : store.records(kResourceSlot))
            found = found || (r[resource_requests::oKind] == kind && r[resource_requests::oName] == 0 &&
                              r[resource_requests::oCode] == 0);
        if (found)
            continue;
        // The creation number is worked out anew for each kind: in an empty store the six get 1 to
        // 6.
        Bytes record = resource_requests::newResource(kind, "", "", "", 0, resource_requests::nextCreation(store));
        const std::int32_t id = store.create(kResourceSlot, record);
        if (id != 0)
            result.orders.push_back(modificationOrder(0, kResourceSlot, id, record));
    }
}

// Builds a resource record from the text fields of a seed line. On false, `error` says why and
// `record` is not to be used.
bool resourceSeedRecord(const std::map<std::string, std::string>& fields, const std::vector<SeedRecord>& earlier,
                        Bytes& record, std::string& error)
{
    // Converted before any length is measured, so an accented letter of Windows-1252 counts as one
    // character in the limits below.
    auto text = [&](const char* k) {
        const auto it = fields.find(k);
        return it == fields.end() ? std::string() : platform::utf8ToWindows1252(it->second);
    };
    // A missing field takes the default without a range check; that is how quota can be -1, "not
    // given", although a written value must be 0 or more.
    auto number = [&](const char* k, long long byDefault, long long low, long long high, long long& v) {
        const auto it = fields.find(k);
        v = byDefault;
        if (it == fields.end())
            return true;
        if (!TryStrToInt64(it->second, v) || v < low || v > high) {
            error = std::string("bad number for ") + k;
            return false;
        }
        return true;
    };
    const std::uint8_t kind = resource_requests::kindOf(text("kind"));
    if (kind > resource_requests::kRoom) {
        error = "resource of an unknown kind (teacher, grouping, diploma, td, option, room)";
        return false;
    }
    struct Limit {
        const char* key;
        std::size_t capacity;
    };
    // The capacities leave out the length byte. Longer text is an error here and is not cut.
    for (const Limit& l : {Limit{"code", 16}, Limit{"name", 30}, Limit{"firstname", 30}, Limit{"identifier", 80},
                           Limit{"email", 50}, Limit{"owner", 3}})
        if (text(l.key).size() > l.capacity) {
            error = std::string(l.key) + " longer than " + std::to_string(l.capacity) + " characters";
            return false;
        }
    long long count = 0, rooms = 1, quota = -1, mhj = 0, mhh = 0, site = 0;
    if (!number("count", 0, 0, INT32_MAX, count) || !number("rooms", 1, 1, INT32_MAX, rooms) ||
        !number("site", 0, 0, INT32_MAX, site) ||
        !number("quota", -1, 0, INT32_MAX, quota) || !number("mhj", 0, 0, INT32_MAX, mhj) ||
        !number("mhh", 0, 0, INT32_MAX, mhh))
        return false;
    // One more than the resources above, the number nextCreation would give if they were created
    // in turn: the third resource gets 3.
    std::uint32_t creation = 1;
    for (const SeedRecord& s : earlier)
        creation += s.slot == kResourceSlot ? 1 : 0;
    record = resource_requests::newResource(kind, text("code"), text("name"), text("firstname"),
                                            static_cast<std::int32_t>(count), creation);
    PoserChaineCourte(record.data() + resource_requests::oIdentifier, text("identifier"), 80);
    PoserChaineCourte(record.data() + 171, text("owner"), 3);
    PoserI32(record.data() + 156, static_cast<std::int32_t>(mhj));
    PoserI32(record.data() + 160, static_cast<std::int32_t>(mhh));
    // The partition's number, not its identifier. Other kinds do not read the field and keep 0.
    long long partition = 0;
    if ((kind == resource_requests::kTD || kind == resource_requests::kOption) &&
        !number("partition", 0, 0, INT32_MAX, partition))
        return false;
    PoserI32(record.data() + resource_requests::oPartition, static_cast<std::int32_t>(partition));
    if (kind == resource_requests::kRoom) {
        PoserI32(record.data() + resource_requests::oA, static_cast<std::int32_t>(rooms));
        PoserU32(record.data() + 192, static_cast<std::uint32_t>(site));
    }
    if (kind != resource_requests::kTeacher)
        return true;
    PoserChaineCourte(record.data() + 290, text("email"), 50);
    const resource_requests::Records statuses = resource_requests::seedRecords(earlier, resource_requests::kStatuses);
    std::int32_t statusId = 0;
    const Bytes* status = nullptr;
    if (fields.count("status")) {
        // The status must stand above the teacher in the seed. There is no early exit, so of two
        // with the same name the later one counts.
        for (const auto& [id, s] : statuses)
            if (LireChaineCourte(s->data(), 30) == text("status")) {
                statusId = id;
                status = s;
            }
        if (!status) {
            error = "no status named " + fields.at("status") + " above";
            return false;
        }
    } else {
        status = resource_requests::defaultStatus(statuses, statusId);
    }
    // Without a status there is nothing to derive T1, T2 and T3 from; a quota that was given is
    // then stored alone.
    if (status)
        resource_requests::teacherValues(record, statusId, *status, quota);
    else if (quota >= 0)
        PoserI32(record.data() + resource_requests::oA, static_cast<std::int32_t>(quota));
    if (fields.count("civility")) {
        std::int32_t civility = 0;
        for (const auto& [id, c] : resource_requests::seedRecords(earlier, resource_requests::kCivilities))
            if (LireChaineCourte(c->data(), 5) == text("civility"))
                civility = id;
        // Seed identifiers start at the record size, so 0 can only mean that no title matched.
        if (civility == 0) {
            error = "no civility titled " + fields.at("civility") + " above";
            return false;
        }
        PoserI32(record.data() + 220, civility);
    }
    return true;
}

// Unlike the deletion request, this also removes a placeholder and leaves the result's success
// value to the caller.
bool removeResourceWithReferences(Store& store, std::int32_t resource, RequestResult& result)
{
    return resource_requests::removeResource(store, resource, result);
}

} // namespace loopback
