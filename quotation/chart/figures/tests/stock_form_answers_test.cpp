// The stock quote form fed with the exchange simulator's quote answers and pushes: the values
// of the instrument's item, the modes the answers belong to, and answers cut short anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/form_records.h"
#include "figures/stock_form.h"
#include "figures_test_env.h"
#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"

namespace figures_test {
namespace {

using quote_server::Bytes;

constexpr int kSecond = 10 * 3600 + 15 * 60;

Bytes Request(uint16_t type, const CodeInfo& head, const std::vector<CodeInfo>& codes) {
    Bytes r(20, 0);
    std::memcpy(r.data(), &type, 2);
    r[2] = uint8_t(NextRequestSequence(0));
    std::memcpy(r.data() + 8, &head, 8);
    const int16_t count = int16_t(codes.size());
    std::memcpy(r.data() + 16, &count, 2);
    for (const CodeInfo& c : codes) r.insert(r.end(), reinterpret_cast<const uint8_t*>(&c),
                                             reinterpret_cast<const uint8_t*>(&c) + 8);
    return r;
}

class StockFormAnswersTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        quote_server::SimOptions options;
        options.liveClock = false;
        options.startSecond = kSecond;
        model_ = std::make_unique<quote_server::ExchangeModel>(options);
        answers_ = std::make_unique<quote_server::ExchangeAnswers>(*model_);
        const Bytes init = One(Request(quote_server::kInitRequestType, CodeInfo(), {}));
        ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(), nullptr), 4);
        gold_ = FindStock(&kGold, false);
        ASSERT_NE(gold_, nullptr);
        form_ = std::make_unique<CDrawRStockForm>(ui::Rect(0, 0, 240, 420), StockFormKind::Stock);
        form_->SetView(&view_);
        form_->SetStocks(gold_, 1, &view_);
        form_->BuildFormLayout(&view_);
    }
    Bytes One(const Bytes& request) {
        const std::vector<Bytes> out = answers_->Answer(request, kSecond, &subscription_);
        return out.empty() ? Bytes() : out.front();
    }
    Bytes Push(const std::vector<CodeInfo>& codes) {
        answers_->Answer(Request(quote_server::kTypeCommonPush, CodeInfo(), codes), kSecond, &subscription_);
        for (const Bytes& p : answers_->Pushes(subscription_, kSecond)) {
            uint16_t type;
            std::memcpy(&type, p.data(), 2);
            if (type == quote_server::kTypeCommonPush) return p;
        }
        return {};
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
    std::string Price(int32_t value) {
        return FormatValueText(value, gold_->prevClose, std::max(1, GetStockPriceUnit(&gold_->codeInfo)),
                               int16_t(GetStockDecimals(&gold_->codeInfo)), 0);
    }

    const CodeInfo kGold{0x6101, "AU9999"};
    const CodeInfo kDeferred{0x6102, "AGTD"};
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::unique_ptr<quote_server::ExchangeAnswers> answers_;
    quote_server::Subscription subscription_;
    const StockUserInfo* gold_ = nullptr;
    std::unique_ptr<CDrawRStockForm> form_;
    TestView view_;
};

TEST_F(StockFormAnswersTest, QuoteAnswerFillsTheBookAndLastPrice) {
    const Bytes a = One(Request(quote_server::kTypeQuotes, kGold, {kGold}));
    ASSERT_FALSE(a.empty());
    Deliver(a, a.size());
    const quote_server::SimQuote q = model_->QuoteAt(*model_->Find(reinterpret_cast<const uint8_t*>(&kGold)), kSecond);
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
    const quote_server::SimQuote q = model_->QuoteAt(*model_->Find(reinterpret_cast<const uint8_t*>(&kGold)), kSecond);
    EXPECT_EQ(Cell("成交"), Price(q.last));

    // In the history-day mode pushes and live answers are not the form's.
    CDrawRStockForm past(ui::Rect(0, 0, 240, 420), StockFormKind::Stock);
    past.AddStyle(kTableHistoryDay);
    past.SetStocks(gold_, 1, &view_);
    past.BuildFormLayout(&view_);
    const CommData data{push.data(), int32_t(push.size())};
    past.OnCommData(&data, &view_);
    const Bytes a = One(Request(quote_server::kTypeQuotes, kGold, {kGold}));
    const CommData answer{a.data(), int32_t(a.size())};
    past.OnCommData(&answer, &view_);
    std::string text;
    past.GetCellTextAt(0, past.RowOf("成交"), &text);
    EXPECT_TRUE(text.empty());
}

TEST_F(StockFormAnswersTest, AnswersNotOfTheFormAreIgnored) {
    Bytes other = One(Request(quote_server::kTypeQuotes, kDeferred, {kDeferred}));
    ASSERT_FALSE(other.empty());
    Deliver(other, other.size());
    EXPECT_TRUE(Cell("成交").empty());
    // An answer of an earlier request sequence.
    Bytes stale = One(Request(quote_server::kTypeQuotes, kGold, {kGold}));
    stale[2] = uint8_t(stale[2] + 1);
    Deliver(stale, stale.size());
    EXPECT_TRUE(Cell("成交").empty());
}

TEST_F(StockFormAnswersTest, CutAnswersFillNothing) {
    const Bytes a = One(Request(quote_server::kTypeQuotes, kGold, {kGold}));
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
