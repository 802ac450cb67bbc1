// The program's collation of Windows-1252 texts.
//
// Wherever texts are put in a user-visible order or compared "as a person
// would" (text keys of the Xi tables, string arrays, string columns, property
// names), they go through this one collation instead of the process locale,
// so that the order is the same on every machine and in every test.
//
// It is table-driven and compares in two levels, case always ignored:
//
//  1. Base characters. Every byte has a primary weight; the weights order
//       control characters (byte order)
//     < space and punctuation/symbols (byte order among themselves)
//     < digits 0..9 (superscripts 1, 2, 3 count as digits)
//     < letters a..z, then thorn.
//     Accented letters take the weight of their base letter (e/E/é/È/ê... all
//     weigh "e"); the ordinal indicators ª and º weigh "a" and "o"; eth weighs
//     "d"; the ligatures æ, œ and the sharp s expand to "ae", "oe" and "ss".
//     The two weight sequences are compared element by element; a sequence
//     that is a prefix of the other comes first.
//  2. Accents, when the base characters are all equal: each character has an
//     accent weight, compared left to right:
//       none < acute < grave < circumflex < diaeresis < tilde < ring
//       < cedilla < caron < stroke (ø, ð) < hook (ƒ) < ligature (æ, œ, ß)
//       < superscript and ordinal forms.
//  Case never counts: "ABC" equals "abc" and "Été" equals "été".
//
// Two flavours:
//  - String sort (`Mode::String`): every character counts, hyphen and
//    apostrophe are symbols like any other punctuation.
//  - Word sort (`Mode::Word`): hyphen (0x2D), apostrophe (0x27), right single
//    quote (0x92) and soft hyphen (0xAD) are left out of both levels, so
//    "l'ile" sorts with "lile" and "porte-avions" with "porteavions". When the
//    texts are then equal, the one with fewer of these characters comes first,
//    and as a last resort the string sort of the full texts decides, so that
//    two different texts never compare equal only because of them.
//
// Comparisons allocate nothing and return only -1, 0 or 1.
#pragma once

#include <string>
#include <string_view>

namespace collation {

enum class Mode { String, Word };

// -1 when a orders before b, 0 when equal, 1 when after.
int compare(std::string_view a, std::string_view b, Mode mode = Mode::String);

inline bool equal(std::string_view a, std::string_view b, Mode mode = Mode::String)
{
    return compare(a, b, mode) == 0;
}

// A byte string whose plain byte order (memcmp, shorter prefix first) is the
// collation order of the texts in the given mode: two texts compare equal
// exactly when their keys are equal. Useful to sort many texts or to key a map.
std::string sortKey(std::string_view s, Mode mode = Mode::String);

} // namespace collation
