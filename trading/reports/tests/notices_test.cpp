// Bulletins, the notice popup and the small notice windows against the test trading server.
#include <gtest/gtest.h>

#include "base/text.h"
#include "reports_fixture.h"
#include "trading/reports/bulletins.h"
#include "trading/reports/forced_liquidation.h"
#include "trading/reports/notice_windows.h"

using namespace trading::reports;
using reports_test::ReportsTest;

// Checks the notice texts and the popup's geometry as plain functions, then drives the notice
// windows against the test server. The windows get their buttons as command messages, while
// quotations enter as pushes through the session manager. NoticesTest logs in and catches each
// opened bulletin as "title|content" in a list, so no detail window is needed. Whatever happens by
// timer or by posted message is pumped before it is checked.
TEST(BulletinText, DecodesOnlyRealHexPairs) {
    // Upper case %0A becomes a carriage return and line feed, lower case %0a a bare line feed. A
    // percent sign without two hexadecimal digits after it stays as it is: in "%41%4g" the first
    // pair gives A and the rest is kept.
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"a%0Ab", "a\r\nb"},
        {"a%0ab", "a\nb"},
        {"x+y", "x y"},
        {"%E4%B8%AD", base::GbkFromUtf8("\xE4\xB8\xAD")},
        {"50%", "50%"},         // at the end
        {"5%", "5%"},
        {"%zz1", "%zz1"},       // not hexadecimal
        {"%4", "%4"},
        {"%41%4g", "A%4g"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBulletinText(c.in), c.out) << c.in;
}

TEST(NoticePopup, SlidesFromTheTaskBarsSide) {
    const ui::Rect screen(0, 0, 1920, 1080);
    // The work area ends 40 above the screen's bottom, so the bar is there. The popup starts at
    // 1920 - 300 = 1620 across and 1040 down, just outside the work area.
    SlidePlan bottom = PlanSlide(screen, ui::Rect(0, 0, 1920, 1040), 300, 200, 500, 500);
    EXPECT_EQ(bottom.direction, 4);
    EXPECT_EQ(bottom.x0, 1620);
    EXPECT_EQ(bottom.y0, 1040);
    EXPECT_EQ(bottom.openPeriod, 500);
    // With 60 taken at the right it starts at 1860 across and 1080 - 200 = 880 down.
    SlidePlan right = PlanSlide(screen, ui::Rect(0, 0, 1860, 1080), 300, 200, 500, 500);
    EXPECT_EQ(right.direction, 3);
    EXPECT_EQ(right.x0, 1860);
    EXPECT_EQ(right.y0, 880);
    // A work area starting at x 60 means a bar on the left, one starting at y 40 a bar on top.
    EXPECT_EQ(PlanSlide(screen, ui::Rect(60, 0, 1920, 1080), 300, 200, 5, 5).direction, 2);
    EXPECT_EQ(PlanSlide(screen, ui::Rect(0, 40, 1920, 1080), 300, 200, 5, 5).direction, 1);
}

TEST(NoticeTexts, RiskDegrees) {
    // The plain degree is cut, not rounded: 85.67 gives 85% and 0.5 gives 0%.
    EXPECT_EQ(RiskDegreeText("0.8567"), "85%");
    EXPECT_EQ(RiskDegreeText("0.005"), "0%");
    // The forced liquidation's degree is rounded to two decimals, so 12.345 becomes 12.35, and a
    // text that is no number counts as zero.
    EXPECT_EQ(ForcedRiskText("0.85234"), "85.23%");
    EXPECT_EQ(ForcedRiskText("0.12345"), "12.35%");
    EXPECT_EQ(ForcedRiskText("abc"), "0.00%");
}

// Adds the login and the bulletin hook to the base fixture. The hook captures this object, so
// teardown removes it before the base part is taken down.
class NoticesTest : public ReportsTest {
  protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ASSERT_TRUE(Login());
        SetBulletinDetailHook([this](const std::string& title, const std::string&,
                                     const std::string& content) {
            details.push_back(title + "|" + content);
        });
    }
    void TearDown() override {
        SetBulletinDetailHook(nullptr);
        ReportsTest::TearDown();
    }
    std::vector<std::string> details;
};

