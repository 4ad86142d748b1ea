// Scroll views (sizes, bars, positions, wheel, the prepared context) and form views.
#include <string>

#include "docview_test_util.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace dvtest {
namespace {

// Paints a red mark at logical (300, 200) on white.
class MarkView : public ScrollView {
    // Records the viewport origin at each draw, so a test can see what the scroll view prepared
    // before OnDraw ran. The white area is larger than the 1000 by 800 total used below, so no
    // unpainted part can show.
    BASE_RUNTIME_CLASS(MarkView, ScrollView, base::kNoSchema)
    Point lastOrigin{-1, -1};
    void OnDraw(DC* dc) override {
        lastOrigin = dc->GetViewportOrg();
        dc->FillSolidRect(Rect(0, 0, 2000, 2000), RGB(255, 255, 255));
        dc->FillSolidRect(Rect(300, 200, 320, 220), RGB(255, 0, 0));
    }
};

struct ScrollHost {
    // The view is a child window of parent and has no document, since it is created without a
    // context. The 200 by 150 size is the base of the client sizes expected below.
    wintest::Probe parent;
    MarkView* view = nullptr;
    ScrollHost() {
        wintest::MakeTop(parent, 10, 10, 240, 180);
        view = new MarkView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 200, 150), &parent, 1);
    }
    // Measured anew at each call, because the client area shrinks and grows as scroll bars come
    // and go.
    Size Client() const {
        Rect r;
        view->GetClientRect(&r);
        return Size(r.Width(), r.Height());
    }
};

TEST_F(DocViewTest, ScrollSizesShowTheBarsAndKeepThePositionInRange) {
    ScrollHost h;
    ASSERT_NE(h.view->m_hWnd, 0u);
    // The mode is 0 until the first SetScrollSizes, which tells a view without sizes from one in
    // MM_TEXT.
    EXPECT_EQ(h.view->GetMapMode(), 0);
    h.view->SetScrollSizes(MM_TEXT, Size(1000, 800));
    EXPECT_EQ(h.view->GetMapMode(), MM_TEXT);
    int mode;
    Size total, page, line;
    h.view->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(total, Size(1000, 800));
    EXPECT_EQ(page, Size(100, 80));  // a tenth of the total
    EXPECT_EQ(line, Size(10, 8));    // a tenth of the page
    EXPECT_TRUE(h.view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(h.view->GetStyle() & WS_VSCROLL);
    const Size client = h.Client();
    EXPECT_EQ(client.cx, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.cy, 150 - GetSystemMetrics(SM_CYHSCROLL));
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h.view->m_hWnd, SB_VERT, &si));
    // The range runs from 0 to 799 inclusive for 800 units. With the page set to the client
    // height, the highest reachable position is 800 minus that height.
    EXPECT_EQ(si.nMax, 799);
    EXPECT_EQ(int(si.nPage), client.cy);

    h.view->ScrollToPosition(Point(300, 200));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(300, 200));
    EXPECT_EQ(h.view->GetDeviceScrollPosition(), Point(300, 200));
    EXPECT_EQ(GetScrollPos(h.view->m_hWnd, SB_VERT), 200);
    // Beyond the end: the last position that still fills the window.
    h.view->ScrollToPosition(Point(5000, -7));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(1000 - client.cx, 0));

    // Explicit steps; a total that fits takes the bars away and goes back to the origin.
    h.view->SetScrollSizes(MM_TEXT, Size(1000, 800), Size(50, 60), Size(3, 4));
    h.view->ScrollToPosition(Point(100, 100));
    // A line down adds 4 to 100 and gives 104. The page up that follows takes 60 away and gives
    // 44.
    h.view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(100, 104));
    h.view->SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(100, 44));
    h.view->SendMessage(WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 44));
    // The thumb position travels in the high word of the message parameter, so the view jumps to
    // 321 while the thumb is still being dragged.
    h.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 321));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 321));
    h.view->SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 800 - h.Client().cy));

    h.view->SetScrollSizes(MM_TEXT, Size(150, 100));
    EXPECT_FALSE(h.view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 0));
    EXPECT_EQ(h.Client(), Size(200, 150));
    // False means that nothing moved, as there is no room to scroll on either axis.
    EXPECT_FALSE(h.view->OnScrollBy(Size(0, 10)));

    // Only one axis too long: one bar, and the other axis does not move.
    h.view->SetScrollSizes(MM_TEXT, Size(150, 600));
    EXPECT_FALSE(h.view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(h.view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(h.view->OnScrollBy(Size(40, 30)));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 30));

    // Growing the window past the total removes the bar as well.
    h.view->MoveWindow(0, 0, 220, 700);
    EXPECT_FALSE(h.view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 0));
}

