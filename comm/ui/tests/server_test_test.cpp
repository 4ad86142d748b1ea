// The server test against quote servers on loopback: one that answers, one that never answers
// the login, one that refuses it and a closed port; the rows are rated, sorted fastest first and
// the quote servers written back in that order.
#include <gmock/gmock.h>

#include "comm/ui/server_test_window.h"
#include "comm_ui_fixture.h"
#include "quote_server/quote_server.h"

namespace commui {
namespace {

using namespace ui;
using quote_server::LoginReply;
using quote_server::QuoteServer;

// Sets up the four kinds of quote server a test can meet: answering, silent, refusing and not
// listening. The tests list their ports as servers, run the server test window with queued steps,
// and check the rows as well as the order written back to the file.
class ServerTestTest : public CommUiTest {
  protected:
    void SetUp() override {
        CommUiTest::SetUp();
        savedTimeout_ = CQXCommunication::Instance().negotiationTimeoutMs();
        // The silent server is given up only when this time has run out, so it is cut to 1.5
        // seconds to keep the tests short.
        CQXCommunication::Instance().SetNegotiationTimeoutMs(1500);
        StartQuoteServer(fast_, LoginReply::kAccept);
        StartQuoteServer(silent_, LoginReply::kSilent);
        StartQuoteServer(refusing_, LoginReply::kRefuse, "用户已满");
        // A port that was just free: nothing listens there.
        QuoteServer gone;
        ASSERT_TRUE(gone.Start());
        closedPort_ = gone.port();
        gone.Stop();
    }
    void TearDown() override {
        // The communication object is one shared instance, so the shorter timeout would otherwise
        // carry over into later tests.
        CQXCommunication::Instance().SetNegotiationTimeoutMs(savedTimeout_);
        CommUiTest::TearDown();
    }
    static HWND Window() { return FindTopLevel("优选服务器"); }
    // The name before "::" is looked up as a type, so Window::FromHandle still means the class
    // although the method Window() has the same name.
    static CSrvTest* Test() { return dynamic_cast<CSrvTest*>(Window::FromHandle(Window())); }

