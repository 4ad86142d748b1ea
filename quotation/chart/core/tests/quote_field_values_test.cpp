// Column values from a real-time quote.
#include "chart/quote_field_values.h"

#include <gtest/gtest.h>

#include "common/market_rules.h"
#include "common/stock_user_info.h"

namespace {

// Prices are whole numbers that are divided by the unit, so with 100 a latest price of 10500
// stands for 105.00.
struct QuoteFieldValuesTest : ::testing::Test {
    void SetUp() override {
        stock.codeInfo = CodeInfo(0x6101, "AU9999");
        stock.prevClose = 10000;
        quote.latest = 10500;
        quote.high = 10600;
        quote.low = 9900;
        quote.open = 10100;
    }
    double Value(int column, int unit = 100) {
        return GetStockColumnValue(&quote, &ext, &stock, unit, 2, column);
    }
    StockUserInfo stock;
    RealTimeQuoteFields quote;
    RealTimeExtFields ext;
};

TEST_F(QuoteFieldValuesTest, PricesChangesAndOrderRatio) {
    // (10500 - 10000) / 10000 * 100 = 5 percent; column 10050 is the same change as a price, 500 /
    // 100 = 5.
    EXPECT_DOUBLE_EQ(Value(10057), 5.0);
    EXPECT_DOUBLE_EQ(Value(10049), 105.0);
    EXPECT_DOUBLE_EQ(Value(10050), 5.0);
    EXPECT_DOUBLE_EQ(Value(10059), 100.0);
    // (10600 - 9900) / 10000 = 0.07, a plain fraction and not a percentage like column 10057.
    EXPECT_DOUBLE_EQ(Value(10070), 0.07);
    EXPECT_DOUBLE_EQ(Value(10058), 0.0);  // the code column has no value
    // A latest price of 0 means no change is computed; otherwise the columns would show -100
    // percent and -100.
    quote.latest = 0;
    EXPECT_DOUBLE_EQ(Value(10057), 0.0);
    EXPECT_DOUBLE_EQ(Value(10050), 0.0);

    quote.bids[0].volume = 200;
    quote.bids[1].volume = 100;
    quote.asks[0].volume = 100;
    // Bids of 300 against asks of 100 give (300 - 100) / (300 + 100) * 100 = 50; equal sides give
    // 0.
    EXPECT_DOUBLE_EQ(Value(10071), 50.0);
    quote.asks[0].volume = 300;
    EXPECT_DOUBLE_EQ(Value(10071), 0.0);
}

TEST_F(QuoteFieldValuesTest, UnsignedVolumesAndZeroDivisors) {
    quote.totalVolume = 0xFFFFFFFFu;
    // Multiplying by the hand size undoes the column's division. Read as signed, the volume would
    // come out as -1.
    EXPECT_DOUBLE_EQ(Value(10051) * GetStockHandSize(&stock.codeInfo, quote.handField),
                     4294967295.0);
    stock.avgVolume = 0;
    EXPECT_DOUBLE_EQ(Value(10060), 0.0);
    stock.prevClose = 0;
    EXPECT_DOUBLE_EQ(Value(10070), 0.0);
    EXPECT_DOUBLE_EQ(Value(10057), 0.0);
    EXPECT_DOUBLE_EQ(Value(10122), 0.0);  // no finance record
    // A unit of 0 would be a division by zero, so the column gives 0, as it does for a null quote
    // or stock.
    EXPECT_DOUBLE_EQ(Value(10049, 0), 0.0);
    EXPECT_DOUBLE_EQ(GetStockColumnValue(&quote, &ext, nullptr, 100, 2, 10049), 0.0);
    EXPECT_DOUBLE_EQ(GetStockColumnValue(nullptr, &ext, &stock, 100, 2, 10049), 0.0);
    quote.totalVolume = 0;
    EXPECT_DOUBLE_EQ(Value(10069), 0.0);
}

}  // namespace
