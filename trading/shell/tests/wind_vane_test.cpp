// The wind vane and its details dialog, fed by the session's vane store and its notice 1152.
#include <gtest/gtest.h>

#include "shell_ui_fixture.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/wind_vane.h"
#include "trading/trade_messages.h"
#include "ui/keys.h"

using namespace trading::shell;

namespace {

// Builds a record from the code and the three percentages a test varies. The other fields are
// fixed and serve the details dialog, which shows 301250.5 as 301,250.50 and 61 as 61%.
trading::WindVaneData Record(const std::string& code, const std::string& more,
                             const std::string& none, const std::string& look) {
    trading::WindVaneData r;
    r.prod_code = code;
    r.moreStorPer = more;
    r.nullStorPer = none;
    r.lookPer = look;
    r.openMoreStorAvg = "301250.5";
    r.haveMoreSotrAvg = "300.1";
    r.haveMoreStorPer = "61";
    r.openNullStorAvg = "299.9";
    r.haveNullStorAvg = "298";
    r.haveNullStorPer = "39";
    r.memo = "多头氛围浓厚";
    return r;
}

// Opens vanes through the shell's registry and delivers records as the session would.
class WindVaneTest : public shelltest::ShellUiTest {
  protected:
    // The result is null if no window was made or if it is of another type, so tests check it
    // before use.
    CDlgWindVane* Open(const std::string& code) {
        const ui::HWND h = ShellWindVaneWindows().Open(code, host.m_hWnd);
        Pump();
        return dynamic_cast<CDlgWindVane*>(ui::Window::FromHandlePermanent(h));
    }
    // The store is updated before the notice goes out, so a window that reads the store on the
    // notice finds the new record, and one opened later can still start from it.
    void Push(const trading::WindVaneData& r) {
        trading::CurrentSession().windVanes().Update(r);
        shelltest::SendToKind(trading::wndkind::kWindVane, trading::kMsgWindVane,
                              ui::PackPtr<ui::WPARAM>(&r), 0);
        Pump();
    }
};

}  // namespace

TEST_F(WindVaneTest, PushesOfItsInstrumentMoveTheBars) {
    CDlgWindVane* vane = Open("Au(T+D)");
    ASSERT_NE(vane, nullptr);
    EXPECT_EQ(vane->GetDlgItemText(kVaneCode), "Au(T+D)");
    Push(Record("Au(T+D)", "37", "21", "42"));
    EXPECT_EQ(vane->GetDlgItemText(kVaneLongPercent), "37%");
    EXPECT_EQ(vane->GetDlgItemText(kVaneWaitPercent), "42%");
    EXPECT_EQ(vane->Bar(kVaneLongBar).GetPos(), 37);
    EXPECT_EQ(vane->Bar(kVaneShortBar).GetPos(), 21);
    // The notice goes to every vane window whatever its instrument, so the vane itself must
    // compare the code and ignore this record.
    Push(Record("Ag(T+D)", "90", "5", "5"));  // another instrument: unchanged
    EXPECT_EQ(vane->Bar(kVaneLongBar).GetPos(), 37);
    // The text is shown as it came, with the percent sign added, while the bar falls back to 0 and
    // does not keep its earlier 37.
    Push(Record("Au(T+D)", "abc", "21", "42"));  // not a number: bar at 0, text shown
    EXPECT_EQ(vane->GetDlgItemText(kVaneLongPercent), "abc%");
    EXPECT_EQ(vane->Bar(kVaneLongBar).GetPos(), 0);

    // Enter and Escape close nothing; destroying it leaves the registry.
    ui::MSG msg{};
    msg.hwnd = vane->m_hWnd;
    msg.message = ui::WM_KEYDOWN;
    msg.wParam = ui::VK_ESCAPE;
    EXPECT_TRUE(vane->PreTranslateMessage(&msg));
    // The handle is copied before the window goes, so the search below does not touch the dialog
    // object.
    const ui::HWND h = vane->m_hWnd;
    ui::DestroyWindow(h);
    const auto left = SessionManager().Windows().Handles(trading::wndkind::kWindVane);
    EXPECT_EQ(std::find(left.begin(), left.end(), h), left.end());
}

