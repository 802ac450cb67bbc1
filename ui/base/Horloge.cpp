/*
 * Gives the time from one shared replaceable function, or from the steady clock in milliseconds
 * while that function is empty.
 */
#include "ui/base/Horloge.h"

#include <chrono>
#include <utility>

namespace HorlogeUI {

namespace {

std::function<std::int64_t()>& horloge()
{
    static std::function<std::int64_t()> h;
    return h;
}

} // namespace

std::int64_t Maintenant()
{
    if (horloge())
        return horloge()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Remplacement::Remplacement(std::function<std::int64_t()> h) : precedente_(std::move(horloge()))
{
    horloge() = std::move(h);
}

// Puts the previous clock back, so nested replacements must end in reverse order of creation.
Remplacement::~Remplacement() { horloge() = std::move(precedente_); }

} // namespace HorlogeUI
