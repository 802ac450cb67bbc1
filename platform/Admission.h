// Admission at the bound of open connections: who gets a place, who waits
// for one, who gives one up. Decided here from what the open connections
// and the waiting room hold, at a moment given by the caller: no socket, no
// timer, no look at the clock. The acceptor (platform/HttpAcceptor.cpp)
// watches the sockets and carries the decisions out; a test drives the same
// decisions on a clock of its own (tests/platform/Admission_test.cpp).
//
// The rules, as one policy:
//  1. Below the bound nobody waits: every newcomer has a place at once.
//  2. Whole requests keep at least half the places: connections whose
//     request is still arriving (reading a header or a body, not between
//     requests) share at most half of them (arrivingShare()). A request
//     whole by its length that finds every place taken, and more than half
//     of them held by requests still arriving, has the place of the last come
//     of them that showed they are below the pace, else of them all
//     (Admission::belowThePace); of those that came together, one due
//     behind its pace within 875 ms unless more comes, the soonest first
//     (with any so due whose part began over 1.125 s ago and brought
//     nothing after its first read, wherever it came), then one whose
//     part brought less than a second of the pace and nothing after its
//     first read, then the last come. Each counts once its part began
//     250 ms ago or more: a connection just taken may be a caller's, and does not
//     count. A header that asks leave to send its body claims as a
//     request whole by its length; only what the server measured (bytes
//     received and when, when each part began) decides who gives way,
//     never what a client declares.
//  3. A place is given up first by a connection lingering after its answer,
//     then by one behind its pace or past its header's deadline, then by
//     one idle between requests for more than a moment; never by one
//     holding a complete request.
//  4. In the waiting room a request at the pace (each part bringing 512
//     bytes a second since the one before) goes first within the share
//     of requests still arriving (with that share taken, the place of one
//     of them behind its pace); then those whole by their length, then
//     those taken as whole at the look's size, then those whole by their
//     header alone, the first come first within each (one whole only by
//     its client's end, short of its length, ranks with those whole by
//     their length, but no place is given up for it over the share); a
//     request not whole takes only a place nobody whole waits for, within
//     the share.
//  5. Each waits a while: 2 s once whole (from the moment it became whole),
//     2 s once at the pace and up to 4 s more while it keeps it, 1 s while
//     not whole (1.125 s once it brought 512 bytes); then it is told 503.
#pragma once

#include "platform/HttpServer.h"

#include <sys/socket.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The pace a request keeps its place at by (see Pace, HttpAcceptor.cpp):
// 512 bytes a second, its first second free; what it sent ahead buys at
// most 2 s; over the last 4 s it must have kept the pace up to 125 ms
// before its last bytes.
namespace pace {
constexpr auto Initial = std::chrono::milliseconds(1000);
constexpr std::uint64_t StepBytes = 512;
constexpr auto Lead = 2 * Initial;
constexpr auto Window = 4 * Initial;
constexpr auto Slack = Initial / 8;
} // namespace pace

// The pace the part of a request being read (its header, or its body)
// keeps its place at by, at the bound of open connections (see
// platform/Admission.cpp, PaceInitial): kept by its connection as it reads.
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
    // `readAt`, when later than `now`: the bytes came then (the read's
    // stamp, see HttpConnection::Impl::readCame) and are counted `now` (a
    // connection's first read, counted at its coming: see
    // HttpConnection::Impl::paceNow). They buy their lead from `now`, and
    // are in the window, and in the times of the first and last bytes,
    // from when they came: bytes that came over a wait in the room
    // do not all leave the window four seconds after the coming, as the
    // part's first second stops being free.
    void received(std::uint64_t bytes, std::chrono::steady_clock::time_point now,
                  std::chrono::steady_clock::time_point readAt = {});
    // Behind its pace after this, unless more comes. Worked out when asked
    // (at the bound), not at every read.
    // When the part began (its first second behind it for a paced coming).
    std::chrono::steady_clock::time_point begun() const { return begun_; }
    // When the part's first bytes came (its first read), and its last;
    // the bytes that came after its first read (the epoch: none yet).
    std::chrono::steady_clock::time_point firstAt() const { return firstAt_; }
    std::chrono::steady_clock::time_point lastAt() const { return count_ > 0 ? slots_[newest_].last : begun_; }
    std::uint64_t afterFirst() const { return afterFirst_; }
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
    std::chrono::steady_clock::time_point firstAt_;
    std::uint64_t afterFirst_ = 0;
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

