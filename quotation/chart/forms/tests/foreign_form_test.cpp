// The foreign-market quote form: its rows and modes, which record fields the ask and bid rows
// show by market, the reference and amplitude rules of both fills, and the simulator's answers
// and pushes of the foreign metals reaching it through the stock form's answer handling.
#include <gtest/gtest.h>

#include "forms/foreign_form.h"
#include "forms/side_form_tables.h"
#include "simulator_answers.h"

namespace figures_test {
namespace {

using chart_forms::CDrawRForeignForm;

class ForeignFormTest : public SimulatorAnswersTest {
  protected:
    std::unique_ptr<CDrawRForeignForm> Make(const StockUserInfo& instrument, bool settlement = false) {
        SideFormSetup setup{SideFormKind::ForeignForm, &view_, &instrument};
        setup.settlement = settlement;
        std::unique_ptr<CQXDrawObj> made = chart_forms::GetSideFormTables().MakeForm(setup);
        auto* form = dynamic_cast<CDrawRForeignForm*>(made.get());
        if (!form) return nullptr;
        made.release();
        form->SetStocks(&instrument, 1, &view_);
        form->MoveRect(ui::Rect(0, 0, 200, 230), &view_);
        return std::unique_ptr<CDrawRForeignForm>(form);
    }
    static StockUserInfo Instrument(uint16_t market, const char* code, int32_t prevClose) {
        StockUserInfo s;
        s.codeInfo = CodeInfo{market, code};
        s.prevClose = prevClose;
        return s;
    }
    static std::string Text(const StockUserInfo& s, int32_t v, int32_t r) {
        return FormatValueText(v, r, std::max(1, GetStockPriceUnit(&s.codeInfo)),
                               int16_t(GetStockDecimals(&s.codeInfo)), 0);
    }
    const CodeInfo kXau{0x5201, "XAU"};
};

TEST_F(ForeignFormTest, RowsModesAndGroups) {
    const StockUserInfo s = Instrument(0x6301, "HSI", 20000);
    auto form = Make(s, true);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->RowLines().GetSize(), 10);
    EXPECT_EQ(form->RowLines().At(0).text, "卖出");
    EXPECT_EQ(form->RowLines().At(1).text, "买入");
    EXPECT_EQ(form->RowLines().At(6).text, "昨结");
    EXPECT_EQ(form->GetPanels(), 1);
    EXPECT_EQ(form->GetRowsPerPanel(), 10);
    EXPECT_EQ(form->GetHelpKey(), "[个股-右小图基本信息]");
    auto plain = Make(s);
    EXPECT_EQ(plain->RowLines().At(6).text, "昨收");
    plain->BuildRows(&view_, 1);
    EXPECT_EQ(plain->GetPanels(), 5);
    EXPECT_EQ(plain->GetRowsPerPanel(), 2);
}

// The decoders hand over the record's first price pair as bids[0] and its second as asks[0].
TEST_F(ForeignFormTest, AskAndBidRowsByMarket) {
    struct Case {
        uint16_t market;
        bool market6300Fill;
        bool firstIsAsk;
    } cases[] = {
        {0x8101, false, false},  // forex: bid at 16, ask at 20
        {0x5101, false, false},  // other markets: ask at 64, bid at 24
        {0x6301, false, true},   // market type 0x6300: the field at 24 is 卖出
        {0x6301, true, true},
    };
    for (const Case& c : cases) {
        const StockUserInfo s = Instrument(c.market, "X1", 5000);
        auto form = Make(s);
        FormQuote q;
        q.last = 5100;
        q.bids[0].price = 5090;
        q.asks[0].price = 5110;
        if (c.market6300Fill)
            form->FillForeignQuote(q, {}, nullptr, 0);
        else
            form->FillQuote(q, {}, nullptr, 0);
        const int32_t ask = c.firstIsAsk ? 5090 : 5110, bid = c.firstIsAsk ? 5110 : 5090;
        EXPECT_EQ(form->ValueOf("卖出"), Text(s, ask, 5000)) << std::hex << c.market;
        EXPECT_EQ(form->ValueOf("买入"), Text(s, bid, 5000)) << std::hex << c.market;
    }
}

TEST_F(ForeignFormTest, ReferenceChangeAndAmplitude) {
    // A forex record carries no previous close: the instrument's stored one is the reference.
    const StockUserInfo s = Instrument(0x6301, "HSI", 20000);
    auto form = Make(s);
    FormQuote q;
    q.open = 19900;
    q.high = 20200;
    q.low = 19800;
    q.last = 19900;
    form->FillQuote(q, {}, nullptr, 0);
    const int32_t U = std::max(1, GetStockPriceUnit(&s.codeInfo));
    EXPECT_EQ(form->ValueOf("昨收"), Text(s, 20000, 20000));
    EXPECT_EQ(form->ValueOf("涨跌"), Text(s, -100, 0));
    EXPECT_EQ(form->ValueOf("涨幅"), FormatValueText(-100 * 100, 1, 20000, 2, kValuePercent));
    // The first fill divides the range by the low, unsigned.
    EXPECT_EQ(form->ValueOf("振幅"), FormatValueText(400 * 100, 0, 19800, 2, kValuePercent));
    // The second by the reference, with the sign of the change.
    form->FillForeignQuote(q, {}, nullptr, 0);
    EXPECT_EQ(form->ValueOf("振幅"), FormatValueTextF(-400.0 * 100, 0, 20000, 2, kValuePercent));
    EXPECT_EQ(form->ValueOf("涨跌"), FormatValueTextF(-100.0, 0, U, int16_t(GetStockDecimals(&s.codeInfo)), 0));
    // A given reference wins; missing prices give the no-value text and an empty amplitude.
    FormQuote empty;
    form->FillQuote(empty, {}, nullptr, 21000);
    EXPECT_EQ(form->ValueOf("昨收"), Text(s, 21000, 21000));
    EXPECT_EQ(form->ValueOf("涨跌"), GetNoValueText());
    EXPECT_EQ(form->ValueOf("涨幅"), GetNoValueText());
    EXPECT_EQ(form->ValueOf("振幅"), "");
}

TEST_F(ForeignFormTest, SimulatorAnswersAndPushesOfForeignMetals) {
    const StockUserInfo* xau = FindStock(&kXau, false);
    ASSERT_NE(xau, nullptr);
    auto form = Make(*xau);
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kXau, {kXau}));
    ASSERT_FALSE(a.empty());
    const CommData data = Data(a);
    form->OnCommData(&data, &view_);
    const quote_server::SimQuote q = QuoteOf(kXau);
    ASSERT_GT(q.last, 0);
    const int32_t A = xau->prevClose;
    EXPECT_EQ(form->ValueOf("现价"), Text(*xau, q.last, A));
    // The 164-byte record's best prices, not its settlement fields at 24 and 64.
    EXPECT_EQ(form->ValueOf("卖出"), Text(*xau, q.asks[0], A));
    EXPECT_EQ(form->ValueOf("买入"), Text(*xau, q.bids[0], A));
    EXPECT_EQ(form->ValueOf("最高"), Text(*xau, q.high, A));
    EXPECT_EQ(form->GetInvalidRect(), form->GetRect());

    auto pushed = Make(*xau);
    const Bytes push = Push({kXau});
    ASSERT_FALSE(push.empty());
    const CommData pushData = Data(push);
    pushed->OnCommData(&pushData, &view_);
    EXPECT_EQ(pushed->ValueOf("现价"), Text(*xau, q.last, A));

    MemoryCanvas canvas(200, 230);
    form->Draw(canvas.dc(), ui::Rect(0, 0, 200, 230));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("foreign_form_simulator.png")));

    // Answers cut short fill nothing.
    for (size_t cut = 0; cut < a.size(); cut += 9) {
        auto fresh = Make(*xau);
        Bytes part(a.begin(), a.begin() + long(cut));
        part.shrink_to_fit();
        const CommData partData = Data(part);
        fresh->OnCommData(&partData, &view_);
        EXPECT_EQ(fresh->ValueOf("现价"), "") << cut;
    }
}

}  // namespace
}  // namespace figures_test
