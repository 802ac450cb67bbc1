// The loopback data server's copy of the timetable base: the records of each
// of the 42 tables by identifier, as network records of the current layout
// (the layout of the version the server announces, 6.0.7).
//
// Identifiers are byte offsets in the table's image: the record at k x size
// has identifier k x size (k >= 1). A new record takes the slot after the
// highest identifier the table has ever given, so an identifier is never
// given twice during a run. The image is the table's item of the
// whole-base stream (docs/formats/whole-base-stream.md): a header record of
// 0xFF bytes, then every slot up to the highest live identifier, a free slot
// written as 0xFF bytes; a table without records is an empty item.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace loopback {

struct Seed;

class Store {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int kTables = 42;

    // The table of a slot: its name (".LIE") and the size of its network
    // record; -1 / nullptr outside 0..41.
    static const char* tableName(int slot);
    static std::int32_t recordSize(int slot);
    // The slot of a table name (exact, ".JRF"), -1 when none.
    static int slotOf(const std::string& name);

    Store();
    // The seed's records, in seed order within each table.
    explicit Store(const Seed& seed);

    // Adds a record; its identifier, 0 when the slot or the size is wrong.
    std::int32_t create(int slot, const Bytes& record);
    // Replaces a live record; false when no record has the identifier or
    // the size is wrong.
    bool modify(int slot, std::int32_t identifier, const Bytes& record);
    // Removes a live record; false when none has the identifier.
    bool remove(int slot, std::int32_t identifier);
    // The record of an identifier, nullptr when none.
    const Bytes* find(int slot, std::int32_t identifier) const;
    // The live records of a table by identifier (empty outside 0..41).
    const std::map<std::int32_t, Bytes>& records(int slot) const;
    // The identifiers of the live records of a table whose 32-bit integer
    // at `offset` is `value`, in increasing order. The references the
    // cascades follow (a course's subject, a relation's ends...) are
    // indexed, kept in step with every change: found without walking the
    // table; any other field is found by a walk.
    std::vector<std::int32_t> withField(int slot, std::size_t offset, std::int32_t value) const;
    // Whether withField finds that field through an index.
    static bool indexed(int slot, std::size_t offset);

    // A number that changes with every record created, replaced or removed,
    // and differs between stores built apart: an image made at one version
    // of the store is the image of any store at that version (a copy
    // keeps it).
    std::uint64_t version() const { return version_; }

    // The table's image; empty when the table has no record.
    Bytes image(int slot) const;
    // Replaces the table's records by those of an image (as image() writes
    // it, as a client writes its base back): a header record of 0xFF bytes,
    // then records of the table's size, one of 0xFF bytes a free slot; an
    // empty image empties the table. Identifiers the store gave before are
    // still never given again. False, the table unchanged, for a slot out
    // of range or an image whose size or header is wrong.
    bool replaceImage(int slot, const Bytes& image);

    // The site options of the preferences block (36 bytes, zero until a
    // site-options request changes them): mode at 0, pause activations at 4,
    // 12, 20 and positions at 8, 16, 24, maxima of site changes at 28
    // (teachers) and 32 (students).
    std::array<std::uint8_t, 36> siteOptions{};

    // The day grid's places per hour (the seed's; 2 by default), which a
    // new built-in course type takes as duration.
    std::int32_t placesPerHour() const { return placesPerHour_; }

private:
    // The records of a table by the value of one field: (value, identifier).
    struct FieldIndex {
        std::size_t offset = 0;
        std::set<std::pair<std::int32_t, std::int32_t>> entries;
    };
    struct Table {
        std::map<std::int32_t, Bytes> records;
        std::int32_t lastGiven = 0;
        std::vector<FieldIndex> indexes;
    };
    void index(Table& t, std::int32_t identifier, const Bytes& record);
    void unindex(Table& t, std::int32_t identifier, const Bytes& record);
    std::array<Table, kTables> tables_{};
    std::int32_t placesPerHour_ = 2;
    std::uint64_t version_ = nextVersion();
    static std::uint64_t nextVersion();
};

} // namespace loopback
