#include "platform/LargePages.h"

#include <sys/mman.h>

namespace platform {

std::pair<std::uintptr_t, std::uintptr_t> largePageSpan(std::uintptr_t address, std::size_t size)
{
    const std::uintptr_t masque = LargePageSize - 1;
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

} // namespace platform
