#include "platform/HttpAcceptor.h"

#include "platform/HttpServer.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace platform {

namespace {

// Connections taken from the listening queue at one signal.
constexpr int AcceptsPerSignal = 64;
// After the listening queue was seen empty, the next signals take one
// connection each (a lone client's connection comes alone: another look
// would cost it a call to the system that finds nothing) for this long;
// then a look at the whole queue. The queue is seen empty by a look that
// took all it held, or, at no cost, by a pass of the loop whose wait
// watched the listening socket and was not told of a connection. The same
// holds while connections of several addresses are open: their clients'
// connections come one at a time too, and a connection of another address
// behind a backlog waits at most this long after the queue was last seen
// empty (a backlog keeps the listening socket signalled at every pass). A
// look that stops at AcceptsPerSignal looks again at the next signal.
// A look that finds no backlog (no more than LookBacklog connections, the
// one signalled among them) doubles the time to the next, up to
// LongestLookInterval: the clients' connections come one a pass and the
// signals take them as they come; the call that finds the queue empty is
// made less often. A look that finds a backlog brings the interval back
// to EmptyLookInterval.
constexpr auto EmptyLookInterval = std::chrono::milliseconds(10);
constexpr auto LongestLookInterval = std::chrono::milliseconds(80);
constexpr int LookBacklog = 2;
// The listening socket is left alone for this long after the system
// refused an accept for want of resources (descriptors of the process or
// of the system, socket buffers, memory): the connection stays in the
// queue and the socket stays readable, so watching it on would call
// accept again at every pass of the loop, in vain, for as long as the
// shortage lasts. The connections already open are served meanwhile, and
// those that close give their descriptors back; then the queue is looked
// at again. Short enough that a waiting client hardly notices it, long
// enough that a shortage costs a call to the system every now and then
// rather than a busy loop.
constexpr int AcceptPauseMs = 100;

// The answer of a connection beyond the bound of open connections.
constexpr std::string_view BusyAnswer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                        "Content-Length: 23\r\nConnection: close\r\n\r\n"
                                        "503 Service Unavailable";
// Bytes read and dropped from a refused connection: at most a request
// with its body, a part per signal.
constexpr std::uint64_t RefusalDropBytes = 1024 * 1024;
constexpr std::size_t RefusalReadBytes = 64 * 1024;

// The pace a request keeps its place at by, at the bound of open
// connections: its header, and then its body, each has PaceInitial from
// its beginning, and PaceInitial more for every PaceStepBytes of it
// received, counted to the byte (a client sending slower than that, 512
// bytes a second, is holding a place rather than using it); the bytes
// that wait unread in its socket count as received (the server's view of
// a place: a loop busy elsewhere for a while costs no connection its
// place). What it sent ahead of the pace buys it at most PaceLead from
// the time it came (what came within the part's first PaceInitial, from
// the part's beginning): a burst is not banked (64 KiB at once would otherwise
// buy 2 minutes of a byte now and then). And what it sent is judged over
// the last PaceWindow too: a sender a little below the pace, whatever it
// sent before, is behind once its window holds no more of its earlier
// bytes, rather than once a lead drained slowly. Exactly: a part is
// behind its pace when it has received less than PaceStepBytes for every
// second since it began, its first second free, or less than that for
// every second since any moment some of it came, the first PaceLead
// free; or when what it received within the last PaceWindow (since it
// began, its first second free, while it is younger than that) is less
// than PaceStepBytes for every second from the window's start to
// PaceSlack before the last of those bytes. The slack: bytes count when
// the server reads them (or finds them in the socket), so a piece read a
// moment late, the loop or the client's own machine held, makes a sender
// just at the pace look below it by that moment up to its last bytes;
// PaceSlack forgives that much (125 ms, 64 bytes of the pace). It stays
// under what a sender at 480 bytes a second lacks over the window (128
// bytes, 250 ms), which a slack as large would let keep its place for
// ever: the window tells a sender below 512 bytes a second less
// PaceSlack's bytes over PaceWindow (496) from one at the pace, and
// leaves one between the two to its lead. So a sender at the pace or
// above, each part within a second of the one before (the first within
// the part's first second) and bringing 512 bytes for every second since
// it, never falls behind, at 512 bytes a second as at more, its parts
// read up to PaceSlack later than any earlier one the window holds (one
// read later still: behind from the moment the window asks for the next
// part until that part is read or found in its socket); a sender at a
// steady r bytes a second below 496, in parts of a second or less, falls
// behind at the latest PaceWindow after the last bytes that made up for
// it (4 s, at 480 bytes a second as at 256, after a burst or a re-opened
// connection alike), sooner when its lead is spent first (PaceInitial /
// (1 - r/512) after its beginning: 2 s at half of the pace); one between
// 496 and 512 only once its lead is spent: that long after its
// beginning, at the latest PaceLead / (1 - r/512) after a burst (32 s,
// 64 s at 496). One silent for PaceLead is behind by the end of a caller's wait for a place (WaitForPlace, as
// long). What a connection's first read takes counts as received at its
// coming (HttpAcceptorHost::adopt: taken into its place, or into the
// waiting room before it), so a burst that waited for a place, or sent a
// moment after connecting, has spent that time of its lead: a caller
// waiting with a whole request sees every place given before it came
// behind its pace within its own wait, unless its client keeps sending.
constexpr auto PaceInitial = std::chrono::milliseconds(1000);
constexpr std::uint64_t PaceStepBytes = 512;
constexpr auto PaceLead = 2 * PaceInitial;
constexpr auto PaceWindow = 4 * PaceInitial;
constexpr auto PaceSlack = PaceInitial / 8;
// The window's slots: what came within one counts until the window no
// longer holds the last byte of it (a slot's width more, at most).
constexpr auto PaceSlot = PaceWindow / static_cast<std::int64_t>(Pace::Slots - 1);
// What a byte buys: 1953125 ns, exactly (no rounding adds up over a long
// upload).
constexpr auto PaceOfAByte = std::chrono::nanoseconds(PaceInitial) / static_cast<std::int64_t>(PaceStepBytes);
static_assert(PaceOfAByte * static_cast<std::int64_t>(PaceStepBytes) == PaceInitial,
              "a byte buys a whole number of nanoseconds");

// At the bound, a newcomer for which no place can be made at once (none
// free, none idle or held behind its pace) waits for one in a waiting
// room, unread: the next place that comes free or is given up goes to a
// connection whose request is whole in its socket (looked at without
// reading it), one whole by its length before one taken as whole at
// WaitingPeekBytes, the first come first within each (a newcomer whose
// request is whole by its length as it is taken ranks after the room's own
// such requests, and one that is not waits with the room, even for a place
// free: see accept). Slow clients
// re-opening their connections as fast as they are closed, a burst in
// each, thus take no place a caller sending at once waits for. A newcomer whose request is not whole within
// PaceInitial of its coming (it would be behind its pace; see
// PacedPartsApart for an upload at the pace), or whole but without a place
// WaitForPlace after its coming, is answered 503, as one when no place can
// come free (every open connection holds a complete request the owner
// holds, see HttpAcceptorHost::comesFree). The room is looked at every
// WaitingLookMs while any waits, and at every accept; and while a request
// whole by its length waits, as soon as a place comes free or can be given
// up (see lookWhenDue).
constexpr auto WaitForPlace = PaceLead;
constexpr int WaitingLookMs = 20;
// At the bound, an upload at the pace is told from a client that sent a
// burst, or holds what it sent, by its second part: a newcomer whose
// request is not whole, that brought the pace's first second (PaceStepBytes)
// and then more, PacedPartsApart or longer after its first bytes were
// seen, PaceStepBytes for each of its two seconds in all, is "paced": it
// takes the next place that comes free or is given up, before every whole
// request of the room (callers calling again and again, or a storm of them,
// would otherwise take every place before it), and waits WaitForPlace for
// it, as a whole one, or PaceWindow more while it keeps its pace, each part
// within PaceInitial and PaceSlack of the one before (by then a place held
// below the pace has fallen behind it, however its client began). Its wait for that part is PaceInitial and PaceSlack
// (a part read a moment late), and the room looks once more at what came
// before answering it 503. A burst and a client holding what it sent bring
// no second part; one sending below the pace, 480 bytes a second, has not
// brought two seconds' bytes by then: each is answered 503 at the end of
// its wait as before. Segments of one write come within milliseconds of
// each other, not PacedPartsApart. Once placed, its connection keeps its
// pace as any other, from its last part seen, that part's first second
// behind it (see Pace::beginPaced; a client that stops is behind its pace
// within seconds).
constexpr auto PacedPartsApart = PaceInitial / 2;
// At the bound, a place that came free (its connection closed while every
// place was taken, or every place was taken within the moment) is kept a
// moment (HttpServerLimits::placeKeptMs) for a request whole by its
// length, a newcomer's or the room's: while no more places are free than
// came free within that moment, a newcomer whose request is not whole by
// its length as it is taken waits in the room rather than take one, and
// the room's requests taken as whole at WaitingPeekBytes, whole only by
// their header or not whole yet take none of them (they take it at the
// room's look once the moment is over). A caller that calls again on a new
// connection takes the place its last one left, even when its next
// connection comes after a slow newcomer's or after the room's look (its
// thread not run at once on a busy machine), rather than wait for a slow
// client's place to fall behind its pace. Below the bound nothing is kept:
// every newcomer has a place at once, whole or not, its socket not looked
// at. (Kept whatever the number of places free, beside callers that close
// and call again more places came free within the moment than were free,
// and a newcomer not whole waited its second out and was answered 503.)
// What is looked at of a waiting socket: a request larger than this is
// taken as whole once this much of it is there (the server reads it).
constexpr std::size_t WaitingPeekBytes = 64 * 1024;
// The waiting room and the refused connections lingering hold together as
// many connections as the bound allows open ones, or more where the
// process may open more descriptors: up to half of them, less the bound's
// (the other half for the open connections, the data server and the
// files), and at most RoomMostPlaces (every waiting socket that sent
// something is looked at every WaitingLookMs). Beyond, newcomers wait in
// the system's listening queue: with a room as small as a small bound,
// a caller sending at once would wait there, unseen, behind slow clients
// re-opening their connections as fast as they are refused.
constexpr std::size_t RoomMostPlaces = 1024;

// Whether the client of a socket not read yet reset its connection: its
// request, whole or not, is not run, as a call whose caller reset its
// connection while it waited for its turn (the connection then closes
// without an answer: nobody reads one).
bool resetByPeer(short revents) { return (revents & POLLERR) != 0; }

// What poll says of a socket now: a reset (POLLERR), its client's end of
// data (POLLRDHUP, POLLHUP); 0 when nothing.
short socketState(int fd)
{
    pollfd p{fd, static_cast<short>(POLLRDHUP), 0};
    return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
}

// What is looked at of a waiting socket, or of a newcomer's: one buffer of
// the thread (see WaitingPeekBytes).
char* peekBuffer()
{
    static thread_local char peek[WaitingPeekBytes];
    return peek;
}

// Whether a newcomer's request is whole in its socket by its length (or to
// its last chunk) as it is taken: looked at, not read. A header that asks
// leave to send a body not there yet is not. The bytes looked at when it
// is, else 0.
std::size_t wholeByLength(int fd, const HttpServerLimits& limits)
{
    ssize_t n;
    do
        n = ::recv(fd, peekBuffer(), WaitingPeekBytes, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    bool headerOnly = false;
    return requestWhole(std::string_view(peekBuffer(), static_cast<std::size_t>(n)), limits, &headerOnly) &&
                   !headerOnly
               ? static_cast<std::size_t>(n)
               : 0;
}

// Whether a waiting socket's request is whole as the server stops
// listening, as the room tells it (see HttpAcceptor::look): whole by its
// length or to its last chunk, by its header when it asks leave to send
// its body, or taken as whole at WaitingPeekBytes; or its client ended its
// side (answered by the server as any such client). `state`: socketState.
bool wholeAtStop(int fd, short state, const HttpServerLimits& limits)
{
    if ((state & (POLLRDHUP | POLLHUP)) != 0)
        return true;
    ssize_t n;
    do
        n = ::recv(fd, peekBuffer(), WaitingPeekBytes, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n > 0 && (static_cast<std::size_t>(n) == WaitingPeekBytes ||
                     requestWhole(std::string_view(peekBuffer(), static_cast<std::size_t>(n)), limits));
}

} // namespace

void Pace::begin(std::chrono::steady_clock::time_point now)
{
    // A part that begins at a paced coming (its header, or its body with
    // it in the same read) has its first second behind it.
    begun_ = paced_ && now == pacedAt_ ? now - PaceInitial : now;
    lead_ = due_ = now + PaceInitial;
    count_ = 0;
    windowAsked_ = false;
}

void Pace::beginPaced(std::chrono::steady_clock::time_point at)
{
    paced_ = true;
    pacedAt_ = at;
    begin(at);
}

void Pace::received(std::uint64_t bytes, std::chrono::steady_clock::time_point now)
{
    // Each byte buys its exact share of PaceInitial (PaceOfAByte): a
    // sender at the pace or above never falls behind it, whatever the size
    // of its parts. What would reach past PaceLead ahead of `now` buys
    // nothing (counted no further: the product stays within the clock's
    // range whatever `bytes`).
    if (bytes == 0)
        return;
    now = std::max(now, begun_);
    // Within the part's first second, PaceLead from its beginning: a burst
    // that comes in pieces over that second (its client's writes, the
    // socket's buffers) buys what one sent at once would, whoever came
    // meanwhile.
    const auto lead = std::chrono::time_point_cast<std::chrono::steady_clock::duration>(
        now - begun_ < PaceInitial ? begun_ + PaceLead : now + PaceLead);
    if (lead_ < lead) {
        const std::uint64_t worth =
            std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>((lead - lead_) / PaceOfAByte) + 1);
        lead_ = std::min(lead_ + PaceOfAByte * static_cast<std::int64_t>(worth), lead);
    }
    // The window: bytes of the same slot of time together.
    const auto slot = [this](std::chrono::steady_clock::time_point t) { return (t - begun_) / PaceSlot; };
    if (count_ > 0 && slot(slots_[newest_].last) == slot(now)) {
        slots_[newest_].bytes += bytes;
        slots_[newest_].last = now;
    } else {
        newest_ = static_cast<std::uint8_t>(count_ == 0 ? 0 : (newest_ + 1) % Slots);
        slots_[newest_] = Slot{now, bytes};
        count_ = static_cast<std::uint8_t>(std::min<std::size_t>(count_ + 1, Slots));
    }
    due_ = lead_;
    windowAsked_ = true;
}

std::chrono::steady_clock::time_point Pace::windowDue() const
{
    // Unless more comes: the window loses its slots one by one, the oldest
    // first, PaceWindow after the last byte of each, and the part's first
    // second PaceWindow after its beginning; what is asked of it only
    // shrinks in between. Due at the first of those moments (from now, the
    // time of the last bytes) at which what it holds falls short of the
    // pace up to PaceSlack before the last bytes.
    const auto now = slots_[newest_].last;
    const auto upTo = now - PaceSlack;
    const auto shortOf = [&](std::chrono::steady_clock::time_point at, std::uint64_t held) {
        const auto from = at - PaceWindow < begun_ ? begun_ + PaceInitial : at - PaceWindow;
        return upTo > from && held < static_cast<std::uint64_t>((upTo - from) / PaceOfAByte);
    };
    const std::size_t oldest = (newest_ + Slots + 1 - count_) % Slots;
    std::uint64_t held = 0;
    std::size_t k = 0; // the slots before it are out of the window
    for (std::size_t i = 0; i < count_; ++i) {
        const Slot& slot = slots_[(oldest + i) % Slots];
        if (slot.last + PaceWindow <= now && k == i)
            ++k;
        else
            held += slot.bytes;
    }
    if (shortOf(now, held))
        return now;
    const auto firstSecondGoes = begun_ + PaceWindow;
    bool firstSecondGone = firstSecondGoes <= now;
    for (; k < count_; ++k) {
        const Slot& slot = slots_[(oldest + k) % Slots];
        const auto goes = slot.last + PaceWindow;
        if (!firstSecondGone && firstSecondGoes <= goes) {
            firstSecondGone = true;
            if (shortOf(firstSecondGoes, held))
                return firstSecondGoes;
        }
        held -= slot.bytes;
        if (shortOf(goes, held))
            return goes;
    }
    return std::chrono::steady_clock::time_point::max();
}

HttpAcceptor::HttpAcceptor(HttpAcceptorHost& host, const HttpServerLimits& limits)
    : host_(host), limits_(limits), pause_(std::make_unique<QTimer>()), lookInterval_(EmptyLookInterval)
{
    pause_->setSingleShot(true);
    pause_->setInterval(AcceptPauseMs);
    QObject::connect(pause_.get(), &QTimer::timeout, [this] { watch(); });
    lingerEnd_ = std::make_unique<QTimer>();
    lingerEnd_->setSingleShot(true);
    QObject::connect(lingerEnd_.get(), &QTimer::timeout, [this] { lingerEnded(); });
    waitingLook_ = std::make_unique<QTimer>();
    waitingLook_->setInterval(WaitingLookMs);
    QObject::connect(waitingLook_.get(), &QTimer::timeout, [this] { placeWaiting(); });
    dueLook_ = std::make_unique<QTimer>();
    dueLook_->setSingleShot(true);
    dueLook_->setTimerType(Qt::PreciseTimer);
    QObject::connect(dueLook_.get(), &QTimer::timeout, [this] {
        ++dueLooks_;
        placeWaiting(true);
        lookWhenDue();
    });
    episodeEnd_ = std::make_unique<QTimer>();
    episodeEnd_->setSingleShot(true);
    QObject::connect(episodeEnd_.get(), &QTimer::timeout, [this] { endEpisodes(false); });
    watchSockets_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (watchSockets_ >= 0) {
        watchNotifier_ = std::make_unique<QSocketNotifier>(watchSockets_, QSocketNotifier::Read);
        QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated, [this] { socketsSignalled(); });
    }
}

