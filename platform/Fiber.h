// Fibers: code that runs on a stack of its own, on the main thread, and can
// give control back in the middle of its work.
//
// A wait for the data server in a fiber does not nest a loop: the message
// loop's pumpUntil suspends the fiber, and the loop that runs (the main
// loop, or any window's above it) resumes it once its condition is met.
// So a window opened meanwhile holds nothing that waits in a fiber.
//
//   platform::Fiber::start([] {
//       ...   // synchronous code: its waits (pumpUntil) suspend the fiber
//   });      // back here at the first wait, or at its end
//
// A fiber started from a fiber has that one as its resumer until it first
// suspends; from then on, whoever resumes it is.
//
// Stacks: StackBytes of address space each, committed by the system only as
// they are touched, with GuardBytes of inaccessible pages below: a
// recursion that runs past its stack stops the process on a segmentation
// fault at the guard instead of writing over memory. The stacks of ended
// fibers are kept (up to PooledStacks) for the next ones, each with its
// context parked where its last body ended: a fiber started on it goes on
// from there, with no context to make and no system call for its stack.
// A switch saves and restores the registers a call keeps, and nothing else:
// no call to the system (the signal mask is the thread's, not a fiber's).
// Under AddressSanitizer every switch is announced to it, both sides, the
// first entry into a fiber and its last exit included, so its stack
// checks (use after return included) and the unpoisoning an exception
// needs hold on every stack.
//
// An exception that escapes a fiber's body never crosses into its resumer:
// it goes to MessageLoop::handleException once the fiber has ended.
// Main thread only.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace platform {

class Fiber {
public:
    // As much as the main thread's stack (the system's default limit): a
    // fiber runs what the main thread would, a call or the reading of a
    // whole base received from the data server. Committed only as touched:
    // the deepest call measured (a write with its request to the data
    // server, in the sanitizer build) touched 28 KiB.
    static constexpr std::size_t StackBytes = 8u << 20;
    static constexpr std::size_t GuardBytes = 64u << 10;
    static constexpr std::size_t PooledStacks = 4;

    // Runs `body` now on a fiber of its own, until it ends or suspends.
    // True when it ended (the fiber is gone); false: it is suspended, and
    // whoever resumes it (MessageLoop, for a wait) sees to it.
    static bool start(std::function<void()> body);
    // The fiber whose code runs now; null on the thread's own stack.
    static Fiber* current();
    // From within a fiber: back to the code that started or last resumed
    // it. Returns once the fiber is resumed.
    static void suspend();
    // In a fiber, with no loop begun on its stack since it was started or
    // last resumed (a window's): suspending it leaves no loop half run.
    static bool canSuspend();
    // Goes on with a suspended fiber until it suspends again (false) or
    // ends (true: the fiber is gone).
    static bool resume(Fiber* fiber);
    // Whether `fiber` waits to be resumed (false for one running, on the
    // current stack or below it).
    static bool suspended(const Fiber* fiber);
    // Fibers begun and not ended, suspended or running.
    static int count();

    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

private:
    Fiber() = default;
    ~Fiber() = default;
    // start(), the fiber counted in `group` (if any) until its body ends.
    static bool begin(std::function<void()>&& body, class FiberGroup* group);
    // Switches from the code that runs to `fiber`; back when it suspends or
    // ends (true).
    static bool switchTo(Fiber* fiber);

    void* context_ = nullptr; // the fiber's context, while it is not running
    void* resumer_ = nullptr; // its resumer's, while the fiber runs
    void* mapping_ = nullptr; // its stack, the guard included
    std::function<void()> body_;
    std::exception_ptr failure_;
    FiberGroup* group_ = nullptr;
    bool ended_ = false;
    bool suspended_ = false;
    // Its context waits in its entry for the next body (see FiberPool).
    bool parked_ = false;
    int loopLevel_ = 0;         // the thread's loop level when it was resumed
    Fiber* previous_ = nullptr; // the fiber that resumed it (null: none)
    // The resumer's stack, for the sanitizer's switch back.
    const void* resumerBottom_ = nullptr;
    std::size_t resumerSize_ = 0;
    friend struct FiberPool;
    friend class FiberGroup;
};

// The fibers an object starts for its own work (a call, a list asked of
// the data server). An owner that may go while one of them is suspended
// calls end() first thing in its destructor: their waits end unmet at once
// (MessageLoop::endWaitOf), and they go on to their end while all the
// owner holds is still there. Main thread only.
class FiberGroup {
public:
    FiberGroup() = default;
    ~FiberGroup() { end(); }
    FiberGroup(const FiberGroup&) = delete;
    FiberGroup& operator=(const FiberGroup&) = delete;

    // Fiber::start, the fiber counted in this group until it ends.
    bool start(std::function<void()> body);
    // Ends the waits of this group's fibers until none is left suspended.
    void end();
    bool empty() const { return fibers_.empty(); }

private:
    friend class Fiber;
    friend struct FiberPool;
    std::vector<Fiber*> fibers_;
};

} // namespace platform
