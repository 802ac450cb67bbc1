/*
 * Turns seed text into a Seed: the planning, users and base settings, and the network records of
 * the data tables in line order. parseSeed splits a line into a kind and key=value fields and
 * hands them to the builder of that kind, which checks them and writes them at fixed offsets of a
 * zeroed record. A record's identifier is its rank in its table times the record size, so line
 * order matters and a reference by code finds only records above it. The first error stops the
 * reading and is reported with its line number. loadSeed feeds parseSeed from a file, demoSeed
 * from a built-in text.
 */
#include "tools/loopback/Seed.h"

#include "messaging/Octets.h"
#include "platform/CodePage.h"
#include "runtime/SysUtils.h"
#include "tools/loopback/ResourceRequests.h"
#include "tools/loopback/Store.h"
#include "tools/loopback/StudentRequests.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

namespace loopback {
namespace {

// Cuts a line at blanks, with quotes protecting the blanks inside them. A quote may open in the
// middle of a field, so name="Salle 101" gives the single field name=Salle 101. There is no escape
// for a quote character within quotes.
bool splitFields(const std::string& line, std::vector<std::string>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A # opens a comment only where a field would start; inside a field, as in code=A#1, it
        // is an ordinary character.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string field;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                const std::size_t end = line.find('"', i + 1);
                if (end == std::string::npos) {
                    error = "unterminated quote";
                    return false;
                }
                // The quotes themselves are dropped and the scan goes on in the same field, so a"b
                // c"d gives ab cd.
                field += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                field += line[i++];
            }
        }
        out.push_back(field);
    }
    return true;
}

// The key=value pairs of one line, kept as the UTF-8 text written in the seed. text() converts to
// Windows-1252, one byte per character, so the length checks made on its result count characters.
// It gives an empty string for an absent key; where absent and empty must differ, callers ask
// has() first.
struct Fields {
    std::map<std::string, std::string> values;
    bool has(const std::string& k) const { return values.count(k) != 0; }
    std::string text(const std::string& k) const
    {
        auto it = values.find(k);
        return it == values.end() ? std::string() : platform::utf8ToWindows1252(it->second);
    }
    bool number(const std::string& k, long long& v, std::string& error) const
    {
        auto it = values.find(k);
        if (it == values.end()) {
            error = "missing " + k;
            return false;
        }
        if (!TryStrToInt64(it->second, v)) {
            error = "bad number for " + k;
            return false;
        }
        return true;
    }
};

// Sets the rights listed as numbers and ranges, so "1-33,50-54" sets 1 to 33 and 50 to 54. Empty
// parts are skipped and an empty text sets nothing. Rights are set part by part, so those before a
// bad part are already in the group when the call fails.
bool parseRights(const std::string& text, TypeGroupeUtilisateurs& g, std::string& error)
{
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        if (part.empty())
            continue;
        long long a = 0, b = 0;
        // Without a dash, substr(0, npos) is the whole part and the second number is read from it
        // again, so "44" is the range 44 to 44.
        const auto dash = part.find('-');
        if (!TryStrToInt64(part.substr(0, dash), a) ||
            !TryStrToInt64(dash == std::string::npos ? part : part.substr(dash + 1), b) || a < 1 || b > 255 ||
            a > b) {
            error = "bad rights " + part;
            return false;
        }
        for (long long i = a; i <= b; ++i)
            g.DefinirDroit(static_cast<int>(i), true);
    }
    return true;
}

// A network record of `size` bytes with texts at their offsets: (field key,
// offset, capacity). False with `error` when a text is longer than its
// capacity.
struct TextField {
    const char* key;
    std::size_t offset;
    // Characters without the length byte in front of them: a text of capacity 16 at offset 0 takes
    // bytes 0 to 16, and the next one may start at 17.
    std::size_t capacity;
};

bool textRecord(const Fields& f, std::size_t size, std::initializer_list<TextField> texts,
                std::vector<std::uint8_t>& record, std::string& error)
{
    // Sizes and clears the record, so numbers must be written after this call, not before. Absent
    // texts become empty ones and the gaps between fields stay zero.
    record.assign(size, 0);
    for (const TextField& t : texts) {
        const std::string v = f.text(t.key);
        if (v.size() > t.capacity) {
            error = std::string(t.key) + " longer than " + std::to_string(t.capacity) + " characters";
            return false;
        }
        PoserChaineCourte(record.data() + t.offset, v, t.capacity);
    }
    return true;
}

// An optional number within [low, high], `fallback` when the key is absent.
bool optionalNumber(const Fields& f, const char* key, long long fallback, long long low, long long high,
                    long long& v, std::string& error)
{
    // The fallback is returned without the range test, which applies to a written value only.
    // Callers must pass a fallback that fits the field.
    v = fallback;
    if (!f.has(key))
        return true;
    if (!f.number(key, v, error))
        return false;
    if (v < low || v > high) {
        error = std::string(key) + " outside " + std::to_string(low) + ".." + std::to_string(high);
        return false;
    }
    return true;
}

// A date written dd/mm/yyyy, as a day number.
bool dateField(const Fields& f, const char* key, double& date, std::string& error)
{
    const std::string t = f.text(key);
    int d = 0, m = 0, y = 0;
    char tail = 0;
    // The length is tested before the characters at 2 and 5 are read. Those two tests fix the
    // places of the slashes, and the extra %c must stay unread, so nothing may follow the year.
    // TryEncodeDate then refuses days that do not exist, such as 31/02.
    if (t.size() != 10 || std::sscanf(t.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3 || t[2] != '/' ||
        t[5] != '/' || !TryEncodeDate(y, m, d, date)) {
        error = "bad date for " + std::string(key) + " (dd/mm/yyyy)";
        return false;
    }
    return true;
}

// A text of 1..capacity characters.
bool nameField(const Fields& f, const char* key, std::size_t capacity, std::string& v, std::string& error)
{
    // The length is measured after the conversion to Windows-1252, so an accented letter counts as
    // one character although it takes two bytes in the seed.
    v = f.text(key);
    if (v.empty() || v.size() > capacity) {
        error = std::string(key) + " of 1 to " + std::to_string(capacity) + " characters";
        return false;
    }
    return true;
}

// Week numbers as ranges "1-41,44"; weeks 0..55.
bool weeksField(const std::string& text, std::uint8_t (&weeks)[7], std::string& error)
{
    // The mask is cleared first, so what the caller's array held does not matter and an empty text
    // gives no week at all.
    std::fill(std::begin(weeks), std::end(weeks), 0);
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        if (part.empty())
            continue;
        long long a = 0, b = 0;
        const auto dash = part.find('-');
        if (!TryStrToInt64(part.substr(0, dash), a) ||
            !TryStrToInt64(dash == std::string::npos ? part : part.substr(dash + 1), b) || a < 0 || b > 55 || a > b) {
            error = "bad weeks " + part;
            return false;
        }
        // Week k is bit k & 7 of byte k >> 3: week 41 is bit 1 of byte 5. Seven bytes hold 56
        // bits, which is why 55 is the highest week accepted.
        for (long long k = a; k <= b; ++k)
            weeks[k >> 3] = static_cast<std::uint8_t>(weeks[k >> 3] | (1u << (k & 7)));
    }
    return true;
}

