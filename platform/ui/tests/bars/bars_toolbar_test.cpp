// Tool bars: buttons from a strip, clicks as commands, check and radio groups, update handlers,
// tips, customising and the saved state.
#include <cstring>

#include "bars_test_util.h"
#include "ui/message_queue.h"
#include "ui/system.h"
#include "ui/test_driver.h"

namespace barstest {
namespace {

// Gives each test a frame with a top bar loaded from the strip resource. Entries 0 to 4 are open,
// save, a separator, bold and the command without a handler, so tests may address buttons by these
// fixed indexes.
class BarsToolBarTest : public BarsTest {
  protected:
    void SetUp() override {
        // The base goes first because it makes the test module the resource handle, which has to
        // be in place before the bar asks for kStrip.
        BarsTest::SetUp();
        MakeFrame(frame, view);
        ASSERT_TRUE(tb.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
        ASSERT_TRUE(tb.LoadToolBar(kStrip));
        // Lays the bar out along the frame's edge and gives kBlankView the rest. The tests click
        // at points taken from item and client rectangles, so the layout must be settled before
        // they start.
        RepositionBars(&frame, 0, 0xFFFF, kBlankView);
        ui::test::PumpUntilIdle();
    }
    // The point is in the bar's client coordinates, as the mouse helpers are called with the bar's
    // own window. It is computed anew on each call and so follows changed buttons and layouts.
    Point Center(int index) {
        Rect r;
        tb.GetItemRect(index, &r);
        return r.CenterPoint();
    }
    // Pumps after the click so that whatever the click has queued is handled before the caller
    // looks at frame.commands or a check state.
    void ClickButton(int index) {
        ui::test::Click(tb.m_hWnd, Center(index));
        ui::test::PumpUntilIdle();
    }
    // Members are destroyed in reverse order: the bar and the view go before the frame that is
    // their parent.
    TestFrame frame;
    Window view;
    ToolBar tb;
};

TEST_F(BarsToolBarTest, ResourceMakesButtonsAndSeparators) {
    // The separator counts as an entry: the resource lists four commands and one zero.
    ASSERT_EQ(tb.GetButtonCount(), 5);
    EXPECT_EQ(tb.GetItemID(0), kCmdOpen);
    EXPECT_EQ(tb.GetItemID(2), 0u);  // separator
    EXPECT_EQ(tb.CommandToIndex(kCmdBold), 3);
    EXPECT_EQ(tb.CommandToIndex(999), -1);
    TBBUTTON b;
    ASSERT_TRUE(tb.GetButton(3, &b));
    EXPECT_EQ(b.iBitmap, 2);  // images skip the separator
    EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
    ASSERT_TRUE(tb.GetButton(2, &b));
    EXPECT_EQ(b.fsStyle, TBSTYLE_SEP);
    // The 64 pixel wide strip holds four images of 16 pixels, one for each entry that is not a
    // separator.
    EXPECT_EQ(tb.GetImageList().GetImageCount(), 4);
    Rect r0, r1, r2;
    tb.GetItemRect(0, &r0);
    tb.GetItemRect(1, &r1);
    tb.GetItemRect(2, &r2);
    // The 16x15 image gains 7 pixels in each direction.
    EXPECT_EQ(r0.GetSize(), Size(23, 22));
    EXPECT_EQ(r1.left, r0.right);
    EXPECT_LT(r2.Width(), r0.Width());
    // A missing resource fails and leaves the buttons alone.
    EXPECT_FALSE(tb.LoadToolBar(4242));
    EXPECT_EQ(tb.GetButtonCount(), 5);
}

TEST_F(BarsToolBarTest, ClickSendsCommandToTheFrame) {
    ClickButton(0);
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});
    // Separators, gaps and disabled buttons send nothing.
    ClickButton(2);
    Rect r;
    tb.GetClientRect(&r);
    // The frame is 400 wide and the five entries take less than 5 * 23 = 115, so a point 3 pixels
    // from the right edge lies beyond the last button.
    ui::test::Click(tb.m_hWnd, Point(r.right - 3, r.bottom / 2));
    tb.EnableButton(kCmdSave, false);
    ClickButton(1);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});
    // Pressing and leaving the button before release cancels the click.
    ui::test::MouseDown(tb.m_hWnd, Center(0));
    // The pointer moves off the button while it is still pressed, and the release then happens in
    // the gap. The command count below must stay at the one from the first click.
    ui::test::MouseMove(tb.m_hWnd, Point(r.right - 3, r.bottom / 2));
    ui::test::MouseUp(tb.m_hWnd, Point(r.right - 3, r.bottom / 2));
    ui::test::PumpUntilIdle();
    EXPECT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(tb.HitTest(Point(-1, -1)), -1);
}

