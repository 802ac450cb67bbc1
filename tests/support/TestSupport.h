// Small helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

namespace qztest {

// Root of the source tree (for fixtures under tests/) and of the build tree.
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

// A fresh empty folder under the system's temporary folder, removed when the
// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes sure a QCoreApplication exists for tests that use sockets or timers
// without going through the program's own application object.
void ensureCoreApplication();

} // namespace qztest
