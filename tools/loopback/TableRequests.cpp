#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstring>

namespace loopback {

namespace {

enum class Kind { Create, Whole, Field, Delete, DeleteAll };

struct Operation {
    std::uint32_t code;
    int slot;
    Kind kind;
    std::size_t offset;  // Create, Field: where the data goes in the record
    std::size_t length;  // Create, Field: the data size (Whole: the record's)
};

constexpr int kCivilites = 0, kModalites = 4, kPays = 5, kLieux = 6, kRegroupements = 25;

constexpr Operation kOperations[] = {
    {0x80060100u, kCivilites, Kind::Create, 0, 6},
    {0x80060200u, kCivilites, Kind::Whole, 0, 6},
    {0x80060201u, kCivilites, Kind::Field, 0, 6},
    {0x80060300u, kCivilites, Kind::Delete, 0, 0},
    {0x80060301u, kCivilites, Kind::DeleteAll, 0, 0},
    {0x802E0100u, kModalites, Kind::Create, 0, 61},
    {0x802E0200u, kModalites, Kind::Whole, 0, 61},
    {0x802E0201u, kModalites, Kind::Field, 0, 61},
    {0x802E0300u, kModalites, Kind::Delete, 0, 0},
    {0x802E0301u, kModalites, Kind::DeleteAll, 0, 0},
    {0x80280100u, kPays, Kind::Create, 0, 66},
    {0x80280200u, kPays, Kind::Whole, 0, 66},
    {0x80280201u, kPays, Kind::Field, 0, 4},
    {0x80280202u, kPays, Kind::Field, 4, 31},
    {0x80280203u, kPays, Kind::Field, 35, 31},
    {0x80280300u, kPays, Kind::Delete, 0, 0},
    {0x80280301u, kPays, Kind::DeleteAll, 0, 0},
    {0x80290001u, kLieux, Kind::Create, 0, 31},
    {0x80290200u, kLieux, Kind::Field, 0, 31},
    {0x80290201u, kLieux, Kind::Field, 32, 4},
    {0x80290300u, kLieux, Kind::Delete, 0, 0},
    {0x80290301u, kLieux, Kind::DeleteAll, 0, 0},
    {0x80180100u, kRegroupements, Kind::Create, 0, 9},
    {0x80180200u, kRegroupements, Kind::Field, 0, 9},
    {0x80180300u, kRegroupements, Kind::Delete, 0, 0},
    {0x80180301u, kRegroupements, Kind::DeleteAll, 0, 0},
};

// The unique text fields (case ignored): slot, offset, size with the length
// byte.
struct Unique {
    int slot;
    std::size_t offset;
    std::size_t size;
};
constexpr Unique kUniques[] = {
    {kCivilites, 0, 6}, {kModalites, 0, 61}, {kPays, 4, 31}, {kPays, 35, 31}, {kLieux, 0, 31}, {kRegroupements, 0, 9},
};

bool duplicate(const Store& store, int slot, std::int32_t self, const Bytes& record)
{
    for (const Unique& u : kUniques) {
        if (u.slot != slot)
            continue;
        for (const auto& [identifier, other] : store.records(slot))
            if (identifier != self &&
                ComparerChainesCourtes(record.data() + u.offset, other.data() + u.offset,
                                       static_cast<std::int32_t>(u.size)) == 0)
                return true;
    }
    return false;
}

Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

} // namespace

RequestResult applyTableRequest(Store& store, const Request& r, bool& known)
{
    RequestResult result;
    known = true;
    if ((r.code >> 24) == 0x80 && (r.code & 0xFFFF) == 0) {
        result.result = 1;
        return result;
    }
    const Operation* op = nullptr;
    for (const Operation& o : kOperations)
        if (o.code == r.code)
            op = &o;
    if (!op) {
        known = false;
        return result;
    }
    const int slot = op->slot;
    const std::size_t size = static_cast<std::size_t>(Store::recordSize(slot));
    const auto identifier = static_cast<std::int32_t>(r.value);
    switch (op->kind) {
    case Kind::Create: {
        if (r.data.size() != op->length)
            return result;
        Bytes record(size, 0);
        std::copy(r.data.begin(), r.data.end(), record.begin() + static_cast<long>(op->offset));
        if (duplicate(store, slot, 0, record))
            return result;
        const std::int32_t id = store.create(slot, record);
        if (id == 0)
            return result;
        result.result = 1;
        result.answer = identifierAnswer(id);
        result.orders.push_back(modificationOrder(0, slot, id, record));
        return result;
    }
    case Kind::Whole:
    case Kind::Field: {
        const Bytes* current = store.find(slot, identifier);
        const std::size_t length = op->kind == Kind::Whole ? size : op->length;
        if (!current || r.data.size() != length)
            return result;
        Bytes record = *current;
        std::copy(r.data.begin(), r.data.end(), record.begin() + static_cast<long>(op->offset));
        if (duplicate(store, slot, identifier, record) || !store.modify(slot, identifier, record))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(1, slot, identifier, record));
        return result;
    }
    case Kind::Delete:
        if (!r.data.empty() || !store.remove(slot, identifier))
            return result;
        result.result = 1;
        result.orders.push_back(modificationOrder(2, slot, identifier));
        return result;
    case Kind::DeleteAll: {
        if (!r.data.empty())
            return result;
        std::vector<std::int32_t> identifiers;
        for (const auto& [id, record] : store.records(slot))
            identifiers.push_back(id);
        for (std::int32_t id : identifiers) {
            store.remove(slot, id);
            result.orders.push_back(modificationOrder(2, slot, id));
        }
        result.result = 1;
        return result;
    }
    }
    return result;
}

} // namespace loopback
