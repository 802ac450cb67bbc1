/*
 * Changes the memo table and builds, in one result, the outcome and the order sent to clients.
 * Requests that fail a check return early with the store untouched. A memo has two keys: the
 * store's identifier, which a change looks up, and a number at offset 4, which a deletion searches
 * for.
 */
#include "tools/loopback/MemoRequests.h"

#include "messaging/Octets.h"

#include <algorithm>

namespace loopback {

namespace {
namespace memo_requests {

constexpr int kMemos = 26, kCourses = 27;
constexpr std::size_t kText = 256;

// Courses are read as well as memos, so a number that only a course still names is not given out
// again. Memos 3 and 7 with a course naming 9 give 10; two empty tables give 1.
std::uint32_t nextNumber(const Store& store)
{
    std::uint32_t highest = 0;
    for (const auto& [identifier, record] : store.records(kMemos))
        highest = std::max(highest, LireU32(record.data() + 4));
    for (const auto& [identifier, record] : store.records(kCourses))
        highest = std::max(highest, LireU32(record.data() + 74));
    return highest + 1;
}

} // namespace memo_requests
} // namespace

RequestResult applyMemoRequest(Store& store, const Request& r, bool& known)
{
    RequestResult result;
    known = r.code == 0x80270001u || r.code == 0x80270002u || r.code == 0x80270003u;
    if (!known)
        return result;
    if (r.code == 0x80270001u) {
        if (r.data.size() != memo_requests::kText)
            return result;
        Bytes record(static_cast<std::size_t>(Store::recordSize(memo_requests::kMemos)), 0);
        const std::uint32_t number = memo_requests::nextNumber(store);
        // Adding 1 to 4294967295 wraps to 0, so 0 means no number is left.
        if (number == 0)
            return result;
        PoserU32(record.data() + 4, number);
        std::copy(r.data.begin(), r.data.end(), record.begin() + 8);
        const std::int32_t id = store.create(memo_requests::kMemos, record);
        if (id == 0)
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(0, memo_requests::kMemos, id, record));
        return result;
    }
    if (r.code == 0x80270002u) {
        const auto identifier = static_cast<std::int32_t>(r.value);
        const Bytes* current = store.find(memo_requests::kMemos, identifier);
        if (!current || r.data.size() != memo_requests::kText)
            return result;
        Bytes record = *current;
        std::copy(r.data.begin(), r.data.end(), record.begin() + 8);
        if (!store.modify(memo_requests::kMemos, identifier, record))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(1, memo_requests::kMemos, identifier, record));
        return result;
    }
    if (!r.data.empty())
        return result;
    for (const auto& [identifier, record] : store.records(memo_requests::kMemos))
        if (LireU32(record.data() + 4) == r.value) {
            // Copied because the order is built after the record is gone; the return then ends the
            // walk over the changed table.
            const std::int32_t id = identifier;
            store.remove(memo_requests::kMemos, id);
            result.result = 1;
            result.orders.push_back(modificationOrder(2, memo_requests::kMemos, id));
            return result;
        }
    return result;
}

} // namespace loopback
