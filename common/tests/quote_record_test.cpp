/*
 * Checks the values derived from one stock quote record and the release of hooked buffers. Sample
 * builds a record whose numbers are easy to work out by hand, and the value tests read it through
 * GetQuoteFieldValue, by field number or by column number. The last argument is the price unit, by
 * which stored whole-number prices are divided. A value that cannot be worked out is returned as
 * kInvalidNumber. The buffer test installs process-wide hooks and must remove them again.
 */
#include "common/quote_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/finance_data.h"
#include "common/formula_shared_objects.h"

namespace {

// With a unit of 100 the last price 1050 reads as 10.50. Bid volumes add up to 1500 and ask
// volumes to 150, and each level has its own price and volume, so a mixed-up level shows.
StockQuoteRecord Sample() {
    StockQuoteRecord r;
    r.stock.prevClose = 1000;
    r.stock.avgVolume = 5000;
    StockQuoteFields& q = r.quote;
    q.open = 1010;
    q.high = 1100;
    q.low = 950;
    q.last = 1050;
    q.volume = 25000;
    q.currentVolume = 350;
    q.innerVolume = 10000;
    q.outerVolume = 15000;
    q.amount = 262500.0f;
    q.minute = 119;
    q.tradingMinutes = 240;
    q.lotSize = 100;
    for (int i = 0; i < 5; ++i) {
        q.bids[i] = {1049 - i, static_cast<uint32_t>(100 * (i + 1))};
        q.asks[i] = {1051 + i, static_cast<uint32_t>(10 * (i + 1))};
    }
    q.shares = 50000000;
    q.earningsPerShare = 0.5;
    return r;
}

TEST(QuoteRecordTest, NewRecordIsAllZero) {
    StockQuoteRecord r;
    EXPECT_TRUE(r.stock.codeInfo.IsEmpty());
    EXPECT_EQ(r.stock.prevClose, 0);
    const char* bytes = reinterpret_cast<const char*>(&r.quote);
    // Going through the raw bytes also covers members that no test names.
    for (size_t i = 0; i < sizeof r.quote; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(QuoteRecordTest, FieldsAndColumnsGiveTheSameValues) {
    const StockQuoteRecord r = Sample();
    const double bids = 100 + 200 + 300 + 400 + 500, asks = 10 + 20 + 30 + 40 + 50;
    // Volumes are whole lots, so 350 / 100 gives 3. Field 15 is 1350 * 10000 / 1650 = 8181, cut to
    // a whole number and then shown as 81.81. Field 17 compares the volume with the average for
    // the time passed: minute 119 counts as 120 minutes, so 25000 * 100 * 240 / (5000 * 120) =
    // 1000, shown as 10.
    struct Case {
        int field, column;
        double value;
    } cases[] = {
        {3, 10059, 10.0},
        {4, 10048, 10.1},
        {5, 10053, 11.0},
        {6, 10054, 9.5},
        {7, 10049, 10.5},
        {8, 10051, 250},
        {9, 10052, 3},
        {10, 10067, 26.25},
        {11, 10069, 10.5},
        {12, 10050, 0.5},
        {13, 10070, 15.0},
        {14, 10057, 5.0},
        {15, 10071, static_cast<int64_t>((bids - asks) * 10000 / (bids + asks)) / 100.0},
        {16, 10072, 13},
        {17, 10060, static_cast<int64_t>(25000.0 * 100 * 240 / (5000 * 120)) / 100.0},
        {18, 10062, 1},
        {19, 10064, 0},
        {20, 10061, 10.49},
        {21, 10063, 10.51},
        {22, 10065, 100},
        {23, 10066, 150},
        {37, 10122, 25000 / 50000000.0},
        {38, 10123, 50},
        {39, 10124, 1050 / (0.5 * 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_DOUBLE_EQ(GetQuoteFieldValue(&r, c.field, 100).value(), c.value);
        EXPECT_DOUBLE_EQ(GetQuoteFieldValue(&r, c.column, 100).value(), c.value);
    }
    // Fields 25 to 30 are volumes and prices of the first three bid levels, 31 to 36 those of the
    // asks. The ask volumes 10, 20 and 30 are less than one lot and give 0.
    struct Level {
        int field;
        double value;
    } levels[] = {{25, 1}, {26, 2}, {27, 3}, {28, 10.49}, {29, 10.48}, {30, 10.47},
                  {31, 0}, {32, 0}, {33, 0}, {34, 10.51}, {35, 10.52}, {36, 10.53}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.field);
        EXPECT_DOUBLE_EQ(GetQuoteFieldValue(&r, l.field, 100).value(), l.value);
    }
    // Columns 10055, 10056 and 10121 have a slot in GetQuoteFieldIndex but no value here, so one
    // function's answer does not vouch for the other's.
    for (int invalid : {0, 2, 24, 40, 10055, 10056, 10058, 10068, 10073, 10121}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(GetQuoteFieldValue(&r, invalid, 100).value(), kInvalidNumber);
    }
    EXPECT_EQ(GetQuoteFieldValue(nullptr, 7, 100).value(), kInvalidNumber);
}

TEST(QuoteRecordTest, EdgeCasesOfTheDerivedValues) {
    StockQuoteRecord r = Sample();
    // Unit 0 or below is 1; a lot size of 0 is 100.
    r.quote.last = 1234;
    EXPECT_EQ(GetQuoteFieldValue(&r, 7, 0).value(), 1234);
    EXPECT_EQ(GetQuoteFieldValue(&r, 7, -5).value(), 1234);
    r.quote.lotSize = 0;
    r.quote.volume = 250;
    // 250 / 100 is cut to 2.
    EXPECT_EQ(GetQuoteFieldValue(&r, 8, 1).value(), 2);

    // Bids 300, asks 100: ratio 50 and, at 100 a lot, a difference of 2.
    for (int i = 0; i < 5; ++i) {
        r.quote.bids[i].volume = 60;
        r.quote.asks[i].volume = 20;
    }
    EXPECT_EQ(GetQuoteFieldValue(&r, 15, 1).value(), 50);
    EXPECT_EQ(GetQuoteFieldValue(&r, 16, 1).value(), 2);
    // Asks above bids: a negative difference divides toward zero.
    for (int i = 0; i < 5; ++i) r.quote.asks[i].volume = 110;
    // 300 - 550 = -250 gives -2, not -3; the subtraction must also be signed, although the volumes
    // are not.
    EXPECT_EQ(GetQuoteFieldValue(&r, 16, 1).value(), -2);
    // Equal sums are no ratio, not 0; nor are empty levels.
    for (int i = 0; i < 5; ++i) r.quote.asks[i].volume = 60;
    EXPECT_EQ(GetQuoteFieldValue(&r, 15, 1).value(), kInvalidNumber);
    for (int i = 0; i < 5; ++i) r.quote.asks[i].volume = r.quote.bids[i].volume = 0;
    EXPECT_EQ(GetQuoteFieldValue(&r, 15, 1).value(), kInvalidNumber);

    // Turnover: shares in ten-thousands up to 10000, in shares above.
    r.quote.volume = 1000000;
    r.quote.shares = 5000;
    // 5000 stands for 5000 * 10000 = 50000000 shares, and 1000000 / 50000000 = 0.02. The second
    // case stores the full number of shares and must agree.
    EXPECT_DOUBLE_EQ(GetQuoteFieldValue(&r, 37, 1).value(), 0.02);
    r.quote.shares = 50000000;
    EXPECT_DOUBLE_EQ(GetQuoteFieldValue(&r, 37, 1).value(), 0.02);
    r.quote.shares = 0;
    // No shares gives 0 here, unlike the divisions below, which give kInvalidNumber.
    EXPECT_EQ(GetQuoteFieldValue(&r, 37, 1).value(), 0);

    // Values that would divide by zero are invalid.
    StockQuoteRecord z = Sample();
    // The record is built anew before each group, so that only one input is zero at a time.
    z.stock.prevClose = 0;
    EXPECT_EQ(GetQuoteFieldValue(&z, 13, 1).value(), kInvalidNumber);
    EXPECT_EQ(GetQuoteFieldValue(&z, 14, 1).value(), kInvalidNumber);
    z = Sample();
    z.quote.last = 0;
    EXPECT_EQ(GetQuoteFieldValue(&z, 14, 1).value(), kInvalidNumber);
    EXPECT_EQ(GetQuoteFieldValue(&z, 39, 1).value(), kInvalidNumber);
    z = Sample();
    z.stock.avgVolume = 0;
    EXPECT_EQ(GetQuoteFieldValue(&z, 17, 1).value(), kInvalidNumber);
    z = Sample();
    z.quote.earningsPerShare = 0;
    EXPECT_EQ(GetQuoteFieldValue(&z, 39, 1).value(), kInvalidNumber);
    z = Sample();
    z.quote.volume = 0;
    EXPECT_EQ(GetQuoteFieldValue(&z, 11, 1).value(), kInvalidNumber);
    // Unsigned volumes stay unsigned.
    z = Sample();
    // Read as a signed number this would be -256 and give -2 lots.
    z.quote.volume = 0xFFFFFF00u;
    EXPECT_EQ(GetQuoteFieldValue(&z, 8, 1).value(), static_cast<double>(0xFFFFFF00u / 100));
}

int g_hookFrees = 0;
// Counts the call and passes it on to the real release function, since counting alone would leak
// the memory.
void CountingFree(void* p, int type) {
    EXPECT_EQ(type, 0);
    ++g_hookFrees;
    FreeSharedObject(p, type);
}

TEST(QuoteRecordTest, BuffersReleaseThroughTheHookWhenOneIsInstalled) {
    {
        HookedBuffer plain;
        EXPECT_FALSE(plain.HasData());
        plain.data = new char[4];
        plain.count = 0;
        // A pointer without a count is not data; both are needed.
        EXPECT_FALSE(plain.HasData());
        plain.count = 4;
        EXPECT_TRUE(plain.HasData());
        plain.owned = new char[8];
    }  // no hook: ordinary delete of both
    // The hooks have to be in place before the buffer below is destroyed, because its destructor
    // does the releasing.
    SetSharedObjectHooks(&AllocSharedObject, &CountingFree);
    {
        HookedBuffer hooked;
        // Both blocks come from AllocSharedObject because CountingFree gives them to
        // FreeSharedObject; memory from new[] would not match it.
        hooked.data = static_cast<char*>(AllocSharedObject(4, 0));
        hooked.count = 4;
        hooked.owned = static_cast<char*>(AllocSharedObject(8, 0));
    }
    // One call for data and one for owned.
    EXPECT_EQ(g_hookFrees, 2);
    // Without this, buffers of later tests would be released through CountingFree even when their
    // memory came from new[].
    SetSharedObjectHooks(nullptr, nullptr);
}

}  // namespace
