// The members of Window that reach a window's controls, its scroll bars and its DC, on a plain
// parent (not a dialog), and the dialog-header helpers not hiding the control classes.
#include "ctl_test_util.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/gdi.h"

namespace ctltest {
namespace {

using MembersTest = CtlTest;

// The controls sit on a parent that is no dialog, and each call reaches its control through the id
// given to Make, here 101 to 103. An id without a control, such as 999, must give an empty result
// rather than fail.
TEST_F(MembersTest, ItemTextsNumbersAndChecksOfAPlainParent) {
    Make(WC_EDIT, ES_AUTOHSCROLL, Rect(10, 10, 150, 32), "", 101);
    Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, Rect(10, 40, 150, 60), "买入", 102);
    Make(WC_BUTTON, BS_AUTORADIOBUTTON, Rect(10, 60, 150, 80), "卖出", 103);

    parent.SetDlgItemText(101, "黄金T+D");
    EXPECT_EQ(parent.GetDlgItemText(101), "黄金T+D");
    std::string text;
    // The length counts bytes, not characters: two Chinese characters of 2 bytes each plus the
    // three of "T+D" make 7.
    EXPECT_EQ(parent.GetDlgItemText(101, text), 7);  // GBK bytes
    EXPECT_EQ(text, "黄金T+D");
    EXPECT_EQ(parent.SendDlgItemMessage(101, WM_GETTEXTLENGTH), 7);
    EXPECT_EQ(parent.GetDlgItemText(999), "");  // no such control
    EXPECT_EQ(parent.SendDlgItemMessage(999, WM_GETTEXTLENGTH), 0);

    // UINT(-42) wraps to 4294967254. The signed flag turns it back into -42 on writing, and the
    // read must pass the same flag to accept the minus sign.
    parent.SetDlgItemInt(101, UINT(-42), true);
    bool ok = false;
    EXPECT_EQ(int(parent.GetDlgItemInt(101, &ok, true)), -42);
    EXPECT_TRUE(ok);

    EXPECT_EQ(parent.GetCheckedRadioButton(102, 103), 0);
    parent.CheckRadioButton(102, 103, 103);
    EXPECT_EQ(parent.IsDlgButtonChecked(103), 1u);
    EXPECT_EQ(parent.IsDlgButtonChecked(102), 0u);
    EXPECT_EQ(parent.GetCheckedRadioButton(102, 103), 103);
    // Clearing 103 does not tick 102 in its place, so the range query falls back to 0, its answer
    // for "none checked".
    parent.CheckDlgButton(103, 0);
    EXPECT_EQ(parent.GetCheckedRadioButton(102, 103), 0);
}

TEST_F(MembersTest, ScrollBarsOfTheWindowAndOfAScrollBarControl) {
    Window pane;
    ASSERT_TRUE(pane.Create(nullptr, "", WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                            Rect(10, 10, 200, 200), &parent, 110));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 50;
    EXPECT_TRUE(pane.SetScrollInfo(SB_VERT, &si));
    EXPECT_EQ(pane.GetScrollPos(SB_VERT), 50);
    // With range 0 to 99 and a page of 10, the last position is 99 - 10 + 1 = 90, where the page
    // still ends on 99.
    EXPECT_EQ(pane.SetScrollPos(SB_VERT, 500), 50);  // answers the previous position
    EXPECT_EQ(pane.GetScrollPos(SB_VERT), 90);       // clamped to max - page + 1
    SCROLLINFO back;
    ASSERT_TRUE(pane.GetScrollInfo(SB_VERT, &back, SIF_RANGE | SIF_PAGE));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    int lo = -1, hi = -1;
    pane.SetScrollRange(SB_HORZ, 5, 25);
    pane.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 25);
    // No position was set for this bar, so the new range itself has to pull it up to the minimum,
    // 5.
    EXPECT_EQ(pane.GetScrollPos(SB_HORZ), 5);

    // SB_CTL reaches a scroll-bar control through the same members.
    Window* bar =
        Window::FromHandle(Make(WC_SCROLLBAR, SBS_HORZ, Rect(10, 250, 200, 266), "", 111));
    ASSERT_NE(bar, nullptr);
    // si still holds the range 0 to 99 and the page of 10 from above, so 30 is within reach and is
    // not clamped.
    si.nPos = 30;
    EXPECT_TRUE(bar->SetScrollInfo(SB_CTL, &si));
    EXPECT_EQ(bar->GetScrollPos(SB_CTL), 30);

    EXPECT_FALSE(Window().SetScrollInfo(SB_VERT, &si));  // no window
}

TEST_F(MembersTest, GetDcDrawsIntoTheClientArea) {
    Window pane;
    ASSERT_TRUE(pane.Create(nullptr, "", WS_VISIBLE, Rect(10, 10, 110, 110), &parent, 120));
    // Messages left over from creation are delivered before drawing, so that a late first paint
    // cannot cover the fill.
    Pump();
    DC* dc = pane.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(Rect(5, 5, 20, 20), RGB(200, 10, 30));
    EXPECT_EQ(pane.ReleaseDC(dc), 1);
    Pump();
    EXPECT_EQ(test::SurfacePixel(pane.m_hWnd, 10, 10), RGB(200, 10, 30));

    // A window that was never created gives null, not the DC of the whole screen that GetDC gives
    // for a null handle in Win32.
    Window dead;
    EXPECT_EQ(dead.GetDC(), nullptr);
}

// With the dialog header included the control classes stay usable by their plain names.
TEST_F(MembersTest, ComboBoxAndListBoxClassesBesideTheTemplateHelpers) {
    // Much of this test happens at compile time: a function of the same name in the dialog header
    // would hide the class, and these declarations would no longer compile.
    ui::ComboBox combo;
    ui::ListBox list;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, Rect(10, 10, 150, 200), &parent, 130));
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER, Rect(160, 10, 300, 120), &parent, 131));
    combo.AddString("白银");
    list.AddString("黄金");
    EXPECT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(list.GetCount(), 1);
    const DialogItemTemplate c = ComboBoxItem(1, 0, 0, 50, 60, CBS_DROPDOWNLIST);
    const DialogItemTemplate l = ListBoxItem(2, 0, 0, 50, 60);
    EXPECT_EQ(c.className, "ComboBox");
    EXPECT_EQ(l.className, "ListBox");
}

}  // namespace
}  // namespace ctltest
