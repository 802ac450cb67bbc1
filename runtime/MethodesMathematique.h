// Saturating integer arithmetic in which the largest values stand for the
// infinities, the CRC-32 of the program and bit counts.
//
// 32-bit: +infinity = MaxInt (2147483647), -infinity = -MaxInt
// (-2147483647), lowest finite value -2147483646. 16-bit: 32767, -32767,
// -32766. MinInt and -32768 are not values of this scheme.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TMethodesMathematique {
public:
    static constexpr int32_t PlusInfini = 2147483647;
    static constexpr int32_t MoinsInfini = -2147483647;
    static constexpr int16_t PlusInfini16 = 32767;
    static constexpr int16_t MoinsInfini16 = -32767;

    // v := v + a with the infinities kept and saturation. The positive side
    // saturates to +infinity (result False); the negative side stops at the
    // lowest finite value and returns True. An infinite v stays (result: v
    // is -infinity); otherwise an infinite a is taken (result: a is
    // -infinity).
    static bool AjouterBorne(int32_t& v, int32_t a);
    // The same in 16 bits, except that an infinite a is taken first, whatever
    // v holds (so +infinity plus -infinity is -infinity here).
    static bool AjouterBorne16(int16_t& v, int16_t a);
    // a x b, or +/-infinity when MaxInt div |a| <= |b| (a conservative
    // bound: 2 x 1073741823 already gives +infinity).
    static int32_t MultiplierBorne(int32_t a, int32_t b);

    // Reflected CRC-32 of polynomial 0xEDB88320 without initial or final
    // inversion ("abc" gives 0xCA6598D0; nothing gives 0).
    static uint32_t CRC32(const void* bloc, size_t n);
    static uint32_t CRC32Chaine(std::string_view s);

    static int NombreBitsOctet(uint8_t octet);
    static int NombreBits(const void* bloc, size_t n);
};