TEST_F(WindVaneTest, DetailsFillInOnTheFirstPush) {
    CDlgWindVaneDetails details;
    // The side is chosen before the dialog is created; true is the long side, which gives the
    // label checked below.
    details.SetTarget("mAu(T+D)", true);
    ASSERT_TRUE(details.CreateDetails(&host));
    Pump();
    EXPECT_EQ(details.GetDlgItemText(1364), "看多：");
    EXPECT_EQ(details.GetDlgItemText(1360), "");  // nothing arrived yet
    Push(Record("mAu(T+D)", "55", "30", "15"));
    EXPECT_EQ(details.GetDlgItemText(1359), "mAu(T+D)");
    EXPECT_EQ(details.GetDlgItemText(1360), "55%");
    // Prices get thousands separators and two decimals, while the percentages only get their sign.
    EXPECT_EQ(details.GetDlgItemText(1361), "301,250.50");
    EXPECT_EQ(details.GetDlgItemText(1363), "61%");
    EXPECT_EQ(details.GetDlgItemText(1368), "多头氛围浓厚");
    // The dialog takes in pushes while hidden; it is shown only for the picture.
    details.ShowWindow(ui::SW_SHOW);
    Pump();
    ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(details.m_hWnd),
                                  shelltest::PicturePath("wind_vane_details")));
}

TEST_F(WindVaneTest, ButtonsOpenTheSidesAndThePictureShowsTheBars) {
    // The replacement function below captures nothing, so it can only write to a static list,
    // which is emptied first because it outlives a single run.
    static std::vector<std::pair<std::string, bool>> opened;
    opened.clear();
    // The function pointer is shared by all vanes, so the earlier one is kept and put back at the
    // end.
    const auto saved = CDlgWindVane::openDetails;
    CDlgWindVane::openDetails = [](ui::Window*, const std::string& code, bool longSide) {
        opened.push_back({code, longSide});
    };
    // No vane window exists yet, so this record can reach the one opened next only through the
    // store.
    Push(Record("Au(T+D)", "60", "30", "10"));
    CDlgWindVane* vane = Open("Au(T+D)");  // shows what arrived before it was made
    ASSERT_NE(vane, nullptr);
    EXPECT_EQ(vane->Bar(kVaneLongBar).GetPos(), 60);
    vane->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kVaneShortDetails, ui::BN_CLICKED),
                      ui::LPARAM(vane->GetDlgItem(kVaneShortDetails)->m_hWnd));
    ASSERT_EQ(opened.size(), 1u);
    // The button passes on the vane's own code together with the side, false for short.
    EXPECT_EQ(opened[0], std::make_pair(std::string("Au(T+D)"), false));

    const ui::test::Image img = ui::test::RenderWindow(vane->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, shelltest::PicturePath("wind_vane")));
    // Gives a control's rectangle in the dialog's client coordinates, which are those the picture
    // is searched in.
    auto inWindow = [&](int id) {
        ui::Rect r;
        vane->GetDlgItem(id)->GetWindowRect(&r);
        vane->ScreenToClient(&r);
        return r;
    };
    const ui::Rect longBar = inWindow(kVaneLongBar);
    // The long bar is filled in red and the short bar in green; the limits are low because only
    // the presence of the fill matters, not its exact size.
    EXPECT_GT(shelltest::CountColour(img, longBar, ui::RGB(255, 0, 0)), 10);
    EXPECT_GT(shelltest::CountColour(img, inWindow(kVaneShortBar), ui::RGB(0, 255, 0)), 5);
    shelltest::ExpectTextIn(img, inWindow(1372), ui::RGB(0, 0, 0));
    shelltest::ExpectTextIn(img, inWindow(kVaneLongPercent), ui::RGB(0, 0, 0));
    shelltest::ExpectTextIn(img, inWindow(kVaneCode), ui::RGB(0, 0, 0));
    CDlgWindVane::openDetails = saved;
}
