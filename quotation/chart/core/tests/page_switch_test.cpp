/*
 * Checks how a chart view switches pages: which region it makes, when it reuses one, and what it
 * keeps as its page source. A request enters through ShowStockPage or a page's own method, and new
 * regions come from the global region factory, replaced here by one that counts. The fake region
 * and the hook view record what the view calls, so the tests compare calls and counts instead of
 * pictures. The view needs a frame and registered markets before a page can be shown, and the
 * fixture supplies both.
 */
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/region_base.h"
#include "test_markets.h"

namespace {

// A region that records what the view tells it.
class FakeRegion : public CCutBase {
  public:
    explicit FakeRegion(const RegionRequest& r) : request(r) {
        if (r.instrument) SetStock(r.instrument);
    }
    int AttachView(CQXView* view, int) override {
        attachedTo = view;
        return 1;
    }
    // The counter tells a switch on a kept region from the making of a new one. ChangeStock leaves
    // it alone, so changes stands for technical page switches.
    void ChangeTechPage(int period, StockUserInfo* instrument, CQXView*, int) override {
        lastPeriod = period;
        SetStock(instrument);
        ++changes;
    }
    void SetGoldContractScale(int mode, int) override { trendMode = mode; }
    int ChangeStock(const StockUserInfo* instrument) override {
        SetStock(instrument);
        return 1;
    }
    RegionRequest request;
    CQXView* attachedTo = nullptr;
    int lastPeriod = -1;
    int changes = 0;
    // The -1 values are ones no test expects from the view, so a call that never came stays
    // visible.
    int trendMode = -1;
};

// The factory keeps no pointer to what it makes; made is its only record.
class FakeFactory : public RegionFactory {
  public:
    CCutBase* CreateRegion(const RegionRequest& request) override {
        ++made;
        return new FakeRegion(request);
    }
    int made = 0;
};

class PageSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddTestMarket(0x1100, 0x1101, {"600000", "600036", "600519"});
        AddTestMarket(0x6100, 0x6101, {"AU9999", "AUTD", "AGTD"});
        // The global factory pointer refers to a fixture member, so TearDown withdraws it before
        // the fixture is destroyed.
        SetRegionFactory(&factory);
        view.SetFrame(&frame);
    }
    void TearDown() override {
        SetRegionFactory(nullptr);
        FreeAllBourses();
    }
    // The page code goes into word and the period into kind, which some pages read as a second
    // code.
    static StockSourceItem Source(uint32_t page, uint16_t market, const char* code, int period = 6) {
        StockSourceItem s;
        s.word = int32_t(page);
        s.kind = period;
        s.code = CodeInfo(market, code);
        return s;
    }
    // Members are destroyed in reverse order, so view goes first, while the frame and the factory
    // it uses still exist.
    FakeFactory factory;
    CQXBaseMainFrame frame;
    CQXView view;
};

TEST_F(PageSwitchTest, TechnicalPageRegionIsMadeOnceAndReused) {
    StockSourceItem s = Source(36, 0x1101, "600000");
    // The result is 0 although a region is made, and also 0 for the unknown code below, so success
    // has to be read from the view's state.
    EXPECT_EQ(view.ShowStockPage(&s, true, false, 0, false), 0);
    ASSERT_EQ(factory.made, 1);
    auto* region = dynamic_cast<FakeRegion*>(view.GetPageObject());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->attachedTo, &view);
    EXPECT_EQ(view.GetLayoutKind(nullptr), 4);  // a stock's code 36 becomes 105
    EXPECT_EQ(view.GetPageParam()->word, 105);
    EXPECT_EQ(view.GetCurrentStock()->GetCode(), "600000");

    // A new period and instrument reach the existing region through ChangeTechPage; made stays 1
    // and changes becomes 1.
    StockSourceItem next = Source(105, 0x1101, "600036", 5);
    view.ShowStockPage(&next, true, false, 0, false);
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(region->changes, 1);
    EXPECT_EQ(region->lastPeriod, 5);
    EXPECT_EQ(view.GetCurrentStock()->GetCode(), "600036");

    // The code is in no registered market, so the page source must stay at 600036 and not take the
    // unresolved code.
    StockSourceItem unknown = Source(36, 0x1101, "999999");
    EXPECT_EQ(view.ShowStockPage(&unknown, true, false, 0, false), 0);
    EXPECT_EQ(view.GetPageParam()->code.GetCode(), "600036");  // unchanged
}

TEST_F(PageSwitchTest, TrendRequestOnAnEmptyViewOnlyKeepsTheSource) {
    StockSourceItem s = Source(96, 0x1101, "600000");
    EXPECT_EQ(view.ShowStockPage(&s, true, false, 0, false), 0);
    EXPECT_EQ(factory.made, 0);
    // Code 96 is stored as 105 although no region was made.
    EXPECT_EQ(view.GetPageParam()->word, 105);
    CQXView noFrame;
    EXPECT_EQ(noFrame.ShowStockPage(&s, true, false, 0, false), 0);
    // Without a frame even the source is not taken over, and word keeps its initial 0.
    EXPECT_EQ(noFrame.GetPageParam()->word, 0);
}

