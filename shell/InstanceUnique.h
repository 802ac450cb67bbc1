// One running instance per planning: a lock file named after the planning
// in the runtime folder ($RUNTIME_DIRECTORY under systemd, else the user's
// runtime folder, else the temporary folder). A lock left by a process that
// died is taken over.
#pragma once

#include <memory>
#include <string>

class TVerrouInstance {
public:
    TVerrouInstance();
    ~TVerrouInstance();
    TVerrouInstance(const TVerrouInstance&) = delete;
    TVerrouInstance& operator=(const TVerrouInstance&) = delete;

    // False when another live instance holds the lock of that planning
    // (empty: the windowed program's own lock).
    bool Prendre(const std::string& planning);
    void Relacher();
    // The lock file's path for a planning (characters other than letters,
    // digits, "-" and "_" become "_").
    static std::string Chemin(const std::string& planning);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
