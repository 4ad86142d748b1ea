// Entry point of every test executable: pins the environment the tests rely on, whether they are
// started by ctest, by hand or by a debugger, then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Leaks inside system libraries that our code cannot free (font configuration caches).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
    // Headless unless the caller asked for a display (a look at a window under Xvfb).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Dates and trading days in the tests are Shanghai local time.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The registry store and password keys of the tests stay inside the build tree.
    setenv("XDG_CONFIG_HOME", SUITE_TEST_CONFIG_HOME, 1);
    setenv("SUITE_BIN_DIR", SUITE_BIN_DIR, 0);
    // Sounds stay silent.
    setenv("PMSUITE_SILENT", "1", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
