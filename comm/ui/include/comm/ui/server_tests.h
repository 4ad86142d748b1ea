// The server test (all servers at once, fastest first) and the speed test (one after another,
// the fastest made current) as the login dialog starts them.
#pragma once

namespace ui {
class Window;
}
class CSpeedTestDlg;

// The server test of the login dialog's "优选" button, with the dialog as parent.
void StartServerTest(ui::Window* parent);

// The automatic speed test at the login dialog's start: allowed once per process.
bool& AutoSpeedTestAllowed();
bool AutoSpeedTestRunning();
CSpeedTestDlg* ActiveSpeedTest();
// Creates the hidden speed-test window centred over `over` and starts it when there are servers.
void StartAutoSpeedTest(ui::Window* over);
// OK of the login dialog waits for the test's end (its result is saved); Cancel stops it at once
// and, when it had not finished, allows no further automatic test.
void EndAutoSpeedTest(bool waitForResult);
