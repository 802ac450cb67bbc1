// A component joining a grouping on the loopback data server
// (0x80230400, family 0x8023), as the client's own exclusive-mode path
// does it: 16 bytes, the component's identifier (a diploma, TD or option)
// at 0, the grouping's at 4, 8 zero bytes; parameter 0.
//
// Refused (result 0, nothing changed) when either is missing, the two are
// the same, the kinds are wrong, or the component or a resource it holds
// (a diploma's TD) is the grouping, a diploma holding the grouping or a
// resource the grouping holds already; and when their courses clash, as
// the client's own checks judge it: a course of the component meets a
// placed course of the grouping in the weeks it holds with the component
// (one not placed in the week grid: every start of every day meets one),
// or a placed course of the grouping falls on an unavailability (type 1)
// of the component, or of its diploma for a TD or option.
// Otherwise the grouping takes the component (resource relation, with
// the grouping's computed count), and the component joins every course of
// the grouping that is not a parent course over weeks 1 to 52 with the
// flag set (as 0x80190501, tools/loopback/CourseRequests.h); a protected
// course is left as it is. Every change is pushed to every client.
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is the one
// above.
RequestResult applyGroupingRequest(Store& store, const Request& request, const SeedGrid& grid, bool& known);

} // namespace loopback
