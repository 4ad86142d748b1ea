// The finance item texts, the values panel's rows from the server's answers and pushes, and
// the rights-issue texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "chart/text_format.h"
#include "common/stock_manager.h"
#include "grid_fixture.h"
#include "panels/right_panels.h"
#include "panels/side_values.h"
#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"
#include "ui/test_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The values exercise the scaling branches: 98765.4 / 10000 is 9.87654 亿, 250000 / 100000 is 2.5 亿
// and 5000 / 10 is 500 万. Items 11194 and 11195 lie outside the scaled ranges and keep 元. With
// 0.004 the value times 100 is 0.4, so the cut to two decimals is skipped.
TEST(FinanceText, UnitsAndCutting) {
    struct Case {
        int id;
        double value;
        const char* text;
    } cases[] = {
        {11151, 98765.4, "9.87亿"},   // cut, not rounded
        {11151, 5000, "5000万"},
        {11195, 0.15, "0.15元"},
        {11195, 0.004, "0.004元"},     // at most five decimals below 0.01
        {11199, 12.5, "12.5％"},
        {11199, 0, ""},
        {11194, -0.5, " -0.5元"},
        {11172, 250000, "2.5亿"},
        {11172, 5000, "500万"},
        {11195, -2147483648.0, ""},    // the invalid marker
    };
    for (const Case& c : cases) EXPECT_EQ(FinanceValueText(c.id, c.value), c.text) << c.id << " " << c.value;
    // The finance panel shows one row for each of these ids; its own test counts 37 again.
    EXPECT_EQ(FinanceItemIds().size(), 37u);
    EXPECT_EQ(FinanceItemName(11151), "总股本");
}

TEST(SideValueText, NoDealsAndShareBase) {
    // deals stays unset for the first round, so the per-deal averages and the price rows must read
    // zero and not divide by it.
    SideValues v;
    v.volume = 100000;
    v.amount = 5e6f;
    v.last = 56000;
    v.means[0] = 55000;
    SideValueContext ctx;
    ctx.unit = 100;
    auto rows = SideValueRows(v, ctx);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[5].second, "0手");
    EXPECT_EQ(rows[6].second, "0万");
    EXPECT_EQ(rows[9].second, "0");
    EXPECT_EQ(rows[2].second, GetNoValueText());  // no share base
    // 10000 * 1000 with a unit of 1000 prints as 10000.00 万.
    ctx.shareBase = 10000;  // not above 10000: the lower branches
    rows = SideValueRows(v, ctx);
    EXPECT_EQ(rows[2].second, " 10000.00万");  // the blank sign column is not drawn
    // With ten deals, 100000 / 10 / 100 gives 100 lots per deal. The mean of 55000 is below the
    // last price of 56000, hence the minus on 550.00.
    v.deals = 10;
    rows = SideValueRows(v, ctx);
    EXPECT_EQ(rows[4].second, "10笔");
    EXPECT_EQ(rows[5].second, "100手");
    EXPECT_EQ(rows[9].first, "10天均值");
    EXPECT_EQ(rows[9].second, "-550.00");
}

TEST(SideValueText, AnswersAreBoundByTheirLength) {
    // A zeroed packet with the right type is valid at its exact size; one byte less is refused.
    Bytes a(kSideValuesSize, 0);
    const uint16_t type = kSideValuesType;
    std::memcpy(a.data(), &type, 2);
    SideValues v;
    EXPECT_TRUE(DecodeSideValues(a.data(), a.size(), &v));
    EXPECT_FALSE(DecodeSideValues(a.data(), a.size() - 1, &v));
    Bytes l(kLimitPriceSize, 0);
    const uint16_t limit = kLimitPriceType;
    std::memcpy(l.data(), &limit, 2);
    // All three outputs may be null when only the check is wanted.
    EXPECT_TRUE(DecodeLimitPrices(l.data(), l.size(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(DecodeLimitPrices(l.data(), l.size() - 1, nullptr, nullptr, nullptr));
    EXPECT_FALSE(DecodeLimitPrices(a.data(), a.size(), nullptr, nullptr, nullptr));
}

TEST(ExRightsText, Terms) {
    // 0.3f and 0.15f are shown per ten shares as 3 and 1.5, while a rights price of 8 stays 8.
    // With no terms at all, the date stands alone without a trailing blank.
    EXPECT_EQ(ExRightsText(20080615, 0.3f, 0, 0, 0.15f), "08/06/15 10送3 10派1.5元");
    EXPECT_EQ(ExRightsText(20100101, 0, 0.2f, 8.5f, 0), "10/01/01 10配2 配价8.5元");
    EXPECT_EQ(ExRightsText(20100101, 0, 0, 8, 0), "10/01/01 配价8元");
    EXPECT_EQ(ExRightsText(20100101, 0, 0, 0, 0), "10/01/01");
}

// Prepares the simulator at a fixed 10:20:00 and loads its code table, so FindStock knows the
// instruments. panel_ has the base type because the tests put different panels in it.
class ValuesPanelTest : public gridtest::GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        quote_server::SimOptions options;
        options.liveClock = false;
        options.startSecond = kSecond;
        model_ = std::make_unique<quote_server::ExchangeModel>(options);
        answers_ = std::make_unique<quote_server::ExchangeAnswers>(*model_);
        Bytes init(20, 0);
        const uint16_t type = quote_server::kInitRequestType;
        std::memcpy(init.data(), &type, 2);
        const auto out = answers_->Answer(init, kSecond, nullptr);
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(out[0].data()), out[0].size(), nullptr), 4);
    }
    void TearDown() override {
        panel_.reset();
        GridTest::TearDown();
    }
    // p must not be null: its bytes are copied up to length. Only the first answer comes back.
    Bytes Answer(const RequestPacket& p, int length) {
        const auto out = answers_->Answer(Bytes(p.get(), p.get() + length), kSecond, nullptr);
        return out.empty() ? Bytes() : out[0];
    }
    static constexpr int kSecond = 10 * 3600 + 20 * 60;
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::unique_ptr<quote_server::ExchangeAnswers> answers_;
    std::unique_ptr<CDefRightBase> panel_;
};

