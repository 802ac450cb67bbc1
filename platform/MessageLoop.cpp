#include "platform/MessageLoop.h"

#include "platform/CatchingApplication.h"
#include "platform/Fiber.h"
#include "platform/WindowedToolkit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {

namespace {

struct Frame {
    QEventLoop* loop = nullptr;   // null: a wait of pumpUntil, with no loop of its own
    const std::function<bool()>* condition = nullptr;
    bool met = false;
    bool main = false;
    int level = 0;   // QThread::loopLevel() while this loop (or wait) runs
    Fiber* fiber = nullptr; // the stack it runs on (null: the thread's own)
};

// A fiber suspended in a wait of pumpUntil, until its condition is met.
struct Suspended {
    Fiber* fiber = nullptr;
    const std::function<bool()>* condition = nullptr;
    bool met = false;
};

struct State {
    // The command line handed to Qt, which keeps references to it.
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    // Made by createApplication; left to the end of the process unless
    // destroyApplication is called (Qt's own statics may be gone at exit).
    QCoreApplication* application = nullptr;
    bool windowed = false;

    QPointer<QAbstractEventDispatcher> hooked;
    QMetaObject::Connection aboutToBlock;
    QMetaObject::Connection awake;
    // Due at once: the next wait of the loop does not block, so the idle
    // work that asked for more runs again after the events that came.
    QPointer<QTimer> idleAgain;

    MessageLoop::IdleHandler idle;
    MessageLoop::ExceptionHandler exceptionHandler;
    std::vector<Frame*> frames;
    // The fibers suspended in a wait, in the order they began to wait.
    std::vector<Suspended*> suspended;
    // Once the loop of run() has ended: the suspended waits end unmet.
    bool loopEnded = false;
    bool quit = false;
    // Handed to releaseLater, freed once nothing is under way below.
    std::vector<QPointer<QObject>> released;

    std::vector<QPointer<QObject>> components;
    QPointer<QObject> mainWindow;
    bool showMainWindowOnRun = true;

    // The operator's commands under way, innermost last, each with the
    // number of loops and waits under way when it was given; and the gate
    // of the modal loops.
    std::vector<std::pair<MessageLoop::Command*, std::size_t>> commands;
    MessageLoop::ModalGate modalGate;
    // Run once no wait of pumpUntil is under way (afterWaits).
    std::vector<std::function<void()>> afterWaits;

    const WindowedToolkit* toolkit = nullptr;
    std::function<void()> toolkitLoader;
    bool toolkitLoaderRun = false;
};

State& state()
{
    static State s;
    return s;
}

// Tests the condition of the innermost wait; ends that wait when met. A
// wait of pumpUntil has no loop to end: the dispatcher is interrupted, so
// that the pass under way returns instead of sleeping, although nothing is
// left to wake it up (the event that met the condition was handled in this
// very pass).
bool checkInnermost()
{
    State& s = state();
    if (s.frames.empty())
        return false;
    Frame* f = s.frames.back();
    // A loop run by an event of the wait (a modal dialog) is none of the
    // wait's business: the wait is seen to when control comes back to it.
    // A loop of runUntil whose condition is met is asked to end once; the
    // dialog above it goes on with its idle work (the calls, the steps of
    // the connection) until it closes, and the loop below then ends.
    // A loop without a condition (run()'s) ends only when told: nothing to
    // check, at whatever level (the level is asked only when it counts).
    if (f->loop && !f->condition && !f->met)
        return false;
    const bool above = QThread::currentThread()->loopLevel() != f->level;
    if (!f->loop && above)
        return false;
    if (!f->condition || f->met)
        return f->met && !above;
    bool met = false;
    try {
        met = (*f->condition)();
    } catch (...) {
        MessageLoop::handleException(std::current_exception());
    }
    if (met) {
        f->met = true;
        if (f->loop)
            f->loop->exit(0);
        else if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QThread::currentThread()))
            d->interrupt();
    }
    return met && !above;
}

// The innermost frame that runs a loop of its own (the waits of pumpUntil
// run inside it).
const Frame* innermostLoop()
{
    const State& s = state();
    for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it)
        if ((*it)->loop)
            return *it;
    return nullptr;
}

