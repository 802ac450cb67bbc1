// Named operation codes (0x80TTOOFF, see dataclient/SupTraitement.h), made
// from the list dataclient/CodesTraitement.inc. A code whose name is a
// dictionary text gets a constant when a unit pushes it
// (QZ_OPERATION_NOMMEE). Units never declare codes of their own, not even
// under another name: add them to the list.
#pragma once

#include <cstdint>

#define QZ_OPERATION(nom, code) inline constexpr uint32_t nom = code;
#define QZ_OPERATION_SANS_NOM(nom, code) inline constexpr uint32_t nom = code;
#define QZ_OPERATION_NOMMEE(nom, code, cle) inline constexpr uint32_t nom = code;
#include "dataclient/CodesTraitement.inc"
