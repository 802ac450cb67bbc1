/*
 * Applies the partition, part link, student and enrolment requests of a client to the loopback
 * store, and builds the same kinds of records from seed lines. applyStudentRequest picks a handler
 * by request code. The handler checks the request against the store, changes it, and queues in the
 * result one modification order per record changed, in the order of the changes. Dependent data
 * follows in the same call: resource counts, the links between a student's TD groups, the colours
 * of a diploma's partitions. studentSeedRecords works before any store exists, on the seed lines
 * already read, and finds a record by computing its identifier from its rank in its table.
 */
#include "tools/loopback/StudentRequests.h"

#include "tools/loopback/FamilyRequests.h"
#include "tools/loopback/ResourceRequests.h"

#include "messaging/Octets.h"
#include "platform/CodePage.h"
#include "runtime/Comparai.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <vector>

namespace loopback {

namespace {
namespace student_requests {

// Table slots as the Store numbers them; a record's identifier means nothing without its slot.
constexpr int kStudents = 7, kResources = 18, kPartitions = 19, kLinks = 22, kRelations = 36;
// The three kinds a student can be enrolled in are consecutive, so the code tests them as a range
// (below kDiploma or above kOption is refused). A new kind placed between them would pass those
// tests.
constexpr std::uint8_t kDiploma = 2, kTD = 3, kOption = 4;
// Resource record: partition number, computed count, kind, links-by-students flag.
constexpr std::size_t rPartition = 132, rComputed = 144, rKind = 180, rLinksFlag = 192;
// Partition record: name, number, diploma, colour.
constexpr std::size_t pName = 0, pNumber = 32, pDiploma = 36, pColour = 40;
// Student record (current layout).
constexpr std::size_t eName = 85, eFirstName = 137, eDate = 360, eIdentifier = 4, eCarried = 513;

// Reads without a bounds check: at + 4 must not go past the end of the record.
std::int32_t i32(const Bytes& b, std::size_t at)
{
    return LireI32(b.data() + at);
}

// The size is that of the whole field, length byte included: 31 for a partition name of up to 30
// characters, 26 for a student's name of up to 25.
bool sameText(const Bytes& a, const Bytes& b, std::size_t at, std::size_t size)
{
    return ComparerChainesCourtes(a.data() + at, b.data() + at, static_cast<std::int32_t>(size)) == 0;
}

// The kind of a live resource, 0xFF when none.
std::uint8_t kindOf(const Store& store, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    // 0xFF lies above kOption, so the range tests on the kind also refuse an identifier that no
    // resource has, without a separate test.
    return r ? (*r)[rKind] : 0xFF;
}

// The diploma a resource stands for: a group's partition's diploma, any
// other resource itself.
std::int32_t attachment(const Store& store, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    // A missing resource, or one that is neither a TD nor an option, stands for itself.
    if (!r || ((*r)[rKind] != kTD && (*r)[rKind] != kOption))
        return resource;
    // A group holds its partition's number (offset 36 of the partition record), not the
    // partition's identifier, so the partition has to be found by a walk.
    for (const auto& [id, p] : store.records(kPartitions))
        if (i32(p, pNumber) == i32(*r, rPartition))
            return i32(p, pDiploma);
    // A group whose partition number matches no partition also stands for itself, so it compares
    // equal to no diploma.
    return resource;
}

void answerIdentifier(RequestResult& result, std::int32_t id)
{
    // Marks the request as done and appends the new record's identifier to the answer as four
    // bytes.
    result.result = 1;
    AjouterU32(result.answer, static_cast<std::uint32_t>(id));
}

void created(RequestResult& result, int slot, std::int32_t id, const Bytes& record)
{
    // Only queues the order (0 is a creation): the caller has already called store.create and
    // checked that the identifier is not 0. The two helpers below differ in that they change the
    // store themselves.
    result.orders.push_back(modificationOrder(0, slot, id, record));
}

void modified(Store& store, RequestResult& result, int slot, std::int32_t id, const Bytes& record)
{
    // The order goes out only if the store took the change, so clients are not told of a change
    // that did not happen. The record must be a copy edited by the caller, not the stored one.
    if (store.modify(slot, id, record))
        result.orders.push_back(modificationOrder(1, slot, id, record));
}

void removed(Store& store, RequestResult& result, int slot, std::int32_t id)
{
    if (store.remove(slot, id))
        result.orders.push_back(modificationOrder(2, slot, id));
}

// ---- Part links ------------------------------------------------------------------

std::int32_t findLink(const Store& store, std::int32_t a, std::int32_t b)
{
    // One direction only: the link a to b and the link b to a are two records, and callers that
    // need both ask twice. 0 is free to mean none because identifiers start at the record size.
    for (const auto& [id, l] : store.records(kLinks))
        if (i32(l, 0) == a && i32(l, 4) == b)
            return id;
    return 0;
}

Bytes linkRecord(std::int32_t a, std::int32_t b, std::uint8_t obligatory)
{
    // Layout of a link: first end at 0, second end at 4, obligatory flag at 8, the last three
    // bytes zero.
    Bytes r(12, 0);
    PoserI32(r.data(), a);
    PoserI32(r.data() + 4, b);
    r[8] = obligatory;
    return r;
}

bool linkable(const Store& store, std::int32_t a, std::int32_t b)
{
    // Both ends must be live resources of kinds 2 to 4, and different.
    const std::uint8_t ka = kindOf(store, a), kb = kindOf(store, b);
    if (a == b || ka < kDiploma || ka > kOption || kb < kDiploma || kb > kOption)
        return false;
    // A diploma cannot be linked to a group of one of its own partitions: with a group G of a
    // partition of diploma D, both attachments are D. Two groups of the same diploma can be
    // linked, since neither end is a diploma.
    return !((ka == kDiploma || kb == kDiploma) && attachment(store, a) == attachment(store, b));
}

void setFlag(Store& store, RequestResult& result, std::int32_t a, std::int32_t b, std::uint8_t flag)
{
    // Both directions carry the flag, so both are updated. A record that already has the value is
    // skipped and gives no order.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}})
        if (const std::int32_t id = findLink(store, x, y)) {
            // A copy, because the stored record must change only through modified, which also
            // queues the order.
            Bytes r = *store.find(kLinks, id);
            if (r[8] == flag)
                continue;
            r[8] = flag;
            modified(store, result, kLinks, id, r);
        }
}

bool createLink(Store& store, RequestResult& result, std::int32_t a, std::int32_t b, std::uint8_t obligatory)
{
    if (!linkable(store, a, b))
        return false;
    // A link with an option at either end is never obligatory, whatever the request says.
    if (kindOf(store, a) == kOption || kindOf(store, b) == kOption)
        obligatory = 0;
    const std::int32_t ab = findLink(store, a, b), ba = findLink(store, b, a);
    if (ab != 0 || ba != 0) {
        const Bytes& existing = *store.find(kLinks, ab != 0 ? ab : ba);
        // An existing link can only be raised to obligatory here, never lowered: asking for 1 over
        // 0 sets both directions, asking for 0 over 1 changes nothing. In each case the link
        // counts as created. Lowering goes through setFlag.
        if (obligatory != 0 && existing[8] == 0)
            setFlag(store, result, a, b, obligatory);
        return true;
    }
    // A new link is two records, a to b then b to a. findLink and deleteLinksOf look at the first
    // end, so they depend on the pair being complete.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const Bytes r = linkRecord(x, y, obligatory);
        if (const std::int32_t id = store.create(kLinks, r))
            created(result, kLinks, id, r);
    }
    return true;
}

void deleteLink(Store& store, RequestResult& result, std::int32_t a, std::int32_t b, bool force)
{
    const std::int32_t ab = findLink(store, a, b);
    // Without force an obligatory link stays. The flag is read from the a to b record before
    // anything is removed.
    if (ab == 0 || (!force && (*store.find(kLinks, ab))[8] != 0))
        return;
    removed(store, result, kLinks, ab);
    if (const std::int32_t ba = findLink(store, b, a))
        removed(store, result, kLinks, ba);
}

void deleteLinksOf(Store& store, RequestResult& result, std::int32_t resource, bool force)
{
    // The other ends are gathered first because deleteLink removes records from the table being
    // walked. Reading the first end alone is enough, as each link is also stored the other way
    // round.
    std::set<std::int32_t> others;
    for (const auto& [id, l] : store.records(kLinks))
        if (i32(l, 0) == resource)
            others.insert(i32(l, 4));
    for (std::int32_t x : others)
        deleteLink(store, result, resource, x, force);
}

// ---- Relations ---------------------------------------------------------------------

std::vector<std::int32_t> relationsOf(const Store& store, std::int32_t student)
{
    // Uses the field at offset 8 of a relation, the student. The result is a list of identifiers
    // of its own, so callers may delete relations while going through it.
    return store.withField(kRelations, 8, student);
}

void recount(Store& store, RequestResult& result, std::int32_t resource)
{
    const Bytes* r = store.find(kResources, resource);
    if (!r)
        return;
    // Counts afresh instead of adding or subtracting one, so the stored count is right again after
    // any sequence of changes. A relation counts only if its kind is also the resource's kind.
    std::int32_t n = 0;
    for (const auto& [id, rel] : store.records(kRelations))
        n += i32(rel, 4) == resource && rel[0] == (*r)[rKind] ? 1 : 0;
    // No order when the count is already right.
    if (i32(*r, rComputed) == n)
        return;
    Bytes record = *r;
    PoserI32(record.data() + rComputed, n);
    modified(store, result, kResources, resource, record);
}

void deleteRelation(Store& store, RequestResult& result, std::int32_t id)
{
    const Bytes* rel = store.find(kRelations, id);
    if (!rel)
        return;
    // Copied out now: the record is gone by the time the resource has to be recounted.
    const std::uint8_t kind = (*rel)[0];
    const std::int32_t resource = i32(*rel, 4), student = i32(*rel, 8);
    // Leaving a diploma means leaving its groups too. The student's TD and option relations
    // attached to this diploma are deleted first, each with its own recount. The recursion stops
    // after one level, because those relations are not of the diploma kind.
    if (kind == kDiploma)
        for (std::int32_t other : relationsOf(store, student)) {
            // Looked up again at each turn, since the list was made before the deletions began and
            // an entry may no longer be live.
            const Bytes* o = store.find(kRelations, other);
            if (o && ((*o)[0] == kTD || (*o)[0] == kOption) && attachment(store, i32(*o, 4)) == resource)
                deleteRelation(store, result, other);
        }
    removed(store, result, kRelations, id);
    recount(store, result, resource);
}

// Enrols a student; false when it cannot be.
bool enrol(Store& store, RequestResult& result, std::int32_t student, std::int32_t resource)
{
    const std::uint8_t kind = kindOf(store, resource);
    if (!store.find(kStudents, student) || kind < kDiploma || kind > kOption)
        return false;
    // A student is enrolled once at most in a resource; a second request for the same pair is
    // refused.
    for (const auto& [id, r] : store.records(kRelations))
        if (r[0] == kind && i32(r, 4) == resource && i32(r, 8) == student)
            return false;
    // The student's other TD of the diploma, when its flag asks for links.
    std::vector<std::int32_t> toLink;
    // For a TD whose diploma has the flag at rLinksFlag set, the student's other TDs of that
    // diploma are noted. With the student already in TD A and now entering TD B, toLink holds A,
    // and A and B become linked below.
    if (kind == kTD) {
        const std::int32_t diploma = attachment(store, resource);
        const Bytes* d = store.find(kResources, diploma);
        if (d && ((*d)[rLinksFlag] & 0xFF) != 0)
            for (std::int32_t id : relationsOf(store, student)) {
                const Bytes& r = *store.find(kRelations, id);
                if (r[0] == kTD && i32(r, 4) != resource && attachment(store, i32(r, 4)) == diploma)
                    toLink.push_back(i32(r, 4));
            }
    }
    Bytes record(12, 0);
    record[0] = kind;
    PoserI32(record.data() + 4, resource);
    PoserI32(record.data() + 8, student);
    // The relation must exist before the recount, which reads it back from the store.
    const std::int32_t id = store.create(kRelations, record);
    if (id == 0)
        return false;
    created(result, kRelations, id, record);
    recount(store, result, resource);
    // The links come last, after the relation and the count, and are asked for as obligatory.
    // createLink may find the pair already linked, in which case it only raises the flag.
    for (std::int32_t x : toLink)
        createLink(store, result, resource, x, 1);
    return true;
}

// The identifiers of an identifier buffer (int32 count, then the ids).
bool readBuffer(const Bytes& d, std::size_t at, std::vector<std::int32_t>& ids)
{
    if (d.size() < at + 4)
        return false;
    const std::int32_t n = LireI32(d.data() + at);
    // The size must match exactly: with the buffer at 4 and a count of 3, the data must be 4 + 4 +
    // 12 = 20 bytes. The negative count is refused before the conversion to an unsigned size,
    // where it would become huge.
    if (n < 0 || d.size() != at + 4 + static_cast<std::size_t>(n) * 4)
        return false;
    for (std::int32_t i = 0; i < n; ++i)
        ids.push_back(LireI32(d.data() + at + 4 + static_cast<std::size_t>(i) * 4));
    return true;
}

Bytes buffer(const std::vector<std::int32_t>& ids)
{
    // The same layout readBuffer takes: the count, then the identifiers. An empty list gives four
    // zero bytes.
    Bytes b;
    AjouterU32(b, static_cast<std::uint32_t>(ids.size()));
    for (std::int32_t id : ids)
        AjouterU32(b, static_cast<std::uint32_t>(id));
    return b;
}

// Enrols a list of students in the resource whose identifier opens the data. The header is the
// offset of the identifier buffer, which differs between the two request codes.
void enrolSet(Store& store, const Request& r, std::size_t header, RequestResult& result)
{
    std::vector<std::int32_t> students;
    const std::int32_t resource = r.data.size() >= 4 ? LireI32(r.data.data()) : 0;
    const std::uint8_t kind = kindOf(store, resource);
    if (kind < kDiploma || kind > kOption || !readBuffer(r.data, header, students))
        return;
    // One refused student does not stop the others: the answer lists those refused and the result
    // is 1 even if nobody was enrolled. A student named twice is enrolled the first time and
    // listed as refused the second.
    std::vector<std::int32_t> refused;
    for (std::int32_t s : students)
        if (!enrol(store, result, s, resource))
            refused.push_back(s);
    result.result = 1;
    result.answer = buffer(refused);
}

// ---- Students ----------------------------------------------------------------------

struct StudentField {
    std::uint32_t code;
    // The length is both the exact size the request's data must have and the number of bytes
    // replaced. For text it includes the length byte.
    std::size_t offset, length;
    int slot; // a reference's table, -1 none
};
// One row per editable field, applied by the loop at the end of applyStudentRequest. Offset plus
// length must stay within the 536 bytes of a student record, as the copy there is not checked
// again. A code with neither a row nor a case, such as 0x802A0212, is reported as not handled.
constexpr StudentField kStudentFields[] = {
    {0x802A0200u, 85, 26, -1},  {0x802A0201u, 137, 26, -1}, {0x802A0202u, 338, 17, -1}, {0x802A0203u, 360, 8, -1},
    {0x802A0204u, 368, 4, 6},   {0x802A0205u, 372, 4, 5},   {0x802A0206u, 376, 1, -1},  {0x802A0207u, 384, 1, -1},
    {0x802A0208u, 452, 61, -1}, {0x802A0209u, 111, 26, -1}, {0x802A020Au, 385, 61, -1}, {0x802A020Bu, 164, 61, -1},
    {0x802A020Cu, 225, 61, -1}, {0x802A020Du, 286, 6, -1},  {0x802A020Eu, 292, 4, 6},   {0x802A020Fu, 296, 21, -1},
    {0x802A0210u, 317, 21, -1}, {0x802A0211u, 527, 4, -1},  {0x802A0213u, 448, 4, 4},   {0x802A0214u, 4, 81, -1},
};

// Another student with the same name, first name and birth date.
bool duplicateStudent(const Store& store, std::int32_t self, const Bytes& record)
{
    // The student under edit is left out by identifier, or it would be its own duplicate. A
    // student not yet stored passes 0, which no record has.
    for (const auto& [id, other] : store.records(kStudents))
        if (id != self && sameText(other, record, eName, 26) && sameText(other, record, eFirstName, 26) &&
            LireR64(other.data() + eDate) == LireR64(record.data() + eDate))
            return true;
    return false;
}

bool identifierTaken(const Store& store, std::int32_t self, const Bytes& record)
{
    // The first byte is the text's length. Any number of students may have no identifier; only a
    // non-empty one must be unique.
    if (record[eIdentifier] == 0)
        return false;
    for (const auto& [id, other] : store.records(kStudents))
        if (id != self && sameText(other, record, eIdentifier, 81))
            return true;
    return false;
}

std::uint32_t nextStudentNumber(const Store& store)
{
    // The number is the first four bytes of the record and is distinct from the store's
    // identifier. With no student the first number is 1. The highest number can come back once the
    // student holding it is deleted.
    std::uint32_t highest = 0;
    for (const auto& [id, r] : store.records(kStudents))
        highest = std::max(highest, LireU32(r.data()));
    return highest + 1;
}

Bytes newStudent(std::uint32_t number, const std::string& name, const std::string& firstName, double date)
{
    // Fields not set here stay zero, which for a reference means none.
    Bytes r(536, 0);
    PoserU32(r.data(), number);
    PoserChaineCourte(r.data() + eName, name, 25);
    PoserChaineCourte(r.data() + eFirstName, firstName, 25);
    PoserR64(r.data() + eDate, date);
    r[eCarried] = 1;
    return r;
}

void deleteStudent(Store& store, RequestResult& result, std::int32_t id)
{
    // What refers to the student goes before the student does. Going through deleteRelation keeps
    // the counts of the resources left in step.
    for (std::int32_t rel : relationsOf(store, id))
        deleteRelation(store, result, rel);
    removeFamilyRelationsOf(store, id, 3, result);
    removed(store, result, kStudents, id);
}

// ---- Partitions --------------------------------------------------------------------

void createPartition(Store& store, const Bytes& d, RequestResult& result)
{
    // The data is a name in the first 32 bytes and the diploma's identifier at 32.
    if (d.size() != 36)
        return;
    const std::int32_t diploma = LireI32(d.data() + 32);
    if (kindOf(store, diploma) != kDiploma)
        return;
    Bytes record(44, 0);
    PoserChaineCourte(record.data() + pName, LireChaineCourte(d.data(), 30), 30);
    std::int32_t highest = 0;
    for (const auto& [id, p] : store.records(kPartitions)) {
        // The highest number is taken over the partitions of all diplomas, because groups name a
        // partition by number alone; two diplomas sharing a number would mix their groups. With
        // numbers 1, 2 and 5 in the table the new one is 6.
        highest = std::max(highest, i32(p, pNumber));
        // Names need to differ only within a diploma. Returning here leaves the result as it was
        // and the store unchanged.
        if (i32(p, pDiploma) == diploma && sameText(p, record, pName, 31))
            return;
    }
    PoserI32(record.data() + pNumber, highest + 1);
    PoserI32(record.data() + pDiploma, diploma);
    const std::int32_t id = store.create(kPartitions, record);
    if (id == 0)
        return;
    created(result, kPartitions, id, record);
    answerIdentifier(result, id);
}

// A rename: a named partition takes a name that no other partition of its
// diploma has (case ignored); never to or from the empty name.
void renamePartition(Store& store, std::int32_t id, const Bytes& d, RequestResult& result)
{
    const Bytes* p = store.find(kPartitions, id);
    if (!p || d.size() != 31 || d[0] == 0 || d[0] > 30 || (*p)[pName] == 0)
        return;
    Bytes record = *p;
    // The whole field is cleared first, so that nothing of a longer old name can remain after the
    // new one.
    std::fill(record.begin() + pName, record.begin() + pName + 31, 0);
    PoserChaineCourte(record.data() + pName, LireChaineCourte(d.data(), 30), 30);
    for (const auto& [other, q] : store.records(kPartitions))
        if (other != id && i32(q, pDiploma) == i32(record, pDiploma) && sameText(q, record, pName, 31))
            return;
    modified(store, result, kPartitions, id, record);
    result.result = 1;
}

void deletePartition(Store& store, std::int32_t id, RequestResult& result)
{
    const Bytes* p = store.find(kPartitions, id);
    if (!p)
        return;
    // Read before any removal: the groups match the partition's number, while the partition
    // relations further down match its identifier.
    const std::int32_t number = i32(*p, pNumber);
    // Gathered first, as removing a group changes the table being walked.
    std::vector<std::int32_t> groups;
    for (const auto& [g, r] : store.records(kResources))
        if ((r[rKind] == kTD || r[rKind] == kOption) && i32(r, rPartition) == number)
            groups.push_back(g);
    // Each group goes with everything that names it (its labels and course
    // relations too: a client that kept them would refuse the records of a
    // resource taking the same place later).
    for (std::int32_t g : groups)
        removeResourceWithReferences(store, g, result);
    // The partition relations of an old base that name it.
    constexpr int kPartitionRelations = 23;
    std::vector<std::int32_t> old;
    for (const auto& [rid, rel] : store.records(kPartitionRelations))
        if (i32(rel, 0) == id)
            old.push_back(rid);
    for (std::int32_t rid : old)
        removed(store, result, kPartitionRelations, rid);
    // The partition itself goes last, after the groups and relations that name it.
    removed(store, result, kPartitions, id);
    result.result = 1;
}

} // namespace student_requests
} // namespace

