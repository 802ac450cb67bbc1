// Test entry point shared by every test program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// A test program run by hand checks what the sanitizer run of scripts/test
// checks: the address of a local read after its function has returned.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
// Fontconfig keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

int main(int argc, char** argv)
{
    // The program runs on Qt's UNIX event dispatcher (idle work is driven by
    // aboutToBlock, which only means "queue empty" with that dispatcher), and
    // tests never need a display: widget tests see one 1920x1080 screen.
    setenv("QT_NO_GLIB", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" QZ_ECRAN_HORS_ECRAN, 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // CTest shows the run as skipped on this line (cmake/QzSuites.cmake);
    // a run where a test failed stays failed.
    const int sautes = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (code == 0 && sautes > 0)
        std::printf("Tests skipped: %d (none failed)\n", sautes);
    return code;
}
