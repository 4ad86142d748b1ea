// The data tip: delays, placement, sizes, the user's input hiding it, the lock and close
// buttons, control tips from DialogTip.cfg, the "Open DataTip" request and its look.
#include "common/ui/data_tip.h"

#include <ui/dc.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/system.h>

#include "common/ui/base_dialog.h"
#include "common/ui/context_help.h"
#include "common/ui/image_button.h"
#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Every test gets a host window of 700 by 500 at the screen's origin, so client points of the host
// are screen points too. The tip is one shared window, reached through ShowDataTip or GetDataTip.
// The delay, the line limit and the style are global and outlive a test, so whoever changes them
// has to put them back.
class DataTipTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        // With the 800 that TearDown restores, the waits of 300 and 400 below would end before a
        // tip could appear, and the checks that none is shown would prove nothing.
        TipShowDelay = 100;
        // A window the pointer and the keys can be on.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, 0, 0));
        ui::test::PumpUntilIdle(200);
        // KeyPress names no window, so the keys go to whichever window has the focus.
        ui::SetFocus(host.m_hWnd);
    }
    void TearDown() override {
        TipShowDelay = 800;
        TipMaxLines = 8;
        // The host goes while its object is still whole; the base class then destroys the tip and
        // the thread's remaining top-level windows.
        host.DestroyWindow();
        DialogBaseTest::TearDown();
    }
    // The point is given in the request and kTipAnchored makes it count, so the pointer's position
    // plays no part. Tests add further flags to the result.
    static DataTipRequest Anchored(int x, int y, const std::string& text) {
        DataTipRequest r;
        r.x = x;
        r.y = y;
        r.title = "提示";
        r.text = text;
        r.flags = kTipAnchored;
        return r;
    }
    // The tip's window exists from the request on but stays hidden through the delay, so a
    // non-null tip says nothing about being shown.
    static bool Shown(CQXDataTip* tip) { return tip && tip->IsWindowVisible(); }

    Window host;
};

TEST_F(DataTipTest, AnchoredTipShowsAfterItsDelayRightOfAndBelowTheAnchor) {
    CQXDataTip* tip = ShowDataTip(Anchored(300, 200, "伦敦金 12.50"));
    ASSERT_NE(tip, nullptr);
    // Nothing has pumped since the request, so the delay cannot have run out yet.
    EXPECT_FALSE(Shown(tip));
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
    EXPECT_EQ(GetActiveDataTip(), tip);
    Rect r;
    tip->GetWindowRect(&r);
    // The window starts 4 left of and 2 above the anchor: 300 - 4 = 296 and 200 - 2 = 198.
    EXPECT_EQ(r.TopLeft(), Point(296, 198));
    // Left of and above the anchor.
    tip->Hide();
    DataTipRequest other = Anchored(300, 200, "伦敦金 12.50");
    other.flags |= kTipLeftOf | kTipAbove;
    other.x = 301;  // a new point
    ShowDataTip(other);
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
    tip->GetWindowRect(&r);
    // The text width w cancels out, so the right edge is 305 whatever font is in use.
    EXPECT_EQ(r.right, 301 - 4 + 8);  // x - w - 4 + w + 8 (the window is 8 wider than the text)
}

TEST_F(DataTipTest, RequestAtTheSamePointIsIgnoredUnlessShownLocked) {
    CQXDataTip* tip = ShowDataTip(Anchored(300, 200, "一"));
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
    // A different text at the same point: the point alone decides that the request is dropped, and
    // the first text stays.
    ShowDataTip(Anchored(300, 200, "二"));
    EXPECT_EQ(tip->m_strText, "一");
    DataTipRequest locked = Anchored(300, 200, "三");
    locked.flags |= kTipShowLocked;
    ShowDataTip(locked);
    EXPECT_EQ(tip->m_strText, "三");
    EXPECT_TRUE(tip->IsLocked());
    // There is no pumping between the request and this check: a request with kTipShowLocked skips
    // the delay as well as the same-point test.
    EXPECT_TRUE(Shown(tip));
}