HttpAcceptor::~HttpAcceptor()
{
    // Not from stop(): its episodes are not told (the owner is going).
    busy_.count = resources_.count = madeRoom_.count = stopped_.count = idle_.count = timedOut_.count =
        notWhole_.count = 0;
    for (Waiting& w : waiting_)
        ::close(w.fd);
    waiting_.clear();
    stop();
    lingerOut();
    watchNotifier_.reset();
    if (watchSockets_ >= 0)
        ::close(watchSockets_);
}

bool HttpAcceptor::paused() const { return pause_->isActive(); }

void HttpAcceptor::start(int listener)
{
    stop();
    listener_ = listener;
    held_ = false;
    rlimit descriptors{};
    descriptorRoom_ = 0;
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
        const auto half = static_cast<std::size_t>(descriptors.rlim_cur / 2);
        const auto bound = static_cast<std::size_t>(std::max(limits_.maxConnections, 0));
        descriptorRoom_ = std::min(RoomMostPlaces, half - std::min(half, bound));
    } else {
        descriptorRoom_ = RoomMostPlaces;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { accept(); });
}

void HttpAcceptor::stop(const std::vector<int>& busy, const std::vector<int>& answered)
{
    // Those in the waiting room are told the server is busy. The refusals
    // linger on: their clients read their answers meanwhile. Counted apart
    // from the callers turned away at the bound: the stop turned them away.
    for (const int fd : busy)
        refuse(fd, stopped_);
    while (!waiting_.empty()) {
        const int fd = waiting_.front().fd;
        leaveWaiting(0);
        refuse(fd, stopped_);
    }
    for (const int fd : answered)
        linger(fd);
    endEpisodes(true);
    pause_->stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        QObject::disconnect(notifier_.get(), nullptr, nullptr, nullptr);
        // It may be the one whose signal runs now.
        notifier_.release()->deleteLater();
    }
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

