// Place words: the 32-bit word of one place of a week grid.
//
//   bits 0..25  value (a course's record number, a room group's count of
//               courses, the highest count over the weeks in the summary)
//   bit 27      with bit 28: the second-kind record covers every week
//   bit 28      a second-kind record covers the place (summary only)
//   bit 29      with bit 30: the unavailability covers every week
//   bit 30      the place is unavailable
// Bits 26 and 31 are always 0.
#pragma once

#include <cstdint>

inline constexpr uint32_t MasqueValeurPlace = 0x03FFFFFFu;

struct TypePlaceDecodee {
    uint32_t Valeur = 0;
    bool Indisponible = false;
    bool ToutesSemaines = false;
    bool Secondaire = false;
    bool SecondaireToutesSemaines = false;
};

// The word of a place; each all-weeks flag counts only with its main flag.
uint32_t CoderPlace(bool indisponible, bool toutesSemaines, bool secondaire, bool secondaireToutesSemaines,
                    uint32_t valeur);
// The fields of a word; returns the second kind's all-weeks flag.
bool DecoderPlace(uint32_t mot, TypePlaceDecodee& place);