TEST_F(DataTipTest, SizesFollowTheText) {
    CQXDataTip* tip = GetDataTip();
    ASSERT_NE(tip, nullptr);
    int x = 100;
    // Unanchored requests take the pointer's position: each one comes from a new place.
    auto request = [&](const std::string& text) {
        // The lambda holds x by reference, so the calls come from 110, 120, 130 and so on. The
        // sizes are checked straight after each request, without pumping, because ShowTip works
        // them out before it returns.
        ui::test::MouseMove(host.m_hWnd, Point(x += 10, 100));
        tip->ShowTip(0, 0, "", text, nullptr, 0);
    };
    request("金");
    // One character needs far less than 130, so this is the least width. The window adds 8 for its
    // frame, which gives the 138 below.
    EXPECT_EQ(tip->m_nWidth, 130);
    Rect r;
    tip->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 138);
    // Twenty lines: TipMaxLines of them and a scroll bar.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "第" + std::to_string(i) + "行\r\n";
    request(twenty);
    EXPECT_TRUE(tip->m_pEdit->GetStyle() & WS_VSCROLL);
    const int eightLines = tip->m_nHeight;
    request("短");
    // The same tip serves the next text, so the scroll bar of the long one has to go again.
    EXPECT_FALSE(tip->m_pEdit->GetStyle() & WS_VSCROLL);
    const int oneLine = tip->m_nHeight;
    // Eight lines against one leave seven line heights, and whatever surrounds the text cancels
    // out. With a line of 16 pixels the difference would be 112, which divides by 7.
    EXPECT_EQ((eightLines - oneLine) % 7, 0);
    EXPECT_GT((eightLines - oneLine) / 7, 8);  // seven more lines of the text font
    // A very long line is cut to half the screen and wraps.
    std::string words;
    // This makes 300 characters without a line break, but with spaces where the edit control can
    // wrap.
    for (int i = 0; i < 60; ++i) words += "Gold ";
    request(words);
    EXPECT_EQ(tip->m_nWidth, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_GT(tip->m_pEdit->GetLineCount(), 1);
}

TEST_F(DataTipTest, TipNearTheRightEdgeFlipsLeftOfThePointer) {
    ui::test::MouseMove(host.m_hWnd, Point(690, 100));
    // The pointer's move is dealt with before the request, because a move during the delay would
    // cancel an unanchored tip.
    ui::test::PumpUntilIdle(100);
    DataTipRequest r;
    r.text = "靠右的提示";
    // The right edge of this window is the limit the tip must keep to, as the expected offset
    // below shows.
    r.window = &host;
    CQXDataTip* tip = ShowDataTip(r);
    ASSERT_NE(tip, nullptr);
    Point pt;
    GetCursorPos(&pt);
    Rect hostRect;
    host.GetWindowRect(&hostRect);
    // For a width of 130 and the pointer at 690 this is 690 + 130 + 14 + 4 = 838. The host ends at
    // 700, so the offset becomes 700 - 838 - 12 = -150 and the tip lies wholly left of the
    // pointer.
    const int prospectiveRight = pt.x + tip->m_nWidth + 14 + 4;
    EXPECT_EQ(tip->m_nOffsetX, hostRect.right - prospectiveRight - 12);
    // Only the horizontal offset flips; there is room below the pointer, so the vertical one keeps
    // its 14.
    EXPECT_EQ(tip->m_nOffsetY, 14);
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
    Rect tr;
    tip->GetWindowRect(&tr);
    EXPECT_LT(tr.right, pt.x);
}

TEST_F(DataTipTest, MovingThePointerDuringTheDelayCancelsAnUnanchoredTip) {
    ui::test::MouseMove(host.m_hWnd, Point(100, 100));
    DataTipRequest r;
    r.text = "会被取消";
    CQXDataTip* tip = ShowDataTip(r);
    ui::test::MouseMove(host.m_hWnd, Point(140, 120));
    // The wait is four times the delay, so a hidden tip here means a cancelled one and not one
    // still to come.
    ui::test::PumpUntilIdle(400);
    EXPECT_FALSE(Shown(tip));
    // Anchored: shown regardless.
    ShowDataTip(Anchored(50, 50, "总会显示"));
    ui::test::MouseMove(host.m_hWnd, Point(160, 130));
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
}

