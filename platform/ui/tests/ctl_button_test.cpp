// Buttons and statics: the notifications and check states that clicks, keys and messages cause,
// automatic radio groups, owner-drawn buttons, subclassing, colours from the parent.
#include <QAbstractButton>
#include <QLabel>

#include "ctl_test_util.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/message_map.h"
#include "ui/system.h"

namespace ctltest {
namespace {

// Each test makes real controls under a parent window that records what it is told, drives them
// with simulated mouse, keys or messages, and compares the notifications, check states and pixels
// with what Windows gives. Input is followed by Pump, so queued messages are handled before
// anything is checked. Where a test needs the parent to take part, by painting or choosing
// colours, it installs a handler in parent.onMessage, which returns an empty optional for messages
// it leaves alone.
class ButtonTest : public CtlTest {};

enum class Act { Click, BmClick, Space, DoubleClick };

// One row of the table: the action is repeated times times on a fresh button, and codes lists the
// notifications of all repetitions together, in order.
struct ButtonCase {
    const char* name;
    std::uint32_t style;
    Act act;
    int times;
    // The value BM_GETCHECK gives at the end: 0 clear, 1 checked, 2 the third state.
    int checkAfter;
    std::vector<int> codes;
};

TEST_F(ButtonTest, ActionsGiveTheNotificationsAndChecksOfWindows) {
    // The automatic styles change their own state, while the plain ones just notify and stay at 0.
    // A three-state button goes 0, 1, 2, 0, so two clicks end at 2 and three are back at 0.
    const std::vector<ButtonCase> cases = {
        {"push click", BS_PUSHBUTTON, Act::Click, 1, 0, {BN_CLICKED}},
        {"default push by BM_CLICK", BS_DEFPUSHBUTTON, Act::BmClick, 1, 0, {BN_CLICKED}},
        {"push by space", BS_PUSHBUTTON, Act::Space, 1, 0, {BN_CLICKED}},
        {"auto check once", BS_AUTOCHECKBOX, Act::Click, 1, 1, {BN_CLICKED}},
        {"auto check twice", BS_AUTOCHECKBOX, Act::Click, 2, 0, {BN_CLICKED, BN_CLICKED}},
        {"auto check by BM_CLICK", BS_AUTOCHECKBOX, Act::BmClick, 1, 1, {BN_CLICKED}},
        {"plain check stays", BS_CHECKBOX, Act::Click, 1, 0, {BN_CLICKED}},
        {"auto three-state cycles", BS_AUTO3STATE, Act::Click, 2, 2, {BN_CLICKED, BN_CLICKED}},
        {"auto three-state wraps",
         BS_AUTO3STATE,
         Act::Click,
         3,
         0,
         {BN_CLICKED, BN_CLICKED, BN_CLICKED}},
        {"plain three-state stays", BS_3STATE, Act::Click, 1, 0, {BN_CLICKED}},
        {"plain radio stays", BS_RADIOBUTTON, Act::Click, 1, 0, {BN_CLICKED}},
        {"auto radio checks", BS_AUTORADIOBUTTON, Act::Click, 1, 1, {BN_CLICKED}},
        {"radio double click",
         BS_AUTORADIOBUTTON,
         Act::DoubleClick,
         1,
         1,
         {BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row uses the same parent and the same id, so the notes of the row before must go
        // first.
        parent.notes.clear();
        HWND b = Make(WC_BUTTON, c.style | WS_TABSTOP, Rect(10, 10, 110, 40), "按钮", 1001);
        ASSERT_NE(b, 0u);
        for (int i = 0; i < c.times; ++i) {
            switch (c.act) {
                case Act::Click:
                    test::Click(b, Point(20, 15));
                    break;
                case Act::BmClick:
                    SendMessage(b, BM_CLICK, 0, 0);
                    break;
                case Act::Space:
                    // The key goes to the window with the focus, so the button needs it before the
                    // space is pressed.
                    SetFocus(b);
                    test::KeyPress(VK_SPACE);
                    break;
                case Act::DoubleClick:
                    // A double click reaches a window as press, release, double press and release.
                    // The last release is sent separately here and accounts for the second
                    // BN_CLICKED after BN_DOUBLECLICKED.
                    test::Click(b, Point(20, 15));
                    test::DoubleClick(b, Point(20, 15));
                    test::MouseUp(b, Point(20, 15));
                    break;
            }
            Pump();
        }
        EXPECT_EQ(parent.Codes(), c.codes);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfter);
        for (const Note& n : parent.notes) {
            EXPECT_EQ(n.id, 1001);
            EXPECT_EQ(n.from, b);
        }
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, AutoRadioClearsOnlyItsOwnGroup) {
    // WS_GROUP starts a group that runs until the next control with that style, so A, B and C
    // belong together and D stands alone. Clicking C must clear A and leave D checked.
    HWND a = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, Rect(10, 10, 100, 30), "A", 1);
    HWND b = Make(WC_BUTTON, BS_AUTORADIOBUTTON, Rect(10, 40, 100, 60), "B", 2);
    HWND c = Make(WC_BUTTON, BS_AUTORADIOBUTTON, Rect(10, 70, 100, 90), "C", 3);
    HWND d = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, Rect(10, 100, 100, 120), "D", 4);
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
    test::Click(c, Point(5, 5));
    Pump();
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), 1);  // another group
    // The toolkit shows what the control holds.
    auto* qa = qobject_cast<QAbstractButton*>(Widget(a));
    auto* qc = qobject_cast<QAbstractButton*>(Widget(c));
    ASSERT_TRUE(qa && qc);
    EXPECT_FALSE(qa->isChecked());
    EXPECT_TRUE(qc->isChecked());
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks) {
    HWND b = Make(WC_BUTTON, BS_AUTOCHECKBOX, Rect(10, 10, 100, 30), "x");
    EnableWindow(b, false);
    test::Click(b, Point(5, 5));
    // BM_CLICK is sent as well because it does not pass through the mouse path, and a disabled
    // button has to ignore both.
    SendMessage(b, BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, DialogCodesAndDefaultStyleSwitch) {
    HWND push = Make(WC_BUTTON, BS_PUSHBUTTON, Rect(10, 10, 80, 30), "p", 1);
    HWND radio = Make(WC_BUTTON, BS_AUTORADIOBUTTON, Rect(10, 40, 80, 60), "r", 2);
    HWND group = Make(WC_BUTTON, BS_GROUPBOX, Rect(100, 10, 300, 200), "g", 3);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(radio, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // BM_SETSTYLE replaces the button type only; the visible bit checked at the end shows that the
    // window's other style bits survive.
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
    EXPECT_EQ(GetWindowStyle(push) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowStyle(push) & WS_VISIBLE);
}

// An owner that draws its button: a red fill, and a record of every WM_DRAWITEM.
struct OwnerDraws {
    std::vector<DRAWITEMSTRUCT> calls;
    std::optional<LRESULT> operator()(UINT m, WPARAM, LPARAM l) {
        if (m != WM_DRAWITEM) return std::nullopt;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // The record is copied because the pointer is good only while the message is handled. The
        // hDC in the copy must not be used later.
        calls.push_back(*dis);
        dis->hDC->FillSolidRect(dis->rcItem,
                                (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
        return 1;
    }
};

TEST_F(ButtonTest, OwnerDrawnButtonPaintsThroughTheOwnersDrawItem) {
    // The record is shared between the test and the handler, since a plain copy inside the handler
    // would collect calls the test never sees.
    auto draws = std::make_shared<OwnerDraws>();
    parent.onMessage = [draws](UINT m, WPARAM w, LPARAM l) { return (*draws)(m, w, l); };
    HWND b = Make(WC_BUTTON, BS_OWNERDRAW, Rect(10, 10, 90, 40), "od", 7);
    UpdateWindow(b);
    Pump();
    ASSERT_FALSE(draws->calls.empty());
    // The reference points into calls, so it must not be used once the list is cleared below.
    const DRAWITEMSTRUCT& first = draws->calls.back();
    EXPECT_EQ(first.CtlType, ODT_BUTTON);
    EXPECT_EQ(first.CtlID, 7u);
    EXPECT_EQ(first.hwndItem, b);
    // The rectangle is relative to the button itself: 90 - 10 = 80 wide and 40 - 10 = 30 high.
    EXPECT_EQ(first.rcItem, Rect(0, 0, 80, 30));
    EXPECT_EQ(test::SurfacePixel(b, 40, 15), RGB(255, 0, 0));

    // Pressed: drawn selected; released inside: clicked.
    draws->calls.clear();
    test::MouseDown(b, Point(40, 15));
    Pump();
    ASSERT_FALSE(draws->calls.empty());
    EXPECT_TRUE(draws->calls.back().itemState & ODS_SELECTED);
    EXPECT_TRUE(draws->calls.back().itemState & ODS_FOCUS);
    EXPECT_EQ(test::SurfacePixel(b, 40, 15), RGB(0, 0, 255));
    test::MouseUp(b, Point(40, 15));
    Pump();
    EXPECT_EQ(parent.Codes(), std::vector<int>{BN_CLICKED});
    EXPECT_FALSE(draws->calls.back().itemState & ODS_SELECTED);

    // Released outside: no click.
    parent.notes.clear();
    test::MouseDown(b, Point(40, 15));
    // The point (200, 100) is outside the 80 by 30 button, so letting go there cancels the press.
    test::MouseMove(b, Point(200, 100));
    test::MouseUp(b, Point(200, 100));
    Pump();
    EXPECT_TRUE(parent.Codes().empty());
}

TEST_F(ButtonTest, PushButtonBecomesOwnerDrawnWhenTheStyleIsAdded) {
    auto draws = std::make_shared<OwnerDraws>();
    parent.onMessage = [draws](UINT m, WPARAM w, LPARAM l) { return (*draws)(m, w, l); };
    HWND b = Make(WC_BUTTON, BS_PUSHBUTTON, Rect(10, 10, 90, 40), "p", 8);
    Pump();
    EXPECT_TRUE(draws->calls.empty());
    EXPECT_TRUE(Widget(b)->isVisible());
    // BS_PUSHBUTTON is 0, so adding the owner-drawn bits gives exactly that type with nothing to
    // remove first.
    ModifyStyle(b, 0, BS_OWNERDRAW, 0);  // what the shaded-button manager does
    UpdateWindow(b);
    Pump();
    EXPECT_FALSE(draws->calls.empty());
    // The Qt widget is hidden once the owner paints, as it would otherwise cover the owner's
    // drawing.
    EXPECT_FALSE(Widget(b)->isVisible());
    EXPECT_EQ(test::SurfacePixel(b, 5, 5), RGB(255, 0, 0));
}

// A system class over a button: it takes clicks first and counts them, and lets the button's
// own behaviour do the rest.
class CountingButton : public Button {
  public:
    int downs = 0;
    bool eatSetCheck = false;

  protected:
    // Messages come here before the button sees them. Returning without the base call swallows
    // one; the rest go on to Button.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_LBUTTONDOWN) ++downs;
        if (m == BM_SETCHECK && eatSetCheck) return 0;
        return Button::WindowProc(m, w, l);
    }
};

TEST_F(ButtonTest, SubclassOverridesMessagesAndFallsBackToTheButton) {
    HWND b = Make(WC_BUTTON, BS_AUTOCHECKBOX, Rect(10, 10, 110, 40), "c", 9);
    CountingButton sub;
    ASSERT_TRUE(sub.SubclassDlgItem(9, &parent));
    EXPECT_EQ(Window::FromHandlePermanent(b), &sub);
    test::Click(b, Point(10, 10));
    Pump();
    EXPECT_EQ(sub.downs, 1);
    EXPECT_EQ(sub.GetCheck(), 1);  // the button still toggled and notified
    EXPECT_EQ(parent.Codes(), std::vector<int>{BN_CLICKED});
    sub.eatSetCheck = true;
    sub.SetCheck(0);
    EXPECT_EQ(sub.GetCheck(), 1);  // the override took the message
    // From here messages go straight to the button, so BM_SETCHECK works again although
    // eatSetCheck is still true.
    sub.UnsubclassWindow();
    SendMessage(b, BM_SETCHECK, 0, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, ParentColoursReachCheckBoxesAndStatics) {
    const HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    int asked = 0;
    // The parent answers in two ways: the text colour is set on the DC passed in WPARAM, and the
    // background is the brush it returns. Check boxes ask with WM_CTLCOLORSTATIC just as statics
    // do, so one handler serves both.
    parent.onMessage = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_CTLCOLORSTATIC) return std::nullopt;
        ++asked;
        reinterpret_cast<DC*>(w)->SetTextColor(RGB(200, 0, 0));
        return LRESULT(brush);
    };
    HWND c = Make(WC_BUTTON, BS_AUTOCHECKBOX, Rect(10, 10, 110, 40), "c", 1);
    HWND s = Make(WC_STATIC, SS_LEFT, Rect(10, 50, 110, 70), "标签", 2);
    for (HWND h : {c, s}) {
        QWidget* w = Widget(h);
        ASSERT_NE(w, nullptr);
        w->grab();  // paints, and so asks the parent
        EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(200, 0, 0));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(10, 20, 30));
    }
    EXPECT_GE(asked, 2);
    // The brush is deleted after both controls have painted, since the parent hands it out on
    // every request.
    DeleteObject(brush);
}

