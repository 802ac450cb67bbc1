// The program's message loop on Qt, with idle work.
//
// The program has one Qt application object, headless (QCoreApplication) or
// windowed (QApplication). createApplication() makes it after setting
// QT_NO_GLIB=1, so that Qt runs its UNIX event dispatcher: its aboutToBlock
// signal then fires exactly when no posted event is left, in every loop of
// the main thread (main, nested, modal). The idle handler runs there, so idle
// work costs nothing while the program waits and never spins the CPU.
//
//   platform::MessageLoop::createApplication(args, platform::ApplicationKind::Headless);
//   platform::MessageLoop::setIdleHandler([](bool mainLoop, bool& done) {
//       // mainLoop: this is the loop of run() itself, not a nested one.
//       // leave done = true to wait for the next event; set it false to be
//       // called again at once.
//   });
//   platform::MessageLoop::run();          // until quit()
//
// A synchronous wait (a request answered through the event loop):
//
//   bool ok = platform::MessageLoop::runUntil([&] { return answered; }, 5000);
//
// Idle work must never call processEvents itself. Everything here is for the
// main thread only.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace platform {

class Fiber;

enum class ApplicationKind { Headless, Windowed };

class MessageLoop {
public:
    // Sets QT_NO_GLIB=1 and creates the Qt application object of the given
    // kind with the given command line (program path first; copied). When an
    // application object exists already, it is kept as it is and false is
    // returned. A windowed application ends its main loop when its last
    // window closes.
    static bool createApplication(const std::vector<std::string>& commandLine, ApplicationKind kind);
    static bool applicationExists();
    static bool windowed();
    // Destroys the components (adoptComponent), then the application object
    // if createApplication made it.
    static void destroyApplication();

    // The handler run each time the queue becomes empty, in the main loop
    // (mainLoop true) and in nested loops (mainLoop false: runUntil, modal
    // dialogs). `done` comes in true; set it false to have the handler called
    // again at once rather than waiting for the next event. An exception out
    // of it goes to the exception handler and the loop goes on. Empty
    // function: no idle work.
    using IdleHandler = std::function<void(bool mainLoop, bool& done)>;
    static void setIdleHandler(IdleHandler handler);

    // Where exceptions that escape an event handler or the idle handler go
    // (the loop then goes on). The default writes "Exception : <message>"
    // on the standard error. Empty function: back to the default.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    static void setExceptionHandler(ExceptionHandler handler);
    // The handler in place (empty: the default), to put it back later.
    static ExceptionHandler exceptionHandler();
    static void handleException(std::exception_ptr e);

    // Runs the main loop until quit() is called. When the end was requested
    // before, only the pending events are processed. Needs an application
    // object; not re-entrant (use runUntil inside it). Once its loop ends
    // (without quit(): the last window closed), fibers suspended in a wait
    // go on to their end before it returns.
    static void run();
    // Asks every running loop to end (innermost first, as control returns to
    // each) and run() not to start. Stays set until resetQuit().
    static void quit();
    static bool quitRequested();
    static void resetQuit();

    // A nested loop: processes events, with idle work (mainLoop false), until
    // `condition` gives true (tested when the loop wakes up and each time the
    // queue becomes empty), `timeoutMs` milliseconds have passed (< 0: no
    // limit) or quit() is called. True when the condition was met. Code that
    // makes the condition true from outside an event can call wakeUp().
    static bool runUntil(const std::function<bool()>& condition, int timeoutMs);
    // The transport's synchronous waits, until `condition` gives true
    // (true), the application closes down or quit() is called (false).
    // In a fiber (platform/Fiber.h) that runs no loop of its own, the wait
    // suspends the fiber: control goes back to the loop that runs, whatever
    // window is open above it, and that loop goes on with the fiber once
    // the condition is met, or ends the wait unmet at quit(), at the
    // application's end or once the loop of run() is over. Fibers waiting
    // are gone on with in the order they began to wait.
    // Elsewhere, it handles the events of the loop that runs, waiting for
    // them: no loop of its own, what the events do happens at the level of
    // the code that waits, and a loop opened above it (a window) must end
    // before it can return.
    // Either way the condition is tested between passes, when the loop
    // wakes up and before it would sleep, so an answer handled in the
    // middle of a pass ends the wait at once rather than at the next event.
    static bool pumpUntil(const std::function<bool()>& condition);
    // Ends now, unmet, the wait `fiber` is suspended in (its pumpUntil gives
    // false) and goes on with it until it waits again or ends: for an owner
    // that goes while the fiber still works for it. False when the fiber
    // is suspended in no wait.
    static bool endWaitOf(Fiber* fiber);
    // Wakes the loop up so that it goes round once more.
    static void wakeUp();
    // Loops started through run() and runUntil that are running now (the
    // waits of pumpUntil are not loops).
    static int depth();

