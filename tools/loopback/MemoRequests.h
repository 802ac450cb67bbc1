// How the loopback data server applies the requests of course memos
// (".MCR", family 0x8027) to its store, as the client's exclusive-mode path
// changes its local table:
//  - creation 0x80270001: the text as a short string of 255 (256 bytes);
//    the memo takes the number after the highest one the base holds (in a
//    memo or named by a course) and is pushed to every client; the answer
//    carries no data;
//  - change 0x80270002: the new text (256 bytes), the memo's identifier as
//    parameter;
//  - deletion 0x80270003: the memo's number as parameter, no data.
// A wrong data size or a memo that is not there is refused and changes
// nothing. The default creation (0x80270000) creates nothing
// (tools/loopback/DefaultRecords.h).
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

namespace loopback {

// Applies `request` to `store`; `known` tells whether the code is one of
// those above.
RequestResult applyMemoRequest(Store& store, const Request& request, bool& known);

} // namespace loopback
