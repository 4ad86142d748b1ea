// The built Quotation as a process: it starts in a fresh program folder, shows its main frame
// (the test-only switch writes its picture), and ends cleanly on WM_CLOSE with its settings
// written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "shell/main_frame.h"
#include "ui/copydata.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

// The condition is looked at every 50 ms (a pump alone looks only when something arrives).
bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (cond()) return true;
        ui::test::PumpUntil([] { return false; }, 50);
    }
    return cond();
}

TEST(QuotationProcessTest, StartsShowsItsMainFrameAndEndsOnCloseWithItsSettingsWritten) {
    ui::test::InitHeadless();
    ASSERT_TRUE(ui::StartCopyDataChannel());
    char pattern[] = "/tmp/quotation_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string config = dir + "/config";
    const std::string picture = std::string(SHELL_PICTURE_DIR) + "/quotation_main_frame.png";
    base::File::Remove(base::WinPath(picture));

    // Its own registry store, read here through the same file.
    const std::string ownStore = base::RegistryStorePath();
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(ownStore.rfind(home, 0), 0u);
    const std::string childStore = config + ownStore.substr(std::string(home).size());

    std::atomic<int> status{-1};
    std::atomic<bool> ended{false};
    std::thread runner([&] {
        const std::string command = "SUITE_PROGRAM_FOLDER='" + dir + "' XDG_CONFIG_HOME='" + config +
                                    "' timeout 60 '" + QUOTATION_PATH + "' --test-picture '" +
                                    picture + "' >/dev/null 2>&1";
        status = std::system(command.c_str());
        ended = true;
    });

    ASSERT_TRUE(WaitFor([&] { return ended || base::PathExists(base::WinPath(picture)); },
                                    30000));
    ASSERT_FALSE(ended) << "ended before its main frame showed: " << status;
    base::SetRegistryStorePath(childStore);
    std::optional<ui::SuiteWindowRecord> record;
    EXPECT_TRUE(WaitFor([&] { return (record = ui::FindSuiteMainWindow()).has_value(); },
                                    10000));
    if (record) {
        EXPECT_NE(record->name.find("Quotation"), std::string::npos) << record->name;
        EXPECT_TRUE(ui::PostMessage(record->hwnd, ui::WM_CLOSE, 0, 0));
    }
    EXPECT_TRUE(WaitFor([&] { return ended.load(); }, 30000));
    runner.join();
    ASSERT_TRUE(WIFEXITED(status.load()));
    EXPECT_EQ(WEXITSTATUS(status.load()), 0);

    // Its settings: the tool-bar state in the store, the window record withdrawn, the profile
    // and the lock in the program folder.
    EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser, shell::CMainFrame::BarStateKey())
                    .Exists());
    EXPECT_FALSE(ui::FindSuiteMainWindow().has_value());
    base::SetRegistryStorePath("");
    EXPECT_TRUE(base::PathExists(base::WinPath(dir + "/Quotation.lock")));
    EXPECT_TRUE(base::IsFolder(base::WinPath(dir + "/Setting")));
    base::DeleteTree(base::WinPath(dir));
}

}  // namespace
