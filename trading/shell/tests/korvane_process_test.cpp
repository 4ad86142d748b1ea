// The built Korvane as a process against the test trading server: its test-only script logs in
// through the login dialog, reaches the main window, locks and unlocks the screen and leaves.
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "shell_test_support.h"
#include "trading/shell/host_link.h"
#include "ui/copydata.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using namespace shell_test;

struct ProcessResult {
    std::string output;
    int status = -1;
};

ProcessResult RunKorvane(const std::string& arguments) {
    const std::string command = "SUITE_PROGRAM_FOLDER='" + Folder().dir + "' timeout " +
                                std::to_string(kScriptTimeLimit) + " '" +
                                KORVANE_PATH + "' " + arguments + " 2>/dev/null";
    ProcessResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) result.output += buf;
    result.status = ::pclose(pipe);
    return result;
}

TEST(KorvaneProcessTest, LogsInOrdersLocksUnlocksQueriesPrintsAndLeaves) {
    ASSERT_TRUE(Folder().ok);
    auto server = StartServer();
    ASSERT_TRUE(server);
    // The script's queries and statement, and an exchange that deals the order and keeps the
    // account; its quotation runs meanwhile.
    PrepareScriptServer(*server, SUITE_DIST_DIR);
    WriteConfig(LoginIp(*server));
    const std::string pictures = Folder().dir + "pictures";
    shell_test::Run("mkdir -p '" + pictures + "'");
    ProcessResult run;
    {
        ScriptQuotations quotes(*server);
        run = RunKorvane(std::string("--test-script ") + kUser + " " + kPassword + " '" + pictures +
                         "'");
    }
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    // The stages in order with what the main window shows after the login (the trading date of
    // the server, the organisation of Config.ini and the server list's first entry in the
    // status bar; the account strip's customer name and figures), and the one question of leaving.
    const char* stages[] = {"login-dialog ",
                            "main-window ",
                            "status: [交易日期：2024-01-02] [系统状态：",
                            "[所属代理机构：",
                            "[服务器：",
                            "strip: [用户姓名 测试客户]",
                            "[可用资金 1,000,000.00]",
                            // One order through the panel, its confirmation, deal and position.
                            "order-panel Au(T+D) 4041 300.00 1",
                            "confirm 延期开多 下单: Au(T+D) 延期开多 1手 价格: 300.00",
                            "deal Au(T+D) 延期开多 300.00 1",
                            "position Au(T+D) 多 1",
                            "locked ",
                            "unlocked ",
                            "query-rows 10 pages 3",
                            "statement-printed",
                            "box: \xC8\xB7\xC8\xCF\xCD\xCB\xB3\xF6\xBD\xBB\xD2\xD7\xA3\xBF\n"};
    size_t at = 0;
    for (const char* stage : stages) {
        const size_t found = run.output.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage << " missing in:\n" << run.output;
        at = found;
    }
    // The session went through the server: authenticated, logged in, logged out.
    EXPECT_EQ(server->RequestsOf("8006").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8001").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8002").size(), 1u);
    EXPECT_FALSE(ReadFile(pictures + "/login_dialog.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/main_window.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/order_confirmation.png").empty());
    EXPECT_EQ(server->RequestsOf("4041").size(), 1u);
    EXPECT_FALSE(ReadFile(pictures + "/query_today.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/statement.png").empty());
    // The statement's printout: a PDF of its pages.
    EXPECT_EQ(ReadFile(pictures + "/statement.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(server->RequestsOf("6002").size(), 1u);
    EXPECT_EQ(server->RequestsOf("6007").size(), 1u);
}

}  // namespace

namespace {

// The quotation client's end of the docked mode: records the codes the trading window sends.
class HostWindow : public ui::Window {
  public:
    std::mutex mutex;
    std::vector<std::string> codes;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == ui::WM_COPYDATA) {
            const auto* r = ui::UnpackPtr<const ui::COPYDATASTRUCT>(l);
            if (r->dwData != trading::shell::kHostCodeTag) return 0;
            std::lock_guard<std::mutex> lock(mutex);
            const std::string text(static_cast<const char*>(r->lpData), r->cbData);
            codes.push_back(text.substr(text.find(' ') + 1));
            return 1;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

TEST(KorvaneProcessTest, DockedTellsTheHostItsStates) {
    ASSERT_TRUE(Folder().ok);
    ui::test::InitHeadless();
    ASSERT_TRUE(ui::StartCopyDataChannel());
    HostWindow host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    auto server = StartServer();
    ASSERT_TRUE(server);
    AnswerScriptQueries(*server, SUITE_DIST_DIR);
    WriteConfig(LoginIp(*server));

    ProcessResult run;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        run = RunKorvane(std::string("--test-script ") + kUser + " " + kPassword + " '' 4 " +
                         std::to_string(host.m_hWnd));
        done = true;
        ui::PostMessage(host.m_hWnd, ui::WM_NULL, 0, 0);  // wakes the pump
    });
    EXPECT_TRUE(ui::test::PumpUntil([&] { return done.load(); }, 90000));
    runner.join();
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.codes, (std::vector<std::string>{"9997", "9995", "9996"})) << run.output;
    host.DestroyWindow();
}

}  // namespace