TEST_F(DataTipTest, KeysHideTheTipButF1AndShiftDoNot) {
    DataTipRequest r = Anchored(300, 200, "按键");
    // The lock shows the tip at once and also makes the test stricter: a key ends even a locked
    // tip, which a click outside does not.
    r.flags |= kTipShowLocked;
    CQXDataTip* tip = ShowDataTip(r);
    ASSERT_TRUE(Shown(tip));
    ui::test::KeyPress(VK_SHIFT);
    ui::test::KeyPress(VK_F1);
    ui::test::PumpUntilIdle(100);
    EXPECT_TRUE(Shown(tip));
    ui::test::KeyPress('A');
    ui::test::PumpUntilIdle(100);
    EXPECT_FALSE(Shown(tip));
    // Hiding by a key releases the lock too, so the next tip does not start out locked.
    EXPECT_FALSE(tip->IsLocked());
}

TEST_F(DataTipTest, ClicksOutsideHideOnlyAnUnlockedTip) {
    CQXDataTip* tip = ShowDataTip(Anchored(500, 400, "点击"));
    ASSERT_TRUE(Pump([&] { return Shown(tip); }));
    // The click lands far from the tip, which stands near (500, 400).
    ui::test::Click(host.m_hWnd, Point(20, 20));
    ui::test::PumpUntilIdle(100);
    EXPECT_FALSE(Shown(tip));

    DataTipRequest locked = Anchored(500, 400, "锁定");
    locked.flags |= kTipShowLocked;
    ShowDataTip(locked);
    ui::test::Click(host.m_hWnd, Point(20, 20));
    ui::test::MouseMove(host.m_hWnd, Point(30, 30));
    ui::test::PumpUntilIdle(100);
    EXPECT_TRUE(Shown(tip));
    // The close button ends it and releases the lock.
    tip->OnButton(kTipCloseButtonId);
    EXPECT_FALSE(Shown(tip));
    EXPECT_FALSE(tip->IsLocked());
}

TEST_F(DataTipTest, LockButtonTogglesTheLockAndItsTip) {
    CQXDataTip* tip = GetDataTip();
    CTavButton* lock = tip->CreateButton(kTipLockButtonId);
    ASSERT_NE(lock, nullptr);
    // The button's own tip names what the next press will do, so it has to change together with
    // the lock.
    EXPECT_EQ(lock->GetTooltipText(), "打开总是显示锁定");
    tip->OnButton(kTipLockButtonId);
    EXPECT_TRUE(tip->IsLocked());
    EXPECT_EQ(lock->GetTooltipText(), "取消总是显示锁定");
    tip->OnButton(kTipLockButtonId);
    EXPECT_FALSE(tip->IsLocked());
    // An id the tip does not know gives no button, and pressing it must leave the tip as it is.
    EXPECT_EQ(tip->CreateButton(4099), nullptr);
    tip->OnButton(4099);  // ignored
}

TEST_F(DataTipTest, OpenDataTipRequestShowsTitleAndText) {
    CQXDataTip* tip = GetDataTip();
    const std::string title = "标题", text = "正文", empty;
    // The record holds pointers to the strings. SendMessage returns only after the tip has handled
    // the request, so locals live long enough.
    OpenDataTipRecord record{0, &title, &text};
    ui::test::MouseMove(host.m_hWnd, Point(60, 60));
    EXPECT_EQ(tip->SendMessage(GetOpenDataTipMessage(), WPARAM(host.m_hWnd), PackPtr(&record)), 1);
    EXPECT_EQ(tip->m_strTitle, title);
    // A title alone is not enough: with an empty text the request is refused and answers 0.
    OpenDataTipRecord none{0, &title, &empty};
    EXPECT_EQ(tip->SendMessage(GetOpenDataTipMessage(), 0, PackPtr(&none)), 0);
}

