// Pictures of windows show their controls: the toolkit widgets of edits, buttons, labels and
// list boxes appear at their places, in z-order, and hidden ones do not.
#include <cstdlib>

#include "ctl_test_util.h"
#include "ui/dialog.h"
#include "ui/system.h"

namespace ctltest {
namespace {

constexpr int kLabel = 301, kEdit = 302, kOk = 303, kList = 304, kHidden = 305, kCancel = 306,
              kCombo = 307, kCheck = 308;

DialogTemplate OrderTemplate() {
    DialogTemplate t;
    t.id = 7310;
    t.caption = "委托下单";
    t.style = kDialogStyle | WS_VISIBLE;
    t.cx = 220;
    t.cy = 130;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        LText("合约代码：", kLabel, 7, 9, 50, 8),
        EditText(kEdit, 60, 7, 80, 12),
        ListBoxItem(kList, 7, 26, 133, 60, WS_VSCROLL),
        DefPushButton("确定", kOk, 150, 7, 60, 14),
        PushButton("取消", kCancel, 150, 25, 60, 14),
        ComboBoxItem(kCombo, 150, 45, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL),
        AutoCheckBox("市价成交", kCheck, 150, 64, 60, 10),
        // Hidden: a picture with it would show an edit's white field over the dialog's face.
        EditText(kHidden, 150, 90, 60, 14, 0, WS_VISIBLE),
    };
    return t;
}

class RenderTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(OrderTemplate()));
        dlg.SetDlgItemText(kEdit, "Au(T+D)");
        dlg.SendDlgItemMessage(kList, LB_ADDSTRING, 0, LPARAM("黄金延期"));
        dlg.SendDlgItemMessage(kList, LB_ADDSTRING, 0, LPARAM("白银延期"));
        dlg.SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, LPARAM("限价"));
        dlg.SendDlgItemMessage(kCombo, CB_SETCURSEL, 0, 0);
        dlg.ShowWindow(SW_SHOW);
        Pump();
        picture = test::RenderWindow(dlg.m_hWnd);
    }
    Rect ItemRect(int id) const {
        Rect r;
        GetWindowRect(GetDlgItem(dlg.m_hWnd, id), &r);
        dlg.ScreenToClient(&r);
        return r;
    }
    // Pixels of the rectangle (inset by `inset`) that are `c`, and that are dark (text).
    int CountOf(const Rect& r, COLORREF c, int inset = 0) const {
        int n = 0;
        for (int y = r.top + inset; y < r.bottom - inset; ++y)
            for (int x = r.left + inset; x < r.right - inset; ++x) n += picture.Pixel(x, y) == c;
        return n;
    }
    int DarkIn(const Rect& r, int inset = 0) const {
        int n = 0;
        for (int y = r.top + inset; y < r.bottom - inset; ++y)
            for (int x = r.left + inset; x < r.right - inset; ++x) {
                const COLORREF c = picture.Pixel(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
            }
        return n;
    }

    Dialog dlg;
    test::Image picture;
};

// Fails when the picture holds only the dialog's own image: every control then shows as the
// dialog's face colour without a stroke of text.
TEST_F(RenderTest, ControlsShowTheirFieldsAndTexts) {
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF white = RGB(255, 255, 255);
    for (int id : {kLabel, kOk, kCancel, kCombo, kCheck}) {
        EXPECT_GT(DarkIn(ItemRect(id)), 20) << "no text on control " << id;
    }
    // Edit and list box: a white field inside their border, with their texts in it.
    for (int id : {kEdit, kList}) {
        const Rect r = ItemRect(id);
        EXPECT_GT(CountOf(r, white, 3), r.Width() * r.Height() / 3) << "no field on " << id;
        EXPECT_GT(DarkIn(r, 2), 40) << "no text in " << id;  // inside the border
    }
    // The hidden edit leaves the dialog's face alone.
    const Rect hidden = ItemRect(kHidden);
    EXPECT_EQ(CountOf(hidden, face), hidden.Width() * hidden.Height());
}

TEST_F(RenderTest, OverlappingControlsShowInZOrder) {
    // Move the cancel button over the edit; first the button on top, then the edit.
    const Rect edit = ItemRect(kEdit);
    HWND cancel = GetDlgItem(dlg.m_hWnd, kCancel);
    HWND editH = GetDlgItem(dlg.m_hWnd, kEdit);
    SetWindowPos(cancel, HWND_TOP, edit.left + edit.Width() / 2, edit.top, edit.Width(),
                 edit.Height(), 0);
    Pump();
    const Point probe(edit.right - 4, edit.top + edit.Height() / 2);
    picture = test::RenderWindow(dlg.m_hWnd);
    EXPECT_NE(picture.Pixel(probe.x, probe.y), RGB(255, 255, 255));  // the button's face
    SetWindowPos(editH, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    picture = test::RenderWindow(dlg.m_hWnd);
    EXPECT_EQ(picture.Pixel(probe.x, probe.y), RGB(255, 255, 255));  // the edit's field
}

// Not a check: RENDER_CONTROLS_PNG=<path> writes the dialog's picture.
TEST_F(RenderTest, WritesThePicture) {
    const char* path = std::getenv("RENDER_CONTROLS_PNG");
    if (!path) GTEST_SKIP() << "set RENDER_CONTROLS_PNG to write the picture";
    ASSERT_TRUE(test::SavePng(picture, path));
}

}  // namespace
}  // namespace ctltest