// Gives a diploma's partitions their colours. The named ones with at least one group alternate
// between two colours in name order, and the unnamed ones all take 0xFFFF. With A and C in use and
// B without groups, A gets 0x808000, B keeps what it has and C gets 0x800080.
void recolourPartitions(Store& store, std::int32_t diploma, RequestResult& result)
{
    if (student_requests::kindOf(store, diploma) != student_requests::kDiploma)
        return;
    std::vector<std::int32_t> named, unnamed;
    for (const auto& [id, p] : store.records(student_requests::kPartitions))
        if (student_requests::i32(p, student_requests::pDiploma) == diploma)
            (p[student_requests::pName] == 0 ? unnamed : named).push_back(id);
    // Stable, so names that compare equal stay in identifier order and repeated runs give the same
    // colours.
    std::stable_sort(named.begin(), named.end(), [&](std::int32_t a, std::int32_t b) {
        return ComparerChainesCourtes(store.find(student_requests::kPartitions, a)->data() + student_requests::pName,
                                      store.find(student_requests::kPartitions, b)->data() + student_requests::pName,
                                      31) < 0;
    });
    // A start value that is neither of the two colours, so the first partition in use gets
    // 0x808000.
    std::int32_t colour = 0xFFFF;
    auto paint = [&](std::int32_t id, std::int32_t c) {
        Bytes p = *store.find(student_requests::kPartitions, id);
        // A partition that already has its colour is left alone and gives no order.
        if (student_requests::i32(p, student_requests::pColour) == c)
            return;
        PoserI32(p.data() + student_requests::pColour, c);
        student_requests::modified(store, result, student_requests::kPartitions, id, p);
    };
    for (std::int32_t id : named) {
        const std::int32_t number =
            student_requests::i32(*store.find(student_requests::kPartitions, id), student_requests::pNumber);
        bool used = false;
        for (const auto& [g, r] : store.records(student_requests::kResources))
            used = used || ((r[student_requests::rKind] == student_requests::kTD ||
                             r[student_requests::rKind] == student_requests::kOption) &&
                            student_requests::i32(r, student_requests::rPartition) == number);
        // Skipped before the colour changes over, so a partition without groups does not break the
        // alternation.
        if (!used)
            continue;
        colour = colour == 0x808000 ? 0x800080 : 0x808000;
        paint(id, colour);
    }
    for (std::int32_t id : unnamed)
        paint(id, 0xFFFF);
}

