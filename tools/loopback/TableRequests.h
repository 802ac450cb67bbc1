// How the loopback data server applies the requests of the tables the data
// client builds (civilities ".CIV", weightings ".PON", calendars ".CAL",
// holidays ".JRF",
// admission modes ".MAD", countries ".PAY", places ".LIE", course types
// ".TYP", curricula ".CUR", modules ".MDL", teacher statuses ".STP", course
// groupings ".RGC", sites ".SIT", travels ".TSI", subjects ".MAT" and their
// relations ".RLM", tools/loopback/SubjectRequests.h; resources ".RES",
// tools/loopback/ResourceRequests.h; subject contributions ".PAM" and
// contributions per period ".RAP", tools/loopback/ContributionRequests.h;
// room groups, tools/loopback/RoomGroupRequests.h) to its store, as the
// client's own
// exclusive-mode path would change its local table:
//  - a creation (0x80TT0100, places 0x80290001, modules 0x80340101)
//    carries the network record (places: the name alone; a course type the
//    client's 32-byte local record, name at 8 and kind at 28; a teacher
//    status its name, quotity, T1 and T2 fixed part in 44 bytes; what the
//    request does not carry takes the values the client's own creation
//    gives); a text equal to another of a unique field without regard to
//    case is refused (curricula and modules: the label and the code
//    together), and so are a weighting's value or a holiday's start already
//    held, a course type without name, a holiday ending before it starts;
//    the answer is the new identifier;
//  - a modification of one field (0x80TT02FF) carries the field's image and
//    the record's identifier as parameter; 0x80TT0200 of the tables whose
//    whole record changes carries the network record;
//  - a deletion (0x80TT0300) names the record by the parameter; 0x80TT0301
//    (holidays 0x80090501) deletes every record of the table;
//  - the holidays brought inside two dates (0x80090500, the first and the
//    last date, parameter 0): a holiday entirely outside is deleted, one
//    overlapping an end is cut to it; refused, changing nothing, when two
//    holidays would then start on the same day;
//  - a calendar (0x80080100) is asked with its name (short string of 30)
//    and the model calendar's identifier as parameter (0 none): a copy of
//    the model under the new name, or a new calendar; a model that is no
//    calendar is refused;
//  - the availability records of a resource (".IRS") or a course (".ICR")
//    copied to another owner (0x801F0101: slot, 3 bytes, source and
//    destination identifiers) or deleted (0x801F0301: owner identifier,
//    slot, 3 bytes); the owners must exist;
//  - a default creation (0x80TT0000) is not one of them: the server creates
//    the missing defaults (tools/loopback/DefaultRecords.h);
//  - sites ".SIT" and travels ".TSI": a site's creation (0x80300100: name
//    at 0, colour at 32) takes the highest site number + 1 and brings the
//    travels of zero duration between the new site and every other site,
//    both ways, each pushed after the site; a travel's creation (0x80310100:
//    site numbers of A and B, value) needs both sites and a pair without
//    travel; the site options (0x80320201 to 0x80320209) are kept for the
//    next base stream and sent back to every client.
// Each change becomes the modification order pushed to every client
// (kind, table number = slot, identifier, network record). A code of
// another family, a wrong data size, a missing record or a duplicate is
// refused (result 0) and changes nothing. The requests of curricula,
// modules and their relation that touch several records are in
// tools/loopback/CurriculumRequests.h.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above (an unknown code is refused without a look at the store).
RequestResult applyTableRequest(Store& store, const Request& request, bool& known);

} // namespace loopback