int HttpAcceptor::acceptOne(sockaddr_storage& peer)
{
    for (;;) {
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || (errno != EINTR && errno != ECONNABORTED))
            return fd; // -1: none left (or none can be taken now)
    }
}

void HttpAcceptor::acceptAll()
{
    // The server stops listening: every connection the system holds for it
    // is taken (a client whose connection was made is owed an answer, as
    // one already taken), beyond the bound of open connections too, and
    // read at the next turns (not from within the owner's call that stops
    // the server). Those in the waiting room first: they came before. Of
    // those, one whose request is not whole in its socket is told the
    // server is busy now, as at the stop: nothing of it was read, and read
    // on it would wait for the rest of a request its client may never send,
    // to be closed in silence at the read's time limit.
    while (!waiting_.empty()) {
        const Waiting w = waiting_.front();
        leaveWaiting(0);
        const short state = socketState(w.fd);
        if (resetByPeer(state))
            ::close(w.fd);
        else if (wholeAtStop(w.fd, state, limits_))
            host_.adopt(w.fd, w.peer);
        else
            refuse(w.fd, stopped_);
    }
    sockaddr_storage peer{};
    for (int fd; listener_ >= 0 && (fd = acceptOne(peer)) >= 0;)
        host_.adopt(fd, peer);
}

