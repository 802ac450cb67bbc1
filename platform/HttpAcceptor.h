// The HTTP server's acceptor (platform/HttpServer.cpp): takes the
// connections the system holds in the listening queue, decides what
// becomes of each at the bound of open connections, and leaves the queue
// alone a while when the system cannot give a connection. Not a public
// header: only the server includes it.
#pragma once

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
class HttpAcceptorHost {
public:
    // How an open connection stands for the bound of open connections.
    struct Place {
        // Reading a request's header or body, or waiting for the next
        // request on a kept-alive connection (otherwise: holding a complete
        // request, being answered, or lingering after its last answer).
        bool reading = false;
        // When it last made progress (see HttpConnection::Impl::progressAt).
        std::chrono::steady_clock::time_point progressAt;
        // Kept alive after an answer, nothing of its next request read nor
        // waiting in its socket.
        bool betweenRequests = false;
        // When the part of the request being read (its header, or its
        // body) falls behind its pace (see Pace).
        std::chrono::steady_clock::time_point paceDue;
        // Its last answer sent whole, its sending side shut down: what its
        // client sends is read and dropped until it closes.
        bool lingering = false;
    };

    virtual std::size_t openConnections() const = 0;
    virtual Place place(std::size_t index) const = 0;
    // The same, as far as its connection has read: what waits unread in its
    // socket not counted (no call to the system). Seen so, a place is never
    // further from giving itself up than it is: its unread bytes only count
    // toward its pace and its progress, and make a kept-alive connection's
    // next request begun. The acceptor asks it of every place, and place()
    // only of those that would give theirs up.
    virtual Place placeAsRead(std::size_t index) const { return place(index); }
    // Its place comes free once its answer is out: it is sending one,
    // whatever the answer says of the connection (once out, the connection
    // lingers, and leaves its place first of all, or waits idle for its
    // next request), or holds a complete request (taken up, or waiting for
    // its turn): answered, it closes or waits idle for its next request
    // and gives its place; unless the owner holds its requests (a base
    // read again), when only a client that keeps its connection counts.
    virtual bool comesFree(std::size_t index) const = 0;
    // Closes an open connection at once, without an answer, and hands its
    // socket over (still open; -1 when it has none).
    virtual int takeOut(std::size_t index) = 0;
    // Tells the owner of an episode of callers turned away (see
    // HttpServer::onTurnedAway).
    virtual void turnedAway(HttpServer::TurnedAway why, std::uint64_t count, bool ended) = 0;
    // Complete requests of open connections not answered yet: taken up (in
    // the owner's hands) or waiting for their address's turn.
    virtual bool requestsWaiting() const = 0;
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

// The pace the part of a request being read (its header, or its body)
// keeps its place at by, at the bound of open connections (see
// HttpAcceptor.cpp, PaceInitial): kept by its connection as it reads.
class Pace {
public:
    // The part begins: it has PaceInitial.
    void begin(std::chrono::steady_clock::time_point now);
    // The same for a connection that showed its pace in the waiting room
    // (HttpAcceptor, PacedPartsApart), its coming `at` its last part seen:
    // a part that begins then has its first second behind it (what comes
    // within that second buys its lead from its own time, not at most up
    // to PaceLead from the part's beginning as a burst's would).
    void beginPaced(std::chrono::steady_clock::time_point at);
    // Bytes of it received: PaceInitial more for every PaceStepBytes,
    // counted to the byte (each byte buys its exact share), but never more
    // than PaceLead ahead of `now` (within the part's first PaceInitial, of
    // its beginning); and over the last PaceWindow, the
    // bytes must keep the pace up to PaceSlack before the last of them.
    void received(std::uint64_t bytes, std::chrono::steady_clock::time_point now);
    // Behind its pace after this, unless more comes. Worked out when asked
    // (at the bound), not at every read.
    std::chrono::steady_clock::time_point due() const
    {
        if (windowAsked_) {
            windowAsked_ = false;
            due_ = std::min(due_, windowDue());
        }
        return due_;
    }

    // What came within the last PaceWindow, in slots of a fraction of it:
    // the bytes of a slot, and when its last one came.
    static constexpr std::size_t Slots = 17;

private:
    struct Slot {
        std::chrono::steady_clock::time_point last;
        std::uint64_t bytes = 0;
    };
    std::chrono::steady_clock::time_point windowDue() const;

