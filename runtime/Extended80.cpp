/*
 * Converts between the bits of a double and the ten bytes of an extended real with integer
 * arithmetic alone. Writing widens the fraction and never rounds. Reading normalises the
 * significand, then has decalerArrondi drop the excess bits, for normal and subnormal results
 * alike. NaN, infinity and zero leave by their own branches first.
 */
#include "runtime/Extended80.h"

#include <bit>
#include <cstring>

namespace {

uint64_t bitsDe(double v)
{
    return std::bit_cast<uint64_t>(v);
}

double doubleDe(uint64_t b)
{
    return std::bit_cast<double>(b);
}

// m / 2^s rounded to nearest, ties to even.
uint64_t decalerArrondi(uint64_t m, int s)
{
    if (s <= 0)
        return m;
    if (s > 64)
        return 0;
    // A 64-bit shift by 64 is undefined in C++, hence the separate case. The quotient is 0 and
    // becomes 1 just above one half; an exact tie stays at the even 0.
    if (s == 64) {
        const bool moitie = (m >> 63) != 0;
        const bool reste = (m & 0x7FFFFFFFFFFFFFFFull) != 0;
        return (moitie && reste) ? 1 : 0;
    }
    uint64_t q = m >> s;
    const uint64_t reste = m & ((uint64_t(1) << s) - 1);
    const uint64_t moitie = uint64_t(1) << (s - 1);
    // With s = 1, both m = 3 (1.5) and m = 5 (2.5) give 2.
    if (reste > moitie || (reste == moitie && (q & 1)))
        ++q;
    return q;
}

} // namespace

void DoubleEnExtended(double valeur, uint8_t octets[10])
{
    const uint64_t b = bitsDe(valeur);
    const uint16_t signe = (b >> 63) ? 0x8000 : 0;
    const int e = static_cast<int>((b >> 52) & 0x7FF);
    const uint64_t f = b & 0x000FFFFFFFFFFFFFull;
    uint64_t mantisse = 0;
    uint16_t exposant = 0;
    if (e == 0x7FF) {
        exposant = 0x7FFF;
        mantisse = (f == 0) ? 0x8000000000000000ull : (0x8000000000000000ull | (f << 11));
    } else if (e == 0) {
        if (f != 0) { // subnormal double: normal in the extended format
            const int k = std::countl_zero(f);
            mantisse = f << k;
            // The value is f * 2^-1074 with its leading bit at 63 - k: f = 1 gives k = 63 and a
            // biased exponent of 15309.
            exposant = static_cast<uint16_t>(-1074 - k + 63 + 16383);
        }
    } else {
        mantisse = 0x8000000000000000ull | (f << 11);
        exposant = static_cast<uint16_t>(e - 1023 + 16383);
    }
    for (int i = 0; i < 8; ++i)
        octets[i] = static_cast<uint8_t>(mantisse >> (8 * i));
    const uint16_t haut = static_cast<uint16_t>(signe | exposant);
    octets[8] = static_cast<uint8_t>(haut);
    octets[9] = static_cast<uint8_t>(haut >> 8);
}

double ExtendedEnDouble(const uint8_t octets[10])
{
    uint64_t mantisse = 0;
    for (int i = 0; i < 8; ++i)
        mantisse |= uint64_t(octets[i]) << (8 * i);
    const uint16_t haut = static_cast<uint16_t>(octets[8] | (octets[9] << 8));
    const uint64_t signe = (haut & 0x8000) ? (uint64_t(1) << 63) : 0;
    const int exposant = haut & 0x7FFF;
    if (exposant == 0x7FFF) {
        const uint64_t fraction = mantisse & 0x7FFFFFFFFFFFFFFFull;
        if (fraction == 0)
            return doubleDe(signe | 0x7FF0000000000000ull);
        uint64_t charge = (fraction >> 11) & 0x000FFFFFFFFFFFFFull;
        // Also keeps the fraction non-zero when the payload sat entirely in the 11 bits dropped; a
        // zero fraction would read as an infinity.
        charge |= 0x0008000000000000ull; // quiet
        return doubleDe(signe | 0x7FF0000000000000ull | charge);
    }
    if (mantisse == 0)
        return doubleDe(signe);
    // value = mantisse * 2^e2; bring the leading bit to position 63.
    int e2 = (exposant == 0 ? 1 : exposant) - 16383 - 63;
    const int k = std::countl_zero(mantisse);
    mantisse <<= k;
    e2 -= k;
    const int tete = e2 + 63; // exponent of the leading bit
    if (tete > 1023)
        return doubleDe(signe | 0x7FF0000000000000ull);
    if (tete >= -1022) {
        const uint64_t F = decalerArrondi(mantisse, 11); // 2^52 <= F <= 2^53
        // F still holds its leading bit, which adds 1 to the exponent field: for 1.0, tete = 0
        // gives 1022 and F = 2^52 makes it 1023. If rounding reaches 2^53, the carry raises the
        // exponent once more.
        const uint64_t b = (uint64_t(tete + 1022) << 52) + F;
        if ((b >> 52) >= 0x7FF)
            return doubleDe(signe | 0x7FF0000000000000ull);
        return doubleDe(signe | b);
    }
    // Subnormal result: F * 2^-1074.
    const uint64_t F = decalerArrondi(mantisse, -1074 - e2);
    return doubleDe(signe | F);
}