void HttpAcceptor::passWaits()
{
    // A wait that does not watch the listening socket (left alone for a
    // while) is no look at its queue.
    if (notifier_ && notifier_->isEnabled())
        waitedPass_ = passes_;
}

void HttpAcceptor::watch()
{
    if (notifier_ && !held_ && !pause_->isActive())
        notifier_->setEnabled(true);
}

void HttpAcceptor::passEnded(std::chrono::steady_clock::time_point lookAsked)
{
    // The pass that ended watched the listening socket in its wait: not
    // told of a connection, the queue was empty then. Only a pass that came
    // to its wait counts, and only from the same loop level: a pass run
    // from another's handler (a nested loop) may begin before its outer
    // pass has handled what its wait was told.
    const int level = QThread::currentThread()->loopLevel();
    if (listener_ >= 0 && waitedPass_ == passes_ && listenerPass_ != passes_ && level == passLevel_)
        emptyLook_ = std::max(emptyLook_, lookAsked);
    passAsked_ = std::max(passAsked_, lookAsked);
    passLevel_ = level;
    ++passes_;
}

void HttpAcceptor::accept()
{
    // Every connection waiting is taken (up to AcceptsPerSignal), so that
    // none waits in the system's queue behind another address's backlog:
    // read at once, its request gets its address's turn. Knowing that the
    // queue is empty costs a call that finds it so: for a lone client's
    // connection, which comes alone, that call is made only now and then
    // (see EmptyLookInterval).
    // Those accepted are read once all are taken, so that the turns of the
    // first know of every address that waited.
    listenerPass_ = passes_;
    // A place come free, or given up, goes to the waiting room's requests
    // whole by their length first: a newcomer takes none they wait for.
    // While some wait, a newcomer whose request is whole by its length in
    // its socket as it is taken ranks with them, after them: it goes
    // before the room's requests taken as whole at WaitingPeekBytes or
    // whole only by their header, and before those not whole yet (a
    // caller's next connection takes the place its last one left, not a
    // slow client that waited without a whole request). Any other
    // newcomer comes after the whole room, as ever: while some wait, it
    // waits with them, even for a place free, and the rest of the room
    // takes a place at the room's look (every WaitingLookMs), so that a
    // caller's next connection, coming meanwhile, takes the place its last
    // one left.
    // Within the signal, places may come free (fall behind their pace)
    // between one newcomer and the next: a newcomer makes no room while a
    // whole request that goes before it waits (the next look at the room
    // gives that one the place), and one seen whole as it is taken waits,
    // if it must, as whole.
    // (Below the bound nobody waits: nothing to place.)
    if (!waiting_.empty())
        placeWaiting(true);
    std::size_t byLength = 0, whole = 0; // the room's whole requests, by their length and all
    const auto countWhole = [&] {
        byLength = whole = 0;
        for (const Waiting& w : waiting_)
            if (w.whole) {
                ++whole;
                byLength += rank(w) <= 0 ? 1 : 0;
            }
    };
    countWhole();
    std::shared_ptr<HttpConnection> fresh[AcceptsPerSignal];
    int taken = 0;
    bool alone = false; // taken alone, without a look at the whole queue
    while (listener_ >= 0 && taken < AcceptsPerSignal) {
        if (taken == 1 && std::chrono::steady_clock::now() - emptyLook_ < lookInterval_) {
            alone = true;
            break;
        }
        if (full() && refusals_.size() + waiting_.size() >= roomPlaces()) {
            // As many refusals linger, or newcomers wait for a place, as
            // the room holds (see RoomMostPlaces): the next connections
            // wait in the system's queue until one has ended, rather than
            // hold descriptors without bound.
            held_ = true;
            if (notifier_)
                notifier_->setEnabled(false);
            break;
        }
        sockaddr_storage peer{};
        const int fd = acceptOne(peer);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // The queue holds a connection the system cannot give us now.
            ++refusedAccepts_;
            turnedAway(resources_);
            if (notifier_) {
                notifier_->setEnabled(false);
                pause_->start();
            }
            break;
        }
        if (fd < 0) {
            emptyLook_ = std::chrono::steady_clock::now();
            lookInterval_ = taken > LookBacklog ? EmptyLookInterval
                                                : std::min<std::chrono::steady_clock::duration>(
                                                      2 * lookInterval_, LongestLookInterval);
            break; // none left (or none can be taken now)
        }
        // (A place free for any: the server is not full. None kept: any
        // place free is.)
        const bool forAny = waiting_.empty() && (keptFree_.empty() ? !full() : placeFreeForAny());
        const std::size_t looked = !forAny ? wholeByLength(fd, limits_) : 0;
        if (!forAny && looked == 0 && !full() && refusals_.size() + waiting_.size() < roomPlaces()) {
            // A place is free, and others wait, or it is kept for a
            // request whole by its length (see placeFreeForAny): it waits
            // with them, placed at the room's look, or as its request is
            // seen whole.
            wait(fd, peer);
            ++taken;
            continue;
        }
        if (!forAny && full() && ((looked > 0 ? byLength : whole) > 0 || !makeRoom())) {
            // No place now: the waiting room, unless none can come free.
            if (placeCanComeFree()) {
                wait(fd, peer, looked);
                if (looked > 0 && !waiting_.empty() && waiting_.back().fd == fd) {
                    ++byLength;
                    ++whole;
                }
            } else {
                refuse(fd, busy_);
            }
            ++taken;
            continue;
        }
        fresh[taken++] = host_.adopt(fd, peer);
    }
    // (Nobody waiting: nothing to place, nor a look to put off unless one
    // is set.)
    if (!waiting_.empty())
        placeWaiting(true);
    if (!waiting_.empty() || dueLook_->isActive())
        lookWhenDue();
    if (taken == AcceptsPerSignal)
        lookInterval_ = EmptyLookInterval; // a backlog: looked at again at the next signal
    // A client usually sends its request as soon as it is connected: the
    // bytes already there are read now rather than after another wait of
    // the loop (none there costs one call that finds none, and a wait).
    // A connection taken alone while other requests wait for their answers
    // is read when the loop's next look at the sockets says its bytes came:
    // the loop goes round again at once for those requests, and a
    // connection just made is the one whose request is least likely there.
    if (alone && fresh[0] && host_.requestsWaiting())
        return;
    for (int i = 0; i < taken; ++i)
        if (fresh[i])
            host_.read(*fresh[i]);
}

