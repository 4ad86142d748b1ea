// The stock quote form: its rows by kind and the values of a gold quotation.
#include "figures/stock_form.h"

#include <gtest/gtest.h>

#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

class StockFormTest : public FiguresTest {
  protected:
    std::string Cell(const CDrawRStockForm& form, std::string_view label) {
        std::string text;
        form.GetCellTextAt(0, form.RowOf(label), &text);
        return text;
    }
    TestView view_;
};

TEST_F(StockFormTest, RowsOfTheKinds) {
    const std::pair<StockFormKind, int> kinds[] = {
        {StockFormKind::Stock, 34}, {StockFormKind::Bond, 32}, {StockFormKind::Fund, 35}};
    for (auto [kind, rows] : kinds) {
        CDrawRStockForm form(ui::Rect(0, 0, 220, 500), kind);
        form.SetView(&view_);
        form.BuildFormLayout(&view_);
        EXPECT_EQ(form.RowLines().GetSize(), rows) << int(kind);
        EXPECT_EQ(form.GetRowsPerPanel(), (rows + 1) / 2) << int(kind);
    }
}

TEST_F(StockFormTest, GoldQuotation) {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6100, "AU9999");
    gold.prevClose = 451100;
    CDrawRStockForm form(ui::Rect(0, 0, 240, 400), StockFormKind::Stock);
    form.SetView(&view_);
    form.SetStocks(&gold, 1, &view_);
    form.BuildFormLayout(&view_);
    FormQuote q;
    q.open = 451500;
    q.high = 453800;
    q.low = 450900;
    q.last = 452300;
    q.volume = 812340;
    q.turnover = 25000;
    for (int i = 0; i < 5; ++i) {
        q.bids[i] = {452300 - 10 * (i + 1), 60};
        q.asks[i] = {452300 + 10 * (i + 1), 20};
    }
    FormExtra extra;
    extra.outerVolume = 234567;
    extra.innerVolume = 200000000;
    form.FillQuote(q, extra, nullptr, 0);
    // Bids 300 against asks 100: half of the book leans to the buyers.
    EXPECT_EQ(Cell(form, "委比"), FormatValueText(5000, 0, 100, 2, kValuePercent));
    EXPECT_NE(Cell(form, "委比").find("50.00%"), std::string::npos);
    EXPECT_EQ(Cell(form, "委比")[0], '+');
    const int unit = std::max(1, GetStockPriceUnit(&gold.codeInfo));
    EXPECT_EQ(Cell(form, "成交"),
              FormatValueText(452300, 451100, unit, int16_t(GetStockDecimals(&gold.codeInfo)), 0));
    EXPECT_EQ(Cell(form, "成交")[0], '+');
    // Hand size of 1 for gold: volumes shown as they are, in 万 and 亿 beyond.
    EXPECT_EQ(CDrawRStockForm::VolumeText(234567), " 23.46万");
    EXPECT_EQ(CDrawRStockForm::VolumeText(200000000), " 2.00亿");
    EXPECT_EQ(CDrawRStockForm::VolumeText(9999), " 9999");
    // Turnover of the gold market in 万, above 10000 in 亿.
    EXPECT_EQ(Cell(form, " 总额"), " 2.50亿");
    MemoryCanvas canvas(240, 400);
    form.Draw(canvas.dc(), ui::Rect(0, 0, 240, 400));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("stock_form.png")));
    // A last price of 0: no change and no percentage.
    q.last = 0;
    form.FillQuote(q, extra, nullptr, 0);
    EXPECT_EQ(Cell(form, "成交"), GetNoValueText());
    EXPECT_EQ(Cell(form, "涨跌"), GetNoValueText());
}

}  // namespace
}  // namespace figures_test
