/*
 * Keeps one process per lock path by holding a QLockFile, and lets a later start reach the holder
 * over a local socket. acquire() either wins the lock and starts listening, or fails and sends
 * "show" to a server whose name both sides derive from the lock path. The callback runs from Qt's
 * socket signals, so the holder needs a running event loop.
 */
#include "platform/InstanceUnique.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace platform {

struct SingleInstance::Impl {
    std::string name;
    QString folder;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;

    QString path() const { return QDir(folder).filePath(QString::fromStdString(name) + ".lock"); }
    // Hashing the whole lock path gives the same name in two folders two sockets, and 16 hex
    // digits keep the socket name short however long the path is.
    QString serverName() const
    {
        const QByteArray h = QCryptographicHash::hash(path().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        return QStringLiteral("qz-instance-") + QString::fromLatin1(h);
    }
};

SingleInstance::SingleInstance(std::string name, std::string folder) : d(std::make_unique<Impl>())
{
    d->name = std::move(name);
    if (folder.empty()) {
        QString f = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        d->folder = f.isEmpty() ? QDir::tempPath() : f;
    } else {
        d->folder = QString::fromStdString(folder);
    }
}

SingleInstance::~SingleInstance()
{
    // Closed before the lock is released: closing removes the socket's name, which could otherwise
    // already belong to the next holder.
    if (d->server)
        d->server->close();
    if (d->lock)
        d->lock->unlock();
}

std::string SingleInstance::lockPath() const { return d->path().toStdString(); }
bool SingleInstance::held() const { return d->lock && d->lock->isLocked(); }

bool SingleInstance::acquire()
{
    if (held())
        return true;
    QDir().mkpath(d->folder);
    auto lock = std::make_unique<QLockFile>(d->path());
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (!lock->tryLock(0)) {
        // Other errors, such as a refused permission, do not show that anyone holds the lock, so
        // nobody is called.
        if (lock->error() == QLockFile::LockFailedError) {
            QLocalSocket s;
            s.connectToServer(d->serverName());
            if (s.waitForConnected(1000)) {
                s.write("show\n");
                s.waitForBytesWritten(1000);
                s.disconnectFromServer();
            }
        }
        return false;
    }
    d->lock = std::move(lock);
    d->server = std::make_unique<QLocalServer>();
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    // A holder that crashed can leave its socket file behind, and listen() would then fail.
    // Removing it is right only once the lock is held.
    QLocalServer::removeServer(d->serverName());
    if (d->server->listen(d->serverName())) {
        QLocalServer* server = d->server.get();
        QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
            while (QLocalSocket* c = server->nextPendingConnection()) {
                QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                QObject::connect(c, &QLocalSocket::readyRead, c, [this, c] {
                    if (c->readAll().startsWith("show") && onShowRequest)
                        onShowRequest();
                });
            }
        });
    }
    return true;
}

} // namespace platform
