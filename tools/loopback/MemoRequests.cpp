#include "tools/loopback/MemoRequests.h"

#include "messaging/Octets.h"

#include <algorithm>

namespace loopback {

namespace {

constexpr int kMemos = 26, kCourses = 27;
constexpr std::size_t kText = 256;

std::uint32_t nextNumber(const Store& store)
{
    std::uint32_t highest = 0;
    for (const auto& [identifier, record] : store.records(kMemos))
        highest = std::max(highest, LireU32(record.data() + 4));
    for (const auto& [identifier, record] : store.records(kCourses))
        highest = std::max(highest, LireU32(record.data() + 74));
    return highest + 1;
}

} // namespace

RequestResult applyMemoRequest(Store& store, const Request& r, bool& known)
{
    RequestResult result;
    known = r.code == 0x80270001u || r.code == 0x80270002u || r.code == 0x80270003u;
    if (!known)
        return result;
    if (r.code == 0x80270001u) {
        if (r.data.size() != kText)
            return result;
        Bytes record(static_cast<std::size_t>(Store::recordSize(kMemos)), 0);
        const std::uint32_t number = nextNumber(store);
        if (number == 0)
            return result;
        PoserU32(record.data() + 4, number);
        std::copy(r.data.begin(), r.data.end(), record.begin() + 8);
        const std::int32_t id = store.create(kMemos, record);
        if (id == 0)
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(0, kMemos, id, record));
        return result;
    }
    if (r.code == 0x80270002u) {
        const auto identifier = static_cast<std::int32_t>(r.value);
        const Bytes* current = store.find(kMemos, identifier);
        if (!current || r.data.size() != kText)
            return result;
        Bytes record = *current;
        std::copy(r.data.begin(), r.data.end(), record.begin() + 8);
        if (!store.modify(kMemos, identifier, record))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(1, kMemos, identifier, record));
        return result;
    }
    if (!r.data.empty())
        return result;
    for (const auto& [identifier, record] : store.records(kMemos))
        if (LireU32(record.data() + 4) == r.value) {
            const std::int32_t id = identifier;
            store.remove(kMemos, id);
            result.result = 1;
            result.orders.push_back(modificationOrder(2, kMemos, id));
            return result;
        }
    return result;
}

} // namespace loopback
