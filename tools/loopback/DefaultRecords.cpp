/*
 * Fills a table with its built-in records on request. createDefaultRecords picks the table from
 * the request's code; the local helpers build each record as zeroed network bytes, look for an
 * equal text or value in the table, and pass the missing ones to add, which stores the record and
 * queues its creation order. Families differ: one record is renamed and none is created. Subjects
 * and resources are left to their own modules.
 */
#include "tools/loopback/DefaultRecords.h"

#include "messaging/Octets.h"
#include "tools/loopback/ResourceRequests.h"
#include "runtime/Comparai.h"
#include "tools/loopback/SubjectRequests.h"

#include <algorithm>
#include <string_view>

namespace loopback {

namespace {
namespace default_records {

constexpr int kCivilites = 0, kPonderations = 1, kCalendriers = 2, kFamilles = 8, kTypologies = 10;

// Writes a length byte, then the text cut to `capacity`: "Mlle" at offset 0 gives 4 in byte 0 and
// the letters in bytes 1 to 4. The record must hold offset + 1 + capacity bytes; bytes past the
// text are not cleared, so callers start from a zeroed record.
void putShortString(Bytes& record, std::size_t offset, std::string_view text, std::size_t capacity)
{
    const std::size_t n = std::min(text.size(), capacity);
    record[offset] = static_cast<std::uint8_t>(n);
    std::copy_n(text.begin(), n, record.begin() + static_cast<long>(offset) + 1);
}

// Whether a record of `slot` holds the same short string (case ignored) at
// `offset`, `size` bytes with the length byte.
bool textTaken(const Store& store, int slot, const Bytes& record, std::size_t offset, std::size_t size)
{
    for (const auto& [identifier, other] : store.records(slot))
        if (ComparerChainesCourtes(record.data() + offset, other.data() + offset, static_cast<std::int32_t>(size)) ==
            0)
            return true;
    return false;
}

// Compares only the first 4 bytes, which hold the value of a weighting.
bool valueTaken(const Store& store, int slot, const Bytes& record)
{
    for (const auto& [identifier, other] : store.records(slot))
        if (std::equal(other.begin(), other.begin() + 4, record.begin()))
            return true;
    return false;
}

void add(Store& store, int slot, const Bytes& record, RequestResult& result)
{
    const std::int32_t id = store.create(slot, record);
    // With no identifier there is no record, so clients must not be told of one.
    if (id != 0)
        result.orders.push_back(modificationOrder(0, slot, id, record));
}

void civilities(Store& store, RequestResult& result)
{
    for (std::string_view title : {"", "M.", "Mlle", "Mme"}) {
        Bytes record(static_cast<std::size_t>(Store::recordSize(kCivilites)), 0);
        putShortString(record, 0, title, 5);
        // 6 is the length byte plus the capacity of 5 given above; the two must change together.
        if (!textTaken(store, kCivilites, record, 0, 6))
            add(store, kCivilites, record, result);
    }
}

void weightings(Store& store, RequestResult& result)
{
    // A table with even one weighting is left alone, so values deleted by a user do not come back.
    if (!store.records(kPonderations).empty())
        return;
    // 36000 stands first so that it is created first. Its second place in the list adds nothing,
    // because valueTaken finds it by then: 14 values give 13 records.
    for (std::uint32_t value : {36000u, 0u, 9000u, 12000u, 18000u, 24000u, 27000u, 36000u, 45000u, 48000u, 54000u,
                                60000u, 63000u, 72000u}) {
        Bytes record;
        AjouterU32(record, value);
        if (!valueTaken(store, kPonderations, record))
            add(store, kPonderations, record, result);
    }
}

void calendars(Store& store, RequestResult& result)
{
    const Bytes record = newCalendarRecord();
    if (!textTaken(store, kCalendriers, record, 0, 31))
        add(store, kCalendriers, record, result);
}

void courseTypes(Store& store, const SeedGrid& grid, RequestResult& result)
{
    struct Type {
        std::string_view name;
        std::uint8_t kind;
    };
    constexpr Type kTypes[] = {{"Aucun", 0}, {"Cours", 1}, {"TD", 2}, {"TP", 2}, {"Option", 3}};
    // Places in one hour, rounded down: 45 places over 10 hours give 4. A grid without hours gives
    // 0 instead of a division by zero.
    const std::uint32_t placesPerHour = grid.hoursPerDay ? grid.placesPerDay / grid.hoursPerDay : 0;
    for (const Type& t : kTypes) {
        Bytes record(static_cast<std::size_t>(Store::recordSize(kTypologies)), 0);
        putShortString(record, 0, t.name, 13);
        PoserU32(record.data() + 16, 0xFF00000Fu);
        PoserU32(record.data() + 20, placesPerHour);
        record[24] = t.kind;
        // Only the name decides: an existing "cours" keeps its own kind, colour and duration and
        // blocks the creation of "Cours".
        if (!textTaken(store, kTypologies, record, 0, 14))
            add(store, kTypologies, record, result);
    }
}

// The served base's apprenticeship management is off: the old subject
// family "CCCA" (any case) is only renamed "CFA", nothing is created.
void families(Store& store, RequestResult& result)
{
    Bytes ccca(static_cast<std::size_t>(Store::recordSize(kFamilles)), 0);
    putShortString(ccca, 1, "CCCA", 13);
    for (const auto& [identifier, record] : store.records(kFamilles)) {
        // Byte 0 is the family's kind, 0 for subjects; the label starts at byte 1.
        if (record[0] != 0 || ComparerChainesCourtes(record.data() + 1, ccca.data() + 1, 14) != 0)
            continue;
        Bytes renamed(record.size(), 0);
        putShortString(renamed, 1, "CFA", 13);
        // Copied before modify, so that the order does not depend on the table's entry after the
        // change.
        const std::int32_t id = identifier;
        if (store.modify(kFamilles, id, renamed))
            result.orders.push_back(modificationOrder(1, kFamilles, id, renamed));
        // Stops at the first match, so the loop does not go on over a table that was just
        // modified.
        return;
    }
}

} // namespace default_records
} // namespace

Bytes newCalendarRecord()
{
    Bytes record(static_cast<std::size_t>(Store::recordSize(default_records::kCalendriers)), 0);
    for (int week = 1; week <= 52; ++week) {
        const int period = (week - 1) / 13;
        // Each week is marked in two 7-byte sets, the year (set 0) and its period (sets 1 to 4).
        // Week 14 has period 1, so it goes to bit 6 of byte 32 for the year and bit 6 of byte 46
        // for set 2. Bit 0 of each set's first byte stays clear, as weeks count from 1.
        for (std::size_t set : {std::size_t{0}, static_cast<std::size_t>(1 + period)}) {
            const std::size_t at = 31 + set * 7 + static_cast<std::size_t>(week >> 3);
            record[at] = static_cast<std::uint8_t>(record[at] | (1u << (week & 7)));
        }
    }
    return record;
}

bool isDefaultCreation(std::uint32_t code)
{
    // The middle byte, the table, is free: 0x80070000 passes, 0x80070100 does not.
    return (code >> 24) == 0x80 && (code & 0xFFFF) == 0;
}

RequestResult createDefaultRecords(Store& store, const Request& request, const SeedGrid& grid)
{
    RequestResult result;
    // Set before the switch, so a table without built-in records, or one already complete, is
    // answered 1 with no orders.
    result.result = 1;
    switch (request.code) {
    case 0x80060000u:
        default_records::civilities(store, result);
        break;
    case 0x80070000u:
        default_records::weightings(store, result);
        break;
    case 0x80080000u:
        default_records::calendars(store, result);
        break;
    case 0x800D0000u:
        default_records::courseTypes(store, grid, result);
        break;
    case 0x800E0000u:
        createDefaultSubjects(store, result);
        break;
    case 0x800B0000u:
        default_records::families(store, result);
        break;
    case 0x80110000u:
        createResourcePlaceholders(store, result);
        break;
    default:
        break;
    }
    return result;
}

} // namespace loopback
