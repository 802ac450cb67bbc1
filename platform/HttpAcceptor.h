// The HTTP server's acceptor (platform/HttpServer.cpp): takes the
// connections the system holds in the listening queue, decides what
// becomes of each at the bound of open connections, and leaves the queue
// alone a while when the system cannot give a connection. Not a public
// header: only the server includes it.
#pragma once

#include "platform/Admission.h"
#include "platform/HttpServer.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace platform {

// What the acceptor asks of the server it takes connections for.
class HttpAcceptorHost : public AdmissionPlaces {
public:
    // Closes an open connection at once, without an answer, and hands its
    // socket over (still open; -1 when it has none).
    virtual int takeOut(std::size_t index) = 0;
    // Tells the owner of an episode of callers turned away (see
    // HttpServer::onTurnedAway).
    virtual void turnedAway(HttpServer::TurnedAway why, std::uint64_t count, bool ended) = 0;
    // Makes an accepted socket an open connection, read when its bytes
    // arrive. Its coming, from which its pace runs (what its first read
    // takes counts as received then, see Pace): `waitedSince` for one given
    // its place from the waiting room, now when zero; `paced`: one that
    // showed its pace there (see Pace::beginPaced).
    virtual std::shared_ptr<HttpConnection> adopt(int fd, const sockaddr_storage& peer,
                                                  std::chrono::steady_clock::time_point waitedSince = {},
                                                  bool paced = false) = 0;
    // Reads what a connection just adopted holds already.
    virtual void read(HttpConnection& connection) = 0;

protected:
    ~HttpAcceptorHost() = default;
};

// Whether `bytes`, the beginning of what a connection sent, hold its
// first request whole (its header, and its body by its length or to its
// last chunk), or one the server refuses at once: parsed with the server's
// own parser (platform/HttpServer.cpp).
// `headerOnly`, when given, tells a request whole only by its header: one
// that asks leave to send its body ("Expect: 100-continue"), its body not
// all there. `length`, when given, tells the length of a request not whole
// in `bytes` whose header is, and declares its body's length: its header's
// bytes and its body's (0 otherwise).
bool requestWhole(std::string_view bytes, const HttpServerLimits& limits, bool* headerOnly = nullptr,
                  std::uint64_t* length = nullptr);

// Reads a socket's bytes (`flags`: recv's; MSG_PEEK looks at them), up to
// `size` into `buffer`, and when the newest of them came: the system's
// stamp (SO_TIMESTAMPNS, set on the listening socket in HttpServer::listen)
// turned into the steady clock from `now`, the time of the call; `now`
// when it gives none, or one not believed. What recv returns.
ssize_t receiveWithArrival(int fd, void* buffer, std::size_t size, int flags,
                           std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point& came);

// Before a connection is closed: what its client sent and nobody read,
// read and dropped, up to 64 KiB (closed on unread bytes, a connection is
// reset, and an answer the client has not read yet is lost with it).
void readOutBeforeClose(int fd);

class HttpAcceptor : private Admission::Actor {
public:
    HttpAcceptor(HttpAcceptorHost& host, const HttpServerLimits& limits);
    ~HttpAcceptor();
    HttpAcceptor(const HttpAcceptor&) = delete;
    HttpAcceptor& operator=(const HttpAcceptor&) = delete;

    // Takes the connections of a listening socket (its own from now on,
    // closed by stop()). At the stop, those waiting for a place, and the
    // sockets in `busy` (taken for the owner, who did not keep them, or
    // open connections whose requests it never took up), are told the
    // server is busy, counted as callers turned away at the stop; the
    // sockets in `answered` (their last answer sent, their sending side
    // shut down) linger on as the refused ones. Those lingering when the
    // acceptor goes (the event loop no longer runs them) linger out there,
    // within the time each has left.
    void start(int listener);
    void stop(const std::vector<int>& busy = {}, const std::vector<int>& answered = {});
    // Those lingering when the acceptor goes end by `end` at the latest
    // (see HttpServer::endBy).
    void lingerBy(std::chrono::steady_clock::time_point end) { lingerBy_ = end; }
    bool listening() const { return listener_ >= 0; }

    // Takes every connection the system holds, beyond the bound too (the
    // server stops listening: each is owed an answer), and those of the
    // waiting room whose requests are whole in their sockets; the room's
    // others are told the server is busy, counted as turned away at the
    // stop.
    void acceptAll();

    // The event loop's passes: one ended (its wake-up, `lookAsked` when its
    // wait began), and the next comes to its wait.
    void passEnded(std::chrono::steady_clock::time_point lookAsked);
    void passWaits();

    // A connection closed for its header's deadline, answered 408: counted
    // with the callers turned away.
    void timedOut() { turnedAway(timedOut_); }
    // An open connection closed, or lingering after its last answer: its
    // place is free, or may be. The room's requests whole by their length
    // take it at the loop's next turn, not at the room's next look.
    void placeCameFree();

