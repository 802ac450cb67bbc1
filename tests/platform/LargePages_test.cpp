#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uintptr_t G = platform::LargePageSize;

TEST(LargePages, OnlyWholeLargePagesInsideTheBlock)
{
    struct Cas {
        std::uintptr_t adresse;
        std::size_t taille;
        std::uintptr_t debut, fin;   // equal: nothing advised
    };
    const Cas cas[] = {
        {10 * G, G, 10 * G, 11 * G},                    // exactly one page
        {10 * G, G - 1, 0, 0},                          // one byte short
        {10 * G + 1, 2 * G, 11 * G, 12 * G},            // both ends rounded inwards
        {10 * G + 1, 2 * G - 2, 0, 0},                  // two pages touched, none whole
        {10 * G - 4096, 3 * G + 8192, 10 * G, 13 * G},
        {10 * G, 0, 0, 0},
        {UINTPTR_MAX - G, 2 * G, 0, 0},                 // would wrap around
    };
    for (const Cas& c : cas) {
        const auto [debut, fin] = platform::largePageSpan(c.adresse, c.taille);
        if (c.debut == c.fin) {
            EXPECT_EQ(debut, fin) << std::hex << c.adresse << " + " << c.taille;
        } else {
            EXPECT_EQ(debut, c.debut) << std::hex << c.adresse << " + " << c.taille;
            EXPECT_EQ(fin, c.fin) << std::hex << c.adresse << " + " << c.taille;
        }
    }
}

// The regions of [debut, fin) that smaps flags for large pages ("hg" in
// VmFlags), as first and past-the-end addresses.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> flaggedRegions(std::uintptr_t debut, std::uintptr_t fin)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> regions;
    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    std::uintptr_t vmaDebut = 0, vmaFin = 0;
    while (std::getline(smaps, ligne)) {
        unsigned long a = 0, b = 0;
        char tiret = 0;
        std::istringstream entete(ligne);
        if (entete >> std::hex >> a >> tiret >> b && tiret == '-') {
            vmaDebut = a;
            vmaFin = b;
            continue;
        }
        if (ligne.rfind("VmFlags:", 0) == 0 && ligne.find(" hg") != std::string::npos && vmaDebut >= debut &&
            vmaFin <= fin)
            regions.emplace_back(vmaDebut, vmaFin);
    }
    return regions;
}

// The mapping the kernel made of the advice: the region flagged for large
// pages must be exactly the whole pages inside the block, and the block's
// bytes stay as they were. On a system that offers none, the advice is
// refused and nothing changes: no region is flagged and big blocks are made
// of ordinary pages (the program says so in its log at start-up).
TEST(LargePages, TheSystemFlagsTheWholePagesOfTheBlockOnly)
{
    const std::size_t tailleZone = 8 * G;
    void* zone = mmap(nullptr, tailleZone, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zone, MAP_FAILED);
    auto* bloc = static_cast<std::uint8_t*>(zone) + 12345;
    const std::size_t taille = 5 * G;
    bloc[0] = 7;
    bloc[taille - 1] = 9;
    const bool pris = platform::adviseLargePages(bloc, taille);
    EXPECT_EQ(pris, platform::largePagesOffered());
    const auto regions = flaggedRegions(reinterpret_cast<std::uintptr_t>(zone),
                                        reinterpret_cast<std::uintptr_t>(zone) + tailleZone);
    if (pris) {
        const auto [debut, fin] = platform::largePageSpan(reinterpret_cast<std::uintptr_t>(bloc), taille);
        EXPECT_EQ(regions, (std::vector<std::pair<std::uintptr_t, std::uintptr_t>>{{debut, fin}}));
    } else {
        EXPECT_TRUE(regions.empty()) << "advice refused, yet a region is flagged";
        platform::LargeBlock grand(3 * G);
        EXPECT_FALSE(grand.largePages());
        grand.data()[grand.size() - 1] = std::byte{1};
        EXPECT_EQ(grand.data()[0], std::byte{0});
    }
    EXPECT_EQ(bloc[0], 7);
    EXPECT_EQ(bloc[taille - 1], 9);
    munmap(zone, tailleZone);
}

// True while [address, address + 1) lies in a mapping of the process.
bool mapped(const void* address)
{
    const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(4095);
    return msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0;
}

// Blocks of every size: at least the size asked, in whole small pages below
// the threshold and in whole aligned large pages from it, zero when made,
// writable to their end, given back when they go.
TEST(LargeBlocks, SizeAlignmentAndContent)
{
    const std::size_t seuil = platform::LargeBlockThreshold;
    const struct {
        std::size_t demande, taille;
        bool grandes;
    } cas[] = {
        {1, 4096, false},
        {4096, 4096, false},
        {4097, 8192, false},
        {seuil - 1, seuil, false},
        {seuil, G, true},
        {G, G, true},
        {G + 1, 2 * G, true},
        {5 * G - 7, 5 * G, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.demande);
        const std::byte* adresse = nullptr;
        {
            platform::LargeBlock b(c.demande);
            ASSERT_NE(b.data(), nullptr);
            EXPECT_EQ(b.size(), c.taille);
            if (c.grandes) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % G, 0u);
            } else {
                EXPECT_FALSE(b.largePages());
            }
            for (std::size_t i : {std::size_t(0), b.size() / 2, b.size() - 1})
                EXPECT_EQ(b.data()[i], std::byte{0}) << i;
            b.data()[b.size() - 1] = std::byte{5};
            adresse = b.data();
            EXPECT_TRUE(mapped(adresse));
        }
        EXPECT_FALSE(mapped(adresse)) << "the block was not given back";
    }
    platform::LargeBlock vide(0);
    EXPECT_EQ(vide.data(), nullptr);
    EXPECT_EQ(vide.size(), 0u);
}

TEST(LargeBlocks, MovedOwnershipGivesBackOnce)
{
    platform::LargeBlock a(3 * G);
    const std::byte* pa = a.data();
    a.data()[10] = std::byte{42};
    platform::LargeBlock b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), pa);
    EXPECT_EQ(b.data()[10], std::byte{42});

    platform::LargeBlock c(100);
    const std::byte* pc = c.data();
    c = std::move(b);   // c's own block goes back, b's moves in
    EXPECT_FALSE(mapped(pc));
    EXPECT_EQ(c.data(), pa);
    EXPECT_TRUE(mapped(pa));
    c = platform::LargeBlock();
    EXPECT_FALSE(mapped(pa));
}

// The count of mapped bytes follows every block once, small or large,
// through moves, and comes back to where it was.
TEST(LargeBlocks, MappedBytesCountEachBlockOnce)
{
    const std::size_t avant = platform::LargeBlock::mappedBytes();
    {
        platform::LargeBlock petit(100), grand(3 * G);
        EXPECT_EQ(platform::LargeBlock::mappedBytes(), avant + petit.size() + grand.size());
        platform::LargeBlock deplace(std::move(grand));
        EXPECT_EQ(platform::LargeBlock::mappedBytes(), avant + petit.size() + deplace.size());
        petit = std::move(deplace);   // petit's own block goes
        EXPECT_EQ(platform::LargeBlock::mappedBytes(), avant + 3 * G);
    }
    EXPECT_EQ(platform::LargeBlock::mappedBytes(), avant);
}

} // namespace
