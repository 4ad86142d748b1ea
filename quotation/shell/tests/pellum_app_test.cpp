/*
 * Starts and closes the whole application in a throwaway program folder and compares the calls it
 * makes on its parts, and their order, with fixed lists. The recording parts can run a check at
 * each call, which lets a test look at the profile, the registry and the main frame in the middle
 * of InitInstance. Ini files and flags on the parts set the conditions of a start; its effects are
 * read back from files, the registry store and the window record. Tests that start several
 * applications in a loop end each one before the next begins.
 */
#include "shell/pellum_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/file.h"
#include "base/profile.h"
#include "base/registry.h"
#include "base/sync.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell_fixture.h"
#include "ui/copydata.h"
#include "ui/menu.h"

namespace {

using shelltest::ShellTest;

class PellumAppTest : public ShellTest {};

TEST_F(PellumAppTest, StartsInOrderAndShowsItsMainFrameMaximised) {
    WriteFile("Setting\\ZephyStar.ini", "[System]\r\nLastOpenDoc=old.qte\r\n");
    shell::CPellumApp app;
    // Has to be set before InitInstance, because the steps it looks at happen inside that call.
    parts->check = [&](const std::string& step) {
        shell::CMainFrame* frame = shell::GetMainFrame();
        if (step == "update-check" || step == "formula-binding") {
            // After the profile and the install record, before the main frame.
            EXPECT_EQ(app.m_pszProfileName, dir_ + "Setting\\ZephyStar.ini");
            EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kLocalMachine,
                                          shell::kInstallRecordKey)
                            .GetString("FileFullPath")
                            .has_value());
            EXPECT_EQ(frame, nullptr);
        } else if (step == "templates") {
            // A failed ASSERT leaves only this lambda, not the test, but it keeps the lines below
            // from using a null frame.
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->IsWindow());
            EXPECT_EQ(app.GetProfileString("System", "LastOpenDoc", "gone"), "old.qte");
        } else if (step == "first-pages") {
            // "gone" is the default for a missing entry. The entry still read old.qte at the
            // templates step, so the start removes it between the two steps, before the first
            // pages open.
            EXPECT_EQ(app.GetProfileString("System", "LastOpenDoc", "gone"), "gone");
            EXPECT_FALSE(frame->IsWindowVisible());
        } else if (step == "tip") {
            EXPECT_TRUE(frame->IsWindowVisible());
            EXPECT_TRUE(frame->IsZoomed());
            auto record = ui::FindSuiteMainWindow();
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->hwnd, frame->GetSafeHwnd());
        }
    };
    ASSERT_TRUE(app.InitInstance());
    // The whole list is compared, so an extra, missing or swapped call fails as well.
    EXPECT_EQ(calls, (std::vector<std::string>{"update-check", "formula-binding", "templates",
                                                "first-pages", "tip"}));
    // The whole message table came first.
    EXPECT_TRUE(shell::RegisterSuiteMessages());
    // 0xC000 is the lowest id in the range of registered window messages, which fits a table
    // registered before any other name.
    EXPECT_EQ(shell::SuiteMessageId(shell::SuiteMessage::kCommData), 0xC000u);
    // The menu bar of the frame resource, the lock in the program folder.
    shell::CMainFrame* frame = app.MainFrame();
    ASSERT_NE(ui::GetMenu(frame->GetSafeHwnd()), 0);
    EXPECT_TRUE(base::PathExists(dir_ + shell::CPellumApp::kInstanceLockFile));
    Pump();
    ui::test::SavePng(ui::test::RenderWindow(frame->GetSafeHwnd()),
                      shelltest::PicturePath("main_frame"));
}

// A stand-in trading program that writes its arguments.
void WriteTradeStandIn(ShellTest* t, const std::string& dir) {
    (void)t;
    // The script is run by the system and needs native paths, while the file functions here take
    // the Windows form.
    std::string native;
    ASSERT_TRUE(base::NativePath(dir + "FakeTrade.sh", &native));
    std::string outNative;
    ASSERT_TRUE(base::NativePath(dir + "trade_args.txt", &outNative));
    // The script joins its arguments with spaces and echo ends the line, which is why the test
    // expects a newline after the handle.
    ASSERT_TRUE(base::AtomicReplaceFile(
        dir + "FakeTrade.sh", "#!/bin/sh\necho \"$@\" > '" + outNative + "'\n"));
    ::chmod(native.c_str(), 0755);
}