    std::uint64_t refusedAccepts() const { return refusedAccepts_; }
    // The room's looks as a place comes free or falls due (see
    // lookWhenDue), counted: the timer behind them wakes the loop once for
    // each such moment, never again and again for a moment past.
    std::uint64_t dueLooks() const { return dueLooks_; }
    std::size_t waiting() const { return waiting_.size(); }
    std::size_t wholeWaiting() const;
    bool paused() const;
    // The waiting room's places (see RoomWithoutLimit in HttpAcceptor.cpp).
    std::size_t roomPlaces() const;

private:
    // What the admission policy acts on (see Admission::Actor).
    std::size_t openConnections() const override { return host_.openConnections(); }
    Place place(std::size_t index) const override { return host_.place(index); }
    Place placeAsRead(std::size_t index) const override { return host_.placeAsRead(index); }
    bool comesFree(std::size_t index) const override { return host_.comesFree(index); }
    void giveUp(const Admission::Victim& victim) override;
    void admit(const AdmissionEntry& entry) override;
    void turnAway(const AdmissionEntry& entry, HttpServer::TurnedAway why) override;
    bool lookAgain(std::size_t index) override;
    bool mayLinger() const override;

    // A newcomer at the bound, in the waiting room (see Admission):
    // watched until its first bytes come, then looked at with the room
    // until its request is whole in its socket, or at the pace; given a
    // place then, or answered 503.
    using Waiting = AdmissionEntry;
    // A connection beyond the bound, answered 503: its sending side shut
    // down, what its client sends read and dropped until it closes or
    // `until`.
    struct Refusal {
        int fd = -1;
        std::chrono::steady_clock::time_point until;
        std::uint64_t dropped = 0;
    };
    // Callers turned away of one kind in the episode under way.
    struct Episode {
        HttpServer::TurnedAway why;
        std::uint64_t count = 0;
        std::chrono::steady_clock::time_point last;
    };

    void accept();
    int acceptOne(sockaddr_storage& peer);
    void closeIdle(std::size_t index);
    void refuse(int fd, Episode& episode);
    void linger(int fd);
    // The sockets of the waiting room and the lingering ones, watched
    // together (see watchSockets_): what came to them.
    bool watchSocket(int fd, bool waiting);
    void socketsSignalled();
    void waitingSignalled(int fd);
    // `looked`: the bytes of a request seen whole by its length as it came
    // (0: not looked at yet).
    void wait(int fd, const sockaddr_storage& peer, std::size_t looked = 0);
    bool look(std::size_t index);
    void placeWaiting(bool byLengthOnly = false);
    // While a request of the room whole by its length waits for a place,
    // the room is looked at again as soon as a place falls behind its pace
    // or may be given up idle (see dueLook_).
    void lookWhenDue();
    // Out of the room's watch (not out of waiting_).
    void release(int fd);
    void leaveWaiting(std::size_t index);
    void drop(int fd);
    void endRefusal(std::deque<Refusal>::iterator it);
    void lingerEnded();
    // The lingering closes still under way end here, without the loop.
    void lingerOut();
    void watch();
    void turnedAway(Episode& episode);
    void endEpisodes(bool now);

    HttpAcceptorHost& host_;
    const HttpServerLimits& limits_;
    Admission admission_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Running while the listening socket is left alone after an accept the
    // system refused for want of resources (see AcceptPauseMs).
    std::unique_ptr<QTimer> pause_;
    std::uint64_t refusedAccepts_ = 0;
    // The refusals lingering, in the order of their ends (one time limit
    // for all).
    std::deque<Refusal> refusals_;
    // The sockets of the waiting room and the lingering refusals, watched
    // through one descriptor (epoll) and one notifier of the loop: the
    // loop's wait looks at one socket for all of them, and the loop keeps
    // no notifier of theirs (its table of notifiers, looked through at
    // every pass, would keep the size it had at the room's fullest). A
    // waiting socket is signalled when bytes come to it (edge-triggered:
    // its bytes wait unread), a lingering one while its client sends.
    int watchSockets_ = -1;
    std::unique_ptr<QSocketNotifier> watchNotifier_;
    std::vector<epoll_event> signalled_;
    std::unique_ptr<QTimer> lingerEnd_;
    // The end of every linger when the acceptor goes (see lingerBy).
    std::chrono::steady_clock::time_point lingerBy_ = std::chrono::steady_clock::time_point::max();
    // The waiting room, in the order of coming, and its looks.
    std::vector<Waiting> waiting_;
    // The newcomers that may wait for a place, or linger refused, at once
    // beyond the bound (see roomPlaces): read from the process's
    // descriptors at the start.
    std::size_t descriptorRoom_ = 0;
    std::unique_ptr<QTimer> waitingLook_;
    // The room's look as a place comes free or falls behind, while a
    // request whole by its length waits (see lookWhenDue): a caller that
    // lost its place has one at once, not up to WaitingLookMs later.
    std::unique_ptr<QTimer> dueLook_;
    // When the loop last began to wait (see passEnded): a moment past, and
    // what lay further back than a moment then still does (see
    // placeCameFree), without a look at the clock.
    std::chrono::steady_clock::time_point passAsked_;
    std::uint64_t dueLooks_ = 0;
    // The listening socket left alone until a refusal has ended: as many
    // linger as the bound allows open connections.
    bool held_ = false;
    Episode busy_{HttpServer::TurnedAway::Busy, 0, {}}, resources_{HttpServer::TurnedAway::Resources, 0, {}},
        madeRoom_{HttpServer::TurnedAway::MadeRoom, 0, {}}, stopped_{HttpServer::TurnedAway::Stopped, 0, {}};
    Episode idle_{HttpServer::TurnedAway::Idle, 0, {}}, timedOut_{HttpServer::TurnedAway::TimedOut, 0, {}};
    Episode notWhole_{HttpServer::TurnedAway::NotWhole, 0, {}};
    std::unique_ptr<QTimer> episodeEnd_;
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