// How an open connection stands for the bound of open connections.
struct AdmissionPlace {
    // Reading a request's header or body, or waiting for the next request
    // on a kept-alive connection (otherwise: holding a complete request,
    // being answered, or lingering after its last answer).
    bool reading = false;
    // When it last made progress (see HttpConnection::Impl::progressAt).
    std::chrono::steady_clock::time_point progressAt;
    // Kept alive after an answer, nothing of its next request read nor
    // waiting in its socket.
    bool betweenRequests = false;
    // When the part of the request being read (its header, or its body)
    // falls behind its pace (see Pace).
    std::chrono::steady_clock::time_point paceDue;
    // Its last answer sent whole, its sending side shut down: what its
    // client sends is read and dropped until it closes.
    bool lingering = false;

    // When the part being read (its header, or its body) began (see
    // Pace::begun).
    std::chrono::steady_clock::time_point partBegan;
    // How that part's bytes came (see Pace::firstAt): its first read and
    // its last, the bytes after the first.
    std::chrono::steady_clock::time_point partFirstAt, partLastAt;
    std::uint64_t partAfterFirst = 0;

    // A request still arriving: its header or its body being read.
    bool arriving() const { return reading && !betweenRequests && !lingering; }
};

// The open connections as the policy sees them.
class AdmissionPlaces {
public:
    using Place = AdmissionPlace;
    virtual std::size_t openConnections() const = 0;
    virtual Place place(std::size_t index) const = 0;
    // The same, as far as its connection has read: what waits unread in its
    // socket not counted (no call to the system). Seen so, a place is never
    // further from giving itself up than it is: its unread bytes only count
    // toward its pace and its progress, and make a kept-alive connection's
    // next request begun. The policy asks it of every place, and place()
    // only of those that would give theirs up.
    virtual Place placeAsRead(std::size_t index) const { return place(index); }
    // Its place comes free once its answer is out (see
    // HttpServer::Impl::comesFree).
    virtual bool comesFree(std::size_t index) const = 0;

protected:
    ~AdmissionPlaces() = default;
};

// A newcomer waiting for a place, and what the looks at its socket found.
struct AdmissionEntry {
    int fd = -1;
    sockaddr_storage peer{};
    // Its coming.
    std::chrono::steady_clock::time_point since;
    // Whole in its socket: by its length (or to its last chunk), or taken as
    // whole at the look's size (`atPeek`), or whole only by its header
    // (`headerOnly`: it asks leave to send a body not all there), or only
    // by its client's end, short of its length (`cutShort`).
    bool whole = false, atPeek = false, headerOnly = false, cutShort = false;
    // Not whole, but its body has come at the pace (see Admission::looked);
    // `keeping`: its body keeps the pace so far, not shown for long enough.
    bool paced = false, keeping = false;
    // The bytes in its socket at the last look, and those of its body; its
    // body's at the first look that found bytes.
    std::size_t looked = 0, body = 0, firstBody = 0;
    // When a look first found bytes in its socket, when one last found
    // more, and when it was first found whole.
    std::chrono::steady_clock::time_point seenAt, grewAt, wholeAt;
};

// What a look at a waiting socket found.
struct AdmissionLook {
    std::size_t bytes = 0; // in the socket, up to the look's size
    std::size_t body = 0;  // past the end of the header (0: header not whole)
    bool byLength = false; // whole by its length, to its last chunk, or its client's end
    bool headerOnly = false;
    bool atPeek = false;   // not whole, the look's size reached
    bool cutShort = false; // whole only by its client's end, short of its length
    // When the newest of those bytes came (not known: the look's moment).
    std::chrono::steady_clock::time_point came{};
};

class Admission {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    // Why a place is given up.
    enum class GiveUp { Lingering, Behind, Idle, Share };
    struct Victim {
        std::size_t index = 0;
        GiveUp why = GiveUp::Behind;
        // It was between requests (kept alive, idle) when looked at.
        bool between = false;
    };
    // Who asks for a place: a request whole by its length (or by its header
    // alone, asking leave to send its body), one taken as whole at the
    // look's size, one at the pace, one of
    // the room not whole, or a newcomer whose request is not in its socket
    // yet (a caller's, a moment before its bytes: it may have a place given
    // up, and takes it within the share only once its request shows), or
    // one whole only by its client's end (`CutShort`: as a whole request,
    // but no place given up for it over the share).
    enum class Claim { Whole, Other, Paced, NotWhole, Newcomer, CutShort };

    // What the policy acts on: the acceptor, or a test's simulation.
    class Actor : public AdmissionPlaces {
    public:
        // Frees the place: moves a lingering connection out, tells one behind
        // its pace or over the share 503, closes an idle one. Its connection
        // leaves the open connections, the others keeping their order.
        virtual void giveUp(const Victim& victim) = 0;
        // The entry, out of the room, takes its place: its connection the
        // last of the open connections.
        virtual void admit(const AdmissionEntry& entry) = 0;
        // The entry, out of the room, is told 503 for this reason.
        virtual void turnAway(const AdmissionEntry& entry, HttpServer::TurnedAway why) = 0;
        // Looks at the socket of room entry `index` once more (a part read a
        // moment late): false when it is gone (removed from the room).
        virtual bool lookAgain(std::size_t index) = 0;
        // A lingering connection may be moved out of its place (the
        // lingering refusals are not all taken).
        virtual bool mayLinger() const = 0;

