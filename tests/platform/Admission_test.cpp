// Admission at the bound of open connections, as one policy, on a clock of
// the test's own: the clients of every shape the service meets (callers
// calling back to back, a storm of them, uploads at the pace, senders below
// it, bursts, holders, tricklers, senders at the pace that never finish)
// run against platform/Admission through a small simulation of the server
// and its waiting room, from one event to the next, driving the policy as
// the acceptor does. What a run shows does not depend on the machine: the
// same on a busy one as on a quiet one.
#include "platform/Admission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace admission_sim {

using namespace std::chrono_literals;
using platform::Admission;
using platform::AdmissionEntry;
using platform::AdmissionLook;
using platform::AdmissionPlace;
using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;
using Ms = std::chrono::milliseconds;

constexpr std::size_t Never = std::numeric_limits<std::size_t>::max();

// A place reading a request, its part as `pace` measured it.
AdmissionPlace readingPlace(const platform::Pace& pace, Time progressAt)
{
    AdmissionPlace p;
    p.reading = true;
    p.progressAt = progressAt;
    p.paceDue = pace.due();
    p.partBegan = pace.begun();
    p.partFirstAt = pace.firstAt();
    p.partLastAt = pace.lastAt();
    p.partAfterFirst = pace.afterFirst();
    return p;
}

// A kind of client: what it has sent `age` after connecting, the length of
// its request (whole at that many bytes; Never: never whole), its header's.
struct Shape {
    std::string name;
    std::function<std::size_t(Clock::duration age)> sent;
    std::size_t length = 0;
    std::size_t header = 200;
    Clock::duration serve = 2ms;  // its answer, once its request is whole
    Clock::duration reopen = 1ms; // its next connection after an answer or a 503
    // After an answer or a 503 its client keeps its connection this long
    // (slow to close, or still sending), at most the server's linger.
    Clock::duration linger = 0ms;
    // Kept alive: its next request on the same connection this long after
    // its answer (zero: it closes).
    Clock::duration keptAlive = 0ms;
    enum Kind { Caller, Upload, Crowd } kind = Crowd;
    bool once = false; // comes once: an upload
    bool expects = false; // its header asks leave to send its body
};

// A steady sender: the header and `first` body bytes at once, then `rate`
// bytes a second in parts `every` apart.
std::function<std::size_t(Clock::duration)> steady(std::size_t header, std::size_t first, std::size_t rate,
                                                    Clock::duration every = 1s)
{
    return [=](Clock::duration age) {
        const auto parts = static_cast<std::size_t>(age / every);
        return header + first + parts * static_cast<std::size_t>(rate * std::chrono::duration<double>(every).count());
    };
}

Shape caller()
{
    Shape s;
    s.name = "caller";
    s.kind = Shape::Caller;
    s.length = 300;
    s.header = 300;
    s.sent = [](Clock::duration) { return std::size_t{300}; };
    return s;
}

// In parts `every` apart (a quarter of a second, or a second), the first
// with the header.
Shape upload(std::size_t rate, std::size_t size, Clock::duration every = 250ms)
{
    Shape s;
    s.name = "upload " + std::to_string(rate) + " B/s";
    s.kind = Shape::Upload;
    s.once = true;
    s.header = 200;
    s.length = 200 + size;
    s.sent = steady(200, static_cast<std::size_t>(rate * std::chrono::duration<double>(every).count()), rate, every);
    return s;
}

// The shapes of the crowds beside the callers.
Shape crowd(const std::string& name)
{
    Shape s;
    s.name = name;
    if (name == "512, 512 more, a byte a second") {
        // A header declaring 100,000 bytes in the first 512, 512 more half a
        // second later, then a byte a second.
        s.header = 150;
        s.length = 150 + 100000;
        s.sent = [](Clock::duration age) -> std::size_t {
            if (age < 550ms)
                return 512;
            return 1024 + static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(age - 550ms).count());
        };
    } else if (name == "512, 512 more, then nothing") {
        s.header = 150;
        s.length = 150 + 100000;
        s.sent = [](Clock::duration age) -> std::size_t { return age < 550ms ? 512 : 1024; };
    } else if (name == "480 B/s, header in the first write") {
        s.header = 150;
        s.length = 150 + 100000;
        s.sent = steady(150, 480, 480);
    } else if (name == "600 B/s never finishing") {
        s.header = 150;
        s.length = 150 + 60'000'000;
        s.sent = steady(150, 600, 600);
    } else if (name == "burst then hold") {
        s.header = 150;
        s.length = 150 + 100000;
        s.sent = [](Clock::duration) -> std::size_t { return 8192; };
    } else if (name == "holding") {
        s.header = 150;
        s.length = 150 + 100;
        s.sent = [](Clock::duration) -> std::size_t { return 0; };
    } else if (name == "trickle after Expect") {
        s.header = 200; // whole by its header: it asks leave to send its body
        s.length = 200 + 100000;
        s.sent = [](Clock::duration age) {
            return 200 + static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(age).count());
        };
    } else if (name == "pace for a second, then stalls") {
        s.header = 150;
        s.length = 150 + 100000;
        s.sent = [](Clock::duration age) -> std::size_t {
            return age < 1s ? 150 + 512 + static_cast<std::size_t>(512 * std::chrono::duration<double>(age).count())
                            : 150 + 1024;
        };
    } else if (name == "storm") {
        s = caller();
        s.name = name;
        s.kind = Shape::Crowd;
    } else {
        ADD_FAILURE() << "no shape " << name;
    }
    return s;
}

struct Outcome {
    std::size_t answered = 0, refused = 0, pushedOut = 0, timedOut = 0;
    // Still in its place at the run's end, reading its request.
    std::size_t holding = 0;
    // Kept alive, closed between requests to make room.
    std::size_t closedIdle = 0;
};

// The server, its room and its clients, from one event to the next: a
// client connects, a part of its bytes comes, the room is looked at (every
// WaitingLook while any waits, at once as a place comes free, when a place
// falls due), a deadline passes, an answer goes out. Between two events
// nothing happens, and the clock jumps. Each event is carried out as the
// acceptor and the server carry it out (platform/HttpAcceptor.cpp), through
// the same decisions of the policy.
class Simulation : public Admission::Actor {
public:
    explicit Simulation(int bound) : admission_(limits_), share_(static_cast<std::size_t>(bound) / 2)
    {
        limits_.maxConnections = bound;
        limits_.waitingRoom = 0;
    }

    // Clients of a shape, connecting `at`, spread over `spread`.
    void add(const Shape& shape, std::size_t count, Clock::duration at = 0ms, Clock::duration spread = 0ms)
    {
        shapes_.push_back(shape);
        nextArrival_ = Time::min();
        for (std::size_t i = 0; i < count; ++i) {
            Client c;
            c.shape = shapes_.size() - 1;
            c.next = start_ + at + (count > 1 ? spread * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count) : 0ms);
            c.nextTicks = ticks(c.next);
            clients_.push_back(c);
        }
    }

    void run(Clock::duration length)
    {
        const Time end = start_ + length;
        chart(std::max(end - start_, chartedFor));
        while (now_ < end) {
            accept();
            signals();
            timers();
            reads();
            answers();
            closes();
            dueLook(); // a place came free meanwhile: the loop's next pass
            now_ = nextEvent(end);
        }
    }

    Outcome outcome(const std::string& shape) const
    {
        Outcome o;
        for (const Client& c : clients_)
            if (shapes_[c.shape].name == shape) {
                o.answered += c.outcome.answered;
                o.refused += c.outcome.refused;
                o.pushedOut += c.outcome.pushedOut;
                o.timedOut += c.outcome.timedOut;
                o.closedIdle += c.outcome.closedIdle;
            }
        for (const Conn* conn : open_)
            if (shapes_[clients_[conn->client].shape].name == shape && conn->phase == Conn::Reading)
                ++o.holding;
        return o;
    }
    const std::vector<std::string>& faults() const { return faults_; }
    // Requests still arriving as its clients count them (see arriving).
    std::size_t arrivingNow() const { return arriving(); }
    // Callers whose call waited in the room.
    std::size_t callersWaited() const { return callersWaited_; }
    // The most refused connections lingering at once, and the most
    // newcomers left in the system's queue at once.
    std::size_t mostLingering() const { return mostLingering_; }
    std::size_t mostLeftInQueue() const { return mostLeftInQueue_; }
    // Each connection taken into a place, in turn: its client's shape, and
    // when (from the run's start).
    std::vector<std::pair<std::string, Clock::duration>> placed() const
    {
        std::vector<std::pair<std::string, Clock::duration>> names;
        for (const auto& [shape, at] : placed_)
            names.emplace_back(shapes_[shape].name, at);
        return names;
    }

    // --- What the policy acts on.
    std::size_t openConnections() const override { return open_.size(); }
    AdmissionPlace place(std::size_t index) const override
    {
        const Conn& c = *open_[index];
        if (c.known)
            return *c.known;
        AdmissionPlace& p = c.known.emplace();
        p.reading = c.phase == Conn::Reading || c.phase == Conn::Idle;
        p.betweenRequests = c.phase == Conn::Idle;
        p.lingering = c.phase == Conn::Lingering;
        p.progressAt = c.progressAt;
        p.paceDue = c.pace.due();
        p.partBegan = c.pace.begun();
        p.partFirstAt = c.pace.firstAt();
        p.partLastAt = c.pace.lastAt();
        p.partAfterFirst = c.pace.afterFirst();
        return p;
    }
    bool comesFree(std::size_t index) const override { return open_[index]->phase == Conn::Serving; }
    void giveUp(const Admission::Victim& victim) override
    {
        const Conn c = *open_[victim.index];
        const Shape& shape = shapes_[clients_[c.client].shape];
        if (c.phase == Conn::Serving)
            faults_.push_back(at() + "a place holding a whole request was given up");
        // Counted over every place: only where a check or the trace reads it.
        const bool trace = std::getenv("QZ_SIM_TRACE") != nullptr;
        const std::size_t arrivingNow = victim.why == Admission::GiveUp::Share || trace ? arriving() : 0;
        if (victim.why == Admission::GiveUp::Share && arrivingNow <= share_)
            faults_.push_back(at() + "a request still arriving pushed out within its share (" +
                              std::to_string(arrivingNow) + " arriving)");
        if ((victim.why == Admission::GiveUp::Lingering) != (c.phase == Conn::Lingering))
            faults_.push_back(at() + "a place given up as lingering, or a lingering one as not");
        if ((victim.why == Admission::GiveUp::Idle) && c.phase != Conn::Idle)
            faults_.push_back(at() + "a place given up as idle that was not between requests");
        if (trace && shape.kind != Shape::Crowd)
            std::fprintf(stderr, "%s%s pushed out (%d): read %zu due %lld began %lld arriving %zu\n", at().c_str(),
                         shape.name.c_str(), static_cast<int>(victim.why), c.read,
                         static_cast<long long>(std::chrono::duration_cast<Ms>(c.pace.due() - start_).count()),
                         static_cast<long long>(std::chrono::duration_cast<Ms>(c.pace.begun() - start_).count()),
                         arrivingNow);
        close(victim.index);
        switch (c.phase) {
        case Conn::Lingering:
            // Moved out of its place, it lingers beside the refused ones.
            linger(c.client, c.lingerUntil);
            break;
        case Conn::Idle:
            // Nothing of its next request came: closed; its client opens
            // another for it.
            idleClosed(c);
            break;
        default:
            refuse(c.client, &Outcome::pushedOut);
        }
    }
    void admit(const AdmissionEntry& entry) override
    {
        release();
        adopt(static_cast<std::size_t>(entry.fd), Admission::placedFrom(entry), Admission::placedAtPace(entry));
        // Read at once, as the acceptor does (its bytes wait in its socket).
        Conn& conn = *open_.back();
        conn.readFrom = now_;
        read(conn);
        rewake(conn);
    }
    void turnAway(const AdmissionEntry& entry, platform::HttpServer::TurnedAway) override
    {
        const Client& client = clients_[static_cast<std::size_t>(entry.fd)];
        const Shape& shape = shapes_[client.shape];
        const bool trace = std::getenv("QZ_SIM_TRACE") != nullptr;
        const std::size_t arrivingNow = shape.kind == Shape::Caller || trace ? arriving() : 0;
        if (shape.kind == Shape::Caller && arrivingNow > share_)
            faults_.push_back(at() + "a caller told 503 while requests still arriving hold " +
                              std::to_string(arrivingNow) + " places");
        if (trace && shape.kind == Shape::Upload)
            std::fprintf(stderr, "%s%s refused: whole %d paced %d keeping %d looked %zu body %zu since %lld grew %lld arriving %zu open %zu room %zu\n",
                         at().c_str(), shape.name.c_str(), entry.whole, entry.paced, entry.keeping, entry.looked, entry.body,
                         (long long)std::chrono::duration_cast<Ms>(entry.since - start_).count(),
                         (long long)std::chrono::duration_cast<Ms>(entry.grewAt - start_).count(), arrivingNow, open_.size(), room_.size());
        release();
        refuse(static_cast<std::size_t>(entry.fd), &Outcome::refused);
    }
    bool lookAgain(std::size_t index) override
    {
        AdmissionEntry& e = room_[index];
        look(e, clients_[static_cast<std::size_t>(e.fd)], ticks(now_));
        return true;
    }
    bool mayLinger() const override { return admission_.mayLinger(refusals_.size()); }

    // While the service holds its calls, from and until these moments of
    // the run, nothing is answered.
    Clock::duration heldFrom{}, heldUntil{};
    // A look at a room's socket comes this long after the bytes (the loop
    // busy elsewhere); the room looks once more before a 503. The look
    // knows when the bytes came (the system's stamp) unless `stamps` is off.
    Clock::duration lookLate = 0ms;
    bool stamps = true;
    // What the clients send is charted this far at least: a run taken up
    // again in steps up to it (a chart made for a shorter run would end what
    // they send there).
    Clock::duration chartedFor{};
    // The waiting room and the refused connections lingering hold at most
    // this many together (the acceptor's, for a process that may open as
    // many descriptors as it likes).
    std::size_t roomPlaces = 1024;

