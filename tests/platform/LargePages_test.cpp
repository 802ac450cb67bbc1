#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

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

// The mapping the kernel made of the advice: the region flagged for large
// pages ("hg" in smaps' VmFlags) must be exactly the whole pages inside the
// block, and the block's bytes stay as they were.
TEST(LargePages, TheSystemFlagsTheWholePagesOfTheBlockOnly)
{
    const std::size_t tailleZone = 8 * G;
    void* zone = mmap(nullptr, tailleZone, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zone, MAP_FAILED);
    auto* bloc = static_cast<std::uint8_t*>(zone) + 12345;
    const std::size_t taille = 5 * G;
    bloc[0] = 7;
    bloc[taille - 1] = 9;
    if (!platform::adviseLargePages(bloc, taille)) {
        munmap(zone, tailleZone);
        GTEST_SKIP() << "this system offers no large pages";
    }
    const auto [debut, fin] = platform::largePageSpan(reinterpret_cast<std::uintptr_t>(bloc), taille);

    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    std::uintptr_t vmaDebut = 0, vmaFin = 0;
    bool trouve = false;
    while (std::getline(smaps, ligne)) {
        unsigned long a = 0, b = 0;
        char tiret = 0;
        std::istringstream entete(ligne);
        if (entete >> std::hex >> a >> tiret >> b && tiret == '-') {
            vmaDebut = a;
            vmaFin = b;
            continue;
        }
        if (ligne.rfind("VmFlags:", 0) == 0 && ligne.find(" hg") != std::string::npos
            && vmaDebut >= reinterpret_cast<std::uintptr_t>(zone)
            && vmaFin <= reinterpret_cast<std::uintptr_t>(zone) + tailleZone) {
            EXPECT_EQ(vmaDebut, debut);
            EXPECT_EQ(vmaFin, fin);
            trouve = true;
        }
    }
    EXPECT_TRUE(trouve) << "no part of the block is flagged for large pages";
    EXPECT_EQ(bloc[0], 7);
    EXPECT_EQ(bloc[taille - 1], 9);
    munmap(zone, tailleZone);
}

} // namespace
