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
    void ChangeTechPage(int period, StockUserInfo* instrument, CQXView*, int) override {
        lastPeriod = period;
        SetStock(instrument);
        ++changes;
    }
    void SetGoldContractScale(int mode, int) override { trendMode = mode; }
    RegionRequest request;
    CQXView* attachedTo = nullptr;
    int lastPeriod = -1;
    int changes = 0;
    int trendMode = -1;
};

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
        SetRegionFactory(&factory);
        view.SetFrame(&frame);
    }
    void TearDown() override {
        SetRegionFactory(nullptr);
        FreeAllBourses();
    }
    static StockSourceItem Source(uint32_t page, uint16_t market, const char* code, int period = 6) {
        StockSourceItem s;
        s.word = int32_t(page);
        s.kind = period;
        s.code = CodeInfo(market, code);
        return s;
    }
    FakeFactory factory;
    CQXBaseMainFrame frame;
    CQXView view;
};

TEST_F(PageSwitchTest, TechnicalPageRegionIsMadeOnceAndReused) {
    StockSourceItem s = Source(36, 0x1101, "600000");
    EXPECT_EQ(view.ShowStockPage(&s, true, false, 0, false), 0);
    ASSERT_EQ(factory.made, 1);
    auto* region = dynamic_cast<FakeRegion*>(view.GetPageObject());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->attachedTo, &view);
    EXPECT_EQ(view.GetLayoutKind(nullptr), 4);  // a stock's code 36 becomes 105
    EXPECT_EQ(view.GetPageParam()->word, 105);
    EXPECT_EQ(view.GetCurrentStock()->GetCode(), "600000");

    StockSourceItem next = Source(105, 0x1101, "600036", 5);
    view.ShowStockPage(&next, true, false, 0, false);
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(region->changes, 1);
    EXPECT_EQ(region->lastPeriod, 5);
    EXPECT_EQ(view.GetCurrentStock()->GetCode(), "600036");

    StockSourceItem unknown = Source(36, 0x1101, "999999");
    EXPECT_EQ(view.ShowStockPage(&unknown, true, false, 0, false), 0);
    EXPECT_EQ(view.GetPageParam()->code.GetCode(), "600036");  // unchanged
}

TEST_F(PageSwitchTest, TrendRequestOnAnEmptyViewOnlyKeepsTheSource) {
    StockSourceItem s = Source(96, 0x1101, "600000");
    EXPECT_EQ(view.ShowStockPage(&s, true, false, 0, false), 0);
    EXPECT_EQ(factory.made, 0);
    EXPECT_EQ(view.GetPageParam()->word, 105);
    CQXView noFrame;
    EXPECT_EQ(noFrame.ShowStockPage(&s, true, false, 0, false), 0);
    EXPECT_EQ(noFrame.GetPageParam()->word, 0);
}

TEST_F(PageSwitchTest, TrendModesOfGoldContracts) {
    StockUserInfo* spot = FindStockByCode("AU9999", 0x6101, kFindByCode, false);
    StockUserInfo* deferred = FindStockByCode("AUTD", 0x6101, kFindByCode, false);
    ASSERT_NE(spot, nullptr);
    view.GetPageParam()->kind = 1;
    view.ShowTrendPage(spot);
    auto* region = dynamic_cast<FakeRegion*>(view.GetPageObject());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->trendMode, 1);  // the period byte
    view.ShowTrendPage(deferred);
    EXPECT_EQ(region->trendMode, 51);
    EXPECT_EQ(view.GetPageParam()->kind, 51);
    view.ShowTrendPage(spot);  // 51 left from before
    EXPECT_EQ(region->trendMode, 48);
    EXPECT_EQ(factory.made, 1);
}

TEST_F(PageSwitchTest, PagingThroughThePageStockListWraps) {
    StockSourceItem s = Source(105, 0x1101, "600519");
    EXPECT_EQ(view.SetPageStockList(&s, nullptr, -1), 2);  // the market's list, from the frame
    ASSERT_EQ(view.GetPageStockList()->size(), 3u);
    EXPECT_EQ(view.GetNextPageStock(nullptr, true)->GetCode(), "600000");
    EXPECT_EQ(view.GetNextPageStock(nullptr, false)->GetCode(), "600519");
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
    view.CreatedObjects().push_back(std::move(info));
    view.SetPageObject(&page);
    EXPECT_EQ(view.ShowPreviousPage(), 0);
    EXPECT_EQ(view.GetPageObject(), &page);
    EXPECT_EQ(view.CreatedObjects().size(), 1u);
}

TEST_F(PageSwitchTest, LayoutKindsOfPageCodes) {
    const std::pair<uint32_t, int> table[] = {{16, 6}, {18, 9}, {21, 7}, {32, 7}, {36, 5},
                                              {105, 4}, {113, 3}, {114, 15}, {116, 17}, {24, 0},
                                              {34, 0}, {40, 0}, {130, 0}, {153, 0}};
    for (auto [code, kind] : table) {
        StockSourceItem s = Source(code, 0, "");
        EXPECT_EQ(view.GetLayoutKind(&s), kind) << code;
    }
}

TEST_F(PageSwitchTest, GannRegionThatCannotBeMadeIsReported) {
    SetRegionFactory(nullptr);
    StockSourceItem s = Source(116, 0x1101, "600000");
    EXPECT_EQ(view.ShowGannPage(&s), 0);
    SetRegionFactory(&factory);
    EXPECT_EQ(view.ShowGannPage(&s), 1);
    EXPECT_NE(view.GetPageObject(), nullptr);
}

}  // namespace