bool HttpAcceptor::full() const
{
    return limits_.maxConnections > 0 && host_.openConnections() >= static_cast<std::size_t>(limits_.maxConnections);
}

std::size_t HttpAcceptor::roomPlaces() const
{
    if (limits_.waitingRoom > 0)
        return static_cast<std::size_t>(limits_.waitingRoom);
    return std::max(static_cast<std::size_t>(std::max(limits_.maxConnections, 0)), descriptorRoom_);
}

bool HttpAcceptor::placeCanComeFree() const
{
    // One reads a request (and may fall behind its pace), or lingers after
    // its answer, or sends an answer (whether it keeps its connection or
    // closes it, the place comes free once it is out), or holds a request
    // of a client that keeps its connection (answered so, it waits idle for
    // its next request, and an idle one gives its place: see closeIdle).
    for (std::size_t i = 0, n = host_.openConnections(); i < n; ++i)
        if (const HttpAcceptorHost::Place p = host_.placeAsRead(i); p.reading || p.lingering || host_.comesFree(i))
            return true;
    return false;
}

bool HttpAcceptor::watchSocket(int fd, bool waiting)
{
    // A waiting socket's bytes stay unread until it has a place: signalled
    // once for each arrival, not at every pass while they wait. The client's
    // end of data and a reset are signalled too.
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP | (waiting ? static_cast<std::uint32_t>(EPOLLET) : 0u);
    e.data.fd = fd;
    return watchSockets_ >= 0 && ::epoll_ctl(watchSockets_, EPOLL_CTL_ADD, fd, &e) == 0;
}

void HttpAcceptor::socketsSignalled()
{
    // What came to every watched socket, taken at once as the loop's own
    // wait would tell it: once each a pass (a lingering one still sending
    // is signalled again at the next), more than a pass can take left to
    // the next (the watch stays signalled).
    signalled_.resize(std::max<std::size_t>(64, waiting_.size() + refusals_.size()));
    int n;
    do
        n = ::epoll_wait(watchSockets_, signalled_.data(), static_cast<int>(signalled_.size()), 0);
    while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
        // A socket closed and its number given again by an event of the
        // same batch is looked at for nothing: a look tells what it holds.
        const int fd = signalled_[static_cast<std::size_t>(i)].data.fd;
        if (std::any_of(refusals_.begin(), refusals_.end(), [fd](const Refusal& r) { return r.fd == fd; }))
            drop(fd);
        else
            waitingSignalled(fd);
    }
}

void HttpAcceptor::wait(int fd, const sockaddr_storage& peer, std::size_t looked)
{
    if (!watchSocket(fd, true)) {
        refuse(fd, busy_);
        return;
    }
    Waiting w;
    w.fd = fd;
    w.peer = peer;
    w.since = std::chrono::steady_clock::now();
    w.whole = looked > 0;
    w.looked = looked;
    waiting_.push_back(w);
    if (!waitingLook_->isActive())
        waitingLook_->start();
}

void HttpAcceptor::waitingSignalled(int fd)
{
    // Bytes came (or its client's end, or a reset): looked at now, and
    // placed if its request is whole and none whole goes before it.
    const auto it = std::find_if(waiting_.begin(), waiting_.end(), [fd](const Waiting& w) { return w.fd == fd; });
    if (it == waiting_.end())
        return;
    const auto index = static_cast<std::size_t>(it - waiting_.begin());
    if (!look(index))
        return;
    if (!wholeAhead(index) && placeFor(rank(waiting_[index])))
        place(index);
    else
        lookWhenDue();
}

