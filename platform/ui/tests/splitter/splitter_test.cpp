// The static splitter: its size arithmetic, panes made by class name, dragging the bars with
// the mouse and the keys, and the sizes a page file keeps.
#include "ui/splitter.h"

#include <gtest/gtest.h>

#include <string>

#include "base/archive.h"
#include "ui/create_context.h"
#include "ui/dc.h"
#include "ui/doc_view.h"
#include "ui/keys.h"
#include "window_test_util.h"

namespace {

using namespace wintest;

constexpr UINT kInitialUpdate = 0x0364;  // WM_INITIALUPDATE
constexpr COLORREF kPaneColour = RGB(10, 200, 30);

// A pane as the views are: made by class name, deleting itself when its window goes.
class SplitterTestPane : public Window {
    BASE_RUNTIME_CLASS(SplitterTestPane, Window, base::kNoSchema)
  public:
    // Static, because CreateView makes the pane from its class and the test has no object to ask
    // beforehand. The values outlive a test, so a test that counts resets them first.
    static inline CreateContext* lastContext = nullptr;
    static inline int initialUpdates = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // The creation parameter is a packed pointer to the CREATESTRUCT, whose lpCreateParams
        // holds the context handed to CreateView.
        if (m == WM_CREATE)
            lastContext =
                static_cast<CreateContext*>(ui::UnpackPtr<CREATESTRUCT>(l)->lpCreateParams);
        if (m == kInitialUpdate) ++initialUpdates;
        // One flat colour over the whole client area lets the drag tests tell from a single pixel
        // whether the tracker lies over the pane.
        if (m == WM_PAINT) {
            PaintDC dc(m_hWnd);
            Rect r;
            GetClientRect(&r);
            dc.FillSolidRect(r, kPaneColour);
            return 0;
        }
        return Window::WindowProc(m, w, l);
    }
    // Panes live on the heap and end with their window, so a pointer from GetPane must not be used
    // after the window is destroyed.
    void PostNcDestroy() override { delete this; }
};

// A pane that is a real view, so that it can be attached to a document. It counts its first
// updates through the virtual method, where SplitterTestPane counts the message.
class SplitterTestView : public View {
    BASE_RUNTIME_CLASS(SplitterTestView, View, base::kNoSchema)
  public:
    static inline int initialUpdates = 0;
    void OnDraw(DC*) override {}
    void OnInitialUpdate() override {
        ++initialUpdates;
        View::OnInitialUpdate();
    }
};

// Has a runtime class but does not derive from Window, which lets a test check that CreateView
// refuses such a class.
class NotAWindow : public base::Object {
    BASE_RUNTIME_CLASS(NotAWindow, base::Object, 1)
};

// Gives the pane's rectangle in the splitter's client coordinates, so expected values do not
// depend on where the top window stands. An empty cell gives a rectangle of -1s, which no expected
// layout contains.
Rect PaneRect(const SplitterWnd& s, int row, int col) {
    Window* p = s.GetPane(row, col);
    if (!p) return Rect(-1, -1, -1, -1);
    Rect r;
    p->GetWindowRect(&r);
    s.ScreenToClient(&r);
    return r;
}

// Sets bars one pixel wide with no border, so the panes reach the splitter's edges. It only sets
// the fields; the layout that follows, from MoveWindow here, puts them to use.
void PageLook(SplitterWnd& s) {
    s.m_cxSplitter = s.m_cySplitter = 1;
    s.m_cxBorderShare = s.m_cyBorderShare = 0;
    s.m_cxSplitterGap = s.m_cySplitterGap = 1;
    s.m_cxBorder = s.m_cyBorder = 0;
}

