#include "tools/loopback/CurriculumRequests.h"

#include "messaging/Octets.h"
#include "tools/loopback/ContributionRequests.h"

#include <vector>

namespace loopback {

namespace {

constexpr int kCurricula = 13, kModules = 14, kRelations = 40;

constexpr std::uint32_t kDeleteCurriculum = 0x80100300u;
constexpr std::uint32_t kDeleteModule = 0x80340300u;
constexpr std::uint32_t kCreateRelation = 0x80350100u;
constexpr std::uint32_t kDeleteRelationsOfCurriculum = 0x80350301u;
constexpr std::uint32_t kDeleteRelation = 0x80350303u;

std::int32_t readInt(const Store::Bytes& b, std::size_t offset)
{
    return static_cast<std::int32_t>(LireU32(b.data() + offset));
}

// The relations whose identifier at `offset` (0 curriculum, 4 module) is
// `identifier`.
std::vector<std::int32_t> relationsOf(const Store& store, std::size_t offset, std::int32_t identifier)
{
    std::vector<std::int32_t> found;
    for (const auto& [id, record] : store.records(kRelations))
        if (readInt(record, offset) == identifier)
            found.push_back(id);
    return found;
}

void removeRelations(Store& store, std::int32_t curriculum, RequestResult& result)
{
    for (std::int32_t id : relationsOf(store, 0, curriculum)) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
    }
}

} // namespace

RequestResult applyCurriculumRequest(Store& store, const Request& r, bool& handled)
{
    RequestResult result;
    handled = true;
    const auto identifier = static_cast<std::int32_t>(r.value);
    switch (r.code) {
    case kDeleteCurriculum:
        if (!r.data.empty() || !store.find(kCurricula, identifier))
            return result;
        removeContributionsOf(store, 12, identifier, 0, result);
        removeRelations(store, identifier, result);
        store.remove(kCurricula, identifier);
        result.orders.push_back(modificationOrder(2, kCurricula, identifier));
        break;
    case kDeleteModule:
        if (!r.data.empty() || !store.find(kModules, identifier) || !relationsOf(store, 4, identifier).empty())
            return result;
        removeContributionsOf(store, 12, identifier, 2, result);
        store.remove(kModules, identifier);
        result.orders.push_back(modificationOrder(2, kModules, identifier));
        break;
    case kCreateRelation: {
        if (r.data.size() != 8)
            return result;
        const std::int32_t curriculum = readInt(r.data, 0), module = readInt(r.data, 4);
        if (!store.find(kCurricula, curriculum) || !store.find(kModules, module))
            return result;
        for (std::int32_t id : relationsOf(store, 0, curriculum))
            if (readInt(*store.find(kRelations, id), 4) == module)
                return result;
        const std::int32_t id = store.create(kRelations, r.data);
        if (id == 0)
            return result;
        Store::Bytes answer;
        AjouterU32(answer, static_cast<std::uint32_t>(id));
        result.answer = answer;
        result.orders.push_back(modificationOrder(0, kRelations, id, r.data));
        break;
    }
    case kDeleteRelationsOfCurriculum:
        if (r.data.size() != 4 || !store.find(kCurricula, readInt(r.data, 0)))
            return result;
        removeRelations(store, readInt(r.data, 0), result);
        break;
    case kDeleteRelation:
        if (!r.data.empty() || !store.remove(kRelations, identifier))
            return result;
        result.orders.push_back(modificationOrder(2, kRelations, identifier));
        break;
    default:
        handled = false;
        return result;
    }
    result.result = 1;
    return result;
}

} // namespace loopback