// The level of the loop of run() (or of a runUntil of code outside any
// event) while it handles its events: a handler that runs at this level has
// no other handler below it, unless it waits in pumpUntil.
constexpr int OutermostLoopLevel = 1;

// Frees the objects handed to releaseLater when no handler can be under way
// below the code that runs: no wait of pumpUntil (a handler, or idle work,
// waits in a request), no loop nested in the outermost one (a handler waits
// in runUntil, a modal dialog, an in-place entry).
void freeReleased()
{
    State& s = state();
    if (s.released.empty())
        return;
    if (MessageLoop::waitUnderWay())
        return;
    if (QThread::currentThread()->loopLevel() > OutermostLoopLevel)
        return;
    std::vector<QPointer<QObject>> objects;
    objects.swap(s.released);
    // An object freed with one before it (its parent) is null by then.
    for (const QPointer<QObject>& o : objects)
        delete o.data();
    // Released by a destructor: one more pass frees them.
    if (!s.released.empty())
        MessageLoop::wakeUp();
}

void releaseAfterWaits();

// Goes on with the suspended fibers whose condition is met, in the order
// they began to wait; ends every wait unmet when the application closes
// down, the loop of run() has ended or quit() was called. A fiber resumed
// may end or suspend again, and meet the condition of another: the list
// is gone over until no fiber goes on.
void resumeSuspended()
{
    State& s = state();
    if (s.suspended.empty())
        return;
    // A fiber resumed here may run a loop (a window it opens): that loop
    // goes on with the others, as any loop does.
    const bool ending = QCoreApplication::closingDown() || s.quit || s.loopEnded;
    bool resumed = true;
    while (resumed) {
        resumed = false;
        for (std::size_t i = 0; i < s.suspended.size(); ++i) {
            Suspended* w = s.suspended[i];
            bool met = false;
            if (!ending) {
                try {
                    met = (*w->condition)();
                } catch (...) {
                    MessageLoop::handleException(std::current_exception());
                }
                if (!met)
                    continue;
            }
            w->met = met;
            s.suspended.erase(s.suspended.begin() + static_cast<std::ptrdiff_t>(i));
            Fiber::resume(w->fiber);
            resumed = true;
            break;
        }
    }
    releaseAfterWaits();
}

void onAboutToBlock()
{
    State& s = state();
    if (!s.suspended.empty())
        resumeSuspended();
    freeReleased();
    if (checkInnermost())
        return; // the loop ends; idle work runs in the loop that goes on
    if (!s.idle)
        return;
    const Frame* loop = innermostLoop();
    const bool mainLoop = loop && loop->main && QThread::currentThread()->loopLevel() == loop->level;
    bool done = true;
    try {
        // A copy: the handler may replace itself.
        MessageLoop::IdleHandler idle = s.idle;
        idle(mainLoop, done);
    } catch (...) {
        MessageLoop::handleException(std::current_exception());
    }
    // Idle work may have met the condition of the innermost wait.
    if (checkInnermost())
        return;
    if (!done) {
        // A timer due now rather than a wake-up of the dispatcher: the same
        // turn of the loop without writing and reading its event counter,
        // which a server answering a request per idle pass would pay for
        // each request.
        if (!s.idleAgain) {
            s.idleAgain = new QTimer(QCoreApplication::instance());
            s.idleAgain->setSingleShot(true);
            s.idleAgain->setInterval(0);
        }
        s.idleAgain->start();
    }
}

// Connects to the main thread's dispatcher (once per dispatcher).
void hook()
{
    State& s = state();
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()
                                                                     ? QCoreApplication::instance()->thread()
                                                                     : nullptr);
    if (!d || s.hooked == d)
        return;
    QObject::disconnect(s.aboutToBlock);
    QObject::disconnect(s.awake);
    s.aboutToBlock = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, &onAboutToBlock,
                                      Qt::DirectConnection);
    s.awake = QObject::connect(d, &QAbstractEventDispatcher::awake, d,
                               [] {
                                   if (!state().suspended.empty())
                                       resumeSuspended();
                                   checkInnermost();
                               },
                               Qt::DirectConnection);
    s.hooked = d;
}