TEST_F(NoticesTest, MemberBulletinsAreQueriedAndRead) {
    CHJHYGGCHXDlg query(nullptr);
    ASSERT_TRUE(query.CreateModeless(nullptr));
    // Command 1209 reads the marked bulletin and 1089 runs the query; with nothing queried there
    // is nothing marked, so a box asks for a choice.
    query.SendMessage(ui::WM_COMMAND, 1209, 0);
    EXPECT_EQ(boxes.back(), "请先选中项");
    query.SendMessage(ui::WM_COMMAND, 1089, 0);
    ASSERT_EQ(query.List().GetItemCount(), 3);
    EXPECT_EQ(query.List().GetItemText(0, 2), base::GbkFromUtf8("\xE4\xBA\xA4\xE6\x98\x93") +
                                                  " notice 1\r\nline 2");
    // The mark counts from zero, so 1 is the second bulletin, as the title below shows.
    query.List().SetSelectionMark(1);
    query.SendMessage(ui::WM_COMMAND, 1209, 0);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].substr(0, details[0].find('|')), "会员公告2");
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(query.m_hWnd), reports_test::PicturePath("bulletins"));
    query.DestroyWindow();

    // The unread list: reading one asks for it by number and takes it off the list.
    trading::SessionValues values = trading::shell::AppSettings().Session();
    // The unread list is filled from the session values, so they must be stored before the window
    // is created.
    values.unreadBulletins.Parse(trade_server::ListText({{"B001", "会员公告1"}, {"B003", "会员公告3"}}), 0);
    trading::shell::AppSettings().SetSession(values);
    CHJUnReadBulletins unread(nullptr);
    ASSERT_TRUE(unread.CreateModeless(nullptr));
    ASSERT_EQ(unread.List().GetItemCount(), 2);
    unread.List().SetSelectionMark(1);
    unread.SendMessage(ui::WM_COMMAND, 1089, 0);
    // Row 1 is B003, and its number goes out in the request; the row leaves the list once it has
    // been read.
    EXPECT_EQ(server_->RequestsOf("8031").back().Param("bulletin_id"), "B003");
    EXPECT_EQ(unread.List().GetItemCount(), 1);
    EXPECT_EQ(details.back(), "会员公告3|" + base::GbkFromUtf8("\xE4\xBA\xA4\xE6\x98\x93") +
                                  " notice 3\r\nline 2");
    unread.DestroyWindow();
}

TEST_F(NoticesTest, ThePopupHoldsAtTheBottomAndShowsTheExchangeBulletin) {
    auto* popup = new CHJMessageDlg;
    ASSERT_TRUE(popup->CreatePopup(nullptr));
    // The popup object ends with its window, so the wait at the end goes by this copy of the
    // handle and not through the pointer.
    const ui::HWND hwnd = popup->m_hWnd;
    // Fixed areas make the end position independent of the real screen: the held popup must touch
    // 760 at the bottom and 1280 at the right.
    popup->SetWorkArea(ui::Rect(0, 0, 1280, 800), ui::Rect(0, 0, 1280, 760));
    popup->ShowNotice("Bourse", "77", "交易所公告标题");
    EXPECT_EQ(popup->GetWindowText(), "交易所公告");
    popup->StartSlide(40, 60, 40, 2, true);
    // The slide runs while messages are pumped, so the test waits up to three seconds for the held
    // state.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return popup->State() == CHJMessageDlg::kHeld; }, 3000));
    ui::Rect r;
    popup->GetWindowRect(&r);
    EXPECT_EQ(r.bottom, 760);
    EXPECT_EQ(r.right, 1280);
    ui::test::SavePng(ui::test::RenderWindow(hwnd), reports_test::PicturePath("notice_popup"));
    // "查看": the exchange bulletin from the server, then the popup slides out and ends.
    popup->SendMessage(ui::WM_COMMAND, 1114, 0);
    // The number given to ShowNotice comes back as the serial of the bulletin asked for.
    EXPECT_EQ(server_->RequestsOf("8030").back().Param("seq_no"), "77");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], "交易所公告|market notice");
    EXPECT_TRUE(ui::test::PumpUntil([&] { return !ui::IsWindow(hwnd); }, 3000));
}

