/*
 * Carries out the requests that add, modify, tick and delete contributions and their period
 * records in the store. applyContributionRequest picks the operation by the request's code, and
 * each operation checks sizes and references before it changes anything. A change to the store is
 * matched by an order in the result, in the sequence the changes were made, and a request carried
 * out sets result.result to 1. A refused request is still reported as handled, but without that
 * mark.
 */
#include "tools/loopback/ContributionRequests.h"

#include "messaging/Octets.h"

#include <vector>

namespace loopback {

namespace {

constexpr int kCourseTypes = 10, kSubjectsSlot = 11, kCurricula = 13, kModules = 14, kResources = 18,
              kCurriculumModules = 40;

constexpr std::uint32_t kAdd = 0x80160100u, kModify = 0x80160200u, kDelete = 0x80160300u,
                        kDeleteOfSubject = 0x80160302u, kDeleteOfElement = 0x80160303u;
constexpr std::uint32_t kTick = 0x80360101u, kDeletePeriod = 0x80360300u, kDeletePeriodsOfResource = 0x80360301u,
                        kDeletePeriodsOfContribution = 0x80360302u;

// Reads four bytes from `offset` without a bounds check, so the size must be known beforehand. In
// a contribution, offset 0 is the duration, 4 the subject, 12 the element and 16 the course type,
// with the kind in byte 8.
std::int32_t readInt(const Bytes& b, std::size_t offset)
{
    return static_cast<std::int32_t>(LireU32(b.data() + offset));
}

int elementSlot(int kind)
{
    // Kinds other than 0 and 2 give -1, which callers must rule out before using it as a slot.
    return kind == 0 ? kCurricula : kind == 2 ? kModules : -1;
}

// The identifiers of the records of `slot` whose int32 at `offset` is
// `value` (and, with `kind` >= 0, whose byte 8 is `kind`).
std::vector<std::int32_t> recordsWith(const Store& store, int slot, std::size_t offset, std::int32_t value,
                                      int kind = -1)
{
    // The identifiers are held in a separate list, so a caller can remove records while it walks
    // through them.
    std::vector<std::int32_t> found = store.withField(slot, offset, value);
    if (kind >= 0)
        std::erase_if(found, [&](std::int32_t id) { return (*store.find(slot, id))[8] != kind; });
    return found;
}

void remove(Store& store, int slot, std::int32_t id, RequestResult& result)
{
    // An order goes out only if the store did remove the record. In modificationOrder, 2 marks a
    // removal, 1 a change and 0 a creation.
    if (store.remove(slot, id))
        result.orders.push_back(modificationOrder(2, slot, id));
}

// In a period record, offset 0 holds the resource and 4 the contribution, so `offset` chooses
// whose periods go.
void removePeriodsOf(Store& store, std::size_t offset, std::int32_t identifier, RequestResult& result)
{
    for (std::int32_t id : recordsWith(store, kPeriodContributions, offset, identifier))
        remove(store, kPeriodContributions, id, result);
}

void removeContribution(Store& store, std::int32_t id, RequestResult& result)
{
    // The periods go first, so the orders, applied in turn, never leave a period whose
    // contribution is gone.
    removePeriodsOf(store, 4, id, result);
    remove(store, kContributions, id, result);
}

// The element's contribution of that pair, 0 when none (`self` aside).
std::int32_t contributionOf(const Store& store, int kind, std::int32_t element, std::int32_t subject,
                            std::int32_t type, std::int32_t self = 0)
{
    for (const auto& [id, r] : store.records(kContributions))
        if (id != self && r[8] == kind && readInt(r, 12) == element && readInt(r, 4) == subject &&
            readInt(r, 16) == type)
            return id;
    return 0;
}

// A curriculum concerned by an element (the curriculum itself, those that
// hold the module), or one of its modules, has a contribution of the pair
// other than `self`.
bool pairInCurricula(const Store& store, int kind, std::int32_t element, std::int32_t subject, std::int32_t type,
                     std::int32_t self)
{
    // If module 7 is held by curricula 3 and 5, both are examined, each with its own contributions
    // and those of all its modules. A module held by no curriculum leaves the list empty and the
    // answer false.
    std::vector<std::int32_t> curricula;
    if (kind == 0)
        curricula.push_back(element);
    else if (kind == 2)
        for (std::int32_t id : recordsWith(store, kCurriculumModules, 4, element))
            curricula.push_back(readInt(*store.find(kCurriculumModules, id), 0));
    for (std::int32_t c : curricula) {
        if (contributionOf(store, 0, c, subject, type, self) != 0)
            return true;
        for (std::int32_t rel : recordsWith(store, kCurriculumModules, 0, c))
            if (contributionOf(store, 2, readInt(*store.find(kCurriculumModules, rel), 4), subject, type, self) != 0)
                return true;
    }
    return false;
}

// The references of a contribution's record are live.
bool sound(const Store& store, const Bytes& record)
{
    const int slot = elementSlot(record[8]);
    const std::int32_t type = readInt(record, 16);
    // The slot is tested first because store.find must not get -1. Type 0 stands for no course
    // type and needs no record.
    return slot >= 0 && store.find(kSubjectsSlot, readInt(record, 4)) && store.find(slot, readInt(record, 12)) &&
           (type == 0 || store.find(kCourseTypes, type));
}

// A course type's kind (byte 24 of its record); 1 for none.
int typeKind(const Store& store, std::int32_t type)
{
    // Having no type counts as kind 1, so going from type 0 to a type of kind 1 is no change of
    // kind.
    const Bytes* r = type == 0 ? nullptr : store.find(kCourseTypes, type);
    return r ? (*r)[24] : 1;
}

RequestResult add(Store& store, const Request& r)
{
    RequestResult result;
    if (r.data.size() != 20)
        return result;
    // The request and the record differ in layout: the request has the type at 8 and the kind at
    // 16, the record the reverse. Bytes 9 to 11 stay zero.
    Bytes record(20, 0);
    PoserU32(record.data(), LireU32(r.data.data()));
    PoserU32(record.data() + 4, LireU32(r.data.data() + 4));
    record[8] = r.data[16];
    PoserU32(record.data() + 12, LireU32(r.data.data() + 12));
    PoserU32(record.data() + 16, LireU32(r.data.data() + 8));
    if (!sound(store, record))
        return result;
    const int kind = record[8];
    const std::int32_t element = readInt(record, 12), subject = readInt(record, 4), type = readInt(record, 16);
    std::int32_t id = contributionOf(store, kind, element, subject, type);
    // An addition to an existing contribution adds the durations: 90 in the store and 30 in the
    // request give 120. A duration of 0 would change nothing and is refused.
    if (id != 0) {
        const std::int32_t duration = readInt(record, 0);
        if (duration == 0)
            return result;
        Bytes existing = *store.find(kContributions, id);
        PoserU32(existing.data(), static_cast<std::uint32_t>(readInt(existing, 0) + duration));
        store.modify(kContributions, id, existing);
        result.orders.push_back(modificationOrder(1, kContributions, id, existing));
    } else {
        // The curricula are consulted only for a new contribution; an existing one has already
        // been found above.
        if (pairInCurricula(store, kind, element, subject, type, 0))
            return result;
        id = store.create(kContributions, record);
        if (id == 0)
            return result;
        result.orders.push_back(modificationOrder(0, kContributions, id, record));
    }
    result.result = 1;
    // The answer is the contribution's identifier, whether it was created or extended.
    AjouterU32(result.answer, static_cast<std::uint32_t>(id));
    return result;
}

RequestResult modify(Store& store, const Request& r)
{
    RequestResult result;
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* current = store.find(kContributions, id);
    // The size is tested before sound, which reads up to byte 19.
    if (!current || r.data.size() != 20 || !sound(store, r.data))
        return result;
    const Bytes before = *current;
    // Here the data already has the record's layout, with the kind at 8 and the type at 16, unlike
    // the data of add.
    const int kind = r.data[8];
    const std::int32_t element = readInt(r.data, 12), subject = readInt(r.data, 4), type = readInt(r.data, 16);
    // A different contribution with the same element, subject and type makes the change refused,
    // where add would merge the two.
    if (contributionOf(store, kind, element, subject, type, id) != 0)
        return result;
    // A change of duration alone skips this block and keeps the periods.
    if (readInt(before, 4) != subject || readInt(before, 16) != type) {
        if (pairInCurricula(store, kind, element, subject, type, id))
            return result;
        // The periods are dropped only when the kind of the course type changes, and only after
        // the last check that can refuse the request.
        if (typeKind(store, readInt(before, 16)) != typeKind(store, type))
            removePeriodsOf(store, 4, id, result);
    }
    Bytes record = r.data;
    // Bytes 9 to 11 are cleared as in the records add creates, whatever the sender put there.
    std::fill(record.begin() + 9, record.begin() + 12, std::uint8_t{0});
    store.modify(kContributions, id, record);
    result.orders.push_back(modificationOrder(1, kContributions, id, record));
    result.result = 1;
    return result;
}

RequestResult tick(Store& store, const Request& r)
{
    RequestResult result;
    if (r.data.size() != 20)
        return result;
    const std::int32_t resource = readInt(r.data, 0), contribution = readInt(r.data, 4);
    if (!store.find(kResources, resource) || !store.find(kContributions, contribution))
        return result;
    // A resource and a contribution share one period record: if it is found, only its byte 16 is
    // replaced, otherwise a new one is created.
    std::int32_t id = 0;
    for (const auto& [k, rec] : store.records(kPeriodContributions))
        if (readInt(rec, 0) == resource && readInt(rec, 4) == contribution)
            id = k;
    Bytes record;
    if (id != 0) {
        record = *store.find(kPeriodContributions, id);
        record[16] = r.data[16];
        store.modify(kPeriodContributions, id, record);
        result.orders.push_back(modificationOrder(1, kPeriodContributions, id, record));
    } else {
        record.assign(20, 0);
        PoserU32(record.data(), static_cast<std::uint32_t>(resource));
        PoserU32(record.data() + 4, static_cast<std::uint32_t>(contribution));
        record[16] = r.data[16];
        id = store.create(kPeriodContributions, record);
        if (id == 0)
            return result;
        result.orders.push_back(modificationOrder(0, kPeriodContributions, id, record));
    }
    result.result = 1;
    AjouterU32(result.answer, static_cast<std::uint32_t>(id));
    return result;
}

} // namespace

// Offset 4 selects by subject and 12 by element. An element needs its kind too, because curricula
// and modules live in separate slots and an identifier alone does not tell them apart; -1 takes
// every kind.
void removeContributionsOf(Store& store, std::size_t offset, std::int32_t identifier, int kind, RequestResult& result)
{
    for (std::int32_t id : recordsWith(store, kContributions, offset, identifier, kind))
        removeContribution(store, id, result);
}

bool applyContributionRequest(Store& store, const Request& r, RequestResult& result)
{
    const auto id = static_cast<std::int32_t>(r.value);
    switch (r.code) {
    case kAdd:
        // Adding, modifying and ticking replace the caller's result, while the deletions below
        // append their orders to it.
        result = add(store, r);
        return true;
    case kModify:
        result = modify(store, r);
        return true;
    case kTick:
        result = tick(store, r);
        return true;
    case kDelete:
        if (r.data.empty() && store.find(kContributions, id)) {
            removeContribution(store, id, result);
            result.result = 1;
        }
        // True means that the code belongs here, even when the request was refused.
        return true;
    case kDeleteOfSubject:
        if (r.data.size() == 4 && store.find(kSubjectsSlot, readInt(r.data, 0))) {
            removeContributionsOf(store, 4, readInt(r.data, 0), -1, result);
            result.result = 1;
        }
        return true;
    case kDeleteOfElement:
        // The data holds the kind in byte 0 and the element's identifier at offset 4.
        if (r.data.size() == 8 && elementSlot(r.data[0]) >= 0 &&
            store.find(elementSlot(r.data[0]), readInt(r.data, 4))) {
            removeContributionsOf(store, 12, readInt(r.data, 4), r.data[0], result);
            result.result = 1;
        }
        return true;
    case kDeletePeriod:
        if (r.data.empty() && store.find(kPeriodContributions, id)) {
            remove(store, kPeriodContributions, id, result);
            result.result = 1;
        }
        return true;
    case kDeletePeriodsOfResource:
    case kDeletePeriodsOfContribution: {
        const bool ofResource = r.code == kDeletePeriodsOfResource;
        if (r.data.size() == 4 && store.find(ofResource ? kResources : kContributions, readInt(r.data, 0))) {
            removePeriodsOf(store, ofResource ? 0 : 4, readInt(r.data, 0), result);
            result.result = 1;
        }
        return true;
    }
    default:
        // An unknown code leaves both the store and the result as they were.
        return false;
    }
}

} // namespace loopback
