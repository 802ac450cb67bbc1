// Watches the user's input in the application (keys, mouse buttons, wheel,
// mouse moves) for the inactivity controller: an event filter on the Qt
// application object. No Qt type here.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class UserInputWatch {
public:
    enum class Kind { Key, MouseButton, MouseWheel, MouseMove };

    // Starts watching the running application's events (nothing when no Qt
    // application object exists).
    UserInputWatch();
    ~UserInputWatch();
    UserInputWatch(const UserInputWatch&) = delete;
    UserInputWatch& operator=(const UserInputWatch&) = delete;

    // Called for each input event: its kind, the global mouse position for
    // mouse events (0, 0 otherwise) and whether the application is active.
    std::function<void(Kind kind, int x, int y, bool applicationActive)> onInput;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
