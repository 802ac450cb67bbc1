/*
 * Keeps in memory the records of 42 tables and turns each table to and from one contiguous image.
 * A record's identifier is also its byte offset in that image, so identifiers are multiples of the
 * table's record size and 0 stands for no record. Every change goes through create, modify, remove
 * or replaceImage, which keep the field indexes in step with the records and then take a new
 * version number. Seeding uses the same create path, after the default constructor has set up the
 * indexes.
 */
#include "tools/loopback/Store.h"

#include "messaging/Octets.h"
#include "tools/loopback/Seed.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>

namespace loopback {

namespace {

struct TableRow {
    const char* name;
    std::int32_t size;
};

// The 42 tables in slot order, with the network record size of the current
// layout.
constexpr TableRow kTableRows[Store::kTables] = {
    {".CIV", 6},   {".PON", 4},  {".CAL", 131}, {".JRF", 16},  {".MAD", 61},  {".PAY", 66},  {".LIE", 36},
    {".ELE", 536}, {".FMR", 15}, {".SFM", 20},  {".TYP", 28},  {".MAT", 228}, {".RLM", 8},   {".CUR", 52},
    {".MDL", 52},  {".STP", 72}, {".SIT", 40},  {".TSI", 16},  {".RES", 560}, {".PRT", 44},  {".RFM", 12},
    {".RLR", 12},  {".LPP", 12}, {".RLP", 8},   {".LCL", 80},  {".RGC", 9},   {".MCR", 264}, {".CRS", 102},
    {".RLC", 16},  {".RPC", 8},  {".IRS", 24},  {".ICR", 24},  {".PAM", 20},  {".RRU", 44},  {".PRC", 40},
    {".APP", 212}, {".RRE", 12}, {".LSL", 80},  {".PSI", 560}, {".RRM", 12},  {".RCM", 8},   {".RAP", 20},
};

bool valid(int slot) { return slot >= 0 && slot < Store::kTables; }

// One indexed reference: the 32-bit integer found at byte `offset` of each record in table `slot`.
struct IndexedField {
    int slot;
    std::size_t offset;
};

// The references the cascades of the requests follow, indexed: a
// deletion finds what names the record without walking whole tables (the
// courses of a subject in a base of 20,000 courses).
constexpr IndexedField kIndexedFields[] = {
    {9, 0},   // .SFM: the subfamilies of a family
    {12, 0},  // .RLM: subject relations, both ends
    {12, 4},  //
    {20, 0},  // .RFM: family relations, by element, family and subfamily
    {20, 4},  //
    {20, 8},  //
    {26, 4},  // .MCR: a memo by its number
    {27, 27}, // .CRS: the courses of a subject
    {28, 4},  // .RLC: the resources of a course
    {29, 0},  // .RPC: a parent's children
    {29, 4},  //       and a child's parent
    {31, 0},  // .ICR: a course's unavailabilities
    {32, 4},  // .PAM: the contributions of a subject
    {32, 12}, //       and of an element
    {34, 0},  // .PRC: a course's protections
    {36, 8},  // .RRE: the relations of a student
    {39, 8},  // .RRM: the resource relations of a subject
    {40, 0},  // .RCM: curriculum-module relations, both ends
    {40, 4},  //
    {41, 4},  // .RAP: the periods of a contribution
};

// A record too short to hold the field counts as 0, so index and unindex compute the same key for
// it.
std::int32_t fieldOf(const Store::Bytes& record, std::size_t offset)
{
    return record.size() >= offset + 4 ? LireI32(record.data() + offset) : 0;
}

} // namespace

const char* Store::tableName(int slot) { return valid(slot) ? kTableRows[slot].name : nullptr; }
std::int32_t Store::recordSize(int slot) { return valid(slot) ? kTableRows[slot].size : -1; }

int Store::slotOf(const std::string& name)
{
    for (int s = 0; s < kTables; ++s)
        if (name == kTableRows[s].name)
            return s;
    // -1 fails valid(), so an unknown name can be passed on to the other methods and is refused
    // there.
    return -1;
}

Store::Store()
{
    // The indexes must exist before the first create, since index() fills only those already
    // listed in the table.
    for (const IndexedField& f : kIndexedFields)
        tables_[static_cast<std::size_t>(f.slot)].indexes.push_back(FieldIndex{f.offset, {}});
}

bool Store::indexed(int slot, std::size_t offset)
{
    return std::any_of(std::begin(kIndexedFields), std::end(kIndexedFields),
                       [&](const IndexedField& f) { return f.slot == slot && f.offset == offset; });
}

void Store::index(Table& t, std::int32_t identifier, const Bytes& record)
{
    for (FieldIndex& i : t.indexes)
        i.entries.emplace(fieldOf(record, i.offset), identifier);
}

// Needs the record as it was indexed: the entry is found by its old field value, so callers run
// this before they overwrite or erase the record.
void Store::unindex(Table& t, std::int32_t identifier, const Bytes& record)
{
    for (FieldIndex& i : t.indexes)
        i.entries.erase({fieldOf(record, i.offset), identifier});
}

// Returns the identifiers in ascending order, through the index when the offset has one and
// otherwise by walking the whole table.
std::vector<std::int32_t> Store::withField(int slot, std::size_t offset, std::int32_t value) const
{
    std::vector<std::int32_t> found;
    if (!valid(slot))
        return found;
    const Table& t = tables_[static_cast<std::size_t>(slot)];
    for (const FieldIndex& i : t.indexes)
        if (i.offset == offset) {
            // Entries are sorted by value, then identifier, so the matches are contiguous. For
            // value 72 the scan starts at {72, INT32_MIN} and stops at the first entry whose value
            // is not 72.
            for (auto it = i.entries.lower_bound({value, INT32_MIN}); it != i.entries.end() && it->first == value;
                 ++it)
                found.push_back(it->second);
            return found;
        }
    for (const auto& [identifier, record] : t.records)
        if (record.size() >= offset + 4 && LireI32(record.data() + offset) == value)
            found.push_back(identifier);
    return found;
}

Store::Store(const Seed& seed) : Store()
{
    constexpr int kPlaces = 6;
    if (seed.grid.hoursPerDay != 0)
        placesPerHour_ = seed.grid.placesPerDay / seed.grid.hoursPerDay;
    // Places go in before the other seed records, so they take the lower identifiers of their
    // table. The 36-byte record holds the name from offset 0 and the country at 32.
    for (const SeedPlace& p : seed.places) {
        Bytes r(static_cast<std::size_t>(recordSize(kPlaces)), 0);
        PoserChaineCourte(r.data(), p.name, 30);
        PoserU32(r.data() + 32, static_cast<std::uint32_t>(p.country));
        create(kPlaces, r);
    }
    for (const SeedRecord& r : seed.records)
        create(r.slot, r.record);
}

std::int32_t Store::create(int slot, const Bytes& record)
{
    if (!valid(slot) || record.size() != static_cast<std::size_t>(kTableRows[slot].size))
        return 0;
    Table& t = tables_[static_cast<std::size_t>(slot)];
    const std::int32_t size = kTableRows[slot].size;
    // Written as a subtraction so that the test itself cannot overflow; a full table returns 0,
    // like a bad slot or size.
    if (t.lastGiven > INT32_MAX - size)
        return 0;
    // lastGiven never goes down, so a removed record's identifier is not given again. In .CUR,
    // with 52-byte records, 104 is followed by 156.
    t.lastGiven += size;
    t.records[t.lastGiven] = record;
    index(t, t.lastGiven, record);
    version_ = nextVersion();
    return t.lastGiven;
}

bool Store::modify(int slot, std::int32_t identifier, const Bytes& record)
{
    if (!valid(slot) || record.size() != static_cast<std::size_t>(kTableRows[slot].size))
        return false;
    Table& t = tables_[static_cast<std::size_t>(slot)];
    auto it = t.records.find(identifier);
    if (it == t.records.end())
        return false;
    unindex(t, identifier, it->second);
    it->second = record;
    index(t, identifier, record);
    version_ = nextVersion();
    return true;
}

bool Store::remove(int slot, std::int32_t identifier)
{
    if (!valid(slot))
        return false;
    Table& t = tables_[static_cast<std::size_t>(slot)];
    auto it = t.records.find(identifier);
    if (it == t.records.end())
        return false;
    unindex(t, identifier, it->second);
    t.records.erase(it);
    version_ = nextVersion();
    return true;
}

std::uint64_t Store::nextVersion()
{
    // The counter is shared by all stores in the process, so changes made in two different stores
    // never get the same version.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// The pointer stays usable until that record is removed or its table's image is replaced; modify
// changes the bytes it points to.
const Store::Bytes* Store::find(int slot, std::int32_t identifier) const
{
    if (!valid(slot))
        return nullptr;
    const auto& records = tables_[static_cast<std::size_t>(slot)].records;
    auto it = records.find(identifier);
    return it == records.end() ? nullptr : &it->second;
}

const std::map<std::int32_t, Store::Bytes>& Store::records(int slot) const
{
    static const std::map<std::int32_t, Bytes> none;
    return valid(slot) ? tables_[static_cast<std::size_t>(slot)].records : none;
}

Store::Bytes Store::image(int slot) const
{
    if (!valid(slot))
        return {};
    const auto& records = tables_[static_cast<std::size_t>(slot)].records;
    if (records.empty())
        return {};
    const std::size_t size = static_cast<std::size_t>(kTableRows[slot].size);
    const std::size_t last = static_cast<std::size_t>(records.rbegin()->first);
    // Slots without a record stay filled with 0xFF, including the one at offset 0. For .PON, with
    // 4-byte records, identifiers 4 and 12 give 16 bytes, with 0-3 and 8-11 free.
    Bytes b(last + size, 0xFF);
    for (const auto& [identifier, record] : records)
        std::copy(record.begin(), record.end(), b.begin() + identifier);
    return b;
}

bool Store::replaceImage(int slot, const Bytes& image)
{
    if (!valid(slot))
        return false;
    const std::size_t size = static_cast<std::size_t>(kTableRows[slot].size);
    if (image.size() % size != 0 || image.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    const auto free = [size](const std::uint8_t* p) {
        return std::all_of(p, p + size, [](std::uint8_t b) { return b == 0xFF; });
    };
    // A record at offset 0 would get identifier 0, the value create returns for a refusal, so such
    // an image is rejected.
    if (!image.empty() && !free(image.data()))
        return false;
    // All checks come before the table is touched, so a refused image leaves the records, indexes
    // and version as they were.
    std::map<std::int32_t, Bytes> records;
    for (std::size_t at = size; at < image.size(); at += size)
        if (!free(image.data() + at))
            records[static_cast<std::int32_t>(at)] = Bytes(image.begin() + static_cast<long>(at),
                                                           image.begin() + static_cast<long>(at + size));
    Table& t = tables_[static_cast<std::size_t>(slot)];
    t.records = std::move(records);
    for (FieldIndex& i : t.indexes)
        i.entries.clear();
    for (const auto& [identifier, record] : t.records)
        index(t, identifier, record);
    // Taking the larger value keeps identifiers given before the replacement from being reused,
    // even when the new image is shorter or empty.
    if (!t.records.empty())
        t.lastGiven = std::max(t.lastGiven, t.records.rbegin()->first);
    version_ = nextVersion();
    return true;
}

} // namespace loopback