TEST_F(BarsToolBarTest, CheckAndRadioGroups) {
    UINT id, style;
    int image;
    // Reads the id and image back first, because SetButtonInfo sets id, style and image together
    // and only the style is meant to change.
    tb.GetButtonInfo(0, id, style, image);
    tb.SetButtonInfo(0, id, TBBS_CHECKBOX, image);
    ClickButton(0);
    EXPECT_TRUE(tb.IsButtonChecked(kCmdOpen));
    ClickButton(0);
    EXPECT_FALSE(tb.IsButtonChecked(kCmdOpen));

    // Three radio buttons: a separator ends the group before them.
    const UINT ids[] = {kCmdOpen, 0, kCmdBold, kCmdLeft, kCmdRight};
    ASSERT_TRUE(tb.SetButtons(ids, 5));
    // Only entries 2 to 4 join the check group. Entry 0 stays a plain button and entry 1, with id
    // 0, is the separator that bounds the group.
    for (int i = 2; i <= 4; ++i) {
        tb.GetButtonInfo(i, id, style, image);
        tb.SetButtonInfo(i, id, TBBS_CHECKGROUP, image);
    }
    // SetButtons replaced the whole row, so the bar is laid out again before Center supplies
    // points for the new buttons.
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    ClickButton(3);
    EXPECT_TRUE(tb.IsButtonChecked(kCmdLeft));
    ClickButton(4);
    EXPECT_FALSE(tb.IsButtonChecked(kCmdLeft));
    EXPECT_TRUE(tb.IsButtonChecked(kCmdRight));
    ClickButton(4);  // a checked radio button stays checked
    EXPECT_TRUE(tb.IsButtonChecked(kCmdRight));
    EXPECT_FALSE(tb.IsButtonChecked(kCmdBold));
    // Check and radio clicks are commands too: two for switching the check box on and off, then
    // left, right and right again, although that last click changed no state.
    EXPECT_EQ(frame.commands,
              (std::vector<UINT>{kCmdOpen, kCmdOpen, kCmdLeft, kCmdRight, kCmdRight}));
    // The style read back carries the checked state along with the group style that was set.
    EXPECT_EQ(tb.GetButtonStyle(4) & TBBS_CHECKED, TBBS_CHECKED);
}

TEST_F(BarsToolBarTest, UpdateHandlersAtIdle) {
    frame.saveEnabled = false;
    frame.boldCheck = 1;
    // The true argument disables buttons that have no handler. Command 150 is outside the frame's
    // range 100..109 and has no update handler, so it is the one affected.
    FrameSendIdleUpdate(&frame, true);
    EXPECT_TRUE(tb.IsButtonEnabled(kCmdOpen));   // a command handler keeps it enabled
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdSave));  // its update handler disabled it
    EXPECT_TRUE(tb.IsButtonChecked(kCmdBold));   // checked by its update handler
    EXPECT_TRUE(tb.IsButtonEnabled(kCmdBold));
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdNoHandler));  // no handler at all

    frame.saveEnabled = true;
    frame.boldCheck = 0;
    FrameSendIdleUpdate(&frame, false);
    EXPECT_TRUE(tb.IsButtonEnabled(kCmdSave));
    EXPECT_FALSE(tb.IsButtonChecked(kCmdBold));
    // Without "disable if no handler" nothing enables or disables the unhandled one.
    EXPECT_FALSE(tb.IsButtonEnabled(kCmdNoHandler));

    // A hidden bar is not updated.
    const int before = frame.updates;
    // The counter rises only in the save button's update handler, so an equal count afterwards
    // shows that the pass did not reach the hidden bar.
    tb.ShowWindow(SW_HIDE);
    FrameSendIdleUpdate(&frame, true);
    EXPECT_EQ(frame.updates, before);
}