private:
    struct Conn;
    struct Client {
        std::size_t shape = 0;
        Time next;               // its next connection (max: none)
        bool connected = false;  // in the room or open
        bool signalled = false;  // in the room, its bytes there as it came
        // In the room: when a look next finds more of its bytes (see
        // ticks: compared as numbers, the clock's types cost a call each
        // where the tests are built with the sanitizers).
        std::int64_t wake = Endless;
        std::int64_t nextTicks = 0; // ticks(next)
        Time since;              // its connection's coming
        std::int64_t sinceTicks = 0; // ticks(since)
        Outcome outcome;
        Conn* conn = nullptr;    // its place, while it holds one
    };
    struct Conn {
        std::size_t client = 0;
        // Reading a request; holding a whole one (answered in its turn);
        // kept alive between requests; lingering after its answer.
        enum Phase { Reading, Serving, Idle, Lingering } phase = Reading;
        platform::Pace pace;
        std::size_t read = 0;
        bool headerDone = false;
        // Its first bytes not read yet: they count at its coming.
        bool firstBytes = true;
        // When its request's bytes began to come (its client's connection,
        // or its next request on a kept-alive one); when its next request
        // comes (Idle) or its client closes (Lingering).
        Time request, until;
        Time progressAt, coming, readFrom;
        Time lingerUntil;
        std::uint64_t sinceProgress = 0;
        // When it next reads, passes its header's deadline, or its idle
        // wait or its linger ends (see rewake).
        std::int64_t wake = Endless;
        // Its place as the policy last asked it, until it reads or its
        // phase changes (the policy asks every place at every decision).
        mutable std::optional<AdmissionPlace> known;
        // Its request's span of counting toward the share (see arriving).
        std::int64_t countFrom = 0, countUntil = 0;
    };
    // A shape's bytes, a millisecond of age at a time over the run: what it
    // has sent, the next age at which that changes (-1: never), the age at
    // which it last changed.
    struct Chart {
        std::vector<std::size_t> bytes;
        std::vector<std::int64_t> next, from;
    };

    std::string at() const
    {
        return "at " + std::to_string(std::chrono::duration_cast<Ms>(now_ - start_).count()) + " ms: ";
    }

    void chart(Clock::duration length)
    {
        const auto last = static_cast<std::size_t>(std::chrono::duration_cast<Ms>(length).count());
        charts_.resize(shapes_.size());
        expects_.resize(shapes_.size());
        wholeAge_.resize(shapes_.size(), -1);
        for (std::size_t k = 0; k < shapes_.size(); ++k) {
            Chart& ch = charts_[k];
            if (ch.bytes.size() > last)
                continue;
            const Shape& s = shapes_[k];
            expects_[k] = s.name == "trickle after Expect" || s.expects;
            ch.bytes.resize(last + 1);
            ch.next.assign(last + 1, -1);
            ch.from.assign(last + 1, 0);
            for (std::size_t a = 0; a <= last; ++a)
                ch.bytes[a] = std::min(s.sent(Ms(a)), s.length);
            for (std::size_t a = last; a-- > 0;)
                ch.next[a] = ch.bytes[a + 1] != ch.bytes[a] ? static_cast<std::int64_t>(a + 1) : ch.next[a + 1];
            for (std::size_t a = 1; a <= last; ++a)
                ch.from[a] = ch.bytes[a] == ch.bytes[a - 1] ? ch.from[a - 1] : static_cast<std::int64_t>(a);
            // The age at which it has sent all of its request (-1: never).
            const auto all = std::find(ch.bytes.begin(), ch.bytes.end(), s.length);
            wholeAge_[k] = all == ch.bytes.end() ? -1 : all - ch.bytes.begin();
        }
    }
    std::size_t age(const Chart& ch, Time from, Time t) const
    {
        const auto a = std::chrono::duration_cast<Ms>(t - from).count();
        return std::min(static_cast<std::size_t>(std::max<std::int64_t>(a, 0)), ch.bytes.size() - 1);
    }
    // What a client's request has sent by `t`, its bytes coming from `from`.
    std::size_t sent(std::size_t shape, Time from, Time t) const
    {
        const Chart& ch = charts_[shape];
        return t < from ? 0 : ch.bytes[age(ch, from, t)];
    }
    std::size_t sent(const Client& c, Time t) const { return sent(c.shape, c.since, t); }
    // The same in ticks, for the room's looks (one at each of its parts):
    // the chart's millisecond of age, what was sent by then, when that
    // next changes (Endless: never) and when its newest bytes came.
    std::size_t ageTicks(const Chart& ch, std::int64_t from, std::int64_t t) const
    {
        const std::int64_t a = (t - from) / TicksPerMs;
        return std::min(static_cast<std::size_t>(std::max<std::int64_t>(a, 0)), ch.bytes.size() - 1);
    }
    std::size_t sentTicks(const Client& c, std::int64_t t) const
    {
        const Chart& ch = charts_[c.shape];
        return t < c.sinceTicks ? 0 : ch.bytes[ageTicks(ch, c.sinceTicks, t)];
    }
    std::int64_t changesTicks(const Client& c, std::int64_t t) const
    {
        const Chart& ch = charts_[c.shape];
        if (t < c.sinceTicks)
            return c.sinceTicks;
        const std::int64_t a = ch.next[ageTicks(ch, c.sinceTicks, t)];
        return a < 0 ? Endless : c.sinceTicks + a * TicksPerMs;
    }
    std::int64_t cameTicks(const Client& c, std::int64_t t) const
    {
        const Chart& ch = charts_[c.shape];
        return c.sinceTicks + ch.from[ageTicks(ch, c.sinceTicks, t)] * TicksPerMs;
    }
    // When what it has sent next changes after `t` (max: never).
    Time changes(std::size_t shape, Time from, Time t) const
    {
        const Chart& ch = charts_[shape];
        if (t < from)
            return from;
        const std::int64_t a = ch.next[age(ch, from, t)];
        return a < 0 ? Time::max() : from + Ms(a);
    }
    // When the newest of what it has sent by `t` came.
    Time came(std::size_t shape, Time from, Time t) const
    {
        const Chart& ch = charts_[shape];
        return from + Ms(ch.from[age(ch, from, t)]);
    }

    // Requests still arriving that hold a place, counted from the clients'
    // side: a client in a place that began sending its request ShareGrace
    // ago or more and had not sent all of it before now (what comes at this
    // very moment is not read yet), nor been answered. Each request's span
    // of counting is known from its shape's chart as it begins: counted in
    // whole ticks (see requestBegins).
    std::size_t arriving() const
    {
        const std::int64_t now = ticks(now_);
        std::size_t n = 0;
        for (const Conn* const* c = open_.data(), *const* end = c + open_.size(); c != end; ++c) {
            const Conn& conn = **c;
            if (conn.phase != Conn::Lingering && conn.phase != Conn::Idle && conn.countFrom <= now &&
                now <= conn.countUntil)
                ++n;
        }
        return n;
    }
    // Its request counts from ShareGrace after `request` up to the moment
    // its client has sent all of it (a clock that reaches it finds it sent
    // whole a moment before).
    void requestBegins(Conn& conn)
    {
        const std::int64_t whole = wholeAge_[clients_[conn.client].shape];
        const std::int64_t from = ticks(conn.request);
        conn.countFrom = from + Clock::duration(ShareGrace).count();
        conn.countUntil = whole < 0 ? Endless : from + whole * TicksPerMs;
    }

    static std::int64_t ticks(Time t) { return t == Time::max() ? Endless : t.time_since_epoch().count(); }
    Time nextEvent(Time end) const
    {
        const std::int64_t now = ticks(now_);
        std::int64_t next = ticks(end);
        const auto at = [&next, now](std::int64_t t) {
            if (t > now && t < next)
                next = t;
        };
        const std::int64_t soon = ticks(now_ + 1ms);
        if (!held_)
            at(std::max(ticks(nextArrival_), soon));
        for (const AdmissionEntry& e : room_)
            at(clients_[static_cast<std::size_t>(e.fd)].wake);
        for (const Conn* conn : open_)
            at(conn->wake);
        if (!queue_.empty())
            at(now_ >= start_ + heldFrom && now_ < start_ + heldUntil ? ticks(start_ + heldUntil) : soon);
        if (!refusals_.empty())
            at(ticks(refusals_.front()));
        if (roomLookAt_)
            at(ticks(*roomLookAt_));
        if (dueLookAt_)
            at(std::max(ticks(*dueLookAt_), soon));
        return Time{} + Clock::duration(next);
    }
    // When a look at a room's socket next finds more of its bytes.
    std::int64_t roomWake(const Client& c, std::int64_t now) const
    {
        const std::int64_t late = lookLate.count();
        const std::int64_t t = changesTicks(c, std::max(c.sinceTicks, now - late));
        return t == Endless ? Endless : t + late;
    }
    void rewake(Conn& conn) const
    {
        switch (conn.phase) {
        case Conn::Reading:
            conn.wake = ticks(conn.readFrom > now_ ? conn.readFrom
                                                   : changes(clients_[conn.client].shape, conn.request, now_));
            if (!conn.headerDone)
                conn.wake = std::min(conn.wake, ticks(conn.progressAt + Ms(limits_.headerTimeoutMs) + 1ms));
            break;
        case Conn::Idle:
        case Conn::Lingering:
            conn.wake = ticks(conn.until);
            break;
        case Conn::Serving:
            conn.wake = Endless;
            break;
        }
    }

    // --- The acceptor's part.
    // Newcomers, as the listening socket signals them.
    void accept()
    {
        if (held_ || nextArrival_ > now_)
            return;
        const std::int64_t now = ticks(now_);
        // From a client that turns with the clock: callers come neither
        // first nor last of a millisecond's newcomers.
        const std::size_t n = clients_.size();
        const auto turn = static_cast<std::size_t>(std::chrono::duration_cast<Ms>(now_ - start_).count()) + 1;
        const std::size_t from = n > 0 ? turn * 7919 % n : 0;
        // Those come since the last pass, and those left in the system's
        // queue before them: the queue's order, the first come first.
        std::vector<std::size_t>& due = due_;
        due.clear();
        for (std::size_t k = 0; k < n; ++k)
            if (const Client& c = clients_[(from + k) % n]; !c.connected && c.nextTicks <= now)
                due.push_back((from + k) % n);
        if (due.empty())
            return;
        std::stable_sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
            return clients_[a].nextTicks < clients_[b].nextTicks;
        });
        // The room's requests at the pace and whole by their length first:
        // a place come free since the last look is theirs.
        placeWaiting(true);
        for (const std::size_t i : due) {
            Client& c = clients_[i];
            if (admission_.leaveInQueue(*this, refusals_.size() + room_.size(), roomPlaces)) {
                // The rest wait in the system's queue until the room has
                // a place again.
                held_ = true;
                std::size_t left = 0;
                for (const Client& d : clients_)
                    left += !d.connected && d.next <= now_ ? 1 : 0;
                mostLeftInQueue_ = std::max(mostLeftInQueue_, left);
                break;
            }
            c.connected = true;
            c.since = now_;
            c.sinceTicks = ticks(now_);
            std::size_t looked = 0;
            const auto lookWhole = [&] {
                const std::size_t n = sent(c, now_);
                return looked = n >= shapes_[c.shape].length ? n : 0;
            };
            // By reference: the function holds no copy of it (none made on
            // the heap at every newcomer).
            const auto arrival = admission_.arrive(room_, *this, now_, std::ref(lookWhole),
                                                   refusals_.size() + room_.size() < roomPlaces);
            switch (arrival) {
            case Admission::Arrival::Adopt:
                adopt(i, now_, false);
                break;
            case Admission::Arrival::Wait:
            case Admission::Arrival::WaitWhole: {
                AdmissionEntry e;
                e.fd = static_cast<int>(i);
                e.since = e.wholeAt = now_;
                e.whole = arrival == Admission::Arrival::WaitWhole;
                e.looked = e.whole ? looked : 0;
                room_.push_back(e);
                if (!roomLookAt_)
                    roomLookAt_ = now_ + WaitingLook;
                callersWaited_ += shapes_[c.shape].kind == Shape::Caller ? 1 : 0;
                // What is in its socket is looked at now; its watch signals
                // it at the loop's next pass.
                if (!e.whole) {
                    look(room_.back(), c, now);
                    c.signalled = room_.back().looked > 0;
                }
                c.wake = roomWake(c, now);
                break;
            }
            case Admission::Arrival::Refuse:
                refuse(i, &Outcome::refused);
                break;
            }
        }
        std::int64_t soonest = Endless;
        for (const Client& c : clients_)
            if (!c.connected)
                soonest = std::min(soonest, c.nextTicks);
        nextArrival_ = soonest == Endless ? Time::max() : Time{} + Clock::duration(soonest);
        placeWaiting(true);
        if (!room_.empty() || dueLookAt_)
            lookWhenDue();
    }

    void look(AdmissionEntry& e, const Client& c, std::int64_t t)
    {
        const Shape& s = shapes_[c.shape];
        const std::size_t all = sentTicks(c, t), n = std::min(all, std::size_t{64 * 1024});
        if (n == e.looked && !(e.whole && (e.headerOnly || e.atPeek)))
            return;
        AdmissionLook l;
        l.bytes = n;
        l.body = n > s.header ? n - s.header : 0;
        const bool expects = expects_[c.shape];
        // Whole by its length at any size (the socket's count beyond the look).
        l.byLength = all >= s.length || (expects && n >= s.header);
        l.headerOnly = expects && all < s.length;
        l.atPeek = !l.byLength && n == 64 * 1024;
        if (stamps)
            l.came = Time{} + Clock::duration(cameTicks(c, t));
        if (e.whole && !e.headerOnly && !e.atPeek)
            return;
        Admission::looked(e, l, now_);
    }

    // The room's sockets their bytes came to: looked at, each placed if it
    // may take a place now.
    void signals()
    {
        const std::int64_t now = ticks(now_);
        bool asked = false; // the look as a place falls due set since the last change
        for (std::size_t i = 0; i < room_.size();) {
            AdmissionEntry& e = room_[i];
            Client& c = clients_[static_cast<std::size_t>(e.fd)];
            if (c.wake > now && !c.signalled) {
                ++i;
                continue;
            }
            const std::int64_t seenUpTo = std::max(c.sinceTicks, now - lookLate.count());
            const bool came = !(e.whole && !e.headerOnly && !e.atPeek) && sentTicks(c, seenUpTo) != e.looked;
            const bool signalled = std::exchange(c.signalled, false);
            c.wake = roomWake(c, now);
            if (!came && !signalled) {
                ++i;
                continue;
            }
            const bool wasReady = Admission::ready(e, now_);
            if (came)
                look(e, c, seenUpTo);
            if (admission_.placeOne(room_, *this, i, now_)) {
                asked = false;
                continue;
            }
            // As the acceptor, the look as a place falls due is set again
            // after each; one that left a request neither ready nor ready
            // before changes nothing it is set from: set once for a run of
            // them (the same moment), as many as a millisecond brings.
            if (!asked || wasReady || Admission::ready(e, now_)) {
                lookWhenDue();
                asked = true;
            }
            ++i;
        }
    }

    // The room's look every WaitingLook while any waits; the look as a
    // place falls due.
    void timers()
    {
        if (roomLookAt_ && *roomLookAt_ <= now_) {
            *roomLookAt_ += WaitingLook;
            placeWaiting(false);
        }
        dueLook();
    }
    void dueLook()
    {
        if (!dueLookAt_ || *dueLookAt_ > now_)
            return;
        dueLookAt_.reset();
        dueLookNow_ = false;
        placeWaiting(true);
        lookWhenDue();
    }
    void placeWaiting(bool byLengthOnly)
    {
        if (room_.empty())
            return;
        admission_.placeWaiting(room_, *this, now_, byLengthOnly);
        if (room_.empty())
            roomLookAt_.reset(), dueLookAt_.reset();
        if (!byLengthOnly)
            lookWhenDue();
    }
    void lookWhenDue()
    {
        const auto due = admission_.nextLook(room_, *this, now_, mayLinger());
        if (!due) {
            if (dueLookAt_ && !dueLookNow_)
                dueLookAt_.reset();
            return;
        }
        if (*due == Time::max())
            return;
        // Past its due by a moment (the policy takes only a place past it).
        const auto in = std::chrono::ceil<Ms>(*due - now_).count() + 1;
        if (!dueLookNow_)
            dueLookAt_ = now_ + Ms(std::max<std::int64_t>(in, 1));
    }
    void placeCameFree()
    {
        if (admission_.placeCameFree(room_, *this, now_)) {
            dueLookAt_ = now_;
            dueLookNow_ = true;
        }
    }
    // Out of the room: newcomers are taken again.
    void release()
    {
        if (room_.empty())
            roomLookAt_.reset(), dueLookAt_.reset();
        held_ = false;
    }
    // Told 503; its connection lingers while its client keeps it.
    void refuse(std::size_t client, std::size_t Outcome::*what)
    {
        const Shape& s = shapes_[clients_[client].shape];
        if (s.linger > 0ms)
            linger(client, now_ + s.linger);
        end(client, what);
    }
    void linger(std::size_t, Time until)
    {
        until = std::min(until, now_ + Ms(limits_.lingerMs));
        if (until <= now_)
            return;
        refusals_.insert(std::upper_bound(refusals_.begin(), refusals_.end(), until), until);
        mostLingering_ = std::max(mostLingering_, refusals_.size());
    }

    // --- The server's part.
    // The place at `index` closes (its client told 503, answered or gone).
    void close(std::size_t index)
    {
        Conn* const conn = open_[index];
        clients_[conn->client].conn = nullptr;
        spare_.push_back(conn);
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void adopt(std::size_t client, Time coming, bool paced)
    {
        Conn* spare = nullptr;
        if (spare_.empty()) {
            spare = &conns_.emplace_back();
        } else {
            spare = spare_.back();
            spare_.pop_back();
            *spare = Conn{};
        }
        Conn& conn = *spare;
        conn.client = client;
        conn.progressAt = now_;
        if (paced)
            conn.pace.beginPaced(coming);
        else
            conn.pace.begin(coming);
        conn.coming = coming;
        conn.request = clients_[client].since;
        requestBegins(conn);
        // Its first read at the loop's next turn (a connection taken alone
        // while other requests wait is read then): meanwhile its request,
        // whole or not, waits unread and its place reads as arriving.
        conn.readFrom = now_ + FirstReadLate;
        rewake(conn);
        open_.push_back(&conn);
        clients_[client].conn = &conn;
        placed_.emplace_back(clients_[client].shape, now_ - start_);
    }

    void read(Conn& conn)
    {
        const Client& c = clients_[conn.client];
        const Shape& s = shapes_[c.shape];
        const std::size_t n = sent(c.shape, conn.request, now_);
        if (n <= conn.read)
            return;
        conn.known.reset();
        // What its first read takes counts at its coming.
        const Time countedAt = conn.firstBytes ? conn.coming : now_;
        conn.firstBytes = false;
        const std::size_t before = conn.read;
        conn.read = n;
        conn.sinceProgress += n - before;
        if (conn.sinceProgress >= 1024 || (!conn.headerDone && n >= s.header)) {
            conn.progressAt = now_;
            conn.sinceProgress = 0;
        }
        if (!conn.headerDone && n >= s.header) {
            conn.headerDone = true;
            // The body's pace begins as the server's does: at the read that
            // ends the header (its coming, for a connection's first read).
            conn.pace.received(s.header - std::min(before, s.header), countedAt, now_);
            conn.pace.begin(countedAt);
            conn.pace.received(n - s.header, countedAt, now_);
        } else {
            conn.pace.received(n - before, countedAt, now_);
        }
        if (n >= s.length) {
            conn.phase = Conn::Serving;
            queue_.push_back(conn.client);
        }
    }

    void reads()
    {
        const std::int64_t now = ticks(now_);
        for (std::size_t i = 0; i < open_.size();) {
            Conn& conn = *open_[i];
            if (conn.wake > now || conn.phase == Conn::Lingering) {
                ++i;
                continue;
            }
            if (conn.phase == Conn::Idle && conn.until <= now_) {
                // Its next request begins: its header's pace from now.
                conn.known.reset();
                conn.phase = Conn::Reading;
                conn.request = conn.readFrom = now_;
                requestBegins(conn);
                conn.read = 0;
                conn.headerDone = false;
                conn.pace.begin(now_);
            }
            if (conn.phase == Conn::Reading && conn.readFrom <= now_) {
                read(conn);
                // The header's deadline: no progress for 5 s.
                if (!conn.headerDone && now_ - conn.progressAt > Ms(limits_.headerTimeoutMs)) {
                    const std::size_t client = conn.client;
                    close(i);
                    placeCameFree();
                    refuse(client, &Outcome::timedOut);
                    continue;
                }
            }
            rewake(conn);
            ++i;
        }
    }

    void answers()
    {
        // One thread answers the requests in their order: AnswersPerMs a
        // millisecond.
        if (now_ >= start_ + heldFrom && now_ < start_ + heldUntil)
            return; // the service held (a base read again): nothing answered
        for (std::size_t k = 0; k < AnswersPerMs && !queue_.empty(); ++k) {
            const std::size_t client = queue_.front();
            queue_.pop_front();
            Conn* const it = clients_[client].conn;
            if (!it || it->phase != Conn::Serving)
                continue;
            const Shape& s = shapes_[clients_[client].shape];
            ++clients_[client].outcome.answered;
            it->known.reset();
            if (s.keptAlive > 0ms) {
                // Kept alive: idle until its next request.
                it->phase = Conn::Idle;
                it->progressAt = now_;
                it->until = now_ + s.keptAlive;
                it->pace.begin(now_);
                rewake(*it);
                continue;
            }
            if (s.linger > 0ms) {
                // Its answer out, it lingers in its place until its client
                // closes.
                it->phase = Conn::Lingering;
                it->until = std::min(now_ + s.linger, now_ + Ms(limits_.lingerMs));
                it->lingerUntil = it->until;
                rewake(*it);
            } else {
                // Found by a walk over its pointers.
                Conn* const* const first = open_.data();
                Conn* const* at = first;
                while (*at != it)
                    ++at;
                close(static_cast<std::size_t>(at - first));
            }
            placeCameFree();
            next(client);
        }
    }

    // Lingering connections whose clients closed, or whose time is up.
    void closes()
    {
        while (!refusals_.empty() && refusals_.front() <= now_) {
            refusals_.pop_front();
            held_ = false;
        }
        for (std::size_t i = 0; i < open_.size();) {
            if (open_[i]->phase == Conn::Lingering && open_[i]->until <= now_) {
                close(i);
                placeCameFree();
                continue;
            }
            ++i;
        }
    }

    void idleClosed(const Conn& c)
    {
        Client& client = clients_[c.client];
        ++client.outcome.closedIdle;
        client.connected = false;
        // Its next call on a new connection, when it comes.
        client.next = std::max(c.until, now_ + shapes_[client.shape].reopen);
        client.nextTicks = ticks(client.next);
        nextArrival_ = std::min(nextArrival_, client.next);
    }

    void end(std::size_t client, std::size_t Outcome::*what)
    {
        ++(clients_[client].outcome.*what);
        next(client);
    }
    void next(std::size_t client)
    {
        Client& c = clients_[client];
        c.connected = false;
        const Shape& s = shapes_[c.shape];
        c.next = s.once ? Time::max() : now_ + s.reopen;
        c.nextTicks = ticks(c.next);
        nextArrival_ = std::min(nextArrival_, c.next);
    }

    platform::HttpServerLimits limits_;
    Admission admission_;
    // What requests still arriving may hold: half the places.
    const std::size_t share_;
    const Time start_ = Time{} + std::chrono::hours(1);
    Time now_ = start_;
    std::vector<Shape> shapes_;
    std::vector<Chart> charts_;
    // The age in milliseconds at which a shape's request is sent whole (-1:
    // never).
    std::vector<std::int64_t> wholeAge_;
    // Whether a shape's header asks leave to send its body.
    std::vector<bool> expects_;
    std::vector<Client> clients_;
    // The open connections, in the order they were taken; each kept in
    // conns_ (its address stays) and used again once closed (spare_).
    std::vector<Conn*> open_;
    std::deque<Conn> conns_;
    std::vector<Conn*> spare_;
    std::vector<AdmissionEntry> room_;
    std::deque<std::size_t> queue_;
    // The refused connections lingering: when each ends.
    std::deque<Time> refusals_;
    // The room's look every WaitingLook, and the look as a place falls due
    // (`dueLookNow_`: at the loop's next pass, a place come free).
    std::optional<Time> roomLookAt_, dueLookAt_;
    bool dueLookNow_ = false;
    // The first connection of a client not connected.
    Time nextArrival_ = Time::min();
    // Newcomers left in the system's queue (see Admission::leaveInQueue).
    bool held_ = false;
    static constexpr std::size_t AnswersPerMs = 4;
    static constexpr std::int64_t Endless = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t TicksPerMs = Clock::duration(Ms(1)).count();
    static constexpr auto FirstReadLate = 2ms;
    static constexpr auto WaitingLook = 20ms;
    static constexpr auto ShareGrace = 250ms;
    std::vector<std::size_t> due_;
    std::vector<std::string> faults_;
    std::size_t callersWaited_ = 0, mostLingering_ = 0, mostLeftInQueue_ = 0;
    std::vector<std::pair<std::size_t, Clock::duration>> placed_;
};

