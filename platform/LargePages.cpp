/*
 * Maps anonymous memory with mmap and asks the kernel, through madvise, to back its whole 2 MiB
 * pages with large ones. largePageSpan does the arithmetic, adviseLargePages applies it, and
 * LargeBlock chooses by size between ordinary pages and an aligned run. A refused advice only
 * leaves a flag false, while a failed mapping throws. Blocks share one atomic count of mapped
 * bytes.
 */
#include "platform/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace platform {

// Rounds the start up and the end down: 4 MiB at address 3 MiB covers 3 to 7, which gives the span
// 4 to 6.
std::pair<std::uintptr_t, std::uintptr_t> largePageSpan(std::uintptr_t address, std::size_t size)
{
    const std::uintptr_t masque = LargePageSize - 1;
    // Past this test neither sum below can wrap, since the mask is smaller than size.
    if (size < LargePageSize || address > UINTPTR_MAX - size)
        return {address, address};
    const std::uintptr_t debut = (address + masque) & ~masque;
    const std::uintptr_t fin = (address + size) & ~masque;
    if (fin <= debut)
        return {address, address};
    return {debut, fin};
}

bool adviseLargePages(void* address, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    const auto [debut, fin] = largePageSpan(reinterpret_cast<std::uintptr_t>(address), size);
    if (debut == fin)
        return false;
    return madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE) == 0;
#else
    (void)address;
    (void)size;
    return false;
#endif
}

bool largePagesOffered()
{
    static const bool offered = [] {
        // Two large pages hold one whole aligned one; nothing is touched.
        const std::size_t zone = 2 * LargePageSize;
        void* p = mmap(nullptr, zone, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        const bool ok = adviseLargePages(p, zone);
        munmap(p, zone);
        return ok;
    }();
    return offered;
}

namespace {

// Rounding 5000 to a unit of 4096 gives 9095 / 4096 = 2 units, so 8192. The sum must not overflow,
// which the constructor checks first.
std::size_t roundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

std::atomic<std::size_t> gOctetsMappes{0};

} // namespace

std::size_t LargeBlock::mappedBytes() { return gOctetsMappes.load(std::memory_order_relaxed); }

LargeBlock::LargeBlock(std::size_t size)
{
    if (size == 0)
        return;
    const std::size_t petite = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Leaves room for both additions below: the rounding adds less than one large page, the spare
    // page one more.
    if (size > SIZE_MAX - 2 * LargePageSize)
        throw std::bad_alloc();
    if (size < LargeBlockThreshold) {
        const std::size_t taille = roundUp(size, petite);
        void* p = mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<std::byte*>(p);
        size_ = taille;
        gOctetsMappes.fetch_add(size_, std::memory_order_relaxed);
        return;
    }
    // One large page more than needed, so that an aligned run of them fits;
    // what lies outside the run is given back at once.
    const std::size_t taille = roundUp(size, LargePageSize);
    // For 3 MiB, taille is 4 and zone 6. If the mapping starts at 5 MiB, the aligned run is 6 to
    // 10, and 1 MiB is unmapped on each side.
    const std::size_t zone = taille + LargePageSize;
    void* p = mmap(nullptr, zone, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto debut = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligne = (debut + LargePageSize - 1) & ~(std::uintptr_t(LargePageSize) - 1);
    if (aligne > debut)
        munmap(p, aligne - debut);
    if (const std::size_t apres = debut + zone - (aligne + taille); apres > 0)
        munmap(reinterpret_cast<void*>(aligne + taille), apres);
    data_ = reinterpret_cast<std::byte*>(aligne);
    size_ = taille;
    gOctetsMappes.fetch_add(size_, std::memory_order_relaxed);
    largePages_ = adviseLargePages(data_, size_);
}

LargeBlock::~LargeBlock()
{
    // size_ is the rounded length still mapped, not the size asked for, so one munmap frees it all
    // and the count falls by what was added.
    if (data_) {
        munmap(data_, size_);
        gOctetsMappes.fetch_sub(size_, std::memory_order_relaxed);
    }
}

// The source is left empty, so its destructor unmaps nothing; the count stays, as the bytes only
// change owner.
LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      largePages_(std::exchange(other.largePages_, false))
{
}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept
{
    if (this != &other) {
        if (data_) {
            munmap(data_, size_);
            gOctetsMappes.fetch_sub(size_, std::memory_order_relaxed);
        }
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        largePages_ = std::exchange(other.largePages_, false);
    }
    return *this;
}

} // namespace platform