class SplitterTest : public UiTest {
  protected:
    // A top-level window with a splitter of rows x cols over its client area w x h, a test
    // pane in every cell.
    void Make(int rows, int cols, int w, int h, bool pageLook) {
        // The order matters: the splitter must exist before panes can be made in it, and the look
        // is set before the final MoveWindow, whose size change lays the panes out. Ideal sizes
        // are still zero here, so tests set their own and call RecalcLayout.
        ASSERT_TRUE(MakeTop(top_, 10, 10, w, h));
        ASSERT_TRUE(split_.CreateStatic(&top_, rows, cols));
        if (pageLook) PageLook(split_);
        CreateContext ctx;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                ASSERT_TRUE(
                    split_.CreateView(r, c, SplitterTestPane::StaticClass(), Size(0, 0), &ctx));
        Rect client;
        top_.GetClientRect(&client);
        split_.MoveWindow(client);
    }
    Window top_;
    SplitterWnd split_;
};

// ---- the arithmetic of one axis

struct AxisCase {
    const char* what;
    // The room along the axis, without any border, and the pixels a bar takes between two
    // neighbours.
    int size, gap;
    std::vector<std::pair<int, int>> idealMin;  // per row or column
    std::vector<int> cur;                       // expected current sizes
};

// Checks the arithmetic without a window. In the plain case the last pane gets what is left: 600 -
// 300 - 1 = 299, and with three rows 250 - 100 - 1 - 100 - 1 = 48. A last pane with too little
// room gives it up: 600 - 550 - 1 = 49 is below 100, so the pane before it grows to 550 + 49 =
// 599. Where no bar fits, the expected size is the room less the gap plus 2: 600 - 1 + 2 = 601,
// and 396 - 7 + 2 = 391.
TEST(SplitterLayout, OneAxisTable) {
    const AxisCase cases[] = {
        {"ideal, last takes the rest", 600, 1, {{300, 0}, {0, 0}}, {300, 299}},
        {"framework gap", 396, 7, {{100, 0}, {0, 0}}, {100, 289}},
        {"ideal below its minimum is hidden", 600, 1, {{50, 60}, {0, 0}}, {0, 599}},
        {"last below its minimum: room to the one before", 600, 1, {{550, 0}, {0, 100}}, {599, 0}},
        {"no room for the bar (gap 1)", 600, 1, {{600, 0}, {0, 0}}, {601, 0}},
        {"no room for the bar (gap 7)", 396, 7, {{396, 0}, {0, 0}}, {391, 0}},
        {"three rows", 250, 1, {{100, 0}, {100, 0}, {0, 0}}, {100, 100, 48}},
        {"middle below its minimum hides the rest too",
         250,
         1,
         {{200, 0}, {100, 80}, {0, 0}},
         {249, 0, 0}},
        {"nothing to lay out", 0, 1, {{100, 0}, {0, 0}}, {0, 0}},
        {"negative size counts as nothing", -5, 7, {{100, 0}, {0, 0}}, {0, 0}},
        {"first pane larger than all", 100, 1, {{150, 0}, {0, 0}, {0, 0}}, {101, 0, 0}},
    };
    for (const AxisCase& c : cases) {
        std::vector<SplitterWnd::RowColInfo> infos;
        for (auto [ideal, min] : c.idealMin) {
            SplitterWnd::RowColInfo i;
            i.nIdealSize = ideal;
            i.nMinSize = min;
            infos.push_back(i);
        }
        // Works on the vector in place: ideal and minimum sizes go in, and nCurSize comes out.
        SplitterWnd::LayoutRowCol(infos, int(infos.size()), c.size, c.gap);
        std::vector<int> cur;
        for (auto& i : infos) cur.push_back(i.nCurSize);
        EXPECT_EQ(cur, c.cur) << c.what;
    }
}

// ---- the pane rectangles

struct LayoutCase {
    const char* what;
    bool pageLook;
    int rows, cols, w, h;
    std::vector<std::pair<int, int>> rowInfo, colInfo;  // ideal, minimum
    // Listed in the order in which the test collects them, row by row and left to right within a
    // row.
    std::vector<Rect> panes;                            // row by row
};