    protected:
        ~Actor() = default;
    };

    explicit Admission(const HttpServerLimits& limits) : limits_(limits) {}

    // --- The room's entries.
    // What a look found: whole or not, its body's pace, its wait.
    static void looked(AdmissionEntry& entry, const AdmissionLook& look, Time now);
    // At the pace now: it was at its last part, and that part came within
    // a second (and a moment) of now.
    static bool pacedAt(const AdmissionEntry& entry, Time now);
    // Whether its wait for a place is over.
    static bool waitOver(const AdmissionEntry& entry, Time now);
    // When its first second began: its first bytes, or its coming while
    // none came.
    static Time firstSecond(const AdmissionEntry& entry);
    // Placed, from when its pace runs, and whether it is kept as at the
    // pace (see Pace::beginPaced): one at the pace, or keeping it not yet
    // shown, from its last part seen; any other from its coming.
    static bool placedAtPace(const AdmissionEntry& entry) { return entry.paced || entry.keeping; }
    static Time placedFrom(const AdmissionEntry& entry) { return placedAtPace(entry) ? entry.grewAt : entry.since; }
    // Its order among those that may take a place (lower first): at the
    // pace -1, whole by its length 0, at the look's size 1, by its header 2.
    static int rank(const AdmissionEntry& entry, Time now);
    // Whether it may be of a rank below 3: one neither whole nor paced
    // (most of a room of slow clients) is passed over without asking its
    // rank.
    static bool mayRank(const AdmissionEntry& entry) { return entry.whole || entry.paced; }
    // Asked of every entry at every look: the clock is read only of those
    // paced.
    static bool ready(const AdmissionEntry& entry, Time now)
    {
        return entry.whole || (entry.paced && pacedAt(entry, now));
    }

    // --- The places.
    bool full(const AdmissionPlaces& places) const;
    // The places that requests still arriving may hold at once: half the
    // bound (rounded down).
    std::size_t arrivingShare() const;
    // Requests still arriving that hold a place: their part began a moment
    // ago at least (a connection just taken, its request perhaps whole and
    // unread in its socket, does not count yet).
    static std::size_t arriving(const AdmissionPlaces& places, Time now);
    static bool holdsShare(const AdmissionPlace& place, Time now);
    // A place's part has shown it is below the pace (see Admission::victim).
    static bool belowThePace(const AdmissionPlace& place, Time now);
    // The same from a part's figures: when it began, its first and last
    // bytes came, and what came after its first read.
    static bool belowThePace(Time began, Time firstAt, Time lastAt, std::uint64_t afterFirst, Time now);
    // The place to give up for a claim, if any (see the rules above).
    std::optional<Victim> victim(const AdmissionPlaces& places, Time now, Claim claim, bool mayLinger) const;
    // When the first place may be given up for a request whole by its
    // length (max: none but by its connection closing).
    Time due(const AdmissionPlaces& places, Time now, bool mayLinger) const;
    // Whether a place can come free at all (see HttpAcceptorHost::comesFree).
    static bool placeCanComeFree(const AdmissionPlaces& places);

    // --- Places kept a moment for a request whole by its length.
    // A place came free: kept a moment when it came free at the bound.
    // `openStill`: the open connections, the one that goes still counted.
    void cameFree(std::size_t openStill, Time now);
    Time fullAt() const { return fullAt_; }
    // A place free that is not kept: any newcomer may take it.
    bool placeFreeForAny(const AdmissionPlaces& places, Time now);

    // --- Decisions.
    // Whether a request of this claim has a place now: free, or given up
    // for it (carried out through the actor).
    bool grant(Actor& actor, Time now, Claim claim);
    // A whole request ahead of room entry `index` (in the order of rank).
    bool readyAhead(const std::vector<AdmissionEntry>& room, const AdmissionPlaces& places, std::size_t index,
                    Time now) const;
    // Room entry `index`, just looked at: placed if it may take a place now
    // and none goes before it.
    bool placeOne(std::vector<AdmissionEntry>& room, Actor& actor, std::size_t index, Time now);
    // Places the room's requests that may have a place, and tells those
    // whose wait is over (all, when none can come free). `byLengthOnly`:
    // only those at the pace and those whole by their length.
    void placeWaiting(std::vector<AdmissionEntry>& room, Actor& actor, Time now, bool byLengthOnly);
    // A newcomer: what becomes of it. The room's requests at the pace and
    // whole by their length are placed first (placeWaiting, byLengthOnly),
    // once for the newcomers taken together: a place come free since the
    // last look is theirs.
    enum class Arrival { Adopt, Wait, WaitWhole, Refuse };
    // `lookWhole`: the bytes of its request whole by its length in its
    // socket (0: not whole), asked only when needed. `roomFree`: the room
    // may take one more.
    Arrival arrive(const std::vector<AdmissionEntry>& room, Actor& actor, Time now,
                   const std::function<std::size_t()>& lookWhole, bool roomFree);

