#include "platform/Fiber.h"

#include "platform/MessageLoop.h"

#include <QThread>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define QZ_FIBER_ASAN 1
#else
#define QZ_FIBER_ASAN 0
#endif

namespace platform {

// The fibers ended, with their stacks, kept for the next ones; the one that
// runs; how many live.
struct FiberPool {
    std::vector<Fiber*> free;
    Fiber* current = nullptr;
    int live = 0;
    // The fiber being started, for its entry (makecontext passes no pointer).
    Fiber* starting = nullptr;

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
            Fiber* f = free.back();
            free.pop_back();
#if QZ_FIBER_ASAN
            // What its last fiber's frames left poisoned is no longer theirs.
            ASAN_UNPOISON_MEMORY_REGION(stackBottom(f), Fiber::StackBytes);
#endif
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

    void give(Fiber* f)
    {
        f->body_ = nullptr;
        f->failure_ = nullptr;
        f->ended_ = false;
        f->previous_ = nullptr;
        if (free.size() < Fiber::PooledStacks) {
            free.push_back(f);
            return;
        }
        munmap(f->mapping_, Fiber::GuardBytes + Fiber::StackBytes);
        delete f;
    }

    static void* stackBottom(const Fiber* f) { return static_cast<char*>(f->mapping_) + Fiber::GuardBytes; }
};

bool Fiber::start(std::function<void()> body)
{
    FiberPool& pool = FiberPool::instance();
    Fiber* f = pool.take();
    f->body_ = std::move(body);
    if (getcontext(&f->context_) != 0) {
        pool.give(f);
        throw std::bad_alloc();
    }
    f->context_.uc_stack.ss_sp = FiberPool::stackBottom(f);
    f->context_.uc_stack.ss_size = StackBytes;
    f->context_.uc_link = nullptr; // the entry never returns: it switches back itself
    makecontext(&f->context_, &Fiber::entry, 0);
    ++pool.live;
    pool.starting = f;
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
#if QZ_FIBER_ASAN
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, FiberPool::stackBottom(fiber), StackBytes);
#endif
    swapcontext(&fiber->resumer_, &fiber->context_);
#if QZ_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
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
#if QZ_FIBER_ASAN
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, f->resumerBottom_, f->resumerSize_);
#endif
    f->suspended_ = true;
    swapcontext(&f->context_, &f->resumer_);
    f->suspended_ = false;
#if QZ_FIBER_ASAN
    // Resumed, perhaps from another stack than the one that started it.
    __sanitizer_finish_switch_fiber(fakeStack, &f->resumerBottom_, &f->resumerSize_);
#endif
}

void Fiber::entry()
{
    FiberPool& pool = FiberPool::instance();
    Fiber* f = pool.starting;
    pool.starting = nullptr;
#if QZ_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &f->resumerBottom_, &f->resumerSize_);
#endif
    try {
        f->body_();
    } catch (...) {
        f->failure_ = std::current_exception();
    }
    // What the body holds goes while its stack is still there.
    f->body_ = nullptr;
    f->ended_ = true;
#if QZ_FIBER_ASAN
    // No fake stack kept: this fiber's frames are gone for good.
    __sanitizer_start_switch_fiber(nullptr, f->resumerBottom_, f->resumerSize_);
#endif
    setcontext(&f->resumer_);
    std::abort(); // setcontext returns only on failure
}

bool FiberGroup::start(std::function<void()> body)
{
    return Fiber::start([this, body = std::move(body)] {
        Fiber* self = Fiber::current();
        fibers_.push_back(self);
        struct Out {
            std::vector<Fiber*>& fibers;
            Fiber* self;
            ~Out() { std::erase(fibers, self); }
        } out{fibers_, self};
        body();
    });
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
