// Clients that keep their pace from a thread of their own, as remote
// clients do: whatever the test's event loop does (held by the machine, or
// by the server it runs), each stream's bytes go out on time. A server
// tested on the test's own loop sees them waiting in its sockets when its
// loop comes back, exactly as it would see a remote client's.
#pragma once

#include "tests/support/TestSupport.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qztest {

class SteadySender {
public:
    using Clock = std::chrono::steady_clock;

    // How a stream sends: `bytesPerSecond` of its text, in pieces every
    // `every` (each piece what the rate has come to since the stream
    // began: a thread held late catches up, the rate stays the same),
    // until `total` bytes went out. With `firstBytes`, those go first at
    // `firstBytesPerSecond`, and the rest at `bytesPerSecond` (a client
    // that slows down), on the same reckoning.
    struct Pace {
        std::uint64_t bytesPerSecond = 2048;
        std::chrono::milliseconds every{250};
        std::uint64_t total = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t firstBytes = 0;
        std::uint64_t firstBytesPerSecond = 0;
    };

    SteadySender() : thread_([this] { run(); }) {}
    // Stops the thread; the sockets stay open (their owners close them).
    ~SteadySender()
    {
        {
            Acces acces(*this);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    SteadySender(const SteadySender&) = delete;
    SteadySender& operator=(const SteadySender&) = delete;

    // Sends on the connected socket `fd` from now: its first piece one
    // `every` later. `text`: what is sent, repeated as needed ('x' when
    // empty); each piece goes in one write when it fits in the text (16 KiB
    // of 'x' when empty), as a client writes what it has: the server reads
    // a piece written a byte at a time in parts as they come, each part
    // judged by the pace as a piece of its own (its first bytes alone bring
    // less than the pace since the piece before). The socket should be non-blocking: what it does not take at
    // once is sent with the next piece, the thread never waits on it.
    void add(int fd, const Pace& pace, std::string text = {})
    {
        {
            Acces acces(*this);
            streams_.push_back(Stream{fd, pace, text.empty() ? std::string(16 * 1024, 'x') : std::move(text), Clock::now()});
        }
        wake_.notify_all();
    }
    // No more bytes to `fd`: once this returns, the thread never touches it
    // again, and its owner may close it. The bytes the socket took.
    std::uint64_t remove(int fd)
    {
        Acces acces(*this);
        std::uint64_t sent = 0;
        for (const Stream& s : streams_)
            if (s.fd == fd)
                sent += s.sent;
        std::erase_if(streams_, [fd](const Stream& s) { return s.fd == fd; });
        return sent;
    }
    // Bytes the socket took so far (0 for a socket not added).
    std::uint64_t sent(int fd) const
    {
        Acces acces(*this);
        for (const Stream& s : streams_)
            if (s.fd == fd)
                return s.sent;
        return 0;
    }
    // The stream sent all it was to send, or its connection ended (the
    // peer closed or reset it).
    bool done(int fd) const
    {
        Acces acces(*this);
        for (const Stream& s : streams_)
            if (s.fd == fd)
                return s.ended || s.sent >= s.pace.total;
        return true;
    }

    // The longest a piece's bytes went out after the piece was due,
    // reckoned once the socket took them (the thread woken late, or held
    // between its wake-up and its send): how late the machine let a
    // stream's bytes go out (a rule about time, a body's progress within
    // a deadline, cannot be judged across a longer hold).
    std::chrono::milliseconds longestLate() const
    {
        Acces acces(*this);
        return std::chrono::duration_cast<std::chrono::milliseconds>(late_);
    }
    // Of that, the longest the machine kept the thread from running while
    // a piece was owed (its wait for a processor, see
    // qztest::tenueParLaMachine): the part of a piece's lateness that is
    // the machine's, measured. A piece late of the thread's own (a wake-up
    // a little past its time) or of the server's (a socket it left full)
    // is not in it.
    std::chrono::milliseconds longestHeld() const
    {
        Acces acces(*this);
        return std::chrono::duration_cast<std::chrono::milliseconds>(held_);
    }

private:
    struct Stream {
        int fd;
        Pace pace;
        std::string text;
        Clock::time_point since;
        std::uint64_t sent = 0;
        bool ended = false;
        // Its socket took less than was owed: the server not reading, not
        // the machine holding the thread.
        bool full = false;
        // The thread's wait for a processor when the stream was last seen
        // owing nothing (for a stream not seen yet, as the thread last
        // began to wait).
        std::optional<std::chrono::nanoseconds> heldSeen{};
    };

    // The milliseconds its first `firstBytes` take.
    static std::uint64_t firstMs(const Pace& p)
    {
        return p.firstBytes == 0 || p.firstBytesPerSecond == 0 ? 0 : p.firstBytes * 1000 / p.firstBytesPerSecond;
    }
    // The bytes a stream has sent `ms` milliseconds after it began, on time.
    static std::uint64_t bytesAt(const Pace& p, std::uint64_t ms)
    {
        const std::uint64_t first = firstMs(p);
        if (ms < first)
            return std::min<std::uint64_t>(p.total, p.firstBytesPerSecond * ms / 1000);
        return std::min<std::uint64_t>(p.total, (first > 0 ? p.firstBytes : 0) + p.bytesPerSecond * (ms - first) / 1000);
    }
    // The bytes a stream owes at `now`, and when its next piece is due.
    static std::uint64_t owed(const Stream& s, Clock::time_point now, Clock::time_point& next)
    {
        const auto every = std::chrono::duration_cast<Clock::duration>(s.pace.every);
        const auto pieces = every.count() > 0 ? (now - s.since) / every : 0;
        next = s.since + every * (pieces + 1);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(every * pieces).count();
        return bytesAt(s.pace, static_cast<std::uint64_t>(ms));
    }
    // When the first piece of what a stream has not sent yet was due: the
    // first whose bytes reach past what it sent.
    static Clock::time_point firstUnsent(const Stream& s)
    {
        const auto every = static_cast<std::uint64_t>(s.pace.every.count());
        if (every == 0)
            return s.since;
        std::uint64_t lo = 1, hi = 1;
        while (bytesAt(s.pace, hi * every) <= s.sent && hi < (std::uint64_t{1} << 40))
            hi *= 2;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (bytesAt(s.pace, mid * every) > s.sent)
                hi = mid;
            else
                lo = mid + 1;
        }
        return s.since + s.pace.every * static_cast<std::int64_t>(lo);
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        heldWaiting_ = tenueParLaMachine();
        while (!stop_) {
            const auto now = Clock::now();
            const auto heldNow = tenueParLaMachine();
            auto next = now + std::chrono::seconds(1);
            for (Stream& s : streams_) {
                if (!s.heldSeen)
                    s.heldSeen = heldWaiting_;
                Clock::time_point due;
                const std::uint64_t goal = owed(s, now, due);
                if (s.ended || s.sent >= s.pace.total)
                    continue;
                next = std::min(next, due);
                const std::optional<Clock::time_point> dueAt =
                    s.sent < goal ? std::optional(firstUnsent(s)) : std::nullopt;
                const bool heldByTheServer = s.full;
                while (s.sent < goal) {
                    const std::size_t at = static_cast<std::size_t>(s.sent % s.text.size());
                    const std::size_t n = static_cast<std::size_t>(
                        std::min<std::uint64_t>(goal - s.sent, s.text.size() - at));
                    const ssize_t put = ::send(s.fd, s.text.data() + at, n, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (put > 0) {
                        s.sent += static_cast<std::uint64_t>(put);
                        continue;
                    }
                    if (put < 0 && errno == EINTR)
                        continue;
                    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                        s.ended = true;
                    else
                        s.full = true;
                    break; // full: the rest with the next piece
                }
                if (s.sent >= goal) {
                    if (dueAt && !heldByTheServer) {
                        const auto late = Clock::now() - *dueAt;
                        late_ = std::max(late_, late);
                        held_ = std::max(held_, std::min<Clock::duration>(late, tenueParLaMachine() - *s.heldSeen));
                    }
                    s.full = false;
                    s.heldSeen = heldNow;
                }
            }
            heldWaiting_ = tenueParLaMachine();
            wake_.wait_until(lock, next);
            // A caller waits for the lock: it has it before the next pass.
            while (demandes_ > 0 && !stop_)
                wake_.wait(lock);
        }
    }

    // The lock, for a caller. The thread holds it through each pass and
    // lets it go between two: on a starved machine a pass can take longer
    // than a piece's time, the thread then takes the lock back at once,
    // and a caller blocked on it (the destructor, remove) could wait for
    // ever. A caller says it waits; the thread, at the end of its pass,
    // waits until no caller does.
    class Acces {
    public:
        explicit Acces(const SteadySender& s) : s_(s)
        {
            ++s_.demandes_;
            lock_ = std::unique_lock(s_.mutex_);
            --s_.demandes_;
        }
        ~Acces()
        {
            lock_.unlock();
            s_.wake_.notify_all();
        }
        Acces(const Acces&) = delete;
        Acces& operator=(const Acces&) = delete;

    private:
        const SteadySender& s_;
        std::unique_lock<std::mutex> lock_;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::atomic<int> demandes_{0};
    std::vector<Stream> streams_;
    Clock::duration late_{}, held_{};
    std::chrono::nanoseconds heldWaiting_{};
    bool stop_ = false;
    std::thread thread_; // last: started once the rest is ready
};

} // namespace qztest
