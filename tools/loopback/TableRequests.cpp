#include "tools/loopback/TableRequests.h"

#include "tools/loopback/DefaultRecords.h"
#include "tools/loopback/FamilyRequests.h"

#include "messaging/Octets.h"
#include "tools/loopback/SubjectRequests.h"
#include "tools/loopback/ContributionRequests.h"
#include "tools/loopback/CurriculumRequests.h"
#include "tools/loopback/RelationRequests.h"
#include "tools/loopback/ResourceRequests.h"
#include "tools/loopback/StudentRequests.h"
#include "tools/loopback/RoomGroupRequests.h"
#include "runtime/Comparai.h"
#include "runtime/Domaine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace loopback {

namespace {

enum class Kind { Create, Whole, Field, Delete, DeleteAll, Clip };

// Makes the network record of a creation from the request's data; false
// refuses it.
using Build = bool (*)(const Store& store, const Bytes& data, Bytes& record);

struct Operation {
    std::uint32_t code;
    int slot;
    Kind kind;
    std::size_t offset;  // Create, Field: where the data goes in the record
    std::size_t length;  // Create, Field, Clip: the data size (Whole: the record's)
    Build build = nullptr; // Create: the record made otherwise than by placing the data
};

constexpr int kCivilites = 0, kPonderations = 1, kCalendriers = 2, kJoursFeries = 3, kModalites = 4, kPays = 5,
              kLieux = 6, kTypologies = 10, kCursus = 13, kModules = 14, kStatuts = 15, kSites = 16, kTrajets = 17,
              kRegroupements = 25;

// A holiday (start, end): both finite, the end not before the start.
bool holidayDates(const std::uint8_t* p, double& start, double& end)
{
    start = LireR64(p);
    end = LireR64(p + 8);
    return std::isfinite(start) && std::isfinite(end) && start <= end;
}

// A course type is asked with the image of the client's local record: name
// (short string of 13) at 8, kind at 28. Like the client's own creation, it
// takes colour 0xFF00000F, and as duration the grid's places per hour for
// the five built-in types, the duration of "Aucun" (0 without it) for the
// others. An empty name is refused.
bool buildCourseType(const Store& store, const Bytes& data, Bytes& record)
{
    if (data[8] == 0)
        return false;
    record.assign(static_cast<std::size_t>(Store::recordSize(kTypologies)), 0);
    PoserChaineCourte(record.data(), LireChaineCourte(data.data() + 8, 13), 13);
    PoserU32(record.data() + 16, 0xFF00000Fu);
    record[24] = data[28];
    const std::string name = LireChaineCourte(record.data(), 13);
    std::int32_t duration = 0;
    if (name == "Aucun" || name == "Cours" || name == "TD" || name == "TP" || name == "Option") {
        duration = store.placesPerHour();
    } else {
        // Found as the client's name index finds it, without regard to case.
        Bytes aucun(14, 0);
        PoserChaineCourte(aucun.data(), "Aucun", 13);
        for (const auto& [identifier, other] : store.records(kTypologies))
            if (ComparerChainesCourtes(other.data(), aucun.data(), 14) == 0)
                duration = LireI32(other.data() + 20);
    }
    PoserI32(record.data() + 20, duration);
    return true;
}

// A teacher status is asked with its name (short string of 30), quotity at
// 32, T1 at 36 and T2 fixed part at 40. Like the client's own creation, T3,
// the maxima and the default byte are 0, the weekly quotity 3500 and the
// weeks 1 to 41.
bool buildStatus(const Store&, const Bytes& data, Bytes& record)
{
    record.assign(static_cast<std::size_t>(Store::recordSize(kStatuts)), 0);
    PoserChaineCourte(record.data(), LireChaineCourte(data.data(), 30), 30);
    std::copy(data.begin() + 32, data.begin() + 40, record.begin() + 32);  // quotity, T1
    std::copy(data.begin() + 40, data.begin() + 44, record.begin() + 44);  // T2 fixed part
    PoserI32(record.data() + 52, 3500);
    const TypeDomaineHebdomadaire weeks = TypeDomaineHebdomadaire::Intervalle(1, 41);
    std::copy(std::begin(weeks.octets), std::end(weeks.octets), record.begin() + 64);
    return true;
}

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
    {0x80070100u, kPonderations, Kind::Create, 0, 4},
    {0x80070200u, kPonderations, Kind::Whole, 0, 4},
    {0x80070201u, kPonderations, Kind::Field, 0, 4},
    {0x80070300u, kPonderations, Kind::Delete, 0, 0},
    {0x80070301u, kPonderations, Kind::DeleteAll, 0, 0},
    {0x80090100u, kJoursFeries, Kind::Create, 0, 16},
    {0x80090300u, kJoursFeries, Kind::Delete, 0, 0},
    {0x80090500u, kJoursFeries, Kind::Clip, 0, 16},
    {0x80090501u, kJoursFeries, Kind::DeleteAll, 0, 0},
    {0x800D0100u, kTypologies, Kind::Create, 0, 32, buildCourseType},
    {0x800D0200u, kTypologies, Kind::Whole, 0, 28},
    {0x800D0201u, kTypologies, Kind::Field, 0, 14},
    {0x800D0202u, kTypologies, Kind::Field, 20, 4},
    {0x800D0203u, kTypologies, Kind::Field, 24, 1},
    {0x800D0300u, kTypologies, Kind::Delete, 0, 0},
    {0x800D0301u, kTypologies, Kind::DeleteAll, 0, 0},
    {0x80250100u, kStatuts, Kind::Create, 0, 44, buildStatus},
    {0x80250200u, kStatuts, Kind::Whole, 0, 72},
    {0x80250201u, kStatuts, Kind::Field, 0, 31},
    {0x80250202u, kStatuts, Kind::Field, 32, 4},
    {0x80250203u, kStatuts, Kind::Field, 36, 4},
    {0x80250204u, kStatuts, Kind::Field, 40, 4},
    {0x80250205u, kStatuts, Kind::Field, 48, 1},
    {0x80250206u, kStatuts, Kind::Field, 56, 4},
    {0x80250207u, kStatuts, Kind::Field, 60, 4},
    {0x80250208u, kStatuts, Kind::Field, 64, 7},
    {0x80250210u, kStatuts, Kind::Field, 52, 4},
    {0x80250211u, kStatuts, Kind::Field, 44, 4},
    {0x80250300u, kStatuts, Kind::Delete, 0, 0},
    {0x80250301u, kStatuts, Kind::DeleteAll, 0, 0},
    {0x80180100u, kRegroupements, Kind::Create, 0, 9},
    {0x80180200u, kRegroupements, Kind::Field, 0, 9},
    {0x80180300u, kRegroupements, Kind::Delete, 0, 0},
    {0x80180301u, kRegroupements, Kind::DeleteAll, 0, 0},
    {0x800E0201u, kSubjects, Kind::Field, 0, 17},
    {0x800E0202u, kSubjects, Kind::Field, 98, 31},
    {0x800E0203u, kSubjects, Kind::Field, 129, 66},
    {0x800E0204u, kSubjects, Kind::Field, 204, 4},
    {0x800E0205u, kSubjects, Kind::Field, 208, 4},
    {0x800E020Cu, kSubjects, Kind::Field, 218, 4},
    {0x800E020Du, kSubjects, Kind::Field, 200, 4},
    {0x800E020Fu, kSubjects, Kind::Field, 17, 81},
    {0x800F0300u, kSubjectRelations, Kind::Delete, 0, 0},
    {0x80100100u, kCursus, Kind::Create, 0, 52},
    {0x80100201u, kCursus, Kind::Field, 0, 31},
    {0x80100202u, kCursus, Kind::Field, 31, 21},
    {0x80340101u, kModules, Kind::Create, 0, 52},
    {0x80340201u, kModules, Kind::Field, 0, 31},
    {0x80340202u, kModules, Kind::Field, 31, 21},
};

