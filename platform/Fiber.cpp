#include "platform/Fiber.h"

#include "platform/AddressSanitizer.h"
#include "platform/MessageLoop.h"

#include <QThread>

#include <boost/context/detail/fcontext.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if QZ_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {

namespace ctx = boost::context::detail;

namespace {

// The announcements of a switch to AddressSanitizer (nothing without it).
// Before the jump: the stack the code goes to, and where to keep the
// leaving side's stack of returned frames (null: the leaving side is gone
// for good, its frames with it).
inline void SwitchStarts([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                         [[maybe_unused]] std::size_t size)
{
#if QZ_ASAN
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

// After the jump, on the arriving side: its stack of returned frames back,
// and the stack it came from (for the switch back), when asked.
inline void SwitchEnds([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** fromBottom,
                       [[maybe_unused]] std::size_t* fromSize)
{
#if QZ_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, fromBottom, fromSize);
#endif
}

} // namespace

// The fibers ended, with their stacks, kept for the next ones (their
// contexts parked in entry(), waiting for a body); the one that runs; how
// many live.
struct FiberPool {
    std::vector<Fiber*> free;
    Fiber* current = nullptr;
    int live = 0;

    static FiberPool& instance()
    {
        static FiberPool pool;
        return pool;
    }

    ~FiberPool()
    {
        for (Fiber* f : free) {
            munmap(f->mapping_, Fiber::GuardBytes + Fiber::StackBytes);
            delete f;
        }
    }

    Fiber* take()
    {
        if (!free.empty()) {
            // Its last body's frames returned (or were unwound by an
            // exception, which the sanitizer unpoisons): the stack holds
            // entry()'s frame alone.
            Fiber* f = free.back();
            free.pop_back();
            return f;
        }
        const std::size_t bytes = Fiber::GuardBytes + Fiber::StackBytes;
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        // The guard below the stack (it grows down): past its end, a fault.
        if (mprotect(mapping, Fiber::GuardBytes, PROT_NONE) != 0) {
            munmap(mapping, bytes);
            throw std::bad_alloc();
        }
        Fiber* f = new Fiber;
        f->mapping_ = mapping;
        return f;
    }

    // Whether a fiber that ends now is kept, its context parked.
    bool keeps() const { return free.size() < Fiber::PooledStacks; }

    void give(Fiber* f)
    {
        f->body_ = nullptr;
        f->failure_ = nullptr;
        f->ended_ = false;
        f->previous_ = nullptr;
        if (f->parked_) {
            free.push_back(f);
            return;
        }
        munmap(f->mapping_, Fiber::GuardBytes + Fiber::StackBytes);
        delete f;
    }

    static void* stackBottom(const Fiber* f) { return static_cast<char*>(f->mapping_) + Fiber::GuardBytes; }

    // Where a new stack's context begins: `from` holds the resumer's
    // context and the fiber. Runs body after body while its stack is kept
    // (parked between them); never returns.
    static void entry(ctx::transfer_t from);
};

bool Fiber::start(std::function<void()> body)
{
    return begin(std::move(body), nullptr);
}

bool Fiber::begin(std::function<void()>&& body, FiberGroup* group)
{
    FiberPool& pool = FiberPool::instance();
    Fiber* f = pool.take();
    if (!f->parked_)
        f->context_ = ctx::make_fcontext(static_cast<char*>(FiberPool::stackBottom(f)) + StackBytes, StackBytes,
                                         &FiberPool::entry);
    f->body_ = std::move(body);
    f->group_ = group;
    if (group)
        group->fibers_.push_back(f);
    ++pool.live;
    return switchTo(f);
}

Fiber* Fiber::current()
{
    return FiberPool::instance().current;
}

bool Fiber::canSuspend()
{
    const Fiber* f = current();
    return f && QThread::currentThread()->loopLevel() == f->loopLevel_;
}

bool Fiber::suspended(const Fiber* fiber)
{
    return fiber && fiber->suspended_;
}

int Fiber::count()
{
    return FiberPool::instance().live;
}

bool Fiber::resume(Fiber* fiber)
{
    if (!fiber || !fiber->suspended_)
        return false;
    return switchTo(fiber);
}

bool Fiber::switchTo(Fiber* fiber)
{
    FiberPool& pool = FiberPool::instance();
    fiber->previous_ = pool.current;
    fiber->loopLevel_ = QThread::currentThread()->loopLevel();
    pool.current = fiber;
    void* fakeStack = nullptr;
    SwitchStarts(&fakeStack, FiberPool::stackBottom(fiber), StackBytes);
    // Back when the fiber suspends, parks or ends: its context as it left.
    fiber->context_ = ctx::jump_fcontext(fiber->context_, fiber).fctx;
    SwitchEnds(fakeStack, nullptr, nullptr);
    pool.current = fiber->previous_;
    if (!fiber->ended_)
        return false;
    std::exception_ptr failure = std::move(fiber->failure_);
    --pool.live;
    pool.give(fiber);
    if (failure)
        MessageLoop::handleException(failure);
    return true;
}

void Fiber::suspend()
{
    Fiber* f = current();
    if (!f)
        return;
    void* fakeStack = nullptr;
    SwitchStarts(&fakeStack, f->resumerBottom_, f->resumerSize_);
    f->suspended_ = true;
    // Resumed, perhaps from another stack than the one that started it.
    f->resumer_ = ctx::jump_fcontext(f->resumer_, nullptr).fctx;
    f->suspended_ = false;
    SwitchEnds(fakeStack, &f->resumerBottom_, &f->resumerSize_);
}

void FiberPool::entry(ctx::transfer_t from)
{
    FiberPool& pool = instance();
    Fiber* f = static_cast<Fiber*>(from.data);
    f->resumer_ = from.fctx;
    // The first entry: nothing kept of this stack yet.
    SwitchEnds(nullptr, &f->resumerBottom_, &f->resumerSize_);
    for (;;) {
        try {
            f->body_();
        } catch (...) {
            f->failure_ = std::current_exception();
        }
        if (f->group_) {
            std::erase(f->group_->fibers_, f);
            f->group_ = nullptr;
        }
        // What the body holds goes while its stack is still there.
        f->body_ = nullptr;
        f->ended_ = true;
        f->parked_ = pool.keeps();
        if (!f->parked_)
            break;
        // Parked: the next fiber started on this stack goes on from here.
        void* fakeStack = nullptr;
        SwitchStarts(&fakeStack, f->resumerBottom_, f->resumerSize_);
        f->resumer_ = ctx::jump_fcontext(f->resumer_, nullptr).fctx;
        SwitchEnds(fakeStack, &f->resumerBottom_, &f->resumerSize_);
    }
    // The last exit: no returned frames kept, this stack is gone for good
    // (its resumer unmaps it) and never jumped to again.
    SwitchStarts(nullptr, f->resumerBottom_, f->resumerSize_);
    ctx::jump_fcontext(f->resumer_, nullptr);
    std::abort();
}

bool FiberGroup::start(std::function<void()> body)
{
    return Fiber::begin(std::move(body), this);
}

void FiberGroup::end()
{
    // Each fiber may wait again once its wait has ended: ended again, until
    // it is over or waits in nothing that can be ended.
    bool ended = true;
    while (ended) {
        ended = false;
        const std::vector<Fiber*> fibers = fibers_;
        for (Fiber* f : fibers)
            if (std::find(fibers_.begin(), fibers_.end(), f) != fibers_.end() && MessageLoop::endWaitOf(f))
                ended = true;
    }
}

} // namespace platform