bool HttpAcceptor::look(std::size_t index)
{
    // Its socket looked at, not read. Whole: its request waits for a place.
    // Gone before it sent anything: nobody to answer, closed. A client that
    // closed its side after a part of a request is answered by the server
    // as any such client: whole as well.
    // Reset by its client: gone, closed (see resetByPeer).
    // One look at the socket tells both.
    Waiting& w = waiting_[index];
    const short state = socketState(w.fd);
    if (resetByPeer(state)) {
        const int fd = w.fd;
        leaveWaiting(index);
        ::close(fd);
        return false;
    }
    // One whole by its header alone is looked at again as its body comes,
    // and a paced one as its parts come (see PacedPartsApart).
    if (w.whole && !w.headerOnly && !w.paced)
        return true;
    const bool ended = (state & (POLLRDHUP | POLLHUP)) != 0;
    int count = 0;
    if (!ended && w.looked > 0 && ::ioctl(w.fd, FIONREAD, &count) == 0 &&
        static_cast<std::size_t>(count) == w.looked)
        return w.whole; // nothing more since the last look
    char* const peek = peekBuffer();
    ssize_t n;
    do
        n = ::recv(w.fd, peek, WaitingPeekBytes, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return w.whole;
    if (n <= 0) {
        const int fd = w.fd;
        leaveWaiting(index);
        ::close(fd);
        return false;
    }
    const std::size_t before = w.looked;
    w.looked = static_cast<std::size_t>(n);
    bool headerOnly = false;
    const bool byLength =
        ended || requestWhole(std::string_view(peek, static_cast<std::size_t>(n)), limits_, &headerOnly);
    w.atPeek = !byLength && w.looked == WaitingPeekBytes;
    // At WaitingPeekBytes, a body is there as far as the look sees.
    w.headerOnly = byLength && headerOnly && !ended && w.looked < WaitingPeekBytes;
    w.whole = byLength || w.atPeek || w.paced;
    if (!(byLength || w.atPeek) && w.looked > before) {
        // A part of a request not whole yet: its first, one that shows its
        // pace, or one more of a paced one (see PacedPartsApart).
        const auto now = std::chrono::steady_clock::now();
        if (before == 0)
            w.seenAt = now;
        else if (!w.paced && now - w.seenAt >= PacedPartsApart && w.looked >= 2 * PaceStepBytes)
            w.paced = w.whole = true;
        w.grewAt = now;
    }
    return w.whole;
}

bool HttpAcceptor::waitOver(const Waiting& w, std::chrono::steady_clock::time_point now)
{
    if (w.paced) {
        // While it keeps its pace (a part within a second, and a moment,
        // of the one before), up to PaceWindow more.
        const bool keeps = now - w.grewAt <= PaceInitial + PaceSlack;
        return now - w.since > (keeps ? WaitForPlace + PaceWindow : WaitForPlace);
    }
    if (w.whole)
        return now - w.since > WaitForPlace;
    // One that brought the pace's first second may yet show its pace.
    return now - w.since > (w.looked >= PaceStepBytes ? PaceInitial + PaceSlack : PaceInitial);
}

void HttpAcceptor::place(std::size_t index)
{
    const Waiting w = waiting_[index];
    leaveWaiting(index);
    // Judged from its coming; a paced one from its last part seen (what it
    // sent counts as received then: from its coming, the parts that came
    // while it waited would leave its pace's window as many seconds early,
    // and a sender at the pace fall behind it).
    if (const auto connection = host_.adopt(w.fd, w.peer, w.paced ? w.grewAt : w.since, w.paced))
        host_.read(*connection);
}

void HttpAcceptor::placeWaiting(bool byLengthOnly)
{
    // The waiting room, in the order of coming: a whole request takes a
    // place come free, or one given up (idle, or held behind its pace),
    // those whole by their length first, then those taken as whole at
    // WaitingPeekBytes, then those whole only by their header (leave asked
    // to send a body not there yet); one not whole yet takes only a place come free
    // that no whole request waits for (as a newcomer would). One whose
    // time is up is told the server is busy, and all of them when no place
    // can come free. `byLengthOnly`: only those whole by their length are
    // placed (at a newcomer, or as a place comes free or falls behind: the
    // rest of the room at the room's look, see accept).
    if (waiting_.empty())
        return;
    // Each was looked at as its bytes came (see waitingSignalled): what the
    // room knows of them is as the sockets stand.
    const auto now = std::chrono::steady_clock::now();
    bool room = true; // a place can be made for a whole request
    for (const int ranked : {-1, 0, 1, 2})
        for (std::size_t i = 0; room && (ranked <= 0 || !byLengthOnly) && i < waiting_.size();) {
            if (!waiting_[i].whole || rank(waiting_[i]) != ranked) {
                ++i;
            } else if (placeFor(ranked)) {
                place(i);
            } else {
                room = false;
            }
        }
    if (byLengthOnly)
        return;
    int reading = -1; // whether a place can come free, once asked
    for (std::size_t i = 0; i < waiting_.size();) {
        if (!waiting_[i].whole && placeFreeForAny()) {
            place(i);
            continue;
        }
        if (reading < 0)
            reading = placeCanComeFree() ? 1 : 0;
        if ((!waiting_[i].whole || waiting_[i].paced) && waitOver(waiting_[i], now) && !(full() && reading == 0)) {
            // At the end of its wait, what came since the last look (a
            // part the loop had no turn to see yet) may make it whole, or
            // show its pace: looked at once more.
            const std::size_t count = waiting_.size();
            look(i);
            if (waiting_.size() < count)
                continue; // gone
        }
        const Waiting& w = waiting_[i];
        if (waitOver(w, now) || (full() && reading == 0)) {
            // Told why: no place could come free, or none came within its
            // wait (busy), or its request was not whole within its first
            // second.
            Episode& why = w.whole || reading == 0 ? busy_ : notWhole_;
            const int fd = w.fd;
            leaveWaiting(i);
            refuse(fd, why);
            continue;
        }
        ++i;
    }
    lookWhenDue();
}

void HttpAcceptor::placeCameFree()
{
    // Come free at the bound (its connection held the last place, or is
    // still counted while it begins to linger; or every place was taken
    // within the moment, another place come free since): kept a moment for
    // a request whole by its length (see placeFreeForAny: no more are kept
    // than are free). Below the bound (no place taken by all within the
    // moment) nothing is kept, nothing waits: with nobody in the room, and
    // the last place taken by all further back than the moment at the
    // loop's last wait already, nothing is done (the clock not read).
    if (waiting_.empty() &&
        (limits_.maxConnections <= 0 || limits_.placeKeptMs <= 0 ||
         (host_.openConnections() + 1 < static_cast<std::size_t>(limits_.maxConnections) &&
          passAsked_ - fullAt_ >= std::chrono::milliseconds(limits_.placeKeptMs))))
        return;
    if (limits_.maxConnections > 0 && limits_.placeKeptMs > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (host_.openConnections() + 1 >= static_cast<std::size_t>(limits_.maxConnections))
            fullAt_ = now;
        if (now - fullAt_ < std::chrono::milliseconds(limits_.placeKeptMs)) {
            keptFree_.push_back(now);
            placeFreeForAny();
        }
    }
    if (std::any_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.whole && rank(w) <= 0; }))
        dueLook_->start(0);
}

void HttpAcceptor::lookWhenDue()
{
    // When the first place falls behind its pace, passes its header's
    // deadline, or has been idle long enough to be given up (see makeRoom):
    // the room's requests whole by their length are placed then. A look
    // too early (a place read meanwhile) asks again; the room's look every
    // WaitingLookMs goes on for the rest.
    if (!full() ||
        std::none_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.whole && rank(w) <= 0; })) {
        if (dueLook_->isActive() && dueLook_->interval() > 0)
            dueLook_->stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const bool mayLinger = refusals_.size() < static_cast<std::size_t>(limits_.maxConnections);
    auto due = std::chrono::steady_clock::time_point::max();
    for (std::size_t i = 0, n = host_.openConnections(); i < n; ++i) {
        const HttpAcceptorHost::Place p = host_.place(i);
        if (p.lingering && mayLinger)
            due = std::min(due, now);
        if (!p.reading)
            continue;
        if (limits_.headerTimeoutMs > 0)
            due = std::min(due, p.progressAt + std::chrono::milliseconds(limits_.headerTimeoutMs));
        due = std::min(due, p.betweenRequests ? p.progressAt + std::chrono::milliseconds(limits_.idleGraceMs)
                                              : p.paceDue);
    }
    if (due == std::chrono::steady_clock::time_point::max())
        return; // none can come free but by closing (see placeCameFree)
    // Past its due by a moment (makeRoom takes only a place past it).
    const auto in = std::chrono::ceil<std::chrono::milliseconds>(due - now).count() + 1;
    if (!(dueLook_->isActive() && dueLook_->interval() == 0))
        dueLook_->start(static_cast<int>(std::max<std::int64_t>(in, 1)));
}

bool HttpAcceptor::placeFreeForAny()
{
    // The places kept are the last ones come free within placeKeptMs, no
    // more than are free: a request whole by its length that takes a free
    // place takes a kept one (the one kept longest goes).
    if (full())
        return false;
    if (keptFree_.empty())
        return true;
    const auto now = std::chrono::steady_clock::now();
    const std::size_t free = static_cast<std::size_t>(limits_.maxConnections) - host_.openConnections();
    const auto kept = std::chrono::milliseconds(limits_.placeKeptMs);
    while (!keptFree_.empty() && (keptFree_.front() + kept <= now || keptFree_.size() > free))
        keptFree_.pop_front();
    return free > keptFree_.size();
}

