// The futures quote form fed with the exchange simulator's answers and pushes: its rows by
// market, the values of the 164-byte record, the modes the answers belong to, and records that
// are not of the futures layout or answers cut short, which are never read.
#include <gtest/gtest.h>

#include "forms/futures_form.h"
#include "forms/side_form_tables.h"
#include "simulator_answers.h"

namespace figures_test {
namespace {

using chart_forms::CDrawRFuturesForm;

// Runs the futures form against the simulator. SetUp looks up the deferred contract and builds
// form_ through the real maker, so each test starts with an unfilled form and also covers the
// maker's FuturesForm case.
class FuturesFormTest : public SimulatorAnswersTest {
  protected:
    void SetUp() override {
        SimulatorAnswersTest::SetUp();
        deferred_ = FindStock(&kAuTD, false);
        ASSERT_NE(deferred_, nullptr);
        form_ = Make(deferred_);
    }
    // Ownership moves in two steps: the maker's pointer is released only after the cast succeeds.
    // If the maker returns another class, made still owns the object and deletes it, and the
    // caller gets null.
    std::unique_ptr<CDrawRFuturesForm> Make(const StockUserInfo* instrument) {
        SideFormSetup setup{SideFormKind::FuturesForm, &view_, instrument};
        std::unique_ptr<CQXDrawObj> made = chart_forms::GetSideFormTables().MakeForm(setup);
        auto* form = dynamic_cast<CDrawRFuturesForm*>(made.get());
        if (!form) return nullptr;
        made.release();
        form->SetStocks(instrument, 1, &view_);
        form->MoveRect(ui::Rect(0, 0, 260, 560), &view_);
        return std::unique_ptr<CDrawRFuturesForm>(form);
    }
    // The CommData only points into answer, so the bytes must live until OnCommData returns. A
    // temporary passed as the argument does, since it lasts to the end of the calling statement.
    void Deliver(CDrawRFuturesForm& form, const Bytes& answer, size_t length) {
        const CommData data{answer.data(), int32_t(length)};
        form.OnCommData(&data, &view_);
    }
    // Expected text in kAuTD's unit and decimals, so it fits forms of that instrument only. The
    // floor of 1 keeps a price unit of 0 from reaching the formatter.
    std::string Price(int32_t value, int32_t reference) const {
        return FormatValueText(value, reference, std::max(1, GetStockPriceUnit(&kAuTD)),
                               int16_t(GetStockDecimals(&kAuTD)), 0);
    }
    const CodeInfo kAuTD{0x6102, "AUTD"};
    const CodeInfo kFutures{0x4201, "AU2606"};
    // Borrowed from FindStock and never deleted here.
    const StockUserInfo* deferred_ = nullptr;
    std::unique_ptr<CDrawRFuturesForm> form_;
};

TEST_F(FuturesFormTest, RowsByMarket) {
    ASSERT_TRUE(form_);
    EXPECT_TRUE(form_->IsFiveLevel());
    // The five-level form of market 0x6102 has sixteen rows more than the 28 of market 0x4201.
    EXPECT_EQ(form_->RowLines().GetSize(), 44);
    auto futures = Make(FindStock(&kFutures, false));
    ASSERT_TRUE(futures);
    EXPECT_EQ(futures->RowLines().GetSize(), 28);
    CDrawRFuturesForm bare(ui::Rect(0, 0, 200, 400));
    // Without an instrument there is no market to choose by; the rows are still built, in the
    // 28-row layout.
    EXPECT_EQ(bare.BuildFuturesQuoteRows(&view_, nullptr), 1);
    EXPECT_EQ(bare.RowLines().GetSize(), 28);
    EXPECT_EQ(bare.GetHelpKey(), "[期货-右小图基本信息]");
}

TEST_F(FuturesFormTest, QuoteAnswerFillsTheFiveLevelsAndTheFuturesFields) {
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kAuTD, {kAuTD}));
    ASSERT_FALSE(a.empty());
    Deliver(*form_, a, a.size());
    // The expected values come from the simulator's own quote, not from the answer's bytes, so a
    // field read at a wrong offset shows up as a difference.
    const quote_server::SimQuote q = QuoteOf(kAuTD);
    ASSERT_GT(q.last, 0);
    // The reference is the previous settlement.
    const int32_t R = q.prevClose;
    EXPECT_EQ(form_->ValueOf("最新"), Price(q.last, R));
    EXPECT_EQ(form_->ValueOf("卖①"), Price(q.asks[0], R));
    EXPECT_EQ(form_->ValueOf("卖⑤"), Price(q.asks[4], R));
    EXPECT_EQ(form_->ValueOf("买⑤"), Price(q.bids[4], R));
    EXPECT_EQ(form_->ValueOf("昨结"), Price(q.prevClose, R));
    // The upper limit lies one twentieth above the previous close, in integer arithmetic: 559000
    // gives 559000 + 27950 = 586950.
    EXPECT_EQ(form_->ValueOf("涨停"), Price(q.prevClose + q.prevClose / 20, 0));
    EXPECT_EQ(form_->ValueOf("持仓"), FormatValueText(q.openInterest, 0, 1, 0, 0));
    EXPECT_EQ(form_->ValueOf("增仓"), FormatValueText(int32_t(q.volume / 7), 0, 1, 0, 0));
    // Only the 万 unit of the total is checked, not its number.
    EXPECT_NE(form_->ValueOf("总额").find("万"), std::string::npos);
    EXPECT_EQ(form_->LastBlock().outerVolume, int32_t(q.outerVolume));
    EXPECT_EQ(form_->GetInvalidRect(), form_->GetRect());