TEST_F(NoticesTest, TheDeliveryQuotationFollowsThePushes) {
    trading::CTraderCpMgr& mgr = trading::shell::SessionManager();
    // Codes left by the login are dropped, so the list has exactly the two rows added here, in the
    // order they were added.
    mgr.Refs().ClearProdCodes();
    for (const char* code : {"Au(T+D)", "Ag(T+D)"}) {
        trading::ProdCodeInfo p;
        p.prod_code = code;
        p.prod_name = std::string(code) + "名";
        p.market_id = "02";
        p.active_flag = "1";
        mgr.Refs().AddProdCode(p);
    }
    CHJYQSHCHJSHHQDlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    ASSERT_EQ(dlg.List().GetItemCount(), 2);
    EXPECT_EQ(dlg.List().GetItemText(1, 3), "0");  // no quote yet
    // Feeds a quotation in the way the session receives one, then lets the queue run so that the
    // window has taken it in before the test looks.
    auto push = [&](const char* inst, const char* bid) {
        trading::CBroadcastPacket packet("onRecvDeferDeliveryQuotation");
        packet.AddParameter("instID", inst);
        packet.AddParameter("bidLot", bid);
        packet.AddParameter("askLot", "7");
        mgr.OnPush(packet);
        ui::test::PumpUntilIdle(200);
    };
    push("Ag(T+D)", "12");
    EXPECT_EQ(dlg.List().GetItemText(1, 3), "12");
    EXPECT_EQ(dlg.List().GetItemText(1, 4), "7");
    push("mAu(T+D)", "3");  // an instrument without a row gets one after the last
    ASSERT_EQ(dlg.List().GetItemCount(), 3);
    // The first column is a running number, so the new third row shows 3 here; this is not the bid
    // of 3 just pushed.
    EXPECT_EQ(dlg.List().GetItemText(2, 0), "3");
    dlg.DestroyWindow();
    // A closed window must leave the session's list, or later pushes would go to a dead handle.
    EXPECT_TRUE(mgr.Windows().Handles(kDeliveryQuoteWindowKind).empty());
}

TEST_F(NoticesTest, ForcedLiquidationsComeFromTheRiskServerWithTheirOwnKind) {
    CTradeForm_R17Dlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    dlg.SendMessage(ui::WM_COMMAND, 1089, 0);
    const auto sent = server_->RequestsOf("3069");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].port, trade_server::Port::kRisk);
    // The first two characters of this field carry the request's kind; only requests of this
    // window should have 12 there.
    EXPECT_EQ(sent[0].kind27.substr(0, 2), "12");
    EXPECT_EQ(sent[0].Param("begin_date"), "20240102");
    EXPECT_EQ(sent[0].Param("instid"), "");
    ASSERT_EQ(dlg.Grid().GetItemCount(), 3);
    EXPECT_EQ(dlg.Grid().GetItemText(0, 1), "买");
    EXPECT_EQ(dlg.Grid().GetItemText(0, 2), "401.45");
    EXPECT_EQ(dlg.Grid().GetItemText(0, 13), "85.23%");
    // Later requests carry the kind of the login again.
    dlg.DestroyWindow();
    // The log is emptied so that the first 3099 found is the one sent after the window closed.
    server_->ClearRequests();
    trading::Req3099RiskDegree degree;
    degree.oper_flag = 1;
    trading::RspCommon reply;
    trading::SendRequest(trading::shell::SessionManager(), reply, degree, "3099");
    ASSERT_FALSE(server_->RequestsOf("3099").empty());
    EXPECT_NE(server_->RequestsOf("3099")[0].kind27.substr(0, 2), "12");
}
