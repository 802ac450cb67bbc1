// The clock of the user interface's delays (hover menus, self-closing
// messages, drag starts, refresh throttles, the inactivity lock). Widgets
// read the time here and run their QTimer on it; a test puts a fake clock
// in place, moves it forward and fires the widget's tick itself, so no test
// waits for real time.
#pragma once

#include <cstdint>
#include <functional>

namespace HorlogeUI {

// Milliseconds of a monotonic clock.
std::int64_t Maintenant();

// Replaces the clock while the object lives (tests).
class Remplacement {
public:
    explicit Remplacement(std::function<std::int64_t()> horloge);
    ~Remplacement();
    Remplacement(const Remplacement&) = delete;
    Remplacement& operator=(const Remplacement&) = delete;

private:
    std::function<std::int64_t()> precedente_;
};

// A fake clock for tests: starts at 0, moves when told.
class Fausse {
public:
    Fausse() : remplacement_([this] { return t_; }) {}
    void Avancer(std::int64_t ms) { t_ += ms; }
    std::int64_t Maintenant() const { return t_; }

private:
    std::int64_t t_ = 0;
    Remplacement remplacement_;
};

} // namespace HorlogeUI
