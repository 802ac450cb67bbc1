/*
 * Wraps a QUdpSocket so that callers see plain types: IPv4 addresses as host-order integers,
 * errors as ErrorKind, and events as two optional callbacks. Qt's signals are connected once in
 * the constructor to lambdas that use this object, and the destructor cuts them before the socket
 * goes away. Failures of bind and errors signalled by Qt are stored in Impl, where lastError and
 * lastErrorText read them.
 */
#include "platform/UdpSocket.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace platform {

namespace {
UdpSocket::ErrorKind kindOf(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::AddressInUseError:
        return UdpSocket::ErrorKind::AddressInUse;
    case QAbstractSocket::HostNotFoundError:
        return UdpSocket::ErrorKind::NameNotFound;
    case QAbstractSocket::TemporaryError:
        return UdpSocket::ErrorKind::WouldBlock;
    default:
        return UdpSocket::ErrorKind::Other;
    }
}
} // namespace

struct UdpSocket::Impl {
    QUdpSocket socket;
    // Not reset by a later success, so it is meaningful just after a failure; before the first one
    // it reads Other.
    ErrorKind error = ErrorKind::Other;
    std::string errorText;
};

UdpSocket::UdpSocket() : d(std::make_unique<Impl>())
{
    QObject::connect(&d->socket, &QUdpSocket::readyRead, &d->socket, [this] {
        // Tested when the signal arrives, so the callback can be set or replaced after
        // construction.
        if (onReadyRead)
            onReadyRead();
    });
    QObject::connect(&d->socket, &QUdpSocket::errorOccurred, &d->socket, [this](QAbstractSocket::SocketError e) {
        // Stored before onError is called, so that lastError() already agrees with the callback's
        // arguments.
        d->error = kindOf(e);
        d->errorText = d->socket.errorString().toStdString();
        if (onError)
            onError(d->error, d->errorText);
    });
}

UdpSocket::~UdpSocket()
{
    // Disconnected first, so that a signal raised by abort cannot reach the callbacks of an object
    // being destroyed.
    d->socket.disconnect();
    d->socket.abort();
}

bool UdpSocket::bind(const std::string& address, std::uint16_t port)
{
    // The text is parsed as a numeric address without a name lookup, so a host name such as
    // "localhost" gives a null address and NameNotFound.
    QHostAddress a(QString::fromStdString(address.empty() ? std::string("0.0.0.0") : address));
    if (a.isNull()) {
        d->error = ErrorKind::NameNotFound;
        d->errorText = "bad address";
        return false;
    }
    // The port is not shared: if another socket already holds it, bind fails instead of splitting
    // the traffic.
    if (!d->socket.bind(a, port, QAbstractSocket::DontShareAddress)) {
        d->error = kindOf(d->socket.error());
        d->errorText = d->socket.errorString().toStdString();
        return false;
    }
    return true;
}

void UdpSocket::close() { d->socket.abort(); }

bool UdpSocket::isBound() const { return d->socket.state() == QAbstractSocket::BoundState; }

std::uint16_t UdpSocket::localPort() const { return d->socket.localPort(); }

UdpSocket::ErrorKind UdpSocket::lastError() const { return d->error; }

std::string UdpSocket::lastErrorText() const { return d->errorText; }

long long UdpSocket::sendTo(const void* data, std::size_t n, std::uint32_t address, std::uint16_t port)
{
    // QHostAddress takes the integer in host order: 0x7F000001 is 127.0.0.1.
    return d->socket.writeDatagram(static_cast<const char*>(data), static_cast<qint64>(n), QHostAddress(address),
                                   port);
}

bool UdpSocket::hasPendingDatagram() const { return d->socket.hasPendingDatagrams(); }

long long UdpSocket::receiveFrom(void* buffer, std::size_t n, std::uint32_t& address, std::uint16_t& port)
{
    // With nothing waiting, address and port are left as the caller had them.
    if (!d->socket.hasPendingDatagrams())
        return -1;
    QHostAddress from;
    quint16 p = 0;
    const qint64 r = d->socket.readDatagram(static_cast<char*>(buffer), static_cast<qint64>(n), &from, &p);
    bool ok = false;
    address = from.toIPv4Address(&ok);
    // A sender that has no IPv4 form is reported as address 0, while the datagram itself is still
    // delivered.
    if (!ok)
        address = 0;
    port = p;
    return r;
}

bool UdpSocket::isLocalAddress(std::uint32_t address)
{
    const QHostAddress a(address);
    if (a.isLoopback())
        return true;
    const auto all = QNetworkInterface::allAddresses();
    for (const auto& x : all)
        if (x.protocol() == QAbstractSocket::IPv4Protocol && x.toIPv4Address() == address)
            return true;
    return false;
}

bool UdpSocket::parseIPv4(const std::string& text, std::uint32_t& address)
{
    QHostAddress a;
    // IPv6 text such as "::1" parses but is refused by the protocol test; on failure address is
    // not changed.
    if (!a.setAddress(QString::fromStdString(text)) || a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    address = a.toIPv4Address();
    return true;
}

} // namespace platform
