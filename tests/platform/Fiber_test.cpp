// Fibers: code on a stack of its own that gives control back and is gone
// on with later; its locals live while it is suspended, its exceptions stay
// on its side, a recursion past its stack stops the process at the guard,
// and the sanitizer's checks hold inside it.
#include "platform/AddressSanitizer.h"
#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#if QZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using platform::Fiber;
using platform::MessageLoop;

// Named: the unity build puts this file beside others.
namespace fibre_essais {

// Suspends and resumes in turn: each side goes on where it left off, the
// fiber's locals as it left them, and a fiber started from a fiber goes
// back to that one when it suspends. The stacks are taken again from the
// ones ended (many fibers one after the other, none left live).
TEST(Fiber, SuspendsAndGoesOnWhereItLeftOff)
{
    std::string trace;
    Fiber* a = nullptr;
    Fiber* b = nullptr;
    const bool aEnded = Fiber::start([&] {
        a = Fiber::current();
        int compte = 0; // a local of the fiber, alive while it is suspended
        trace += "a" + std::to_string(++compte);
        const bool bEnded = Fiber::start([&] {
            b = Fiber::current();
            trace += "b1";
            Fiber::suspend();
            trace += "b2";
        });
        trace += bEnded ? "!" : "A";
        Fiber::suspend();
        trace += "a" + std::to_string(++compte);
    });
    EXPECT_FALSE(aEnded);
    EXPECT_EQ(Fiber::current(), nullptr);
    EXPECT_TRUE(Fiber::suspended(a));
    EXPECT_TRUE(Fiber::suspended(b));
    EXPECT_EQ(Fiber::count(), 2);
    trace += "m";
    EXPECT_TRUE(Fiber::resume(b)); // it ends
    EXPECT_TRUE(Fiber::resume(a));
    EXPECT_FALSE(Fiber::resume(nullptr));
    EXPECT_EQ(trace, "a1b1Amb2a2");
    EXPECT_EQ(Fiber::count(), 0);

    // One after the other, each fiber takes the stack the last one left:
    // its frame at the same place (the frame's own address: a local's may
    // be on the sanitizer's stack of returned frames, which a parked fiber
    // keeps and which hands out its places in turn).
    std::vector<const void*> pile;
    for (int i = 0; i < 100; ++i) {
        Fiber* f = nullptr;
        ASSERT_FALSE(Fiber::start([&] {
            int locale = i;
            pile.push_back(__builtin_frame_address(0));
            f = Fiber::current();
            Fiber::suspend();
            EXPECT_EQ(locale, i);
        }));
        ASSERT_TRUE(Fiber::resume(f));
    }
    EXPECT_EQ(Fiber::count(), 0);
    EXPECT_EQ(pile.front(), pile.back()) << "a stack made for each fiber";
}

// An exception out of a fiber's body goes to the loop's handler once the
// fiber has ended, never into the code that resumed it.
TEST(Fiber, AnExceptionStaysOnTheFibersSide)
{
    qztest::ensureCoreApplication();
    std::vector<std::string> recues;
    MessageLoop::setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            recues.push_back(x.what());
        }
    });
    Fiber* f = nullptr;
    EXPECT_TRUE(Fiber::start([] { throw std::runtime_error("au d\xE9" "but"); }));
    EXPECT_FALSE(Fiber::start([&] {
        f = Fiber::current();
        Fiber::suspend();
        throw std::runtime_error("apr\xE8s une reprise");
    }));
    EXPECT_NO_THROW(EXPECT_TRUE(Fiber::resume(f)));
    MessageLoop::setExceptionHandler(nullptr);
    EXPECT_EQ(recues, (std::vector<std::string>{"au d\xE9" "but", "apr\xE8s une reprise"}));
    EXPECT_EQ(Fiber::count(), 0);
}

[[gnu::noinline]] int Descendre(int n)
{
    volatile char cadre[512];
    cadre[0] = static_cast<char>(n);
    return n <= 0 ? cadre[0] : Descendre(n - 1) + cadre[0];
}

// A recursion that runs past the fiber's stack stops the process on the
// guard below it, never writes over what lies there.
TEST(Fiber, ARecursionPastTheStackStopsAtTheGuard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Deep enough to pass any stack size chosen.
    const int profondeur = static_cast<int>(Fiber::StackBytes / 256);
    EXPECT_DEATH(Fiber::start([&] { std::printf("%d\n", Descendre(profondeur)); }), "");
    // Within the stack, the same recursion ends well.
    int r = -1;
    EXPECT_TRUE(Fiber::start([&] { r = Descendre(100); }));
    EXPECT_EQ(r, 5050);
}