    MemoryCanvas canvas(260, 560);
    form_->Draw(canvas.dc(), ui::Rect(0, 0, 260, 560));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("futures_form_simulator.png")));
}

TEST_F(FuturesFormTest, ImbalanceAndMissingLimits) {
    chart_forms::FuturesQuoteRecord r;
    r.last = 560000;
    r.prevSettlement = 559000;
    r.bidVolume[0] = 30;
    r.askVolume[0] = 10;
    form_->FillFuturesQuote(r, {}, nullptr);
    // Bids less asks over their sum: (30 - 10) / (30 + 10) is 50 %, passed as 5000 over 100 with
    // two decimals.
    EXPECT_EQ(form_->ValueOf("委比"), FormatValueText(5000, 0, 100, 2, kValuePercent));
    // Without limits: 107 % and 93 % of the previous close.
    const int32_t P = deferred_->prevClose;
    // The base is the instrument's stored close, not the record's prevSettlement. Multiplying
    // before dividing keeps the digits: for P = 559000 the step is 39130, giving 598130 and
    // 519870.
    EXPECT_EQ(form_->ValueOf("涨停"), Price(P + P * 7 / 100, 0));
    EXPECT_EQ(form_->ValueOf("跌停"), Price(P - P * 7 / 100, 0));
    // Equal volumes make the difference 0, and the row then shows the no-value text rather than a
    // zero percentage.
    r.askVolume[0] = 30;
    form_->FillFuturesQuote(r, {}, nullptr);
    EXPECT_EQ(form_->ValueOf("委比"), GetNoValueText());
}

TEST_F(FuturesFormTest, PushesModesAndRecordsOfAnotherLayout) {
    // Two instruments are pushed, with kGold named first, so the form has to pick out the item of
    // its own code.
    const Bytes push = Push({kGold, kAuTD});
    ASSERT_FALSE(push.empty());
    Deliver(*form_, push, push.size());
    EXPECT_EQ(form_->ValueOf("最新"), Price(QuoteOf(kAuTD).last, QuoteOf(kAuTD).prevClose));

    // A form following the trend's day takes no quote answer or push.
    auto bound = Make(deferred_);
    bound->AddStyle(kTableHistoryDay);
    Deliver(*bound, One(SimulatorRequest(quote_server::kTypeQuotes, kAuTD, {kAuTD})), 10000);
    EXPECT_EQ(bound->ValueOf("最新"), "");

    // A 112-byte record (spot gold) is never read as a futures record.
    auto spot = Make(gold_);
    // The answer is for the very instrument the form shows, so the code matches and only the
    // record's layout can be the ground for refusing it.
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kGold, {kGold}));
    Deliver(*spot, a, a.size());
    EXPECT_EQ(spot->ValueOf("最新"), "");

    // Answers cut anywhere fill nothing and are not read past their end.
    const Bytes whole = One(SimulatorRequest(quote_server::kTypeQuotes, kAuTD, {kAuTD}));
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        // A new form for each cut, because text left by an earlier fill would hide the result of
        // this one.
        auto fresh = Make(deferred_);
        Bytes part(whole.begin(), whole.begin() + long(cut));
        // Trims spare capacity so that the buffer ends at the cut, where a memory checker can
        // notice a read beyond it.
        part.shrink_to_fit();
        Deliver(*fresh, part, part.size());
        EXPECT_EQ(fresh->ValueOf("最新"), "") << cut;
    }
}

}  // namespace
}  // namespace figures_test
