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
#include <cstring>
#include <ctime>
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


// At the bound, a newcomer for which no place can be made at once waits
// for one in a waiting room, unread, its socket looked at as its bytes
// come: who gets a place, who waits and how long, who gives a place up,
// is the admission policy's (platform/Admission.h). The room is looked at
// every WaitingLookMs while any waits, and at every accept; and while a
// request at the pace or whole by its length waits, as soon as a place
// comes free or can be given up (see lookWhenDue).
constexpr int WaitingLookMs = 20;
// What is looked at of a waiting socket: a request larger than this is
// taken as whole once this much of it is there (the server reads it).
constexpr std::size_t WaitingPeekBytes = 64 * 1024;
// A socket's bytes came this long before the look or the read at most, as
// far as the system's stamp is believed: longer than any wait in the room.
constexpr auto ArrivalBelievedWithin = std::chrono::seconds(10);
// The waiting room and the refused connections lingering hold together as
// many connections as the bound allows open ones, or more where the
// process may open more descriptors: half of them, less the bound's (the
// other half for the open connections, the data server and the files).
// Beyond, newcomers wait in the system's listening queue, where nothing of
// them is seen: with a room smaller than the crowd of slow clients
// re-opening their connections as fast as they are refused, a caller
// sending at once would wait there behind them. A socket waiting silent
// costs the loop nothing (its watch is signalled when its bytes come), so
// the room is as large as the descriptors allow. RoomWithoutLimit: when
// the system sets no limit to the descriptors.
constexpr std::size_t RoomWithoutLimit = 1024;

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

// Looks at a waiting socket's bytes (up to WaitingPeekBytes), and when the
// newest of them came (see receiveWithArrival).
ssize_t peekWithArrival(int fd, std::chrono::steady_clock::time_point now,
                        std::chrono::steady_clock::time_point& came)
{
    return receiveWithArrival(fd, peekBuffer(), WaitingPeekBytes, MSG_PEEK | MSG_DONTWAIT, now, came);
}

// Whether a request larger than the look, the look full, is whole in its
// socket by the length its header declares (`length`: see requestWhole):
// whole at any size, as far as the socket holds it.
bool wholeBeyondLook(int fd, std::size_t looked, std::uint64_t length)
{
    int count = 0;
    return looked == WaitingPeekBytes && length > looked && ::ioctl(fd, FIONREAD, &count) == 0 &&
           static_cast<std::uint64_t>(count) >= length;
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
    std::uint64_t length = 0;
    if (requestWhole(std::string_view(peekBuffer(), static_cast<std::size_t>(n)), limits, &headerOnly, &length))
        return headerOnly ? 0 : static_cast<std::size_t>(n);
    return wholeBeyondLook(fd, static_cast<std::size_t>(n), length) ? static_cast<std::size_t>(n) : 0;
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

void readOutBeforeClose(int fd)
{
    char scratch[16 * 1024];
    for (int i = 0; i < 4;) {
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0)
            ++i;
        else if (n == 0 || errno != EINTR)
            return;
    }
}

ssize_t receiveWithArrival(int fd, void* buffer, std::size_t size, int flags,
                           std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point& came)
{
    iovec part{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = ::recvmsg(fd, &m, flags);
    while (n < 0 && errno == EINTR);
    came = now;
    if (n <= 0)
        return n;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        // The stamp is of the system's clock: how long ago, on ours. One
        // from the future, or from further back than a look or a read can be
        // late (the clock set meanwhile), is not believed.
        timespec real{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        const auto ago = std::chrono::seconds(real.tv_sec - stamp.tv_sec) +
                         std::chrono::nanoseconds(real.tv_nsec - stamp.tv_nsec);
        if (ago >= std::chrono::nanoseconds::zero() && ago < ArrivalBelievedWithin)
            came = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ago);
    }
    return n;
}