// The unique fields: slot, offset, size (a text's with the length byte),
// text (compared without regard to case) or value (compared as bytes; a
// holiday's start date as a number); a pair of text fields unique together
// has a second offset and size.
struct Unique {
    int slot;
    std::size_t offset;
    std::size_t size;
    bool text = true;
    std::size_t offset2 = 0;
    std::size_t size2 = 0;
};
constexpr Unique kUniques[] = {
    {kCivilites, 0, 6},      {kCalendriers, 0, 31},        {kModalites, 0, 61},          {kPays, 4, 31},   {kPays, 35, 31},
    {kLieux, 0, 31},         {kRegroupements, 0, 9},       {kTypologies, 0, 14}, {kStatuts, 0, 31},
    {kPonderations, 0, 4, false}, {kJoursFeries, 0, 8, false}, {kSites, 4, 31},
    {kCursus, 0, 31, true, 31, 21}, {kModules, 0, 31, true, 31, 21},
};

bool same(const Unique& u, const Bytes& a, const Bytes& b)
{
    if (u.text)
        return ComparerChainesCourtes(a.data() + u.offset, b.data() + u.offset, static_cast<std::int32_t>(u.size)) == 0 &&
               (u.size2 == 0 || ComparerChainesCourtes(a.data() + u.offset2, b.data() + u.offset2,
                                                       static_cast<std::int32_t>(u.size2)) == 0);
    if (u.slot == kJoursFeries)
        return LireR64(a.data() + u.offset) == LireR64(b.data() + u.offset);
    return std::equal(a.begin() + static_cast<long>(u.offset), a.begin() + static_cast<long>(u.offset + u.size),
                      b.begin() + static_cast<long>(u.offset));
}

