/*
 * Requests on subjects and their relations are checked here, applied to the store, and turned into
 * the modification orders that describe each change. applySubjectRequest picks a handler by
 * request code; the handler edits the store, adds its orders to the shared RequestResult and
 * reports success as a bool. The handlers refuse a request before they touch the store, because a
 * refusal clears the orders and answer but undoes nothing in the store. Deletions work from the
 * dependents inward, so the order removing a subject follows those removing what names it. The
 * duplicate and self-relation rules stand outside the unnamed namespace so that other request code
 * can apply them too.
 */
#include "tools/loopback/SubjectRequests.h"
#include "tools/loopback/ContributionRequests.h"
#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/FamilyRequests.h"

#include "messaging/Octets.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <vector>

namespace loopback {

namespace {
namespace subject_requests {

constexpr std::uint32_t kCreateSubject = 0x800E0100u, kDeleteSubject = 0x800E0300u, kDeleteSubjects = 0x800E0302u;
constexpr std::uint32_t kCreateRelation = 0x800F0100u, kDeleteRelationsOfSubject = 0x800F0302u;

// Offsets of the subject's network record.
constexpr std::size_t kCode = 0, kExternal = 17, kLabel = 98, kColour = 196, kFlagA = 216, kNumber = 224;

Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

std::int32_t relationOf(const Store& store, std::int32_t a, std::int32_t b)
{
    // The pair is directed: A is matched at offset 0 and B at 4, so (5, 9) is not found when only
    // (9, 5) is stored. The result 0 means no relation, the same value store.create gives on
    // failure.
    for (std::int32_t id : store.withField(kSubjectRelations, 0, a))
        if (LireI32(store.find(kSubjectRelations, id)->data() + 4) == b)
            return id;
    return 0;
}

std::int32_t createRelation(Store& store, std::int32_t a, std::int32_t b, RequestResult& result)
{
    Bytes record(8);
    PoserU32(record.data(), static_cast<std::uint32_t>(a));
    PoserU32(record.data() + 4, static_cast<std::uint32_t>(b));
    const std::int32_t id = store.create(kSubjectRelations, record);
    if (id != 0)
        result.orders.push_back(modificationOrder(0, kSubjectRelations, id, record));
    return id;
}

void deleteRelationsOf(Store& store, std::int32_t subject, RequestResult& result)
{
    // A relation of the subject with itself matches at both offsets, so its identifier is
    // collected twice. With relations 3 = (7, 7), 5 = (7, 9) and 6 = (9, 7), subject 7 yields 3,
    // 5, 3, 6; sorting and unique leave 3, 5, 6, and each deletion is pushed once.
    std::vector<std::int32_t> ids = store.withField(kSubjectRelations, 0, subject);
    for (std::int32_t id : store.withField(kSubjectRelations, 4, subject))
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::int32_t id : ids) {
        store.remove(kSubjectRelations, id);
        result.orders.push_back(modificationOrder(2, kSubjectRelations, id));
    }
}

bool isEmptySubject(const Bytes& r)
{
    // Both fields are short strings led by their length byte, so a zero there means empty text.
    // The external identifier plays no part in this test.
    return r[kCode] == 0 && r[kLabel] == 0;
}

// The resource-subject relations (".RRM": subject identifier at 8) of a
// subject, removed.
void deleteResourceRelationsOf(Store& store, std::int32_t subject, RequestResult& result)
{
    constexpr int kResourceSubjects = 39;
    for (std::int32_t id : store.withField(kResourceSubjects, 8, subject))
        if (store.remove(kResourceSubjects, id))
            result.orders.push_back(modificationOrder(2, kResourceSubjects, id));
}

// A subject goes after everything that names it: its courses (each as a
// whole, with what names them), its relations, its contributions, its
// family relations and the relations of resources with it.
bool deleteSubject(Store& store, std::int32_t id, RequestResult& result)
{
    const Bytes* r = store.find(kSubjects, id);
    // This test precedes every removal, so false means that nothing was changed; deleteSubjects
    // relies on it to list the subjects left in place.
    if (!r || isEmptySubject(*r))
        return false;
    removeCoursesOfSubject(store, id, result);
    deleteRelationsOf(store, id, result);
    removeContributionsOf(store, 4, id, -1, result);
    removeFamilyRelationsOf(store, id, 0, result);
    deleteResourceRelationsOf(store, id, result);
    store.remove(kSubjects, id);
    result.orders.push_back(modificationOrder(2, kSubjects, id));
    return true;
}

// A new subject's record: code, label, the default colour, flag A and the
// next subject number.
Bytes newSubject(const Store& store, const std::string& code, const std::string& label)
{
    Bytes record(static_cast<std::size_t>(Store::recordSize(kSubjects)), 0);
    PoserChaineCourte(record.data() + kCode, code, 16);
    PoserChaineCourte(record.data() + kLabel, label, 30);
    PoserU32(record.data() + kColour, 0xFF00000Fu);
    record[kFlagA] = 1;
    // Gaps are not reused: with numbers 1, 2 and 5 the new subject gets 6, and in an empty table
    // it gets 1.
    std::uint32_t number = 0;
    for (const auto& [id, r] : store.records(kSubjects))
        number = std::max(number, LireU32(r.data() + kNumber));
    PoserU32(record.data() + kNumber, number + 1);
    return record;
}

bool createSubject(Store& store, const Bytes& data, RequestResult& result)
{
    if (data.size() != 49)
        return false;
    const std::string code = LireChaineCourte(data.data(), 16);
    const std::string label = LireChaineCourte(data.data() + 17, 30);
    const Bytes record = newSubject(store, code, label);
    // Self is 0 since the record has no identifier yet, so it is compared with every stored
    // subject. Its external identifier is still empty, which leaves label and code as the only
    // test.
    if (subjectDuplicate(store, 0, record))
        return false;
    const std::int32_t id = store.create(kSubjects, record);
    if (id == 0)
        return false;
    result.orders.push_back(modificationOrder(0, kSubjects, id, record));
    // The relation needs the new identifier, and its order must come after the subject's so that a
    // client already holds the subject it names.
    if (subjectRelatesToItself(code, label))
        createRelation(store, id, id, result);
    result.answer = identifierAnswer(id);
    return true;
}

bool createRelations(Store& store, const Bytes& data, RequestResult& result)
{
    if (data.size() != 8)
        return false;
    const std::int32_t a = LireI32(data.data()), b = LireI32(data.data() + 4);
    if (!store.find(kSubjects, a) || !store.find(kSubjects, b) || relationOf(store, a, b) != 0)
        return false;
    const std::int32_t id = createRelation(store, a, b, result);
    if (id == 0)
        return false;
    // The reverse is added only where it is lacking: a request for (5, 9) also stores (9, 5),
    // while (5, 5) stays a single record. The answer names the requested direction alone.
    if (a != b && relationOf(store, b, a) == 0)
        createRelation(store, b, a, result);
    result.answer = identifierAnswer(id);
    return true;
}

bool deleteSubjects(Store& store, const Bytes& data, RequestResult& result)
{
    const TLecteurIdentifiants buffer(data.data(), data.size());
    if (data.size() < 4 || buffer.Nombre() < 0 || buffer.Nombre() > buffer.Contenus())
        return false;
    std::vector<std::int32_t> left;
    // A subject that cannot be deleted does not stop the others, and the request still succeeds.
    // An identifier given twice is deleted the first time and listed as left the second: 4, 4
    // answers a count of 1 followed by 4.
    for (std::int32_t i = 0; i < buffer.Nombre(); ++i)
        if (!deleteSubject(store, buffer[i], result))
            left.push_back(buffer[i]);
    AjouterU32(result.answer, static_cast<std::uint32_t>(left.size()));
    for (std::int32_t id : left)
        AjouterU32(result.answer, static_cast<std::uint32_t>(id));
    return true;
}

} // namespace subject_requests
} // namespace