TEST_F(DocViewTest, WheelScrollsThreeLinesAtMostAPage) {
    ScrollHost h;
    // The page is deliberately smaller than three lines, 20 against 24, so that the limit takes
    // effect.
    h.view->SetScrollSizes(MM_TEXT, Size(1000, 800), Size(100, 20), Size(10, 8));
    // The wheel goes to the focus.
    h.view->SetFocus();
    ui::test::PumpUntilIdle(200);
    ui::test::Wheel(h.view->m_hWnd, Point(20, 20), -120);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 20));  // 3 lines of 8, cut to the page
    ui::test::Wheel(h.view->m_hWnd, Point(20, 20), 120);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 0));
    // With Ctrl the wheel is not the view's.
    EXPECT_FALSE(
        h.view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, std::uint16_t(-120)), 0));
    EXPECT_EQ(h.view->GetScrollPosition(), Point(0, 0));

    // Only a horizontal bar: the wheel moves sideways.
    h.view->SetScrollSizes(MM_TEXT, Size(1000, 100), Size(100, 20), Size(10, 8));
    h.view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, std::uint16_t(-120)), 0);
    EXPECT_EQ(h.view->GetScrollPosition(), Point(30, 0));
}

TEST_F(DocViewTest, PreparedContextDrawsTheScrolledPart) {
    ScrollHost h;
    h.view->SetScrollSizes(MM_TEXT, Size(1000, 800));
    h.view->ScrollToPosition(Point(300, 200));
    h.view->Invalidate();
    h.view->UpdateWindow();
    ui::test::PumpUntilIdle(200);
    // The origin is the scroll position negated, which puts logical (300, 200) at device (0, 0).
    EXPECT_EQ(h.view->lastOrigin, Point(-300, -200));
    // The mark at logical (300, 200) shows at the client's top-left corner.
    const auto img = ui::test::RenderWindow(h.view->m_hWnd);
    ASSERT_GT(img.width, 30);
    // Client pixel (5, 5) is logical (305, 205), inside the 20 by 20 mark. Pixel (25, 25) is
    // logical (325, 225), just past it.
    EXPECT_EQ(img.Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(img.Pixel(25, 25), RGB(255, 255, 255));

    // A printing context starts at the area's origin.
    DC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    // The view is still scrolled to (300, 200) here. A context marked as printing must ignore
    // that, or pages would start in the middle of the drawing.
    mem.SetPrinting(true);
    h.view->OnPrepareDC(&mem);
    EXPECT_EQ(mem.GetViewportOrg(), Point(0, 0));
    DC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    h.view->OnPrepareDC(&screen);
    // The scroll position is taken off each axis: 310 - 300 = 10 and 205 - 200 = 5.
    Point p(310, 205);
    screen.LPtoDP(&p);
    EXPECT_EQ(p, Point(10, 5));
}

// ---------------------------------------------------------------------------------------------
// Form view

constexpr UINT kFormTemplate = 31101;
// These ids tie the template's items to the data exchange, the message map and the GetDlgItem
// calls, so the same numbers must be used in all of them.
constexpr int kNameEdit = 1201;
constexpr int kOkButton = 1202;

class NameForm : public FormView {
    BASE_RUNTIME_CLASS(NameForm, FormView, base::kNoSchema)
    NameForm() : FormView(kFormTemplate) {}
    // The starting value is not empty, so the initial update has something visible to put into the
    // edit control.
    std::string name = "沪金";
    int clicks = 0;
    // One function serves both directions: dx decides whether name goes to the control or is read
    // back from it.
    void DoDataExchange(DataExchange* dx) override { DDX_Text(dx, kNameEdit, name); }
    void OnButton() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NameForm, FormView)
ON_CONTROL(BN_CLICKED, kOkButton, OnButton)
END_MESSAGE_MAP()

TEST_F(DocViewTest, FormViewMakesTheTemplatesControlsAndExchangesData) {
    DialogTemplate t;
    t.id = kFormTemplate;
    // Positions and sizes in the template are dialog units, not pixels. Their pixel values depend
    // on the font named here.
    t.style = kChildDialogStyle;
    t.cx = 200;
    t.cy = 100;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {LText("名称:", IDC_STATIC, 8, 8, 40, 10), EditText(kNameEdit, 50, 8, 100, 12),
               PushButton("确定", kOkButton, 50, 30, 50, 14)};
    // The template has to be registered before the form is created, as NameForm carries nothing
    // but its id.
    AddDialogTemplate(GetResourceHandle(), t);

    wintest::Probe parent;
    wintest::MakeTop(parent, 10, 10, 400, 300);
    NoteDoc doc;
    // The document is on the stack, so it must not delete itself when the form, its single view,
    // goes.
    doc.m_bAutoDelete = false;
    auto* form = new NameForm;
    CreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 380, 280), &parent,
                             7, &ctx));
    EXPECT_EQ(form->GetDocument(), &doc);
    Window* edit = form->GetDlgItem(kNameEdit);
    Window* button = form->GetDlgItem(kOkButton);
    ASSERT_TRUE(edit && button);
    // Dialog units through the template's font.
    const Size units = GetFontBaseUnits(form->GetFormFont());
    Rect r;
    edit->GetWindowRect(&r);
    form->ScreenToClient(&r);
    EXPECT_EQ(r.left, 50 * units.cx / 4);
    EXPECT_EQ(r.top, 8 * units.cy / 8);
    // The form size comes from the template's 200 by 100 units, not from the 380 by 280 rectangle
    // passed to Create.
    EXPECT_EQ(form->GetFormSize(), Size(200 * units.cx / 4, 100 * units.cy / 8));

    // There is no frame to run the initial update, so the test sends it. It moves name into the
    // edit control.
    form->SendMessage(WM_INITIALUPDATE);
    EXPECT_EQ(edit->GetWindowText(), "沪金");
    edit->SetWindowText("沪银");
    // With true the exchange goes from the controls to the fields. Until then name keeps its old
    // value, whatever is typed.
    EXPECT_TRUE(form->UpdateData(true));
    EXPECT_EQ(form->name, "沪银");

    // A control's command reaches the view's map.
    ui::test::PumpUntilIdle(200);
    // The click goes through the message queue, so it is pumped before and after. The point is
    // relative to the button's own client area.
    ui::test::Click(button->m_hWnd, Point(5, 5));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(form->clicks, 1);

    form->DestroyWindow();
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST_F(DocViewTest, FormViewWithoutItsTemplateIsNotCreated) {
    wintest::Probe parent;
    wintest::MakeTop(parent);
    // The id belongs to no registered template. The constructor accepts it, and the failure comes
    // from Create.
    class Missing : public FormView {
      public:
        Missing() : FormView(31999) {}
    };
    auto* form = new Missing;  // deletes itself when the failed window goes
    EXPECT_FALSE(form->Create(nullptr, nullptr, WS_CHILD, Rect(0, 0, 50, 50), &parent, 1));
}

}  // namespace
}  // namespace dvtest
