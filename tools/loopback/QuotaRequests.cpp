/*
 * Checks and applies requests on two tables, picked by the upper half of the request code: one of
 * weekly amounts per teacher, one linking resources to subjects. The handlers check the data size
 * before they write, and collect modification orders as the changes are made. The quota path first
 * looks up the teacher's existing record, since that decides between creating and rewriting. The
 * list requests on relations share one helper that removes the matches of one resource.
 */
#include "tools/loopback/QuotaRequests.h"

#include "messaging/Octets.h"

#include <vector>

namespace loopback {

namespace {
namespace quota_requests {

constexpr int kResources = 18, kSubjects = 11, kQuotas = 35, kRelations = 39;
constexpr std::size_t kKind = 180, kService = 184;
constexpr int kWeeks = 52;

const Bytes* resource(const Store& store, std::int32_t identifier)
{
    return store.find(kResources, identifier);
}

// Returns the first quota whose record starts with the teacher's identifier, or 0, which stands
// for none as 0 from `create` stands for failure.
std::int32_t quotaOf(const Store& store, std::int32_t teacher)
{
    for (const auto& [id, r] : store.records(kQuotas))
        if (LireI32(r.data()) == teacher)
            return id;
    return 0;
}

// The resource's relations under its kind to the subjects of `subjects`
// go, each pushed to every client.
void unrelate(Store& store, std::int32_t resourceId, const std::vector<std::int32_t>& subjects,
              RequestResult& result)
{
    const Bytes* res = resource(store, resourceId);
    if (!res)
        return;
    const std::uint8_t kind = (*res)[kKind];
    // Matches are gathered first and removed in a second loop, so the table does not change while
    // it is being walked.
    std::vector<std::int32_t> gone;
    for (const auto& [id, r] : store.records(kRelations))
        if (r[0] == kind && LireI32(r.data() + 4) == resourceId)
            for (std::int32_t s : subjects)
                if (LireI32(r.data() + 8) == s)
                    gone.push_back(id);
    for (std::int32_t id : gone) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
    }
}

// An identifier buffer at `p` of `n` bytes: false when its count runs
// beyond.
bool readBuffer(const std::uint8_t* p, std::size_t n, std::vector<std::int32_t>& ids, std::size_t& used)
{
    if (n < 4)
        return false;
    const std::int32_t count = LireI32(p);
    // Dividing the room left by 4 avoids the overflow that multiplying a huge count could cause.
    // With 14 bytes, (14 - 4) / 4 leaves room for 2 identifiers, so a count of 3 is refused; the 2
    // spare bytes are for the caller to judge through `used`.
    if (count < 0 || static_cast<std::size_t>(count) > (n - 4) / 4)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        ids.push_back(LireI32(p + 4 + 4 * i));
    used = 4 + 4 * static_cast<std::size_t>(count);
    return true;
}

RequestResult quota(Store& store, const Request& r)
{
    RequestResult result;
    if (r.code == 0x80220300u) {
        const auto id = static_cast<std::int32_t>(r.value);
        if (!r.data.empty() || !store.remove(kQuotas, id))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(2, kQuotas, id));
        return result;
    }
    const bool create = r.code == 0x80220100u;
    // A creation of another size gives teacher 0 here instead of reading past the data; the size
    // test below then refuses it.
    const std::int32_t teacher = create ? (r.data.size() == 4 ? LireI32(r.data.data()) : 0)
                                        : static_cast<std::int32_t>(r.value);
    const Bytes* t = resource(store, teacher);
    if (r.data.size() != 4 || !t || (*t)[kKind] != 0)
        return result;
    // Integer division drops the remainder: a service of 5300 gives 101 a week, and 52 such weeks
    // make 5252.
    const std::int32_t weekly = LireI32(t->data() + kService) / kWeeks;
    std::int32_t id = quotaOf(store, teacher);
    if (create && id != 0)
        return result;
    Bytes record(static_cast<std::size_t>(Store::recordSize(kQuotas)), 0);
    PoserI32(record.data(), teacher);
    // `any` tells whether the existing quota has a positive week. If so, its weeks at 0 stay at 0
    // and the positive ones take the new amount; with no quota, or none positive, all 52 weeks
    // take it. Weeks starting 90, 0, 90 become 100, 0, 100 for a weekly amount of 100.
    bool any = false;
    if (id != 0)
        for (int k = 0; k < kWeeks; ++k)
            any = any || LireI32(store.find(kQuotas, id)->data() + 4 + 4 * k) > 0;
    for (int k = 0; k < kWeeks; ++k) {
        const bool on = !any || LireI32(store.find(kQuotas, id)->data() + 4 + 4 * k) > 0;
        PoserI32(record.data() + 4 + 4 * k, on ? weekly : 0);
    }
    if (id == 0) {
        if ((id = store.create(kQuotas, record)) == 0)
            return result;
        result.orders.push_back(modificationOrder(0, kQuotas, id, record));
    } else {
        store.modify(kQuotas, id, record);
        result.orders.push_back(modificationOrder(1, kQuotas, id, record));
    }
    result.result = 1;
    // Only a creation answers with data; 0x80220202 reports success alone, even when it had to
    // create the record.
    if (create) {
        result.answer.resize(4);
        PoserI32(result.answer.data(), id);
    }
    return result;
}

RequestResult relation(Store& store, const Request& r)
{
    RequestResult result;
    if (r.code == 0x80330100u) {
        if (r.data.size() != 12)
            return result;
        const std::uint8_t kind = r.data[0];
        const Bytes* res = resource(store, LireI32(r.data.data() + 4));
        if (!(kind == 0 || (kind >= 2 && kind <= 4)) || !res || (*res)[kKind] != kind ||
            !store.find(kSubjects, LireI32(r.data.data() + 8)))
            return result;
        // Only the kind is taken from the first four bytes, so bytes 1 to 3 of the request cannot
        // make a relation look new in the comparison below.
        Bytes record(12, 0);
        record[0] = kind;
        std::copy(r.data.begin() + 4, r.data.end(), record.begin() + 4);
        for (const auto& [id, other] : store.records(kRelations))
            if (other == record)
                return result;
        const std::int32_t id = store.create(kRelations, record);
        if (id == 0)
            return result;
        result.result = 1;
        result.answer.resize(4);
        PoserI32(result.answer.data(), id);
        result.orders.push_back(modificationOrder(0, kRelations, id, record));
        return result;
    }
    if (r.code == 0x80330301u) {
        const auto id = static_cast<std::int32_t>(r.value);
        if (!r.data.empty() || !store.remove(kRelations, id))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(2, kRelations, id));
        return result;
    }
    std::vector<std::int32_t> subjects, resources;
    std::size_t used = 0, usedResources = 0;
    if (r.code == 0x80330303u) {
        if (r.data.size() < 4 || !readBuffer(r.data.data() + 4, r.data.size() - 4, subjects, used) ||
            used != r.data.size() - 4 || !resource(store, LireI32(r.data.data())))
            return result;
        unrelate(store, LireI32(r.data.data()), subjects, result);
        result.answer.assign(used, 0);
    } else {
        if (!readBuffer(r.data.data(), r.data.size(), subjects, used) ||
            !readBuffer(r.data.data() + used, r.data.size() - used, resources, usedResources) ||
            used + usedResources != r.data.size())
            return result;
        for (std::int32_t res : resources)
            unrelate(store, res, subjects, result);
        // The second count goes where the second buffer began: with 2 subjects and 1 resource the
        // answer has 20 bytes and its counts lie at 0 and 12.
        result.answer.assign(r.data.size(), 0);
        PoserI32(result.answer.data() + used, 0);
    }
    result.result = 1;
    return result;
}

} // namespace quota_requests
} // namespace

RequestResult applyQuotaRequest(Store& store, const Request& r, bool& known)
{
    known = r.code == 0x80220100u || r.code == 0x80220202u || r.code == 0x80220300u || r.code == 0x80330100u ||
            r.code == 0x80330301u || r.code == 0x80330303u || r.code == 0x80330300u;
    if (!known)
        return {};
    return (r.code >> 16) == 0x8022u ? quota_requests::quota(store, r) : quota_requests::relation(store, r);
}

} // namespace loopback
