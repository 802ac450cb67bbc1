// What the loopback data server keeps of a base a client writes back (the
// client that held the exclusive mode, asked for its base when it gives the
// mode up): the 42 table items of the whole-base stream
// (docs/formats/whole-base-stream.md) replace the store's tables. The name
// and the preferences block are read past; the server keeps its own.
#pragma once

#include "tools/loopback/Store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace loopback {

// Reads the inflated stream into `store`: every table or none. False, the
// store unchanged and `error` saying why, for a stream cut short, an item
// whose size goes beyond the stream, bytes after the last item, or a table
// image that does not fit its table.
bool keepReceivedBase(const std::vector<std::uint8_t>& stream, Store& store, std::string& error);

} // namespace loopback