bool duplicate(const Store& store, int slot, std::int32_t self, const Bytes& record)
{
    if (slot == kSubjects && subjectDuplicate(store, self, record))
        return true;
    for (const Unique& u : kUniques) {
        if (u.slot != slot)
            continue;
        for (const auto& [identifier, other] : store.records(slot))
            if (identifier != self && same(u, record, other))
                return true;
    }
    return false;
}

// A record its table's rules refuse: a holiday whose dates are not a range,
// a course type without name.
bool unsound(int slot, const Bytes& record)
{
    double start = 0, end = 0;
    if (slot == kJoursFeries)
        return !holidayDates(record.data(), start, end);
    if (slot == kTypologies)
        return record[0] == 0;
    return false;
}

// The holidays brought inside [first, last]: one entirely outside deleted,
// one overlapping an end cut to it. Refused, changing nothing, when the
// dates are not a range or two holidays would then start on the same day.
RequestResult clipHolidays(Store& store, const Bytes& data)
{
    RequestResult result;
    double first = 0, last = 0;
    if (!holidayDates(data.data(), first, last))
        return result;
    std::vector<std::int32_t> deleted;
    std::map<std::int32_t, Bytes> changed;
    std::vector<double> starts;
    for (const auto& [identifier, record] : store.records(kJoursFeries)) {
        double start = LireR64(record.data()), end = LireR64(record.data() + 8);
        if (end < first || start > last) {
            deleted.push_back(identifier);
            continue;
        }
        if (start < first || end > last) {
            start = std::max(start, first);
            end = std::min(end, last);
            Bytes r(16, 0);
            PoserR64(r.data(), start);
            PoserR64(r.data() + 8, end);
            changed[identifier] = r;
        }
        if (std::find(starts.begin(), starts.end(), start) != starts.end())
            return result;
        starts.push_back(start);
    }
    for (std::int32_t identifier : deleted) {
        store.remove(kJoursFeries, identifier);
        result.orders.push_back(modificationOrder(2, kJoursFeries, identifier));
    }
    for (const auto& [identifier, record] : changed) {
        store.modify(kJoursFeries, identifier, record);
        result.orders.push_back(modificationOrder(1, kJoursFeries, identifier, record));
    }
    result.result = 1;
    return result;
}

Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

// ---- Sites and travels --------------------------------------------------------------
// A site's network record: site number at 0, name at 4, colour at 36; a
// travel's: travel number at 0, site numbers of A and B at 4 and 8, value at
// 12. The numbers are the store's highest + 1, as the client's local path
// gives them from the base's last numbers.

std::uint32_t highestNumber(const Store& store, int slot)
{
    std::uint32_t n = 0;
    for (const auto& [identifier, record] : store.records(slot))
        n = std::max(n, LireU32(record.data()));
    return n;
}