TEST_F(BarsToolBarTest, TipTexts) {
    // The tip is the part of the string after the line break: "Open a file\nOpen" gives "Open",
    // while "Bold text" has no break and gives nothing.
    EXPECT_EQ(tb.GetTipText(kCmdOpen), "Open");
    EXPECT_EQ(tb.GetTipText(kCmdBold), "");  // no tip line
    EXPECT_EQ(tb.GetTipText(4321), "");      // no string
    // A long tip is cut to 79 bytes without splitting a double-byte character.
    std::string longTip = "x";
    // One single byte and 60 pairs make 121 bytes. The pairs start at odd offsets, so 79 bytes
    // hold the x and 39 whole characters, while an 80th byte would be half of the next one.
    for (int i = 0; i < 60; ++i) longTip += "\xD6\xD0";  // GBK "中"
    // The module is one static object for the whole process, so this string stays in it for tests
    // that run later.
    TestModule()->AddString(kCmdRight, "p\n" + longTip);
    const std::string cut = tb.GetTipText(kCmdRight);
    EXPECT_EQ(cut.size(), 79u);
    EXPECT_EQ(cut, longTip.substr(0, 79));

    // The frame's need-text answer wins over the resource.
    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner, 10, 10, 300, 100));
    // Answers only the request for tip text; nullopt leaves every other message unanswered by the
    // probe.
    owner.answer = [](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NOTIFY) return std::nullopt;
        auto* info = ui::UnpackPtr<NMTTDISPINFOA>(l);
        // Just the common header is read until the code is known, since other notifications carry
        // other structures behind it.
        if (info->hdr.code != TTN_NEEDTEXTA) return std::nullopt;
        std::strcpy(info->szText, "From owner");
        return 1;
    };
    ToolBar other;
    ASSERT_TRUE(other.Create(&owner));
    const UINT ids[] = {kCmdOpen};
    other.SetButtons(ids, 1);
    // The resource has "Open" for this command, so the result can only come from the owner's
    // answer.
    EXPECT_EQ(other.GetTipText(kCmdOpen), "From owner");
}

TEST_F(BarsToolBarTest, HoverShowsTheTipWindow) {
    ui::test::MouseMove(tb.m_hWnd, Center(1));
    // The hot item is waited for first. The tip appears separately and later, which is why the
    // next wait has its own limit.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return tb.GetHotItem() == 1; }));
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] {
            // The tip is a top-level window of its own, so it is found by its text among all
            // visible ones. "Save" is the tip part of the string of button 1.
            for (HWND h : GetTopLevelWindows()) {
                if (IsWindowVisible(h) && GetWindowText(h) == "Save") return true;
            }
            return false;
        },
        3000));
    ui::test::MouseLeave(tb.m_hWnd);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(tb.GetHotItem(), -1);
}

