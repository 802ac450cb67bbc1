// The windowed toolkit of the message loop: what a windowed application
// object needs of Qt's widget library, which the headless program never
// loads. A windowed program registers it (platform/windowed/
// WindowedToolkit.h) before its application object is made, or gives a
// loader that registers it on demand.
//
// MessageLoop::createApplication(..., ApplicationKind::Windowed) needs it:
// when none is registered, the loader (if any) runs first, once; still
// none, no application object is made and false is returned. Without it,
// MessageLoop::showMainWindow shows nothing, hidePopups hides nothing and
// showMessage writes to the standard error.
#pragma once

#include <functional>
#include <string>

class QCoreApplication;
class QEvent;
class QObject;

namespace platform {

struct WindowedToolkit {
    // Makes the windowed application object (QApplication, catching what
    // event handlers throw), which ends the main loop when its last window
    // closes.
    QCoreApplication* (*createApplication)(int& argc, char** argv);
    // Shows a window (minimized when it was minimized).
    void (*showWindow)(QObject* window);
    // Hides the visible top-level windows but `keep`.
    void (*hideTopLevelWindowsBut)(QObject* keep);
    // A modal message box, text in UTF-8.
    void (*showMessage)(const std::string& utf8Text);
    // For an input event: the global mouse position (mouse moves), and
    // whether the application is the active one.
    void (*inputDetails)(QEvent* event, int& x, int& y, bool& applicationActive);
};

// The toolkit in use (null: none; it must outlive its use).
void setWindowedToolkit(const WindowedToolkit* toolkit);
const WindowedToolkit* windowedToolkit();
// Run when a windowed application object is first asked for and no toolkit
// is registered (the program opens its windowed module there).
void setWindowedToolkitLoader(std::function<void()> loader);

} // namespace platform
