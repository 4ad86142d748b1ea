/*
 * These tests drive CCutRegion through small child objects and check what its callers can see:
 * which child gets a mouse call, what the view's object list holds, and what text or bytes come
 * out. Probe children return a fixed number, so a returned value names the child that was reached.
 * TestRegion opens the protected parts and counts cursor removals. View tests compare the object
 * list before and after a change, the time test needs a registered market, and the page file test
 * writes regions into strings and reads them back.
 */
#include "regions/region_base.h"

#include <gtest/gtest.h>

#include <string>

#include "base/archive.h"
#include "common/stock_manager.h"
#include "regions_test_env.h"

namespace {

using regions_test::RegionsTest;
using regions_test::WindowView;

// A child that answers every routed call with its own number.
class Probe : public CQXDrawObj {
  public:
    Probe(const ui::Rect& r, int answer, int state) : CQXDrawObj(r), answer_(answer) {
        // A state of 0 is left unset, which gives a child that fits no state test. In the routing
        // test 8 stands for a child that takes clicks and 16 for one that answers the cursor.
        if (state) SetState(state);
    }
    int OnLButtonDown(unsigned, int, int, CQXView*) override { return answer_; }
    int OnLButtonDblClk(unsigned, int, int, CQXView*) override { return answer_; }
    int OnSetCursor(unsigned, int, int, CQXView*) override { return answer_; }
    int OnRButtonUp(unsigned, int, int, CQXView*) override { return answer_; }
    int answer_;
};

class TestRegion : public CCutRegion {
  public:
    using CCutRegion::CCutRegion;
    using CCutRegion::AddFigure;
    int cursorMoves = 0;
    // Replaces the real cursor move, so no view is needed. Only the pair -1, -1, which takes the
    // cursor away, is counted.
    void MoveCursorTo(int index, int y, CQXView*) override {
        if (index == -1 && y == -1) ++cursorMoves;
    }
};

TEST_F(RegionsTest, MouseGoesToTheFirstQualifyingVisibleChild) {
    TestRegion empty;
    EXPECT_EQ(empty.OnLButtonDown(0, 5, 5, nullptr), 0);
    EXPECT_EQ(empty.OnLButtonDblClk(0, 5, 5, nullptr), 0);
    EXPECT_EQ(empty.OnSetCursor(0, 5, 5, nullptr), 0);
    EXPECT_EQ(empty.RouteContextMenu(0, {5, 5}), 0);

    TestRegion region(ui::Rect(0, 0, 200, 200), nullptr);
    // The hidden child comes first and covers the same area as the next two, so routing that
    // overlooked the hidden style would answer 7.
    auto* hidden = region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 0, 100, 100), 7, 1));
    hidden->AddStyle(kStyleZoomHidden);
    region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 0, 100, 100), 8, 8));    // clicks only
    region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 0, 100, 100), 9, 16));   // cursor only
    region.AddFigure(std::make_unique<Probe>(ui::Rect(100, 0, 200, 100), 10, 0));  // no state
    EXPECT_EQ(region.OnLButtonDown(0, 10, 10, nullptr), 8);
    // The child answering 8 is met first but lacks the cursor state, so the search goes on to the
    // one answering 9.
    EXPECT_EQ(region.OnSetCursor(0, 10, 10, nullptr), 9);
    EXPECT_EQ(region.OnLButtonDblClk(0, 10, 10, nullptr), 8);
    EXPECT_EQ(region.RouteContextMenu(0, {10, 10}), 8);
    // Right and bottom edges lie outside; the child without state takes no clicks.
    EXPECT_EQ(region.OnLButtonDown(0, 100, 10, nullptr), 0);
    // At x 100 the first three children have ended and the fourth begins. A double click does not
    // ask for the click state, so it gets 10 where the single click above got 0.
    EXPECT_EQ(region.OnLButtonDblClk(0, 100, 10, nullptr), 10);
    EXPECT_EQ(region.OnLButtonDblClk(0, 150, 100, nullptr), 0);
    EXPECT_EQ(region.FindFigureAt({10, 10}), region.Figures()[1].get());
}

TEST_F(RegionsTest, ZoomingTwiceGivesBackTheSameObjectListAndLayout) {
    WindowView view;
    TestRegion region(ui::Rect(0, 0, 400, 300), &view);
    auto* a = region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 0, 400, 150), 1, 1));
    auto* b = region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 150, 400, 300), 2, 1));
    region.AttachView(&view, 1);
    const std::vector<CQXBase*> before = view.GetObjectList();
    // The region itself and its two children.
    ASSERT_EQ(before.size(), 3u);

    region.ToggleZoom(b, {});
    EXPECT_TRUE(region.IsZoomed());
    EXPECT_TRUE(a->TestStyle(kStyleZoomHidden));
    EXPECT_FALSE(a->IsVisible());
    // The point lay in the upper pane before the zoom. The lower pane now fills the view's 800 by
    // 600 and takes it.
    EXPECT_EQ(region.OnLButtonDown(0, 10, 10, nullptr), 2);  // never the hidden pane
    EXPECT_EQ(b->GetRect(), view.viewRect);
    EXPECT_EQ(view.GetObjectList(), (std::vector<CQXBase*>{b, &region}));

    region.ToggleZoom(b, {});
    EXPECT_FALSE(region.IsZoomed());
    EXPECT_FALSE(a->TestStyle(kStyleZoomHidden));
    // Compares the whole list, so a child put back in another place, which would change the
    // drawing order, fails as well.
    EXPECT_EQ(view.GetObjectList(), before);
    region.ToggleZoom(nullptr, {});  // no child: nothing
    EXPECT_FALSE(region.IsZoomed());
    region.DeleteContents();
    EXPECT_TRUE(view.GetObjectList().size() == 1u);  // only the region is left in the view
}