struct FrameGuard {
    explicit FrameGuard(Frame* f) { state().frames.push_back(f); }
    ~FrameGuard() { state().frames.pop_back(); }
};

} // namespace

bool MessageLoop::createApplication(const std::vector<std::string>& commandLine, ApplicationKind kind)
{
    if (QCoreApplication::instance())
        return false;
    // The UNIX dispatcher: aboutToBlock then means "no posted event left".
    setenv("QT_NO_GLIB", "1", 1);
    // Each request grows the heap by a few pages and gives them back when
    // its objects go: the system's default of trimming the heap as soon as
    // 128 KiB lie free at its top made every request pay for shrinking
    // and growing the process's memory again. Keep up to 16 MiB.
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    State& s = state();
    s.arguments = commandLine;
    if (s.arguments.empty())
        s.arguments.emplace_back("ostral");
    s.argv.clear();
    for (std::string& a : s.arguments)
        s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    s.argc = static_cast<int>(s.arguments.size());
    s.windowed = kind == ApplicationKind::Windowed;
    if (s.windowed) {
        if (!s.toolkit && s.toolkitLoader && !s.toolkitLoaderRun) {
            s.toolkitLoaderRun = true;
            s.toolkitLoader();
        }
        if (!s.toolkit) {
            s.windowed = false;
            return false;
        }
        s.application = s.toolkit->createApplication(s.argc, s.argv.data());
    } else {
        s.application = new CatchingApplication<QCoreApplication>(s.argc, s.argv.data());
    }
    hook();
    return true;
}

bool MessageLoop::applicationExists()
{
    return QCoreApplication::instance() != nullptr;
}

bool MessageLoop::windowed()
{
    // By class name: the headless program links no widget library.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

void setWindowedToolkit(const WindowedToolkit* toolkit)
{
    state().toolkit = toolkit;
}

const WindowedToolkit* windowedToolkit()
{
    return state().toolkit;
}

void setWindowedToolkitLoader(std::function<void()> loader)
{
    State& s = state();
    s.toolkitLoader = std::move(loader);
    s.toolkitLoaderRun = false;
}

void MessageLoop::destroyApplication()
{
    State& s = state();
    // Nothing will resume them now: their waits end unmet.
    s.loopEnded = true;
    resumeSuspended();
    s.loopEnded = false;
    // Before the components: released screens use the windows they left.
    std::vector<QPointer<QObject>> released;
    released.swap(s.released);
    for (const QPointer<QObject>& o : released)
        delete o.data();
    destroyComponents();
    if (!s.application)
        return;
    QObject::disconnect(s.aboutToBlock);
    QObject::disconnect(s.awake);
    s.hooked = nullptr;
    delete s.application;
    s.application = nullptr;
    s.windowed = false;
}

void MessageLoop::setIdleHandler(IdleHandler handler)
{
    state().idle = std::move(handler);
    if (QCoreApplication::instance())
        hook();
}

void MessageLoop::setExceptionHandler(ExceptionHandler handler)
{
    state().exceptionHandler = std::move(handler);
}

MessageLoop::ExceptionHandler MessageLoop::exceptionHandler()
{
    return state().exceptionHandler;
}

void MessageLoop::handleException(std::exception_ptr e)
{
    State& s = state();
    if (s.exceptionHandler) {
        try {
            ExceptionHandler h = s.exceptionHandler;
            h(e);
            return;
        } catch (...) {
            // A failing handler falls back to the default display.
        }
    }
    std::string message = "exception inconnue";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        message = x.what();
    } catch (...) {
    }
    std::fprintf(stderr, "Exception : %s\n", message.c_str());
    std::fflush(stderr);
}

