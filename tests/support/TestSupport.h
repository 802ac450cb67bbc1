// Small helpers shared by the test programs.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// While the object lives, no file written by this process may grow beyond
// `bytes`: a write past the limit is cut short, then refused (EFBIG), the
// way a full disk cuts a write part-way. SIGXFSZ is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Makes sure a QCoreApplication exists for tests that use sockets or timers
// without going through the program's own application object.
void ensureCoreApplication();

// The deadline of a wait for what a test expects to happen: only a guard
// against a hang, reached when the awaited event never comes. It is minutes
// long, so that a machine busy with other builds and tests (where a step
// that takes a tenth of a second alone can take many seconds) still passes.
// A test never waits a fixed time or a fixed number of loop turns instead.
inline constexpr int DelaiGardeMs = 180000;

// Runs the event loop until cond() holds or `delaiMs` passed; returns
// cond(). Tests wait on what they expect this way, never for a fixed time.
bool attendreQue(const std::function<bool()>& cond, int delaiMs = DelaiGardeMs);

// The number of milliseconds a time-out line says was waited: of the first
// of `lignes` made of `debut`, a number, then `suite`; -1 when none is.
inline std::int64_t attenteDansLigne(const std::vector<std::string>& lignes, const std::string& debut,
                                     const std::string& suite)
{
    for (const std::string& l : lignes) {
        if (l.size() < debut.size() + suite.size() + 1 || l.compare(0, debut.size(), debut) != 0 ||
            l.compare(l.size() - suite.size(), suite.size(), suite) != 0)
            continue;
        const std::string nombre = l.substr(debut.size(), l.size() - debut.size() - suite.size());
        if (!nombre.empty() && nombre.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(nombre);
    }
    return -1;
}

} // namespace qztest