// With the framework look, 400 pixels less a 2-pixel border on both sides leave 396. Column 0
// covers 2 to 102, the bar 102 to 109, and column 1 the rest up to 398. In the lower-row case 300
// - 250 - 1 = 49 is under the minimum of 100, so row 0 gets 299 and the lower row starts at 300
// with no height. A maximised column is 601 wide, which puts its empty neighbour at 602, past the
// client area.
TEST_F(SplitterTest, PaneRectanglesTable) {
    const LayoutCase cases[] = {
        {"pages: two columns",
         true,
         1,
         2,
         600,
         400,
         {{0, 0}},
         {{300, 0}, {0, 0}},
         {Rect(0, 0, 300, 400), Rect(301, 0, 600, 400)}},
        {"framework look: border and 7-pixel bars",
         false,
         1,
         2,
         400,
         300,
         {{0, 0}},
         {{100, 0}, {0, 0}},
         {Rect(2, 2, 102, 298), Rect(109, 2, 398, 298)}},
        {"pages: 2 x 2",
         true,
         2,
         2,
         300,
         200,
         {{80, 0}, {0, 0}},
         {{120, 0}, {0, 0}},
         {Rect(0, 0, 120, 80), Rect(121, 0, 300, 80), Rect(0, 81, 120, 200),
          Rect(121, 81, 300, 200)}},
        {"pages: lower row below its minimum",
         true,
         2,
         1,
         200,
         300,
         {{250, 0}, {0, 100}},
         {{0, 0}},
         {Rect(0, 0, 200, 299), Rect(0, 300, 200, 300)}},
        {"pages: one column maximised",
         true,
         1,
         2,
         600,
         400,
         {{0, 0}},
         {{600, 0}, {0, 0}},
         {Rect(0, 0, 601, 400), Rect(602, 0, 602, 400)}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new splitter, since CreateStatic refuses one that is already made.
        Window top;
        ASSERT_TRUE(MakeTop(top, 10, 10, c.w, c.h));
        SplitterWnd s;
        ASSERT_TRUE(s.CreateStatic(&top, c.rows, c.cols));
        if (c.pageLook) PageLook(s);
        CreateContext ctx;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col)
                ASSERT_TRUE(
                    s.CreateView(r, col, SplitterTestPane::StaticClass(), Size(0, 0), &ctx));
        // Ideal sizes are set before the move, so the layout it triggers already uses them.
        for (int r = 0; r < c.rows; ++r) s.SetRowInfo(r, c.rowInfo[r].first, c.rowInfo[r].second);
        for (int col = 0; col < c.cols; ++col)
            s.SetColumnInfo(col, c.colInfo[col].first, c.colInfo[col].second);
        s.MoveWindow(0, 0, c.w, c.h);  // WM_SIZE lays it out
        std::vector<Rect> got;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col) got.push_back(PaneRect(s, r, col));
        EXPECT_EQ(got, c.panes);
        // Destroying the top window takes the splitter and its panes down while the local objects
        // still exist; the panes then delete themselves.
        top.DestroyWindow();
    }
}

TEST_F(SplitterTest, InsideRectAndSizesBeforeLayout) {
    // Built by hand rather than with Make, which would already have laid the splitter out.
    ASSERT_TRUE(MakeTop(top_, 10, 10, 300, 200));
    ASSERT_TRUE(split_.CreateStatic(&top_, 2, 1));
    // min starts at 5 so that the zero read below proves that GetRowInfo wrote it.
    int cur = 0, min = 5;
    split_.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, -1);  // not laid out yet
    EXPECT_EQ(min, 0);
    split_.MoveWindow(0, 0, 300, 200);
    Rect inside;
    split_.GetInsideRect(inside);
    // The default look has a border of 2 pixels on each side.
    EXPECT_EQ(inside, Rect(2, 2, 298, 198));
    // Out of range: nothing set, zeros read.
    split_.SetRowInfo(5, 10, 10);
    // cur still holds the -1 read above, so a zero here shows that a bad index writes the outputs
    // rather than leaving them alone.
    split_.GetColumnInfo(3, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_FALSE(split_.CreateStatic(&top_, 1, 1));  // already made
    SplitterWnd bad;
    EXPECT_FALSE(bad.CreateStatic(&top_, 0, 2));
    // Pane ids advance by 16 per row, so a 17th column in row 0 would get the id of column 0 in
    // row 1.
    EXPECT_FALSE(bad.CreateStatic(&top_, 2, 17));
}

