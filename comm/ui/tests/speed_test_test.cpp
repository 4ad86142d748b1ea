// The speed test against quote servers on loopback: the attempts go round the list from the
// current server, the fastest connected server becomes current and each server's own stored
// record is written back, connected ones first.
#include "comm/ui/server_tests.h"
#include "comm/ui/speed_test_window.h"
#include "comm_ui_fixture.h"
#include "quote_server/quote_server.h"

namespace commui {
namespace {

using namespace ui;
using quote_server::LoginReply;
using quote_server::QuoteServer;

using SpeedTestTest = CommUiTest;

TEST_F(SpeedTestTest, GoesRoundFromTheCurrentServerAndSavesTheStoredRecordsFastestFirst) {
    QuoteServer a, b, c;
    StartQuoteServer(a, LoginReply::kAccept);
    StartQuoteServer(b, LoginReply::kRefuse, "用户已满");
    StartQuoteServer(c, LoginReply::kAccept);
    AddServer("行情-A", "127.0.0.1", a.port());
    AddServer("行情-B", "127.0.0.1", b.port());
    AddServer("行情-C", "127.0.0.1", c.port());
    SetCurrent(kServerQuote, "行情-C");
    std::strcpy(CommSite().commonUser, "张三");
    CommSite().commonLogin = 1;
    WriteCommSite();

    StartAutoSpeedTest(nullptr);
    ASSERT_TRUE(AutoSpeedTestRunning());
    auto* test = ActiveSpeedTest();
    ASSERT_TRUE(test::PumpUntil([&] { return test->IsTestFinished(); }, 8000));
    std::vector<std::string> attempts;
    std::vector<int> statuses;
    for (const SpeedTestRecord& r : test->Results()) {
        attempts.push_back(r.server.serverName);
        statuses.push_back(r.status);
    }
    EXPECT_EQ(attempts, (std::vector<std::string>{"行情-C", "行情-A", "行情-B"}));
    EXPECT_EQ(statuses, (std::vector<int>{kSpeedConnected, kSpeedConnected, kSpeedFailed}));
    const int fastest = CSpeedTestDlg::PickFastest(test->Results(), kServerQuote);
    const std::string winner = test->Results()[std::size_t(fastest)].server.serverName;
    EndAutoSpeedTest(true);
    EXPECT_FALSE(AutoSpeedTestRunning());

    EXPECT_EQ(std::string(StoredSite().currentServer[0]), winner);
    std::vector<std::string> quote;
    for (const std::string& s : Sections()) {
        if (s.rfind("行情-", 0) == 0) quote.push_back(s);
    }
    ASSERT_EQ(quote.size(), 3u);
    EXPECT_EQ(quote[0], winner);
    EXPECT_EQ(quote[2], "行情-B");
    // The stored record went back, not the test connection's block with the common login.
    tagConnectParam stored{};
    ASSERT_TRUE(CQXConfigBase(profile_).ReadServerParam("行情-A", &stored, kServerQuote));
    EXPECT_STREQ(stored.user, "");
}

TEST_F(SpeedTestTest, OneServerTriesNothingAndEndsByTheTimeLimit) {
    QuoteServer a;
    StartQuoteServer(a, LoginReply::kAccept);
    AddServer("行情-A", "127.0.0.1", a.port());
    base::WriteProfileString("通讯测试时间", "自动连接测试最长等待时间", "1",
                             GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini");
    StartAutoSpeedTest(nullptr);
    auto* test = ActiveSpeedTest();
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->Results().empty());
    EXPECT_TRUE(test::PumpUntil([&] { return test->IsTestFinished(); }, 3000));
    EXPECT_TRUE(test->Results().empty());
    // Cancel before the end allows no further automatic test; this one had ended.
    AutoSpeedTestAllowed() = true;
    EndAutoSpeedTest(false);
    EXPECT_TRUE(AutoSpeedTestAllowed());
    EXPECT_EQ(std::string(StoredSite().currentServer[0]), "");
}

}  // namespace
}  // namespace commui
