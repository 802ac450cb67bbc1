/*
 * Dispatches on a request's code to edit the curriculum, module and relation tables of the store.
 * Each case checks the data size and the records concerned first, and leaves with the result unset
 * when a check fails, since nothing rolls a change back. A deletion clears the dependent records
 * before the record itself. One RequestResult is passed to all the steps, so that the orders
 * gather in the sequence of the changes. Success is set in one place, after the switch, which a
 * case reaches only by break.
 */
#include "tools/loopback/CurriculumRequests.h"

#include "messaging/Octets.h"
#include "tools/loopback/ContributionRequests.h"
#include "tools/loopback/FamilyRequests.h"

#include <vector>

namespace loopback {

namespace {
namespace curriculum_requests {

// Slots of the store's tables. A relation record is 8 bytes: the curriculum's identifier at 0, the
// module's at 4.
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
    return store.withField(kRelations, offset, identifier);
}

// A resource (a diploma, TD or option: its curriculum at 188) follows the
// curriculum.
bool followed(const Store& store, std::int32_t curriculum)
{
    constexpr int kResources = 18;
    constexpr std::size_t kKind = 180, kCurriculum = 188;
    // The kind is tested as well as the identifier: for a resource of another kind, the bytes at
    // 188 must not count as a curriculum.
    for (const auto& [id, r] : store.records(kResources))
        if (r[kKind] >= 2 && r[kKind] <= 4 && readInt(r, kCurriculum) == curriculum)
            return true;
    return false;
}

void removeRelations(Store& store, std::int32_t curriculum, RequestResult& result)
{
    // relationsOf returns a separate list of identifiers, so removing records inside the loop does
    // not disturb the walk.
    for (std::int32_t id : relationsOf(store, 0, curriculum)) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
    }
}

} // namespace curriculum_requests
} // namespace

RequestResult applyCurriculumRequest(Store& store, const Request& r, bool& handled)
{
    RequestResult result;
    handled = true;
    const auto identifier = static_cast<std::int32_t>(r.value);
    switch (r.code) {
    case curriculum_requests::kDeleteCurriculum:
        // The test for followers must stay ahead of the removals below: a refusal after the first
        // of them would leave the curriculum half deleted.
        if (!r.data.empty() || !store.find(curriculum_requests::kCurricula, identifier) ||
            curriculum_requests::followed(store, identifier))
            return result;
        removeContributionsOf(store, 12, identifier, 0, result);
        curriculum_requests::removeRelations(store, identifier, result);
        removeFamilyRelationsOf(store, identifier, 5, result);
        store.remove(curriculum_requests::kCurricula, identifier);
        result.orders.push_back(modificationOrder(2, curriculum_requests::kCurricula, identifier));
        break;
    case curriculum_requests::kDeleteModule:
        // Searching at offset 4 finds the relations by module; a single one is enough to refuse.
        if (!r.data.empty() || !store.find(curriculum_requests::kModules, identifier) ||
            !curriculum_requests::relationsOf(store, 4, identifier).empty())
            return result;
        removeContributionsOf(store, 12, identifier, 2, result);
        removeFamilyRelationsOf(store, identifier, 6, result);
        store.remove(curriculum_requests::kModules, identifier);
        result.orders.push_back(modificationOrder(2, curriculum_requests::kModules, identifier));
        break;
    case curriculum_requests::kCreateRelation: {
        if (r.data.size() != 8)
            return result;
        const std::int32_t curriculum = curriculum_requests::readInt(r.data, 0),
                           module = curriculum_requests::readInt(r.data, 4);
        if (!store.find(curriculum_requests::kCurricula, curriculum) ||
            !store.find(curriculum_requests::kModules, module))
            return result;
        // With curriculum 5 related to modules 8 and 9, asking for 5 and 9 is refused, 5 and 10
        // goes on. The result of find is used unchecked because the identifiers were just read
        // from the same table.
        for (std::int32_t id : curriculum_requests::relationsOf(store, 0, curriculum))
            if (curriculum_requests::readInt(*store.find(curriculum_requests::kRelations, id), 4) == module)
                return result;
        const std::int32_t id = store.create(curriculum_requests::kRelations, r.data);
        // Identifier 0 means the store created nothing, so neither answer nor order may be
        // written.
        if (id == 0)
            return result;
        Store::Bytes answer;
        AjouterU32(answer, static_cast<std::uint32_t>(id));
        result.answer = answer;
        result.orders.push_back(modificationOrder(0, curriculum_requests::kRelations, id, r.data));
        break;
    }
    case curriculum_requests::kDeleteRelationsOfCurriculum:
        // The curriculum comes from the data here, not from the request's value. One without
        // relations is still answered 1, with no order.
        if (r.data.size() != 4 || !store.find(curriculum_requests::kCurricula, curriculum_requests::readInt(r.data, 0)))
            return result;
        curriculum_requests::removeRelations(store, curriculum_requests::readInt(r.data, 0), result);
        break;
    case curriculum_requests::kDeleteRelation:
        // The data test comes first so that a malformed request is refused before remove runs;
        // remove itself tells whether the relation existed.
        if (!r.data.empty() || !store.remove(curriculum_requests::kRelations, identifier))
            return result;
        result.orders.push_back(modificationOrder(2, curriculum_requests::kRelations, identifier));
        break;
    default:
        // Tells the caller that the code belongs elsewhere; a refusal above keeps `handled` true
        // with result 0.
        handled = false;
        return result;
    }
    result.result = 1;
    return result;
}

} // namespace loopback
