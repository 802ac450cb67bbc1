/*
 * Checks how a set of collection options is written as text and how a single option number gets
 * its name. Neighbouring options are merged into ranges, and an empty set still gets its brackets.
 */
#include "runtime/Collectable.h"

#include <gtest/gtest.h>

namespace {

TEST(Collectable, OptionTexts)
{
    struct Cas {
        TypeOptionsCollecte options;
        const char* texte;
    };
    // Two neighbours are enough for a range; options with a gap between them are joined by a
    // comma.
    const Cas cas[] = {
        {{OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage}, "[OC_Globale..OC_AvecMessage]"},
        {{OC_Globale, OC_AvecTrace, OC_AvecMessage}, "[OC_Globale,OC_AvecTrace..OC_AvecMessage]"},
        {{OC_Globale, OC_AvecDestruction}, "[OC_Globale..OC_AvecDestruction]"},
        {{OC_AvecDestruction, OC_AvecMessage}, "[OC_AvecDestruction,OC_AvecMessage]"},
        {{OC_AvecTrace}, "[OC_AvecTrace]"},
        {{}, "[]"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TChaineCollectable::TexteOptions(c.options), c.texte) << int(c.options.Bits);
    // 13 is binary 1101: bits 0, 2 and 3 are set, and the clear bit 1 is OC_AvecDestruction.
    EXPECT_EQ(TChaineCollectable::TexteOptions(TypeOptionsCollecte(13)), "[OC_Globale,OC_AvecTrace..OC_AvecMessage]")
        << "the default options of a collectable";
    EXPECT_EQ(TChaineCollectable::NomOption(OC_AvecDestruction), "OC_AvecDestruction");
    // 4 and -1 lie just outside the four options and get a fallback name instead of an error.
    EXPECT_EQ(TChaineCollectable::NomOption(4), "Inconnu");
    EXPECT_EQ(TChaineCollectable::NomOption(-1), "Inconnu");
}

} // namespace