void MessageLoop::run()
{
    State& s = state();
    if (!QCoreApplication::instance())
        return;
    hook();
    if (s.quit) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    Frame f;
    f.loop = &loop;
    f.main = true;
    f.level = QThread::currentThread()->loopLevel() + 1;
    {
        FrameGuard guard(&f);
        loop.exec();
    }
    // The calls suspended in a wait go on to their end, their waits as
    // they would have gone without a loop (until quit()); then whatever
    // still waits ends unmet.
    if (!s.suspended.empty() && !s.quit)
        pumpUntil([&s] { return s.suspended.empty(); });
    s.loopEnded = true;
    resumeSuspended();
    s.loopEnded = false;
}

void MessageLoop::quit()
{
    State& s = state();
    s.quit = true;
    for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it)
        if ((*it)->loop)
            (*it)->loop->exit(0);
    // A wait of pumpUntil sees the request when its pass returns.
    wakeUp();
}

bool MessageLoop::quitRequested()
{
    return state().quit;
}

void MessageLoop::resetQuit()
{
    state().quit = false;
}

bool MessageLoop::runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    State& s = state();
    if (!QCoreApplication::instance())
        return false;
    hook();
    try {
        if (condition())
            return true;
    } catch (...) {
        handleException(std::current_exception());
    }
    if (s.quit)
        return false;
    QEventLoop loop;
    Frame f;
    f.loop = &loop;
    f.condition = &condition;
    f.level = QThread::currentThread()->loopLevel() + 1;
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        timer.start(timeoutMs);
    }
    FrameGuard guard(&f);
    loop.exec();
    return f.met;
}