TEST_F(DataTipTest, ShadedButtonsAskDialogTipCfgForTheirTip) {
    DialogTemplate t;
    t.id = 26003;
    t.caption = "提示测试";
    t.cx = 120;
    t.cy = 60;
    t.fontFace = "宋体";
    t.items = {PushButton("应用", 1003, 10, 10, 50, 14)};
    AddDialogTemplate(GetResourceHandle(), t);
    CTavBaseDialog dlg(26003);
    ASSERT_TRUE(dlg.Create(26003));
    dlg.ShowWindow(SW_SHOW);
    ui::test::PumpUntilIdle(200);
    const HWND button = GetDlgItem(dlg.m_hWnd, 1003);
    ui::test::MouseMove(button, Point(5, 5));
    ui::test::PumpUntilIdle(300);
    const std::string section = "[" + GetModuleHelpName() + "-26003]";
    // The first hover finds no entry for the button, so its caption is written under the section
    // of the module and dialog, ready to be replaced by a real help text.
    EXPECT_NE(ReadSetting("DialogTip.cfg").find(section + "\r\n1003=应用"), std::string::npos);
    EXPECT_FALSE(Shown(GetDataTip()));  // the tip equals the caption
    WriteSetting("DialogTip.cfg", section + "\r\n1003=把设置应用到所有页面\r\n");
    // A move to another point of the same button asks again, and the rewritten file takes effect
    // without making the dialog anew.
    ui::test::MouseMove(button, Point(8, 6));
    ASSERT_TRUE(Pump([&] { return Shown(GetDataTip()); }));
    EXPECT_EQ(GetDataTip()->m_strText, "把设置应用到所有页面");
    EXPECT_EQ(GetDataTip()->m_strTitle, "应用");
}

TEST_F(DataTipTest, LooksRightAndFollowsTheCallersColours) {
    ui::COLORREF titleBk = RGB(0, 0, 128), titleText = RGB(255, 255, 255);
    // The style keeps the addresses of the two colours, not their values, so both variables have
    // to live as long as the style is set.
    SetDataTipStyle(0, 0, nullptr, nullptr, &titleBk, &titleText);
    DataTipRequest r = Anchored(200, 150, "贵金属行情\r\nAu(T+D) 最新价 412.35\r\n涨跌 +1.20");
    r.title = "行情提示";
    r.flags |= kTipShowLocked;
    CQXDataTip* tip = ShowDataTip(r);
    ASSERT_TRUE(Shown(tip));
    ui::test::PumpUntilIdle(200);
    ui::test::Image image = ui::test::RenderWindow(tip->m_hWnd);
    SavePicture(image, "data_tip");
    // The sample at width / 2 - 40 needs this guard: at a width of 101 it still lies at column 10,
    // inside the picture.
    ASSERT_GT(image.width, 100);
    EXPECT_GT(ColourCount(image), 4u);
    EXPECT_EQ(image.Pixel(image.width / 2 - 40, 1), titleBk);  // the title band
    int white = 0;
    // Twenty columns at either side are left out, and only pixels of exactly the text colour
    // count, so softened letter edges add nothing.
    for (int x = 20; x < image.width - 20; ++x)
        for (int y = 0; y < 15; ++y)
            if (image.Pixel(x, y) == titleText) ++white;
    EXPECT_GT(white, 10);  // the title's letters
    // A later change of the caller's colour shows at the next paint.
    titleBk = RGB(128, 0, 0);
    tip->Invalidate();
    ui::test::PumpUntilIdle(200);
    image = ui::test::RenderWindow(tip->m_hWnd);
    EXPECT_EQ(image.Pixel(image.width / 2 - 40, 1), RGB(128, 0, 0));
    // The colours are locals of this test, so their addresses must be dropped before it returns,
    // or a later paint would read dead variables.
    SetDataTipStyle(0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace dlgbase
