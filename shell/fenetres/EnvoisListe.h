// The gestures of a list that send a change to the data server (an entry,
// a check box, the Delete key, a drop) run on a fiber of the list's own
// group: the wait for the data server's answer suspends the fiber and
// gives control back to the loop that runs, so that a window opened
// meanwhile (the data server's message, an alert, another entry) holds
// neither the change nor anything else; the answer resumes the gesture,
// which shows its outcome on the list as it would have at once.
//
//   platform::FiberGroup envois_;   // ended first in the list's destructor
//   LancerEnvoi(envois_, [this] { ListeSurSuppression(); });
#pragma once

#include "platform/Fiber.h"

#include <QThread>

#include <functional>
#include <utility>

// Runs `geste` on a fiber of `envois` when a loop runs (the one the wait
// gives control back to); with none (code run before any loop), at once
// here: nothing would resume it, its wait handles the events itself.
inline void LancerEnvoi(platform::FiberGroup& envois, std::function<void()> geste)
{
    if (QThread::currentThread()->loopLevel() > 0)
        envois.start(std::move(geste));
    else
        geste();
}
