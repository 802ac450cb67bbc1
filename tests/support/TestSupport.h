// Small helpers shared by the test programs.
#pragma once

#include <sys/resource.h>

#include <chrono>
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

// A test that needs what the machine has no IPv6 for (the loopback address
// ::1, a link-local address) skips with a reason that begins with this:
// scripts/test lists it as what the machine could not test, and passes
// (any other skip fails it unless QZ_SKIPS_ALLOWED is set).
inline constexpr char SansIPv6[] = "the machine has no IPv6";
// "" when a socket can be bound to ::1; otherwise the reason to skip
// (SansIPv6, then what is missing).
std::string sansIPv6Bouclage();

// Makes sure a QCoreApplication exists for tests that use sockets or timers
// without going through the program's own application object.
void ensureCoreApplication();

// The deadline of a wait for what a test expects to happen: only a guard
// against a hang, reached when the awaited event never comes. It is minutes
// long, so that a machine busy with other builds and tests (where a step
// that takes a tenth of a second alone can take many seconds) still passes.
// A test never waits a fixed time or a fixed number of loop turns instead.
inline constexpr int DelaiGardeMs = 180000;

// How long the calling thread was kept from running while it was ready
// to, since it began: the time it waited for a processor, as the system's
// scheduler counts it. That is what a busy machine does to a thread, and
// only that: a thread that sleeps, waits in a call or runs its own code
// meanwhile is not counted, so a hold measured so is never the doing of
// the code under test (a handler that blocks the loop, a look that runs
// long). Zero where the system does not tell: no hold is then the
// machine's.
std::chrono::nanoseconds tenueParLaMachine();
// How long the calling thread ran on a processor since it began: its own
// work (a handler that computes long runs this long, on a busy machine
// too). Zero where the system does not tell.
std::chrono::nanoseconds travailDuFil();

// Runs the event loop until cond() holds or `delaiMs` passed; returns
// cond(). Tests wait on what they expect this way, never for a fixed time.
// The deadline holds in a nested loop too (GardeDelai).
bool attendreQue(const std::function<bool()>& cond, int delaiMs = DelaiGardeMs);

// The deadline of a wait, kept when a loop nested in the wait holds it. A
// wait returns only once control comes back to its own loop: a modal
// dialog opened under it (the program's message, opened by a handler the
// test set off) that is never closed keeps it waiting for ever, past any
// deadline. Built at the start of the wait (`niveauBoucle`: the
// QThread::loopLevel() of the wait's own loop), the guard sees, once the
// deadline passed, each time the wait has still not returned: it records a
// failure of the test, then closes the window whose loop holds the wait
// (the innermost first, through the closing set by definirFermetureBoucle),
// again until control comes back to the wait. With no such window left, it
// asks every loop and synchronous wait to end (platform::MessageLoop::quit),
// which is put back when the guard goes if it was not asked before. A wait
// whose own loop runs when the deadline comes returns as before.
class GardeDelai {
public:
    GardeDelai(int delaiMs, int niveauBoucle);
    ~GardeDelai();
    GardeDelai(const GardeDelai&) = delete;
    GardeDelai& operator=(const GardeDelai&) = delete;

private:
    struct Etat;
    Etat* etat_;
};

// How the guard closes the innermost window that runs a loop of its own (a
// menu, a modal dialog): false when none is open; else it is closed and
// `fermee` says which it was. Widget test programs set it
// (tests/support/ApplicationWidgets.h); without it, the guard only asks the
// loops to end.
using FermetureBoucle = bool (*)(std::string& fermee);
void definirFermetureBoucle(FermetureBoucle fermeture);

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
