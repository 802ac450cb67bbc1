// The program's Qt application object, headless or windowed: catches what an
// event handler throws, so that one failing event never unwinds through Qt:
// the exception goes to the program's handler (MessageLoop::handleException)
// and the loop goes on. For platform/MessageLoop.cpp and the windowed toolkit
// (platform/windowed/WindowedToolkit.cpp) only.
#pragma once

#include "platform/MessageLoop.h"

#include <QEvent>
#include <QObject>

#include <exception>

namespace platform {

template <class Base>
class CatchingApplication : public Base {
public:
    CatchingApplication(int& argc, char** argv) : Base(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return Base::notify(receiver, event);
        } catch (...) {
            MessageLoop::handleException(std::current_exception());
            return false;
        }
    }
};

} // namespace platform
