// Large pages for big blocks of memory filled from end to end once they are
// made (a received base, the copy of one of its files). Each page touched
// for the first time costs the process a fault, and on a virtual machine a
// fault costs far more than the bytes written to the page: a block advised
// for large pages takes one fault per 2 MiB instead of one per 4 KiB.
//
// Only the whole large pages inside the block are advised, so nothing
// outside it changes; a block with none is left alone. The advice is a
// hint: where the system offers no large pages, nothing changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

inline constexpr std::size_t LargePageSize = std::size_t(2) << 20;

// The part of [address, address + size) made of whole large pages, as its
// first and past-the-end addresses (equal when there is none).
std::pair<std::uintptr_t, std::uintptr_t> largePageSpan(std::uintptr_t address, std::size_t size);

// Advises that part of the block; true when the system took the advice.
bool adviseLargePages(void* address, std::size_t size);

} // namespace platform
