/*
 * Checks that a market word is turned into its folder name, or into its hexadecimal digits when it
 * has none, and that the caller's buffer stays terminated when the name does not fit.
 */
#include "qdata/market_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(MarketDirName, NamesByExchangeAndFallsBackToTheWholeWord) {
    // The fallback prints lower-case digits without leading zeros, so 0x5F10 gives 5f10 and 0x0001
    // gives 1.
    struct Case {
        uint16_t market;
        const char* name;
    } const cases[] = {
        {0x1100, "国内股票-上证证券"},
        {0x6101, "黄金-上海现货"},
        {0x6105, "黄金-上海现货"},
        {0x5210, "外盘-伦敦金属"},
        {0x8100, "外汇-基本汇率"},
        {0x8305, "外汇-期汇"},
        {0x5C00, "外盘-LIBOR"},
        {0x7100, "7100"},
        {0x3456, "3456"},
        {0x5F10, "5f10"},
        {0x0001, "1"},
    };
    for (const Case& c : cases) {
        char buffer[128];
        // Starts from non-zero bytes, so zeros behind the name must come from the call.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(MarketDirName(c.market, buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, c.name) << std::hex << c.market;
        // The rest of the buffer is cleared.
        for (size_t i = std::strlen(c.name); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0);
    }
}

TEST(MarketDirName, SmallBufferKeepsItsTerminator) {
    char buffer[5];
    MarketDirName(0x1100, buffer, sizeof buffer);
    // Five bytes hold four of the name and the terminator; the cut counts bytes, not characters.
    EXPECT_EQ(std::strlen(buffer), 4u);
    EXPECT_EQ(std::string(buffer), std::string("国内股票-上证证券").substr(0, 4));
}
