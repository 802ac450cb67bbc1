// Week numbers of dates, in ISO mode or counted from the start of the year
// of a timetable (see runtime/Domaine.h).
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>

class TMethodesCalendrier {
public:
    TMethodesCalendrier() = delete;

    // modeIso true: ISO 8601 week number of the date (1..53), the start date
    // unused. False: floor((date - start) / 7) + 1 on whole days, so the
    // start date and the six days after are week 1, the week before week 0.
    static int32_t NumeroSemaine(bool modeIso, TDateTime date, TDateTime debut);
};