// The callers come once the crowd beside them holds its places.
constexpr auto CallersFrom = 300ms;

// The eight callers' calls answered alone, at a bound, over the run.
std::size_t callersAlone(int bound, Clock::duration length)
{
    // The same for every row of a bound: run once.
    static std::map<std::pair<int, Clock::rep>, std::size_t> runs;
    const auto key = std::make_pair(bound, length.count());
    if (const auto it = runs.find(key); it != runs.end())
        return it->second;
    Simulation sim(bound);
    sim.add(caller(), 8, CallersFrom);
    sim.run(length);
    return runs[key] = sim.outcome("caller").answered;
}

struct Row {
    std::string shape;
    int bound;
    std::size_t clients;
    // The uploads at the pace have their place (else: told 503 after their
    // wait, every place of the share held by senders at the pace).
    bool uploadsAnswered = true;
    // When the uploads come: once the callers call, or before them; and
    // the time between their parts.
    Clock::duration uploadsAt = 1500ms, uploadParts = 250ms;
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.shape << ", bound " << r.bound << ", " << r.clients << ", uploads at "
        << std::chrono::duration_cast<Ms>(r.uploadsAt).count() << " ms in parts of "
        << std::chrono::duration_cast<Ms>(r.uploadParts).count() << " ms";
}

