// The server and speed tests as the login dialog and the exports start them.
#include "comm/ui/server_tests.h"

namespace {
bool g_autoSpeedTestAllowed = true;
}

bool& AutoSpeedTestAllowed() { return g_autoSpeedTestAllowed; }

// The speed-test window is not part of the library yet: nothing runs, nothing waits.
bool AutoSpeedTestRunning() { return false; }
void StartAutoSpeedTest(ui::Window*) {}
void EndAutoSpeedTest(bool) {}
