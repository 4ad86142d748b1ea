// The account strip fed from the customer data store: its cells, the repaint rule of a value,
// the position cells after a positions notice, and a picture.
#include <gtest/gtest.h>

#include "shell_ui_fixture.h"
#include "trading/shell/account_strip.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"
#include "trading/trans_records.h"

using namespace trading::shell;

namespace {

trading::HashtableMsg::Row Posi(const std::string& code, int longAmt, int shortAmt) {
    return {{"td_prod_code", code},
            {"td_long_amt", std::to_string(longAmt)},
            {"td_short_amt", std::to_string(shortAmt)},
            {"td_can_use_long", std::to_string(longAmt)},
            {"td_can_use_short", std::to_string(shortAmt)},
            {"td_long_posi_avg_price", "300"},
            {"td_short_posi_avg_price", "300"}};
}

class AccountStripTest : public shelltest::ShellUiTest {
  protected:
    void Load(const std::string& usable, const std::vector<trading::HashtableMsg::Row>& posis,
              bool withPositions = true) {
        trading::Req1020CustInfo req;
        req.qry_fund = "1";
        req.qry_cust_info = "1";
        if (withPositions) req.qry_defer = "1";
        trading::Rsp1020CustInfo rsp;
        rsp.c_cust_abbr = "张三丰";
        rsp.f_curr_bal = "100000.00";
        rsp.f_can_use_bal = usable;
        for (const auto& p : posis) rsp.htm_td_info.InsertMap(p);
        SessionManager().CustData().SetCustInfo(rsp, req);
        Pump();
        // The store's notices, once more straight to the registered windows: repeating them
        // changes nothing when they arrived already.
        if (withPositions)
            shelltest::SendToKind(trading::wndkind::kCustData, trading::kMsgDeferPosiLoaded, 0, 0);
        shelltest::SendToKind(trading::wndkind::kCustData, trading::kMsgFundsChanged, 0, 0);
        shelltest::SendToKind(trading::wndkind::kCustData, trading::kMsgCustInfoLoaded, 0, 0);
    }
    CCustomInfoEx* MakeStrip() {
        CCustomInfoEx::RegisterWindowClass();
        ui::HWND h = ui::CreateWindowEx(0, "CustomInfoEx", "", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0,
                                        700, 42, host.m_hWnd, 1311);
        auto* strip = dynamic_cast<CCustomInfoEx*>(ui::Window::FromHandlePermanent(h));
        if (strip) strip->Initialise();
        Pump();
        return strip;
    }
    std::string ValueOf(const CCustomInfoEx& s, const std::string& title) {
        for (const StripCell& c : s.Cells())
            if (c.title == title) return c.value;
        return "<none>";
    }
};

}  // namespace

TEST(AccountStripText, PositionFigures) {
    EXPECT_EQ(PositionFigure(3, 1), "多:3 空:1");
    EXPECT_EQ(PositionFigure(3, 0), "多:3");
    EXPECT_EQ(PositionFigure(0, 2), "空:2");
}

TEST_F(AccountStripTest, CellsFollowTheStore) {
    Load("1234.00", {});
    CCustomInfoEx* strip = MakeStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Cells().size(), 5u);  // no deferred positions
    EXPECT_EQ(ValueOf(*strip, "用户姓名"), "张三丰");
    EXPECT_EQ(ValueOf(*strip, "可用资金"), "1,234.00");
    EXPECT_EQ(ValueOf(*strip, "静态权益"), "100,000.00");
    EXPECT_EQ(ValueOf(*strip, "动态权益"), "100,000.00");

    // One character longer: only the value is repainted, the cell keeps its width.
    const int width = strip->Cells()[1].width;
    EXPECT_EQ(strip->SetValue("可用资金", "12,345.00"), StripChange::kValueOnly);
    EXPECT_EQ(strip->Cells()[1].width, width);
    EXPECT_EQ(strip->SetValue("可用资金", "123,456.00"), StripChange::kRelayout);
    EXPECT_GT(strip->Cells()[1].width, width);
    EXPECT_EQ(strip->SetValue("可用资金", "123,456.00"), StripChange::kNone);
    EXPECT_EQ(strip->SetValue("没有这格", "1"), StripChange::kNone);

    // New positions arrive through the store's notice 2032; a closed one loses its cell.
    Load("1234.00", {Posi("Au(T+D)", 3, 1), Posi("Ag(T+D)", 0, 2), Posi("mAu(T+D)", 0, 0)});
    ASSERT_EQ(strip->Cells().size(), 7u);
    EXPECT_EQ(strip->Cells()[5].title, "Ag(T+D)");  // ascending codes
    EXPECT_EQ(strip->Cells()[5].value, "空:2");
    EXPECT_EQ(strip->Cells()[6].value, "多:3 空:1");
    EXPECT_EQ(ValueOf(*strip, "可用资金"), "1,234.00");  // 2026 refreshed the funds
    Load("1234.00", {Posi("Au(T+D)", 0, 0), Posi("Ag(T+D)", 0, 2)});
    ASSERT_EQ(strip->Cells().size(), 6u);
    EXPECT_EQ(strip->Cells()[5].title, "Ag(T+D)");
}

TEST_F(AccountStripTest, PictureShowsTitlesAndValues) {
    Load("56789.12", {Posi("Au(T+D)", 3, 1), Posi("Ag(T+D)", 0, 2)});
    CCustomInfoEx* strip = MakeStrip();
    ASSERT_NE(strip, nullptr);
    Pump();
    const ui::test::Image img = ui::test::RenderWindow(strip->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("account_strip")));
    const auto& cells = strip->Cells();
    ASSERT_EQ(cells.size(), 7u);
    // The name has no title drawn; every other cell has one, and every value shows.
    EXPECT_EQ(shelltest::CountColour(img, ui::Rect(cells[0].left + 1, 2, cells[0].left + cells[0].width, 18),
                                     ui::RGB(0, 0, 0)),
              0);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            shelltest::ExpectTextIn(img, ui::Rect(cells[i].left + 1, 2, cells[i].left + cells[i].width, 18),
                                    ui::RGB(0, 0, 0));
        shelltest::ExpectTextIn(img, strip->ValueRect(cells[i]), ui::RGB(0, 0, 0));
    }
    EXPECT_LE(cells.back().left + cells.back().width, 700);  // all fits the window
}