TEST_F(ValuesPanelTest, ValuesBeforeLimitsGiveEighteenRowsInOrder) {
    const CodeInfo gold{0x6101, "AU9999"};
    StockUserInfo* stock = FindStock(&gold, false);
    ASSERT_NE(stock, nullptr);
    panel_ = std::make_unique<CDefRightChartValue>();
    ASSERT_TRUE(panel_->Create(Host(220, 420), kRightPageChartValue));
    panel_->MoveWindow(ui::Rect(0, 0, 220, 420), true);
    panel_->SetStock(stock);
    auto* grid = dynamic_cast<CGridFinance*>(panel_->Grid());
    ASSERT_NE(grid, nullptr);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    int length = 0;
    // The builder returns the values request and appends the limit-price request to packets; for
    // this instrument that is one.
    RequestPacket values = grid->BuildValueRequests(stock, NextRequestSequence(0), &length, &packets, &lengths);
    ASSERT_EQ(packets.size(), 1u);
    const Bytes v = Answer(values, length), l = Answer(packets[0], lengths[0]);
    ASSERT_EQ(v.size(), kSideValuesSize);
    ASSERT_EQ(l.size(), kLimitPriceSize);
    // Values alone give 16 rows. The limits then put 2 rows on top, and the repeated values
    // replace their 16 rows below them, so 18 remain and not 34.
    grid->HandleCommData(CommData{v.data(), int32_t(v.size()), false});
    const int fixed = grid->GetFixedRowCount();
    EXPECT_EQ(grid->GetRowCount() - fixed, 16);
    grid->HandleCommData(CommData{l.data(), int32_t(l.size()), false});
    grid->HandleCommData(CommData{v.data(), int32_t(v.size()), false});
    ASSERT_EQ(grid->GetRowCount() - fixed, 18);
    EXPECT_EQ(grid->GetItemText(fixed, 0), "涨停价");
    EXPECT_EQ(grid->GetItemText(fixed + 1, 0), "跌停价");
    EXPECT_EQ(grid->GetItemText(fixed + 2, 0), "市盈率");
    EXPECT_EQ(grid->GetItemText(fixed + 17, 0), "一年最低");
    // A push with less volume than shown is older: not even the deal count moves.
    const int deals = grid->Kept().deals;
    // A push of one item: 20 bytes of head, 32 of item head and a 112-byte record. Its volume is
    // still 0, less than the grid shows, so the grid must ignore it.
    Bytes push(20 + 32 + 112, 0);
    const uint16_t type = kTablePushType;
    std::memcpy(push.data(), &type, 2);
    const int32_t one = 1;
    std::memcpy(push.data() + 16, &one, 4);
    std::memcpy(push.data() + 20, &gold, 8);
    grid->HandleCommData(CommData{push.data(), int32_t(push.size()), false});
    EXPECT_EQ(grid->Kept().deals, deals);
    // Item offset 48 holds the volume. Ten above the kept figure makes the push newer, and the
    // deal count goes up by one.
    const uint32_t more = grid->Kept().volume + 10;
    std::memcpy(push.data() + 20 + 48, &more, 4);
    grid->HandleCommData(CommData{push.data(), int32_t(push.size()), false});
    EXPECT_EQ(grid->Kept().deals, deals + 1);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(panel_->m_hWnd), gridtest::PicturePath("values_panel"));
}

TEST_F(ValuesPanelTest, FinancePanelRefillsInPlace) {
    const CodeInfo gold{0x6101, "AU9999"};
    StockUserInfo* stock = FindStock(&gold, false);
    panel_ = std::make_unique<CDefFinance>();
    ASSERT_TRUE(panel_->Create(Host(220, 420), kRightPageFinance));
    panel_->MoveWindow(ui::Rect(0, 0, 220, 420), true);
    panel_->SetStock(stock);
    const int rows = panel_->Grid()->GetRowCount();
    // The same instrument again must overwrite the rows, not append a second set.
    panel_->SetStock(stock);
    EXPECT_EQ(panel_->Grid()->GetRowCount(), rows);
    EXPECT_EQ(rows - panel_->Grid()->GetFixedRowCount(), 37);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(panel_->m_hWnd), gridtest::PicturePath("finance_panel"));
}

}  // namespace
