/*
 * Turns SIGTERM and SIGINT into ordinary calls from the event loop. The signal handler writes the
 * signal number as one byte into a pipe, a socket notifier on the read end wakes the reader, and
 * the reader passes the byte to the installed function. This state is global to the process, so
 * one handler is in place at a time. Two helpers complete the service's stop: one ends the main
 * loop, the other sends state messages to the service manager.
 */
#include "platform/TerminationSignal.h"

#include "platform/MessageLoop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Read end, then write end. A tube[0] of -1 also means that nothing is installed.
int tube[2] = {-1, -1};
QSocketNotifier* notificateur = nullptr;
std::function<void(int)>* gestionnaire = nullptr;
// True while the handler runs, so that uninstall does not delete a function that is still
// executing.
bool gestionnaireEnCours = false;

extern "C" void surSignal(int sig)
{
    // The signal can land between a system call and the caller's look at errno, so errno is put
    // back before returning.
    int ancien = errno;
    unsigned char b = static_cast<unsigned char>(sig);
    if (tube[1] >= 0) {
        // The pipe is non-blocking: when it is full the byte is dropped instead of hanging inside
        // the signal handler.
        ssize_t r = ::write(tube[1], &b, 1);
        (void)r;
    }
    errno = ancien;
}

void lire()
{
    unsigned char b = 0;
    // One wake-up may stand for several signals, so read until the empty pipe makes read fail.
    for (;;) {
        ssize_t r = ::read(tube[0], &b, 1);
        if (r != 1)
            break;
        if (gestionnaire && *gestionnaire) {
            gestionnaireEnCours = true;
            (*gestionnaire)(b); // may uninstall: the copy below is not used then
            gestionnaireEnCours = false;
        }
        // Set to -1 if the handler uninstalled the watcher; there is no pipe left to read.
        if (tube[0] < 0)
            break;
    }
}

} // namespace

bool TerminationSignal::install(std::function<void(int)> handler)
{
    uninstall();
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) {
        tube[0] = tube[1] = -1;
        return false;
    }
    gestionnaire = new std::function<void(int)>(std::move(handler));
    notificateur = new QSocketNotifier(tube[0], QSocketNotifier::Read);
    QObject::connect(notificateur, &QSocketNotifier::activated, [] { lire(); });
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = surSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // If the second call fails the first is already in force, so uninstall puts both signals back
    // to their default.
    if (sigaction(SIGTERM, &sa, nullptr) != 0 || sigaction(SIGINT, &sa, nullptr) != 0) {
        uninstall();
        return false;
    }
    return true;
}

bool TerminationSignal::pending()
{
    if (tube[0] < 0)
        return false;
    // A zero timeout makes this a look without waiting, and the byte stays in the pipe for lire.
    pollfd p{tube[0], POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void TerminationSignal::uninstall()
{
    if (tube[0] < 0)
        return;
    // The default actions come back before the pipe closes, so that surSignal cannot write to a
    // descriptor that is closed or reused.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    if (notificateur) {
        notificateur->setEnabled(false);
        // Deletion is deferred because this may run inside the notifier's own activated signal.
        notificateur->deleteLater();
        notificateur = nullptr;
    }
    ::close(tube[0]);
    ::close(tube[1]);
    tube[0] = tube[1] = -1;
    // The handler may be running (it may have called uninstall): free it
    // from the event loop, after it returns.
    std::function<void(int)>* ancien = gestionnaire;
    gestionnaire = nullptr;
    if (ancien) {
        if (gestionnaireEnCours && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [ancien] { delete ancien; }, Qt::QueuedConnection);
        else
            delete ancien;
    }
}

bool TerminationSignal::installed()
{
    return tube[0] >= 0;
}

void quitMainLoop()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            // The depth is read when the queued call runs, not when the quit was requested.
            if (MessageLoop::depth() > 0)
                MessageLoop::quit();
            else
                QCoreApplication::quit();
        }, Qt::QueuedConnection);
}

bool notifyServiceManager(const char* state)
{
    const char* chemin = std::getenv("NOTIFY_SOCKET");
    if (!chemin || !*chemin || (chemin[0] != '/' && chemin[0] != '@'))
        return false;
    sockaddr_un adresse;
    std::memset(&adresse, 0, sizeof adresse);
    adresse.sun_family = AF_UNIX;
    size_t longueur = std::strlen(chemin);
    // The path must leave a zero byte at the end: with a 108-byte sun_path, 107 characters fit and
    // 108 are refused.
    if (longueur >= sizeof adresse.sun_path)
        return false;
    std::memcpy(adresse.sun_path, chemin, longueur);
    if (adresse.sun_path[0] == '@')
        adresse.sun_path[0] = '\0'; // abstract namespace
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The exact length matters for abstract names, where trailing zero bytes would count as part
    // of the name.
    socklen_t taille = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + longueur);
    ssize_t r = ::sendto(fd, state, std::strlen(state), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&adresse), taille);
    ::close(fd);
    return r >= 0;
}

} // namespace platform