class AdmissionShapes : public ::testing::TestWithParam<Row> {};

// Whatever clients whose requests are still arriving do, callers sending
// whole requests keep their places (never 503 while those hold more than
// half of them, at least half their rate alone), and uploads at the pace
// have theirs unless senders at the pace hold their whole share.
TEST_P(AdmissionShapes, CallersKeepHalfThePlacesAndUploadsAtThePaceHaveTheirs)
{
    const Row& row = GetParam();
    const auto length = 9s;
    Simulation sim(row.bound);
    sim.add(crowd(row.shape), row.clients, 0ms, 100ms);
    sim.add(caller(), 8, CallersFrom);
    sim.add(upload(520, 16 * 1024, row.uploadParts), 1, row.uploadsAt);
    sim.add(upload(1024, 16 * 1024, row.uploadParts), 1, row.uploadsAt);
    sim.add(upload(4096, 16 * 1024, row.uploadParts), 1, row.uploadsAt);
    sim.run(length);

    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    const Outcome callers = sim.outcome("caller");
    const std::size_t alone = callersAlone(row.bound, length);
    EXPECT_EQ(callers.refused + callers.pushedOut + callers.timedOut, 0u)
        << "callers: " << callers.answered << " answered, " << callers.refused << " refused";
    if (row.shape == "storm") {
        // Whole requests too: the one thread that answers gives each client
        // its turn, the callers their part of it.
        const double fair = static_cast<double>(alone) * 8.0 / static_cast<double>(8 + row.clients);
        EXPECT_GE(static_cast<double>(callers.answered) * 2, fair)
            << "callers: " << callers.answered << " answered beside the storm, " << alone << " alone";
    } else {
        EXPECT_GE(callers.answered * 2, alone)
            << "callers' share: " << callers.answered << " of " << alone << " alone";
    }
    for (const std::size_t rate : {520u, 1024u, 4096u}) {
        const Outcome up = sim.outcome("upload " + std::to_string(rate) + " B/s");
        // One whole within its wait has its place as any whole request.
        if (row.uploadsAnswered || rate == 4096) {
            EXPECT_EQ(up.answered + up.holding, 1u)
                << rate << " B/s: refused " << up.refused << ", pushed out " << up.pushedOut;
        } else {
            EXPECT_EQ(up.refused, 1u) << rate << " B/s: answered " << up.answered << ", holding " << up.holding
                                      << ", pushed out " << up.pushedOut
                                      << " beside senders at the pace holding their share";
        }
    }
}

std::vector<Row> rows()
{
    std::vector<Row> r;
    const std::vector<std::string> below = {"512, 512 more, a byte a second",
                                            "512, 512 more, then nothing",
                                            "480 B/s, header in the first write",
                                            "burst then hold",
                                            "holding",
                                            "trickle after Expect",
                                            "pace for a second, then stalls",
                                            "storm"};
    for (const std::string& shape : below)
        for (const int bound : {10, 100})
            for (const std::size_t clients : {std::size_t{10}, std::size_t{100}, std::size_t{1000}})
                r.push_back({shape, bound, clients, true});
    // At the pace, never finishing: they hold the share; an upload arriving
    // then waits its wait and is told 503, unless the share is not full.
    for (const int bound : {10, 100})
        for (const std::size_t clients : {std::size_t{100}, std::size_t{1000}})
            r.push_back({"600 B/s never finishing", bound, clients, false});
    r.push_back({"600 B/s never finishing", 100, 10, true});
    r.push_back({"512, 512 more, a byte a second", 1000, 1000, true});
    r.push_back({"480 B/s, header in the first write", 1000, 1000, true});
    r.push_back({"storm", 1000, 1000, true});
    r.push_back({"600 B/s never finishing", 1000, 1000, false});
    r.push_back({"600 B/s never finishing", 1000, 100, true});
    // The uploads come with the crowd, or a moment before the callers: the
    // last come of the requests still arriving as the callers push in, they
    // keep their places while senders below the pace hold others.
    for (const char* shape : {"512, 512 more, a byte a second", "512, 512 more, then nothing",
                              "480 B/s, header in the first write", "pace for a second, then stalls"})
        for (const Clock::duration at : {Clock::duration{0ms}, Clock::duration{CallersFrom - 100ms}})
            for (const Clock::duration parts : {Clock::duration{250ms}, Clock::duration{1s}})
                r.push_back({shape, 10, 100, true, at, parts});
    r.push_back({"512, 512 more, a byte a second", 100, 1000, true, CallersFrom - 100ms, 1s});
    r.push_back({"480 B/s, header in the first write", 100, 1000, true, CallersFrom - 100ms, 1s});
    return r;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string n;
    for (const char c : info.param.shape)
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (info.param.uploadsAt != 1500ms)
        n += "_uploads_at_" + std::to_string(std::chrono::duration_cast<Ms>(info.param.uploadsAt).count());
    if (info.param.uploadParts != 250ms)
        n += "_in_parts_of_" + std::to_string(std::chrono::duration_cast<Ms>(info.param.uploadParts).count());
    return n + "_bound" + std::to_string(info.param.bound) + "_" + std::to_string(info.param.clients) + "_" +
           std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, AdmissionShapes, ::testing::ValuesIn(rows()), rowName);