TEST_F(PageSwitchTest, TrendModesOfGoldContracts) {
    StockUserInfo* spot = FindStockByCode("AU9999", 0x6101, kFindByCode, false);
    StockUserInfo* deferred = FindStockByCode("AUTD", 0x6101, kFindByCode, false);
    ASSERT_NE(spot, nullptr);
    // For AU9999 the mode follows the period already in the page source, so this 1 is what the
    // region receives.
    view.GetPageParam()->kind = 1;
    view.ShowTrendPage(spot);
    auto* region = dynamic_cast<FakeRegion*>(view.GetPageObject());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->trendMode, 1);  // the period byte
    view.ShowTrendPage(deferred);
    EXPECT_EQ(region->trendMode, 51);
    // AUTD turns the mode into 51 and also writes it to the page source, where it outlives the
    // switch to another contract.
    EXPECT_EQ(view.GetPageParam()->kind, 51);
    view.ShowTrendPage(spot);  // 51 left from before
    // Back on AU9999 the leftover 51 is not passed on but becomes 48. The same region served all
    // three calls.
    EXPECT_EQ(region->trendMode, 48);
    EXPECT_EQ(factory.made, 1);
}

TEST_F(PageSwitchTest, PagingThroughThePageStockListWraps) {
    StockSourceItem s = Source(105, 0x1101, "600519");
    // With no list given, the view gets the market's list from its frame. The result is an index
    // from 0, so the third code gives 2, unlike the position from GetStockList, which counts from
    // 1.
    EXPECT_EQ(view.SetPageStockList(&s, nullptr, -1), 2);  // the market's list, from the frame
    ASSERT_EQ(view.GetPageStockList()->size(), 3u);
    // Each call moves the position: forward from index 2 wraps to 600000, then back from index 0
    // wraps to 600519. Had the first call not moved it, the second would give 600036.
    EXPECT_EQ(view.GetNextPageStock(nullptr, true)->GetCode(), "600000");
    EXPECT_EQ(view.GetNextPageStock(nullptr, false)->GetCode(), "600519");
    // The entries are copied into a separate vector, because the next call replaces the view's own
    // list.
    std::vector<StockUserInfo*> two = {(*view.GetPageStockList())[0], (*view.GetPageStockList())[1]};
    StockSourceItem first = Source(105, 0x1101, "600000");
    EXPECT_EQ(view.SetPageStockList(&first, &two, -1), 0);
    EXPECT_EQ(view.GetNextPageStock(nullptr, false)->GetCode(), "600036");
}

TEST_F(PageSwitchTest, PreviousPageNeedsAnEarlierRecord) {
    EXPECT_EQ(view.ShowPreviousPage(), 0);
    CQXDrawObj page;
    auto info = std::make_unique<CreatedDrawObjInfo>();
    info->object = &page;
    info->source = Source(105, 0x1101, "600000");
    // The one record belongs to the page on display, so there is nothing earlier to return to.
    // Page and record must both survive the refused call.
    view.CreatedObjects().push_back(std::move(info));
    view.SetPageObject(&page);
    EXPECT_EQ(view.ShowPreviousPage(), 0);
    EXPECT_EQ(view.GetPageObject(), &page);
    EXPECT_EQ(view.CreatedObjects().size(), 1u);
}

TEST_F(PageSwitchTest, LayoutKindsOfPageCodes) {
    // Code 36 gives 5 here because the source names no stock; shown for a stock it becomes 105 and
    // gives 4. Codes 130 and 153 give 0 in a plain view, whereas the hook view below reports 1
    // after showing them.
    const std::pair<uint32_t, int> table[] = {{16, 6}, {18, 9}, {21, 7}, {32, 7}, {36, 5},
                                              {105, 4}, {113, 3}, {114, 15}, {116, 17}, {24, 0},
                                              {34, 0}, {40, 0}, {130, 0}, {153, 0}};
    for (auto [code, kind] : table) {
        StockSourceItem s = Source(code, 0, "");
        EXPECT_EQ(view.GetLayoutKind(&s), kind) << code;
    }
}

TEST_F(PageSwitchTest, GannRegionThatCannotBeMadeIsReported) {
    // ShowGannPage does report failure: 0 without a factory, 1 once one is set. The failed attempt
    // must not keep the same view from trying again.
    SetRegionFactory(nullptr);
    StockSourceItem s = Source(116, 0x1101, "600000");
    EXPECT_EQ(view.ShowGannPage(&s), 0);
    SetRegionFactory(&factory);
    EXPECT_EQ(view.ShowGannPage(&s), 1);
    EXPECT_NE(view.GetPageObject(), nullptr);
}

}  // namespace

