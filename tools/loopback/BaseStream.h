// The whole-base stream the loopback data server sends (inflated), built by
// its own writer from the layout of docs/formats/whole-base-stream.md: the
// base's name, the preferences block of version 6.0.7 with the seed's grid,
// then the 42 table items, the images of the server's store
// (tools/loopback/Store.h).
#pragma once

#include "tools/loopback/Seed.h"
#include "tools/loopback/Store.h"

#include <array>
#include <cstdint>
#include <vector>

namespace loopback {

// The preferences block (the control item's content); the site options are
// zero unless given.
std::vector<std::uint8_t> preferencesBlock(const Seed& seed, const std::array<std::uint8_t, 36>* siteOptions = nullptr);
// The whole stream: the seed's name and preferences, the store's tables.
std::vector<std::uint8_t> baseImage(const Seed& seed, const Store& store);
// The whole stream of the seed's own records.
std::vector<std::uint8_t> seededBaseImage(const Seed& seed);

} // namespace loopback
