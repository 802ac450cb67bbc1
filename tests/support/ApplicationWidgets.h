// One QApplication for a test program's widget tests (offscreen platform,
// set by CTest), made on first use and kept to the program's end. A test
// program that includes this closes, once a wait's deadline passed, the
// menus and modal windows whose loops hold the wait (qztest::GardeDelai).
#pragma once

#include "tests/support/TestSupport.h" // the waits' hang guard

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <string>

namespace qztest {

inline QApplication& applicationWidgets()
{
    static int argc = 1;
    static char nom[] = "essais";
    static char* argv[] = {nom, nullptr};
    static QApplication* application = [] {
        if (auto* existante = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existante;
        return new QApplication(argc, argv);
    }();
    return *application;
}

// The innermost window that runs a loop of its own, closed: the menu open,
// else the modal window on top (a dialog ends its loop as rejected; another
// window is closed, and hidden if it refuses). False when none is open.
inline bool fermerBoucleFenetree(std::string& fermee)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QWidget* w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return false;
    fermee = std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
    if (auto* dialogue = qobject_cast<QDialog*>(w)) {
        dialogue->done(QDialog::Rejected);
    } else if (!w->close()) {
        w->hide();
    }
    return true;
}

inline const bool FermetureBoucleFenetreeDefinie = (definirFermetureBoucle(&fermerBoucleFenetree), true);

} // namespace qztest
