// One QApplication for a test program's widget tests (offscreen platform,
// set by CTest), made on first use and kept to the program's end.
#pragma once

#include "tests/support/TestSupport.h" // the waits' hang guard

#include <QApplication>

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

} // namespace qztest