    std::chrono::steady_clock::time_point begun_, lead_, pacedAt_;
    // Its lead; and once windowAsked_ is cleared, the window's due too.
    mutable std::chrono::steady_clock::time_point due_;
    Slot slots_[Slots];
    // Small, beside the flag: a connection's state holds a Pace (see
    // HttpConnection::Impl).
    std::uint8_t newest_ = 0, count_ = 0;
    static_assert(Slots <= UINT8_MAX);
    mutable bool windowAsked_ = false;
    bool paced_ = false; // see beginPaced
};

// Whether `bytes`, the beginning of what a connection sent, hold its
// first request whole (its header, and its body by its length or to its
// last chunk), or one the server refuses at once: parsed with the server's
// own parser (platform/HttpServer.cpp).
// `headerOnly`, when given, tells a request whole only by its header: one
// that asks leave to send its body ("Expect: 100-continue"), its body not
// all there.
bool requestWhole(std::string_view bytes, const HttpServerLimits& limits, bool* headerOnly = nullptr);

class HttpAcceptor {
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
    // The waiting room's places (see RoomMostPlaces).
    std::size_t roomPlaces() const;

private:
    // A newcomer at the bound, in the waiting room (see WaitForPlace):
    // watched until its first bytes come, then looked at with the room
    // until its request is whole in its socket (`whole`); given a place
    // then, or answered 503.
    struct Waiting {
        int fd = -1;
        sockaddr_storage peer{};
        std::chrono::steady_clock::time_point since;
        bool whole = false;
        // Whole only as far as the look sees (WaitingPeekBytes of a larger
        // request): it goes after those whole by their length.
        bool atPeek = false;
        // Whole only by its header (it asks leave to send its body, which
        // is not all there): it goes after those whose body is there.
        bool headerOnly = false;
        // The bytes in its socket at the last look: looked at again only
        // when more came (or its client closed its side).
        std::size_t looked = 0;
        // Not whole, but sent at the pace in parts (see PacedPartsApart): it
        // goes before every whole request, and waits as one.
        bool paced = false;
        // When a look first found bytes in its socket, and when one last
        // found more.
        std::chrono::steady_clock::time_point seenAt, grewAt;
    };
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
    bool makeRoom();
    void closeIdle(std::size_t index);
    // The order of the waiting room's whole requests (see placeWaiting).
    static int rank(const Waiting& w) { return w.paced ? -1 : w.headerOnly ? 2 : w.atPeek ? 1 : 0; }
    // Whether its wait for a place is over (see WaitForPlace, PacedPartsApart).
    static bool waitOver(const Waiting& w, std::chrono::steady_clock::time_point now);
    bool full() const;
    void refuse(int fd, Episode& episode);
    void linger(int fd);
    // The sockets of the waiting room and the lingering ones, watched
    // together (see watchSockets_): what came to them.
    bool watchSocket(int fd, bool waiting);
    void socketsSignalled();
    void waitingSignalled(int fd);
    bool placeCanComeFree() const;
    // `looked`: the bytes of a request seen whole by its length as it came
    // (0: not looked at yet).
    void wait(int fd, const sockaddr_storage& peer, std::size_t looked = 0);
    bool look(std::size_t index);
    void place(std::size_t index);
    void placeWaiting(bool byLengthOnly = false);
    // While a request of the room whole by its length waits for a place,
    // the room is looked at again as soon as a place falls behind its pace
    // or may be given up idle (see dueLook_).
    void lookWhenDue();
    bool wholeAhead(std::size_t index) const;
    // Whether a place is free that is not kept for a request whole by its
    // length (see keptFree_): any newcomer, or any request of the room, may
    // take it.
    bool placeFreeForAny();
    // Whether a place is free, or made, for a whole request of the room of
    // this rank (see rank).
    bool placeFor(int ranked);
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
    // When the places free came free at the bound (every place taken
    // before), the last ones within placeKeptMs (no more than are free, the
    // oldest first): kept for requests whole by their length, a caller's
    // next connection say. Below the bound none is kept.
    std::deque<std::chrono::steady_clock::time_point> keptFree_;
    // When a place last came free from a full server.
    std::chrono::steady_clock::time_point fullAt_;
    // When the loop last began to wait (see passEnded): a moment past, and
    // what lay further back than a moment then still does (see
    // placeCameFree), without a look at the clock.
    std::chrono::steady_clock::time_point passAsked_;
    std::uint64_t dueLooks_ = 0;
    // The places makeRoom finds past their time (how far) and idle past
    // their moment (since when), as far as their connections have read (the
    // lists' room kept from one newcomer to the next).
    std::vector<std::pair<std::chrono::steady_clock::duration, std::size_t>> behind_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> idles_;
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