// ---- panes

TEST_F(SplitterTest, PanesByClassNameWithIdsAndContext) {
    // Make is not used because it fills every cell, and this test needs empty ones.
    ASSERT_TRUE(MakeTop(top_, 10, 10, 300, 200));
    ASSERT_TRUE(split_.CreateStatic(&top_, 2, 3));
    // The lookup works by the name given to BASE_RUNTIME_CLASS, the way a pane is made when only
    // its class name is known.
    const base::RuntimeClass* cls = base::FindRuntimeClass("SplitterTestPane");
    ASSERT_NE(cls, nullptr);
    CreateContext ctx;
    SplitterTestPane::lastContext = nullptr;
    SplitterTestPane::initialUpdates = 0;
    ASSERT_TRUE(split_.CreateView(1, 2, cls, Size(40, 30), &ctx));
    EXPECT_EQ(SplitterTestPane::lastContext, &ctx);  // lpCreateParams of its creation
    EXPECT_EQ(SplitterTestPane::initialUpdates, 0);  // the frame's first update sends it
    Window* pane = split_.GetPane(1, 2);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsKindOf(SplitterTestPane::StaticClass()));
    // The id is the base plus 16 per row plus the column: 0xE900 + 16 + 2 = 0xE912. The splitter
    // itself has the base id, which by this sum is also that of cell (0, 0); the two windows have
    // different parents, so they do not clash.
    EXPECT_EQ(pane->GetDlgCtrlID(), 0xE900 + 16 + 2);
    EXPECT_EQ(split_.IdFromRowCol(1, 2), 0xE912u);
    EXPECT_EQ(split_.GetDlgCtrlID(), 0xE900);
    // Both start at -1, which is no valid index, so the checks show that IsChildPane filled them
    // in.
    int row = -1, col = -1;
    EXPECT_TRUE(split_.IsChildPane(pane, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);
    // The initial size becomes the ideal size of its row and column.
    EXPECT_EQ(split_.RowInfo(1).nIdealSize, 30);
    EXPECT_EQ(split_.ColumnInfo(2).nIdealSize, 40);

    // Refused: the cell is taken, out of range, no window class, no class.
    EXPECT_FALSE(split_.CreateView(1, 2, cls, Size(), &ctx));
    EXPECT_FALSE(split_.CreateView(2, 0, cls, Size(), &ctx));
    EXPECT_FALSE(split_.CreateView(0, 0, NotAWindow::StaticClass(), Size(), &ctx));
    EXPECT_FALSE(split_.CreateView(0, 0, nullptr, Size(), &ctx));
    // Refused calls leave the cell empty, so it can still be filled below.
    EXPECT_EQ(split_.GetPane(0, 0), nullptr);

    // Without a context the pane has its own first update.
    ASSERT_TRUE(split_.CreateView(0, 0, cls, Size(), nullptr));
    // The count was 0 after the first pane and the refused calls, so this one update comes from
    // the creation without a context.
    EXPECT_EQ(SplitterTestPane::initialUpdates, 1);
}