bool siteExists(const Store& store, std::uint32_t number)
{
    for (const auto& [identifier, record] : store.records(kSites))
        if (LireU32(record.data()) == number)
            return true;
    return false;
}

// Adds the travel A -> B (site numbers) unless the pair has one; the order
// goes into `result`. The travel's identifier, 0 when refused.
std::int32_t addTravel(Store& store, std::uint32_t a, std::uint32_t b, std::int32_t value, RequestResult& result)
{
    for (const auto& [identifier, record] : store.records(kTrajets))
        if (LireU32(record.data() + 4) == a && LireU32(record.data() + 8) == b)
            return 0;
    Bytes record(static_cast<std::size_t>(Store::recordSize(kTrajets)), 0);
    PoserU32(record.data(), highestNumber(store, kTrajets) + 1);
    PoserU32(record.data() + 4, a);
    PoserU32(record.data() + 8, b);
    PoserU32(record.data() + 12, static_cast<std::uint32_t>(value));
    const std::int32_t id = store.create(kTrajets, record);
    if (id != 0)
        result.orders.push_back(modificationOrder(0, kTrajets, id, record));
    return id;
}

// A new site (data: name string[30] at 0, colour at 32), then the travels of
// zero duration between it and every other site, both ways.
RequestResult createSite(Store& store, const Request& r)
{
    RequestResult result;
    if (r.data.size() != 36)
        return result;
    Bytes record(static_cast<std::size_t>(Store::recordSize(kSites)), 0);
    const std::uint32_t number = highestNumber(store, kSites) + 1;
    PoserU32(record.data(), number);
    std::copy(r.data.begin(), r.data.begin() + 31, record.begin() + 4);
    record[4] = std::min<std::uint8_t>(record[4], 30);
    std::copy(r.data.begin() + 32, r.data.end(), record.begin() + 36);
    if (duplicate(store, kSites, 0, record))
        return result;
    std::vector<std::uint32_t> others;
    for (const auto& [identifier, other] : store.records(kSites))
        others.push_back(LireU32(other.data()));
    const std::int32_t id = store.create(kSites, record);
    if (id == 0)
        return result;
    result.result = 1;
    result.answer = identifierAnswer(id);
    result.orders.push_back(modificationOrder(0, kSites, id, record));
    for (std::uint32_t other : others) {
        addTravel(store, number, other, 0, result);
        addTravel(store, other, number, 0, result);
    }
    return result;
}

// A travel (data: site numbers of A and B, value); both sites must exist.
RequestResult createTravel(Store& store, const Request& r)
{
    RequestResult result;
    if (r.data.size() != 12)
        return result;
    const std::uint32_t a = LireU32(r.data.data()), b = LireU32(r.data.data() + 4);
    if (!siteExists(store, a) || !siteExists(store, b))
        return result;
    const std::int32_t id = addTravel(store, a, b, static_cast<std::int32_t>(LireU32(r.data.data() + 8)), result);
    if (id == 0)
        return result;
    result.result = 1;
    result.answer = identifierAnswer(id);
    return result;
}

// The availability records of an owner (".IRS" of a resource, ".ICR" of a
// course: the owner's identifier at 0 of their network record), copied to
// another owner (0x801F0101: table slot at 0, source and destination
// owners' identifiers at 4 and 8) or deleted (0x801F0301: owner at 0, slot
// at 4). The owners must be live records of their table (".RES", ".CRS").
RequestResult availabilities(Store& store, const Request& r)
{
    RequestResult result;
    const bool copy = r.code == 0x801F0101u;
    if (r.data.size() != (copy ? 12u : 8u) || r.value != 0)
        return result;
    const int slot = copy ? r.data[0] : r.data[4];
    if (slot != 30 && slot != 31)
        return result;
    const int owners = slot == 30 ? 18 : 27;
    const std::int32_t source = LireI32(r.data.data() + (copy ? 4 : 0));
    const std::int32_t destination = copy ? LireI32(r.data.data() + 8) : 0;
    if (!store.find(owners, source) || (copy && (!store.find(owners, destination) || destination == source)))
        return result;
    std::vector<std::pair<std::int32_t, Bytes>> found;
    for (const auto& [identifier, record] : store.records(slot))
        if (LireI32(record.data()) == source)
            found.emplace_back(identifier, record);
    for (auto& [identifier, record] : found) {
        if (copy) {
            PoserI32(record.data(), destination);
            const std::int32_t id = store.create(slot, record);
            if (id != 0)
                result.orders.push_back(modificationOrder(0, slot, id, record));
        } else {
            store.remove(slot, identifier);
            result.orders.push_back(modificationOrder(2, slot, identifier));
        }
    }
    result.result = 1;
    return result;
}

