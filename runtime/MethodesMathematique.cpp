/*
 * Does bounded sums and products by testing for overflow before narrowing to the result type, and
 * computes CRCs from a table built at compile time.
 */
#include "runtime/MethodesMathematique.h"

#include <array>
#include <bit>

namespace {

constexpr int64_t MaxInt = 2147483647;

constexpr std::array<uint32_t, 256> tableCRC()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        // Entry i is the remainder of byte i after eight reflected shift steps, letting CRC32
        // handle a byte per lookup.
        t[i] = c;
    }
    return t;
}

constexpr auto TableCRC = tableCRC();
static_assert(TableCRC[1] == 0x77073096u);

} // namespace

bool TMethodesMathematique::AjouterBorne(int32_t& v, int32_t a)
{
    if (v == PlusInfini || v == MoinsInfini)
        return v == MoinsInfini;
    if (a == PlusInfini || a == MoinsInfini) {
        v = a;
        return a == MoinsInfini;
    }
    const int64_t lv = v;
    const int64_t la = a;
    if (lv >= 0) {
        // Comparing with MaxInt - la finds the overflow beforehand: 2147483640 + 8 gives
        // +infinity, since 2147483640 > 2147483639.
        if (la >= 0 && lv > MaxInt - la)
            v = PlusInfini;
        else
            v = static_cast<int32_t>(lv + la);
        return false;
    }
    // From -2147483640, adding -7 meets 7 <= 7, stops at -2147483646 and returns true. Adding -6
    // reaches the same value exactly and returns false, so the result tells a clamped sum from an
    // exact one.
    if (la < 0 && lv + MaxInt <= -la) {
        v = -2147483646;
        return true;
    }
    v = static_cast<int32_t>(lv + la);
    return false;
}

bool TMethodesMathematique::AjouterBorne16(int16_t& v, int16_t a)
{
    if (a == PlusInfini16 || a == MoinsInfini16)
        v = a;
    if (v == PlusInfini16 || v == MoinsInfini16)
        return v == MoinsInfini16;
    const int32_t lv = v;
    const int32_t la = a;
    if (lv >= 0 && la >= 0 && lv > 32767 - la) {
        v = PlusInfini16;
        return false;
    }
    if (lv < 0 && la < 0 && lv + 32767 <= -la) {
        v = -32766;
        return true;
    }
    v = static_cast<int16_t>(lv + la);
    return false;
}

int32_t TMethodesMathematique::MultiplierBorne(int32_t a, int32_t b)
{
    // Also protects the division below from a zero divisor.
    if (a == 0)
        return 0;
    const int64_t la = a < 0 ? -int64_t(a) : a;
    const int64_t lb = b < 0 ? -int64_t(b) : b;
    // 2 x 1073741822 passes, as 1073741823 > 1073741822, and gives 2147483644.
    if (MaxInt / la > lb)
        return static_cast<int32_t>(int64_t(a) * b);
    return ((a >= 0) == (b >= 0)) ? PlusInfini : MoinsInfini;
}

uint32_t TMethodesMathematique::CRC32(const void* bloc, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(bloc);
    // Starting from 0 means leading zero bytes leave h at 0, so blocks differing only in their
    // number of leading zeros share a CRC.
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i)
        h = TableCRC[(p[i] ^ h) & 0xFF] ^ (h >> 8);
    return h;
}

uint32_t TMethodesMathematique::CRC32Chaine(std::string_view s)
{
    return CRC32(s.data(), s.size());
}

int TMethodesMathematique::NombreBitsOctet(uint8_t octet)
{
    return std::popcount(octet);
}

int TMethodesMathematique::NombreBits(const void* bloc, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(bloc);
    int total = 0;
    for (size_t i = 0; i < n; ++i)
        total += std::popcount(p[i]);
    return total;
}
