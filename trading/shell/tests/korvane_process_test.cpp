// The built Korvane as a process against the test trading server: its test-only script logs in
// through the login dialog, reaches the main window, locks and unlocks the screen and leaves.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "shell_test_support.h"
#include "trade_server/quote_feed.h"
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

// The stages in order in the output; the first one missing fails with the whole output.
void ExpectStages(const std::string& output, const std::vector<std::string>& stages) {
    size_t at = 0;
    for (const std::string& stage : stages) {
        const size_t found = output.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage << " missing in:\n" << output;
        at = found;
    }
}

// The text after `key` up to the end of its line; empty when the key is missing.
std::string LineAfter(const std::string& output, const std::string& key) {
    const size_t at = output.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The exchange's date ("YYYY-MM-DD") and minutes of the day now: Shanghai time.
std::string ExchangeDate() {
    const trade_server::ExchangeNow now = trade_server::ExchangeClock();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.date / 10000, now.date / 100 % 100,
                  now.date % 100);
    return text;
}
int ExchangeMinute() {
    const trade_server::ExchangeNow now = trade_server::ExchangeClock();
    return now.hour * 60 + now.minute;
}
// Minutes of the day of an "HH:MM:SS" or "HHMMSS" text; -1 for another text.
int MinuteOf(const std::string& time) {
    int h = 0, m = 0, sec = 0;
    if (std::sscanf(time.c_str(), "%d:%d:%d", &h, &m, &sec) == 3) return h * 60 + m;
    if (time.size() == 6 && std::sscanf(time.c_str(), "%2d%2d%2d", &h, &m, &sec) == 3)
        return h * 60 + m;
    return -1;
}

// Minutes between two times of day, across midnight.
int MinutesApart(int a, int b) {
    if (a < 0 || b < 0) return 24 * 60;
    const int d = std::abs(a - b);
    return std::min(d, 24 * 60 - d);
}