// A request not whole is at the pace only while its body keeps 512 bytes a
// second from its first part, each part within a second of the one before;
// its header does not count, nor a burst.
TEST(AdmissionPace, AtThePaceIsTheBodysBytesOverItsAge)
{
    struct Case {
        const char* name;
        std::size_t header, first, rate;
        Clock::duration every;
        bool paced; // by 3 s
    } cases[] = {
        {"520 B/s in parts of a second, header with the first", 200, 520, 520, 1s, true},
        {"520 B/s in quarters", 200, 130, 520, 250ms, true},
        {"520 B/s, the header alone first", 200, 0, 520, 1s, true},
        {"1 KiB/s", 200, 1024, 1024, 1s, true},
        {"4 KiB/s in quarters", 200, 1024, 4096, 250ms, true},
        {"480 B/s, header with the first", 150, 480, 480, 1s, false},
        {"480 B/s in quarters", 150, 120, 480, 250ms, false},
        {"480 B/s, the header alone first", 150, 0, 480, 1s, false},
        {"a burst, then nothing", 150, 8000, 0, 1s, false},
    };
    for (const Case& c : cases) {
        const Time t0 = Time{} + 1h;
        AdmissionEntry e;
        e.since = t0;
        bool paced = false;
        for (auto t = 0ms; t <= 3000ms; t += 10ms) {
            const auto parts = static_cast<std::size_t>(t / c.every);
            const std::size_t body =
                c.first + parts * static_cast<std::size_t>(c.rate * std::chrono::duration<double>(c.every).count());
            AdmissionLook l;
            l.bytes = c.header + body;
            l.body = body;
            Admission::looked(e, l, t0 + t);
            paced = paced || Admission::pacedAt(e, t0 + t);
            if (!c.paced) {
                EXPECT_FALSE(Admission::pacedAt(e, t0 + t)) << c.name << " at " << t.count() << " ms";
            }
        }
        EXPECT_EQ(paced, c.paced) << c.name;
    }
    // The first shape: 512 bytes, 512 more half a second later, then a byte
    // a second; never at the pace, and its wait is not drawn out.
    const Time t0 = Time{} + 1h;
    AdmissionEntry e;
    e.since = t0;
    for (auto t = 0ms; t <= 3000ms; t += 10ms) {
        AdmissionLook l;
        l.bytes = t < 550ms ? 512 : 1024 + static_cast<std::size_t>((t - 550ms) / 1s);
        l.body = l.bytes - 150;
        Admission::looked(e, l, t0 + t);
        EXPECT_FALSE(Admission::pacedAt(e, t0 + t)) << t.count() << " ms";
    }
    EXPECT_TRUE(Admission::waitOver(e, t0 + 2200ms));
}

// A part is judged by when it came where the look knows it (the system's
// stamp), not by when a late look found it: a sender at the pace seen
// 400 ms late is at the pace still; one below it is below it still.
TEST(AdmissionPace, APartSeenLateCountsWhenItCame)
{
    const Time t0 = Time{} + 1h;
    struct Case {
        const char* name;
        std::size_t rate;
        bool paced;
    } cases[] = {{"520 B/s", 520, true}, {"480 B/s", 480, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmissionEntry e;
        e.since = t0;
        AdmissionLook l;
        l.bytes = 200 + c.rate;
        l.body = c.rate;
        l.came = t0 + 10ms;
        Admission::looked(e, l, t0 + 10ms);
        // Its next two parts at 1 s and 2 s, the first seen 400 ms late.
        for (const auto at : {1010ms, 2010ms}) {
            l.bytes += c.rate;
            l.body += c.rate;
            l.came = t0 + at;
            const Time seen = t0 + at + (at == 1010ms ? 400ms : 0ms);
            Admission::looked(e, l, seen);
            EXPECT_FALSE(c.paced && Admission::waitOver(e, seen)) << at.count() << " ms";
        }
        EXPECT_EQ(e.keeping, c.paced);
        EXPECT_EQ(Admission::pacedAt(e, t0 + 2100ms), c.paced);
    }
}

// Each waits its wait: 2 s once whole, from the moment it became whole; at
// the pace 2 s and up to 4 s more while it keeps it; 1 s not whole, 1.125 s
// once it brought 512 bytes.
TEST(AdmissionPace, EachWaitsItsWait)
{
    const Time t0 = Time{} + 1h;
    AdmissionEntry whole;
    whole.since = whole.wholeAt = t0;
    whole.whole = true;
    EXPECT_FALSE(Admission::waitOver(whole, t0 + 2000ms));
    EXPECT_TRUE(Admission::waitOver(whole, t0 + 2001ms));

    // Not whole; whole at 4.5 s: its wait runs from then.
    AdmissionEntry late;
    late.since = t0;
    AdmissionLook part;
    part.bytes = 200 + 1024;
    part.body = 1024;
    Admission::looked(late, part, t0);
    for (auto t = 250ms; t < 4500ms; t += 250ms) {
        part.bytes += 1024;
        part.body += 1024;
        Admission::looked(late, part, t0 + t);
        EXPECT_FALSE(Admission::waitOver(late, t0 + t)) << t.count() << " ms";
    }
    part.byLength = true;
    Admission::looked(late, part, t0 + 4500ms);
    EXPECT_FALSE(Admission::waitOver(late, t0 + 6500ms));
    EXPECT_TRUE(Admission::waitOver(late, t0 + 6501ms));

    // At the pace, then silent: 2 s from its coming.
    AdmissionEntry stalls;
    stalls.since = t0;
    part = AdmissionLook{};
    part.bytes = 150 + 600;
    part.body = 600;
    Admission::looked(stalls, part, t0);
    part.bytes += 600;
    part.body += 600;
    Admission::looked(stalls, part, t0 + 1000ms);
    EXPECT_TRUE(Admission::pacedAt(stalls, t0 + 1000ms));
    EXPECT_FALSE(Admission::waitOver(stalls, t0 + 2000ms));
    EXPECT_TRUE(Admission::waitOver(stalls, t0 + 2126ms));

    // Not whole, nothing or 100 bytes: 1 s; 512 bytes: 1.125 s.
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{100}, std::size_t{512}}) {
        AdmissionEntry slow;
        slow.since = t0;
        AdmissionLook l;
        l.bytes = bytes;
        if (bytes > 0)
            Admission::looked(slow, l, t0);
        const auto wait = bytes >= 512 ? 1125ms : 1000ms;
        EXPECT_FALSE(Admission::waitOver(slow, t0 + wait)) << bytes;
        EXPECT_TRUE(Admission::waitOver(slow, t0 + wait + 1ms)) << bytes;
    }
}

