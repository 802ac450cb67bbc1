#include "tools/loopback/CourseRequests.h"

#include "messaging/Octets.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace loopback {

namespace {
namespace course_requests {

constexpr int kCourses = 27, kRelations = 28, kParents = 29, kMemos = 26, kSites = 16, kAvailabilities = 31,
              kProtections = 34;
constexpr std::uint32_t kCreate = 0x80190100u;
constexpr std::uint32_t kType = 0x80190205u, kSubject = 0x8019020Du, kPlace = 0x80190213u, kSite = 0x8019021Du,
                        kSiteSet = 0x8019021Eu, kDelete = 0x80190300u, kDeleteSet = 0x80190301u,
                        kAddResource = 0x80190501u, kPeriod = 0x801C0200u, kPresence = 0x801C0202u,
                        kDurationChange = 0x80190211u;
constexpr std::size_t kCreateSize = 28;

// Offsets in the course's network record.
constexpr std::size_t kKind = 0, kState = 1, kWeeks = 2, kPotential = 9, kMobile = 16, kVariable = 18,
                      kPlaceAt = 19, kDuration = 21, kCount = 23, kSubjectAt = 27, kTypeAt = 39, kMemoAt = 74,
                      kTreatment = 94, kSiteAt = 98, kProtected = 69;

// Weeks 1..52 of a 7-byte week set as bits 1..52.
using Weeks = std::uint64_t;
constexpr Weeks kYear = ((Weeks{1} << 53) - 1) & ~Weeks{1};

Weeks readWeeks(const std::uint8_t* p)
{
    Weeks w = 0;
    for (int i = 0; i < 7; ++i)
        w |= Weeks{p[i]} << (8 * i);
    return w;
}

void writeWeeks(std::uint8_t* p, Weeks w)
{
    for (int i = 0; i < 7; ++i)
        p[i] = static_cast<std::uint8_t>(w >> (8 * i));
}

int countWeeks(Weeks w)
{
    return __builtin_popcountll(w);
}

bool placed(std::uint8_t state)
{
    return state == 1 || state == 2 || state == 5;
}

// The weeks a course stands for: its weeks when placed, else its potential
// weeks.
Weeks occupied(const Bytes& c)
{
    return placed(c[kState]) ? readWeeks(c.data() + kWeeks) : readWeeks(c.data() + kPotential);
}

// The identifiers of an identifier buffer (int32 count, identifiers); false
// when the buffer is not exactly that.
bool readBuffer(const std::uint8_t* p, std::size_t size, std::vector<std::int32_t>& out)
{
    if (size < 4)
        return false;
    const std::int32_t n = LireI32(p);
    if (n < 0 || static_cast<std::size_t>(n) != (size - 4) / 4 || (size - 4) % 4 != 0)
        return false;
    out.clear();
    for (std::int32_t i = 0; i < n; ++i)
        out.push_back(LireI32(p + 4 + 4 * i));
    return true;
}

void appendBuffer(Bytes& b, const std::vector<std::int32_t>& ids)
{
    const std::size_t at = b.size();
    b.resize(at + 4 + 4 * ids.size());
    PoserI32(b.data() + at, static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        PoserI32(b.data() + at + 4 + 4 * i, ids[i]);
}

// Writes a changed course and pushes it.
void commit(Store& store, std::int32_t id, Bytes& c, std::uint32_t code, RequestResult& result)
{
    PoserI32(c.data() + kTreatment, static_cast<std::int32_t>(code));
    store.modify(kCourses, id, c);
    result.orders.push_back(modificationOrder(1, kCourses, id, c));
}

// The relations of a course (identifiers, in identifier order).
std::vector<std::int32_t> relationsOf(const Store& store, std::int32_t course, std::int32_t resource = 0)
{
    std::vector<std::int32_t> v = store.withField(kRelations, 4, course);
    if (resource != 0)
        std::erase_if(v, [&](std::int32_t id) { return LireI32(store.find(kRelations, id)->data()) != resource; });
    return v;
}

// Sets the weeks of a relation (removed when none are left), pushed.
void setRelationWeeks(Store& store, std::int32_t id, Weeks w, RequestResult& result)
{
    if ((w & kYear) == 0) {
        store.remove(kRelations, id);
        result.orders.push_back(modificationOrder(2, kRelations, id));
        return;
    }
    Bytes r = *store.find(kRelations, id);
    if (readWeeks(r.data() + 8) == (w & kYear))
        return;
    writeWeeks(r.data() + 8, w & kYear);
    store.modify(kRelations, id, r);
    result.orders.push_back(modificationOrder(1, kRelations, id, r));
}

std::int32_t createRelation(Store& store, std::int32_t resource, std::int32_t course, Weeks w, RequestResult& result)
{
    Bytes r(16, 0);
    PoserI32(r.data(), resource);
    PoserI32(r.data() + 4, course);
    writeWeeks(r.data() + 8, w & kYear);
    const std::int32_t id = store.create(kRelations, r);
    if (id != 0)
        result.orders.push_back(modificationOrder(0, kRelations, id, r));
    return id;
}

// The weeks in which resource `resource` is taken by another placed course
// whose places meet those of `course` (placed).
Weeks takenWeeks(const Store& store, std::int32_t resource, std::int32_t course, const Bytes& c)
{
    Weeks taken = 0;
    if (!placed(c[kState]))
        return 0;
    const int from = LireU16(c.data() + kPlaceAt), to = from + LireU16(c.data() + kDuration);
    for (const auto& [id, r] : store.records(kRelations)) {
        const std::int32_t other = LireI32(r.data() + 4);
        if (LireI32(r.data()) != resource || other == course)
            continue;
        const Bytes* o = store.find(kCourses, other);
        if (!o || (*o)[kKind] == 0 || !placed((*o)[kState]))
            continue;
        const int f = LireU16(o->data() + kPlaceAt), t = f + LireU16(o->data() + kDuration);
        if (f < to && from < t)
            taken |= readWeeks(r.data() + 8) & readWeeks(o->data() + kWeeks);
    }
    return taken;
}

// The first record of a table the test accepts, 0 when none.
template <typename Test>
std::int32_t firstWhere(const Store& store, int slot, Test test)
{
    for (const auto& [identifier, record] : store.records(slot))
        if (test(record))
            return identifier;
    return 0;
}

} // namespace course_requests
} // namespace

namespace {
namespace course_requests {

// A course a change applies to as a whole: a simple or child course whose
// weeks lie within the weeks asked, or a mobile unplaced one. Separating
// some weeks of a course into a course of their own is not done here: such
// a request is refused.
const Bytes* wholeCourse(const Store& store, std::int32_t id, Weeks weeks)
{
    const Bytes* c = store.find(kCourses, id);
    if (!c || (*c)[kKind] == 0)
        return nullptr;
    weeks &= kYear;
    const bool mobileUnplaced = (*c)[kMobile] && !placed((*c)[kState]);
    if (!mobileUnplaced && (weeks == 0 || (occupied(*c) & ~weeks) != 0))
        return nullptr;
    return c;
}

bool siteNumberKnown(const Store& store, std::int32_t number)
{
    if (number == 0)
        return true;
    for (const auto& [id, s] : store.records(kSites))
        if (LireI32(s.data()) == number)
            return true;
    return false;
}

// A field change of one course; false when refused.
bool changeField(Store& store, std::uint32_t code, std::int32_t course, std::int32_t value, Weeks weeks,
                 RequestResult& result)
{
    const Bytes* found = wholeCourse(store, course, weeks);
    if (!found)
        return false;
    std::size_t at = kTypeAt;
    if (code == kType) {
        if (value != 0 && !store.find(Store::slotOf(".TYP"), value))
            return false;
    } else if (code == kSubject) {
        if (!store.find(Store::slotOf(".MAT"), value))
            return false;
        at = kSubjectAt;
    } else {
        if (!siteNumberKnown(store, value))
            return false;
        at = kSiteAt;
    }
    Bytes c = *found;
    PoserI32(c.data() + at, value);
    commit(store, course, c, code, result);
    return true;
}

// Removes the records of `slot` whose int32 at `offset` is `id`, each
// deletion pushed.
void removeNaming(Store& store, int slot, std::size_t offset, std::int32_t id, RequestResult& result)
{
    for (std::int32_t rid : store.withField(slot, offset, id))
        if (store.remove(slot, rid))
            result.orders.push_back(modificationOrder(2, slot, rid));
}

// Deletes course `id` as a whole: its resource relations, its parent-child
// relations, its availabilities, its protections and its memo go with it.
void removeCourse(Store& store, std::int32_t id, RequestResult& result)
{
    const std::uint32_t memo = LireU32(store.find(kCourses, id)->data() + kMemoAt);
    for (std::int32_t rel : relationsOf(store, id)) {
        store.remove(kRelations, rel);
        result.orders.push_back(modificationOrder(2, kRelations, rel));
    }
    std::vector<std::int32_t> links = store.withField(kParents, 0, id);
    for (std::int32_t lid : store.withField(kParents, 4, id))
        links.push_back(lid);
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (std::int32_t lid : links) {
        store.remove(kParents, lid);
        result.orders.push_back(modificationOrder(2, kParents, lid));
    }
    removeNaming(store, kAvailabilities, 0, id, result);
    removeNaming(store, kProtections, 0, id, result);
    if (memo != 0)
        if (const auto memos = store.withField(kMemos, 4, static_cast<std::int32_t>(memo)); !memos.empty()) {
            store.remove(kMemos, memos.front());
            result.orders.push_back(modificationOrder(2, kMemos, memos.front()));
        }
    store.remove(kCourses, id);
    result.orders.push_back(modificationOrder(2, kCourses, id));
}

// The relations of a course brought to its weeks (a mobile course's to its
// potential weeks); those left without weeks go.
void fitRelations(Store& store, std::int32_t id, const Bytes& c, RequestResult& result)
{
    const Weeks weeks = c[kMobile] ? readWeeks(c.data() + kPotential) : readWeeks(c.data() + kWeeks);
    for (std::int32_t rel : relationsOf(store, id))
        setRelationWeeks(store, rel, readWeeks(store.find(kRelations, rel)->data() + 8) & weeks, result);
}

void removeWholeCourse(Store& store, std::int32_t id, RequestResult& result);

// The children of a parent course.
std::vector<std::int32_t> childrenOf(const Store& store, std::int32_t parent)
{
    std::vector<std::int32_t> children;
    for (std::int32_t lid : store.withField(kParents, 0, parent))
        children.push_back(LireI32(store.find(kParents, lid)->data() + 4));
    return children;
}

// The deletion of a parent course: it goes as a whole with its children
// with the whole flag, or when the weeks cover its potential weeks unless
// the protected states are 34 (the user's default) and one of its children
// is in state 1 or 5. A parent is not cut to some of its weeks here: such
// a deletion is refused.
bool deleteParent(Store& store, std::int32_t id, bool whole, std::uint8_t protectedStates, Weeks weeks,
                  RequestResult& result)
{
    if (!whole) {
        if (protectedStates == 34)
            for (std::int32_t child : childrenOf(store, id))
                if (const Bytes* c = store.find(kCourses, child); c && ((*c)[kState] == 1 || (*c)[kState] == 5))
                    return false;
        if ((readWeeks(store.find(kCourses, id)->data() + kPotential) & kYear & ~weeks) != 0)
            return false;
    }
    removeWholeCourse(store, id, result);
    return true;
}

// The deletion of one simple or child course over `weeks`; true when the
// course was deleted, cut, or left for its protected state. A parent goes
// as deleteParent says.
bool deleteCourse(Store& store, std::int32_t id, bool whole, std::uint8_t protectedStates, Weeks weeks,
                  RequestResult& result)
{
    const Bytes* found = store.find(kCourses, id);
    if (!found)
        return false;
    if ((*found)[kKind] == 0)
        return deleteParent(store, id, whole, protectedStates, weeks, result);
    const std::uint8_t state = (*found)[kState];
    if ((state == 1 || state == 5) && (protectedStates >> state & 1))
        return true;
    weeks &= kYear;
    if (whole || (occupied(*found) & ~weeks) == 0) {
        removeCourse(store, id, result);
        return true;
    }
    Bytes c = *found;
    const Weeks domain = readWeeks(c.data() + kWeeks);
    if ((domain & weeks) == 0 && !(c[kMobile] && c[kKind] == 2))
        return false;
    writeWeeks(c.data() + kWeeks, domain & ~weeks);
    if (c[kMobile] && c[kKind] == 2)
        writeWeeks(c.data() + kPotential, readWeeks(c.data() + kPotential) & ~weeks);
    commit(store, id, c, kDelete, result);
    fitRelations(store, id, c, result);
    return true;
}

// A placement of one simple or child course; false when refused. The
// server checks the grid, not the occupancy.
bool placeCourse(Store& store, std::int32_t id, const std::uint8_t* b, const SeedGrid& grid, RequestResult& result)
{
    const std::int32_t place = LireI32(b);
    std::uint8_t state = b[4];
    const Weeks weeks = readWeeks(b + 5), treatment = readWeeks(b + 17);
    const Bytes* found = wholeCourse(store, id, weeks);
    if (!found || state > 5)
        return false;
    Bytes c = *found;
    const std::uint8_t now = c[kState];
    if ((now == 1 && placed(state)) || (now == 5 && state == 2))
        state = now;
    c[kState] = state;
    if (!placed(state)) {
        PoserU16(c.data() + kPlaceAt, static_cast<std::uint16_t>(grid.placesPerDay * grid.days));
        if (c[kMobile])
            writeWeeks(c.data() + kWeeks, 0);
    } else {
        const int duration = LireU16(c.data() + kDuration);
        if (place < 0 || place >= grid.placesPerDay * grid.days || place % grid.placesPerDay + duration > grid.placesPerDay)
            return false;
        PoserU16(c.data() + kPlaceAt, static_cast<std::uint16_t>(place));
        if (c[kMobile]) {
            // The first weeks of the treatment weeks among its potential ones.
            Weeks free = treatment & readWeeks(c.data() + kPotential) & kYear, taken = 0;
            for (int k = 1, n = LireU16(c.data() + kCount); k <= 52 && n > 0; ++k)
                if (free >> k & 1)
                    taken |= Weeks{1} << k, --n;
            if (taken == 0)
                return false;
            writeWeeks(c.data() + kWeeks, taken);
        }
    }
    commit(store, id, c, kPlace, result);
    return true;
}

// A duration change over `weeks` (16 bytes: the duration, the keep-end
// byte, the check byte, weeks 7); false when refused. It applies to a
// simple or child course as a whole (wholeCourse), or to a parent over all
// its weeks together with its children. A placed course keeping its end
// starts earlier by the difference; it must stay within its day, and each
// of its resources must be free at its new places in the weeks it holds
// with it (as a resource joining a course, takenWeeks). A course protected
// against the user is refused. The family is not compacted here.
bool changeDuration(Store& store, std::int32_t id, const std::uint8_t* b, const SeedGrid& grid,
                    RequestResult& result)
{
    const std::int32_t duration = LireI32(b);
    const bool keepEnd = b[4] != 0;
    const Weeks weeks = readWeeks(b + 6) & kYear;
    const Bytes* found = store.find(kCourses, id);
    if (!found || duration < 1 || duration > grid.placesPerDay || (*found)[kProtected] != 0)
        return false;
    std::vector<std::int32_t> family{id};
    if ((*found)[kKind] == 0) {
        if (weeks == 0 || (readWeeks(found->data() + kWeeks) & ~weeks) != 0)
            return false;
        for (const auto& [lid, l] : store.records(kParents))
            if (LireI32(l.data()) == id)
                family.push_back(LireI32(l.data() + 4));
    } else if (!wholeCourse(store, id, weeks)) {
        return false;
    }
    std::vector<std::pair<std::int32_t, Bytes>> changed;
    for (std::int32_t k : family) {
        const Bytes* course = store.find(kCourses, k);
        if (!course)
            continue;
        Bytes c = *course;
        const int before = LireU16(c.data() + kDuration);
        PoserU16(c.data() + kDuration, static_cast<std::uint16_t>(duration));
        if (c[kKind] != 0 && placed(c[kState])) {
            const int start = LireU16(c.data() + kPlaceAt), day = start / grid.placesPerDay * grid.placesPerDay;
            const int place = start + (keepEnd ? before - duration : 0);
            if (place < day || place + duration > day + grid.placesPerDay)
                return false;
            PoserU16(c.data() + kPlaceAt, static_cast<std::uint16_t>(place));
            for (std::int32_t rel : relationsOf(store, k)) {
                const Bytes& relation = *store.find(kRelations, rel);
                if (takenWeeks(store, LireI32(relation.data()), k, c) & readWeeks(relation.data() + 8))
                    return false;
            }
        }
        changed.emplace_back(k, std::move(c));
    }
    for (auto& [k, c] : changed)
        commit(store, k, c, kDurationChange, result);
    return true;
}

// A resource joins a course over `weeks` cut to the course's potential
// weeks (`limit`: only where it is free; otherwise refused when it is not).
bool addResource(Store& store, std::int32_t course, std::int32_t resource, Weeks weeks, bool limit,
                 RequestResult& result)
{
    const Bytes* c = store.find(kCourses, course);
    if (!c || !store.find(Store::slotOf(".RES"), resource))
        return false;
    weeks &= readWeeks(c->data() + kPotential) & kYear;
    const Weeks taken = takenWeeks(store, resource, course, *c) & weeks;
    if (taken != 0 && !limit)
        return false;
    weeks &= ~taken;
    if (weeks == 0)
        return false;
    const std::vector<std::int32_t> rels = relationsOf(store, course, resource);
    if (rels.empty())
        return createRelation(store, resource, course, weeks, result) != 0;
    setRelationWeeks(store, rels.front(), readWeeks(store.find(kRelations, rels.front())->data() + 8) | weeks, result);
    return true;
}

// The two course lists after a record of `size` bytes; false when they do
// not fill the data exactly.
bool readLists(const Bytes& d, std::size_t size, std::vector<std::int32_t>& courses, std::vector<std::int32_t>& refused)
{
    std::size_t p = size;
    for (auto* list : {&courses, &refused}) {
        if (d.size() < p + 4)
            return false;
        const std::int32_t n = LireI32(d.data() + p);
        p += 4;
        if (n < 0 || static_cast<std::size_t>(n) > d.size() - p || !readBuffer(d.data() + p, static_cast<std::size_t>(n), *list))
            return false;
        p += static_cast<std::size_t>(n);
    }
    return p == d.size();
}

Bytes withLists(const std::uint8_t* record, std::size_t size, const std::vector<std::int32_t>& courses,
                const std::vector<std::int32_t>& refused)
{
    Bytes b(record, record + size);
    for (const auto* list : {&courses, &refused}) {
        Bytes buffer;
        appendBuffer(buffer, *list);
        const std::size_t at = b.size();
        b.resize(at + 4);
        PoserI32(b.data() + at, static_cast<std::int32_t>(buffer.size()));
        b.insert(b.end(), buffer.begin(), buffer.end());
    }
    return b;
}

// The period change of one simple course; false when refused (nothing
// changed). A placed course keeps its place over its new weeks: the server
// does not check the occupancy.
bool changePeriod(Store& store, std::int32_t id, const std::uint8_t* m, RequestResult& result)
{
    const Bytes* found = store.find(kCourses, id);
    if (!found || (*found)[kKind] != 2)
        return false;
    Bytes c = *found;
    const std::uint8_t state = c[kState];
    if ((state == 1 || state == 5) && (m[37] >> state & 1))
        return false;
    const Weeks weeks = readWeeks(c.data() + kWeeks), potential = readWeeks(c.data() + kPotential);
    const Weeks potentialAdded = readWeeks(m) & kYear & ~potential;
    const Weeks potentialRemoved = readWeeks(m + 7) & potential;
    const Weeks added = readWeeks(m + 14) & kYear & ~weeks;
    const Weeks removed = readWeeks(m + 21) & weeks;
    const std::int32_t count = LireI32(m + 32);
    if (!potentialAdded && !potentialRemoved && !added && !removed && count <= 0)
        return false;
    if (removed == weeks && weeks != 0 && !added)
        return false;
    const Weeks newPotential = (potential | potentialAdded) & ~potentialRemoved;
    if (newPotential == 0)
        return false;
    writeWeeks(c.data() + kWeeks, (weeks | added) & ~removed);
    writeWeeks(c.data() + kPotential, newPotential);
    if (count > 0)
        PoserU16(c.data() + kCount, static_cast<std::uint16_t>(count));
    else if (!c[kMobile])
        PoserU16(c.data() + kCount, static_cast<std::uint16_t>(countWeeks(newPotential)));
    commit(store, id, c, kPeriod, result);
    fitRelations(store, id, c, result);
    return true;
}

// The presence change of `resource` in one course; false when refused.
bool changePresence(Store& store, std::int32_t resource, std::int32_t course, const std::uint8_t* m,
                    RequestResult& result)
{
    const Bytes* c = store.find(kCourses, course);
    if (!c || (*c)[kKind] == 0)
        return false;
    const Weeks potential = readWeeks(c->data() + kPotential) & kYear;
    Weeks add = readWeeks(m) & potential, remove = readWeeks(m + 7) & potential;
    const std::vector<std::int32_t> rels = relationsOf(store, course, resource);
    Weeks has = 0;
    for (std::int32_t rel : rels)
        has |= readWeeks(store.find(kRelations, rel)->data() + 8);
    // The last resource of a course keeps its last weeks.
    if (!m[16] && !rels.empty() && (has & ~remove) == 0 && relationsOf(store, course).size() < 2)
        remove = 0;
    const Weeks taken = takenWeeks(store, resource, course, *c) & add;
    if (taken != 0 && !m[15])
        return false;
    add &= ~taken;
    if (add == 0 && remove == 0)
        return false;
    if (rels.empty()) {
        if (add == 0 || !m[14])
            return false;
        return createRelation(store, resource, course, add, result) != 0;
    }
    setRelationWeeks(store, rels.front(), (has | add) & ~remove, result);
    for (std::size_t i = 1; i < rels.size(); ++i)
        setRelationWeeks(store, rels[i], readWeeks(store.find(kRelations, rels[i])->data() + 8) & ~remove, result);
    return true;
}

RequestResult applyCreation(Store& store, const Request& r, const SeedGrid& grid)
{
    RequestResult result;
    if (r.data.size() != kCreateSize)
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

// Deletes a course as a whole, a parent with each of its children first.
void removeWholeCourse(Store& store, std::int32_t id, RequestResult& result)
{
    const Bytes* c = store.find(kCourses, id);
    if (!c)
        return;
    if ((*c)[kKind] == 0)
        for (std::int32_t child : childrenOf(store, id))
            removeWholeCourse(store, child, result);
    removeCourse(store, id, result);
}

} // namespace course_requests
} // namespace

void removeCoursesOfSubject(Store& store, std::int32_t subject, RequestResult& result)
{
    // A parent takes its children with it: a course already gone is skipped.
    for (std::int32_t id : store.withField(course_requests::kCourses, course_requests::kSubjectAt, subject))
        course_requests::removeWholeCourse(store, id, result);
}

bool subjectHasCourses(const Store& store, std::int32_t subject)
{
    return !store.withField(course_requests::kCourses, course_requests::kSubjectAt, subject).empty();
}

RequestResult applyCourseRequest(Store& store, const Request& r, const SeedGrid& grid, bool& known)
{
    RequestResult result;
    known = r.code ==course_requests:: kCreate || r.code ==course_requests:: kType || r.code ==course_requests:: kSubject || r.code ==course_requests:: kPlace || r.code ==course_requests:: kSite ||
            r.code ==course_requests:: kSiteSet || r.code ==course_requests:: kDelete || r.code ==course_requests:: kDeleteSet || r.code ==course_requests:: kAddResource ||
            r.code ==course_requests:: kPeriod || r.code ==course_requests:: kPresence || r.code ==course_requests:: kDurationChange;
    if (!known)
        return result;
    const auto course = static_cast<std::int32_t>(r.value);
    const std::uint8_t* d = r.data.data();
    auto answerCourse = [&](bool ok) {
        if (!ok)
            return RequestResult{};
        result.result = 1;
        result.answer.resize(4);
        PoserI32(result.answer.data(), course);
        return result;
    };
    switch (r.code) {
    case course_requests::kCreate:
        return course_requests::applyCreation(store, r, grid);
    case course_requests::kType:
    case course_requests::kSubject:
    case course_requests::kSite:
        if (r.data.size() != 12)
            return result;
        return answerCourse(
            course_requests::changeField(store, r.code, course, LireI32(d), course_requests::readWeeks(d + 4), result));
    case course_requests::kPlace:
        if (r.data.size() != 24)
            return result;
        return answerCourse(course_requests::placeCourse(store, course, d, grid, result));
    case course_requests::kDurationChange:
        if (r.data.size() != 16)
            return result;
        return answerCourse(course_requests::changeDuration(store, course, d, grid, result));
    case course_requests::kSiteSet: {
        std::vector<std::int32_t> ids, changed;
        if (r.data.size() < 16 || !course_requests::readBuffer(d + 12, r.data.size() - 12, ids) ||
            !course_requests::siteNumberKnown(store, LireI32(d)))
            return result;
        for (std::int32_t id : ids) {
            const Bytes* c = store.find(course_requests::kCourses, id);
            if (c && LireI32(c->data() +course_requests:: kSiteAt) != LireI32(d) && (course_requests::readWeeks(c->data() +course_requests:: kPotential) &course_requests:: readWeeks(d + 4)) &&course_requests::
                changeField(store,course_requests:: kSite, id, LireI32(d),course_requests:: occupied(*c) |course_requests:: readWeeks(d + 4), result))
                changed.push_back(id);
        }
        result.result = 1;
        result.answer.resize(4);
        PoserI32(result.answer.data(), static_cast<std::int32_t>(changed.size()));
        course_requests::appendBuffer(result.answer, changed);
        return result;
    }
    case course_requests::kDelete:
        if (r.data.size() != 16)
            return result;
        result.result =course_requests:: deleteCourse(store, course, d[0] != 0, d[1],course_requests:: readWeeks(d + 2), result) ? 1 : 0;
        if (result.result == 0)
            return RequestResult{};
        return result;
    case course_requests::kDeleteSet: {
        std::vector<std::int32_t> ids;
        if (r.data.size() < 20 || !course_requests::readBuffer(d + 16, r.data.size() - 16, ids))
            return result;
        std::int32_t untouched = 0;
        for (std::int32_t id : ids)
            if (!course_requests::deleteCourse(store, id, d[0] != 0, d[1], course_requests::readWeeks(d + 2), result))
                ++untouched;
        result.result = 1;
        result.answer.resize(4);
        PoserI32(result.answer.data(), untouched);
        return result;
    }
    case course_requests::kAddResource:
        if (r.data.size() != 20 || !course_requests::addResource(store, course, LireI32(d),
                                                                 course_requests::readWeeks(d + 4), d[16] != 0, result))
            return RequestResult{};
        result.result = 1;
        return result;
    case course_requests::kPeriod:
    case course_requests::kPresence: {
        const std::size_t size = r.code == course_requests::kPeriod ? 52 : 24;
        std::vector<std::int32_t> ids, refused;
        if (r.code == course_requests::kPresence && !store.find(Store::slotOf(".RES"), course))
            return result;
        if (!course_requests::readLists(r.data, size, ids, refused))
            return result;
        std::vector<std::int32_t> changed;
        bool last = false;
        for (std::int32_t id : ids) {
            const bool ok = r.code == course_requests::kPeriod
                                ? course_requests::changePeriod(store, id, d, result)
                                : course_requests::changePresence(store, course, id, d, result);
            (ok ? changed : refused).push_back(id);
            if (store.find(course_requests::kCourses, id) || ok)
                last = ok;
        }
        Bytes record(d, d + size);
        if (r.code == course_requests::kPresence) {
            PoserI32(record.data() + 20, static_cast<std::int32_t>(changed.size()));
            last = !changed.empty();
        }
        result.result = last ? 1 : 0;
        result.answer = course_requests::withLists(record.data(), size, changed, refused);
        return result;
    }
    default:
        return result;
    }
}

} // namespace loopback