TEST_F(BarsToolBarTest, HotCheckedAndDisabledLooks) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // Reads one pixel at an offset from the button's top left corner. It pumps first, so that
    // painting caused by the last state change is done before the surface is read.
    auto pixel = [&](int index, int dx, int dy) {
        ui::test::PumpUntilIdle();
        Rect r;
        tb.GetItemRect(index, &r);
        return ui::test::SurfacePixel(tb.m_hWnd, r.left + dx, r.top + dy);
    };
    // A flat button shows no edge until the mouse is over it.
    EXPECT_EQ(pixel(0, 0, 0), face);
    // Its image is drawn with the strip's grey background left out.
    const Point img(3 + (23 - 16) / 2, 3 + (22 - 15) / 2);  // the image's coloured square
    // Integer division puts the image at (3, 3) in the 23x22 button, and its square starts at (3,
    // 3) in the image. So img is (6, 6), the first red pixel.
    EXPECT_EQ(pixel(0, img.x, img.y), RGB(255, 0, 0));
    // Two pixels back is (4, 4), which is pixel (1, 1) of the image and still in the grey border
    // round the square.
    EXPECT_EQ(pixel(0, img.x - 2, img.y - 2), face);
    ui::test::MouseMove(tb.m_hWnd, Center(0));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return tb.GetHotItem() == 0; }));
    // The raised edge is light at the top left and dark at the bottom right; the checked button
    // below has the dark colour at the top left instead.
    EXPECT_EQ(pixel(0, 0, 0), hilite);
    Rect r;
    tb.GetItemRect(0, &r);
    EXPECT_EQ(pixel(0, r.Width() - 1, r.Height() - 1), shadow);
    // Checked: sunken, the image moved by one pixel.
    tb.CheckButton(kCmdBold, true);
    EXPECT_EQ(pixel(3, 0, 0), shadow);
    // Button 3 shows image 2, as the separator takes none, and that image has the blue square.
    EXPECT_EQ(pixel(3, img.x + 1, img.y + 1), RGB(0, 0, 255));
    // Disabled: the image loses its colour.
    tb.EnableButton(kCmdSave, false);
    EXPECT_NE(pixel(1, img.x + 2, img.y + 2), RGB(0, 160, 0));
}

TEST_F(BarsToolBarTest, TextModesChangeTheButtonSize) {
    // Measured before any text is set, as the reference for the modes below that show no text.
    const Size noText = tb.CalcFixedLayout(false, true);
    tb.SetButtonText(0, "Open");
    tb.SetButtonText(1, "A much longer label");
    // Texts show once set (below the images), as the default mode is labels.
    const Size labels = tb.CalcFixedLayout(false, true);
    tb.SetTextMode(ToolBarTextMode::None);
    const Size plain = tb.CalcFixedLayout(false, true);
    EXPECT_EQ(plain, noText);
    EXPECT_GT(labels.cy, plain.cy);
    EXPECT_GT(labels.cx, plain.cx);
    // A list-style bar shows them beside the images.
    tb.SetTextMode(ToolBarTextMode::Labels);
    tb.SetCtrlStyle(TBSTYLE_FLAT | TBSTYLE_LIST);
    const Size list = tb.CalcFixedLayout(false, true);
    // Beside the image a text adds no height, but its width comes on top of the image's width, so
    // the bar is wider than with labels below.
    EXPECT_EQ(list.cy, plain.cy);
    EXPECT_GT(list.cx, labels.cx);
    tb.SetCtrlStyle(TBSTYLE_FLAT);
    tb.SetTextMode(ToolBarTextMode::SelectiveRight);
    EXPECT_EQ(tb.CalcFixedLayout(false, true), plain);  // no button asks for its text
    UINT id, style;
    int image;
    tb.GetButtonInfo(1, id, style, image);
    // The flag is added to the style just read. Button 0 has a text as well but lacks the flag, so
    // only button 1 grows.
    tb.SetButtonInfo(1, id, style | BTNS_SHOWTEXT, image);
    const Size right = tb.CalcFixedLayout(false, true);
    EXPECT_EQ(right.cy, plain.cy);
    EXPECT_GT(right.cx, plain.cx);
}

