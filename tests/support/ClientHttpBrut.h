// A raw HTTP client for tests of servers that run on the test's own event
// loop: a non-blocking loopback socket, driven while the loop is pumped.
#pragma once

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qztest {

// Handles the loop's pending events once, then waits up to `ms` for
// socket activity.
inline void pumpEvents(int ms = 1)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms > 0)
        ::poll(nullptr, 0, ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Pumps until `condition` holds or `timeoutMs` passed; returns the condition.
// The default deadline only guards against a hang (TestSupport.h).
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = DelaiGardeMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pumpEvents(1);
    }
    return true;
}

// Pumps until `condition` holds, judged late (false) once the loop's
// thread has had `dueMs` to bring it about: the time it ran or waited for
// its events, not the time the machine kept it from a processor while it
// was ready to run (tenueParLaMachine). For what the server does within
// milliseconds: a busy machine makes the wait longer, never a failure; a
// server that forgets what it was asked fails the row within seconds. The
// hang guard holds all the same.
inline bool pumpWithin(const std::function<bool()>& condition, int dueMs)
{
    const auto start = std::chrono::steady_clock::now();
    const auto heldBefore = tenueParLaMachine();
    const auto guard = start + std::chrono::milliseconds(DelaiGardeMs);
    while (!condition()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start - (tenueParLaMachine() - heldBefore) >= std::chrono::milliseconds(dueMs) || now > guard)
            return condition();
        pumpEvents(1);
    }
    return true;
}

class RawHttpClient {
public:
    // `from`: the loopback address to connect from (another "machine" of
    // 127.0.0.0/8); the system's choice when null.
    explicit RawHttpClient(std::uint16_t port, const char* from = nullptr)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &source.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~RawHttpClient() { ::close(fd_); }
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    // The client's own port (what the server sees as the peer's port).
    std::uint16_t localPort() const
    {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        return ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : 0;
    }

    // Sends everything, pumping the loop while the socket is full. False
    // when the server closed or reset the connection first.
    bool send(std::string_view data, int timeoutMs = DelaiGardeMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!data.empty()) {
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            if (std::chrono::steady_clock::now() > end)
                return false;
            drain();
            pumpEvents(1);
        }
        return true;
    }

    // Everything received so far.
    const std::string& received() const { return received_; }
    void clearReceived() { received_.clear(); }
    // The server closed its sending side (or reset).
    bool closedByPeer() { drain(); return closed_; }
    // The connection ended by a reset (what the server had sent and this
    // client had not read yet is lost), not by the server's end of data.
    bool resetByPeer() const { return reset_; }
    // The end (or a reset) seen by the reads so far, without reading more.
    bool ended() const { return closed_; }
    // A reset that came after the server's end of data (its answer and
    // its end were here already): this system still lets the reads take
    // what came before it, and the end, so resetByPeer() does not see it;
    // the socket keeps it as its error. A client of another system may
    // lose what it had not read yet.
    bool resetAfterEnd() const
    {
        int error = 0;
        socklen_t n = sizeof error;
        return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error != 0;
    }

    // Pumps until the received text holds one complete answer (header and
    // the Content-Length bytes after it), the peer closed, or the time-out.
    bool waitAnswer(int timeoutMs = DelaiGardeMs)
    {
        return pumpUntil([this] { drain(); return completeAnswer() || closed_; }, timeoutMs) && completeAnswer();
    }
    bool waitClosed(int timeoutMs = DelaiGardeMs)
    {
        return pumpUntil([this] { drain(); return closed_; }, timeoutMs);
    }

    // The length of the first complete answer in received(), or 0.
    std::size_t completeAnswer() const
    {
        const auto end = received_.find("\r\n\r\n");
        if (end == std::string::npos)
            return 0;
        std::size_t length = 0;
        const auto p = received_.find("Content-Length: ");
        if (p != std::string::npos && p < end)
            length = std::stoul(received_.substr(p + 16));
        const std::size_t total = end + 4 + length;
        return received_.size() >= total ? total : 0;
    }
    // Takes the first complete answer out of received().
    std::string takeAnswer()
    {
        const std::size_t n = completeAnswer();
        std::string a = received_.substr(0, n);
        received_.erase(0, n);
        return a;
    }

    // Reads what has come, at most `most` bytes (a client that reads
    // slowly).
    void drain(std::size_t most = SIZE_MAX)
    {
        char buffer[65536];
        while (most > 0) {
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, most), 0);
            if (n > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
                most -= static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed_ = true;
                reset_ = reset_ || (n < 0 && errno == ECONNRESET);
            }
            return;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    bool reset_ = false;
    std::string received_;
};

} // namespace qztest