TEST_F(PellumAppTest, StartsTheTradingClientDockedWhenTheProfileAsksAndNoUpdateWaits) {
    // Both rounds use the same profile and the same program; only the waiting update differs, so
    // it alone accounts for the client not starting.
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "update pending" : "no update");
        WriteFile("Setting\\ZephyStar.ini", "[TRADE]\r\n立即启动=1\r\n");
        WriteFile("iconfig.ini", "[ICONFIG]\r\nORDER=FakeTrade.sh\r\n");
        WriteTradeStandIn(this, dir_);
        // The rounds share one folder. A file left by the first would make the second look as if
        // the client had started.
        base::File::Remove(dir_ + "trade_args.txt");
        parts->updatePending = pending;
        auto app = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app->InitInstance());
        // Can be built only after InitInstance, since the handle does not exist earlier. A frame
        // with handle 65552 would give "4 65552".
        const std::string expected =
            "4 " + std::to_string(static_cast<unsigned long long>(app->MainFrame()->GetSafeHwnd()));
        std::string args;
        if (!pending) {
            // The shell creates the output file before echo writes to it, so an existing but empty
            // file means the text is still to come.
            ASSERT_TRUE(ui::test::PumpUntil(
                [&] { return base::ReadWholeFile(dir_ + "trade_args.txt", &args) && !args.empty(); },
                5000));
            EXPECT_EQ(args, expected + "\n");
        } else {
            // Nothing signals that a client was not started, so the queue is left to run idle
            // before the absence is checked.
            ui::test::PumpUntilIdle(300);
            EXPECT_FALSE(base::PathExists(dir_ + "trade_args.txt"));
        }
        app->MainFrame()->DestroyWindow();
        app.reset();
    }
}

TEST_F(PellumAppTest, TheTradingClientWaitsForTheUpdateCheckToAnswer) {
    WriteFile("Setting\\ZephyStar.ini", "[TRADE]\r\n立即启动=1\r\n");
    WriteFile("iconfig.ini", "[ICONFIG]\r\nORDER=FakeTrade.sh\r\n");
    WriteTradeStandIn(this, dir_);
    // InitInstance must return although the check has no answer yet; the start of the client is
    // put off, not given up.
    parts->checkDone = false;
    auto app = std::make_unique<shell::CPellumApp>();
    ASSERT_TRUE(app->InitInstance());
    ui::test::PumpUntilIdle(500);
    EXPECT_FALSE(base::PathExists(dir_ + "trade_args.txt"));
    // The check answers: no update, the client starts.
    parts->checkDone = true;
    std::string args;
    // Setting the flag calls nothing in the application, so the client starts only because the
    // application asks again while messages are pumped.
    EXPECT_TRUE(ui::test::PumpUntil(
        [&] { return base::ReadWholeFile(dir_ + "trade_args.txt", &args) && !args.empty(); }, 5000));
    app->MainFrame()->DestroyWindow();
}

TEST_F(PellumAppTest, ClosingSavesAndReleasesInOrderThenEndsTheProcess) {
    shell::CPellumApp app;
    ASSERT_TRUE(app.InitInstance());
    // Drops the calls made during the start, so the list below holds those of closing alone.
    calls.clear();
    shell::CMainFrame* frame = app.MainFrame();
    // SendMessage returns only after the message is handled, so the calls can be compared without
    // pumping.
    frame->SendMessage(ui::WM_CLOSE);
    EXPECT_EQ(frame->m_bClosing, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"save-pages", "stop-workers", "close-local-store",
                                                "close-formula-library", "release-calc-context",
                                                "free-shared-stores", "end-process"}));
    // The recording part notes the exit code and returns, which lets the test go on. The code
    // starts at -1, so 0 can only come from EndProcess.
    EXPECT_EQ(parts->endedWith, 0);
    // The tool-bar state went to the registry store; the window record is withdrawn.
    EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser,
                                  shell::CMainFrame::BarStateKey())
                    .Exists());
    auto record = ui::FindSuiteMainWindow();
    // A record of some other window is accepted; it just must not name this frame any more.
    EXPECT_TRUE(!record || record->hwnd != frame->GetSafeHwnd());
}

}  // namespace

namespace {

TEST_F(PellumAppTest, TheShippedReportTabsBecomeTheUsersOnlyWhileTheUserHasNone) {
    // A null userFile means that no file exists, "" that an empty one does. Both end with the
    // shipped tabs, while a file with a section of its own is kept.
    struct Case {
        const char* userFile;  // null: none
        const char* expected;
    } const cases[] = {
        {nullptr, "[Tab]\r\nA=1\r\n"},
        {"", "[Tab]\r\nA=1\r\n"},                // empty: no section
        {"[Mine]\r\nB=2\r\n", "[Mine]\r\nB=2\r\n"},  // the user's own tabs stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userFile ? c.userFile : "(none)");
        WriteFile("ReportTab.ini", "[Tab]\r\nA=1\r\n");
        // Removes the user file that the previous round left; otherwise the round without a user
        // file would start with one.
        base::File::Remove(dir_ + "ReportTabUsr.ini");
        if (c.userFile) WriteFile("ReportTabUsr.ini", c.userFile);
        auto app = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app->InitInstance());
        std::string text;
        ASSERT_TRUE(base::ReadWholeFile(dir_ + "ReportTabUsr.ini", &text));
        EXPECT_EQ(text, c.expected);
        app->MainFrame()->DestroyWindow();
    }
}

}  // namespace