// A parent that answers the customise queries.
class CustomizeParent : public Window {
  public:
    bool allowInsert = true;
    bool allowDelete = true;
    // Every notification code in order of arrival, so that a test can check whole sequences.
    std::vector<int> codes;
    std::vector<std::pair<UINT, const char*>> available{{kCmdOpen, "Open"}, {kCmdLeft, "Left"}};
    // Notifications are answered here, before the base class sees them; all other messages pass on
    // to it.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_NOTIFY) {
            auto* nm = ui::UnpackPtr<NMTOOLBARA>(l);
            codes.push_back(nm->hdr.code);
            switch (nm->hdr.code) {
                case TBN_QUERYINSERT:
                    return allowInsert;
                case TBN_QUERYDELETE:
                    return allowDelete;
                case TBN_GETBUTTONINFOA:
                    // Zero says there is no button at this index, which ends the bar's
                    // enumeration: indexes 0 and 1 give buttons, index 2 gives none.
                    if (nm->iItem < 0 || nm->iItem >= int(available.size())) return 0;
                    nm->tbButton.idCommand = int(available[std::size_t(nm->iItem)].first);
                    nm->tbButton.iBitmap = nm->iItem;
                    std::strncpy(nm->pszText, available[std::size_t(nm->iItem)].second,
                                 std::size_t(nm->cchText) - 1);
                    return 1;
                default:
                    return 0;
            }
        }
        return Window::WindowProc(m, w, l);
    }
};

TEST_F(BarsToolBarTest, CustomiseQueriesTheParent) {
    CustomizeParent parent;
    ASSERT_TRUE(wintest::MakeTop(parent, 10, 10, 300, 100));
    ToolBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    ASSERT_TRUE(bar.LoadToolBar(kStrip));

    // The list is what the parent offers, not what the bar lacks: open is in it although the bar
    // already has that button.
    const auto avail = bar.GetAvailableButtons();
    ASSERT_EQ(avail.size(), 2u);
    EXPECT_EQ(avail[1].first.idCommand, int(kCmdLeft));
    EXPECT_EQ(avail[1].second, "Left");

    TBBUTTON add = avail[1].first;
    // The row is now open, left, save, separator, bold, no-handler: six entries.
    EXPECT_TRUE(bar.CustomizeInsert(1, add));
    EXPECT_EQ(bar.GetItemID(1), kCmdLeft);
    EXPECT_EQ(parent.codes.back(), TBN_TOOLBARCHANGE);
    parent.allowInsert = false;
    EXPECT_FALSE(bar.CustomizeInsert(0, add));
    parent.allowDelete = false;
    EXPECT_FALSE(bar.CustomizeDelete(0));
    // Still six, so neither of the two refused calls changed the row.
    EXPECT_EQ(bar.GetButtonCount(), 6);
    parent.allowDelete = true;
    EXPECT_TRUE(bar.CustomizeDelete(0));
    EXPECT_EQ(bar.GetItemID(0), kCmdLeft);
    // A move needs both permissions, as it takes the button out and puts it in again.
    EXPECT_FALSE(bar.CustomizeMove(0, 3));  // inserting still refused
    parent.allowInsert = true;
    // The target index counts after the removal: from left, save, separator, bold, no-handler the
    // row becomes save, separator, bold, left, no-handler.
    EXPECT_TRUE(bar.CustomizeMove(0, 3));
    EXPECT_EQ(bar.GetItemID(3), kCmdLeft);

    // The customise run: begin, the window, end.
    parent.codes.clear();
    bool ran = false;
    // The runner stands in for the customise window. It holds references to locals of this test
    // and is set for the class, not for one bar, so it must be cleared before the test ends.
    ToolBar::SetCustomizeRunner([&](ToolBar* t) {
        ran = t == &bar;
        t->CustomizeReset();
    });
    bar.Customize();
    ToolBar::SetCustomizeRunner(nullptr);
    EXPECT_TRUE(ran);
    // The outer two codes come from Customize itself, before and after the runner; the inner two
    // come from CustomizeReset.
    EXPECT_EQ(parent.codes,
              (std::vector<int>{TBN_BEGINADJUST, TBN_RESET, TBN_TOOLBARCHANGE, TBN_ENDADJUST}));
}

