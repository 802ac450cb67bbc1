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

// The fibers ended, with their stacks, kept for the next ones (their
// contexts parked in entry(), waiting for a body); the one that runs; how
// many live.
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
};

bool Fiber::start(std::function<void()> body)
{
    return begin(std::move(body), nullptr);
}

bool Fiber::begin(std::function<void()>&& body, FiberGroup* group)
{
    FiberPool& pool = FiberPool::instance();
    Fiber* f = pool.take();
    if (!f->parked_) {
        if (getcontext(&f->context_) != 0) {
            pool.give(f);
            throw std::bad_alloc();
        }
        f->context_.uc_stack.ss_sp = FiberPool::stackBottom(f);
        f->context_.uc_stack.ss_size = StackBytes;
        f->context_.uc_link = nullptr; // the entry never returns: it switches back itself
        makecontext(&f->context_, &Fiber::entry, 0);
        pool.starting = f;
    }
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
#if QZ_FIBER_ASAN
        void* fakeStack = nullptr;
        __sanitizer_start_switch_fiber(&fakeStack, f->resumerBottom_, f->resumerSize_);
#endif
        swapcontext(&f->context_, &f->resumer_);
#if QZ_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fakeStack, &f->resumerBottom_, &f->resumerSize_);
#endif
    }
#if QZ_FIBER_ASAN
    // No fake stack kept: this fiber's frames are gone for good.
    __sanitizer_start_switch_fiber(nullptr, f->resumerBottom_, f->resumerSize_);
#endif
    setcontext(&f->resumer_);
    std::abort(); // setcontext returns only on failure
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
