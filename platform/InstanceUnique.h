// One running instance per name: a lock file held for the life of the
// process, plus a local socket through which a second start asks the first
// one to show itself. No Qt type here.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
public:
    // `folder`: where the lock file "<name>.lock" lives (created when
    // missing); empty for the user's runtime folder.
    SingleInstance(std::string name, std::string folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock. False when another live process (or this one, through
    // another object) holds it, or when the lock cannot be written (access
    // refused); the holder is then asked to show itself.
    bool acquire();
    bool held() const;
    std::string lockPath() const;

    // Called in the holder when a later start asked it to show itself.
    std::function<void()> onShowRequest;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
