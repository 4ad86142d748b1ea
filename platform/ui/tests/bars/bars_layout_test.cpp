// The WM_SIZEPARENT layout among a frame's children and the leftover pane.
#include "bars_test_util.h"

namespace barstest {
namespace {

using BarsLayoutTest = BarsTest;

TEST_F(BarsLayoutTest, ToolBarStatusBarAndDockedBarAroundTheLeftoverPane) {
    TestFrame frame;
    Window view;
    MakeFrame(frame, view);
    ToolBar tb;
    ASSERT_TRUE(tb.Create(&frame));
    ASSERT_TRUE(tb.LoadToolBar(kStrip));
    StatusBar sb;
    ASSERT_TRUE(sb.Create(&frame));
    const UINT panes[] = {ID_SEPARATOR, kPaneState};
    ASSERT_TRUE(sb.SetIndicators(panes, 2));
    DockingBar dock;
    ASSERT_TRUE(
        dock.Create(&frame, "Trading", 0xE820, WS_CHILD | WS_VISIBLE | CBRS_LEFT, Size(120, 80)));

    RepositionBars(&frame, 0, 0xFFFF, kBlankView);

    const int tbH = tb.CalcFixedLayout(true, true).cy;
    const int sbH = sb.CalcFixedLayout(true, true).cy;
    ASSERT_GT(tbH, 22);
    ASSERT_GT(sbH, 10);
    // The first created bar owns the corners.
    EXPECT_EQ(ChildRect(tb), Rect(0, 0, 400, tbH));
    EXPECT_EQ(ChildRect(sb), Rect(0, 300 - sbH, 400, 300));
    EXPECT_EQ(ChildRect(dock), Rect(0, tbH, 120, 300 - sbH));
    EXPECT_EQ(ChildRect(view), Rect(120, tbH, 400, 300 - sbH));

    // A hidden bar takes no room.
    dock.ShowWindow(SW_HIDE);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(view), Rect(0, tbH, 400, 300 - sbH));

    // Right and bottom sides are taken from the far edges.
    dock.ShowWindow(SW_SHOW);
    dock.m_dwStyle = (dock.m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_RIGHT;
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(dock), Rect(280, tbH, 400, 300 - sbH));
    EXPECT_EQ(ChildRect(view), Rect(0, tbH, 280, 300 - sbH));
}

TEST_F(BarsLayoutTest, QueryExtraAndIdRange) {
    TestFrame frame;
    Window view;
    MakeFrame(frame, view);
    ToolBar tb;
    ASSERT_TRUE(tb.Create(&frame));
    ASSERT_TRUE(tb.LoadToolBar(kStrip));
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    const Rect placed = ChildRect(view);
    const int tbH = tb.CalcFixedLayout(true, true).cy;

    // A query moves nothing and answers what would be left.
    Rect left;
    const Rect client(0, 0, 300, 200);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView, reposQuery, &left, &client);
    EXPECT_EQ(left, Rect(0, tbH, 300, 200));
    EXPECT_EQ(ChildRect(view), placed);
    // Without stretching the query answers the bars' total size.
    RepositionBars(&frame, 0, 0xFFFF, kBlankView, reposQuery, &left, &client, false);
    EXPECT_EQ(left.top, 0);
    EXPECT_EQ(left.bottom, tbH);

    // Extra insets shrink the leftover pane.
    Rect extra(5, 6, 7, 8);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView, reposExtra, &extra);
    EXPECT_EQ(ChildRect(view), Rect(5, tbH + 6, 393, 292));

    // Bars outside the id range are left alone; the pane still gets the rest.
    tb.MoveWindow(0, 100, 50, 10);
    RepositionBars(&frame, 0, 0x100, kBlankView);
    EXPECT_EQ(ChildRect(tb), Rect(0, 100, 50, 110));
    EXPECT_EQ(ChildRect(view), Rect(0, 0, 400, 300));
    // reposNoPosLeftOver leaves the pane where it is.
    view.MoveWindow(1, 2, 3, 4);
    RepositionBars(&frame, 0, 0xFFFF, kBlankView, reposNoPosLeftOver);
    EXPECT_EQ(ChildRect(view), Rect(1, 2, 4, 6));
    EXPECT_EQ(ChildRect(tb), Rect(0, 0, 400, tbH));
}

TEST_F(BarsLayoutTest, BarsLargerThanTheFrameAreClipped) {
    TestFrame frame;
    Window view;
    ASSERT_TRUE(wintest::MakeTop(frame, 50, 50, 100, 40));
    ASSERT_TRUE(wintest::MakeChild(view, frame, Rect(0, 0, 10, 10), kBlankView));
    DockingBar top, bottom;
    ASSERT_TRUE(top.Create(&frame, "a", 0xE821, WS_CHILD | WS_VISIBLE | CBRS_TOP, Size(50, 30)));
    ASSERT_TRUE(
        bottom.Create(&frame, "b", 0xE822, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, Size(50, 30)));
    RepositionBars(&frame, 0, 0xFFFF, kBlankView);
    EXPECT_EQ(ChildRect(top), Rect(0, 0, 100, 30));
    EXPECT_EQ(ChildRect(bottom), Rect(0, 30, 100, 40));
    EXPECT_EQ(ChildRect(view).Height(), 0);
}

}  // namespace
}  // namespace barstest
