// The XP-look button (its look by state, the menus it opens by command and what their choices
// send) and the multi-period prompt switch with its guard.
#include "common/ui/period_switch.h"
#include "common/ui/xp_button.h"

#include <stdexcept>

#include "ui/system.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// Clicks XP-look buttons in a shown host window and checks their pixels, the menus they open and
// the messages that reach a separate page frame. A button asks the installed XpButtonServices for
// the active frame, the market and the indicator menu; this fake answers from fields that the
// tests set. A menu hook stands in for the user and returns the id of the chosen item. The last
// test is apart from this: it follows a global prompt switch through the life of its guards.
class FakeFrameServices : public XpButtonServices {
  public:
    // 0 means no active frame, and GetCurrentMarket then fails as well.
    HWND frame = 0;
    std::uint16_t market = 0x1101;
    // The commands that menus were filled for, in order of the calls.
    std::vector<UINT> filled;
    HWND GetActiveFrame() const override { return frame; }
    // The market is written even when the answer is false, so the result alone tells whether it
    // counts.
    bool GetCurrentMarket(std::uint16_t* m) const override {
        *m = market;
        return frame != 0;
    }
    void FillIndicatorMenu(HMENU menu, UINT command) override {
        filled.push_back(command);
        Menu* m = Menu::FromHandle(menu);
        // The part after the tab is the formula name that gets looked up; the second item has
        // none.
        m->AppendMenu(MF_STRING, 501, "平滑异同移动平均线\tMACD");
        m->AppendMenu(MF_STRING, 502, "没有公式名");
    }
    // 0 means that the formula is unknown. The other value is a mark that the test finds again in
    // the message's lParam.
    LPARAM FindIndicatorFormula(const std::string& name) const override {
        return name == "MACD" ? LPARAM(0x4D41) : 0;
    }
};

class XpButtonTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        SetXpButtonServices(&services);
        // A window of its own and not the buttons' parent, so what it logs was sent to the frame
        // on purpose and is no ordinary child notification.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "page frame", WS_POPUP, 0, 0, 10, 10, 0, 0));
        AddMenuTemplate(GetResourceHandle(),
                        MenuTemplate{kAnalysisMenuId,
                                     {Popup("分析", {MenuItem("多周期同列", kMultiPeriodMarketItem),
                                                     MenuItem("历史回忆", 29865)})}});
    }
    void TearDown() override {
        test::SetMenuTrackHook(nullptr);
        // The services are a member of the fixture, so the global pointer to them must be cleared
        // before they are destroyed.
        SetXpButtonServices(nullptr);
        UiTest::TearDown();
    }
    FakeFrameServices services;
    Host frame;
};