bool holidayRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    double start = 0, end = 0;
    if (!dateField(f, "start", start, error))
        return false;
    // Without an end the holiday lasts the one day it starts on.
    end = start;
    if (f.has("end") && !dateField(f, "end", end, error))
        return false;
    if (end < start) {
        error = "a holiday ends before it starts";
        return false;
    }
    record.assign(16, 0);
    PoserR64(record.data(), start);
    PoserR64(record.data() + 8, end);
    return true;
}

bool weightingRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    long long value = 0;
    if (!f.number("value", value, error))
        return false;
    // The range is tested on the 64-bit value, before the cast that would silently keep only its
    // low 32 bits.
    if (value < 0 || value > UINT32_MAX) {
        error = "value outside 0..4294967295";
        return false;
    }
    record.assign(4, 0);
    PoserU32(record.data(), static_cast<std::uint32_t>(value));
    return true;
}

// The duration defaults to one hour counted in places, from the grid as it stands at this line: 20
// places over 10 hours give 2. A base line that changes the grid must therefore come above the
// course types that count on it.
bool courseTypeRecord(const Fields& f, const SeedGrid& grid, std::vector<std::uint8_t>& record, std::string& error)
{
    std::string name;
    long long colour = 0, duration = 0, kind = 0;
    if (!nameField(f, "name", 13, name, error) ||
        !optionalNumber(f, "colour", 0xFF00000F, INT32_MIN, UINT32_MAX, colour, error) ||
        !optionalNumber(f, "duration", grid.placesPerDay / grid.hoursPerDay, 0, INT32_MAX, duration, error) ||
        !optionalNumber(f, "kind", 1, 0, 3, kind, error))
        return false;
    record.assign(28, 0);
    PoserChaineCourte(record.data(), name, 13);
    // The colour range spans signed and unsigned 32-bit numbers, because both spellings end in the
    // same four bytes: -1 and 4294967295 are each stored as 0xFFFFFFFF.
    PoserU32(record.data() + 16, static_cast<std::uint32_t>(colour));
    PoserI32(record.data() + 20, static_cast<std::int32_t>(duration));
    record[24] = static_cast<std::uint8_t>(kind);
    return true;
}

// Reads the fields in one chain that stops at the first bad one, so the error names that field and
// the record is not touched. Apart from the name, each field has a default: 3500 for weekly, weeks
// 1 to 41, and 0 for the rest.
bool statusRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    std::string name;
    long long quotity = 0, t1 = 0, t3 = 0, t2fixed = 0, byDefault = 0, weekly = 0, maxWeek = 0, maxCycle = 0;
    std::uint8_t weeks[7];
    if (!nameField(f, "name", 30, name, error) ||
        !optionalNumber(f, "quotity", 0, INT32_MIN, INT32_MAX, quotity, error) ||
        !optionalNumber(f, "t1", 0, INT32_MIN, INT32_MAX, t1, error) ||
        !optionalNumber(f, "t3", 0, INT32_MIN, INT32_MAX, t3, error) ||
        !optionalNumber(f, "t2fixed", 0, INT32_MIN, INT32_MAX, t2fixed, error) ||
        !optionalNumber(f, "default", 0, 0, 1, byDefault, error) ||
        !optionalNumber(f, "weekly", 3500, INT32_MIN, INT32_MAX, weekly, error) ||
        !optionalNumber(f, "maxt1week", 0, INT32_MIN, INT32_MAX, maxWeek, error) ||
        !optionalNumber(f, "maxt1cycle", 0, INT32_MIN, INT32_MAX, maxCycle, error) ||
        !weeksField(f.has("weeks") ? f.text("weeks") : std::string("1-41"), weeks, error))
        return false;
    record.assign(72, 0);
    PoserChaineCourte(record.data(), name, 30);
    PoserI32(record.data() + 32, static_cast<std::int32_t>(quotity));
    PoserI32(record.data() + 36, static_cast<std::int32_t>(t1));
    PoserI32(record.data() + 40, static_cast<std::int32_t>(t3));
    PoserI32(record.data() + 44, static_cast<std::int32_t>(t2fixed));
    record[48] = static_cast<std::uint8_t>(byDefault);
    PoserI32(record.data() + 52, static_cast<std::int32_t>(weekly));
    PoserI32(record.data() + 56, static_cast<std::int32_t>(maxWeek));
    PoserI32(record.data() + 60, static_cast<std::int32_t>(maxCycle));
    // The seven bytes of weeks end at 70; the last byte of the 72 stays zero.
    std::copy(std::begin(weeks), std::end(weeks), record.begin() + 64);
    return true;
}

