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

// Whether the system takes the advice at all (asked once, on a mapping of
// its own): false on a system built without large pages, where blocks stay
// in ordinary pages.
bool largePagesOffered();

// A block of memory of its own for bytes written once from end to end (a
// received stream being inflated, the records of tables being read), its
// bytes zero when it is made. From LargeBlockThreshold up it is made of
// whole large pages, aligned on one and advised for them, so that its
// first touches take a fault per 2 MiB; below it, of whole small pages.
// Either way it is mapped apart from the heap and given back whole when it
// goes. Move-only.
inline constexpr std::size_t LargeBlockThreshold = LargePageSize / 2;

class LargeBlock {
public:
    LargeBlock() = default;
    // At least `size` bytes (size() tells how many); throws std::bad_alloc
    // when the system has no room. A size of 0 makes an empty block.
    explicit LargeBlock(std::size_t size);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }
    // True when the block was advised for large pages and the system took
    // the advice.
    bool largePages() const { return largePages_; }

    // The bytes all the blocks of the process hold mapped now: memory a
    // count of the heap does not see (the benchmarks add it to theirs).
    static std::size_t mappedBytes();

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
    bool largePages_ = false;
};

} // namespace platform
