// Marks of a price chart: the tips of ex-rights, selection and information marks and what a
// double click on them does.
#include <gtest/gtest.h>

#include <cmath>

#include "common/finance_data.h"
#include "common/value_chain.h"
#include "figures/tech_kline.h"
#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

class TechKLineMarksTest : public FiguresTest {
  protected:
    // Bars with an ex-rights mark at 40 (a dividend of 0.5 on 1 June), a selection mark at 38
    // and 45, a memo at 50 and two information titles at 60.
    void SetUp() override {
        FiguresTest::SetUp();
        bars_ = GoldBars(120);
        auto chain = [&](int i) {
            StockDay& d = bars_[size_t(i)];
            if (!d.chain) d.chain = pool_.NewChain();
            return d.chain;
        };
        exRights_.date = 20240601;
        exRights_.dividend = 0.5f;
        bars_[40].flags |= kMarkExRights;
        chain(40)->GetNth(1)->value = reinterpret_cast<intptr_t>(&exRights_);
        for (int i : {38, 45}) {
            bars_[size_t(i)].flags |= kMarkSelection;
            chain(i)->GetNth(2)->value = 20240520;
        }
        bars_[45].flags |= kMarkExRights;
        chain(45)->GetNth(1)->value = reinterpret_cast<intptr_t>(&exRights_);
        bars_[50].flags |= kMarkMemo;
        bars_[60].flags |= kMarkInformation;
        chain(60)->value = reinterpret_cast<intptr_t>(&titles_);
        LastSelectionName() = "均线多头";
        page_.SetBars(bars_);
        pane_ = page_.Pane(0);
        pane_->SetFirstVisible(&page_.View(), 20);
        plot_ = pane_->Scale()->GetScaleRect();
    }
    int X(int i) const { return int(std::lround(pane_->GetBarX(i))); }

    ChainArray pool_;
    ChuQuanData exRights_{};
    BarInformationTitles titles_{"金价创新高", "交割通知"};
    std::vector<StockDay> bars_;
    KLinePage page_{900, 400, {{"KLINE", 0}}, 6};
    CDrawTechKLine* pane_ = nullptr;
    ui::Rect plot_;
};

TEST_F(TechKLineMarksTest, TipsOfTheMarks) {
    const int bottom = plot_.bottom - 5, memo = plot_.bottom - 25, top = plot_.top + 5;
    struct Case {
        int index, dx, y;
        int result;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        // The ex-rights record itself wins over a selection two records before it.
        {40, 0, bottom, 1, "除权日提示", "2024年06月01日除权(每十股:红利5元)"},
        // Near an ex-rights record (up to three before and two after).
        {42, 3, bottom, 1, "除权日提示", "2024年06月01日除权(每十股:红利5元)"},
        {37, 0, bottom, 1, "选股提示", "2024年05月20日 均线多头"},
        // On one record a selection wins over an ex-rights mark.
        {45, 0, bottom, 1, "选股提示", "2024年05月20日 均线多头"},
        {60, 0, top, 1, "", "1、金价创新高\r\n2、交割通知"},
        {50, 0, memo, 0, "", ""},       // memos give no tip
        {40, 9, bottom, 0, "", ""},     // too far beside the bar
        {30, 0, bottom, 0, "", ""},     // no mark near
        {40, 0, plot_.top + 80, 0, "", ""},  // the body of the plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.dx << " " << c.y);
        PointInfoText tip;
        EXPECT_EQ(pane_->GetMarkTipText(&tip, c.index, X(c.index) + c.dx, c.y), c.result);
        EXPECT_EQ(tip.title, c.title);
        EXPECT_EQ(tip.body, c.body);
    }
    // Rights shares, price and bonus shares with their trailing zeros removed.
    ChuQuanData full{};
    full.date = 20231215;
    full.bonusRatio = 0.3f;
    full.rightsRatio = 0.25f;
    full.rightsPrice = 4.5f;
    exRights_ = full;
    PointInfoText tip;
    ASSERT_EQ(pane_->GetMarkTipText(&tip, 40, X(40), bottom), 1);
    EXPECT_EQ(tip.body, "2023年12月15日除权(每十股:送3股,配2.5股,配股价4.5)");
}

TEST_F(TechKLineMarksTest, DoubleClicksOnTheMarks) {
    TestRegion& region = page_.Region();
    TestView& view = page_.View();
    uint8_t code = 0xFF;
    region.currentRecord = 41;
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(41), plot_.bottom - 5, &code), 1);
    ASSERT_EQ(view.hooks.size(), 1u);
    EXPECT_EQ(view.hooks[0], std::make_pair(kHookExRightsInfo, intptr_t(0)));
    // A memo is consumed (the frame opens the memo book); information marks are consumed quietly.
    region.currentRecord = 50;
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(50), plot_.bottom - 25, &code), 1);
    region.currentRecord = 61;
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(61), plot_.top + 5, &code), 1);
    EXPECT_EQ(view.hooks.size(), 1u);
    // The bottom band takes the click also where no ex-rights mark is near, without a hook.
    region.currentRecord = 30;
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(30), plot_.bottom - 5, &code), 1);
    EXPECT_EQ(view.hooks.size(), 1u);
    // In the body, and outside free-scale pages, the double click is not consumed.
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(30), plot_.top + 80, &code), 0);
    region.currentRecord = -1;
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(40), plot_.bottom - 5, &code), 0);
}

TEST_F(TechKLineMarksTest, DoubleClickWithoutHolderUsesTheBarUnderThePoint) {
    TestView& view = page_.View();
    page_.Region().currentRecord = 30;  // must not be read without a holder
    pane_->SetDataHolder(nullptr);
    uint8_t code = 0xFF;
    // Beside the ex-rights record, within reach of the mark.
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(41), plot_.bottom - 5, &code), 1);
    ASSERT_EQ(view.hooks.size(), 1u);
    EXPECT_EQ(view.hooks[0], std::make_pair(kHookExRightsInfo, intptr_t(0)));
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(61), plot_.top + 5, &code), 1);
    EXPECT_EQ(pane_->OnPaneLButtonDblClk(1, X(30), plot_.top + 80, &code), 0);
    EXPECT_EQ(view.hooks.size(), 1u);
}

}  // namespace
}  // namespace figures_test
