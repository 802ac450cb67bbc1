// Named operation codes (0x80TTOOFF, see dataclient/SupTraitement.h), made
// from the list dataclient/CodesTraitement.inc. Codes whose name is a
// dictionary text have no constant; a unit that pushes one writes it as a
// number. Units never declare codes of their own: add them to the list.
#pragma once

#include <cstdint>

#define QZ_OPERATION(nom, code) inline constexpr uint32_t nom = code;
#define QZ_OPERATION_SANS_NOM(nom, code) inline constexpr uint32_t nom = code;
#include "dataclient/CodesTraitement.inc"