// The family tables: a family (kind 0..6, label), a sub-family (its family's
// identifier, name), a family relation (the identifiers of the element, the
// family and the sub-family).
bool familyRecord(const std::string& kind, const Fields& f, Seed& s, std::string& error)
{
    SeedRecord r;
    long long a = 0, b = 0, c = 0;
    if (kind == "family") {
        r.slot = 8;
        // textRecord comes before the write of the kind because it clears the record. The label
        // starts at offset 1, right behind the kind's single byte.
        if (!f.number("kind", a, error) || !textRecord(f, 15, {{"label", 1, 13}}, r.record, error))
            return false;
        if (a < 0 || a > 6) {
            error = "family kind outside 0..6";
            return false;
        }
        r.record[0] = static_cast<std::uint8_t>(a);
    } else if (kind == "subfamily") {
        r.slot = 9;
        if (!f.number("family", a, error) || !textRecord(f, 20, {{"name", 4, 13}}, r.record, error))
            return false;
        PoserI32(r.record.data(), static_cast<std::int32_t>(a));
    } else {
        r.slot = 20;
        // The three identifiers are taken as written, without a search among the records above, so
        // the seed must give the values that rank times record size yields.
        if (!f.number("element", a, error) || !f.number("family", b, error) || !f.number("subfamily", c, error))
            return false;
        r.record.assign(12, 0);
        PoserI32(r.record.data(), static_cast<std::int32_t>(a));
        PoserI32(r.record.data() + 4, static_cast<std::int32_t>(b));
        PoserI32(r.record.data() + 8, static_cast<std::int32_t>(c));
    }
    s.records.push_back(std::move(r));
    return true;
}

bool memoRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    std::string text;
    long long number = 0;
    if (!f.number("number", number, error) || !nameField(f, "text", 255, text, error))
        return false;
    if (number < 1 || number > UINT32_MAX) {
        error = "memo number outside 1..4294967295";
        return false;
    }
    // The first four bytes stay zero. The text takes its length byte and 255 characters from
    // offset 8, which ends exactly at 264.
    record.assign(264, 0);
    PoserU32(record.data() + 4, static_cast<std::uint32_t>(number));
    PoserChaineCourte(record.data() + 8, text, 255);
    return true;
}

// A course of the current network layout (102 bytes); references are the
// identifiers of the referenced records, the memo its memo number.
bool courseRecord(const Fields& f, const SeedGrid& grid, std::vector<std::uint8_t>& record, std::string& error)
{
    // One more than the last place of the week, since places count from 0: with 20 places and 5
    // days the places are 0 to 99 and this is 100. It is a legal value, and the default, for a
    // course that is given no place.
    const long long placesPerWeek = static_cast<long long>(grid.placesPerDay) * grid.days;
    long long kind = 0, state = 0, place = 0, duration = 0, subject = 0, weighting = 0, weighting2 = 0, type = 0,
              grouping = 0, memo = 0, count = 0, isProtected = 0, site = 0;
    // The potential weeks fall back on the course's own weeks, and on 1 to 52 when neither key is
    // given, so a line with weeks=1-10 alone has both masks equal.
    std::uint8_t weeks[7], potential[7];
    // The place is read before the state because the state's default depends on it: 3 when the
    // place is the value past the last one, 1 otherwise. Swapping the two would compare against a
    // place not yet read.
    if (!optionalNumber(f, "kind", 2, 0, 2, kind, error) ||
        !optionalNumber(f, "place", placesPerWeek, 0, placesPerWeek, place, error) ||
        !optionalNumber(f, "state", place == placesPerWeek ? 3 : 1, 0, 5, state, error) ||
        !optionalNumber(f, "duration", 2, 1, grid.placesPerDay, duration, error) ||
        !optionalNumber(f, "subject", 0, INT32_MIN, INT32_MAX, subject, error) ||
        !optionalNumber(f, "weighting", 4, INT32_MIN, INT32_MAX, weighting, error) ||
        !optionalNumber(f, "weighting2", 4, INT32_MIN, INT32_MAX, weighting2, error) ||
        !optionalNumber(f, "type", 28, INT32_MIN, INT32_MAX, type, error) ||
        !optionalNumber(f, "grouping", 0, INT32_MIN, INT32_MAX, grouping, error) ||
        !optionalNumber(f, "memo", 0, 0, UINT32_MAX, memo, error) ||
        !optionalNumber(f, "protected", 0, 0, 1, isProtected, error) ||
        !optionalNumber(f, "site", 0, 0, UINT32_MAX, site, error) ||
        !weeksField(f.has("weeks") ? f.text("weeks") : std::string("1-52"), weeks, error) ||
        !weeksField(f.has("potential") ? f.text("potential") : f.has("weeks") ? f.text("weeks") : std::string("1-52"),
                    potential, error))
        return false;
    // Counts the potential weeks from 1 to 52. Week 0 and weeks 53 to 55 can be set in the mask
    // but do not count: potential=0-10 gives 10.
    for (int k = 1; k <= 52; ++k)
        count += (potential[k >> 3] >> (k & 7)) & 1;
    const std::string owner = f.text("owner");
    if (owner.size() > 3) {
        error = "owner longer than 3 characters";
        return false;
    }
    record.assign(102, 0);
    record[0] = static_cast<std::uint8_t>(kind);
    record[1] = static_cast<std::uint8_t>(state);
    std::copy(std::begin(weeks), std::end(weeks), record.begin() + 2);
    std::copy(std::begin(potential), std::end(potential), record.begin() + 9);
    // The fields are packed, with 16-bit values at odd offsets, so each is written by its byte
    // offset and not through a structure. The casts lose nothing: a base line allows at most 144
    // places on 7 days, or 1008.
    PoserU16(record.data() + 19, static_cast<std::uint16_t>(place));
    PoserU16(record.data() + 21, static_cast<std::uint16_t>(duration));
    PoserU16(record.data() + 23, static_cast<std::uint16_t>(count));
    PoserI32(record.data() + 27, static_cast<std::int32_t>(subject));
    PoserI32(record.data() + 31, static_cast<std::int32_t>(weighting));
    PoserI32(record.data() + 35, static_cast<std::int32_t>(weighting2));
    PoserI32(record.data() + 39, static_cast<std::int32_t>(type));
    PoserI32(record.data() + 47, static_cast<std::int32_t>(grouping));
    record[69] = static_cast<std::uint8_t>(isProtected);
    // The length byte and three characters fill bytes 70 to 73, right up to the memo number at 74.
    PoserChaineCourte(record.data() + 70, owner, 3);
    PoserU32(record.data() + 74, static_cast<std::uint32_t>(memo));
    PoserU32(record.data() + 98, static_cast<std::uint32_t>(site));
    return true;
}