TEST_F(SplitterTest, PaneWithoutContextShowsWhatTheActivePaneShows) {
    ASSERT_TRUE(MakeTop(top_, 10, 10, 300, 200));
    ASSERT_TRUE(split_.CreateStatic(&top_, 1, 2));
    Document doc;
    doc.m_bAutoDelete = false;  // on the stack: not deleted with its last view
    CreateContext ctx;
    // The view is attached to the document named in its context.
    ctx.m_pCurrentDoc = &doc;
    ASSERT_TRUE(split_.CreateView(0, 0, SplitterTestView::StaticClass(), Size(100, 0), &ctx));
    Window* first = split_.GetPane(0, 0);
    ASSERT_TRUE(first->IsKindOf(View::StaticClass()));
    ASSERT_EQ(static_cast<View*>(first)->GetDocument(), &doc);
    // Having a pane is not enough: none counts as active until one has been made so.
    EXPECT_EQ(split_.GetActivePane(), nullptr);
    split_.SetActivePane(0, 0);  // no frame: the pane takes the focus
    int row = -1, col = -1;
    EXPECT_EQ(split_.GetActivePane(&row, &col), first);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);

    SplitterTestView::initialUpdates = 0;
    // With no context given, the new view takes its document from the active pane, so
    // SetActivePane has to come before this call.
    ASSERT_TRUE(split_.CreateView(0, 1, SplitterTestView::StaticClass(), Size(), nullptr));
    Window* second = split_.GetPane(0, 1);
    EXPECT_EQ(static_cast<View*>(second)->GetDocument(), &doc);
    EXPECT_EQ(SplitterTestView::initialUpdates, 1);
    // top_ belongs to the fixture and would outlive the local document without this call.
    top_.DestroyWindow();  // the views leave the document before it goes
}

TEST_F(SplitterTest, SwapAndSinglePane) {
    Make(1, 2, 400, 200, true);
    split_.SetColumnInfo(0, 100, 0);
    split_.RecalcLayout();
    Window* left = split_.GetPane(0, 0);
    Window* right = split_.GetPane(0, 1);
    // The handles are kept to follow the windows themselves, because after the swap a cell no
    // longer names the same one.
    const HWND l = left->m_hWnd, r = right->m_hWnd;
    ASSERT_TRUE(split_.SwapPanes(0, 0, 0, 1));
    EXPECT_EQ(split_.GetPane(0, 0)->m_hWnd, r);
    EXPECT_EQ(split_.GetPane(0, 1)->m_hWnd, l);
    EXPECT_EQ(PaneRect(split_, 0, 0), Rect(0, 0, 100, 200));  // the sizes stay with the cells

    // After the swap cell (0, 1) holds the window that began on the left, so l stays visible and r
    // is hidden.
    ASSERT_TRUE(split_.ShowSinglePane(0, 1));
    EXPECT_TRUE(split_.IsSinglePane());
    EXPECT_EQ(PaneRect(split_, 0, 1), Rect(0, 0, 400, 200));
    EXPECT_FALSE(IsWindowVisible(r));
    EXPECT_TRUE(IsWindowVisible(l));
    split_.MoveWindow(0, 0, 300, 150);  // follows the size while alone
    EXPECT_EQ(PaneRect(split_, 0, 1), Rect(0, 0, 300, 150));
    split_.ShowAllPanes();
    EXPECT_FALSE(split_.IsSinglePane());
    EXPECT_TRUE(IsWindowVisible(r));
    // Column 0 gets its 100 pixels back, and column 1 takes 300 - 100 - 1 = 199. Both have the
    // height set while one pane was alone.
    EXPECT_EQ(PaneRect(split_, 0, 0), Rect(0, 0, 100, 150));
    EXPECT_EQ(PaneRect(split_, 0, 1), Rect(101, 0, 300, 150));
    // There is only row 0, so row 1 is refused.
    EXPECT_FALSE(split_.ShowSinglePane(1, 0));
}

