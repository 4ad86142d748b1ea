// Answers of the local store reach the K-line marked as such: their bars count as held (the
// server is asked only for the rest) and carry the local mark; an overlay shows its stored bars
// before its own answer comes.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/frame_host.h"
#include "figures/tech_kline.h"
#include "qdata/local_files.h"
#include "tech_region_fixture.h"
#include "ui/message_box.h"

// The server option word (common/market_vocabulary.h, whose names clash with the figures').
void SetServerOptionWord(uint16_t word);
uint16_t GetServerOptionWord();

namespace {

using regions_test::SimulatedExchange;
using tech_test::TechRegionTest;

class TechLocalAnswersTest : public TechRegionTest {
  protected:
    std::unique_ptr<CCutTechAnalysis> Region(SimulatedExchange& exchange, int period) {
        exchange.page = &view_;
        auto region = std::make_unique<CCutTechAnalysis>(
            page_, &view_, exchange.Instrument(tech_test::kSpot, "AU9999"), 3, period, 0, 0);
        region->AttachView(&view_, 1);
        region->RecalcLayout(page_, &view_, 0);
        return region;
    }
    void Answer(SimulatedExchange& exchange, CCutTechAnalysis* region, bool local) {
        const int before = exchange.sent;
        region->RequestData();
        ASSERT_TRUE(exchange.WaitForRequests(before + 1));
        exchange.DeliverAnswers(&view_, local);
    }
};

TEST_F(TechLocalAnswersTest, LocalBarsCountAsHeldAndKeepTheirMark) {
    SimulatedExchange exchange;
    auto region = Region(exchange, kPeriodDayBars);
    Answer(exchange, region.get(), true);
    const AnalisysObjData* main = region->GetRecord(0);
    ASSERT_FALSE(main->raw.empty());
    for (const StockDay& bar : main->raw) ASSERT_TRUE(bar.flags & kBarFromLocalStore) << bar.date;
    EXPECT_EQ(region->GetRequestBody().held, int16_t(main->raw.size()));
    EXPECT_EQ(region->GetRequestBody().received, 0) << "the server sent nothing yet";

    // The server's answer counts as received; its bars carry no mark.
    Answer(exchange, region.get(), false);
    EXPECT_GT(region->GetRequestBody().received, 0);
    EXPECT_FALSE(main->raw.back().flags & kBarFromLocalStore);
}

TEST_F(TechLocalAnswersTest, JoinedMinuteSeriesTakeLocalAnswersOnlyWhenTheServerServesThem) {
    SimulatedExchange exchange;
    const uint16_t option = GetServerOptionWord();
    auto region = Region(exchange, kPeriod15Min);
    Answer(exchange, region.get(), true);
    EXPECT_TRUE(region->GetRecord(0)->raw.empty());
    EXPECT_EQ(region->GetRequestBody().held, 0);

    SetServerOptionWord(option | 0x4000);
    Answer(exchange, region.get(), true);
    SetServerOptionWord(option);
    EXPECT_FALSE(region->GetRecord(0)->raw.empty());
}

TEST_F(TechLocalAnswersTest, AnOverlayShowsItsStoredBarsAtOnce) {
    FixDataRoots(nullptr);
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall&) { return ui::IDNO; });
    SimulatedExchange exchange;
    StockUserInfo* silver = exchange.Instrument(tech_test::kSpot, "AG9999");
    ASSERT_NE(silver, nullptr);
    auto region = Region(exchange, kPeriodDayBars);
    Answer(exchange, region.get(), false);
    // The silver bars on the main instrument's dates, as an earlier chart of silver left them.
    std::vector<StockDay> stored(region->GetRecord(0)->raw.end() - 5, region->GetRecord(0)->raw.end());
    for (StockDay& bar : stored) bar.close = 7777;
    HistoryRequestBody body = region->GetRequestBody();
    body.multiplier = 1;
    body.code = silver->codeInfo;
    ASSERT_TRUE(SaveBarsToBarFile(body, stored));

    const int sent = exchange.sent;
    ASSERT_EQ(region->AddOverlayStock(silver, int(kMainPaneId), "KLINE", 0, nullptr), 0);
    ui::test::SetMessageBoxHook(nullptr);
    const AnalisysObjData* overlay = region->GetRecord(1);
    ASSERT_EQ(overlay->raw.size(), stored.size());
    EXPECT_TRUE(overlay->raw[0].flags & kBarFromLocalStore);
    // Aligned to the main dates, before the overlay's own answer.
    ASSERT_EQ(overlay->working.size(), region->GetRecord(0)->working.size());
    EXPECT_EQ(overlay->working.back().close, 7777);
    EXPECT_EQ(overlay->working.front().close, 0);
    EXPECT_GT(exchange.sent, sent) << "the server is still asked";
}

