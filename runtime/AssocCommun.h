// Key and value comparisons shared by the association members.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// Byte-by-byte (unsigned) comparison, case-sensitive: "B" before "a". -1, 0, 1.
inline int ComparerChainesOrdinal(std::string_view a, std::string_view b)
{
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Two addresses, unsigned. -1, 0, 1.
inline int ComparerAdresses(const void* a, const void* b)
{
    std::less<const void*> avant;
    return avant(a, b) ? -1 : (avant(b, a) ? 1 : 0);
}

inline int ComparerCardinaux32(uint32_t a, uint32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