TEST_F(BarsToolBarTest, StateRoundTripThroughTheRegistry) {
    const std::string key = "Software\\BarsTest\\CtrlDemo";
    tb.SetButtonText(0, "\xB4\xF2\xBF\xAA");  // GBK "打开"
    tb.CheckButton(kCmdBold, true);
    ASSERT_TRUE(tb.SaveState(key, "Standard Tool Bar"));
    // The second call removes save, which has moved to index 0. With two buttons gone, the five
    // found later must come from the stored state.
    tb.DeleteButton(0);
    tb.DeleteButton(0);
    EXPECT_EQ(tb.GetButtonCount(), 3);
    ASSERT_TRUE(tb.RestoreState(key, "Standard Tool Bar"));
    ASSERT_EQ(tb.GetButtonCount(), 5);
    EXPECT_EQ(tb.GetItemID(0), kCmdOpen);
    EXPECT_EQ(tb.GetButtonText(0), "\xB4\xF2\xBF\xAA");
    EXPECT_TRUE(tb.IsButtonChecked(kCmdBold));
    EXPECT_FALSE(tb.RestoreState(key, "Missing value"));
}

TEST_F(BarsToolBarTest, DamagedStateIsIgnored) {
    const std::string good = tb.SerializeState();
    base::RegistryKey k(base::RegistryRoot::kCurrentUser, "Software\\BarsTest\\Damaged");
    ASSERT_TRUE(k.Create());
    std::string badImage = good;
    // The strip has four images, so the valid indexes are 0 to 3.
    badImage[8] = char(40);  // first button's image index beyond the strip
    std::string hugeCount = good;
    // The count follows the four magic bytes. These values claim far more buttons than the data
    // holds.
    hugeCount[4] = hugeCount[5] = hugeCount[6] = char(0xFF);
    std::string badId = good;
    badId[12] = badId[13] = badId[14] = badId[15] = 0;  // command id 0 on a button
    // The length must match exactly: one byte missing and one byte too many are both refused.
    const std::vector<std::string> damaged = {"",
                                              good.substr(0, 3),
                                              "XXXX" + good.substr(4),
                                              good.substr(0, good.size() - 1),
                                              good + "x",
                                              badImage,
                                              hugeCount,
                                              badId};
    // The bar now differs from the saved state, so a refused restore that still changed the
    // buttons would show in the count of 4.
    ASSERT_TRUE(tb.DeleteButton(4));
    for (const std::string& bytes : damaged) {
        ASSERT_TRUE(k.SetBinary("State", bytes.data(), bytes.size()));
        EXPECT_FALSE(tb.RestoreState("Software\\BarsTest\\Damaged", "State"));
        EXPECT_EQ(tb.GetButtonCount(), 4);
    }
    // The value is not binary at all.
    ASSERT_TRUE(k.SetDword("State", 7));
    EXPECT_FALSE(tb.RestoreState("Software\\BarsTest\\Damaged", "State"));
    EXPECT_EQ(tb.GetButtonCount(), 4);
    // The undamaged bytes are still accepted, so the refusals above were due to the damage.
    EXPECT_TRUE(tb.DeserializeState(good));
    EXPECT_EQ(tb.GetButtonCount(), 5);
}

TEST_F(BarsToolBarTest, DoubleClickFloatsAndDocksADockableBar) {
    // Both sides have to allow docking before the bar is docked: the frame first, then the bar.
    FrameEnableDocking(&frame, CBRS_ALIGN_ANY);
    tb.EnableDocking(CBRS_ALIGN_ANY);
    FrameDockControlBar(&frame, &tb, kDockBarTop);
    Rect r;
    tb.GetClientRect(&r);
    const Point gap(r.right - 3, r.bottom / 2);
    // The double-click must miss the buttons, so the point is first checked to be in the gap.
    ASSERT_EQ(tb.HitTest(gap), -1);
    ui::test::DoubleClick(tb.m_hWnd, gap);
    ui::test::PumpUntilIdle();
    EXPECT_TRUE(tb.IsFloating());
    ASSERT_NE(tb.GetFloatingFrame(), nullptr);
    // Buttons still command the frame while floating.
    ClickButton(0);
    EXPECT_EQ(frame.commands, std::vector<UINT>{kCmdOpen});
    // Sent straight to the bar's window, because gap was measured on the docked bar and need not
    // lie inside the floating one.
    tb.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(gap.x, gap.y));
    EXPECT_FALSE(tb.IsFloating());
    EXPECT_EQ(tb.GetParent(), &frame);
}

}  // namespace
}  // namespace barstest
