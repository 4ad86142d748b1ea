// Entry point of every test executable: pins the environment the tests rely on, whether they are
// started by ctest, by hand or by a debugger, then runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

// Leaks inside system libraries that our code cannot free (font configuration caches).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
    // Headless unless the caller asked for a display (a look at a window under Xvfb).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Dates and trading days in the tests are Shanghai local time.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // The registry store and password keys of the tests stay inside the build tree, one folder
    // per test process: ctest runs tests side by side, and tests that write the same key of one
    // shared store would see each other's values. Programs a test starts inherit the folder.
    const std::filesystem::path config_home =
        std::filesystem::path(SUITE_TEST_CONFIG_HOME) / ("run-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(config_home, ec);  // left by an earlier process of this id
    std::filesystem::create_directories(config_home, ec);
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    setenv("SUITE_BIN_DIR", SUITE_BIN_DIR, 0);
    // Sounds stay silent.
    setenv("PMSUITE_SILENT", "1", 0);
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(config_home, ec);
    return result;
}