// A calendar: a name of 0 to 30 characters (empty: the default calendar),
// the weeks of the year and of the four periods as those of a new calendar
// unless given, the period data zero.
bool calendarRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    const std::string name = f.text("name");
    if (name.size() > 30) {
        error = "name longer than 30 characters";
        return false;
    }
    record.assign(131, 0);
    PoserChaineCourte(record.data(), name, 30);
    // Keys and fallbacks run in parallel and must keep the same order, which is also the order in
    // the record. The default periods cut the 52 weeks into four blocks of 13.
    const char* keys[] = {"year", "period1", "period2", "period3", "period4"};
    const char* fallbacks[] = {"1-52", "1-13", "14-26", "27-39", "40-52"};
    for (std::size_t i = 0; i < 5; ++i) {
        std::uint8_t weeks[7];
        if (!weeksField(f.has(keys[i]) ? f.text(keys[i]) : std::string(fallbacks[i]), weeks, error))
            return false;
        // The five masks lie end to end from offset 31, behind the name: 31, 38, 45, 52 and 59.
        // The bytes from 66 on are the zero period data.
        std::copy(std::begin(weeks), std::end(weeks), record.begin() + 31 + static_cast<long>(i) * 7);
    }
    return true;
}

// An unavailability: the resource's identifier (0 for none), `type` 1 (0
// the second kind), the first and last place of the range, the weeks (1 to
// 52 unless given).
bool unavailabilityRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    long long resource = 0, type = 0, first = 0, last = 0;
    std::uint8_t weeks[7];
    if (!optionalNumber(f, "resource", 0, 0, INT32_MAX, resource, error) ||
        !optionalNumber(f, "type", 1, 0, 1, type, error) || !f.number("first", first, error) ||
        !f.number("last", last, error) ||
        !weeksField(f.has("weeks") ? f.text("weeks") : std::string("1-52"), weeks, error))
        return false;
    // Together the three tests keep both places within 0 to INT32_MAX, so the casts below are
    // exact. Equal first and last places are allowed and make a range of one place.
    if (first < 0 || last < first || last > INT32_MAX) {
        error = "places not a range from 0";
        return false;
    }
    record.assign(24, 0);
    PoserI32(record.data(), static_cast<std::int32_t>(resource));
    record[4] = static_cast<std::uint8_t>(type);
    PoserI32(record.data() + 8, static_cast<std::int32_t>(first));
    PoserI32(record.data() + 12, static_cast<std::int32_t>(last));
    std::copy(std::begin(weeks), std::end(weeks), record.begin() + 16);
    return true;
}

// A subject contribution: the identifiers of its `subject`, of its
// `element` of `kind` 0 (curriculum) or 2 (module) and of its course `type`
// (0 none), its `duration` in hundredths of an hour.
bool contributionRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    long long subject = 0, kind = 0, element = 0, type = 0, duration = 0;
    if (!f.number("subject", subject, error) || !optionalNumber(f, "kind", 0, 0, 2, kind, error) ||
        !f.number("element", element, error) || !optionalNumber(f, "type", 0, 0, INT32_MAX, type, error) ||
        !f.number("duration", duration, error))
        return false;
    // Kind 1 lies inside the range 0 to 2 accepted above, so it needs a test of its own.
    if (kind == 1) {
        error = "a contribution is of a curriculum or a module";
        return false;
    }
    record.assign(20, 0);
    // The record's order is not that of the seed keys: the duration comes first, and the kind's
    // single byte at 8 is followed by three zero bytes.
    PoserI32(record.data(), static_cast<std::int32_t>(duration));
    PoserI32(record.data() + 4, static_cast<std::int32_t>(subject));
    record[8] = static_cast<std::uint8_t>(kind);
    PoserI32(record.data() + 12, static_cast<std::int32_t>(element));
    PoserI32(record.data() + 16, static_cast<std::int32_t>(type));
    return true;
}

// A contribution per period: the identifiers of its `resource` and
// `contribution`, of its `calendar` (0 none) with its `period`, `ticked`.
bool periodContributionRecord(const Fields& f, std::vector<std::uint8_t>& record, std::string& error)
{
    long long resource = 0, contribution = 0, calendar = 0, period = 0, ticked = 0;
    if (!f.number("resource", resource, error) || !f.number("contribution", contribution, error) ||
        !optionalNumber(f, "calendar", 0, 0, INT32_MAX, calendar, error) ||
        !optionalNumber(f, "period", 0, 0, 4, period, error) || !optionalNumber(f, "ticked", 0, 0, 1, ticked, error))
        return false;
    record.assign(20, 0);
    PoserI32(record.data(), static_cast<std::int32_t>(resource));
    PoserI32(record.data() + 4, static_cast<std::int32_t>(contribution));
    PoserI32(record.data() + 8, static_cast<std::int32_t>(calendar));
    // A period has a meaning only within a calendar: with calendar=0 a line that says period=3 is
    // stored with period 0.
    PoserI32(record.data() + 12, static_cast<std::int32_t>(calendar == 0 ? 0 : period));
    record[16] = static_cast<std::uint8_t>(ticked);
    return true;
}

// Reads two digits a byte, high half first and in either case, so "4a0F" gives the bytes 0x4A and
// 0x0F. An empty text gives an empty record; the length a table wants is checked by the caller.
bool hexRecord(const std::string& hex, std::vector<std::uint8_t>& record, std::string& error)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    record.clear();
    if (hex.size() % 2 != 0) {
        error = "odd number of hexadecimal digits";
        return false;
    }
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int a = digit(hex[i]), b = digit(hex[i + 1]);
        if (a < 0 || b < 0) {
            error = "bad hexadecimal digit";
            return false;
        }
        record.push_back(static_cast<std::uint8_t>(a * 16 + b));
    }
    return true;
}

