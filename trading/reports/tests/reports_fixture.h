// The reports' window tests: a program folder with the shipped column files, the test trading
// server answering the account data, a session logged in directly, scripted message boxes and
// the workbooks kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell_test_support.h"
#include "trading/reports/list_export.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace reports_test {

// Gives the window tests their common ground: column files, a running test server, a login, and
// hooks in place of message boxes and saved workbooks. Setup starts the server, writes its address
// into the configuration and only then installs the hooks; a test calls Login itself when it needs
// a session. Box texts and workbooks gather in the fixture's lists, where a test reads them
// afterwards. Teardown undoes this in turn: hooks off, windows closed, messages drained, server
// stopped.
inline std::string PicturePath(const std::string& name) {
    return std::string(REPORTS_PICTURE_DIR) + "/" + name + ".png";
}

// Every shipped column file in the program folder's QueryConfig.
inline void CopyColumnFiles() {
    // Files already there are overwritten, so a column choice an earlier test wrote into one of
    // them does not carry over.
    const std::string target = shell_test::Folder().dir + "QueryConfig";
    std::filesystem::create_directories(target);
    for (const auto& e : std::filesystem::directory_iterator(std::string(REPORTS_DIST_DIR) +
                                                             "/QueryConfig"))
        std::filesystem::copy_file(e.path(), target + "/" + e.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

class ReportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(shell_test::Folder().ok);
        ui::test::InitHeadless();
        server_ = shell_test::StartServer();
        ASSERT_TRUE(server_);
        server_->AnswerReportTransactions();
        // The configuration names the running server's address, so the server has to be started
        // first and the settings prepared afterwards.
        shell_test::WriteConfig(shell_test::LoginIp(*server_));
        shell_test::PrepareSettings();
        CopyColumnFiles();
        // The type is masked first because the flags also carry icons and default buttons. Yes/no
        // boxes get the test's answer, all others OK, so no box waits for a user.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? answer : ui::IDOK;
        });
        trading::reports::SetWorkbookSink(
            [this](const trading::reports::Workbook& book, const std::string&) {
                workbooks.push_back(book);
                return true;
            });
    }
    void TearDown() override {
        // Both hooks capture this fixture and must be gone before it is destroyed.
        trading::reports::SetWorkbookSink(nullptr);
        ui::test::SetMessageBoxHook(nullptr);
        // Closes what a test left open, for instance after a failed assertion returned early. A
        // thread may destroy only its own windows, hence the check.
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        ui::test::PumpUntilIdle(200);
        if (server_) server_->Stop();
    }

    // The login of the session straight against the test server.
    bool Login() {
        trading::CTraderCpMgr& mgr = trading::shell::SessionManager();
        mgr.LoadNetSettings();
        std::vector<trading::shell::LoginServerEntry> servers;
        trading::shell::LoadLoginServers(trading::shell::AppSettings().GetConfigIni(), servers);
        // The order matters: the empty list is ruled out before servers[0] is touched, and the
        // user login follows only a successful authentication. Zero means success in both calls.
        if (servers.empty() || mgr.Authenticate(shell_test::kUser, shell_test::kPassword,
                                                servers[0].host, servers[0].port, "1",
                                                false) != 0)
            return false;
        bool email = false;
        return mgr.UserLogin(email, "1") == 0;
    }

    std::unique_ptr<trade_server::TradeServer> server_;
    std::vector<std::string> boxes;
    std::vector<trading::reports::Workbook> workbooks;
    // The reply to yes/no boxes; a test may change it between clicks to decline and then accept.
    int answer = ui::IDYES;
};

}  // namespace reports_test