TEST_F(XpButtonTest, LookFollowsHoverPressAndDisabledStates) {
    CButtonXP button(0);
    ASSERT_TRUE(button.Create("趋势指标", Rect(10, 10, 110, 34), &host, 28775));
    CButtonXP off(0);
    ASSERT_TRUE(off.Create("成交量", Rect(120, 10, 220, 34), &host, 28777));
    off.EnableWindow(false);
    Pump();
    auto img = test::RenderWindow(host.m_hWnd);
    // Computed from the system colours, so the checks do not depend on a palette.
    const COLORREF face = HlsTransform(GetSysColor(COLOR_BTNFACE), 20, 0);
    EXPECT_EQ(img.Pixel(10, 10), face);  // the frame is the face colour too
    // The picture is of the host and the button starts at (10, 10), so this point is 4 px right
    // and 2 px down inside it, past the frame.
    EXPECT_EQ(img.Pixel(14, 12), face);
    ExpectTextIn(img, Rect(10, 10, 110, 34), GetSysColor(COLOR_BTNTEXT));
    ExpectTextIn(img, Rect(120, 10, 220, 34), GetSysColor(COLOR_GRAYTEXT));

    // This point is in the button's own coordinates, unlike the picture's.
    test::MouseMove(button.m_hWnd, Point(50, 12));
    Pump();
    EXPECT_TRUE(button.IsHovered());
    img = test::RenderWindow(host.m_hWnd);
    test::SavePng(img, PicturePath("xp_button_hover"));
    EXPECT_EQ(img.Pixel(10, 10), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(img.Pixel(14, 12), HlsTransform(GetSysColor(COLOR_HIGHLIGHT), 80, -66));
    ExpectTextIn(img, Rect(10, 10, 110, 34), RGB(0, 0, 0));
    ExpectTextIn(img, Rect(10, 10, 110, 34), RGB(180, 180, 180));  // the text's shadow

    test::MouseLeave(button.m_hWnd);
    Pump();
    EXPECT_FALSE(button.IsHovered());
    img = test::RenderWindow(host.m_hWnd);
    test::SavePng(img, PicturePath("xp_button"));
    EXPECT_EQ(img.Pixel(14, 12), face);
}

TEST_F(XpButtonTest, IndicatorMenusNeedAFrameAndSendTheChosenFormula) {
    // Registering the same text gives the same number throughout the session, so the test can
    // recognise the button's message.
    const UINT dragData = RegisterWindowMessage("Compile Drag Data");
    int tracked = 0;
    UINT answer = 501;
    // Captures the answer by reference, so changing that variable later changes the next choice.
    test::SetMenuTrackHook([&](const test::MenuTrackCall& c) {
        ++tracked;
        // With this flag the choice comes back as the return value and not as a WM_COMMAND.
        EXPECT_TRUE(c.flags & TPM_RETURNCMD);
        return answer;
    });
    CButtonXP button(kXpTrendIndicators);
    ASSERT_TRUE(button.Create("趋势指标", Rect(10, 10, 110, 34), &host, 28775));
    Pump();
    // Without an active page frame nothing opens.
    test::Click(button.m_hWnd, Point(20, 10));
    Pump();
    EXPECT_EQ(tracked, 0);

    services.frame = frame.m_hWnd;
    test::Click(button.m_hWnd, Point(20, 10));
    Pump();
    EXPECT_EQ(tracked, 1);
    EXPECT_EQ(services.filled, std::vector<UINT>{kXpTrendIndicators});
    // The choice 501 leads to "MACD" after its tab, then to the fake's lookup, whose result
    // arrives as lParam.
    ASSERT_EQ(frame.Count(dragData), 1);
    EXPECT_EQ(frame.Of(dragData)[0].wParam, 0x1002u);
    EXPECT_EQ(frame.Of(dragData)[0].lParam, 0x4D41);

    answer = 502;  // a text without a tab sends nothing
    test::Click(button.m_hWnd, Point(20, 10));
    Pump();
    // Still the one message from the first choice.
    EXPECT_EQ(frame.Count(dragData), 1);
}

TEST_F(XpButtonTest, TheMultiPeriodItemIsOfferedForItsMarketCategoryOnly) {
    services.frame = frame.m_hWnd;
    std::vector<bool> offered;
    test::SetMenuTrackHook([&](const test::MenuTrackCall& c) {
        // The menu is examined while it is being tracked. GetMenuState answers -1 for an item that
        // is not there.
        offered.push_back(GetMenuState(c.menu, kMultiPeriodMarketItem, MF_BYCOMMAND) != UINT(-1));
        EXPECT_EQ(c.owner, frame.m_hWnd);
        // The other item of the template, so the choice is valid with or without the multi-period
        // item.
        return 29865u;
    });
    CButtonXP button(kXpAnalysisMenuButton);
    ASSERT_TRUE(button.Create("分析", Rect(10, 10, 110, 34), &host, 28778));
    Pump();
    services.market = 0x1101;
    test::Click(button.m_hWnd, Point(20, 10));
    Pump();
    services.market = 0x8201;
    test::Click(button.m_hWnd, Point(20, 10));
    Pump();
    // Market 0x1101 leaves the item out and 0x8201 offers it. The second click must see the new
    // market, so the menu is decided at each opening.
    EXPECT_EQ(offered, (std::vector<bool>{false, true}));
    EXPECT_EQ(frame.Count(WM_COMMAND), 2);  // the frame takes the command
}

TEST(PeriodSwitchTest, AGuardTurnsTheAskingOffForItsBlockOnly) {
    EXPECT_EQ(MultiPeriodPromptSwitch, 1);
    {
        CMultiPeriodPromptGuard guard;
        EXPECT_EQ(MultiPeriodPromptSwitch, 0);
    }
    EXPECT_EQ(MultiPeriodPromptSwitch, 1);
    // The exception leaves the block by unwinding, which runs the guard's destructor and sets the
    // switch back to 1.
    try {
        CMultiPeriodPromptGuard guard;
        throw std::runtime_error("命令失败");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MultiPeriodPromptSwitch, 1);
    {
        // Guards do not nest: the destructor sets 1 and does not restore the value it found. The
        // switch goes from 1 to 0, stays 0 for the inner guard, and is 1 once that ends, although
        // the outer guard is still alive.
        CMultiPeriodPromptGuard outer;
        {
            CMultiPeriodPromptGuard inner;  // made while the switch is already 0
        }
        EXPECT_EQ(MultiPeriodPromptSwitch, 1);  // the end of any guard asks again
    }
    EXPECT_EQ(MultiPeriodPromptSwitch, 1);
}

}  // namespace
}  // namespace uitest