#if QZ_ASAN
// A frame left poisoned on the fiber's stack (as the sanitizer poisons the
// red zones around a frame's locals), then an exception through it. Not
// instrumented itself: its zone is on the fiber's stack, never on the
// sanitizer's stack of returned frames.
[[gnu::noinline, gnu::no_sanitize_address]] void LancerDepuisUneZoneEmpoisonnee(const char** zone)
{
    alignas(64) char locale[256];
    ASAN_POISON_MEMORY_REGION(locale, sizeof locale);
    *zone = locale;
    throw std::runtime_error("lanc\xE9" "e");
}

// Whether an exception thrown through a frame on this fiber's stack left
// that frame clean once caught: the sanitizer cleans the frames an
// exception unwinds only on the stack it knows the code runs on. Left
// poisoned, they make false reports later on whatever reuses that part of
// the stack (the next exception's own look at the signal stack).
bool ExceptionSansPoisonLaisse()
{
    const char* zone = nullptr;
    try {
        LancerDepuisUneZoneEmpoisonnee(&zone);
    } catch (const std::runtime_error&) {
    }
    return zone && __asan_region_is_poisoned(const_cast<char*>(zone), 256) == nullptr;
}

// An exception thrown and caught on a fiber leaves no poison behind under
// the sanitizer: each switch, the first entry into a fiber and the last exit
// of one not kept included, tells it which stack the code runs on.
TEST(Fiber, AnExceptionOnAFiberLeavesNoPoisonBehind)
{
    struct Cas {
        const char* nom;
        std::function<void(std::function<void()>)> lancer; // runs the check on a fiber
    };
    const std::vector<Cas> cas = {
        {"at the first entry",
         [](std::function<void()> verifier) { EXPECT_TRUE(Fiber::start(verifier)); }},
        {"after a suspension, resumed from another fiber",
         [](std::function<void()> verifier) {
             Fiber* f = nullptr;
             EXPECT_FALSE(Fiber::start([&] {
                 f = Fiber::current();
                 Fiber::suspend();
                 verifier();
             }));
             EXPECT_TRUE(Fiber::start([&] { EXPECT_TRUE(Fiber::resume(f)); }));
         }},
        {"on a fiber started from a fiber",
         [](std::function<void()> verifier) { EXPECT_TRUE(Fiber::start([&] { EXPECT_TRUE(Fiber::start(verifier)); })); }},
        {"on stacks kept and not kept, after others ended for good",
         [](std::function<void()> verifier) {
             // More fibers suspended at once than stacks kept: the last to
             // end leave for good; then each stack kept runs the check.
             std::vector<Fiber*> fibres;
             for (std::size_t i = 0; i < 2 * Fiber::PooledStacks + 1; ++i)
                 EXPECT_FALSE(Fiber::start([&] {
                     fibres.push_back(Fiber::current());
                     Fiber::suspend();
                     verifier();
                 }));
             for (Fiber* f : fibres)
                 EXPECT_TRUE(Fiber::resume(f));
             for (std::size_t i = 0; i < Fiber::PooledStacks; ++i)
                 EXPECT_TRUE(Fiber::start(verifier));
         }},
    };
    for (const Cas& c : cas) {
        int verifiees = 0;
        int propres = 0;
        c.lancer([&] {
            ++verifiees;
            propres += ExceptionSansPoisonLaisse() ? 1 : 0;
        });
        EXPECT_GT(verifiees, 0) << c.nom;
        EXPECT_EQ(propres, verifiees) << c.nom;
        EXPECT_EQ(Fiber::count(), 0) << c.nom;
    }
    // The thread's own stack, for comparison.
    EXPECT_TRUE(ExceptionSansPoisonLaisse());
}

[[gnu::noinline]] int* AdresseLocaleFibre(int valeur)
{
    int locale = valeur;
    int* volatile adresse = &locale;
    return adresse;
}

// The sanitizer still finds a read through the address of a local whose
// function has returned, on a fiber's stack after it was suspended and
// resumed: the switches keep its checks, none is turned off.
TEST(Fiber, TheSanitizerStillSeesAReadAfterReturnInAFiber)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Fiber* f = nullptr;
            Fiber::start([&] {
                f = Fiber::current();
                int* p = AdresseLocaleFibre(42);
                Fiber::suspend();
                std::printf("%d\n", *p);
            });
            Fiber::resume(f);
        },
        "stack-use-after-return");
}
#endif

} // namespace fibre_essais
