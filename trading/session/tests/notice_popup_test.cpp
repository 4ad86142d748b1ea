// The trade notice popup driven headless: what it shows, paging with its buttons, closing.
#include "trading/notice_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/gbk_print.h"
#include "trading/reference_data.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace {

using namespace trading;

class NoticePopupTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        refs.AddCodeEntry(0, {"exch_code", "4041", "延期开多仓"});
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "main", ui::WS_POPUP, 0, 0, 300, 200, 0, 0));
    }
    void TearDown() override {
        if (owner.m_hWnd) owner.DestroyWindow();
        ui::test::PumpUntilIdle(200);
    }
    static TradeTipInfo Tip(int kind, std::string orderNo) {
        TradeTipInfo t;
        t.kind = kind;
        t.instrument = "Au(T+D)";
        t.exchCode = "4041";
        t.price = "300.00";
        t.lots = "2";
        t.message = kind == kTipOrderMatched ? "挂单成交" : "ok";
        t.orderNo = std::move(orderNo);
        return t;
    }
    static void Click(CTips2Dlg& dlg, int id) {
        dlg.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(std::uint16_t(id), ui::BN_CLICKED),
                        ui::LPARAM(dlg.GetDlgItem(id)->m_hWnd));
    }
    static bool Shown(CTips2Dlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowVisible(); }
    static int Height(CTips2Dlg& dlg) {
        ui::Rect r;
        dlg.GetWindowRect(&r);
        return r.Height();
    }

    CReferenceData refs;
    CTradeTipQueue queue;
    ui::Window owner;
};

TEST_F(NoticePopupTest, ShowsPagesAndClosesEmptyingTheQueue) {
    queue.Add(Tip(kTipOrderSent, ""));
    queue.Add(Tip(kTipOrderMatched, "A17"));
    queue.Add(Tip(kTipCancelled, "A18"));
    CTips2Dlg dlg(queue, refs);
    ASSERT_TRUE(dlg.Create(&owner));
    EXPECT_EQ(dlg.GetOwner(), &owner);
    ui::Rect body0;
    dlg.GetDlgItem(CTips2Dlg::kIdBody)->GetWindowRect(&body0);

    dlg.ShowTip(0);
    dlg.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(dlg.GetWindowText(), "(1/3)  下单成功");
    EXPECT_EQ(dlg.GetDlgItemText(CTips2Dlg::kIdNoMore), "下次不再提醒下单成功");
    EXPECT_NE(dlg.GetDlgItemText(CTips2Dlg::kIdBody).find("延期开多仓"), std::string::npos);
    EXPECT_FALSE(Shown(dlg, CTips2Dlg::kIdPrev));
    EXPECT_TRUE(Shown(dlg, CTips2Dlg::kIdNext));
    EXPECT_EQ(Height(dlg), 13 * 5 + 82);

    Click(dlg, CTips2Dlg::kIdNext);
    EXPECT_EQ(dlg.ShownIndex(), 1);
    EXPECT_EQ(dlg.GetWindowText(), "(2/3)  成交单通知");
    EXPECT_NE(dlg.GetDlgItemText(CTips2Dlg::kIdBody).find("A17"), std::string::npos);
    EXPECT_TRUE(Shown(dlg, CTips2Dlg::kIdPrev));
    EXPECT_TRUE(Shown(dlg, CTips2Dlg::kIdNext));
    EXPECT_EQ(Height(dlg), 13 * 6 + 82);
    // The body grows by 13 pixels a line below the first; the buttons move down with it.
    ui::Rect body;
    dlg.GetDlgItem(CTips2Dlg::kIdBody)->GetWindowRect(&body);
    EXPECT_EQ(body.top, body0.top);
    EXPECT_EQ(body.Height(), body0.Height() + 13 * 5);

    Click(dlg, CTips2Dlg::kIdNext);
    EXPECT_EQ(dlg.GetWindowText(), "(3/3)  撤单成功");
    EXPECT_TRUE(Shown(dlg, CTips2Dlg::kIdPrev));
    EXPECT_FALSE(Shown(dlg, CTips2Dlg::kIdNext));
    Click(dlg, CTips2Dlg::kIdNext);  // no later notice: stays
    EXPECT_EQ(dlg.ShownIndex(), 2);
    Click(dlg, CTips2Dlg::kIdPrev);
    EXPECT_EQ(dlg.GetWindowText(), "(2/3)  成交单通知");

    // An index outside the queue (posted before an earlier close) shows the last notice, and
    // paging goes on from there.
    dlg.ShowTip(7);
    EXPECT_EQ(dlg.GetWindowText(), "(3/3)  撤单成功");
    Click(dlg, CTips2Dlg::kIdPrev);
    EXPECT_EQ(dlg.GetWindowText(), "(2/3)  成交单通知");

    // Closing hides the popup and empties the queue; the popup stays for the next notice.
    dlg.SendMessage(ui::WM_CLOSE);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(queue.Count(), 0);
    ASSERT_TRUE(dlg.m_hWnd != 0);
    dlg.ShowTip(0);  // empty queue: nothing changes
    EXPECT_EQ(dlg.GetWindowText(), "(2/3)  成交单通知");
    EXPECT_EQ(queue.Add(Tip(kTipCancelled, "B1")), 0);
    dlg.ShowTip(0);
    EXPECT_EQ(dlg.GetWindowText(), "(1/1)  撤单成功");
    EXPECT_FALSE(Shown(dlg, CTips2Dlg::kIdPrev));
    EXPECT_FALSE(Shown(dlg, CTips2Dlg::kIdNext));
    dlg.DestroyWindow();
}

TEST_F(NoticePopupTest, OkWithNoMoreCheckedSwitchesTheKindsOptionOffAndCloses) {
    std::vector<std::string> off;
    queue.Add(Tip(kTipOrderMatched, "A17"));
    CTips2Dlg dlg(queue, refs, [&](const char* key) { off.push_back(key); });
    ASSERT_TRUE(dlg.Create(&owner));
    dlg.ShowTip(0);
    dlg.ShowWindow(ui::SW_SHOW);
    dlg.CheckDlgButton(CTips2Dlg::kIdNoMore, 1);
    Click(dlg, ui::IDOK);
    ui::test::PumpUntilIdle(200);  // OK posts the close
    EXPECT_EQ(off, std::vector<std::string>{"TipsOrderMatch"});
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(queue.Count(), 0);

    // Unchecked, or a kind without an option: nothing is switched off.
    queue.Add(Tip(kTipOrderFailureReport, "L1"));
    dlg.ShowTip(0);
    Click(dlg, ui::IDOK);
    queue.Add(Tip(kTipOrderSent, ""));
    dlg.ShowTip(0);
    dlg.CheckDlgButton(CTips2Dlg::kIdNoMore, 0);
    Click(dlg, ui::IDOK);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(off.size(), 1u);
    dlg.DestroyWindow();
}

TEST_F(NoticePopupTest, EnterClosesTheShownNotice) {
    // A single notice hides both paging buttons: the focus must not stay on one of them.
    queue.Add(Tip(kTipOrderSent, ""));
    CTips2Dlg dlg(queue, refs);
    ASSERT_TRUE(dlg.Create(&owner));
    dlg.ShowTip(0);
    dlg.ShowWindow(ui::SW_SHOW);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(ui::GetDlgCtrlID(ui::GetFocus()), ui::IDOK);
    ui::test::KeyPress(ui::VK_RETURN);
    ui::test::PumpUntilIdle(200);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(queue.Count(), 0);
    dlg.DestroyWindow();
}

}  // namespace
