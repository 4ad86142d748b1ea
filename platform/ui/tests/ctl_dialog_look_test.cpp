// Real controls in a dialog made from a template: what they cover and how their text shows.
#include <QComboBox>
#include <QImage>
#include <QPixmap>

#include "ctl_test_util.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/system.h"

namespace ctltest {
namespace {

constexpr int kList = 201, kDrop = 202, kSimple = 203, kEdit = 204, kLabel = 205;

DialogTemplate LookTemplate() {
    DialogTemplate t;
    t.id = 7300;
    t.style = kDialogStyle | WS_VISIBLE;
    t.cx = 240;
    t.cy = 120;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        LText("伦敦金价格AB12", kLabel, 7, 7, 80, 8),
        ComboBoxItem(kList, 7, 20, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL),
        EditText(kEdit, 7, 38, 100, 12),
        ComboBoxItem(kDrop, 120, 20, 100, 80, CBS_DROPDOWN | WS_VSCROLL),
        ComboBoxItem(kSimple, 120, 50, 100, 50, CBS_SIMPLE),
    };
    return t;
}

class LookTest : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(LookTemplate()));
        dlg.ShowWindow(SW_SHOW);
        Pump();
    }
    HWND Item(int id) const { return GetDlgItem(dlg.m_hWnd, id); }
    // An item's rectangle in the dialog's client coordinates.
    Rect ItemRect(int id) const {
        Rect r;
        GetWindowRect(Item(id), &r);
        dlg.ScreenToClient(&r);
        return r;
    }
    int Units(int cy) const {
        Rect r(0, 0, 0, cy);
        MapDialogRect(dlg.m_hWnd, &r);
        return r.Height();
    }

    Dialog dlg;
};

TEST_F(LookTest, DropDownCombosShowOnlyTheirFieldAndOpenToTheTemplateHeight) {
    const Rect list = ItemRect(kList), drop = ItemRect(kDrop), edit = ItemRect(kEdit);
    EXPECT_LE(list.bottom, edit.top);  // the edit below stays uncovered
    EXPECT_EQ(list.Height(), drop.Height());
    EXPECT_GE(list.Height(), Units(12));
    EXPECT_LT(list.Height(), Units(20));
    EXPECT_EQ(list.Height(), SendMessage(Item(kList), CB_GETITEMHEIGHT, WPARAM(-1), 0) + 6);
    Rect open;
    SendMessage(Item(kList), CB_GETDROPPEDCONTROLRECT, 0, ui::PackPtr(&open));
    EXPECT_EQ(open.Height(), Units(60));
    // The simple form shows its list all the time: it keeps the whole height.
    EXPECT_EQ(ItemRect(kSimple).Height(), Units(50));

    // A later size also asks for the open list only; the field keeps its height.
    auto* qc = qobject_cast<QComboBox*>(Widget(Item(kList)));
    ASSERT_NE(qc, nullptr);
    EXPECT_EQ(qc->width(), list.Width());  // WS_VSCROLL is the list's, not the field's
    EXPECT_EQ(qc->height(), list.Height());
    const int rowsBefore = qc->maxVisibleItems();
    EXPECT_GE(rowsBefore, 1);
    MoveWindow(Item(kList), list.left, list.top, 150, 300, true);
    EXPECT_EQ(ItemRect(kList).Height(), list.Height());
    EXPECT_EQ(ItemRect(kList).Width(), 150);
    SendMessage(Item(kList), CB_GETDROPPEDCONTROLRECT, 0, ui::PackPtr(&open));
    EXPECT_EQ(open.Height(), 300);
    EXPECT_GT(qc->maxVisibleItems(), rowsBefore);
    // A move that gives the closed height keeps the list's height.
    MoveWindow(Item(kList), list.left, list.top, 150, list.Height(), true);
    SendMessage(Item(kList), CB_GETDROPPEDCONTROLRECT, 0, ui::PackPtr(&open));
    EXPECT_EQ(open.Height(), 300);
}

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    bool Any() const { return right >= 0; }
    void Add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

