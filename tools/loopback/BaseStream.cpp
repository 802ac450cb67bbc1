#include "tools/loopback/BaseStream.h"

#include "runtime/Octets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace loopback {

namespace {
namespace base_stream {

using Bytes = std::vector<std::uint8_t>;

void zeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
// length:u8, then the characters, then zero bytes up to `capacity`.
void shortString(Bytes& b, const std::string& s, std::size_t capacity)
{
    const std::size_t n = std::min(s.size(), capacity);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), s.begin(), s.begin() + static_cast<long>(n));
    zeros(b, capacity - n);
}
// i32 length, then the bytes.
void str(Bytes& b, const std::string& s)
{
    AjouterU32(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

std::string label(int minutes)
{
    char t[8];
    std::snprintf(t, sizeof t, "%02dh%02d", (minutes / 60) % 100, minutes % 60);
    return t;
}

} // namespace base_stream
} // namespace

base_stream::Bytes preferencesBlock(const Seed& seed, const std::array<std::uint8_t, 36>* siteOptions)
{
    const SeedGrid& g = seed.grid;
    base_stream::Bytes b;
    // 64-byte header: 32 u16 fields.
    std::uint16_t h[32] = {};
    h[0] = 6;                       // version 6.0.7
    h[1] = 0;
    h[2] = 7;
    h[3] = g.placesPerDay;          // places per day
    h[4] = g.days;                  // grid days
    h[5] = g.hoursPerDay;           // hours per day
    h[6] = g.workingDays;           // bit d for weekday d, 1 Monday
    h[7] = g.placesPerDay / 2;      // half-day place
    h[11] = 2;                      // build part of the version
    h[24] = seed.studentManagement ? 1 : 0; // student management (byte 48)
    for (std::uint16_t v : h)
        AjouterU16(b, v);
    for (int i = 0; i < 7; ++i)
        AjouterU32(b, 0);                  // contribution, SSH, SSA, T1, T3
    AjouterR64(b, g.firstDate);            // first date of the year
    base_stream::zeros(b, 7);              // locked weeks
    base_stream::zeros(b, 20);             // test values
    const int minutesPerPlace = 60 * g.hoursPerDay / g.placesPerDay;
    for (int i = 0; i < g.placesPerDay; ++i) {
        const int start = g.startHour * 60 + i * minutesPerPlace;
        for (int m : {start, start + minutesPerPlace}) {
            base_stream::shortString(b, base_stream::label(m), 6);
            AjouterU8(b, 1);               // shown on screen
            AjouterU8(b, 1);               // shown in print
        }
    }
    base_stream::zeros(b, 168);            // last numbers per table
    AjouterU8(b, 0);                       // lunch-break resource kinds
    base_stream::str(b, "");               // HTML publication root
    AjouterU8(b, 0);                       // HTML display option
    base_stream::shortString(b, seed.establishment, 255);
    AjouterU8(b, 0);                       // server backup
    AjouterU32(b, 1);                      // backup interval
    base_stream::str(b, "");               // backup folder
    AjouterR64(b, 0);                      // next backup
    AjouterU8(b, 0);                       // server archive
    AjouterR64(b, 0);                      // archive time
    AjouterU32(b, 0);                      // archive days kept
    base_stream::str(b, "");               // archive folder
    AjouterR64(b, 0);                      // next archive
    AjouterU8(b, 0);                       // automatic closure
    AjouterU8(b, 0);                       // keep journal
    AjouterU32(b, 0);                      // journal days kept
    if (siteOptions)                // site options
        b.insert(b.end(), siteOptions->begin(), siteOptions->end());
    else
        base_stream::zeros(b, 36);
    AjouterU8(b, 0);                       // reserved
    AjouterU32(b, 0);                      // reserved empty text
    AjouterU32(b, 0);                      // reserved
    AjouterR64(b, 0);                      // reserved
    AjouterU8(b, 0);                       // link according to other classes
    base_stream::str(b, "");               // automatic export file
    AjouterU8(b, 0);                       // automatic export active
    AjouterU8(b, 0);                       // export option 2
    AjouterR64(b, 0);                      // export time
    AjouterU32(b, 0);                      // export period
    AjouterU8(b, 0);                       // export option 3
    AjouterU8(b, 0);                       // modules and curricula
    AjouterU8(b, 0);                       // CFA
    for (std::uint8_t c : {0x04, 0x00, 0x00, 0x00, 0x03, 0x46, 0x49, 0x4E})
        AjouterU8(b, c);                   // end marker
    return b;
}

base_stream::Bytes baseImage(const Seed& seed, const Store& store)
{
    base_stream::Bytes b;
    base_stream::shortString(b, seed.planningName, 255);
    const base_stream::Bytes prefs = preferencesBlock(seed, &store.siteOptions);
    AjouterU32(b, static_cast<std::uint32_t>(prefs.size()));
    b.insert(b.end(), prefs.begin(), prefs.end());
    for (int slot = 0; slot < Store::kTables; ++slot) {
        const base_stream::Bytes image = store.image(slot);
        AjouterU32(b, static_cast<std::uint32_t>(image.size()));
        b.insert(b.end(), image.begin(), image.end());
    }
    return b;
}

base_stream::Bytes seededBaseImage(const Seed& seed) { return baseImage(seed, Store(seed)); }

} // namespace loopback