TEST_F(RegionsTest, EndInteractModeReportsTheModeOnceAndRemovesTheCursor) {
    WindowView view;
    TestRegion region(ui::Rect(), &view);
    // Mode 5 is reported back, while 2 and 0 both give 0. Ending clears the mode, so the second
    // call gives 0 in each case.
    const struct {
        int mode, answer;
    } cases[] = {{2, 0}, {5, 5}, {0, 0}};
    for (auto c : cases) {
        region.SetInteractMode(c.mode);
        EXPECT_EQ(region.EndInteractMode(), c.answer) << c.mode;
        EXPECT_EQ(region.EndInteractMode(), 0);
    }
    // Three modes with two calls each: the cursor is removed on every call, even when there is no
    // mode to report.
    EXPECT_EQ(region.cursorMoves, 6);
}

TEST_F(RegionsTest, MinuteTimesOfTheInstrumentsMarket) {
    regions_test::AddTestMarket({"AU9999"});
    TestRegion region;
    EXPECT_EQ(region.FormatMinuteTime(0, MinuteTimeFormat::Clock), "");  // no instrument
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(regions_test::kTestMarket, "AU9999");
    region.SetStock(&gold);
    EXPECT_EQ(region.FormatMinuteTime(0, MinuteTimeFormat::DateTime), "03/16-09:30");
    EXPECT_EQ(region.FormatMinuteTime(0, MinuteTimeFormat::Packed), "03160930");
    EXPECT_EQ(region.FormatMinuteTime(0, MinuteTimeFormat::Clock), "09:30");
    // The morning session takes minutes 0 to 119, so minute 125 lies 5 minutes into the session
    // that opens at 13:00.
    EXPECT_EQ(region.FormatMinuteTime(125, MinuteTimeFormat::Clock), "13:05");
    EXPECT_EQ(region.FormatMinuteTime(-1, MinuteTimeFormat::Clock), "");
    EXPECT_EQ(region.FormatMinuteTime(5000, MinuteTimeFormat::Clock), "");  // past the close
    gold.codeInfo = CodeInfo(0x7700, "X");  // a market without sessions
    region.SetStock(&gold);
    EXPECT_EQ(region.FormatMinuteTime(0, MinuteTimeFormat::Clock), "");
    // The market tables outlive the test, so they are emptied here to keep this market out of
    // later tests.
    FreeAllBourses();
}

TEST_F(RegionsTest, PageFileKeepsTheInstrumentOrItsAbsence) {
    std::string bare, held;
    {
        TestRegion region(ui::Rect(1, 2, 3, 4), nullptr);
        base::Archive ar(&bare);
        region.Serialize(ar);
        ar.Close();
    }
    std::string base;
    {
        CQXDrawObj plain(ui::Rect(1, 2, 3, 4));
        base::Archive ar(&base);
        plain.Serialize(ar);
        ar.Close();
    }
    // The region adds one byte to what a plain drawing object writes, a zero that says no
    // instrument follows.
    ASSERT_EQ(bare.size(), base.size() + 1);
    EXPECT_EQ(bare.back(), '\0');
    {
        TestRegion region(ui::Rect(1, 2, 3, 4), nullptr);
        StockUserInfo silver;
        silver.codeInfo = CodeInfo(0x5100, "AG9999");
        std::strcpy(silver.name, "Silver");
        region.SetStock(&silver);
        base::Archive ar(&held);
        region.Serialize(ar);
        ar.Close();
    }
    TestRegion loaded;
    {
        StockUserInfo stale;
        // An instrument is set before loading, so the null afterwards shows that reading an absent
        // one clears the old one.
        loaded.SetStock(&stale);
        base::Archive ar{std::string_view(bare)};
        loaded.Serialize(ar);
        EXPECT_EQ(loaded.GetStock(), nullptr);
    }
    {
        base::Archive ar{std::string_view(held)};
        loaded.Serialize(ar);
        ASSERT_NE(loaded.GetStock(), nullptr);
        EXPECT_EQ(loaded.GetStock()->GetCode(), "AG9999");
        EXPECT_EQ(loaded.GetStock()->GetName(), "Silver");
    }
    // A record cut inside the instrument is an error, not a half instrument.
    base::Archive ar{std::string_view(held).substr(0, held.size() - 3)};
    EXPECT_THROW(loaded.Serialize(ar), base::ArchiveException);
}

TEST_F(RegionsTest, TitleStyleWithoutABoxKindRebuildsTheListAndStops) {
    WindowView view;
    TestRegion region(ui::Rect(0, 0, 100, 100), &view);
    region.AddFigure(std::make_unique<Probe>(ui::Rect(0, 0, 100, 100), 1, 1));
    region.SetTitleStyle(nullptr, 0, 1);
    EXPECT_EQ(region.GetTitleKind(), 0);
    EXPECT_EQ(region.GetTitleBox(), nullptr);
    // The region and its child are in the list although AttachView was never called, so the title
    // call itself built it.
    EXPECT_EQ(view.GetObjectList().size(), 2u);
}

}  // namespace