    // Frees `object` once no event handler can be under way in it: the next
    // time the outermost loop is about to wait, with no nested loop (runUntil,
    // a modal dialog's) and no wait of pumpUntil running or suspended. A handler that took
    // a screen off the window while it, or a handler below it, waits in a
    // loop or in a request goes on with the screen still there; hide the
    // object first if it must leave the screen at once. An object destroyed
    // in the meantime (with its parent, say) is not freed a second time.
    // destroyApplication frees those still waiting.
    static void releaseLater(QObject* object);

    // Windowed programs: objects (forms, data modules) owned by the
    // application, destroyed by destroyComponents() in reverse order of
    // adoption. The first widget adopted becomes the main window, shown by
    // showMainWindow() when showMainWindowOnRun is on.
    static void adoptComponent(QObject* component);
    static void destroyComponents();
    static QObject* mainWindow();
    static void setShowMainWindowOnRun(bool show);
    static void showMainWindow();
    // Hides the top-level windows that are not the main window.
    static void hidePopups();
    // The plain message display: a message box when windowed (modal), the
    // standard error otherwise. Text in UTF-8.
    static void showMessage(const std::string& utf8Text);

    // A command the operator gives (a button clicked, a menu item chosen, a
    // tab asked for, the window's close) runs under a Command: `again`
    // gives the same command once more, as the operator would.
    class Command {
    public:
        explicit Command(std::function<void()> again);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        friend class MessageLoop;
        std::function<void()> again_;
        int level_ = 0; // the loop level it was given at
        bool deferred_ = false;
    };
    // Decides whether a modal window may run its loop now. A loop run now
    // sits above whatever waits below it (a request waiting for its answer)
    // until the window closes; the gate refuses it by taking the command
    // that asked for the window (`again`, never empty) to give again later,
    // and returning false. With no command under way (a window the code
    // opens of itself) the gate is not asked; nor from an event handled
    // while the command's own code waits in pumpUntil (the data server's
    // message shown then): that window is not the command's, and is never
    // dropped.
    using ModalGate = std::function<bool(const std::function<void()>& again)>;
    static void setModalGate(ModalGate gate);
    // Asked by every modal window before its loop runs: false, the window
    // is not shown and its caller takes it as cancelled (the command is
    // given again once the gate allows). Once refused, every later window
    // of the same command is refused too, and the command given again once.
    // Once quit() was called, every window is refused, gate or not: its
    // loop would hold the program's end.
    static bool modalLoopAllowed();
    // Whether a wait of pumpUntil is under way below the code that runs, or
    // suspended in a fiber.
    static bool waitUnderWay();
    // Whether a wait of pumpUntil runs below the code that runs, on its
    // stack: a loop opened now (a window) holds that wait until it ends. A
    // wait suspended in a fiber is not below: nothing opened now holds it.
    static bool waitBelow();
    // Runs `action` from the loop (a timer due at once) once no wait of
    // pumpUntil is under way or suspended: the code that waited has gone on
    // from its wait (a new wait by then has it run again after that one).
    static void afterWaits(std::function<void()> action);
};

} // namespace platform