    QuoteServer fast_, silent_, refusing_;
    uint16_t closedPort_ = 0;
    int savedTimeout_ = 0;
};

TEST(ServerTestRating, BandsOfSeconds) {
    EXPECT_EQ(ServerTestRating(0), "最快 (<=0)");
    // Each band includes its upper limit: 5 seconds is still in the second band and 6 falls into
    // the third.
    EXPECT_EQ(ServerTestRating(5), "较快 (>0 <=5)");
    EXPECT_EQ(ServerTestRating(6), "一般 (>5 <=10)");
    EXPECT_EQ(ServerTestRating(15), "较慢 (>10 <=15)");
    EXPECT_EQ(ServerTestRating(16), "最慢 (>15)");
}

TEST_F(ServerTestTest, RatesSortsAndWritesTheQuoteServersFastestFirst) {
    AddServer("行情-无应答", "127.0.0.1", silent_.port());
    AddServer("行情-拒绝", "127.0.0.1", refusing_.port());
    AddServer("资讯-资讯站", "127.0.0.1", 9000);
    AddServer("行情-已关闭", "127.0.0.1", closedPort_);
    AddServer("行情-上海", "127.0.0.1", fast_.port());
    // The refusing server is current at the start, so the check of the stored site at the end
    // shows that the test itself changed it.
    SetCurrent(kServerQuote, "行情-拒绝");
    std::vector<std::string> statuses;
    std::vector<std::string> names;
    Script::Get().WaitFirst([] { return Window() != 0; });
    Script::Get().WaitFirst([] {
        CSrvTest* t = Test();
        // Not running alone is not enough, since that also holds before a test has started. The
        // rows must exist and the first must have reached state 2.
        return t && !t->Running() && !t->Rows().empty() && t->Rows()[0].state == 2;
    });
    Script::Get().Then([&] {
        // Copied while the window exists; the checks run after StartServerTest has returned and
        // the window is gone.
        for (const CSrvTest::Row& row : Test()->Rows()) {
            names.push_back(row.record.serverName);
            statuses.push_back(row.status);
        }
    });
    std::string button;
    Script::Get().Then([&] {
        button = GetDlgItemText(Window(), IDOK);
        SavePicture(Window(), "server_test");
        ClickItem(Window(), IDCANCEL);
    }, 150);
    EXPECT_EQ(StartServerTest(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(button, "测试");
    // Five servers were added, but the information server is not tested. The assertion also guards
    // the indexing below.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "行情-上海");
    // Rated by whole seconds: on a loaded machine the loopback login may pass a second.
    EXPECT_THAT(statuses[0], testing::AnyOf(std::string("最快 (<=0)"), std::string("较快 (>0 <=5)")));
    // The failures keep their order behind it.
    EXPECT_EQ(names[1], "行情-无应答");
    EXPECT_EQ(names[2], "行情-拒绝");
    // The text is the one the refusing server was started with, so the server's own reason reaches
    // the row.
    EXPECT_EQ(statuses[2], "用户已满");
    EXPECT_EQ(names[3], "行情-已关闭");
    // The wording for a refused connection is left open; it only has to say something.
    EXPECT_EQ(statuses[3].empty(), false);
    EXPECT_EQ(std::string(StoredSite().currentServer[0]), "行情-上海");
    std::vector<std::string> quote;
    // Sections come in file order, so the filtered list shows the order in which the quote servers
    // were written back.
    for (const std::string& s : Sections()) {
        if (s.rfind("行情-", 0) == 0) quote.push_back(s);
    }
    EXPECT_EQ(quote, (std::vector<std::string>{"行情-上海", "行情-无应答", "行情-拒绝", "行情-已关闭"}));
    tagConnectParam info{};
    // The rewrite must leave servers of other types readable.
    EXPECT_TRUE(CQXConfigBase(profile_).ReadServerParam("资讯-资讯站", &info, kServerInfo));
}

TEST_F(ServerTestTest, ExternalListIsRewrittenIntoItsFileAndTheCallersBox) {
    const std::string file = GetAppSubDirectory(kSubDirSetting) + "hosts.ini";
    // The slow server is written first, so the swapped order at the end can only come from the
    // sorting.
    base::WriteProfileString(kExternalServerSection, "慢站", ("127.0.0.1:" + std::to_string(silent_.port())).c_str(), file);
    base::WriteProfileString(kExternalServerSection, "快站", ("127.0.0.1:" + std::to_string(fast_.port())).c_str(), file);
    // An entry without an address. It is neither put into the box nor kept in the file, which
    // leaves two of the three.
    base::WriteProfileString(kExternalServerSection, "空", "", file);
    ComboBox box;
    // If the child style is refused for want of a parent, a popup box is created instead.
    ASSERT_TRUE(box.Create(WS_CHILD | CBS_DROPDOWNLIST, Rect(0, 0, 100, 100), nullptr, 77) ||
                box.CreateEx(0, "ComboBox", "", WS_POPUP | CBS_DROPDOWNLIST, Rect(0, 0, 100, 100), nullptr, 0));
    HWND handle = box.m_hWnd;
    Script::Get().WaitFirst([] { return Window() != 0; });
    Script::Get().WaitFirst([] { CSrvTest* t = Test(); return t && !t->Running(); });
    Script::Get().Then([&] { ClickItem(Window(), IDCANCEL); });
    EXPECT_EQ(StartServerTest(nullptr, file.c_str(), 0, &handle), 1);
    EXPECT_EQ(box.GetCount(), 2);
    EXPECT_EQ(box.GetLBText(0), "快站");
    std::vector<std::string> keys;
    ReadConfigKeys(kExternalServerSection, &keys, file);
    EXPECT_EQ(keys, (std::vector<std::string>{"快站", "慢站"}));
    // The box of that run is forgotten with its window: the own list can be tested again.
    Script::Get().WaitFirst([] { return Window() != 0; });
    // Closes the window without waiting for the test to finish.
    Script::Get().Then([&] { ClickItem(Window(), IDCANCEL); });
    EXPECT_EQ(StartServerTest(nullptr, nullptr, 0, nullptr), 1);
}

}  // namespace
}  // namespace commui