    Claim claimOf(const AdmissionEntry& entry, Time now) const;

    // --- When the room is looked at (the acceptor's timers, or a test's
    // clock): a look every moment while any waits (placeWaiting), and one
    // as soon as a place comes free or falls due for a request at the pace
    // or whole by its length.
    // A request of the room at the pace or whole by its length waits.
    static bool firstRankWaits(const std::vector<AdmissionEntry>& room, Time now);
    // A place came free (its connection closed, or lingers after its
    // answer; no longer counted open): kept a moment at the bound (see
    // cameFree). Whether the room's requests at the pace and whole by their
    // length are to be placed at once.
    bool placeCameFree(const std::vector<AdmissionEntry>& room, const AdmissionPlaces& places, Time now);
    // When they are to be placed next, as a place falls due (see due):
    // none when no look is wanted (a place is free, or none of them
    // waits); max when none can come free but by closing.
    std::optional<Time> nextLook(const std::vector<AdmissionEntry>& room, const AdmissionPlaces& places, Time now,
                                 bool mayLinger) const;
    // Newcomers are left in the system's listening queue: every place
    // taken, and the room (those waiting and the refused connections
    // lingering, `inRoom`) holding as many as it may (`roomPlaces`).
    bool leaveInQueue(const AdmissionPlaces& places, std::size_t inRoom, std::size_t roomPlaces) const
    {
        return full(places) && inRoom >= roomPlaces;
    }
    // A connection lingering after its answer may be moved out of its place
    // to linger beside the refused ones (`lingering` of them): as many
    // linger so as the bound allows open connections.
    bool mayLinger(std::size_t lingering) const
    {
        return lingering < static_cast<std::size_t>(std::max(limits_.maxConnections, 0));
    }

private:
    // The places held by requests still arriving, counted once for a call
    // (a newcomer, a room's socket, a look at the room: one moment) and
    // kept as the call gives places and has them given up; forgotten at the
    // next call (the places changed meanwhile without the policy).
    std::size_t arrivingNow(const AdmissionPlaces& places, Time now) const;
    void forget() const { arrivingCount_.reset(); }
    // A place given up, or given to the room's entry, through the actor: the
    // count kept by the place that left or came.
    void giveUpCounted(Actor& actor, const Victim& victim, Time now);
    void admitCounted(Actor& actor, const AdmissionEntry& entry, Time now);
    struct ShareHolder {
        // When its part began, and when it falls behind its pace unless
        // more comes (see AdmissionPlace::paceDue); how its bytes came.
        Time began, due, firstAt, lastAt;
        std::uint64_t afterFirst = 0;
        std::size_t index = 0;
        // How it stands at the decision, worked out only over the share.
        bool below = false;
        // Due within LeadOfThePace (Admission.cpp).
        bool shortLead = false;
        // Its part brought less than a second of the pace, all in its first
        // read: its lead short of PaceLead from the part's beginning.
        bool shortOfASecond = false;
        // Its part began over a second (and a moment) ago and brought
        // nothing after its first read: due within LeadOfThePace, it goes
        // with those come together, wherever it came (see lastCome).
        bool nothingSince = false;
    };
    // Which of the share's holders gives way over the share (see victim).
    static std::optional<std::size_t> lastCome(const std::vector<ShareHolder>& holders);
    bool claimShareOk(const AdmissionPlaces& places, Claim claim, Time now) const;

    const HttpServerLimits& limits_;
    // When the places free came free at the bound (every place taken
    // before), the last ones within placeKeptMs (no more than are free, the
    // oldest first): kept for requests whole by their length, a caller's
    // next connection say. Below the bound none is kept.
    std::deque<Time> keptFree_;
    // When a place last came free from a full server.
    Time fullAt_;
    mutable std::optional<std::size_t> arrivingCount_;
    // The room's order, kept from one look to the next.
    std::vector<std::pair<int, std::size_t>> order_, sorted_;
    // The share's holders, kept from one decision to the next.
    mutable std::vector<ShareHolder> holders_;
};

} // namespace platform
