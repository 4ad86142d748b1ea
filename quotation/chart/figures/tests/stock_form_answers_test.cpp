// The stock quote form fed with the exchange simulator's quote answers and pushes: the values
// of the instrument's item, the modes the answers belong to, and answers cut short anywhere.
#include <gtest/gtest.h>

#include "figures/form_records.h"
#include "figures/stock_form.h"
#include "simulator_answers.h"

namespace figures_test {
namespace {

class StockFormAnswersTest : public SimulatorAnswersTest {
  protected:
    void SetUp() override {
        SimulatorAnswersTest::SetUp();
        form_ = std::make_unique<CDrawRStockForm>(ui::Rect(0, 0, 240, 420), StockFormKind::Stock);
        form_->SetView(&view_);
        form_->SetStocks(gold_, 1, &view_);
        form_->BuildFormLayout(&view_);
    }
    void Deliver(const Bytes& answer, size_t length) {
        const CommData data{answer.data(), int32_t(length)};
        form_->OnCommData(&data, &view_);
    }
    std::string Cell(std::string_view label) {
        std::string text;
        form_->GetCellTextAt(0, form_->RowOf(label), &text);
        return text;
    }
    std::string Price(int32_t value) { return SimulatorAnswersTest::Price(value, gold_->prevClose); }

    std::unique_ptr<CDrawRStockForm> form_;
};

TEST_F(StockFormAnswersTest, QuoteAnswerFillsTheBookAndLastPrice) {
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kGold, {kGold}));
    ASSERT_FALSE(a.empty());
    Deliver(a, a.size());
    const quote_server::SimQuote q = QuoteOf(kGold);
    ASSERT_GT(q.last, 0);
    EXPECT_EQ(Cell("成交"), Price(q.last));
    EXPECT_EQ(Cell("买①"), Price(q.bids[0]));
    EXPECT_EQ(Cell("卖①"), Price(q.asks[0]));
    EXPECT_EQ(Cell(" 最高"), Price(q.high));
    EXPECT_EQ(Cell("外盘"), CDrawRStockForm::VolumeText(double(q.outerVolume)));
    EXPECT_EQ(form_->GetInvalidRect(), form_->GetRect());
    // Book volumes in hands of one unit for gold: the first ask's volume stands beside "卖①".
    ASSERT_GT(q.askVolumes[0], 0u);
    std::string askVolume;
    form_->GetCellTextAt(0, form_->RowOf(" 委差") + 5, &askVolume);
    EXPECT_EQ(askVolume, " " + std::to_string(q.askVolumes[0]));
    int64_t difference = 0;
    for (int i = 0; i < 5; ++i) difference += int64_t(q.bidVolumes[i]) - int64_t(q.askVolumes[i]);
    EXPECT_EQ(Cell(" 委差"), FormatValueText(int32_t(difference), 0, 1, 0, 0));

    MemoryCanvas canvas(240, 420);
    form_->Draw(canvas.dc(), ui::Rect(0, 0, 240, 420));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("stock_form_simulator.png")));
}

TEST_F(StockFormAnswersTest, PushTakesTheInstrumentsItemAmongOthers) {
    // The deferred contract's longer record comes first: the walk sizes items by their codes.
    const Bytes push = Push({kDeferred, kGold});
    ASSERT_FALSE(push.empty());
    ASSERT_GE(FindFormItem(push.data(), push.size(), kGold), 20);
    Deliver(push, push.size());
    const quote_server::SimQuote q = QuoteOf(kGold);
    EXPECT_EQ(Cell("成交"), Price(q.last));

    // In the history-day mode pushes and live answers are not the form's.
    CDrawRStockForm past(ui::Rect(0, 0, 240, 420), StockFormKind::Stock);
    past.AddStyle(kTableHistoryDay);
    past.SetStocks(gold_, 1, &view_);
    past.BuildFormLayout(&view_);
    const CommData data{push.data(), int32_t(push.size())};
    past.OnCommData(&data, &view_);
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kGold, {kGold}));
    const CommData answer{a.data(), int32_t(a.size())};
    past.OnCommData(&answer, &view_);
    std::string text;
    past.GetCellTextAt(0, past.RowOf("成交"), &text);
    EXPECT_TRUE(text.empty());
}

TEST_F(StockFormAnswersTest, AnswersNotOfTheFormAreIgnored) {
    Bytes other = One(SimulatorRequest(quote_server::kTypeQuotes, kDeferred, {kDeferred}));
    ASSERT_FALSE(other.empty());
    Deliver(other, other.size());
    EXPECT_TRUE(Cell("成交").empty());
    // An answer of an earlier request sequence.
    Bytes stale = One(SimulatorRequest(quote_server::kTypeQuotes, kGold, {kGold}));
    stale[2] = uint8_t(stale[2] + 1);
    Deliver(stale, stale.size());
    EXPECT_TRUE(Cell("成交").empty());
}

TEST_F(StockFormAnswersTest, CutAnswersFillNothing) {
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kGold, {kGold}));
    const Bytes push = Push({kDeferred, kGold});
    for (const Bytes* whole : {&a, &push}) {
        for (size_t n = 0; n < whole->size(); ++n) {
            // A copy of exactly n bytes, so that a read past them is caught.
            const Bytes cut(whole->begin(), whole->begin() + std::ptrdiff_t(n));
            Deliver(cut, cut.size());
            ASSERT_TRUE(Cell("成交").empty()) << n;
        }
    }
}

}  // namespace
}  // namespace figures_test