// A subject (its relation with itself follows it, as after a creation by
// the server) or a relation of two subjects named by their codes (stored in
// both directions). Identifiers are ranks in the table times the record
// size, as the store gives them.
bool subjectLine(const std::string& kind, const Fields& f, Seed& s, std::string& error)
{
    constexpr int kSubjects = 11, kRelations = 12;
    // These pointers lead into s.records and may dangle once a record is added, so they are not
    // followed after the first push; the subject branch uses only their number.
    std::vector<const SeedRecord*> subjects;
    for (const SeedRecord& r : s.records)
        if (r.slot == kSubjects)
            subjects.push_back(&r);
    auto relation = [&s](std::int32_t a, std::int32_t b) {
        SeedRecord r{kRelations, std::vector<std::uint8_t>(8)};
        PoserU32(r.record.data(), static_cast<std::uint32_t>(a));
        PoserU32(r.record.data() + 4, static_cast<std::uint32_t>(b));
        s.records.push_back(std::move(r));
    };
    const std::int32_t size = Store::recordSize(kSubjects);
    if (kind == "subjectlink") {
        std::int32_t ids[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const std::string code = f.text(side ? "b" : "a");
            // The loop ends at the first subject with the code. Zero can serve as "not found"
            // because ranks start at 1: the third subject has the identifier 3 times the record
            // size.
            for (std::size_t i = 0; i < subjects.size() && !ids[side]; ++i)
                if (LireChaineCourte(subjects[i]->record.data(), 16) == code)
                    ids[side] = static_cast<std::int32_t>(i + 1) * size;
            if (!ids[side]) {
                error = "no subject of code " + code + " before this line";
                return false;
            }
        }
        relation(ids[0], ids[1]);
        // A subject linked to itself needs one relation, as both directions would be the same
        // record.
        if (ids[0] != ids[1])
            relation(ids[1], ids[0]);
        return true;
    }
    SeedRecord r{kSubjects, {}};
    if (!textRecord(f, static_cast<std::size_t>(size),
                    {{"code", 0, 16}, {"identifier", 17, 80}, {"label", 98, 30}, {"name", 129, 65}, {"owner", 218, 3}},
                    r.record, error))
        return false;
    long long numbers[3] = {0, 0, 0};
    const char* keys[3] = {"coefficient", "mhj", "mhh"};
    // An absent number keeps its zero and is no error; one that is present but unreadable fails
    // the line.
    for (int i = 0; i < 3; ++i)
        if (f.has(keys[i]) && !f.number(keys[i], numbers[i], error))
            return false;
    PoserU32(r.record.data() + 196, 0xFF00000Fu);
    for (int i = 0; i < 3; ++i)
        PoserU32(r.record.data() + 200 + 4 * i, static_cast<std::uint32_t>(numbers[i]));
    r.record[216] = 1;
    // Taken before the record is added, hence the + 1: with two subjects above, this one has rank
    // 3.
    const auto rank = static_cast<std::int32_t>(subjects.size()) + 1;
    PoserU32(r.record.data() + 224, static_cast<std::uint32_t>(rank));
    const std::string code = f.text("code"), label = f.text("label");
    s.records.push_back(std::move(r));
    // A subject with neither code nor label, or with one of these two labels, gets no relation
    // with itself. The labels are compared in Windows-1252, where an accented letter is one byte,
    // because that is what text() returns.
    if (!(code.empty() && label.empty()) && label != "R\xE9servation de salles" && label != "Mati\xE8re \xE0 preciser")
        relation(rank * size, rank * size);
    return true;
}

// The identifier the store gives the record of `slot` whose code (a short
// string of 20 at offset 31) is `code`, among the records seeded so far; 0
// when none.
std::int32_t identifierOfCode(const std::vector<SeedRecord>& records, int slot, const std::string& code)
{
    std::int32_t rank = 0;
    for (const SeedRecord& r : records) {
        if (r.slot != slot)
            continue;
        // Only records of the wanted table advance the rank, so other tables' lines in between do
        // not matter. The second curriculum, at 52 bytes a record, gets 104. When a code occurs
        // twice the first one wins.
        ++rank;
        if (LireChaineCourte(r.record.data() + 31, 20) == code)
            return rank * Store::recordSize(slot);
    }
    return 0;
}


// The relations of resources: a resource relation (container `a`, member
// `b`), a course relation (`resource`, the `course`'s identifier, `weeks`),
// a class or room label (`resource`, `label`). Resources are named by their
// codes (the first resource of that code above the line), or by identifier
// with the key followed by "id" (`aid`, `bid`, `resourceid`).
bool relationLine(const std::string& kind, const Fields& f, Seed& s, const SeedPositions& positions,
                  const std::map<std::string, std::int32_t>& resourceCodes, std::string& error)
{
    constexpr int kResources = 18;
    auto resource = [&](const std::string& key, std::int32_t& id) {
        const std::string code = f.text(key);
        long long wanted = 0;
        // The identifier form wins when both are written: with aid= present, a= is not looked at,
        // even if the identifier turns out to be wrong.
        const bool byIdentifier = f.has(key + "id");
        if (byIdentifier && !f.number(key + "id", wanted, error))
            return false;
        if (byIdentifier) {
            const long long size = Store::recordSize(kResources);
            // An identifier is good when it is a multiple of the record size and its rank is among
            // the resources read so far. With 10 resources, ranks 1 to 10 pass; 0, an eleventh and
            // anything between two multiples are refused.
            if (wanted % size == 0 && wanted / size >= 1 &&
                wanted / size <= static_cast<long long>(positions[kResources].size())) {
                id = static_cast<std::int32_t>(wanted);
                return true;
            }
        } else if (const auto it = resourceCodes.find(code); it != resourceCodes.end()) {
            id = it->second;
            return true;
        }
        error = byIdentifier ? "no resource of identifier " + std::to_string(wanted) + " above"
                             : "no resource of code " + code + " above";
        return false;
    };
    SeedRecord r;
    std::int32_t a = 0, b = 0;
    if (kind == "resourcerelation") {
        if (!resource("a", a) || !resource("b", b))
            return false;
        r.slot = 21;
        r.record.assign(12, 0);
        PoserI32(r.record.data(), a);
        PoserI32(r.record.data() + 4, b);
    } else if (kind == "courserelation") {
        // The course is taken by its identifier as written, with no search among the course lines;
        // only the resource is resolved.
        long long course = 0;
        std::uint8_t weeks[7];
        if (!resource("resource", a) || !f.number("course", course, error) ||
            !weeksField(f.has("weeks") ? f.text("weeks") : std::string("1-52"), weeks, error))
            return false;
        r.slot = 28;
        r.record.assign(16, 0);
        PoserI32(r.record.data(), a);
        PoserI32(r.record.data() + 4, static_cast<std::int32_t>(course));
        std::copy(std::begin(weeks), std::end(weeks), r.record.begin() + 8);
    } else {
        if (!resource("resource", a))
            return false;
        // Class and room labels share one layout and differ only in the table they go to.
        r.slot = kind == "classlabel" ? 24 : 37;
        r.record.assign(80, 0);
        PoserI32(r.record.data(), a);
        PoserChaineCourte(r.record.data() + 4, f.text("label"), 73);
    }
    s.records.push_back(std::move(r));
    return true;
}

} // namespace

