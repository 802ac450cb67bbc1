// Test entry point shared by every test program.
#include "platform/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#if QZ_ASAN
#include <sanitizer/common_interface_defs.h>
// A test program run by hand checks what the sanitizer run of scripts/test
// checks: the address of a local read after its function has returned.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
// Fontconfig keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace {

// scripts/test names each skipped test and why at the end of the run (CTest
// itself shows only the suite): with QZ_SKIPS_FILE set, a line
// "<Suite.Test>: <reason>" is added to that file for each one. Test programs
// run at once write whole lines to it in one call each.
class RapportSauts : public ::testing::EmptyTestEventListener {
public:
    explicit RapportSauts(const char* fichier) : fichier_(fichier) {}

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const ::testing::TestResult& resultat = *test.result();
        if (!resultat.Skipped())
            return;
        std::string raison;
        for (int i = 0; i < resultat.total_part_count(); ++i)
            if (resultat.GetTestPartResult(i).skipped())
                raison = resultat.GetTestPartResult(i).message();
        // The framework puts "Skipped" before the test's own text.
        if (raison.rfind("Skipped", 0) == 0)
            raison.erase(0, raison.find_first_not_of("\n", 7));
        for (char& c : raison)
            if (c == '\n')
                c = ' ';
        const std::string ligne = std::string(test.test_suite_name()) + "." + test.name() + ": "
                                  + (raison.empty() ? "(no reason given)" : raison) + "\n";
        const int fd = ::open(fichier_, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (::write(fd, ligne.data(), ligne.size()) < 0)
            std::perror(fichier_);
        ::close(fd);
    }

private:
    const char* fichier_;
};

// A test that runs far longer than any test's own hang guard is stuck where
// no guard looks (a blocking call, a loop that never returns to the event
// loop): the program names it and prints every thread's stack, then ends,
// instead of waiting silently for CTest's limit of the whole suite.
// QZ_TEST_HANG_S sets the time (1200 s, twice the longest a test was seen to take
// on two processors shared by 24 suites; 0: never).
std::atomic<int> gPilesEcrites{0};

void pileDuFil(int)
{
#if QZ_ASAN
    __sanitizer_print_stack_trace();
#else
    void* adresses[64];
    backtrace_symbols_fd(adresses, backtrace(adresses, 64), STDERR_FILENO);
#endif
    ++gPilesEcrites;
}

class GardeBlocage : public ::testing::EmptyTestEventListener {
public:
    explicit GardeBlocage(std::chrono::seconds limite) : limite_(limite)
    {
        fil_ = std::thread([this] { guetter(); });
        // The tests begin once the thread is in its loop: its start maps
        // memory (its stack, the sanitizer's records of it), which would
        // otherwise come at any moment of the first test, and a test that
        // sees a range it gave back mapped again would take it for its own.
        std::unique_lock verrou(mutex_);
        reveil_.wait(verrou, [this] { return pret_; });
    }
    ~GardeBlocage() override
    {
        {
            std::lock_guard verrou(mutex_);
            fin_ = true;
        }
        reveil_.notify_all();
        fil_.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard verrou(mutex_);
        nom_ = std::string(test.test_suite_name()) + "." + test.name();
        debut_ = std::chrono::steady_clock::now();
        enCours_ = true;
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard verrou(mutex_);
        enCours_ = false;
    }

private:
    void guetter()
    {
        std::unique_lock verrou(mutex_);
        pret_ = true;
        reveil_.notify_all();
        while (!fin_) {
            reveil_.wait_for(verrou, std::chrono::seconds(1));
            if (!enCours_ || std::chrono::steady_clock::now() - debut_ < limite_)
                continue;
            std::fprintf(stderr, "\n[ HANG     ] %s has run for more than %lld s; the stack of each thread:\n",
                         nom_.c_str(), static_cast<long long>(limite_.count()));
            std::fflush(stderr);
            signal(SIGUSR2, pileDuFil);
            const pid_t moi = ::getpid();
            if (DIR* taches = ::opendir("/proc/self/task")) {
                while (const dirent* t = ::readdir(taches)) {
                    const long tid = std::atol(t->d_name);
                    if (tid <= 0 || tid == ::syscall(SYS_gettid))
                        continue;
                    std::fprintf(stderr, "--- thread %ld\n", tid);
                    std::fflush(stderr);
                    // One stack at a time (the first one symbolized takes
                    // a while); a thread that cannot take the signal is
                    // given up after 60 s.
                    const int avant = gPilesEcrites;
                    ::syscall(SYS_tgkill, moi, tid, SIGUSR2);
                    for (int i = 0; i < 6000 && gPilesEcrites == avant; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ::closedir(taches);
            }
            std::fprintf(stderr, "[ HANG     ] %s: ended\n", nom_.c_str());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }

    const std::chrono::seconds limite_;
    std::mutex mutex_;
    std::condition_variable reveil_;
    std::string nom_;
    std::chrono::steady_clock::time_point debut_;
    bool enCours_ = false, fin_ = false, pret_ = false;
    std::thread fil_;
};

} // namespace

int main(int argc, char** argv)
{
    // The program runs on Qt's UNIX event dispatcher (idle work is driven by
    // aboutToBlock, which only means "queue empty" with that dispatcher), and
    // tests never need a display: widget tests see one 1920x1080 screen.
    setenv("QT_NO_GLIB", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" QZ_ECRAN_HORS_ECRAN, 0);
    // Qt makes a runtime folder of the user's ($TMPDIR/runtime-<user>) when
    // the session has none (as root, in a chroot, a container, under a
    // service): the test program gives it one of its own, which goes when
    // it ends. A death test's child, started again, keeps its parent's.
    std::string dossierExecution;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::error_code e;
        std::string modele = (std::filesystem::temp_directory_path(e) / "qztest-runtime-XXXXXX").string();
        if (::mkdtemp(modele.data())) {
            dossierExecution = modele;
            setenv("XDG_RUNTIME_DIR", dossierExecution.c_str(), 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* sauts = std::getenv("QZ_SKIPS_FILE"); sauts && *sauts)
        ::testing::UnitTest::GetInstance()->listeners().Append(new RapportSauts(sauts));
    const char* blocage = std::getenv("QZ_TEST_HANG_S");
    const long secondes = blocage && *blocage ? std::atol(blocage) : 1200;
    // A death test's child runs only its statement: no guard of its own.
    if (secondes > 0 && ::testing::GTEST_FLAG(internal_run_death_test).empty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new GardeBlocage(std::chrono::seconds(secondes)));
    const int code = RUN_ALL_TESTS();
    // CTest shows the run as skipped on this line (cmake/QzSuites.cmake);
    // a run where a test failed stays failed.
    const int sautes = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (code == 0 && sautes > 0)
        std::printf("Tests skipped: %d (none failed)\n", sautes);
    if (!dossierExecution.empty()) {
        std::error_code e;
        std::filesystem::remove_all(dossierExecution, e);
    }
    return code;
}