// The part that shows the pace may be read only at the end of the wait
// (the loop busy elsewhere): the room looks once more before its 503.
TEST(AdmissionRoom, ThePartReadLateIsLookedAtBeforeThe503)
{
    Simulation sim(10);
    sim.lookLate = 50ms;
    sim.add(crowd("holding"), 100, 0ms, 100ms);
    // Its first part 100 ms after connecting, its second a second later:
    // seen by the room 50 ms late, after the end of its wait (1.125 s).
    Shape up = upload(520, 4 * 1024);
    up.sent = [](Clock::duration age) -> std::size_t {
        return age < 100ms ? 0 : 200 + 520 + 520 * static_cast<std::size_t>((age - 100ms) / 1s);
    };
    sim.add(up, 1, 1500ms);
    sim.run(6s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    const Outcome o = sim.outcome(up.name);
    EXPECT_EQ(o.answered + o.holding, 1u) << "refused " << o.refused << ", pushed out " << o.pushedOut;
}

// Over the share, senders below the pace give their places before an
// upload at it, come after them: the last come of those below the pace
// goes first, not the last come of all.
TEST(AdmissionRoom, OverTheShareSendersBelowThePaceGiveWayBeforeAnUploadComeAfterThem)
{
    // Each crowd below the pace by then: what came after its first bytes
    // short of the pace, or nothing for over a second (a burst held).
    const std::vector<std::pair<std::string, Clock::duration>> crowds = {
        {"512, 512 more, a byte a second", 2300ms},     {"512, 512 more, then nothing", 2300ms},
        {"480 B/s, header in the first write", 2300ms}, {"pace for a second, then stalls", 2300ms},
        {"burst then hold", 1600ms},
    };
    for (const auto& [shape, callersAt] : crowds) {
        for (const Clock::duration parts : {Clock::duration{250ms}, Clock::duration{1s}}) {
            SCOPED_TRACE(shape + ", the upload's parts " +
                         std::to_string(std::chrono::duration_cast<Ms>(parts).count()) + " ms apart");
            Simulation sim(10);
            // Nine places held by senders below the pace, the tenth by the
            // upload; then the callers push in.
            sim.add(crowd(shape), 9, 0ms, 100ms);
            sim.add(upload(1024, 16 * 1024, parts), 1, 1200ms);
            sim.add(caller(), 8, callersAt);
            sim.run(6s);
            for (const std::string& f : sim.faults())
                ADD_FAILURE() << f;
            const Outcome up = sim.outcome("upload 1024 B/s");
            EXPECT_EQ(up.answered + up.holding, 1u) << "refused " << up.refused << ", pushed out " << up.pushedOut;
            EXPECT_GT(sim.outcome("caller").answered, 0u);
        }
    }
}

// At the bound, a caller calling again on a new connection takes the place
// its last one left, kept a moment for it: it never waits beside clients
// that hold what they sent.
TEST(AdmissionRoom, ACallersNextConnectionTakesThePlaceItsLastOneLeft)
{
    Simulation sim(10);
    sim.add(caller(), 8);
    sim.add(crowd("holding"), 100, 0ms, 100ms);
    sim.run(4s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    EXPECT_EQ(sim.callersWaited(), 0u);
    EXPECT_GT(sim.outcome("caller").answered, 0u);
}

// Calls held by the service for seconds (the base read again) keep their
// places, far behind any pace: a place holding a whole request is never
// given up, whoever comes.
TEST(AdmissionRoom, APlaceHoldingAWholeRequestIsNeverGivenUp)
{
    Simulation sim(10);
    sim.heldFrom = 1s;
    sim.heldUntil = 4s;
    sim.add(crowd("holding"), 100, 0ms, 100ms);
    sim.add(caller(), 8, 300ms);
    sim.run(6s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    EXPECT_GT(sim.outcome("caller").answered, 0u);
}

// Places open, as a table: what a unit row needs of AdmissionPlaces.
class Places : public platform::AdmissionPlaces {
public:
    std::vector<AdmissionPlace> open;
    std::size_t openConnections() const override { return open.size(); }
    AdmissionPlace place(std::size_t index) const override { return open[index]; }
    bool comesFree(std::size_t) const override { return false; }
};

// Over the share, of the requests still arriving that came together (taken
// in the same pass as places came free), one due behind its pace within a
// second (less a moment) unless more comes gives way first, the soonest
// first; then one that brought less than a second of the pace and nothing
// after its first read; of the others, the last come. Each place's pace
// counted as the server counts it, its parts as they came until the
// callers push in. A sender at the pace keeps a second's lead, in parts of a quarter or
// of a second: ahead of a sender that brought more bytes, or more after
// its first read, it is not behind it. One come well before them keeps its
// place, whatever it brought, unless its part began over a second ago and
// brought nothing after its first read (placed late from the waiting room,
// its bytes read then) and it is due behind within that second: it goes
// with those come together.
TEST(AdmissionShare, OfThoseComeTogetherOneShortOfItsLeadGivesWayThenTheLastCome)
{
    platform::HttpServerLimits limits;
    limits.maxConnections = 10;
    const Time t0 = Time{} + 1h;
    // The callers push in then: one place given up each, down to the share.
    const Time now = t0 + 300ms;
    struct Sender {
        const char* name;
        Clock::duration at;      // its part began
        std::size_t first = 0;   // its first read's bytes
        std::size_t rate = 0;    // then bytes a second,
        Clock::duration every{}; // in parts this far apart
        std::size_t count = 1;
        // Placed from the waiting room: its first read this long after its
        // part began (that read counted at its coming, as the server
        // counts it).
        Clock::duration waited{};
    };
    struct Case {
        const char* name;
        std::vector<Sender> senders; // ten, filling the places
        // Who gives way, in turn, down to the share (five).
        std::vector<const char*> giveWay;
    } cases[] = {
        {"three uploads taken a millisecond after seven re-openers",
         {{"520 B/s", 1ms, 130, 520, 250ms},
          {"1 KiB/s", 1ms, 256, 1024, 250ms},
          {"4 KiB/s", 1ms, 1024, 4096, 250ms},
          {"re-opener", 0ms, 10, 0, 1s, 7}},
         {"re-opener", "re-opener", "re-opener", "re-opener", "re-opener"}},
        {"three uploads in parts of a quarter, seven senders of a second at once then the pace come with them",
         {{"520 B/s", 0ms, 130, 520, 250ms},
          {"1 KiB/s", 0ms, 256, 1024, 250ms},
          {"4 KiB/s", 0ms, 1024, 4096, 250ms},
          {"a second at once", 0ms, 512, 512, 10ms, 2},
          {"a second at once, 1 ms later", 1ms, 512, 512, 10ms},
          {"a second at once, 2 ms later", 2ms, 512, 512, 10ms},
          {"a second at once, 3 ms later", 3ms, 512, 512, 10ms},
          {"a second at once, 4 ms later", 4ms, 512, 512, 10ms},
          {"a second at once, 5 ms later", 5ms, 512, 512, 10ms}},
         {"a second at once, 5 ms later", "a second at once, 4 ms later", "a second at once, 3 ms later",
          "a second at once, 2 ms later", "a second at once, 1 ms later"}},
        {"the same uploads in parts of a second",
         {{"520 B/s", 0ms, 520, 520, 1s},
          {"1 KiB/s", 0ms, 1024, 1024, 1s},
          {"4 KiB/s", 0ms, 4096, 4096, 1s},
          {"a second at once", 0ms, 512, 512, 10ms, 2},
          {"a second at once, 1 ms later", 1ms, 512, 512, 10ms},
          {"a second at once, 2 ms later", 2ms, 512, 512, 10ms},
          {"a second at once, 3 ms later", 3ms, 512, 512, 10ms},
          {"a second at once, 4 ms later", 4ms, 512, 512, 10ms},
          {"a second at once, 5 ms later", 5ms, 512, 512, 10ms}},
         {"a second at once, 5 ms later", "a second at once, 4 ms later", "a second at once, 3 ms later",
          "a second at once, 2 ms later", "a second at once, 1 ms later"}},
        {"re-openers that brought 10 bytes, come before ones that brought 60, go first",
         {{"520 B/s", 20ms, 130, 520, 250ms},
          {"60 bytes", 10ms, 60, 0, 1s, 5},
          {"10 bytes", 0ms, 10, 0, 1s, 4}},
         {"10 bytes", "10 bytes", "10 bytes", "10 bytes", "60 bytes"}},
        {"an upload that brought nothing yet, come half a second before them",
         {{"nothing yet", -500ms, 0, 0, 1s}, {"re-opener", 0ms, 10, 0, 1s, 9}},
         {"re-opener", "re-opener", "re-opener", "re-opener", "re-opener"}},
        {"an upload at 4 KiB/s taken a millisecond after re-openers that brought less than a second and stop",
         {{"4 KiB/s", 1ms, 4096, 4096, 1s}, {"362 bytes", 0ms, 362, 0, 1s, 9}},
         {"362 bytes", "362 bytes", "362 bytes", "362 bytes", "362 bytes"}},
        {"an upload come 300 ms before senders of 512 bytes and 512 more placed from the room 1.5 s after they came",
         {{"1 KiB/s", 0ms, 1024, 1024, 1s}, {"placed late", -1300ms, 874, 0, 1s, 9, 1500ms}},
         {"placed late", "placed late", "placed late", "placed late", "placed late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission admission(limits);
        Places places;
        std::vector<std::string> names;
        for (const Sender& s : c.senders)
            for (std::size_t k = 0; k < s.count; ++k) {
                platform::Pace pace;
                pace.begin(t0 + s.at);
                pace.received(s.first, t0 + s.at, t0 + s.at + s.waited);
                const auto part = static_cast<std::size_t>(s.rate * std::chrono::duration<double>(s.every).count());
                for (Time t = t0 + s.at + s.every; t <= now; t += s.every)
                    pace.received(part, t);
                places.open.push_back(readingPlace(pace, t0 + 250ms));
                names.push_back(s.name);
            }
        ASSERT_EQ(places.open.size(), 10u);
        std::vector<std::string> gaveWay;
        while (Admission::arriving(places, now) > admission.arrivingShare()) {
            const auto v = admission.victim(places, now, Admission::Claim::Whole, false);
            ASSERT_TRUE(v);
            ASSERT_EQ(v->why, Admission::GiveUp::Share);
            gaveWay.push_back(names[v->index]);
            places.open.erase(places.open.begin() + static_cast<std::ptrdiff_t>(v->index));
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(v->index));
        }
        EXPECT_EQ(gaveWay, std::vector<std::string>(c.giveWay.begin(), c.giveWay.end()));
    }
}

// The places of re-openers that stop come free together, and an upload
// comes in the same moment: over the share, those that brought less than
// a second of the pace and nothing since give way before the upload, come
// a moment after them, whatever its pace and parts.
TEST(AdmissionShare, ThoseComeTogetherShortOfASecondGiveWayBeforeAnUploadComeAMomentAfter)
{
    for (const char* shape : {"512, 512 more, then nothing", "512, 512 more, a byte a second"})
        for (const std::size_t rate : {520u, 1024u, 4096u})
            for (const Clock::duration parts : {Clock::duration{250ms}, Clock::duration{1s}}) {
                SCOPED_TRACE(std::string(shape) + ", the upload at " + std::to_string(rate) + " B/s in parts " +
                             std::to_string(std::chrono::duration_cast<Ms>(parts).count()) + " ms apart");
                Simulation sim(10);
                sim.add(crowd(shape), 9);
                sim.add(upload(rate, 16 * 1024, parts), 1, 1ms);
                sim.add(caller(), 8, CallersFrom);
                sim.run(4s);
                for (const std::string& f : sim.faults())
                    ADD_FAILURE() << f;
                const Outcome up = sim.outcome("upload " + std::to_string(rate) + " B/s");
                EXPECT_EQ(up.answered + up.holding, 1u) << "refused " << up.refused << ", pushed out " << up.pushedOut;
            }
}

// A place that comes free at the bound, or within the moment after every
// place was taken, is kept 50 ms for a request whole by its length; below
// the bound none is kept.
TEST(AdmissionKept, APlaceComeFreeAtTheBoundIsKeptAMoment)
{
    platform::HttpServerLimits limits;
    limits.maxConnections = 4;
    limits.placeKeptMs = 50;
    const Time t0 = Time{} + 1h;
    struct Case {
        const char* name;
        std::size_t openStill; // counting the one that goes
        Clock::duration sinceFull; // since a place last came free from a full server (-1: never)
        bool kept;
    } cases[] = {
        {"at the bound", 4, -1ms, true},
        {"below the bound, the bound reached long ago", 3, 200ms, false},
        {"below the bound, every place taken within the moment", 3, 20ms, true},
        {"below the bound, never full", 2, -1ms, false},
    };
    for (const Case& c : cases) {
        Admission admission(limits);
        Places places;
        if (c.sinceFull >= 0ms)
            admission.cameFree(4, t0 - c.sinceFull); // came free from a full server then
        admission.cameFree(c.openStill, t0);
        places.open.assign(c.openStill - 1, AdmissionPlace{});
        // Kept: a newcomer not whole does not have it (as many are kept as
        // came free within the moment, no more than are free).
        EXPECT_EQ(!admission.placeFreeForAny(places, t0), c.kept) << c.name;
        EXPECT_TRUE(admission.placeFreeForAny(places, t0 + 50ms)) << c.name << ": kept past the moment";
    }
}

// Only what the server measured decides who gives way over the share:
// re-openers that send 10 bytes of what their headers declare, however
// short or long (chosen to have an upload give way to them under a rule
// of the declared length), never have an upload at twice the pace give
// way to them, whether its parts come a quarter of a second or a second
// apart.
TEST(AdmissionMeasured, ReOpenersDeclaringAnyLengthNeverHaveAnUploadAtThePaceGiveWay)
{
    for (const std::size_t declared : {std::size_t{600}, std::size_t{1000}, std::size_t{100000}})
        for (const int bound : {10, 100})
            for (const Clock::duration parts : {Clock::duration{250ms}, Clock::duration{1s}}) {
                SCOPED_TRACE("declaring " + std::to_string(declared) + ", bound " + std::to_string(bound) +
                             ", the upload's parts " +
                             std::to_string(std::chrono::duration_cast<Ms>(parts).count()) + " ms apart");
                Shape reopener;
                reopener.name = "re-opener";
                reopener.header = 150;
                reopener.length = 150 + declared;
                reopener.sent = [](Clock::duration) { return std::size_t{160}; };
                Simulation sim(bound);
                sim.add(reopener, 3 * static_cast<std::size_t>(bound), 0ms, 100ms);
                sim.add(caller(), 8, CallersFrom);
                for (const Clock::duration at : {Clock::duration{0ms}, Clock::duration{1500ms}})
                    sim.add(upload(1024, 8 * 1024, parts), 1, at);
                sim.run(9s);
                for (const std::string& f : sim.faults())
                    ADD_FAILURE() << f;
                const Outcome up = sim.outcome("upload 1024 B/s");
                EXPECT_EQ(up.answered + up.holding, 2u) << "refused " << up.refused << ", pushed out " << up.pushedOut;
            }
}

// A re-opener that closes in the room, its request cut short (its header
// and 10 bytes of what it declares), is whole by its client's end (told so
// once it has a place) but no caller's call: over the share it has no place
// given up, where a request whole by its length has the last come's, an
// upload's.
TEST(AdmissionMeasured, ARequestCutShortByItsClientsEndHasNoPlaceGivenUpOverTheShare)
{
    platform::HttpServerLimits limits;
    limits.maxConnections = 10;
    const Time t0 = Time{} + 1h;
    const Time now = t0 + 300ms;
    // Nine re-openers come 600 ms before the upload at 1 KiB/s, each having
    // sent its header and 10 bytes: more than the share, the upload the
    // last come.
    Places places;
    for (std::size_t k = 0; k < 10; ++k) {
        const bool upload = k == 9;
        platform::Pace pace;
        pace.begin(upload ? t0 : t0 - 600ms);
        pace.received(upload ? 1024 : 10, upload ? t0 : t0 - 600ms);
        places.open.push_back(readingPlace(pace, t0));
    }
    const struct {
        const char* name;
        bool cutShort;
    } claims[] = {{"whole by its length", false}, {"cut short by its client's end", true}};
    for (const auto& c : claims) {
        SCOPED_TRACE(c.name);
        Admission admission(limits);
        AdmissionEntry entry;
        entry.since = t0 + 100ms;
        AdmissionLook look;
        look.bytes = c.cutShort ? 118 : 400;
        look.body = c.cutShort ? 10 : 292;
        look.byLength = true;
        look.cutShort = c.cutShort;
        Admission::looked(entry, look, now);
        ASSERT_TRUE(Admission::ready(entry, now));
        const auto v = admission.victim(places, now, admission.claimOf(entry, now), false);
        if (c.cutShort) {
            EXPECT_FALSE(v) << "place " << v->index << " given up";
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->why, Admission::GiveUp::Share);
            EXPECT_EQ(v->index, 9u);
        }
    }
}

// An upload whose header and body come as one stream at 600 bytes a second,
// each second's part on time, is judged at its pace wherever it was placed
// from the room: placed before it showed its pace (its body short of 1 KiB,
// a place come free once the calls held a while are answered, their
// callers a moment late to call again), what its first read took, come
// over its wait, does not all leave its pace's window at once four seconds
// after its coming.
TEST(AdmissionMeasured, AnUploadStreamedWithItsHeaderAtThePaceKeepsItsPlace)
{
    // Its first part at once, or a moment after it connected (a client
    // behind a slow link or a relay): its first second runs from its first
    // bytes.
    for (const Clock::duration firstAfter : {0ms, 150ms, 600ms}) {
        Shape stream;
        stream.name = "streamed";
        stream.kind = Shape::Upload;
        stream.once = true;
        stream.header = 287;
        stream.length = 287 + 3000;
        stream.sent = [firstAfter](Clock::duration age) {
            return age < firstAfter ? std::size_t{0} : 600 * (static_cast<std::size_t>((age - firstAfter) / 1s) + 1);
        };
        // Two, three or four callers at the bound of 3 (a place free for it
        // at once, or only as a call is answered, or with a caller always
        // waiting for one); the calls held a while from the start.
        for (const std::size_t callers : {3u, 4u, 2u})
            for (const Clock::duration held : {0ms, 500ms, 1100ms, 1300ms, 1500ms, 1700ms, 1900ms})
                for (const Clock::duration reopen : {1ms, 100ms}) {
                    SCOPED_TRACE("first part " + std::to_string(std::chrono::duration_cast<Ms>(firstAfter).count()) +
                                 " ms after connecting, " + std::to_string(callers) + " callers, calls held " +
                                 std::to_string(std::chrono::duration_cast<Ms>(held).count()) +
                                 " ms, callers calling again " +
                                 std::to_string(std::chrono::duration_cast<Ms>(reopen).count()) + " ms after");
                    Simulation sim(3);
                    sim.heldUntil = held;
                    Shape c = caller();
                    c.reopen = reopen;
                    sim.add(c, callers);
                    sim.add(stream, 1, 10ms);
                    sim.run(8s);
                    for (const std::string& f : sim.faults())
                        ADD_FAILURE() << f;
                    const Outcome o = sim.outcome("streamed");
                    EXPECT_EQ(o.answered, 1u) << "refused " << o.refused << ", pushed out " << o.pushedOut;
                }
    }
}

// Every whole request keeps its half: one whole by its length beyond the
// room's 64 KiB look, and one whose header asks leave to send its body,
// have their places beside senders at the pace that never finish and came
// first holding every place: the first answered, the second placed on its
// header alone (its client sends its body once told "100 Continue", which
// its place brings).
TEST(AdmissionMeasured, ALargeWholeRequestAndOneAskingLeaveKeepTheirHalf)
{
    Shape large = caller();
    large.name = "70 KiB";
    large.header = 300;
    large.length = 70 * 1024;
    large.sent = [](Clock::duration) { return std::size_t{70 * 1024}; };
    Shape asking = caller();
    asking.name = "asking leave";
    asking.expects = true;
    asking.header = 300;
    asking.length = 1000;
    asking.sent = [](Clock::duration) { return std::size_t{300}; };
    for (const int bound : {10, 100}) {
        SCOPED_TRACE("bound " + std::to_string(bound));
        Simulation sim(bound);
        sim.add(crowd("600 B/s never finishing"), static_cast<std::size_t>(bound), 0ms, 100ms);
        sim.add(large, 2, 1500ms);
        sim.add(asking, 2, 1500ms);
        sim.run(2300ms);
        for (const std::string& f : sim.faults())
            ADD_FAILURE() << f;
        const Outcome l = sim.outcome("70 KiB"), a = sim.outcome("asking leave");
        EXPECT_GT(l.answered, 0u);
        EXPECT_EQ(l.refused + l.pushedOut + l.timedOut, 0u) << "70 KiB: refused " << l.refused;
        EXPECT_EQ(a.holding, 2u) << "asking leave: refused " << a.refused << ", pushed out " << a.pushedOut;
    }
}

// At the pace only while each part brings 512 bytes a second since the one
// before: a burst banks nothing ahead. 5,000 bytes, 5,000 more half a
// second later, then a byte a second is below the pace from that byte on,
// and its wait ends; the same burst followed by 520 bytes a second is at
// the pace.
TEST(AdmissionMeasured, ABurstBanksNoPace)
{
    struct Case {
        const char* name;
        std::size_t then;           // bytes a part from 1.5 s, a second apart
        bool pacedAt3s;
    } cases[] = {
        {"then a byte a second", 1, false},
        {"then 520 bytes a second", 520, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Time t0 = Time{} + 1h;
        AdmissionEntry e;
        e.since = t0;
        for (auto t = 0ms; t <= 3000ms; t += 10ms) {
            AdmissionLook l;
            l.body = t < 500ms ? 5000 : 10000 + (t < 1500ms ? 0 : c.then * static_cast<std::size_t>(1 + (t - 1500ms) / 1s));
            l.bytes = 150 + l.body;
            Admission::looked(e, l, t0 + t);
            if (!c.pacedAt3s && t >= 1500ms) {
                EXPECT_FALSE(Admission::pacedAt(e, t0 + t)) << t.count() << " ms";
            }
        }
        EXPECT_EQ(Admission::pacedAt(e, t0 + 3000ms), c.pacedAt3s);
        EXPECT_EQ(Admission::waitOver(e, t0 + 3000ms), !c.pacedAt3s);
    }
}

// Clients the acceptor meets besides: callers connected a moment before
// their bytes come, refused clients that keep their connections, kept-alive
// clients idle between calls, parts a look finds late.
TEST(AdmissionClients, ACallerAcceptedBeforeItsBytesComeIsPlacedAsTheyCome)
{
    // Connected, nothing in its socket: it waits; its bytes, come 5 ms
    // later, make it whole, and it is placed then, not at the room's next
    // look (its calls would come a look apart: far below half its rate).
    Shape late = caller();
    late.name = "caller, its bytes 5 ms late";
    late.sent = [](Clock::duration age) -> std::size_t { return age < 5ms ? 0 : 300; };
    Simulation alone(10);
    alone.add(late, 8, CallersFrom);
    alone.run(6s);
    Simulation sim(10);
    sim.add(crowd("holding"), 100, 0ms, 100ms);
    sim.add(late, 8, CallersFrom);
    sim.run(6s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    const Outcome o = sim.outcome(late.name);
    EXPECT_EQ(o.refused + o.pushedOut + o.timedOut, 0u) << o.answered << " answered";
    EXPECT_GE(o.answered * 2, alone.outcome(late.name).answered) << o.answered << " answered";
}

TEST(AdmissionClients, RefusedConnectionsLingerOnlyAsTheRoomHolds)
{
    // Holders told 503 keep their connections 2 s: the room and the
    // refusals lingering hold no more than the room's places; the next
    // newcomers, the callers among them, wait in the system's queue (told
    // nothing) until a refusal ends.
    Shape lingers = crowd("holding");
    lingers.linger = 2s;
    Simulation sim(10);
    sim.roomPlaces = 40;
    sim.add(lingers, 200, 0ms, 100ms);
    sim.add(caller(), 8, CallersFrom);
    sim.run(9s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    EXPECT_GT(sim.mostLingering(), 0u);
    EXPECT_LE(sim.mostLingering(), 40u);
    EXPECT_GT(sim.mostLeftInQueue(), 0u);
    const Outcome callers = sim.outcome("caller");
    EXPECT_EQ(callers.refused + callers.pushedOut, 0u) << callers.answered << " answered";
}

TEST(AdmissionClients, KeptAliveConnectionsIdleBetweenCallsGiveTheirPlacesClosed)
{
    // Ten kept-alive clients calling every 2 s hold every place, idle
    // between their calls: one idle for more than a moment is closed for
    // a caller (its client calls again on a new connection), never told
    // 503, and each call of theirs is answered (five each, the last at
    // about 8 s); the callers have places.
    Shape keeps = caller();
    keeps.name = "kept alive, a call every 2 s";
    keeps.kind = Shape::Crowd;
    keeps.keptAlive = 2s;
    Simulation sim(10);
    sim.add(keeps, 10);
    sim.add(caller(), 8, 2500ms);
    sim.run(9s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    const Outcome kept = sim.outcome(keeps.name);
    EXPECT_GT(kept.closedIdle, 0u);
    EXPECT_EQ(kept.refused + kept.pushedOut + kept.timedOut, 0u);
    EXPECT_EQ(kept.answered, 10u * 5) << kept.closedIdle << " closed between calls";
    const Outcome callers = sim.outcome("caller");
    EXPECT_EQ(callers.refused + callers.pushedOut, 0u) << callers.answered << " answered";
    EXPECT_GT(callers.answered, 0u);
}

TEST(AdmissionClients, APartSeenLateCountsWhenItCame)
{
    // The room's looks come 400 ms after the bytes: an upload at 520 B/s is
    // judged by when its parts came (the system's stamps), at the pace.
    Simulation sim(10);
    sim.lookLate = 400ms;
    sim.add(crowd("holding"), 100, 0ms, 100ms);
    sim.add(upload(520, 4 * 1024, 1s), 1, 1500ms);
    sim.run(9s);
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
    const Outcome o = sim.outcome("upload 520 B/s");
    EXPECT_EQ(o.answered + o.holding, 1u) << "refused " << o.refused << ", pushed out " << o.pushedOut;
}

// The simulation's own count of requests still arriving, which its checks
// judge the share by (none pushed out within it, no caller told 503 over
// it), follows what its clients sent: each request from a moment after it
// begins until its client has sent it all, a kept-alive connection's next
// request again, none once its connection closes.
TEST(AdmissionClients, TheSimulationCountsRequestsStillArrivingAsTheirClientsSendThem)
{
    Simulation sim(100); // no place is given up
    sim.chartedFor = 6s;
    sim.add(crowd("600 B/s never finishing"), 1);
    // 200 bytes and 256 at once, then 256 every 250 ms: whole at 750 ms.
    sim.add(upload(1024, 1024), 1);
    Shape kept = upload(1024, 1024);
    kept.name = "kept alive";
    kept.keptAlive = 400ms; // its next request 1,150 ms after the one before
    sim.add(kept, 1);
    Shape holding = crowd("holding"); // closed at its header's deadline, 5 s
    holding.once = true;
    sim.add(holding, 1);
    const struct {
        Clock::duration at;
        std::size_t arriving;
    } moments[] = {
        {200ms, 0},  // none began ShareGrace ago
        {500ms, 4},  // each
        {900ms, 2},  // the upload and the kept-alive request sent whole
        {1600ms, 3}, // the kept-alive connection's second request
        {5500ms, 1}, // the holding one closed
    };
    for (const auto& m : moments) {
        sim.run(m.at);
        EXPECT_EQ(sim.arrivingNow(), m.arriving) << "at " << std::chrono::duration_cast<Ms>(m.at).count() << " ms";
    }
    for (const std::string& f : sim.faults())
        ADD_FAILURE() << f;
}

// A client that calls once, under a name of its own (the order rows tell
// each client apart by it).
Shape once(Shape shape, const std::string& name)
{
    shape.name = name;
    shape.kind = Shape::Crowd;
    shape.once = true;
    return shape;
}

// The room places by rank, and within a rank who waited longest first: a
// request at the pace (within the share), then those whole by their
// length, then those whole by their header alone. Every place holds a call
// the service holds until 1 s; those waiting are placed as the calls are
// answered, each in its turn.
TEST(AdmissionOrder, TheRoomPlacesByRankThenWhoWaitedLongest)
{
    Shape asking = caller();
    asking.expects = true;
    asking.length = 1000;
    struct Comer {
        Shape shape;
        Clock::duration at;
    };
    struct Case {
        const char* name;
        int bound;
        std::vector<Comer> comers;
        std::vector<std::string> placed; // in turn
    } cases[] = {
        {"whole requests",
         1,
         {{once(caller(), "whole, at 10 ms"), 10ms},
          {once(caller(), "whole, at 110 ms"), 110ms},
          {once(caller(), "whole, at 210 ms"), 210ms}},
         {"whole, at 10 ms", "whole, at 110 ms", "whole, at 210 ms"}},
        {"one whole by its header alone, come before one whole by its length",
         1,
         {{once(asking, "asking leave, at 10 ms"), 10ms}, {once(caller(), "whole, at 110 ms"), 110ms}},
         {"whole, at 110 ms", "asking leave, at 10 ms"}},
        {"one whole by its length, come before an upload at the pace",
         2,
         {{once(caller(), "whole, at 10 ms"), 10ms}, {once(upload(1024, 16 * 1024), "upload, at 20 ms"), 20ms}},
         {"upload, at 20 ms", "whole, at 10 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation sim(c.bound);
        sim.heldUntil = 1s;
        sim.add(once(caller(), "held call"), static_cast<std::size_t>(c.bound));
        for (const Comer& comer : c.comers)
            sim.add(comer.shape, 1, comer.at);
        sim.run(3s);
        for (const std::string& f : sim.faults())
            ADD_FAILURE() << f;
        std::vector<std::string> placed;
        for (const auto& [name, at] : sim.placed())
            if (name != "held call")
                placed.push_back(name);
        EXPECT_EQ(placed, c.placed);
    }
}

// The policy's acts, as a table: the places open, each holding a call
// being answered (its place comes free once its answer is out); the
// sockets of those placed from the room, and of those told 503.
class Acts : public Admission::Actor {
public:
    std::vector<AdmissionPlace> open;
    std::vector<int> placed, told;
    std::size_t openConnections() const override { return open.size(); }
    AdmissionPlace place(std::size_t index) const override { return open[index]; }
    bool comesFree(std::size_t) const override { return true; }
    void giveUp(const Admission::Victim& victim) override
    {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(victim.index));
    }
    void admit(const AdmissionEntry& entry) override
    {
        placed.push_back(entry.fd);
        open.emplace_back();
    }
    void turnAway(const AdmissionEntry& entry, platform::HttpServer::TurnedAway) override
    {
        told.push_back(entry.fd);
    }
    bool lookAgain(std::size_t) override { return true; }
    bool mayLinger() const override { return false; }
};

// One place free and two requests of the room waiting for it: the lower
// rank takes it, and within a rank the first come, whichever the server
// looks at first. Of two uploads at the pace, the one come first, even as
// the socket of the one come after it signals first; at the room's look,
// a call whole by its length before one come earlier that is taken as
// whole at the look's size, or whole by its header alone (asking leave to
// send its body): a caller is not held behind a large request.
TEST(AdmissionOrder, OnePlaceFreeGoesByRankThenFirstComeWhicheverIsLookedAtFirst)
{
    platform::HttpServerLimits limits;
    limits.maxConnections = 4;
    const Time t0 = Time{} + 1h;
    const Time now = t0 + 500ms;
    enum Kind { Paced, ByLength, AtPeek, HeaderOnly };
    const auto entry = [&](Kind kind, Clock::duration at) {
        AdmissionEntry e;
        e.fd = static_cast<int>(at / 1ms); // its socket: its coming, in ms
        e.since = e.seenAt = t0 + at;
        e.grewAt = e.wholeAt = now - 50ms;
        e.looked = 2000;
        e.whole = kind != Paced;
        e.paced = e.keeping = kind == Paced;
        e.atPeek = kind == AtPeek;
        e.headerOnly = kind == HeaderOnly;
        return e;
    };
    constexpr std::size_t RoomsLook = Never;
    struct Case {
        const char* name;
        Kind first, then; // come at 10 ms, at 20 ms
        std::size_t lookedAt; // the entry whose socket signals, or the room's look
        std::vector<int> placed;
    } cases[] = {
        {"uploads at the pace, the one come after looked at", Paced, Paced, 1, {}},
        {"uploads at the pace, the one come first looked at", Paced, Paced, 0, {10}},
        {"taken as whole at the look's size, then whole by its length", AtPeek, ByLength, RoomsLook, {20}},
        {"whole by its header alone, then whole by its length", HeaderOnly, ByLength, RoomsLook, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission admission(limits);
        Acts acts;
        acts.open.resize(3);
        std::vector<AdmissionEntry> room = {entry(c.first, 10ms), entry(c.then, 20ms)};
        if (c.lookedAt == RoomsLook)
            admission.placeWaiting(room, acts, now, false);
        else
            admission.placeOne(room, acts, c.lookedAt, now);
        EXPECT_EQ(acts.placed, c.placed);
        EXPECT_TRUE(acts.told.empty());
    }
}

// A request whole by its length that waits is placed the moment a place
// comes free (a call answered) or falls due (a holder behind its pace),
// not at the room's next look (every 20 ms: here at 1,005 ms); so are
// uploads at the pace, as many as places come free within their share
// (two calls answered together at the bound of 4, the room's next look at
// 1,010 ms).
TEST(AdmissionOrder, AWholeRequestWaitingIsPlacedTheMomentAPlaceComesFree)
{
    struct Case {
        const char* name;
        int bound;
        Clock::duration heldUntil;
        bool holder;            // a client that sends nothing holds a place
        Shape waiting;          // those placed then, come `at`
        std::size_t count;
        Clock::duration at;
        Clock::duration freeAt; // when a place comes free, or falls due
    } cases[] = {
        {"a call answered", 1, 1000ms, false, caller(), 1, 505ms, 1000ms},
        {"a holder behind its pace", 2, 9s, true, caller(), 1, 505ms, 1000ms},
        {"two calls answered, two uploads at the pace", 4, 1000ms, false, upload(1024, 16 * 1024), 2, 110ms,
         1000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation sim(c.bound);
        sim.heldUntil = c.heldUntil;
        sim.add(once(caller(), "held call"), static_cast<std::size_t>(c.bound) - (c.holder ? 1 : 0));
        if (c.holder)
            sim.add(once(crowd("holding"), "holder"), 1);
        sim.add(once(c.waiting, "waiting"), c.count, c.at);
        sim.run(2s);
        for (const std::string& f : sim.faults())
            ADD_FAILURE() << f;
        std::size_t placed = 0;
        for (const auto& [name, at] : sim.placed()) {
            if (name != "waiting")
                continue;
            ++placed;
            EXPECT_GE(at, c.freeAt);
            EXPECT_LE(at, c.freeAt + 1ms) << "placed at " << std::chrono::duration_cast<Ms>(at).count() << " ms";
        }
        EXPECT_EQ(placed, c.count);
    }
}

// Uploads at the pace placed in one look with the share of requests still
// arriving taken: the first has the place of one behind its pace; the
// second, the share then left or taken again by what the first place
// reads, the place of a kept-alive connection idle between requests, or
// none. The share follows every place given up and taken within the look.
TEST(AdmissionOrder, UploadsPlacedInOneLookCountTheShareAsEachPlaceIsGivenUpAndTaken)
{
    platform::HttpServerLimits limits;
    limits.maxConnections = 4; // the share: 2
    const Time now = Time{} + 1h;
    const auto reading = [&](Clock::duration due) {
        AdmissionPlace p;
        p.reading = true;
        p.progressAt = now - 100ms;
        p.partBegan = now - 10s;
        p.paceDue = now + due;
        return p;
    };
    AdmissionPlace idle;
    idle.reading = idle.betweenRequests = true;
    idle.progressAt = now - 2s;
    const auto paced = [&](int fd) {
        AdmissionEntry e;
        e.fd = fd;
        e.since = e.seenAt = now - 3s;
        e.grewAt = now - 50ms;
        e.looked = 2000;
        e.paced = e.keeping = true;
        return e;
    };
    // The place taken: what its connection reads as it is taken.
    class Taking : public Acts {
    public:
        AdmissionPlace taken;
        void admit(const AdmissionEntry& entry) override
        {
            placed.push_back(entry.fd);
            open.push_back(taken);
        }
    };
    struct Case {
        const char* name;
        AdmissionPlace taken;
        std::vector<int> placed;
    } cases[] = {
        {"each place taken holding its request whole", AdmissionPlace{}, {1, 2}},
        {"each place taken reading its body at the pace", reading(1s), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission admission(limits);
        Taking acts;
        acts.taken = c.taken;
        // Two requests still arriving hold the share, one of them behind its
        // pace; one place holds a whole request, one is idle.
        acts.open = {reading(-1s), reading(10s), AdmissionPlace{}, idle};
        std::vector<AdmissionEntry> room = {paced(1), paced(2)};
        admission.placeWaiting(room, acts, now, true);
        EXPECT_EQ(acts.placed, c.placed);
        EXPECT_EQ(room.size(), 2 - c.placed.size());
    }
}

} // namespace admission_sim

