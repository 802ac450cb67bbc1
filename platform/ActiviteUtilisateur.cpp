/*
 * Reports keyboard and mouse activity through one callback. The constructor hooks a filter onto
 * the Qt application object; each input event is sorted into a kind, completed by the windowed
 * toolkit, then handed to onInput.
 */
#include "platform/ActiviteUtilisateur.h"

#include "platform/WindowedToolkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform {

struct UserInputWatch::Impl : QObject {
    explicit Impl(UserInputWatch& o) : owner(o) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        Kind kind;
        int x = 0, y = 0;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // Qt sends this ahead of a key press, so one press can call onInput more than once.
        case QEvent::ShortcutOverride:
            kind = Kind::Key;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            kind = Kind::MouseButton;
            break;
        case QEvent::Wheel:
            kind = Kind::MouseWheel;
            break;
        case QEvent::MouseMove:
            kind = Kind::MouseMove;
            break;
        default:
            return QObject::eventFilter(watched, e);
        }
        // Input events come to windowed applications only; the position and
        // the active state are the windowed toolkit's.
        bool actif = true;
        // With no toolkit, onInput gets 0, 0 and active.
        if (const WindowedToolkit* toolkit = windowedToolkit())
            toolkit->inputDetails(e, x, y, actif);
        if (owner.onInput)
            owner.onInput(kind, x, y, actif);
        // The base returns false, so the event still reaches its receiver.
        return QObject::eventFilter(watched, e);
    }

    UserInputWatch& owner;
};

UserInputWatch::UserInputWatch() : d(std::make_unique<Impl>(*this))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(d.get());
}

UserInputWatch::~UserInputWatch()
{
    // The application object may be gone first; d is destroyed only after this body.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(d.get());
}

} // namespace platform