namespace {
namespace student_requests {

// The diploma of partition `id`, 0 when there is none.
std::int32_t diplomaOfPartition(const Store& store, std::int32_t id)
{
    const Bytes* p = store.find(kPartitions, id);
    return p ? i32(*p, pDiploma) : 0;
}

// A partition created, renamed or deleted: its diploma's partitions take
// their colours again, as the client's own path does after each of them.
void recolourAfterPartitionChange(Store& store, std::int32_t diploma, RequestResult& result)
{
    // Takes a non-zero result as the sign that the change was made, so the result must be 0 when
    // the request comes in. A diploma of 0 means the partition was not found.
    if (result.result != 0 && diploma != 0)
        recolourPartitions(store, diploma, result);
}

} // namespace student_requests
} // namespace

// False means the code is not one handled here, and the caller may try elsewhere. True means the
// request has been dealt with, even when it was refused: a refusal shows only in the result left
// unset and the orders missing.
bool applyStudentRequest(Store& store, const Request& r, RequestResult& result)
{
    const std::uint32_t family = r.code >> 16;
    if (family != 0x8012u && family != 0x802Fu && family != 0x802Au && family != 0x802Bu)
        return false;
    // In the cases that use it, the identifier of the partition, resource, student or relation
    // concerned.
    const auto parameter = static_cast<std::int32_t>(r.value);
    switch (r.code) {
    case 0x80120100u:
        student_requests::createPartition(store, r.data, result);
        student_requests::recolourAfterPartitionChange(store, r.data.size() == 36 ? LireI32(r.data.data() + 32) : 0,
                                                       result);
        return true;
    case 0x80120201u:
        student_requests::renamePartition(store, parameter, r.data, result);
        // The diploma may be looked up after the rename, which does not change it.
        student_requests::recolourAfterPartitionChange(store, student_requests::diplomaOfPartition(store, parameter),
                                                       result);
        return true;
    case 0x80120300u:
        if (r.data.empty()) {
            // Taken before the deletion; afterwards the partition can no longer tell its diploma.
            const std::int32_t diploma = student_requests::diplomaOfPartition(store, parameter);
            student_requests::deletePartition(store, parameter, result);
            student_requests::recolourAfterPartitionChange(store, diploma, result);
        }
        return true;
    case 0x802F0101u:
    case 0x802F0203u:
    case 0x802F0302u: {
        if (r.data.size() != 12)
            return true;
        // The three link requests share a layout: the two ends at 0 and 4, a byte at 8. That byte
        // is the obligatory flag when creating or changing a link, and the force flag when
        // deleting one.
        const std::int32_t a = LireI32(r.data.data()), b = LireI32(r.data.data() + 4);
        const std::uint8_t flag = r.data[8];
        if (r.code == 0x802F0101u) {
            result.result = student_requests::createLink(store, result, a, b, flag) ? 1 : 0;
        } else if (r.code == 0x802F0203u) {
            // Either direction is enough for the link to exist; with neither, the change is
            // refused.
            if (student_requests::findLink(store, a, b) == 0 && student_requests::findLink(store, b, a) == 0)
                return true;
            // The same rule as in createLink: a link with an option is kept at 0.
            student_requests::setFlag(store, result, a, b,
                                      student_requests::kindOf(store, a) == student_requests::kOption ||
                                              student_requests::kindOf(store, b) == student_requests::kOption
                                          ? 0
                                          : flag);
            result.result = 1;
        } else {
            // The result is 1 even if deleteLink kept the link because it is obligatory and not
            // forced.
            student_requests::deleteLink(store, result, a, b, flag != 0);
            result.result = 1;
        }
        return true;
    }
    case 0x802F0303u:
        if (r.data.size() == 1 && store.find(student_requests::kResources, parameter)) {
            student_requests::deleteLinksOf(store, result, parameter, r.data[0] != 0);
            result.result = 1;
        }
        return true;
    case 0x802A0001u: {
        if (r.data.size() != 64)
            return true;
        // The data is two text fields of 26 bytes, then the birth date as a double at 56. Bytes 52
        // to 55 are not read.
        const Bytes record = student_requests::newStudent(
            student_requests::nextStudentNumber(store), LireChaineCourte(r.data.data(), 25),
            LireChaineCourte(r.data.data() + 26, 25), LireR64(r.data.data() + 56));
        if (student_requests::duplicateStudent(store, 0, record))
            return true;
        if (const std::int32_t id = store.create(student_requests::kStudents, record)) {
            student_requests::created(result, student_requests::kStudents, id, record);
            student_requests::answerIdentifier(result, id);
        }
        return true;
    }
    case 0x802A0300u:
        if (r.data.size() == 1 && store.find(student_requests::kStudents, parameter)) {
            student_requests::deleteStudent(store, result, parameter);
            result.result = 1;
        }
        return true;
    case 0x802A0302u: {
        std::vector<std::int32_t> ids, kept;
        if (!student_requests::readBuffer(r.data, 0, ids))
            return true;
        // The answer holds the identifiers that no student had at their turn. One listed twice is
        // deleted the first time and comes back in the answer for the second.
        for (std::int32_t id : ids) {
            if (store.find(student_requests::kStudents, id))
                student_requests::deleteStudent(store, result, id);
            else
                kept.push_back(id);
        }
        result.result = 1;
        result.answer = student_requests::buffer(kept);
        return true;
    }
    case 0x802B0002u:
        // Here the resource takes the first four bytes, four more are passed over, and the buffer
        // starts at 8. In the next case it follows the resource directly, at 4.
        student_requests::enrolSet(store, r, 8, result);
        return true;
    case 0x802B0201u:
        student_requests::enrolSet(store, r, 4, result);
        return true;
    case 0x802B0300u:
        if (r.data.size() == 2 && store.find(student_requests::kRelations, parameter)) {
            student_requests::deleteRelation(store, result, parameter);
            result.result = 1;
        }
        return true;
    default:
        break;
    }
    for (const student_requests::StudentField& f : student_requests::kStudentFields) {
        if (f.code != r.code)
            continue;
        const Bytes* current = store.find(student_requests::kStudents, parameter);
        if (!current || r.data.size() != f.length)
            return true;
        // The edit is made on a copy, so each refusal below leaves the stored student as it was.
        Bytes record = *current;
        std::copy(r.data.begin(), r.data.end(), record.begin() + static_cast<long>(f.offset));
        if (f.slot >= 0) {
            // A reference may be cleared with 0; any other value must be a live record of the
            // field's table.
            const std::int32_t ref = LireI32(r.data.data());
            if (ref != 0 && !store.find(f.slot, ref))
                return true;
        }
        // This one field is stored in capitals: the bytes just copied are written again in upper
        // case, at most 3 characters after the length byte.
        if (f.code == 0x802A0211u)
            PoserChaineCourte(record.data() + f.offset, AnsiUpperCase(LireChaineCourte(r.data.data(), 3)), 3);
        // Checked on the edited record, whatever the field, since the name, first name, birth date
        // and identifier can all be changed through this loop.
        if (student_requests::duplicateStudent(store, parameter, record) ||
            student_requests::identifierTaken(store, parameter, record))
            return true;
        student_requests::modified(store, result, student_requests::kStudents, parameter, record);
        result.result = 1;
        return true;
    }
    return false;
}

