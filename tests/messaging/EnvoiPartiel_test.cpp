/*
 * Counts the calls to the on and off hooks of the partial-send switch to check that they follow
 * real changes of state.
 */
#include "messaging/EnvoiPartiel.h"

#include <gtest/gtest.h>

namespace {

struct Compte : TNetEnvoiPartiel {
    Compte(int& on, int& off) : TNetEnvoiPartiel(nullptr), on_(on), off_(off) {}
    // Terminer runs here because, once the base destructor starts, virtual calls no longer reach
    // this Desactive.
    ~Compte() override { Terminer(); }
    void Active() override { ++on_; }
    void Desactive() override { ++off_; }
    int& on_;
    int& off_;
};

} // namespace

TEST(EnvoiPartiel, SwitchesOnlyOnChangeAndOffAtTheEnd)
{
    int on = 0, off = 0;
    {
        Compte c(on, off);
        EXPECT_FALSE(c.EnvoiPartiel());
        c.DefinirEnvoiPartiel(false);
        c.DefinirEnvoiPartiel(true);
        c.DefinirEnvoiPartiel(true);
        EXPECT_TRUE(c.EnvoiPartiel());
        EXPECT_EQ(on, 1);
        EXPECT_EQ(off, 0);
    }
    EXPECT_EQ(off, 1);
    {
        Compte c(on, off);   // never on: nothing at the end
    }
    EXPECT_EQ(off, 1);
}