// A period change empties the overlay with the main instrument; the main instrument's next
// answer brings the overlay's stored bars back at once, while bars the overlay got from the
// server are never replaced by the stored ones.
TEST_F(TechLocalAnswersTest, AnEmptiedOverlayShowsItsStoredBarsWithTheMainAnswer) {
    FixDataRoots(nullptr);
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall&) { return ui::IDNO; });
    SimulatedExchange exchange;
    StockUserInfo* gold = exchange.Instrument(tech_test::kSpot, "AU9999");
    StockUserInfo* silver = exchange.Instrument(tech_test::kSpot, "AG9999");
    ASSERT_NE(silver, nullptr);
    auto region = Region(exchange, kPeriodDayBars);
    Answer(exchange, region.get(), false);
    const std::vector<StockDay> mainBars = region->GetRecord(0)->raw;
    std::vector<StockDay> stored(mainBars.end() - 5, mainBars.end());
    for (StockDay& bar : stored) bar.close = 7777;
    HistoryRequestBody body = region->GetRequestBody();
    body.multiplier = 1;
    body.code = silver->codeInfo;
    ASSERT_TRUE(SaveBarsToBarFile(body, stored));
    ASSERT_EQ(region->AddOverlayStock(silver, int(kMainPaneId), "KLINE", 0, nullptr), 0);
    ui::test::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(exchange.WaitForRequests(exchange.sent + 1));
    exchange.DeliverAnswers(&view_);
    const AnalisysObjData* overlay = region->GetRecord(1);
    ASSERT_NE(overlay->raw.back().close, 7777) << "the server's bars";
    // The main instrument's bars handed again keep the overlay's own.
    region->HandDataToFigures(const_cast<AnalisysObjData*>(region->GetRecord(0)));
    EXPECT_NE(overlay->raw.back().close, 7777);

    region->ChangeTechPage(kPeriodDayBars, gold, &view_, 0);
    ASSERT_TRUE(overlay->raw.empty());
    // The main instrument's answer alone, in the wire's form.
    std::vector<uint8_t> answer(kHistoryHeadSize + mainBars.size() * kWireBarSize);
    const uint16_t type = kHistoryAnswerType;
    std::memcpy(answer.data(), &type, 2);
    answer[2] = uint8_t(NextRequestSequence(0));
    const uint32_t key = region->GetRequesterKey();
    std::memcpy(answer.data() + 4, &key, 4);
    std::memcpy(answer.data() + 8, &gold->codeInfo, 8);
    const int32_t count = int32_t(mainBars.size());
    std::memcpy(answer.data() + 16, &count, 4);
    for (size_t i = 0; i < mainBars.size(); ++i)
        std::memcpy(answer.data() + kHistoryHeadSize + i * kWireBarSize, &mainBars[i], kWireBarSize);
    CommData data{answer.data(), int32_t(answer.size())};
    region->OnCommData(&data, &view_);
    ASSERT_EQ(region->GetRecord(0)->working.size(), mainBars.size());
    ASSERT_EQ(overlay->raw.size(), stored.size());
    ASSERT_EQ(overlay->working.size(), mainBars.size());
    EXPECT_EQ(overlay->working.back().close, 7777);
    EXPECT_EQ(overlay->working.front().close, 0) << "a day without stored bars stays empty";
}

}  // namespace