HttpAcceptor::HttpAcceptor(HttpAcceptorHost& host, const HttpServerLimits& limits)
    : host_(host), limits_(limits), admission_(limits), pause_(std::make_unique<QTimer>()), lookInterval_(EmptyLookInterval)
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
        descriptorRoom_ = half - std::min(half, bound);
    } else {
        descriptorRoom_ = RoomWithoutLimit;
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
    std::shared_ptr<HttpConnection> fresh[AcceptsPerSignal];
    int taken = 0;
    while (listener_ >= 0 && taken < AcceptsPerSignal) {
        if (taken == 1 && std::chrono::steady_clock::now() - emptyLook_ < lookInterval_)
            break; // taken alone, without a look at the whole queue
        if (admission_.leaveInQueue(host_, refusals_.size() + waiting_.size(), roomPlaces())) {
            // As many refusals linger, or newcomers wait for a place, as
            // the room holds (see roomPlaces): the next connections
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
        // What becomes of it is the policy's: a place (below the bound at
        // once, its socket not looked at), the waiting room, or a refusal
        // when no place can come free.
        std::size_t looked = 0;
        const auto arrival = admission_.arrive(
            waiting_, *this, std::chrono::steady_clock::now(),
            [&] { return looked = wholeByLength(fd, limits_); },
            refusals_.size() + waiting_.size() < roomPlaces());
        if (arrival == Admission::Arrival::Wait || arrival == Admission::Arrival::WaitWhole) {
            wait(fd, peer, arrival == Admission::Arrival::WaitWhole ? looked : 0);
            // What is in its socket already is looked at now: its watch
            // signals it only at the loop's next pass, which may come late
            // (a long call run meanwhile). Seen only then, an upload's
            // first part, sent with its header as it connected, would be
            // taken together with the part that came meanwhile as its
            // first, and its pace shown a part late, or its wait over
            // before it shows.
            if (arrival == Admission::Arrival::Wait && !waiting_.empty() && waiting_.back().fd == fd)
                look(waiting_.size() - 1);
            ++taken;
            continue;
        }
        if (arrival == Admission::Arrival::Refuse) {
            refuse(fd, busy_);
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
    // So is a connection taken alone while other requests wait for their
    // answers: left for the loop's next look, it would enter the server's
    // readiness set and be found there by a look of its own (two calls to
    // the system), where its request is nearly always there already.
    for (int i = 0; i < taken; ++i)
        if (fresh[i])
            host_.read(*fresh[i]);
}

std::size_t HttpAcceptor::roomPlaces() const
{
    if (limits_.waitingRoom > 0)
        return static_cast<std::size_t>(limits_.waitingRoom);
    return std::max(static_cast<std::size_t>(std::max(limits_.maxConnections, 0)), descriptorRoom_);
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
    w.since = w.wholeAt = std::chrono::steady_clock::now();
    w.whole = looked > 0;
    w.looked = looked;
    waiting_.push_back(w);
    if (!waitingLook_->isActive())
        waitingLook_->start();
}

void HttpAcceptor::waitingSignalled(int fd)
{
    // Bytes came (or its client's end, or a reset): looked at now, and
    // placed if its request may take a place and none goes before it.
    const auto it = std::find_if(waiting_.begin(), waiting_.end(), [fd](const Waiting& w) { return w.fd == fd; });
    if (it == waiting_.end())
        return;
    const auto index = static_cast<std::size_t>(it - waiting_.begin());
    if (!look(index))
        return;
    if (!admission_.placeOne(waiting_, *this, index, std::chrono::steady_clock::now()))
        lookWhenDue();
}

bool HttpAcceptor::look(std::size_t index)
{
    // Its socket looked at, not read: what the policy is told of it (whole
    // or not, its body's pace). Gone before it sent anything: nobody to
    // answer, closed. A client that closed its side after a part of a
    // request is answered by the server as any such client: whole as well.
    // Reset by its client: gone, closed (see resetByPeer).
    // One look at the socket tells both. Whether it may take a place now.
    Waiting& w = waiting_[index];
    const short state = socketState(w.fd);
    if (resetByPeer(state)) {
        const int fd = w.fd;
        leaveWaiting(index);
        ::close(fd);
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // One whole by its header alone is looked at again as its body comes,
    // one taken as whole at the look's size as its rest comes, and one not
    // whole as its parts come.
    if (w.whole && !w.headerOnly && !w.atPeek)
        return true;
    const bool ended = (state & (POLLRDHUP | POLLHUP)) != 0;
    int count = 0;
    if (!ended && w.looked > 0 && ::ioctl(w.fd, FIONREAD, &count) == 0 &&
        static_cast<std::size_t>(count) == w.looked)
        return Admission::ready(w, now); // nothing more since the last look
    char* const peek = peekBuffer();
    std::chrono::steady_clock::time_point came;
    const ssize_t n = peekWithArrival(w.fd, now, came);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Admission::ready(w, now);
    if (n <= 0) {
        const int fd = w.fd;
        leaveWaiting(index);
        ::close(fd);
        return false;
    }
    const std::string_view bytes(peek, static_cast<std::size_t>(n));
    AdmissionLook seen;
    seen.bytes = bytes.size();
    bool headerOnly = false;
    std::uint64_t length = 0;
    const bool complete =
        requestWhole(bytes, limits_, &headerOnly, &length) || wholeBeyondLook(w.fd, bytes.size(), length);
    seen.byLength = ended || complete;
    seen.cutShort = ended && !complete;
    seen.atPeek = !seen.byLength && seen.bytes == WaitingPeekBytes;
    // At WaitingPeekBytes, a body is there as far as the look sees.
    seen.headerOnly = seen.byLength && headerOnly && !ended && seen.bytes < WaitingPeekBytes;
    if (const auto end = bytes.find("\r\n\r\n"); end != std::string_view::npos)
        seen.body = bytes.size() - (end + 4);
    seen.came = came;
    Admission::looked(w, seen, now);
    return Admission::ready(w, now);
}

void HttpAcceptor::admit(const AdmissionEntry& w)
{
    release(w.fd);
    // Judged from its coming; one at the pace, or keeping it not yet shown,
    // from its last part seen (what it sent counts as received then: from
    // its coming, the parts that came while it waited would leave its
    // pace's window as many seconds early, and a sender at the pace fall
    // behind it; their lead, as a first read's, would end 2 s after it came).
    if (const auto connection =
            host_.adopt(w.fd, w.peer, Admission::placedFrom(w), Admission::placedAtPace(w)))
        host_.read(*connection);
}

void HttpAcceptor::turnAway(const AdmissionEntry& w, HttpServer::TurnedAway why)
{
    release(w.fd);
    refuse(w.fd, why == HttpServer::TurnedAway::NotWhole ? notWhole_ : busy_);
}

bool HttpAcceptor::lookAgain(std::size_t index)
{
    const std::size_t count = waiting_.size();
    look(index);
    return waiting_.size() == count;
}

bool HttpAcceptor::mayLinger() const
{
    return admission_.mayLinger(refusals_.size());
}

void HttpAcceptor::giveUp(const Admission::Victim& victim)
{
    // Its client is told why it goes (the 503, then a lingering close, as a
    // newcomer refused), since a request may have begun; only a kept-alive
    // connection waiting for its next request, with nothing of it in its
    // socket, is closed at once (its client opens another, as after any
    // such close). One lingering after its answer is moved out of its place
    // to linger beside the refused newcomers.
    if (victim.why == Admission::GiveUp::Idle) {
        closeIdle(victim.index);
        return;
    }
    const int fd = host_.takeOut(victim.index); // removes it from the list
    if (fd < 0)
        return;
    if (victim.why == Admission::GiveUp::Lingering) {
        linger(fd);
        return;
    }
    char c = 0;
    if (victim.between && ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
        turnedAway(idle_);
        ::close(fd);
        return;
    }
    refuse(fd, victim.between ? idle_ : madeRoom_);
}

void HttpAcceptor::placeWaiting(bool byLengthOnly)
{
    // The room's requests that may have a place take it, those whose wait
    // is over are told (see Admission::placeWaiting). `byLengthOnly`: only
    // those at the pace and those whole by their length (at a newcomer, or
    // as a place comes free or falls behind: the rest of the room at the
    // room's look, see accept).
    if (waiting_.empty())
        return;
    admission_.placeWaiting(waiting_, *this, std::chrono::steady_clock::now(), byLengthOnly);
    if (waiting_.empty()) {
        waitingLook_->stop();
        dueLook_->stop();
    }
    if (!byLengthOnly)
        lookWhenDue();
}

void HttpAcceptor::placeCameFree()
{
    // Come free at the bound (its connection held the last place, or is
    // still counted while it begins to linger; or every place was taken
    // within the moment, another place come free since): kept a moment for
    // a request whole by its length (see Admission::cameFree). Below the
    // bound (no place taken by all within the moment) nothing is kept,
    // nothing waits: with nobody in the room, and the last place taken by
    // all further back than the moment at the loop's last wait already,
    // nothing is done (the clock not read).
    if (waiting_.empty() &&
        (limits_.maxConnections <= 0 || limits_.placeKeptMs <= 0 ||
         (host_.openConnections() + 1 < static_cast<std::size_t>(limits_.maxConnections) &&
          passAsked_ - admission_.fullAt() >= std::chrono::milliseconds(limits_.placeKeptMs))))
        return;
    if (admission_.placeCameFree(waiting_, *this, std::chrono::steady_clock::now()))
        dueLook_->start(0);
}

void HttpAcceptor::lookWhenDue()
{
    // When the first place falls behind its pace, passes its header's
    // deadline, has been idle long enough to be given up, or requests still
    // arriving hold more than their share (see Admission::due): the room's
    // requests at the pace and whole by their length are placed then. A look
    // too early (a place read meanwhile) asks again; the room's look every
    // WaitingLookMs goes on for the rest.
    const auto now = std::chrono::steady_clock::now();
    const auto due = admission_.nextLook(waiting_, *this, now, mayLinger());
    if (!due) {
        if (dueLook_->isActive() && dueLook_->interval() > 0)
            dueLook_->stop();
        return;
    }
    if (*due == std::chrono::steady_clock::time_point::max())
        return; // none can come free but by closing (see placeCameFree)
    // Past its due by a moment (the policy takes only a place past it).
    const auto in = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count() + 1;
    if (!(dueLook_->isActive() && dueLook_->interval() == 0))
        dueLook_->start(static_cast<int>(std::max<std::int64_t>(in, 1)));
}

std::size_t HttpAcceptor::wholeWaiting() const
{
    const auto now = std::chrono::steady_clock::now();
    return static_cast<std::size_t>(
        std::count_if(waiting_.begin(), waiting_.end(), [now](const Waiting& w) { return Admission::ready(w, now); }));
}

void HttpAcceptor::release(int fd)
{
    ::epoll_ctl(watchSockets_, EPOLL_CTL_DEL, fd, nullptr);
    if (waiting_.empty()) {
        waitingLook_->stop();
        dueLook_->stop();
    }
    if (held_) {
        held_ = false;
        watch();
    }
}

void HttpAcceptor::leaveWaiting(std::size_t index)
{
    const int fd = waiting_[index].fd;
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
    release(fd);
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
        readOutBeforeClose(refusals_.front().fd);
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
    // would, all of them together, until each has closed or its time is up,
    // or the end due (lingerBy_) has come (what came meanwhile read out
    // first): closed at once on unread bytes, a connection would be reset,
    // and its answer discarded before its client read it.
    held_ = false;
    std::vector<pollfd> sockets;
    while (!refusals_.empty()) {
        const auto now = std::chrono::steady_clock::now();
        const auto until = std::min(refusals_.front().until, lingerBy_);
        if (until <= now) {
            readOutBeforeClose(refusals_.front().fd);
            endRefusal(refusals_.begin());
            continue;
        }
        sockets.clear();
        for (const Refusal& r : refusals_)
            sockets.push_back(pollfd{r.fd, POLLIN, 0});
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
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
