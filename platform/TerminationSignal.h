// The service manager's stop: SIGTERM (and SIGINT, for a service run by hand
// in a terminal) caught through a self-pipe and delivered on the main
// thread by the event loop, never inside the signal handler.
//
// Needs a QCoreApplication (or QApplication) on the calling thread. While
// installed, the handler runs once per signal received, from the event
// loop of the thread that installed it.
#pragma once

#include <functional>

namespace platform {

class TerminationSignal {
public:
    // Installs the watcher (replacing a previous handler). False when the
    // pipe or the signal handlers cannot be set up.
    static bool install(std::function<void(int signal)> handler);
    // Restores the default signal actions and closes the pipe.
    static void uninstall();
    static bool installed();
    // A signal was received and its handler has not run yet (it runs at
    // the loop's next pass): a stop is on its way.
    static bool pending();
};

// Asks the application's event loop to end (queued: it ends once control
// returns to it). Does nothing without an application object.
void quitMainLoop();

// Tells systemd about the service's state (READY=1, STOPPING=1,
// STATUS=...) through $NOTIFY_SOCKET; does nothing when the program was not
// started by systemd. Returns true when the message was sent.
bool notifyServiceManager(const char* state);

} // namespace platform
