// The pages' questions about the page frames and the markets: the frame's first view, the
// active page's market, the close of the day's second trading period and the wizard's market
// class check.
#include "frame/frame_lookups.h"

#include <gtest/gtest.h>

#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "quote_server/quote_server.h"

namespace {

using frametest::FakeView;

// The market tables live outside the fixture, so they are freed before and after each test.
// Otherwise the check made without tables would depend on which test ran earlier.
class FrameLookups : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        FreeAllBourses();
    }
    void TearDown() override {
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
};

TEST_F(FrameLookups, TheActivePagesMarketAndTheFramesFirstView) {
    EXPECT_EQ(FindFrameBaseView(nullptr), nullptr);
    EXPECT_EQ(FindFrameBaseView(page_.get()), nullptr);
    EXPECT_EQ(GetCurrentMarketType(), kNoCutPageMarket);
    FakeView first(1), second(2);
    // The market expected below is the one in this view's own instrument record.
    first.Instrument()->codeInfo = CodeInfo(0x6102, "AUTD");
    page_->AddPageView(&first);
    page_->AddPageView(&second);
    page_->SetActivePageView(&first);
    EXPECT_EQ(FindFrameBaseView(page_.get()), &first);
    EXPECT_EQ(GetCurrentMarketType(), 0x6102);
    // Both views are locals, so they leave the page before they go out of scope.
    page_->RemovePageView(&second);
    page_->RemovePageView(&first);
}

TEST_F(FrameLookups, BeforeTheCloseOfTheSecondPeriodOfTheFirstMarket) {
    EXPECT_FALSE(IsBeforeMarketClose(600)) << "no market tables: not known";
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(), nullptr), 0);
    // The sample's sessions: 9:30-11:30 and 13:00-15:00.
    for (const auto& [minute, before] : std::vector<std::pair<int, bool>>{
             {0, true}, {12 * 60, true}, {15 * 60 - 1, true}, {15 * 60, false}, {23 * 60 + 59, false}})
        EXPECT_EQ(IsBeforeMarketClose(minute), before) << minute;
}

TEST_F(FrameLookups, TheWizardsMarketClassMustBeTheViewsOnlyForTheNoPageCode) {
    FakeView view(1);
    view.Instrument()->codeInfo = CodeInfo(0x6101, "AU9999");
    // The view's 0x6101 and gold's 0x6102 count as one class although the numbers differ; 0x4201
    // is another class.
    WizardResultData gold, futures;
    gold.code = CodeInfo(0x6102, "AUTD");
    futures.code = CodeInfo(0x4201, "AU2606");
    // The futures would fail the class check, so passing here shows that the code 0x1101 skips it.
    EXPECT_TRUE(IsSameMarketClassAsWizard(&view, 0x1101, &futures)) << "another code passes";
    // A missing wizard result passes, whereas a missing view, checked last, fails.
    EXPECT_TRUE(IsSameMarketClassAsWizard(&view, kNoCutPageMarket, nullptr));
    EXPECT_TRUE(IsSameMarketClassAsWizard(&view, kNoCutPageMarket, &gold));
    EXPECT_FALSE(IsSameMarketClassAsWizard(&view, kNoCutPageMarket, &futures));
    EXPECT_FALSE(IsSameMarketClassAsWizard(nullptr, kNoCutPageMarket, &gold));
}

}  // namespace
