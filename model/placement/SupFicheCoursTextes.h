// A duration in seconds as the course sheet writes it: with `centiemes`
// hours and hundredths after ","; otherwise hours, the separator (the text
// of "SupConstH" when empty) and two-digit minutes; hours through the mask
// "#0" when `masqueDiese`, "0" otherwise.
#pragma once

#include <cstdint>
#include <string>

std::string TexteDureeFiche(int64_t secondes, bool centiemes, bool masqueDiese, const std::string& separateur);