namespace {

// Hands what waited for the waits of pumpUntil to the loop once none is
// under way.
void releaseAfterWaits()
{
    State& s = state();
    if (s.afterWaits.empty() || MessageLoop::waitUnderWay() || !QCoreApplication::instance())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(s.afterWaits);
    for (std::function<void()>& action : actions)
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

} // namespace

bool MessageLoop::pumpUntil(const std::function<bool()>& condition)
{
    if (!QCoreApplication::instance())
        return false;
    State& s = state();
    hook();
    // In a fiber that runs no loop of its own: the fiber waits suspended,
    // and the loop that runs goes on with it once the condition is met.
    Fiber* fiber = Fiber::current();
    if (fiber && Fiber::canSuspend() &&
        std::none_of(s.frames.begin(), s.frames.end(), [fiber](const Frame* f) { return f->fiber == fiber; })) {
        try {
            if (condition())
                return true;
        } catch (...) {
            handleException(std::current_exception());
        }
        if (QCoreApplication::closingDown() || s.quit || s.loopEnded)
            return false;
        Suspended w;
        w.fiber = fiber;
        w.condition = &condition;
        s.suspended.push_back(&w);
        Fiber::suspend();
        // Resumed: taken off the list by the loop that resumed it.
        return w.met;
    }
    struct Released {
        ~Released() { releaseAfterWaits(); }
    } released;
    Frame f;
    f.condition = &condition;
    f.level = QThread::currentThread()->loopLevel();
    f.fiber = fiber;
    FrameGuard guard(&f);
    for (;;) {
        if (!f.met) {
            try {
                f.met = condition();
            } catch (...) {
                handleException(std::current_exception());
            }
        }
        if (f.met)
            return true;
        if (QCoreApplication::closingDown() || state().quit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool MessageLoop::endWaitOf(Fiber* fiber)
{
    State& s = state();
    const auto it = std::find_if(s.suspended.begin(), s.suspended.end(),
                                 [fiber](const Suspended* w) { return w->fiber == fiber; });
    if (it == s.suspended.end())
        return false;
    Suspended* w = *it;
    s.suspended.erase(it);
    w->met = false;
    Fiber::resume(fiber);
    releaseAfterWaits();
    return true;
}

void MessageLoop::wakeUp()
{
    if (QCoreApplication::instance())
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
            d->wakeUp();
}

int MessageLoop::depth()
{
    const State& s = state();
    return static_cast<int>(std::count_if(s.frames.begin(), s.frames.end(), [](const Frame* f) { return f->loop; }));
}

void MessageLoop::releaseLater(QObject* object)
{
    State& s = state();
    if (!object)
        return;
    if (std::any_of(s.released.begin(), s.released.end(), [object](const QPointer<QObject>& o) { return o == object; }))
        return;
    // Entries of objects destroyed meanwhile go.
    std::erase_if(s.released, [](const QPointer<QObject>& o) { return o.isNull(); });
    s.released.emplace_back(object);
    if (QCoreApplication::instance()) {
        hook();
        // The loop may be about to wait with nothing to wake it: one more
        // pass, and the object goes then if nothing is under way.
        wakeUp();
    }
}

void MessageLoop::adoptComponent(QObject* component)
{
    State& s = state();
    if (!component)
        return;
    s.components.emplace_back(component);
    if (!s.mainWindow && component->isWidgetType())
        s.mainWindow = component;
}

void MessageLoop::destroyComponents()
{
    State& s = state();
    while (!s.components.empty()) {
        QPointer<QObject> c = s.components.back();
        s.components.pop_back();
        delete c.data();
    }
    s.mainWindow = nullptr;
}

QObject* MessageLoop::mainWindow()
{
    return state().mainWindow.data();
}

void MessageLoop::setShowMainWindowOnRun(bool show)
{
    state().showMainWindowOnRun = show;
}

void MessageLoop::showMainWindow()
{
    State& s = state();
    QObject* w = s.mainWindow.data();
    if (!w || !w->isWidgetType() || !s.showMainWindowOnRun || !s.toolkit)
        return;
    s.toolkit->showWindow(w);
}

void MessageLoop::hidePopups()
{
    State& s = state();
    if (windowed() && s.toolkit)
        s.toolkit->hideTopLevelWindowsBut(s.mainWindow.data());
}

void MessageLoop::showMessage(const std::string& utf8Text)
{
    State& s = state();
    if (windowed() && s.toolkit) {
        s.toolkit->showMessage(utf8Text);
        return;
    }
    std::fprintf(stderr, "%s\n", utf8Text.c_str());
    std::fflush(stderr);
}

MessageLoop::Command::Command(std::function<void()> again)
    : again_(std::move(again)), level_(QThread::currentThread()->loopLevel())
{
    State& s = state();
    s.commands.emplace_back(this, s.frames.size());
}

MessageLoop::Command::~Command()
{
    std::erase_if(state().commands, [this](const auto& c) { return c.first == this; });
}

void MessageLoop::setModalGate(ModalGate gate)
{
    state().modalGate = std::move(gate);
}

bool MessageLoop::modalLoopAllowed()
{
    State& s = state();
    // The program ends: a loop opened now would hold its end.
    if (s.quit)
        return false;
    if (s.commands.empty())
        return true;
    const auto [command, frames] = s.commands.back();
    // A loop began since the command did (a window it opened): what opens
    // a window from there is not the command.
    if (QThread::currentThread()->loopLevel() != command->level_)
        return true;
    // The command's own code waits in pumpUntil: what runs now is an event
    // handled by that wait (the data server's message shown, say), which
    // opens its window of itself. Refused, that window would be dropped,
    // and the command given again for it.
    if (std::any_of(s.frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames, s.frames.size())), s.frames.end(),
                    [](const Frame* f) { return !f->loop; }))
        return true;
    if (command->deferred_)
        return false;
    if (!s.modalGate || !command->again_)
        return true;
    // A copy: the gate may replace itself.
    const ModalGate gate = s.modalGate;
    if (gate(command->again_))
        return true;
    command->deferred_ = true;
    return false;
}

bool MessageLoop::waitUnderWay()
{
    const State& s = state();
    return !s.suspended.empty() ||
           std::any_of(s.frames.begin(), s.frames.end(), [](const Frame* f) { return !f->loop; });
}

bool MessageLoop::waitBelow()
{
    // A fiber suspends only with no frame of its own: every frame is on the
    // way from the outermost loop to the code that runs.
    const State& s = state();
    return std::any_of(s.frames.begin(), s.frames.end(), [](const Frame* f) { return !f->loop; });
}

void MessageLoop::afterWaits(std::function<void()> action)
{
    if (!action)
        return;
    state().afterWaits.push_back(std::move(action));
    releaseAfterWaits();
}

} // namespace platform