// Reads the text line by line, each kind having its branch below. A branch reports failure through
// ok and err, and the end of the loop adds the line number. Naming the base of the served
// planning's profile waits until the last line, since the planning line may come after the
// profiles.
bool parseSeed(const std::string& text, Seed& seed, std::string& error)
{
    // Work is done on a local seed, so after an error the caller's seed is as it was.
    Seed s;
    // Leaves the users to the user lines alone, whatever a new Seed starts with.
    s.users.clear();
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    // The records read so far by table, and the identifier of the first
    // resource of each code, kept as lines are read: references are
    // resolved without reading the records through (a large seed has
    // hundreds of thousands of them).
    SeedPositions positions(Store::kTables);
    std::map<std::string, std::int32_t> resourceCodes;
    // Number of records already indexed. Records are only appended, so a position once noted stays
    // right and each record is visited once over the whole reading.
    std::size_t indexed = 0;
    // Catches up with the records added since the last call, of which one line may bring several.
    // The rank is the table's count after the new position is added. emplace does not replace an
    // entry, so a code used twice keeps its first resource.
    const auto index = [&] {
        for (; indexed < s.records.size(); ++indexed) {
            const SeedRecord& r = s.records[indexed];
            if (r.slot < 0 || r.slot >= Store::kTables)
                continue;
            auto& at = positions[static_cast<std::size_t>(r.slot)];
            at.push_back(indexed);
            if (r.slot == kResourceSlot)
                resourceCodes.emplace(LireChaineCourte(r.record.data() + 112, 16),
                                      static_cast<std::int32_t>(at.size()) * Store::recordSize(kResourceSlot));
        }
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Run before the line is handled, so its branch sees the records of the lines above and
        // none of its own.
        index();
        // Files with CR LF line ends are read in binary mode, so the CR is still here and would
        // otherwise become part of the last value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> parts;
        std::string err;
        if (!splitFields(line, parts, err)) {
            error = "line " + std::to_string(lineNo) + ": " + err;
            return false;
        }
        if (parts.empty())
            continue;
        Fields f;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            // Split at the first =, so a value may itself contain one. A key written twice keeps
            // its last value.
            const auto eq = parts[i].find('=');
            if (eq == std::string::npos) {
                error = "line " + std::to_string(lineNo) + ": expected key=value, got " + parts[i];
                return false;
            }
            f.values[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
        }
        long long n = 0;
        bool ok = true;
        const std::string& kind = parts[0];
        if (kind == "planning") {
            if (f.has("name"))
                s.planningName = f.text("name");
            if (f.has("number")) {
                // A readable 0 fails without a message from number(), and the empty err is how
                // that case is told from a missing or bad number below.
                ok = f.number("number", n, err) && n != 0;
                if (ok)
                    s.planningNumber = static_cast<std::int32_t>(n);
                else if (err.empty())
                    err = "the planning number may not be 0";
            }
            if (ok && f.has("port")) {
                ok = f.number("port", n, err) && n > 0 && n < 65536;
                if (ok)
                    s.tcpPort = static_cast<std::uint16_t>(n);
            }
        } else if (kind == "profile") {
            TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
            // After a bad number the branch still fills and adds the profile. This has no effect,
            // because the failure drops the whole local seed; the group, user and assignment
            // branches count on the same.
            ok = f.number("number", n, err);
            p.DefinirNumero(static_cast<std::uint32_t>(n));
            p.DefinirNom(f.text("name"));
            p.DefinirPort(f.has("port") ? f.text("port") : std::string("49300"));
            if (f.has("base"))
                p.DefinirTexte(f.text("base"));
            s.profiles.push_back(p);
        } else if (kind == "group") {
            TypeGroupeUtilisateurs g;
            ok = f.number("number", n, err);
            g.Numero = static_cast<std::uint32_t>(n);
            g.Nom = f.text("name");
            long long t = 1;
            if (ok && f.has("type"))
                ok = f.number("type", t, err) && t >= 0 && t <= 2;
            g.Type = static_cast<std::uint8_t>(t);
            g.Valeur = 900;
            // The default rights apply only when the key is absent; an empty rights= gives a group
            // without rights.
            if (ok)
                ok = parseRights(f.has("rights") ? f.text("rights") : std::string("1-33,50-54"), g, err);
            s.groups.push_back(g);
        } else if (kind == "user") {
            SeedUser u;
            ok = f.number("number", n, err);
            u.number = static_cast<std::uint32_t>(n);
            u.code = f.text("code");
            // Tested only if the number was read, so that the first error of the line is the one
            // reported.
            if (ok && (u.code.empty() || u.code.size() > 3)) {
                ok = false;
                err = "a user code has 1 to 3 characters";
            }
            u.password = f.text("password");
            u.display = f.has("display") ? f.text("display") : u.code;
            u.name = f.text("name");
            // The two flags lean opposite ways: admin needs an explicit 1, while changeable holds
            // unless it is an explicit 0. A line with neither gives a user who is no administrator
            // and is changeable.
            u.admin = f.text("admin") == "1";
            u.changeable = f.text("changeable") != "0";
            s.users.push_back(u);
        } else if (kind == "assignment") {
            TypeAffectation a;
            long long p = 0, g = 0, u = 0;
            // The chain stops at the first missing or bad number. Profile, group and user are
            // plain numbers here and are not looked up, so the lines may come in any order.
            ok = f.number("number", n, err) && f.number("profile", p, err) && f.number("group", g, err) &&
                 f.number("user", u, err);
            a.Numero = static_cast<std::uint32_t>(n);
            a.Profil = static_cast<std::uint32_t>(p);
            a.Groupe = static_cast<std::uint32_t>(g);
            a.Utilisateur = static_cast<std::uint32_t>(u);
            s.assignments.push_back(a);
        } else if (kind == "base") {
            SeedGrid& g = s.grid;
            // Start from the grid in force, so a base line changes only the settings it names and
            // a second one adds to the first.
            long long places = g.placesPerDay, hours = g.hoursPerDay, days = g.days, work = g.workingDays,
                      start = g.startHour;
            if (f.has("establishment"))
                s.establishment = f.text("establishment");
            ok = (!f.has("places") || f.number("places", places, err)) &&
                 (!f.has("hours") || f.number("hours", hours, err)) && (!f.has("days") || f.number("days", days, err)) &&
                 (!f.has("workdays") || f.number("workdays", work, err)) &&
                 (!f.has("start") || f.number("start", start, err));
            long long eleves = s.studentManagement ? 1 : 0;
            if (ok && f.has("students") && (ok = f.number("students", eleves, err)))
                s.studentManagement = eleves != 0;
            // Checked on the wide values, before they are narrowed. The places must be a whole
            // multiple of the hours, since their quotient is used as places per hour: 20 and 10
            // pass, 25 and 10 do not. The grid is written only when all values pass, never in
            // part.
            if (ok && (places < 1 || places > 144 || hours < 1 || hours > places || places % hours != 0 ||
                       days < 1 || days > 7 || work < 0 || work > 254 || start < 0 || start > 23)) {
                ok = false;
                err = "bad base grid";
            }
            if (ok) {
                g.placesPerDay = static_cast<std::uint16_t>(places);
                g.hoursPerDay = static_cast<std::uint16_t>(hours);
                g.days = static_cast<std::uint16_t>(days);
                g.workingDays = static_cast<std::uint16_t>(work);
                g.startHour = static_cast<int>(start);
            }
        } else if (kind == "place") {
            SeedPlace p;
            long long country = 0;
            // An absent name leaves err empty, which below separates it from a country that could
            // not be read.
            ok = f.has("name") && (!f.has("country") || f.number("country", country, err));
            if (ok) {
                p.name = f.text("name");
                p.country = static_cast<std::int32_t>(country);
                if (p.name.size() > 30) {
                    ok = false;
                    err = "place name longer than 30 characters";
                } else {
                    s.places.push_back(p);
                }
            } else if (err.empty()) {
                err = "place without name";
            }
        } else if (kind == "civility" || kind == "admission" || kind == "country" || kind == "grouping") {
            SeedRecord r;
            if (kind == "civility") {
                r.slot = 0;
                // A record size is the sum of its texts with a length byte each: 5 + 1 here, 60 +
                // 1 for an admission, and 4 + 31 + 31 = 66 for a country.
                ok = textRecord(f, 6, {{"title", 0, 5}}, r.record, err);
            } else if (kind == "admission") {
                r.slot = 4;
                ok = textRecord(f, 61, {{"name", 0, 60}}, r.record, err);
            } else if (kind == "country") {
                r.slot = 5;
                ok = textRecord(f, 66, {{"code", 0, 3}, {"name", 4, 30}, {"nationality", 35, 30}}, r.record, err);
            } else {
                r.slot = 25;
                ok = textRecord(f, 9, {{"code", 0, 8}}, r.record, err);
            }
            if (ok)
                s.records.push_back(std::move(r));
        } else if (kind == "memo" || kind == "course") {
            SeedRecord r;
            r.slot = kind == "memo" ? 26 : 27;
            // A course is checked against the grid known at this line, so its base line has to
            // stand above it.
            ok = kind == "memo" ? memoRecord(f, r.record, err) : courseRecord(f, s.grid, r.record, err);
            if (ok)
                s.records.push_back(std::move(r));
        } else if (kind == "holiday" || kind == "weighting" || kind == "coursetype" || kind == "status" ||
                   kind == "calendar" || kind == "unavailability") {
            SeedRecord r;
            if (kind == "calendar") {
                r.slot = 2;
                ok = calendarRecord(f, r.record, err);
            } else if (kind == "unavailability") {
                r.slot = 30;
                ok = unavailabilityRecord(f, r.record, err);
            } else if (kind == "holiday") {
                r.slot = 3;
                ok = holidayRecord(f, r.record, err);
            } else if (kind == "weighting") {
                r.slot = 1;
                ok = weightingRecord(f, r.record, err);
            } else if (kind == "coursetype") {
                r.slot = 10;
                ok = courseTypeRecord(f, s.grid, r.record, err);
            } else {
                r.slot = 15;
                ok = statusRecord(f, r.record, err);
            }
            if (ok)
                s.records.push_back(std::move(r));
        } else if (kind == "site") {
            // number, name, colour (default 0xFF00000F)
            SeedRecord r;
            r.slot = 16;
            long long number = 0, colour = 0;
            // textRecord comes last in the chain but before the number and colour are written,
            // because it clears the whole record.
            ok = f.number("number", number, err) &&
                 optionalNumber(f, "colour", 0xFF00000F, INT32_MIN, UINT32_MAX, colour, err) &&
                 textRecord(f, 40, {{"name", 4, 30}}, r.record, err);
            if (ok && (number < 1 || number > 0x7FFFFFFF)) {
                ok = false;
                err = "site number out of range";
            }
            if (ok) {
                PoserU32(r.record.data(), static_cast<std::uint32_t>(number));
                PoserU32(r.record.data() + 36, static_cast<std::uint32_t>(colour));
                s.records.push_back(std::move(r));
            }
        } else if (kind == "travel") {
            // number, the site numbers from and to, value (minutes, or a
            // negative code of a forbidden travel)
            SeedRecord r;
            r.slot = 17;
            long long number = 0, from = 0, to = 0, value = 0;
            ok = f.number("number", number, err) && f.number("from", from, err) && f.number("to", to, err) &&
                 f.number("value", value, err);
            if (ok) {
                r.record.assign(16, 0);
                PoserU32(r.record.data(), static_cast<std::uint32_t>(number));
                PoserU32(r.record.data() + 4, static_cast<std::uint32_t>(from));
                PoserU32(r.record.data() + 8, static_cast<std::uint32_t>(to));
                // A negative value survives the cast: -1 is stored as 0xFFFFFFFF, which reads back
                // as -1 in a signed field.
                PoserU32(r.record.data() + 12, static_cast<std::uint32_t>(value));
                s.records.push_back(std::move(r));
            }
        } else if (kind == "subject" || kind == "subjectlink") {
            ok = subjectLine(kind, f, s, err);
        } else if (kind == "curriculum" || kind == "module") {
            SeedRecord r;
            r.slot = kind == "curriculum" ? 13 : 14;
            // Both tables share this layout. identifierOfCode reads the code at offset 31, so the
            // two must change together.
            ok = textRecord(f, 52, {{"label", 0, 30}, {"code", 31, 20}}, r.record, err);
            if (ok)
                s.records.push_back(std::move(r));
        } else if (kind == "curriculum-module") {
            // Both codes must belong to lines above this one; 0 means not found, as no record has
            // that identifier.
            const std::int32_t curriculum = identifierOfCode(s.records, 13, f.text("curriculum"));
            const std::int32_t module = identifierOfCode(s.records, 14, f.text("module"));
            if (curriculum == 0 || module == 0) {
                ok = false;
                err = "no curriculum or module of that code above";
            } else {
                SeedRecord r;
                r.slot = 40;
                AjouterU32(r.record, static_cast<std::uint32_t>(curriculum));
                AjouterU32(r.record, static_cast<std::uint32_t>(module));
                s.records.push_back(std::move(r));
            }
        } else if (kind == "family" || kind == "subfamily" || kind == "familyrelation") {
            ok = familyRecord(kind, f, s, err);
        } else if (kind == "resource") {
            SeedRecord r;
            r.slot = kResourceSlot;
            if ((ok = resourceSeedRecord(f.values, s.records, r.record, err)))
                s.records.push_back(std::move(r));
        } else if (kind == "partition" || kind == "student" || kind == "enrolment" || kind == "partlink") {
            std::vector<SeedRecord> records;
            // The new records are collected apart because the call reads s.records while it builds
            // them, and one line may give several. They are added only if the whole line
            // succeeded.
            if ((ok = studentSeedRecords(kind, f.values, s.records, records, err, &positions)))
                for (SeedRecord& r : records)
                    s.records.push_back(std::move(r));
        } else if (kind == "contribution" || kind == "periodcontribution") {
            SeedRecord r;
            r.slot = kind == "contribution" ? 32 : 41;
            ok = kind == "contribution" ? contributionRecord(f, r.record, err) : periodContributionRecord(f, r.record, err);
            if (ok)
                s.records.push_back(std::move(r));
        } else if (kind == "resourcerelation" || kind == "courserelation" || kind == "classlabel" ||
                   kind == "roomlabel") {
            ok = relationLine(kind, f, s, positions, resourceCodes, err);
        } else if (kind == "record") {
            SeedRecord r;
            r.slot = Store::slotOf(f.values.count("table") ? f.values.at("table") : std::string());
            if (r.slot < 0) {
                ok = false;
                err = "record of an unknown table";
            } else if ((ok = hexRecord(f.values.count("data") ? f.values.at("data") : std::string(), r.record, err))) {
                // A raw record must fill its table's size exactly, since the fixed-offset reads
                // elsewhere do not test the length again.
                if (r.record.size() != static_cast<std::size_t>(Store::recordSize(r.slot))) {
                    ok = false;
                    err = "a record of " + std::string(Store::tableName(r.slot)) + " has " +
                          std::to_string(Store::recordSize(r.slot)) + " bytes";
                } else {
                    s.records.push_back(std::move(r));
                }
            }
        } else {
            ok = false;
            err = "unknown record kind " + kind;
        }
        if (!ok) {
            error = "line " + std::to_string(lineNo) + ": " + err;
            return false;
        }
    }
    // The profile of the planning served names the base the server loads
    // for it, unless the seed names another.
    for (TypeProfilServeur& p : s.profiles)
        if (p.Numero() == static_cast<std::uint32_t>(s.planningNumber) && p.Texte().empty())
            p.DefinirTexte(s.planningName);
    // Reached only when every line was accepted; the caller's old seed is replaced as a whole.
    seed = std::move(s);
    return true;
}