void createDefaultSubjects(Store& store, RequestResult& result)
{
    // An existing empty subject ends the call, so repeating it adds nothing.
    for (const auto& [id, r] : store.records(kSubjects))
        if (subject_requests::isEmptySubject(r))
            return;
    const Bytes record = subject_requests::newSubject(store, "", "");
    const std::int32_t id = store.create(kSubjects, record);
    if (id != 0)
        result.orders.push_back(modificationOrder(0, kSubjects, id, record));
}

bool subjectRelatesToItself(const std::string& code, const std::string& label)
{
    // The two labels are compared byte for byte, letter case included. A subject with only a code,
    // or only a label, still relates to itself.
    return !(code.empty() && label.empty()) && label != "R\xE9servation de salles" &&
           label != "Mati\xE8re \xE0 preciser";
}

bool subjectDuplicate(const Store& store, std::int32_t self, const Bytes& record)
{
    // An empty external identifier is not compared; otherwise any two subjects without one would
    // count as duplicates.
    const bool external = record[subject_requests::kExternal] != 0;
    for (const auto& [id, other] : store.records(kSubjects)) {
        if (id == self)
            continue;
        // Label and code must both match, so the same label under another code is accepted. The
        // sizes 31 and 17 include the length byte.
        if (ComparerChainesCourtes(record.data() + subject_requests::kLabel, other.data() + subject_requests::kLabel,
                                   31) == 0 &&
            ComparerChainesCourtes(record.data() + subject_requests::kCode, other.data() + subject_requests::kCode,
                                   17) == 0)
            return true;
        if (external && ComparerChainesCourtes(record.data() + subject_requests::kExternal,
                                               other.data() + subject_requests::kExternal, 81) == 0)
            return true;
    }
    return false;
}

bool applySubjectRequest(Store& store, const Request& r, RequestResult& result)
{
    bool ok = false;
    switch (r.code) {
    case subject_requests::kCreateSubject:
        ok = subject_requests::createSubject(store, r.data, result);
        break;
    case subject_requests::kDeleteSubject:
        ok = r.data.empty() && subject_requests::deleteSubject(store, static_cast<std::int32_t>(r.value), result);
        break;
    case subject_requests::kDeleteSubjects:
        ok = subject_requests::deleteSubjects(store, r.data, result);
        break;
    case subject_requests::kCreateRelation:
        ok = subject_requests::createRelations(store, r.data, result);
        break;
    case subject_requests::kDeleteRelationsOfSubject:
        // The assignment inside the condition is intended: the identifier is read only when the
        // data is exactly 4 bytes. A subject without relations succeeds with no orders.
        if ((ok = r.data.size() == 4))
            subject_requests::deleteRelationsOf(store, LireI32(r.data.data()), result);
        break;
    default:
        return false;
    }
    if (!ok) {
        result.orders.clear();
        result.answer.clear();
    }
    result.result = ok ? 1 : 0;
    return true;
}

} // namespace loopback
