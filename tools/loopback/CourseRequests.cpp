#include "tools/loopback/CourseRequests.h"

#include "messaging/Octets.h"

#include <algorithm>

namespace loopback {

namespace {

constexpr int kCourses = 27;
constexpr std::uint32_t kCreate = 0x80190100u;
constexpr std::size_t kCreateSize = 28;

// The first record of a table the test accepts, 0 when none.
template <typename Test>
std::int32_t firstWhere(const Store& store, int slot, Test test)
{
    for (const auto& [identifier, record] : store.records(slot))
        if (test(record))
            return identifier;
    return 0;
}

} // namespace

RequestResult applyCourseRequest(Store& store, const Request& r, const SeedGrid& grid, bool& known)
{
    RequestResult result;
    known = r.code == kCreate;
    if (!known || r.data.size() != kCreateSize)
        return result;
    const std::int32_t subject = LireI32(r.data.data());
    const std::int32_t duration = LireI32(r.data.data() + 4);
    const std::int32_t weeks = LireI32(r.data.data() + 8);
    const std::uint8_t mobile = r.data[26];
    if (!store.find(Store::slotOf(".MAT"), subject) || duration < 1 || duration > grid.placesPerDay || weeks < 0 || weeks > 52)
        return result;
    Bytes record(static_cast<std::size_t>(Store::recordSize(kCourses)), 0);
    record[0] = 2; // simple course
    record[1] = 3; // unplaced
    int potential = 0;
    for (int k = 1; k <= 52; ++k)
        potential += (r.data[12 + k / 8] >> (k % 8)) & 1;
    if (!mobile)
        std::copy(r.data.begin() + 19, r.data.begin() + 26, record.begin() + 2);
    std::copy(r.data.begin() + 12, r.data.begin() + 19, record.begin() + 9);
    record[16] = mobile;
    PoserU16(record.data() + 19, static_cast<std::uint16_t>(grid.placesPerDay * grid.days));
    PoserU16(record.data() + 21, static_cast<std::uint16_t>(duration));
    PoserU16(record.data() + 23, static_cast<std::uint16_t>(mobile ? weeks : potential));
    PoserI32(record.data() + 27, subject);
    PoserI32(record.data() + 31,
             firstWhere(store, Store::slotOf(".PON"), [](const Bytes& w) { return LireU32(w.data()) == 36000; }));
    PoserI32(record.data() + 39, firstWhere(store, Store::slotOf(".TYP"), [](const Bytes& t) {
                 return LireChaineCourte(t.data(), 13) == "Aucun";
             }));
    PoserI32(record.data() + 94, static_cast<std::int32_t>(kCreate));
    const std::int32_t id = store.create(kCourses, record);
    if (id == 0)
        return result;
    result.result = 1;
    result.answer.resize(4);
    PoserI32(result.answer.data(), id);
    result.orders.push_back(modificationOrder(0, kCourses, id, record));
    return result;
}

} // namespace loopback
