/*
 * Implements the toolkit's five functions with Qt widgets and publishes them as one constant
 * table. Windows arrive as plain QObject pointers and are cast or compared here, which keeps
 * widget types out of the callers. Installing the table hands over its address, so its static
 * lifetime matters.
 */
#include "platform/windowed/WindowedToolkit.h"

#include "platform/CatchingApplication.h"
#include "platform/MessageLoop.h"
#include "platform/WindowedToolkit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {

QCoreApplication* createApplication(int& argc, char** argv)
{
    auto* app = new CatchingApplication<QApplication>(argc, argv);
    // Closing the last window ends the message loop through MessageLoop.
    QObject::connect(app, &QGuiApplication::lastWindowClosed, app, [] { MessageLoop::quit(); });
    return app;
}

void showWindow(QObject* window)
{
    auto* w = qobject_cast<QWidget*>(window);
    if (!w)
        return;
    // Plain setVisible would not keep the intent explicit for a minimized window, so that case
    // goes through showMinimized.
    if (w->windowState() & Qt::WindowMinimized)
        w->showMinimized();
    else
        w->setVisible(true);
}

void hideTopLevelWindowsBut(QObject* keep)
{
    // Without a QApplication there are no widgets to list.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != keep && w->isVisible())
            w->hide();
}

void showMessage(const std::string& utf8Text)
{
    QMessageBox::information(nullptr, QString(), QString::fromUtf8(utf8Text.data(), qsizetype(utf8Text.size())));
}

void inputDetails(QEvent* event, int& x, int& y, bool& applicationActive)
{
    // For other events x and y keep the caller's values.
    if (event->type() == QEvent::MouseMove) {
        const QPointF p = static_cast<QMouseEvent*>(event)->globalPosition();
        x = static_cast<int>(p.x());
        y = static_cast<int>(p.y());
    }
    // Without a GUI application object the program counts as active.
    applicationActive = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The order must follow the fields of WindowedToolkit.
const WindowedToolkit toolkit{&createApplication, &showWindow, &hideTopLevelWindowsBut, &showMessage, &inputDetails};

} // namespace

void installWindowedToolkit()
{
    setWindowedToolkit(&toolkit);
}

} // namespace platform
