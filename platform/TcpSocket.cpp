/*
 * Wraps Qt's TCP socket and server so that their signals reach the owner as plain callbacks.
 * Outgoing bytes pass through send() into Qt's buffer, up to a window; a short send is remembered
 * until that buffer empties, then the owner is told to go on. Incoming data is announced from a
 * later turn of the event loop, or just before an error or a close if that comes first. Accepted
 * connections are put into the same socket type and wired the same way.
 */
#include "platform/TcpSocket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <charconv>

namespace platform {

struct TcpSocket::Impl {
    TcpSocket* owner = nullptr;
    QTcpSocket* socket = nullptr;   // owned
    std::size_t window = 256 * 1024;
    // Set when send() took fewer bytes than offered; onReadyWrite is owed while it is true.
    bool refused = false;
    bool readPosted = false;
    // Expires with this Impl. A posted read holds a weak reference to it, because the Qt socket is
    // deleted later than the Impl and its timer may still fire.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    // Tells a lost connection from a failed attempt, both for the error kind and for whether
    // onDisconnected is due.
    bool wasConnected = false;
    std::string host;

    // Hands a posted read to the owner now (before an error or a close is
    // reported, so that the last bytes of the peer are not lost).
    void deliverPendingRead()
    {
        if (!readPosted)
            return;
        // Cleared before the handler runs, so that data arriving while it pumps the loop can post
        // another read.
        readPosted = false;
        if (owner->onReadyRead)
            owner->onReadyRead();
    }

    // The transport exchanges small request and answer messages: each goes
    // out when it is written, not held back until the peer acknowledges the
    // one before (which a peer delaying its acknowledgements sends up to
    // 40 ms later).
    void sendAtOnce() { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); }

    void wire()
    {
        QObject::connect(socket, &QTcpSocket::connected, socket, [this] {
            wasConnected = true;
            sendAtOnce();
            if (owner->onConnected)
                owner->onConnected();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] {
            // An attempt that never connected ends with onError alone.
            if (!wasConnected)
                return;
            deliverPendingRead();
            wasConnected = false;
            if (owner->onDisconnected)
                owner->onDisconnected();
        });
        // The owner's read handler may pump the event loop (synchronous
        // waits); Qt does not emit readyRead again while a readyRead slot
        // runs, so the handler is called from the loop instead, once per
        // batch of notifications.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] {
            if (readPosted)
                return;
            readPosted = true;
            std::weak_ptr<int> vivant = alive;
            // If an error or a close delivers the read first, this finds readPosted false and does
            // nothing.
            QTimer::singleShot(0, socket, [this, vivant] {
                if (!vivant.expired())
                    deliverPendingRead();
            });
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this](qint64) {
            // Waits for an empty buffer, not just for some room. The flag is cleared first because
            // the handler may send again and be refused again.
            if (refused && socket->bytesToWrite() == 0) {
                refused = false;
                if (owner->onReadyWrite)
                    owner->onReadyWrite();
            }
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError e) {
            deliverPendingRead();
            ErrorKind kind = ErrorKind::General;
            switch (e) {
            case QAbstractSocket::ConnectionRefusedError:
            case QAbstractSocket::HostNotFoundError:
            case QAbstractSocket::SocketTimeoutError:
            case QAbstractSocket::NetworkError:
                // For example, a network error while connecting gives Connect, and the same error
                // on an established connection gives Receive.
                kind = wasConnected ? ErrorKind::Receive : ErrorKind::Connect;
                break;
            case QAbstractSocket::RemoteHostClosedError:
                kind = ErrorKind::Disconnect;
                break;
            default:
                kind = wasConnected ? ErrorKind::Receive : ErrorKind::General;
                break;
            }
            if (owner->onError)
                owner->onError(kind, static_cast<int>(e), socket->errorString().toStdString());
        });
    }
};

TcpSocket::TcpSocket() : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->socket = new QTcpSocket();
    d->wire();
}

TcpSocket::~TcpSocket()
{
    // Signals are cut before abort(), which would otherwise call back into an owner being
    // destroyed. deleteLater() lets this run from within one of the socket's own signals.
    d->socket->disconnect();
    d->socket->abort();
    d->socket->deleteLater();
}

void TcpSocket::connectToHost(const std::string& host, std::uint16_t port)
{
    d->host = host;
    d->refused = false;
    d->socket->abort();
    // Cleared only after abort(): the disconnected handler needs the old value to report the end
    // of a previous connection.
    d->wasConnected = false;
    d->socket->connectToHost(QString::fromStdString(host), port);
}

void TcpSocket::close()
{
    d->refused = false;
    d->socket->abort();
}

bool TcpSocket::isConnected() const { return d->socket->state() == QAbstractSocket::ConnectedState; }

std::size_t TcpSocket::bytesAvailable() const
{
    return static_cast<std::size_t>(std::max<qint64>(0, d->socket->bytesAvailable()));
}

