#include "platform/HttpAcceptor.h"

#include "platform/HttpServer.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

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

// A connection beyond the bound of open connections while every open one
// holds a complete request (their answers are slow to come: calls held
// while the base is read again, say): its client is told so at once, never
// closed in silence. What it sent already is read out first (a little, as
// far as it came), so that the close ends the connection rather than
// resetting it under the answer.
void refuseBusy(int fd)
{
    static constexpr std::string_view answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                                "Content-Length: 23\r\nConnection: close\r\n\r\n"
                                                "503 Service Unavailable";
    char scratch[16 * 1024];
    for (int i = 0; i < 4 && ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0; ++i) {
    }
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL); // an empty buffer takes it whole
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace

HttpAcceptor::HttpAcceptor(HttpAcceptorHost& host, const HttpServerLimits& limits)
    : host_(host), limits_(limits), pause_(std::make_unique<QTimer>()), lookInterval_(EmptyLookInterval)
{
    pause_->setSingleShot(true);
    pause_->setInterval(AcceptPauseMs);
    QObject::connect(pause_.get(), &QTimer::timeout, [this] {
        if (notifier_)
            notifier_->setEnabled(true);
    });
}

HttpAcceptor::~HttpAcceptor() { stop(); }

bool HttpAcceptor::paused() const { return pause_->isActive(); }

void HttpAcceptor::start(int listener)
{
    stop();
    listener_ = listener;
    notifier_ = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { accept(); });
}

void HttpAcceptor::stop()
{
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
    // the server).
    sockaddr_storage peer{};
    for (int fd; listener_ >= 0 && (fd = acceptOne(peer)) >= 0;)
        host_.adopt(fd, peer);
}

void HttpAcceptor::passWaits()
{
    // A wait that does not watch the listening socket (left alone for a
    // while) is no look at its queue.
    if (!pause_->isActive())
        waitedPass_ = passes_;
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
    std::shared_ptr<HttpConnection> fresh[AcceptsPerSignal];
    int taken = 0;
    const std::uint64_t looked = host_.lastEvent(); // those taken now progress after it
    bool alone = false; // taken alone, without a look at the whole queue
    while (listener_ >= 0 && taken < AcceptsPerSignal) {
        if (taken == 1 && std::chrono::steady_clock::now() - emptyLook_ < lookInterval_) {
            alone = true;
            break;
        }
        sockaddr_storage peer{};
        const int fd = acceptOne(peer);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // The queue holds a connection the system cannot give us now.
            ++refusedAccepts_;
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
        if (limits_.maxConnections > 0 &&
            host_.openConnections() >= static_cast<std::size_t>(limits_.maxConnections) && !makeRoom(looked)) {
            refuseBusy(fd);
            ++taken;
            continue;
        }
        fresh[taken++] = host_.adopt(fd, peer);
    }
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

bool HttpAcceptor::makeRoom(std::uint64_t takenAfter)
{
    // The connection least worth keeping: done with its answers, then,
    // whether it reads its header or its body, the one that has gone the
    // longest without progress (a slow header is not worth less than a
    // trickling body). One holding a complete request (being answered or
    // waiting for its turn) is never taken, nor one taken from the
    // listening queue in the same look as the newcomer (its progress after
    // `takenAfter`): not read yet, it holds what its client sent, usually
    // a whole request, and would be closed without a word.
    using Standing = HttpAcceptorHost::Standing;
    auto rank = [](Standing s) {
        switch (s) {
        case Standing::Lingering: return 0;
        case Standing::Reading: return 1;
        case Standing::Holding: return -1;
        }
        return -1;
    };
    std::size_t victim = 0;
    HttpAcceptorHost::Place best;
    bool found = false;
    for (std::size_t i = 0, n = host_.openConnections(); i < n; ++i) {
        const HttpAcceptorHost::Place p = host_.place(i);
        const int r = rank(p.standing);
        if (r < 0 || p.waitingSince > takenAfter)
            continue;
        const int b = rank(best.standing);
        if (!found || r < b || (r == b && p.waitingSince < best.waitingSince)) {
            victim = i;
            best = p;
            found = true;
        }
    }
    if (!found)
        return false;
    host_.pushOut(victim); // removes it from the list
    return true;
}

} // namespace platform
