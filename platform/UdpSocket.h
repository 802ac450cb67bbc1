// UDP datagram socket for server discovery, on the program's event loop
// (Qt underneath; no Qt type here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class UdpSocket {
public:
    enum class ErrorKind { WouldBlock, AddressInUse, NameNotFound, Other };

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to a local IPv4 address ("0.0.0.0" = any) and port (0 = any),
    // with broadcasting allowed. False with lastError() set on failure.
    bool bind(const std::string& address, std::uint16_t port);
    void close();
    bool isBound() const;
    std::uint16_t localPort() const;
    ErrorKind lastError() const;
    std::string lastErrorText() const;

    // Sends one datagram to an IPv4 address (host byte order). Bytes sent or -1.
    long long sendTo(const void* data, std::size_t n, std::uint32_t address, std::uint16_t port);
    bool hasPendingDatagram() const;
    // Reads the next datagram (cut to n bytes) with its sender; -1 when none.
    long long receiveFrom(void* buffer, std::size_t n, std::uint32_t& address, std::uint16_t& port);

    std::function<void()> onReadyRead;
    std::function<void(ErrorKind, const std::string&)> onError;

    // Whether an IPv4 address (host order) is one of this machine's own.
    static bool isLocalAddress(std::uint32_t address);
    // Parses a dotted IPv4 address into host order; false when it is not one.
    static bool parseIPv4(const std::string& text, std::uint32_t& address);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
