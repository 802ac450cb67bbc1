// Timer and loop pumping for the socket layers of the client/server
// transport (keep-alive, presence, peer expiry, reply timeouts). Runs on the
// program's one event loop; no Qt type here.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class SocketTimer {
public:
    SocketTimer();
    ~SocketTimer();
    SocketTimer(const SocketTimer&) = delete;
    SocketTimer& operator=(const SocketTimer&) = delete;

    void setInterval(int milliseconds);
    int interval() const;
    void setSingleShot(bool singleShot);
    // Enabling (re)starts the count from now; disabling stops it.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    std::function<void()> onTimeout;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Handles the events of the running thread's loop once, waiting for at least
// one to arrive. Returns false when the application is closing down or the
// end of the message loop was asked (MessageLoop::quit). A wait for a
// condition (an answer) is MessageLoop::pumpUntil, not a call of this one
// per test of the condition: the pass that handles the event meeting the
// condition may go on to sleep until some other event comes.
bool pumpEventsOnce();

} // namespace platform
