// The 10-byte extended real of the x87 (64-bit significand with an explicit
// integer bit, then a 15-bit exponent biased by 16383 and the sign in the
// last two bytes, little-endian), converted in software to and from double.
// long double is not used: its size and layout depend on the machine.
#pragma once

#include <cstdint>

// Exact: every double has an extended form. NaN keeps its payload and sign.
void DoubleEnExtended(double valeur, uint8_t octets[10]);
// Rounded to nearest, ties to even; too large gives an infinity, too small
// a subnormal or zero; NaN stays NaN.
double ExtendedEnDouble(const uint8_t octets[10]);