// The refusals of an order without a usable price or lots, in the order the script tries them.
const std::vector<std::string> kRefusals = {"box: 委托价格不能为空！\n", "box: 委托价格不是有效的数字！\n",
                                            "box: 委托价格必须大于0！\n",
                                            "box: 委托手数不能为空或者0！\n", "refusals-done\n"};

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
    // status bar; the account strip's customer name and figures), and the one question of
    // leaving.
    std::vector<std::string> stages = {"login-dialog ",
                                       "password-selection 0-7 of 7\n",
                                       "main-window ",
                                       "status: [交易日期：2024-01-02] [系统状态：",
                                       "[所属代理机构：",
                                       "[服务器：",
                                       "strip: [用户姓名 测试客户]",
                                       "[可用资金 1,000,000.00]",
                                       // The pushed quotation on the board and in the book.
                                       "board Au(T+D) 300.00 10:30:00\n",
                                       "book 300.00 7 299.90 5\n"};
    stages.insert(stages.end(), kRefusals.begin(), kRefusals.end());
    stages.insert(stages.end(),
                  {// One order of two lots through the panel: its confirmation, a deal of one lot,
                   // the notice closed by Enter, the working rest and the position.
                   "order-panel Au(T+D) 4041 300.00 2\n",
                   "confirm 延期开多 下单: Au(T+D) 延期开多 2手 价格: 300.00",
                   "deal Au(T+D) 延期开多 300.00 1\n", "deal-time ", "notice ", "notice-closed\n",
                   "order-flow Au(T+D) 2 1 部分成交\n", "position Au(T+D) 多 1\n",
                   // A spot purchase: the storage tab and the panel agree.
                   "storage 1000 holdings 库存 1.000 千克\n", "locked ", "unlocked ",
                   "query-rows 10 pages 3 columns ", "statement-printed",
                   "box: \xC8\xB7\xC8\xCF\xCD\xCB\xB3\xF6\xBD\xBB\xD2\xD7\xA3\xBF\n"});
    ExpectStages(run.output, stages);
    // The deal's time is the exchange's clock (Shanghai), within a few minutes of now.
    EXPECT_LE(MinutesApart(MinuteOf(LineAfter(run.output, "deal-time ")), ExchangeMinute()), 3)
        << run.output;
    // The session went through the server: authenticated, logged in, logged out.
    EXPECT_EQ(server->RequestsOf("8006").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8001").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8002").size(), 1u);
    EXPECT_FALSE(ReadFile(pictures + "/login_dialog.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/main_window.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/order_confirmation.png").empty());
    // The refused orders never left the panel.
    EXPECT_EQ(server->RequestsOf("4041").size(), 1u);
    EXPECT_EQ(server->RequestsOf("4011").size(), 1u);
    EXPECT_FALSE(ReadFile(pictures + "/order_notice.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/query_today.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/statement.png").empty());
    // The statement's printout: a PDF of its pages.
    EXPECT_EQ(ReadFile(pictures + "/statement.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(server->RequestsOf("6002").size(), 1u);
    EXPECT_EQ(server->RequestsOf("6007").size(), 1u);
}

// `scripts/run.sh korvane` as a user starts it, with the scripted session: the program folder
// it sets up and the test trading server it starts (the demonstration exchange with its own
// quotations) carry the whole session.
TEST(KorvaneProcessTest, TheRunSetupQuotesDealsAndListsTheDay) {
    const std::string build = std::string(KORVANE_PATH).substr(0, std::string(KORVANE_PATH).rfind("/bin/"));
    const std::string runRoot = ::testing::TempDir() + "korvane-run-" + std::to_string(::getpid());
    const std::string pictures = runRoot + "/pictures";
    shell_test::Run("rm -rf '" + runRoot + "' && mkdir -p '" + pictures + "'");
    const std::string command = "SUITE_BUILD_DIR='" + build + "' SUITE_RUN_ROOT='" + runRoot +
                                "' timeout 120 '" SUITE_SOURCE_DIR "/scripts/run.sh' korvane "
                                "--test-script C001 demo123 '" + pictures + "' 2>/dev/null";
    ProcessResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
    run.status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;

    std::vector<std::string> stages = {"test trading server on 127.0.0.1:", "main-window ",
                                       "status: [交易日期：" + ExchangeDate() + "]", "board Au(T+D) ",
                                       "book "};
    stages.insert(stages.end(), kRefusals.begin(), kRefusals.end());
    stages.insert(stages.end(), {"order-panel Au(T+D) 4041 ", "deal Au(T+D) 延期开多 ",
                                 "notice-closed\n", "order-flow Au(T+D) 2 1 部分成交\n",
                                 "position Au(T+D) 多 1\n", "storage 1000 holdings 库存 1.000 千克\n",
                                 "query-rows ", "statement-printed"});
    ExpectStages(run.output, stages);
    // The server's quotations: a price on the board and at every level of the book's first row,
    // the time of the exchange's clock.
    const std::string board = LineAfter(run.output, "board Au(T+D) ");
    EXPECT_GT(std::atof(board.c_str()), 100.0) << board;
    const std::string book = LineAfter(run.output, "book ");
    double ask = 0, bid = 0;
    int askLots = 0, bidLots = 0;
    ASSERT_EQ(std::sscanf(book.c_str(), "%lf %d %lf %d", &ask, &askLots, &bid, &bidLots), 4) << book;
    EXPECT_GT(ask, bid);
    EXPECT_GT(bid, 100.0);
    EXPECT_GT(askLots, 0);
    EXPECT_GT(bidLots, 0);
    // The day's orders come with the shipped column set of the query.
    int rows = 0, pages = 0, columns = 0;
    ASSERT_EQ(std::sscanf(LineAfter(run.output, "query-rows ").c_str(), "%d pages %d columns %d",
                          &rows, &pages, &columns),
              3);
    EXPECT_GT(rows, 0);
    EXPECT_GT(columns, 5);
    EXPECT_LE(MinutesApart(MinuteOf(LineAfter(run.output, "deal-time ")), ExchangeMinute()), 3)
        << run.output;
    shell_test::Run("rm -rf '" + runRoot + "'");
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
