// TCP sockets for the client/server transport, on the program's one event
// loop (Qt underneath; no Qt type here). Events are plain callbacks, called
// on the thread that owns the socket from within the event loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class TcpServer;

class TcpSocket {
public:
    // Kind of a socket error, in the order the transport reports them.
    enum class ErrorKind { General = 0, Send = 1, Receive = 2, Connect = 3, Disconnect = 4, Accept = 5 };

    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts an asynchronous connection; host is a dotted IPv4 address or a
    // host name. onConnected or onError(Connect) follows.
    void connectToHost(const std::string& host, std::uint16_t port);
    // Closes at once, dropping unsent bytes; fires onDisconnected when the
    // socket was connected.
    void close();
    bool isConnected() const;

    std::size_t bytesAvailable() const;
    // Bytes copied into buffer (at most n), or -1 on error.
    long long receive(void* buffer, std::size_t n);
    // Offers n bytes; returns how many the socket took (0 when not connected
    // or when its send window is full). When it took fewer than offered,
    // onReadyWrite fires once the window has drained.
    std::size_t send(const void* data, std::size_t n);

    // Waits (blocking, at most timeoutMs) until the bytes the socket holds
    // have been handed to the system; true when none remain. Used before a
    // close that must not drop a last message.
    bool flush(int timeoutMs);
    // Bytes taken by send() and not yet handed to the system.
    std::size_t bytesPending() const;

    // Bytes the socket may hold unsent before it refuses more (default
    // 256 KiB); tests make it small to see partial writes.
    void setSendWindow(std::size_t bytes);
    // Diagnostic hook: called for every send() with the bytes offered and taken.
    std::function<void(std::size_t offered, std::size_t taken)> onSendObserved;

    std::uint32_t peerAddress() const;     // IPv4, host byte order (0 when none)
    std::uint16_t peerPort() const;
    std::string peerName() const;          // as given to connectToHost, or the dotted address

    std::function<void()> onConnected;
    std::function<void()> onDisconnected;
    std::function<void()> onReadyRead;
    std::function<void()> onReadyWrite;
    // kind, code (the socket library's error number), text (UTF-8).
    std::function<void(ErrorKind, int, const std::string&)> onError;

private:
    friend class TcpServer;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A listening TCP socket (used by test peers and the loopback data server).
class TcpServer {
public:
    TcpServer();
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on address ("127.0.0.1" by default) and port (0 = any free one).
    bool listen(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    void close();
    std::uint16_t port() const;
    // Takes the next accepted connection (nullptr when none waits).
    std::unique_ptr<TcpSocket> nextPendingConnection();
    std::function<void()> onNewConnection;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The port of a TCP or UDP service: a number, or a service name looked up in
// the system's services database. 0 when neither.
std::uint16_t resolveServicePort(const std::string& text, const char* protocol);
// The machine's host name.
std::string localHostName();

} // namespace platform