bool HttpAcceptor::placeFor(int ranked)
{
    // A request whole by its length takes any free place, a kept one
    // included, or one made at the bound; the others only a place not
    // kept, or one made with every place taken.
    return ranked <= 0 ? !full() || makeRoom() : placeFreeForAny() || (full() && makeRoom());
}

std::size_t HttpAcceptor::wholeWaiting() const
{
    return static_cast<std::size_t>(
        std::count_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.whole; }));
}

bool HttpAcceptor::wholeAhead(std::size_t index) const
{
    // A whole request that goes before this one (see placeWaiting).
    const Waiting& w = waiting_[index];
    for (std::size_t i = 0; i < waiting_.size(); ++i)
        if (i != index && waiting_[i].whole &&
            (rank(waiting_[i]) == rank(w) ? i < index : rank(waiting_[i]) < rank(w)))
            return true;
    return false;
}

void HttpAcceptor::leaveWaiting(std::size_t index)
{
    ::epoll_ctl(watchSockets_, EPOLL_CTL_DEL, waiting_[index].fd, nullptr);
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
    if (waiting_.empty()) {
        waitingLook_->stop();
        dueLook_->stop();
    }
    if (held_) {
        held_ = false;
        watch();
    }
}

bool HttpAcceptor::makeRoom()
{
    // A connection holding a place without using it gives it up: one that
    // reads a request behind its pace (see PaceInitial: a header or a body
    // coming too slowly, or not at all), or that has made no progress for
    // longer than a whole header may take (the header's deadline), the one
    // furthest past its time first; when none is, a kept-alive one waiting
    // for its next request with nothing of it in its socket (closeIdle),
    // before any connection that works makes the newcomer wait. A
    // connection just taken from the
    // listening queue, whose request may wait unread in its socket, is
    // within its pace: it keeps its place. Its client is told why it goes
    // (the 503, then a lingering close, as a newcomer refused), since a
    // request may have begun; only a kept-alive connection waiting for its
    // next request, with nothing of it in its socket, is closed at once
    // (its client opens another, as after any such close). Never one
    // holding a complete request (being answered or waiting for its turn),
    // nor one lingering after its answer (closing it could reset the answer
    // under its client): that one is moved out of its place instead, to
    // linger beside the refused newcomers (as many as the bound), first of
    // all: its exchange is over.
    // One look at each place as far as its connection has read (no call to
    // the system): the first lingering; else those past their time and
    // those idle past their moment, as candidates. What waits unread in a
    // socket only keeps a place (see HttpAcceptorHost::placeAsRead): the
    // system is asked of the candidates in turn, the one furthest past its
    // time first (the one idle longest), until none left can go before the
    // best found: a newcomer costs a call to the system or two, not one
    // for every place behind its pace.
    const bool mayLinger = refusals_.size() < static_cast<std::size_t>(limits_.maxConnections);
    const auto now = std::chrono::steady_clock::now();
    // How far past its time a reading place is (behind its pace, or past
    // its header's deadline); whether it is idle past its moment: its socket
    // empty, as the place says (see HttpAcceptorHost::Place), and idle for
    // more than a moment (HttpServerLimits::idleGraceMs): its client's next
    // request may be on its way (the call it makes once it has read the
    // answer, its credentials after a 401), and would meet the close. A
    // newcomer waits for that moment in the room meanwhile (within its own
    // wait for a place).
    const auto pastItsTime = [&](const HttpAcceptorHost::Place& p) {
        std::chrono::steady_clock::duration past = std::chrono::steady_clock::duration::min();
        if (limits_.headerTimeoutMs > 0)
            past = now - p.progressAt - std::chrono::milliseconds(limits_.headerTimeoutMs);
        if (!p.betweenRequests)
            past = std::max(past, now - p.paceDue);
        return past;
    };
    const auto idlePast = [&](const HttpAcceptorHost::Place& p) {
        return p.betweenRequests && now - p.progressAt >= std::chrono::milliseconds(limits_.idleGraceMs);
    };
    std::optional<std::size_t> lingering, victim, idle;
    behind_.clear();
    idles_.clear();
    for (std::size_t i = 0, n = host_.openConnections(); i < n; ++i) {
        const HttpAcceptorHost::Place p = host_.placeAsRead(i);
        if (p.lingering && mayLinger) {
            lingering = i;
            break;
        }
        if (!p.reading)
            continue;
        if (const auto past = pastItsTime(p); past > std::chrono::steady_clock::duration::zero())
            behind_.push_back({past, i});
        if (idlePast(p))
            idles_.push_back({p.progressAt, i});
    }
    // The furthest past its time (the first of equals), as its socket
    // stands: a place only comes nearer its time once its unread bytes
    // count, so those behind the best found so far are not asked.
    std::chrono::steady_clock::duration furthest{};
    bool between = false;
    if (lingering)
        behind_.clear();
    // A heap: the furthest (the first of equals) on top.
    const auto nearer = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    std::make_heap(behind_.begin(), behind_.end(), nearer);
    for (auto end = behind_.end(); end != behind_.begin(); --end) {
        const auto [asRead, i] = behind_.front();
        if (victim && (furthest > asRead || (furthest == asRead && *victim < i)))
            break;
        std::pop_heap(behind_.begin(), end, nearer);
        const HttpAcceptorHost::Place p = host_.place(i);
        const auto past = pastItsTime(p);
        if (past > std::chrono::steady_clock::duration::zero() &&
            (!victim || past > furthest || (past == furthest && i < *victim))) {
            victim = i;
            furthest = past;
            between = p.betweenRequests;
        }
    }
    // Else the one idle longest (the first of equals), as its socket
    // stands: its unread bytes only make it idle since later, or not idle.
    if (!lingering && !victim) {
        // A heap: the one idle longest (the first of equals) on top.
        const auto later = [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        };
        std::make_heap(idles_.begin(), idles_.end(), later);
        std::chrono::steady_clock::time_point idleSince{};
        for (auto end = idles_.end(); end != idles_.begin(); --end) {
            const auto [asRead, i] = idles_.front();
            if (idle && (idleSince < asRead || (idleSince == asRead && *idle < i)))
                break;
            std::pop_heap(idles_.begin(), end, later);
            const HttpAcceptorHost::Place p = host_.place(i);
            if (idlePast(p) && (!idle || p.progressAt < idleSince || (p.progressAt == idleSince && i < *idle))) {
                idle = i;
                idleSince = p.progressAt;
            }
        }
    }
    if (lingering) {
        if (const int fd = host_.takeOut(*lingering); fd >= 0)
            linger(fd);
        return true;
    }
    if (!victim) {
        if (!idle)
            return false;
        closeIdle(*idle);
        return true;
    }
    const int fd = host_.takeOut(*victim); // removes it from the list
    if (fd < 0)
        return true;
    char c = 0;
    if (between && ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
        turnedAway(idle_);
        ::close(fd);
        return true;
    }
    refuse(fd, between ? idle_ : madeRoom_);
    return true;
}