long long TcpSocket::receive(void* buffer, std::size_t n)
{
    return d->socket->read(static_cast<char*>(buffer), static_cast<qint64>(n));
}

// With the default window of 262144 bytes and 200000 pending, an offer of 100000 has 62144 taken
// and sets refused. When not connected, nothing is taken and refused stays as it was, so no
// onReadyWrite follows.
std::size_t TcpSocket::send(const void* data, std::size_t n)
{
    std::size_t taken = 0;
    if (isConnected()) {
        const auto pending = static_cast<std::size_t>(std::max<qint64>(0, d->socket->bytesToWrite()));
        // The window may have been made smaller than what is already pending; the test keeps the
        // unsigned subtraction from wrapping.
        const std::size_t room = pending >= d->window ? 0 : d->window - pending;
        const std::size_t k = std::min(n, room);
        if (k > 0) {
            const qint64 w = d->socket->write(static_cast<const char*>(data), static_cast<qint64>(k));
            taken = w > 0 ? static_cast<std::size_t>(w) : 0;
        }
        if (taken < n)
            d->refused = true;
    }
    if (onSendObserved)
        onSendObserved(n, taken);
    return taken;
}

bool TcpSocket::flush(int timeoutMs)
{
    if (!isConnected())
        return d->socket->bytesToWrite() == 0;
    QElapsedTimer t;
    t.start();
    // One wait may hand over only part of the bytes, so the loop goes on with the time left: 1000
    // ms allowed and 300 spent leave 700. onReadyWrite can be called from inside these waits.
    while (d->socket->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0 || !d->socket->waitForBytesWritten(static_cast<int>(left)))
            break;
    }
    return d->socket->bytesToWrite() == 0;
}

std::size_t TcpSocket::bytesPending() const
{
    return static_cast<std::size_t>(std::max<qint64>(0, d->socket->bytesToWrite()));
}

// At least 1: with a window of 0 nothing would ever be pending, so no written bytes could lift a
// refusal.
void TcpSocket::setSendWindow(std::size_t bytes) { d->window = std::max<std::size_t>(bytes, 1); }

std::uint32_t TcpSocket::peerAddress() const
{
    bool ok = false;
    const quint32 a = d->socket->peerAddress().toIPv4Address(&ok);
    // An IPv6 peer with no IPv4 form gives 0.
    return ok ? a : 0;
}

std::uint16_t TcpSocket::peerPort() const { return d->socket->peerPort(); }

std::string TcpSocket::peerName() const
{
    // Empty for accepted connections, which then show the peer's address.
    if (!d->host.empty())
        return d->host;
    return d->socket->peerAddress().toString().toStdString();
}

struct TcpServer::Impl {
    QTcpServer server;
};

TcpServer::TcpServer() : d(std::make_unique<Impl>())
{
    QObject::connect(&d->server, &QTcpServer::newConnection, &d->server, [this] {
        if (onNewConnection)
            onNewConnection();
    });
}

TcpServer::~TcpServer() = default;

bool TcpServer::listen(const std::string& address, std::uint16_t port)
{
    // The address must be numeric: QHostAddress parses it and looks up no host name.
    return d->server.listen(QHostAddress(QString::fromStdString(address)), port);
}

void TcpServer::close() { d->server.close(); }

std::uint16_t TcpServer::port() const { return d->server.serverPort(); }

std::unique_ptr<TcpSocket> TcpServer::nextPendingConnection()
{
    QTcpSocket* s = d->server.nextPendingConnection();
    if (!s)
        return nullptr;
    auto sock = std::make_unique<TcpSocket>();
    // The new TcpSocket comes with an unused Qt socket, which is discarded for the accepted one.
    sock->d->socket->disconnect();
    sock->d->socket->deleteLater();
    // The server is the parent of the sockets it accepts and would delete this one with itself;
    // from here the TcpSocket owns it.
    s->setParent(nullptr);
    sock->d->socket = s;
    // The connected signal came before the wiring, so its work is done here: without the flag,
    // onDisconnected would not fire.
    sock->d->wasConnected = s->state() == QAbstractSocket::ConnectedState;
    sock->d->wire();
    if (sock->d->wasConnected)
        sock->d->sendAtOnce();
    return sock;
}

std::uint16_t resolveServicePort(const std::string& text, const char* protocol)
{
    unsigned v = 0;
    const auto* b = text.data();
    const auto* e = b + text.size();
    auto r = std::from_chars(b, e, v);
    // The whole text must be a number: "8080" gives 8080, "70000" gives 0, and "8080x" is looked
    // up as a service name.
    if (!text.empty() && r.ec == std::errc() && r.ptr == e)
        return v <= 65535 ? static_cast<std::uint16_t>(v) : 0;
    if (text.empty())
        return 0;
    servent* s = getservbyname(text.c_str(), protocol);
    // The services database gives the port in network byte order.
    return s ? ntohs(static_cast<std::uint16_t>(s->s_port)) : 0;
}

std::string localHostName() { return QHostInfo::localHostName().toStdString(); }

} // namespace platform