// The new window starts as a popup without a parent in the splitter, so the checks show that
// AttachPane changes its parent and its style. The replaced pane is not destroyed; its id becomes
// 0, which leaves the cell's id to the new one.
TEST_F(SplitterTest, AttachPaneTakesTheCellId) {
    Make(1, 2, 400, 200, true);
    Window other;
    ASSERT_TRUE(MakeTop(other, 0, 0, 50, 50, WS_POPUP));
    Window* old = split_.GetPane(0, 1);
    ASSERT_TRUE(split_.AttachPane(0, 1, &other));
    EXPECT_EQ(split_.GetPane(0, 1)->m_hWnd, other.m_hWnd);
    EXPECT_EQ(old->GetDlgCtrlID(), 0);
    EXPECT_EQ(GetParent(other.m_hWnd), split_.m_hWnd);
    EXPECT_TRUE(other.GetStyle() & WS_CHILD);
}

// ---- dragging

TEST_F(SplitterTest, MouseDragMovesTheBarAndSetsTheSize) {
    Make(1, 2, 400, 200, false);  // framework look: 7-pixel bar right of column 0
    split_.SetColumnInfo(0, 100, 0);
    split_.RecalcLayout();
    ASSERT_TRUE(ui::test::PumpUntilIdle());
    const HWND right = split_.GetPane(0, 1)->m_hWnd;
    // Pixels are read in the right pane's own coordinates. The pane starts at x 109 in the
    // splitter, so 95 stands for 204, inside the later tracker, and 92 for 201, just left of it.
    ASSERT_EQ(ui::test::SurfacePixel(right, 95, 50), kPaneColour);

    // The press lands 3 pixels into the bar and the tracker keeps that distance: at x 205 its left
    // edge is at 202. Less the border of 2, that makes column 0 200 wide.
    ui::test::MouseDown(split_.m_hWnd, Point(105, 50));  // on the bar (102..109)
    // Input is handled while messages are pumped, so the test waits for the state to change before
    // it goes on.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return split_.IsTracking(); }));
    EXPECT_EQ(GetCapture(), split_.m_hWnd);
    ui::test::MouseMove(split_.m_hWnd, Point(205, 60));
    ui::test::PumpUntilIdle();
    // The tracker (x 202..209) is drawn inverted over the right pane (which starts at 109).
    EXPECT_EQ(ui::test::SurfacePixel(right, 95, 50), ~kPaneColour & 0xFFFFFF);
    EXPECT_EQ(ui::test::SurfacePixel(right, 92, 50), kPaneColour);
    int cur = 0, min = 0;
    split_.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);  // nothing moves before the button goes up

    ui::test::MouseUp(split_.m_hWnd, Point(205, 60));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !split_.IsTracking(); }));
    EXPECT_EQ(GetCapture(), 0u);
    split_.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 200);
    EXPECT_EQ(PaneRect(split_, 0, 0), Rect(2, 2, 202, 198));
    EXPECT_EQ(PaneRect(split_, 0, 1), Rect(209, 2, 398, 198));
    ui::test::PumpUntilIdle();
    EXPECT_EQ(ui::test::SurfacePixel(right, 100, 50), kPaneColour);  // no tracker left behind
}

TEST_F(SplitterTest, DragBelowTheMinimumHidesTheRow) {
    Make(2, 1, 200, 300, true);
    // Row 0 is 150 high, so with the page look the bar is the single pixel row at y 150. Dropping
    // it at 20 asks for less than the minimum of 40: row 0 goes to 0 and row 1 gets 300 - 0 - 1 =
    // 299.
    split_.SetRowInfo(0, 150, 40);
    split_.RecalcLayout();
    ui::test::PumpUntilIdle();
    ui::test::MouseDown(split_.m_hWnd, Point(50, 150));  // the one-pixel bar
    ASSERT_TRUE(ui::test::PumpUntil([&] { return split_.IsTracking(); }));
    ui::test::MouseMove(split_.m_hWnd, Point(50, 20));
    ui::test::MouseUp(split_.m_hWnd, Point(50, 20));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !split_.IsTracking(); }));
    int cur = 0, min = 0;
    split_.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 0);
    split_.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 299);
}