// A calendar (0x80080100): the name (short string of 30) as data, the
// identifier of the model calendar as parameter (0 for none). A copy keeps
// the model's weeks and period data; a new calendar has the year on weeks
// 1..52 and its periods on 1..13, 14..26, 27..39, 40..52, the period data
// zero. A model that is no calendar and a name already held (case
// ignored) are refused.
RequestResult createCalendar(Store& store, const Request& r)
{
    RequestResult result;
    if (r.data.size() != 31)
        return result;
    Bytes record;
    if (r.value != 0) {
        const Bytes* model = store.find(kCalendriers, static_cast<std::int32_t>(r.value));
        if (!model)
            return result;
        record = *model;
    } else {
        record = newCalendarRecord();
    }
    PoserChaineCourte(record.data(), LireChaineCourte(r.data.data(), 30), 30);
    if (duplicate(store, kCalendriers, 0, record))
        return result;
    const std::int32_t id = store.create(kCalendriers, record);
    if (id == 0)
        return result;
    result.result = 1;
    result.answer = identifierAnswer(id);
    result.orders.push_back(modificationOrder(0, kCalendriers, id, record));
    return result;
}

} // namespace

RequestResult applyTableRequest(Store& store, const Request& r, bool& known)
{
    RequestResult result;
    known = true;
    bool curriculum = false;
    RequestResult special = applyCurriculumRequest(store, r, curriculum);
    if (curriculum)
        return special;
    if (r.code == 0x80300100u)
        return createSite(store, r);
    if (r.code == 0x80310100u)
        return createTravel(store, r);
    // Site options: kept for the next base stream; the request goes back to
    // every client, which applies it.
    if (r.code >= 0x80320201u && r.code <= 0x80320209u) {
        auto& o = store.siteOptions;
        const std::uint32_t n = r.code - 0x80320200u;
        if (n <= 4) { // mode, activations: the first data byte
            if (r.data.size() != 1)
                return result;
            o[n == 1 ? 0 : 4 + 8 * (n - 2)] = r.data[0];
        } else { // positions, maxima: the parameter
            if (!r.data.empty())
                return result;
            PoserU32(o.data() + (n <= 7 ? 8 + 8 * (n - 5) : 28 + 4 * (n - 8)), r.value);
        }
        result.result = 1;
        result.echo = true;
        return result;
    }
    if (applySubjectRequest(store, r, result) || applyResourceRequest(store, r, result) ||
        applyStudentRequest(store, r, result) || applyContributionRequest(store, r, result) ||
        applyRelationRequest(store, r, result))
        return result;
    if (applyRoomGroupRequest(store, r, result))
        return result;
    if (isFamilyRequest(r.code))
        return applyFamilyRequest(store, r, known);
    const Operation* op = nullptr;
    for (const Operation& o : kOperations)
        if (o.code == r.code)
            op = &o;
    if (r.code == 0x80080100u)
        return createCalendar(store, r);
    if (r.code == 0x801F0101u || r.code == 0x801F0301u)
        return availabilities(store, r);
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
        if (op->build) {
            if (!op->build(store, r.data, record))
                return result;
        } else {
            std::copy(r.data.begin(), r.data.end(), record.begin() + static_cast<long>(op->offset));
        }
        if (unsound(slot, record) || duplicate(store, slot, 0, record))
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
        if (unsound(slot, record) || duplicate(store, slot, identifier, record) ||
            !store.modify(slot, identifier, record))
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
    case Kind::Clip:
        if (r.data.size() != op->length)
            return result;
        return clipHolidays(store, r.data);
    }
    return result;
}

} // namespace loopback
