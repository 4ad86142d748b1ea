// The built Quotation as a process against the test quote server: it starts in a fresh program
// folder, shows its main frame (the test-only switch writes its picture), logs in, asks for the
// instrument tables and builds them, opens its first page which asks for its data, and ends
// cleanly on WM_CLOSE with its settings written. Everything is checked from outside: the
// server's records and the program folder.
#include "quotation_process_fixture.h"
#include "shell/main_frame.h"

namespace {

using shelltest::FindRequest;
using shelltest::WaitFor;

class QuotationProcessTest : public shelltest::QuotationProcess {};

TEST_F(QuotationProcessTest, LogsInBuildsItsTablesAsksForItsFirstPageAndEndsOnClose) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    const std::string picture = std::string(SHELL_PICTURE_DIR) + "/quotation_main_frame.png";
    base::File::Remove(base::WinPath(picture));
    base::File::Remove(base::WinPath(picture + ".online.png"));
    Start({"--test-picture", picture});

    ASSERT_TRUE(WaitFor([&] { return ended_ || base::PathExists(base::WinPath(picture)); },
                                    30000));
    ASSERT_FALSE(ended_) << "ended before its main frame showed: " << status_;

    // Logged in, asked for the instrument tables and built them into its initialisation files.
    EXPECT_TRUE(WaitFor([&] { return FindRequest(server_, 0x0101).has_value(); }, 15000))
        << "no initialisation request";
    ASSERT_GE(server_.connectionCount(), 1u);
    EXPECT_TRUE(server_.record(0).login.ok) << server_.record(0).login.failure;
    EXPECT_TRUE(WaitFor([&] {
        return base::PathExists(base::WinPath(dir_ + "/InitDat/24832.int")) &&
               base::PathExists(base::WinPath(dir_ + "/InitDat/4352.int"));
    }, 10000)) << "no instrument tables";
    // The first page asked for the quotes of the gold exchange's instruments.
    std::optional<quote_server::Message> quotes;
    EXPECT_TRUE(WaitFor([&] { return (quotes = FindRequest(server_, 0x0201)).has_value(); }, 10000))
        << "the first page asked for nothing";
    if (quotes) {
        EXPECT_TRUE(shelltest::PayloadHas(*quotes, "AU9999"));
    }
    // Its picture once on line.
    EXPECT_TRUE(WaitFor([&] { return base::PathExists(base::WinPath(picture + ".online.png")); },
                        10000));
    EXPECT_TRUE(Close());
    ExpectCleanEnd();

    // Its settings: the tool-bar state in the store, the window record withdrawn, the profile
    // and the lock in the program folder.
    base::SetRegistryStorePath(childStore_);
    EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser, shell::CMainFrame::BarStateKey())
                    .Exists());
    EXPECT_FALSE(ui::FindSuiteMainWindow().has_value());
    base::SetRegistryStorePath("");
    EXPECT_TRUE(base::PathExists(base::WinPath(dir_ + "/Quotation.lock")));
    EXPECT_TRUE(base::IsFolder(base::WinPath(dir_ + "/Setting")));
    EXPECT_TRUE(base::PathExists(base::WinPath(dir_ + "/Setting/Communication.ini")));
}

}  // namespace