void HttpAcceptor::closeIdle(std::size_t index)
{
    // A kept-alive connection waiting for its next request, nothing of it
    // read nor in its socket, gives its place before any connection that
    // works (reads a request within its pace, holds one, or is answered),
    // and after those behind their pace (see makeRoom), once idle for more
    // than a moment: the one idle longest first (it began to wait at its
    // last progress), closed at
    // once, as an idle kept-alive connection may be: its client opens
    // another, as after any such close. Bytes of its next request that came
    // since its place was looked at make it told why it goes.
    const int fd = host_.takeOut(index);
    if (fd < 0)
        return;
    char c = 0;
    if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
        refuse(fd, idle_);
        return;
    }
    turnedAway(idle_);
    ::close(fd);
}

void HttpAcceptor::refuse(int fd, Episode& episode)
{
    // Told at once that the server is busy, never closed in silence. A new
    // socket's buffer is empty: it takes the answer whole, or its client
    // has gone already (one closed to make room holds at most the end of
    // an earlier answer: one that does not take it whole is closed). Then
    // a lingering close: what the client sends (its request, sent before
    // it reads) is read and dropped until it closes, so that the end does
    // not reset the connection, which would discard the answer before the
    // client read it.
    turnedAway(episode);
    const ssize_t sent = ::send(fd, BusyAnswer.data(), BusyAnswer.size(), MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(BusyAnswer.size()) || ::shutdown(fd, SHUT_WR) != 0) {
        ::close(fd);
        return;
    }
    linger(fd);
}

void HttpAcceptor::linger(int fd)
{
    // Its answer sent and its sending side shut down: what its client
    // sends is read and dropped until it closes, or for the linger's time.
    if (!watchSocket(fd, false)) {
        ::close(fd);
        return;
    }
    refusals_.push_back(Refusal{fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.lingerMs), 0});
    if (!lingerEnd_->isActive())
        lingerEnd_->start(std::max(limits_.lingerMs, 1));
}

void HttpAcceptor::drop(int fd)
{
    auto it = std::find_if(refusals_.begin(), refusals_.end(), [fd](const Refusal& r) { return r.fd == fd; });
    if (it == refusals_.end())
        return;
    char scratch[16 * 1024];
    for (std::size_t read = 0;;) {
        if (read >= RefusalReadBytes)
            return; // the rest at the next signal: others wait for the thread
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            read += static_cast<std::size_t>(n);
            it->dropped += static_cast<std::uint64_t>(n);
            if (it->dropped >= RefusalDropBytes)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        break; // its end, or a reset
    }
    endRefusal(it);
}

void HttpAcceptor::endRefusal(std::deque<Refusal>::iterator it)
{
    ::epoll_ctl(watchSockets_, EPOLL_CTL_DEL, it->fd, nullptr);
    ::close(it->fd);
    refusals_.erase(it);
    if (held_) {
        held_ = false;
        watch();
    }
}

void HttpAcceptor::lingerEnded()
{
    const auto now = std::chrono::steady_clock::now();
    while (!refusals_.empty() && refusals_.front().until <= now) {
        // What came since the last signal is read out first: closed on
        // unread bytes, the connection would be reset.
        char scratch[16 * 1024];
        for (int i = 0; i < 4 && ::recv(refusals_.front().fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
        }
        endRefusal(refusals_.begin());
    }
    if (!refusals_.empty())
        lingerEnd_->start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                               refusals_.front().until - now)
                                               .count()));
}

void HttpAcceptor::lingerOut()
{
    // What the refused clients still send is read and dropped as the loop
    // would, all of them together, until each has closed or its time is up
    // (what came meanwhile read out first): closed at once on unread bytes,
    // a connection would be reset, and its answer discarded before its
    // client read it.
    held_ = false;
    std::vector<pollfd> sockets;
    while (!refusals_.empty()) {
        const auto now = std::chrono::steady_clock::now();
        if (refusals_.front().until <= now) {
            char scratch[16 * 1024];
            for (int i = 0; i < 4 && ::recv(refusals_.front().fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
            }
            endRefusal(refusals_.begin());
            continue;
        }
        sockets.clear();
        for (const Refusal& r : refusals_)
            sockets.push_back(pollfd{r.fd, POLLIN, 0});
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(refusals_.front().until - now).count();
        if (::poll(sockets.data(), sockets.size(), static_cast<int>(wait)) < 0 && errno != EINTR)
            break;
        for (const pollfd& p : sockets)
            if (p.revents != 0)
                drop(p.fd);
    }
    for (Refusal& r : refusals_) {
        ::epoll_ctl(watchSockets_, EPOLL_CTL_DEL, r.fd, nullptr);
        ::close(r.fd);
    }
    refusals_.clear();
}

void HttpAcceptor::turnedAway(Episode& episode)
{
    episode.last = std::chrono::steady_clock::now();
    if (episode.count++ == 0)
        host_.turnedAway(episode.why, 1, false);
    if (!episodeEnd_->isActive())
        episodeEnd_->start(std::max(limits_.turnedAwayQuietMs, 1));
}

void HttpAcceptor::endEpisodes(bool now)
{
    // An episode ends once none was turned away for a while (or the server
    // stops listening): told with its count.
    const auto quiet = std::chrono::milliseconds(limits_.turnedAwayQuietMs);
    const auto at = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration next = quiet;
    bool ended = false;
    for (Episode* e : {&busy_, &resources_, &madeRoom_, &stopped_, &idle_, &timedOut_, &notWhole_}) {
        if (e->count == 0)
            continue;
        if (now || at - e->last >= quiet) {
            const std::uint64_t count = std::exchange(e->count, 0);
            host_.turnedAway(e->why, count, true);
            ended = true;
        } else {
            next = std::min<std::chrono::steady_clock::duration>(next, e->last + quiet - at);
        }
    }
    if (busy_.count > 0 || resources_.count > 0 || madeRoom_.count > 0 || stopped_.count > 0 || idle_.count > 0 ||
        timedOut_.count > 0 || notWhole_.count > 0) {
        episodeEnd_->start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next).count()) + 1);
    } else {
        episodeEnd_->stop();
        // The last episode over, the flood that made it is over too: the
        // memory its connections took and gave back is given back to the
        // system (the message loop keeps up to 16 MiB at the heap's top for
        // the calls, and the pages freed below it stay the process's until
        // trimmed).
        if (ended)
            ::malloc_trim(0);
    }
}

} // namespace platform
