// The default records the loopback data server creates when a client asks
// for a table's defaults (0x80TT0000, no data, parameter 0), as the client's
// own exclusive-mode path creates them in its local table:
//  - civilities (0x80060000): the empty title, "M.", "Mlle", "Mme";
//  - weightings (0x80070000): on an empty table only, 36000 then 0, 9000,
//    12000, 18000, 24000, 27000, 45000, 48000, 54000, 60000, 63000, 72000;
//  - calendars (0x80080000): one calendar without name, as a new calendar
//    (newCalendarRecord);
//  - course types (0x800D0000): "Aucun" (kind 0), "Cours" (1), "TD" (2),
//    "TP" (2), "Option" (3), colour 0xFF00000F, lasting one hour of the
//    served grid;
//  - subjects (0x800E0000): the empty subject (tools/loopback/SubjectRequests.h);
//  - families (0x800B0000): the subject family labelled "CCCA" (any case)
//    is renamed "CFA"; the apprenticeship management of the served base is
//    off, so no family "CFA" and no heading is created;
//  - resources (0x80110000): the placeholder of each kind
//    (tools/loopback/ResourceRequests.h).
// A record whose unique text or value the table already holds (texts
// without regard to case) is not created again, so a second request
// creates nothing. Each record created becomes a creation order pushed to
// every client. The answer is 1 for any default-creation code, the tables
// without built-in records (countries, places, admission modes...)
// included: they get nothing.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <cstdint>

namespace loopback {

// The network record of a new calendar without name: the year on weeks
// 1..52, the four periods on weeks 1..13, 14..26, 27..39, 40..52, the
// period data zero.
Bytes newCalendarRecord();
// Whether `code` asks for a table's default records (0x80TT0000).
bool isDefaultCreation(std::uint32_t code);
RequestResult createDefaultRecords(Store& store, const Request& request, const SeedGrid& grid);

} // namespace loopback