TEST_F(ButtonTest, StaticTextBreaksItsLinesAtCrLf) {
    HWND s = Make(WC_STATIC, SS_LEFT | SS_NOPREFIX, Rect(10, 10, 210, 60), "上一行\r\n下一行", 1);
    const test::Image image = test::RenderWindow(s);
    ASSERT_EQ(image.height, 50);
    // Text in two bands, one line apart; nothing right of the short first line's end.
    auto ink = [&](int top, int bottom, int left, int right) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (image.Pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT)) ++n;
        return n;
    };
    EXPECT_GT(ink(0, 15, 0, 60), 10);
    EXPECT_GT(ink(15, 32, 0, 60), 10);
    EXPECT_EQ(ink(0, 50, 100, 200), 0);
}

TEST_F(ButtonTest, StaticTextNotifyAndFrames) {
    // A doubled ampersand shows as one and a single one is not shown, so the label reads "A&B C",
    // while the window text keeps what was set.
    HWND plain = Make(WC_STATIC, SS_LEFT, Rect(10, 10, 110, 30), "A&&B &C", 1);
    HWND notify = Make(WC_STATIC, SS_LEFT | SS_NOTIFY, Rect(10, 40, 110, 60), "n", 2);
    HWND frame = Make(WC_STATIC, SS_BLACKRECT, Rect(150, 10, 170, 30), "", 3);
    auto* label = qobject_cast<QLabel*>(Widget(plain));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString("A&B C"));
    EXPECT_EQ(GetWindowText(plain), "A&&B &C");
    SetWindowText(plain, "新的");
    EXPECT_EQ(core::FromQt(label->text()), "新的");
    SetWindowText(plain, "第一行\r\n第二行");  // CR LF ends a line
    EXPECT_EQ(core::FromQt(label->text()), "第一行\n第二行");
    // Only the label's copy has its CR LF turned into LF; the caller reads back the text it set.
    EXPECT_EQ(GetWindowText(plain), "第一行\r\n第二行");

    // A plain static passes clicks to its parent; a notifying one tells it.
    int parentDowns = 0;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) ++parentDowns;
        return std::nullopt;
    };
    test::Click(plain, Point(5, 5));
    test::Click(notify, Point(5, 5));
    Pump();
    // Two clicks give one press at the parent, from the plain static; the one with SS_NOTIFY keeps
    // its press and sends STN_CLICKED instead.
    EXPECT_EQ(parentDowns, 1);
    EXPECT_EQ(parent.Codes(), std::vector<int>{STN_CLICKED});

    UpdateWindow(frame);
    Pump();
    // The point is the middle of a 20 by 20 control, so this checks that SS_BLACKRECT fills the
    // area and does not just draw an outline.
    EXPECT_EQ(test::SurfacePixel(frame, 10, 10), GetSysColor(COLOR_WINDOWFRAME));
}

}  // namespace
}  // namespace ctltest
