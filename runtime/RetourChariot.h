// Line breaks: a lone CR, a lone LF and CR LF each count as one line break,
// converted to one of five kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint8_t RC_CRLF = 0;  // CR LF
constexpr uint8_t RC_LF = 1;    // LF
constexpr uint8_t RC_CR = 2;    // CR
constexpr uint8_t RC_BR = 3;    // "<BR/>"
constexpr uint8_t RC_SlashN = 4; // the two characters backslash and n

// The text with every line break converted to the kind. A kind outside 0..4
// raises ERangeError.
std::string ConvertirRetoursChariot(std::string_view texte, uint8_t genre);
// The two-character label of a kind: CR LF, "LF", "CR", "BR", "\n".
std::string LibelleRetourChariot(uint8_t genre);