bool loadSeed(const std::string& path, Seed& seed, std::string& error)
{
    // Binary mode hands over the bytes unchanged on every platform; parseSeed removes the CR of
    // each line itself.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parseSeed(ss.str(), seed, error);
}

// Builds the demonstration seed through the same parser as a file, so it follows the same rules
// and gets the same defaults. Its base line gives 20 places for 10 hours, or 2 places an hour.
Seed demoSeed()
{
    Seed s;
    std::string error;
    // The establishment's name is cut into two literals after \xA9 because a hexadecimal escape
    // takes in the hexadecimal digits that follow it, and the next letter is an e.
    parseSeed("planning name=DEMO.SMP number=1 port=49300\n"
              "profile number=1 name=DEMO port=49300\n"
              "group number=1 name=Administration type=0 rights=1-33,50-54\n"
              "group number=2 name=Saisie type=1 rights=1-33,50-54\n"
              "user number=1 code=SPR password= display=Superviseur admin=1\n"
              "user number=2 code=ABC password=SECRET display=\"Alice B.\" admin=1\n"
              "assignment number=1 profile=1 group=1 user=2\n"
              "base establishment=\"Lyc\xC3\xA9" "e de d\xC3\xA9monstration\" places=20 hours=10 days=5 workdays=62 start=8\n"
              "place name=Paris\n"
              "place name=Nantes\n",
              s, error);
    return s;
}

} // namespace loopback