namespace {

// An object that counts its repaints.
class PaintCounter : public CQXDrawObj {
  public:
    void Invalidate(CQXView*) override { ++repaints; }
    int repaints = 0;
};

// A page view that takes every page code and records which of its page hooks ran.
class HookView : public CQXView {
  public:
    bool AcceptsPageCode(const StockSourceItem*) const override { return true; }
    CQXBase* ShowPageHook133(const StockSourceItem*) override { return Ran(133); }
    CQXBase* ShowPageHook134(const StockSourceItem*) override { return Ran(134); }
    CQXBase* ShowPageHook135(const StockSourceItem*) override { return Ran(135); }
    CQXBase* ShowPageHook136(const StockSourceItem*) override { return Ran(136); }
    CQXBase* ShowPageHook137(const StockSourceItem*) override { return Ran(137); }
    CQXBase* ShowPageHook139(const StockSourceItem*) override { return Ran(139); }
    CQXBase* ShowPageHook141(const StockSourceItem*) override { return Ran(141); }
    CQXBase* ShowPageHook143(const StockSourceItem*) override { return Ran(143); }
    CQXBase* ShowPageHook144(const StockSourceItem*) override { return Ran(144); }
    // Returning an object makes the hook count as having produced a page, and its repaint counter
    // shows whether the view redrew it.
    CQXBase* Ran(int hook) {
        hooks.push_back(hook);
        return &shown;
    }
    std::vector<int> hooks;
    PaintCounter shown;
};

}  // namespace

TEST_F(PageSwitchTest, PageCodesReachTheirPageHooks) {
    struct Case {
        uint32_t code;
        // Passed as the period of Source, so it ends up in the source's kind. It decides between
        // hooks of one page code: 272 runs hook 141 with 'J' but hook 133 with 'K'.
        int second;
        int hook;  // 0: none
        int layoutKind;
        // Code 80 runs hook 144 for both 5 and 28490, but just the first repaints the object; with
        // 104 no hook runs.
        int repaints;
    } cases[] = {
        {97, 0, 134, 1, 0},  {104, 0, 134, 1, 0},    {100, 0, 0, 0, 0},     {130, 0, 136, 1, 0},
        {131, 0, 137, 1, 0}, {134, 0, 135, 1, 0},    {144, 0, 135, 1, 0},   {153, 0, 139, 1, 0},
        {256, 0, 143, 0, 0}, {272, 'J', 141, 0, 0},  {272, 'K', 133, 2, 0}, {80, 5, 144, 0, 1},
        {80, 104, 0, 0, 0},  {80, 28490, 144, 0, 0}, {112, 0, 0, 0, 0},     {288, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh view for each case keeps recorded hooks, layout and repaints from adding up
        // across the table.
        HookView hv;
        hv.SetFrame(&frame);
        StockSourceItem s = Source(c.code, 0x1101, "600000", c.second);
        hv.ShowStockPage(&s, true, false, 0, false);
        EXPECT_EQ(hv.hooks, c.hook ? std::vector<int>{c.hook} : std::vector<int>{}) << c.code;
        EXPECT_EQ(hv.GetLayoutKind(nullptr), c.layoutKind) << c.code;
        EXPECT_EQ(hv.shown.repaints, c.repaints) << c.code << "/" << c.second;
    }
    // These pages are served by the hooks alone, so the region factory is never asked.
    EXPECT_EQ(factory.made, 0);
}

TEST_F(PageSwitchTest, BasicInfoPageKeepsASecondTableAsAPageRecord) {
    StockUserInfo* first = FindStockByCode("600000", 0x1101, kFindByCode, false);
    StockUserInfo* second = FindStockByCode("600036", 0x1101, kFindByCode, false);
    view.ShowBasicInfoPage(first);  // layout flag 1 is the default
    CQXBase* table = view.GetPageObject();
    ASSERT_NE(table, nullptr);
    // The first table is held in the view's own slot, not as a page record, which is why the
    // record list is still empty.
    EXPECT_EQ(view.OwnRegion(RegionSlot::BasicInfo), table);
    EXPECT_TRUE(view.CreatedObjects().empty());

    // The kept table has no page record: a second table is made and kept as an owned record.
    view.ShowBasicInfoPage(second);
    CQXBase* other = view.GetPageObject();
    ASSERT_NE(other, table);
    // The count covers both tables: the one in the slot and the recorded one.
    EXPECT_EQ(factory.made, 2);
    ASSERT_EQ(view.CreatedObjects().size(), 1u);
    EXPECT_EQ(view.CreatedObjects()[0]->object, other);
    EXPECT_TRUE(view.CreatedObjects()[0]->owned);
    EXPECT_EQ(view.CreatedObjects()[0]->stock, second);

    // Shown again, the recorded table is reused and told the instrument.
    view.ShowBasicInfoPage(first);
    // The slot's table was made for 600000, yet the recorded one is chosen and switched over to
    // that instrument.
    EXPECT_EQ(view.GetPageObject(), other);
    EXPECT_EQ(factory.made, 2);
    EXPECT_EQ(other->GetStock()->GetCode(), "600000");

    // Outside the multi-page layout the kept table is replaced.
    view.SetLayoutFlag(0);
    view.ShowBasicInfoPage(second);
    // With layout flag 0 a third table is made and takes the slot, so the slot and the page on
    // display are the same object again.
    EXPECT_EQ(factory.made, 3);
    EXPECT_EQ(view.OwnRegion(RegionSlot::BasicInfo), view.GetPageObject());
}
