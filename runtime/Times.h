// Texts of durations given in seconds or minutes (hours, minutes, seconds or
// hundredths of an hour, through digit masks) and conversions between
// minutes and hundredths of an hour.
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>

// The hour separator ('h') and the decimal separator of the program's fixed
// French settings (',').
inline char SeparateurHeure = 'h';
inline char SeparateurDecimal = DecimalSeparator;

// n (>= 0) written through a digit mask read from its end: "0" writes a
// digit (0 when n is 0), "#" a digit or a blank once n is 0, "[" and "]"
// write nothing (a "]" met once n is 0 drops the part back to its matching
// "["), any other character is copied. Digits beyond the mask are never
// lost: "#0" gives " 5" for 5 and "123" for 123.
std::string FormaterAvecMasque(std::string_view masque, int64_t n);

class TCustomTime {
public:
    // mode 0: H sep M sep S; mode 1: H sep M (seconds dropped); mode 2:
    // H sep hundredths of an hour (an empty separator becomes ","). Empty
    // masks default to "0", "00", "00". A negative input gets "-" in front.
    static std::string TexteDuree(int mode, std::string_view separateur, int64_t secondes,
                                  std::string_view masqueHeures = {}, std::string_view masqueMinutes = {},
                                  std::string_view masqueSecondes = {});
    // Seconds rounded to the minute (31 left-over seconds add one), written
    // as hours, separator and two-digit minutes (or hundredths after
    // SeparateurDecimal), with "mn00s" when avecUnites; hours grouped by
    // three digits when avecGroupement; prefixe in front of hours below 10.
    static std::string TexteMinutes(std::string_view prefixe, bool enCentiemes, int64_t secondes,
                                    bool avecUnites, std::string_view separateur = {},
                                    bool avecGroupement = false);
    // "1h05", "-2h30".
    static std::string TexteHeureMinutes(int32_t minutes);
    // 150 -> 90 and 90 -> 150; halves go up; the sign is kept.
    static int32_t CentiemesEnMinutes(int32_t centiemes);
    static int32_t MinutesEnCentiemes(int32_t minutes);
    // 24:00 and beyond give 1.0; a minute of 60 or more raises EConvertError.
    static TDateTime HeureEnTDateTime(uint16_t heure, uint16_t minute);
};
