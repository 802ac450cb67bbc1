// Test entry point shared by every test program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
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
