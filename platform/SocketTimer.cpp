#include "platform/SocketTimer.h"

#include "platform/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {

struct SocketTimer::Impl {
    QTimer timer;
};

SocketTimer::SocketTimer() : d(std::make_unique<Impl>())
{
    // A time limit never passes early (a coarse timer may fire up to 5%
    // before its time).
    d->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d->timer, &QTimer::timeout, &d->timer, [this] {
        if (onTimeout) {
            auto f = onTimeout;   // the handler may reset onTimeout or the timer
            f();
        }
    });
}

SocketTimer::~SocketTimer() { d->timer.disconnect(); }

void SocketTimer::setInterval(int milliseconds) { d->timer.setInterval(milliseconds); }
int SocketTimer::interval() const { return d->timer.interval(); }
void SocketTimer::setSingleShot(bool singleShot) { d->timer.setSingleShot(singleShot); }

void SocketTimer::setEnabled(bool enabled)
{
    if (enabled)
        d->timer.start();
    else
        d->timer.stop();
}

bool SocketTimer::isEnabled() const { return d->timer.isActive(); }

bool pumpEventsOnce()
{
    // A stop (MessageLoop::quit) ends every wait at once, however deep.
    auto* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown() || MessageLoop::quitRequested())
        return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !QCoreApplication::closingDown() && !MessageLoop::quitRequested();
}

} // namespace platform
