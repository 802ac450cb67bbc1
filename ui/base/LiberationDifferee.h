// Taking a control off the screen when one of its handlers may still be
// under way. A click or a menu choice can open a loop of its own (a
// message, a dialog, a pop-up menu, a wait for the data server's answer);
// a network event run inside that loop can change the program's state and
// rebuild the controls, the one whose handler is on the stack among them.
// Such a control leaves the screen at once (hidden: neither painted nor
// clickable; the caller drops it from its own lists) and is freed once
// control is back in the main loop with no handler under way
// (platform::MessageLoop::releaseLater), or with its parent.
//
// A handler that ran such a loop checks, once it returns, that its control
// is still in its owner's lists before acting on it.
// Main thread only.
#pragma once

#include "platform/MessageLoop.h"

#include <QWidget>

// Hides the control and frees it later (nullptr: nothing).
inline void LibererApresGestionnaires(QWidget* controle)
{
    if (controle == nullptr)
        return;
    controle->hide();
    platform::MessageLoop::releaseLater(controle);
}
