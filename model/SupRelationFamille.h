// Family relations (".RFM"): an element placed in one sub-family of a
// family.
//
// The table is not built yet: the routines other units call answer as an
// empty table would.
#pragma once

#include <cstdint>

// Element kinds of a family.
inline constexpr uint8_t GenreFamilleCursus = 5;
inline constexpr uint8_t GenreFamilleModule = 6;

// Deletes the family relations of an element (record number) of a kind.
// Empty table: nothing to delete.
void SupprimerRelationsFamilleDeElement(uint32_t element, uint8_t genre);
