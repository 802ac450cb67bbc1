// The HTTP server's acceptor (platform/HttpServer.cpp): takes the
// connections the system holds in the listening queue, decides what
// becomes of each at the bound of open connections, and leaves the queue
// alone a while when the system cannot give a connection. Not a public
// header: only the server includes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class QSocketNotifier;
class QTimer;
struct sockaddr_storage;

namespace platform {

class HttpConnection;
struct HttpServerLimits;

// What the acceptor asks of the server it takes connections for.
class HttpAcceptorHost {
public:
    // How an open connection stands for the bound of open connections.
    enum class Standing {
        Lingering, // after its last answer, reading and dropping what comes
        Reading,   // reading a request's header or body
        Holding,   // holding a complete request: being answered or waiting for its turn
    };
    struct Place {
        Standing standing = Standing::Holding;
        // When it last made progress, in the server's order of events.
        std::uint64_t waitingSince = 0;
    };

    virtual std::size_t openConnections() const = 0;
    virtual Place place(std::size_t index) const = 0;
    // Closes an open connection at once, without an answer.
    virtual void pushOut(std::size_t index) = 0;
    // The server's order of events (see Place::waitingSince): its last.
    virtual std::uint64_t lastEvent() const = 0;
    // Complete requests of open connections not answered yet: taken up (in
    // the owner's hands) or waiting for their address's turn.
    virtual bool requestsWaiting() const = 0;
    // Makes an accepted socket an open connection, read when its bytes
    // arrive.
    virtual std::shared_ptr<HttpConnection> adopt(int fd, const sockaddr_storage& peer) = 0;
    // Reads what a connection just adopted holds already.
    virtual void read(HttpConnection& connection) = 0;

protected:
    ~HttpAcceptorHost() = default;
};

class HttpAcceptor {
public:
    HttpAcceptor(HttpAcceptorHost& host, const HttpServerLimits& limits);
    ~HttpAcceptor();
    HttpAcceptor(const HttpAcceptor&) = delete;
    HttpAcceptor& operator=(const HttpAcceptor&) = delete;

    // Takes the connections of a listening socket (its own from now on,
    // closed by stop()).
    void start(int listener);
    void stop();
    bool listening() const { return listener_ >= 0; }

    // Takes every connection the system holds, beyond the bound too (the
    // server stops listening: each is owed an answer).
    void acceptAll();

    // The event loop's passes: one ended (its wake-up, `lookAsked` when its
    // wait began), and the next comes to its wait.
    void passEnded(std::chrono::steady_clock::time_point lookAsked);
    void passWaits();

    std::uint64_t refusedAccepts() const { return refusedAccepts_; }
    bool paused() const;

private:
    void accept();
    int acceptOne(sockaddr_storage& peer);
    bool makeRoom(std::uint64_t takenAfter);

    HttpAcceptorHost& host_;
    const HttpServerLimits& limits_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Running while the listening socket is left alone after an accept the
    // system refused for want of resources (see AcceptPauseMs).
    std::unique_ptr<QTimer> pause_;
    std::uint64_t refusedAccepts_ = 0;
    // When the listening queue was last seen empty (see EmptyLookInterval):
    // by a look, or by a pass of the loop that was not told of a connection.
    // Passes are counted from their wake-up: `waitedPass_` is the last one
    // that came to its wait (at lookAsked, its idle work done),
    // `listenerPass_` the last one told of a connection; `passLevel_` the
    // loop level of the pass under way.
    std::chrono::steady_clock::time_point emptyLook_;
    std::chrono::steady_clock::duration lookInterval_;
    std::uint64_t passes_ = 0, waitedPass_ = 0, listenerPass_ = 0;
    int passLevel_ = -1;
};

} // namespace platform