// Turns one seed line into the records it stands for. On failure it returns false with the reason
// in error and no records. The positions, when given, list for each slot the indexes in earlier of
// its records, in order, and must match earlier exactly; without them the lines are walked.
bool studentSeedRecords(const std::string& kind, const std::map<std::string, std::string>& fields,
                        std::vector<SeedRecord>& earlier, std::vector<SeedRecord>& records, std::string& error,
                        const SeedPositions* positions)
{
    // A missing field reads as empty. The text is converted before the callers measure it, so the
    // length limits count Windows-1252 bytes, one per character.
    const auto text = [&](const char* k) {
        const auto it = fields.find(k);
        return it == fields.end() ? std::string() : platform::utf8ToWindows1252(it->second);
    };
    const auto number = [&](const char* k, long long low, long long high, long long& v) {
        const auto it = fields.find(k);
        if (it == fields.end() || !TryStrToInt64(it->second, v) || v < low || v > high) {
            error = std::string("bad or missing number for ") + k;
            return false;
        }
        return true;
    };
    // The record of `slot` with that identifier among the earlier lines.
    const auto earlierRecord = [&](int slot, long long identifier) -> Bytes* {
        if (positions) {
            const auto& at = (*positions)[static_cast<std::size_t>(slot)];
            // An identifier is rank times record size. With records of 44 bytes, 88 is rank 2,
            // hence entry 1 of the list; 90 is not a multiple and finds nothing.
            const long long size = Store::recordSize(slot), rank = identifier / size;
            if (identifier % size != 0 || rank < 1 || rank > static_cast<long long>(at.size()))
                return nullptr;
            return &earlier[at[static_cast<std::size_t>(rank - 1)]].record;
        }
        long long k = 0;
        for (SeedRecord& s : earlier)
            if (s.slot == slot && ++k * Store::recordSize(slot) == identifier)
                return &s.record;
        return nullptr;
    };
    const auto count = [&](int slot) {
        if (positions)
            return static_cast<std::int32_t>((*positions)[static_cast<std::size_t>(slot)].size());
        std::int32_t n = 0;
        for (const SeedRecord& s : earlier)
            n += s.slot == slot ? 1 : 0;
        return n;
    };
    records.clear();
    if (kind == "partition") {
        long long diploma = 0;
        if (!number("diploma", 1, INT32_MAX, diploma))
            return false;
        const Bytes* d = earlierRecord(student_requests::kResources, diploma);
        if (!d || (*d)[student_requests::rKind] != student_requests::kDiploma) {
            error = "no diploma of that identifier above";
            return false;
        }
        if (text("name").size() > 30) {
            error = "name longer than 30 characters";
            return false;
        }
        SeedRecord r{student_requests::kPartitions, Bytes(44, 0)};
        PoserChaineCourte(r.record.data() + student_requests::pName, text("name"), 30);
        // Partitions are numbered in seed order from 1, so the third partition line gets number 3.
        // Later creations in the store go on from the highest.
        PoserI32(r.record.data() + student_requests::pNumber, count(student_requests::kPartitions) + 1);
        PoserI32(r.record.data() + student_requests::pDiploma, static_cast<std::int32_t>(diploma));
        records.push_back(std::move(r));
        return true;
    }
    if (kind == "student") {
        double date = 0;
        const std::string birth = text("birth");
        int dd = 0, mm = 0, yy = 0;
        // An absent birth date is accepted and stays 0; one that is given must be a real date.
        if (!birth.empty() && (std::sscanf(birth.c_str(), "%2d/%2d/%4d", &dd, &mm, &yy) != 3 ||
                               !TryEncodeDate(yy, mm, dd, date))) {
            error = "bad date for birth (dd/mm/yyyy)";
            return false;
        }
        for (const char* k : {"name", "firstname"})
            if (text(k).empty() || text(k).size() > 25) {
                error = std::string(k) + " of 1 to 25 characters";
                return false;
            }
        SeedRecord r{student_requests::kStudents,
                     student_requests::newStudent(static_cast<std::uint32_t>(count(student_requests::kStudents) + 1),
                                                  text("name"), text("firstname"), date)};
        // The identifier and the national field are cut to fit, whereas a name that is too long is
        // refused above.
        PoserChaineCourte(r.record.data() + student_requests::eIdentifier, text("identifier").substr(0, 80), 80);
        PoserChaineCourte(r.record.data() + 338, text("national").substr(0, 16), 16);
        records.push_back(std::move(r));
        return true;
    }
    if (kind == "enrolment") {
        long long student = 0, resource = 0;
        if (!number("student", 1, INT32_MAX, student) || !number("resource", 1, INT32_MAX, resource))
            return false;
        Bytes* res = earlierRecord(student_requests::kResources, resource);
        if (!earlierRecord(student_requests::kStudents, student) || !res ||
            (*res)[student_requests::rKind] < student_requests::kDiploma ||
            (*res)[student_requests::rKind] > student_requests::kOption) {
            error = "no student or no diploma, TD or option of that identifier above";
            return false;
        }
        // The count is raised directly in the resource's earlier record, since recount needs a
        // store and does not run here. It comes after the checks, so a refused line leaves the
        // count alone.
        PoserI32(res->data() + student_requests::rComputed,
                 student_requests::i32(*res, student_requests::rComputed) + 1);
        SeedRecord r{student_requests::kRelations, Bytes(12, 0)};
        // The relation takes the resource's kind, which recount compares when it counts later.
        r.record[0] = (*res)[student_requests::rKind];
        PoserI32(r.record.data() + 4, static_cast<std::int32_t>(resource));
        PoserI32(r.record.data() + 8, static_cast<std::int32_t>(student));
        records.push_back(std::move(r));
        return true;
    }
    if (kind == "partlink") {
        long long a = 0, b = 0, obligatory = 0;
        if (!number("a", 1, INT32_MAX, a) || !number("b", 1, INT32_MAX, b) ||
            !number("obligatory", 0, 1, obligatory))
            return false;
        if (a == b || !earlierRecord(student_requests::kResources, a) ||
            !earlierRecord(student_requests::kResources, b)) {
            error = "a part link needs two resources above";
            return false;
        }
        // Both directions are written, as createLink does, so the functions that look for a link
        // from its first end also work on seeded ones.
        records.push_back({student_requests::kLinks,
                           student_requests::linkRecord(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                                        static_cast<std::uint8_t>(obligatory))});
        records.push_back({student_requests::kLinks,
                           student_requests::linkRecord(static_cast<std::int32_t>(b), static_cast<std::int32_t>(a),
                                                        static_cast<std::uint8_t>(obligatory))});
        return true;
    }
    error = "unknown record kind " + kind;
    return false;
}

} // namespace loopback