TEST_F(SplitterTest, EscapeAndLostCaptureCancel) {
    Make(1, 2, 400, 200, false);
    split_.SetColumnInfo(0, 100, 0);
    split_.RecalcLayout();
    ui::test::PumpUntilIdle();
    const HWND right = split_.GetPane(0, 1)->m_hWnd;

    ui::test::MouseDown(split_.m_hWnd, Point(105, 50));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return split_.IsTracking(); }));
    ui::test::MouseMove(split_.m_hWnd, Point(255, 50));
    ui::test::KeyPress(VK_ESCAPE);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !split_.IsTracking(); }));
    // The button comes up after the drag has ended, and this late release must not move the bar.
    ui::test::MouseUp(split_.m_hWnd, Point(255, 50));
    ui::test::PumpUntilIdle();
    int cur = 0, min = 0;
    split_.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    EXPECT_EQ(GetCapture(), 0u);
    // The tracker stood at 252 to 259; pixel 145 of the pane is x 254 in the splitter, inside that
    // strip.
    EXPECT_EQ(ui::test::SurfacePixel(right, 145, 50), kPaneColour);  // tracker erased

    // Another window taking the capture ends the drag the same way.
    ui::test::MouseDown(split_.m_hWnd, Point(105, 50));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return split_.IsTracking(); }));
    ui::test::MouseMove(split_.m_hWnd, Point(155, 50));
    ui::test::PumpUntilIdle();
    // SetCapture tells the old owner of the loss before it returns, so the drag is over without
    // pumping messages.
    SetCapture(top_.m_hWnd);
    EXPECT_FALSE(split_.IsTracking());
    ReleaseCapture();
    ui::test::MouseUp(split_.m_hWnd, Point(155, 50));
    ui::test::PumpUntilIdle();
    split_.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
}

TEST_F(SplitterTest, KeyboardTrackingEnterAccepts) {
    Make(2, 2, 300, 300, false);
    split_.SetColumnInfo(0, 100, 0);
    split_.SetRowInfo(0, 100, 0);
    split_.RecalcLayout();
    ui::test::PumpUntilIdle();
    // The call starts the tracking and returns while it is still on. The keys that follow go to
    // the focus window, which is why the splitter must have taken the focus.
    ASSERT_TRUE(split_.DoKeyboardSplit());  // the crossing: both bars move
    EXPECT_EQ(GetFocus(), split_.m_hWnd);
    ui::test::KeyPress(VK_RIGHT);
    ui::test::KeyPress(VK_RIGHT);
    ui::test::KeyPress(VK_DOWN);
    ui::test::KeyPress(VK_RETURN);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !split_.IsTracking(); }));
    int cur = 0, min = 0;
    split_.GetColumnInfo(0, cur, min);
    // An arrow key moves the tracker by 16 pixels: two to the right make 100 + 32 = 132, one down
    // makes 100 + 16 = 116.
    EXPECT_EQ(cur, 132);
    split_.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 116);

    // Esc leaves everything as it was.
    ASSERT_TRUE(split_.DoKeyboardSplit());
    ui::test::KeyPress(VK_LEFT);
    ui::test::KeyPress(VK_ESCAPE);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !split_.IsTracking(); }));
    split_.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 132);

    SplitterWnd one;
    // The explicit id keeps this splitter apart from split_, which is a child of the same window
    // under the default id.
    ASSERT_TRUE(one.CreateStatic(&top_, 1, 1, WS_CHILD | WS_VISIBLE, 5));
    EXPECT_FALSE(one.DoKeyboardSplit());  // no bar
}

// ---- the sizes a page file keeps