bool IsInk(COLORREF c, COLORREF back) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    return d(GetRValue(c), GetRValue(back)) + d(GetGValue(c), GetGValue(back)) +
               d(GetBValue(c), GetBValue(back)) >
           96;
}

TEST_F(LookTest, EightUnitLabelShowsWholeGlyphsFromItsTop) {
    const Rect label = ItemRect(kLabel);
    ASSERT_EQ(label.Height(), Units(8));
    // The label's text is drawn by its hosted widget: its own picture is what shows.
    QWidget* w = Widget(Item(kLabel));
    ASSERT_NE(w, nullptr);
    const QImage img = w->grab().toImage();
    ASSERT_EQ(img.height(), label.Height());
    const auto at = [&](int x, int y) {
        const QRgb v = img.pixel(x, y);
        return RGB(qRed(v), qGreen(v), qBlue(v));
    };
    const COLORREF back = at(img.width() - 1, img.height() - 1);  // the text ends well before
    Ink shown;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsInk(at(x, y), back)) shown.Add(x, y);
    ASSERT_TRUE(shown.Any());

    // The same text drawn from the top of a roomy rectangle with the dialog's font.
    const HFONT font = HFONT(SendMessage(Item(kLabel), WM_GETFONT, 0, 0));
    ASSERT_NE(font, HFONT(0));
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    Bitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, label.Width(), 60);
    const HGDIOBJ oldBmp = dc.SelectObject(bmp);
    const HGDIOBJ oldFont = dc.SelectObject(font);
    dc.FillSolidRect(0, 0, label.Width(), 60, RGB(255, 255, 255));
    dc.SetTextColor(0);
    dc.SetBkMode(TRANSPARENT);
    Rect room(0, 0, label.Width(), 60);
    dc.DrawText("伦敦金价格AB12", &room, DT_LEFT | DT_TOP | DT_WORDBREAK);
    Ink drawn;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < label.Width(); ++x)
            if (IsInk(dc.GetPixel(x, y), RGB(255, 255, 255))) drawn.Add(x, y);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBmp);
    ASSERT_TRUE(drawn.Any());
    EXPECT_LT(drawn.bottom, label.Height());  // the font's glyphs fit the 8-unit row

    // Nothing lost at the bottom, and placed from the top as the device context places it.
    EXPECT_NEAR(shown.top, drawn.top, 1);
    EXPECT_NEAR(shown.bottom, drawn.bottom, 1);
    EXPECT_NEAR(shown.left, drawn.left, 1);
}

// A dialog that colours itself and answers its statics with a brush of that colour.
class TintedDialog : public Dialog {
  public:
    static constexpr COLORREF kTint = RGB(0xE8, 0xF0, 0xFA);
    TintedDialog() { brush.CreateSolidBrush(kTint); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_CTLCOLORDLG || m == WM_CTLCOLORSTATIC) {
            if (auto* dc = UnpackPtr<DC>(w)) dc->SetBkColor(kTint);
            return LRESULT(brush.GetSafeHandle());
        }
        return Dialog::WindowProc(m, w, l);
    }
    Brush brush;
};

TEST_F(CtlTest, StaticsShowTheBrushTheirDialogAnswersAsOnTheScreen) {
    DialogTemplate t = LookTemplate();
    t.items = {LText("标签", kLabel, 7, 7, 80, 8)};
    TintedDialog tinted;
    ASSERT_TRUE(tinted.CreateIndirect(t));
    tinted.ShowWindow(SW_SHOW);
    Pump();
    // The screen shows the static's own window with the hosted widget over it: its picture,
    // children included, away from the text.
    QWidget* label = Widget(GetDlgItem(tinted.m_hWnd, kLabel));
    ASSERT_TRUE(label && label->parentWidget());
    const QImage img = label->parentWidget()->grab().toImage();
    ASSERT_GT(img.width(), 20);
    const QRgb v = img.pixel(img.width() - 2, img.height() - 2);
    EXPECT_EQ(RGB(qRed(v), qGreen(v), qBlue(v)), TintedDialog::kTint);
    tinted.DestroyWindow();
}

}  // namespace
}  // namespace ctltest
