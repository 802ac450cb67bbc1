// Test entry point shared by every test program.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The program runs on Qt's UNIX event dispatcher (idle work is driven by
    // aboutToBlock, which only means "queue empty" with that dispatcher), and
    // tests never need a display.
    setenv("QT_NO_GLIB", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