// Writes the size words of every row and column as a page stream does, and reads them into a
// fresh splitter of the same size.
TEST_F(SplitterTest, SizesComeBackIdenticalThroughTheArchive) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> rows, cols;  // ideal, minimum
    };
    const Case cases[] = {
        {"ordinary split", {{120, 0}, {0, 0}}, {{0, 0}}},
        {"minimums kept", {{120, 30}, {0, 50}}, {{0, 20}}},
        {"collapsed row", {{10, 30}, {0, 0}}, {{0, 0}}},
        {"maximised row (one pixel over)", {{300, 0}, {0, 0}}, {{0, 0}}},
        {"2 x 3 grid", {{90, 0}, {0, 0}}, {{70, 10}, {80, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int rows = int(c.rows.size()), cols = int(c.cols.size());
        Window top;
        ASSERT_TRUE(MakeTop(top, 10, 10, 420, 300));
        SplitterWnd a;
        ASSERT_TRUE(a.CreateStatic(&top, rows, cols));
        PageLook(a);
        for (int r = 0; r < rows; ++r) a.SetRowInfo(r, c.rows[r].first, c.rows[r].second);
        for (int col = 0; col < cols; ++col)
            a.SetColumnInfo(col, c.cols[col].first, c.cols[col].second);
        // The layout must run before the sizes are written, because until then the current sizes
        // read as -1.
        a.MoveWindow(0, 0, 420, 300);

        std::string bytes;
        {
            // The block ends the writing archive before the bytes are counted and read back.
            base::Archive ar(&bytes);
            for (int r = 0; r < rows; ++r) {
                int cur, min;
                a.GetRowInfo(r, cur, min);
                ar << MakeSplitterSizeWord(cur, min);
            }
            for (int col = 0; col < cols; ++col) {
                int cur, min;
                a.GetColumnInfo(col, cur, min);
                ar << MakeSplitterSizeWord(cur, min);
            }
        }
        // Four bytes per word and nothing else: no counts are stored, so the reader must know the
        // numbers of rows and columns. Two rows and one column make 12 bytes.
        ASSERT_EQ(bytes.size(), std::size_t(4 * (rows + cols)));

        SplitterWnd b;
        // Both splitters are children of one window, so this one gets an id other than the
        // default.
        ASSERT_TRUE(b.CreateStatic(&top, rows, cols, WS_CHILD | WS_VISIBLE, 0xE901));
        PageLook(b);
        {
            base::Archive ar{std::string_view(bytes)};
            // Words carry no label, so rows must be read before columns, as they were written.
            for (int r = 0; r < rows; ++r) {
                std::uint32_t w = 0;
                ar >> w;
                b.SetRowInfo(r, SplitterSizeWordSize(w), SplitterSizeWordMin(w));
            }
            for (int col = 0; col < cols; ++col) {
                std::uint32_t w = 0;
                ar >> w;
                b.SetColumnInfo(col, SplitterSizeWordSize(w), SplitterSizeWordMin(w));
            }
        }
        b.MoveWindow(0, 0, 420, 300);
        for (int r = 0; r < rows; ++r) {
            int ca, ma, cb, mb;
            a.GetRowInfo(r, ca, ma);
            b.GetRowInfo(r, cb, mb);
            EXPECT_EQ(cb, ca) << "row " << r;
            EXPECT_EQ(mb, ma) << "row " << r;
        }
        for (int col = 0; col < cols; ++col) {
            int ca, ma, cb, mb;
            a.GetColumnInfo(col, ca, ma);
            b.GetColumnInfo(col, cb, mb);
            EXPECT_EQ(cb, ca) << "column " << col;
            EXPECT_EQ(mb, ma) << "column " << col;
        }
        top.DestroyWindow();
    }
}

TEST(SplitterSizeWord, LowCurrentHighMinimum) {
    // The minimum is in the high 16 bits and the current size in the low 16: 20 is 0x0014 and 300
    // is 0x012C.
    EXPECT_EQ(MakeSplitterSizeWord(300, 20), 0x0014012Cu);
    EXPECT_EQ(SplitterSizeWordSize(0x0014012Cu), 300);
    EXPECT_EQ(SplitterSizeWordMin(0x0014012Cu), 20);
}

}  // namespace
