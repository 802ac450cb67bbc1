// The windowed toolkit (platform/WindowedToolkit.h) on Qt's widget library: the
// windowed application object, showing and hiding windows, the message box
// and the details of input events. Only the windowed part of a program links
// it (the program's windowed module, the test programs of its windows); the
// headless program never loads the widget library.
#pragma once

namespace platform {

// Registers the toolkit with MessageLoop (once is enough; again is harmless).
void installWindowedToolkit();

} // namespace platform
