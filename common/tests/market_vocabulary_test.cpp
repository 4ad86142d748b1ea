/*
 * Checks lookup functions that turn numeric market and period codes into words, price steps and
 * slot numbers, and the reader that unpacks quote records led by an 8-byte key. Most tests run a
 * table of inputs through one function, with the failing input printed beside the mismatch where
 * the texts alone would not show it. Period entry 9 and the standard-period check also depend on
 * process-wide state, the application profile and the server option word. Tests that touch this
 * state set it first and clear it afterwards, so that the order of tests does not matter.
 */
#include "common/market_vocabulary.h"

#include <base/app_profile.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <memory>

#include "common/app_directory.h"
#include "common/compact_quote.h"
#include "temp_program_folder.h"

namespace {

// A period is a base type times a multiplier: entries 2 to 5 and 10 share type 0x30, five minutes,
// so entry 5 is 12 * 5 = 60 minutes and entry 10 is 36 * 5 = 180. Entry 9 is left out because its
// result depends on the profile.
TEST(PeriodTypeInfoTest, MenuEntries) {
    struct Case {
        int entry;
        unsigned short type;
        int multiplier;
        const char* name;
    } cases[] = {
        {1, 0xC0, 1, "1分钟"},  {2, 0x30, 1, "5分钟"},   {3, 0x30, 3, "15分钟"},
        {4, 0x30, 6, "30分钟"}, {5, 0x30, 12, "60分钟"}, {6, 0x10, 1, "日线"},
        {7, 0x10, 7, "周线"},   {8, 0x10, 30, "月线"},   {10, 0x30, 36, "180分"},
    };
    for (const Case& c : cases) {
        int mult = -1;
        unsigned short type = 0;
        std::string name;
        ASSERT_TRUE(GetPeriodTypeInfo(c.entry, &mult, &type, &name)) << c.entry;
        EXPECT_EQ(type, c.type) << c.entry;
        EXPECT_EQ(mult, c.multiplier) << c.entry;
        EXPECT_GBK_EQ(name, c.name);
    }
    // Entries on either side of the menu fail, but the multiplier is already 1 by then. A caller
    // must go by the return value and not by an unchanged multiplier.
    for (int entry : {0, 11, -1}) {
        int mult = 99;
        unsigned short type = 0x1234;
        std::string name = "keep";
        EXPECT_FALSE(GetPeriodTypeInfo(entry, &mult, &type, &name));
        EXPECT_EQ(mult, 1);  // set first
        EXPECT_EQ(type, 0x1234);
        EXPECT_EQ(name, "keep");
    }
}

// Gives each test an empty profile in the temporary program folder and installs it as the
// application's profile. The fixture owns the profile; SetApplicationProfile only receives the raw
// pointer.
class UserPeriodTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        profile_ = base::MakeIniProfile(win_ + "app.ini");
        SetApplicationProfile(profile_.get());
    }
    void TearDown() override {
        // The global pointer has to go before profile_ is destroyed with the fixture, or later
        // tests would read through a dangling pointer.
        SetApplicationProfile(nullptr);
        TempProgramFolderTest::TearDown();
    }
    std::unique_ptr<base::AppProfile> profile_;
};

// Without a stored count, days default to 10 and minutes or seconds to 3. An unknown kind such as
// 7 is treated as days, yet is still handed back as 7.
TEST_F(UserPeriodTest, EntryNineFollowsTheProfile) {
    struct Case {
        int kind;   // -1: nothing written
        int count;  // 0: no count written
        unsigned short type;
        int multiplier;
        const char* name;
    } cases[] = {
        {-1, 0, 0x10, 10, "10日线"},   {0, 5, 0x10, 5, "5日线"},   {1, 0, 0xC0, 3, "3分钟线"},
        {1, 20, 0xC0, 20, "20分钟线"}, {2, 0, 0xE0, 3, "3秒钟线"}, {2, 15, 0xE0, 15, "15秒钟线"},
        {7, 0, 0x10, 10, "10日线"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A null key drops the whole section, so no count survives from the case before. Otherwise
        // the last case would find the 5 days stored by the second one and not the default of 10.
        profile_->WriteProfileString("多日线天数", nullptr, nullptr);
        if (c.kind >= 0) profile_->WriteProfileInt("多日线天数", "多周期类型", c.kind);
        // Each kind keeps its count under its own key; the key for days has the same text as the
        // section.
        const char* countKey = c.kind == 1 ? "多分钟" : c.kind == 2 ? "多秒钟" : "多日线天数";
        if (c.count) profile_->WriteProfileInt("多日线天数", countKey, c.count);
        // The start values differ from every expected result, so an output that is never written
        // shows up.
        int mult = 0, kind = -5;
        unsigned short type = 0;
        std::string name;
        ASSERT_TRUE(GetPeriodTypeInfo(9, &mult, &type, &name, &kind));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(mult, c.multiplier);
        EXPECT_GBK_EQ(name, c.name);
        EXPECT_EQ(kind, c.kind < 0 ? 0 : c.kind);
    }
}

// With no profile installed, entry 9 still succeeds and gives the same 10 days as an empty
// profile.
TEST(PeriodTypeInfoTest, EntryNineWithoutApplicationObjectUsesDefaults) {
    SetApplicationProfile(nullptr);
    int mult = 0;
    unsigned short type = 0;
    std::string name;
    ASSERT_TRUE(GetPeriodTypeInfo(9, &mult, &type, &name));
    EXPECT_EQ(type, 0x10);
    EXPECT_EQ(mult, 10);
    EXPECT_GBK_EQ(name, "10日线");
}

// Both conditions are needed: with an option word of 0 even the listed multipliers are refused,
// and with 0x4001 the unlisted ones still are. 36 and 180 show that being a multiple of a listed
// value is not enough.
TEST(StandardPeriodTest, NeedsTheServerBitAndAListedMultiplier) {
    SetServerOptionWord(0);
    for (int m : {1, 3, 6, 7, 12, 24, 30, 90, 360}) EXPECT_FALSE(IsStandardPeriod(m)) << m;
    SetServerOptionWord(0x4001);
    for (int m : {1, 3, 6, 7, 12, 24, 30, 90, 360}) EXPECT_TRUE(IsStandardPeriod(m)) << m;
    for (int m : {0, 2, 36, 180, -1}) EXPECT_FALSE(IsStandardPeriod(m)) << m;
    SetServerOptionWord(0);
}

// The cases fix the order of the checks. For 0 and 0 the second number equals both the first and
// its negative, and the expected text is that of the negative. Otherwise a second number of 0
// gives a change of hands, a negative one a close and a positive one an open, with the flag
// choosing the side.
TEST(TradeWordsTest, OpenCloseText) {
    struct Case {
        int v, d;
        bool b;
        const char* text;
    } cases[] = {
        {5, -5, true, "双平"},  {5, -5, false, "双平"}, {0, 0, true, "双平"},
        {5, 5, false, "双开"},  {5, 0, true, "空换"},   {5, 0, false, "多换"},
        {5, -2, false, "多平"}, {5, -2, true, "空平"},  {5, 2, true, "多开"},
        {5, 2, false, "空开"},
    };
    for (const Case& c : cases) {
        EXPECT_GBK_EQ(GetOpenCloseText(c.v, c.d, c.b), c.text);
    }
}

// The top four bits decide: 4, 5 and 6 are contracts and 8 is currency. The other values tried, 0
// and 0xF among them, fall back to stocks.
TEST(TradeWordsTest, ProductKindName) {
    struct Case {
        uint16_t market;
        const char* name;
    } cases[] = {
        {0x4101, "合约"}, {0x5123, "合约"}, {0x6100, "合约"}, {0x8105, "货币"},
        {0x1101, "股票"}, {0x2000, "股票"}, {0x0000, "股票"}, {0xF000, "股票"},
    };
    for (const Case& c : cases) EXPECT_GBK_EQ(GetProductKindName(c.market), c.name);
}

// The step grows with the price, and a band includes its upper limit: 0.25 still has 0.001 while
// 0.26 has 0.005. At 10000 the table is exhausted and the step is 0.001 again. Market 0x2003 has
// 0.05 at both ends of the range.
TEST(PriceTickTest, HongKongSteps) {
    struct Case {
        float price;
        uint16_t market;
        float step;
    } cases[] = {
        {0.25f, 0x2001, 0.001f}, {0.26f, 0x2001, 0.005f},   {0.5f, 0x2001, 0.005f},
        {1.0f, 0x2001, 0.01f},   {2.01f, 0x2001, 0.025f},   {30.0f, 0x2001, 0.05f},
        {50.0f, 0x2001, 0.1f},   {99.0f, 0x2001, 0.25f},    {150.0f, 0x2001, 0.5f},
        {1000.0f, 0x2001, 1.0f}, {9995.0f, 0x2001, 2.5f},   {10000.0f, 0x2001, 0.001f},
        {0.1f, 0x2003, 0.05f},   {10000.0f, 0x2003, 0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GetPriceTick(c.price, c.market), c.step) << c.price;
    }
}

// Several columns may share a slot, as 10055, 10061 and 10102 do with slot 6. The highest slot is
// 27, which fits the 28 values of a compact record. Columns without a slot give -1, so the result
// must be checked before it is used as an index.
TEST(QuoteFieldIndexTest, ColumnsToValueSlots) {
    struct Case {
        int column;
        int index;
    } cases[] = {
        {10048, 0},  {10053, 1},  {10054, 2},  {10049, 3},  {10051, 4},  {10067, 5},  {10055, 6},
        {10061, 6},  {10102, 6},  {10062, 7},  {10103, 7},  {10104, 8},  {10111, 15}, {10056, 16},
        {10063, 16}, {10112, 16}, {10064, 17}, {10113, 17}, {10114, 18}, {10121, 25}, {10126, 27},
        {10127, 27}, {10050, -1}, {10122, -1}, {10101, -1}, {0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GetQuoteFieldIndex(c.column), c.index) << c.column;
}

// Builds a record: exactly 8 key bytes, then the values in the byte order of the machine. key8
// must point to at least 8 bytes; the explicit length also lets the key hold zero bytes.
std::string Record(const char* key8, std::initializer_list<int32_t> values) {
    std::string r(key8, 8);
    for (int32_t v : values) r.append(reinterpret_cast<const char*>(&v), 4);
    return r;
}

TEST(CompactQuoteTest, FillsTheSlotsOfSetBits) {
    // The literal is split after \x11 because a hex escape takes every hex digit that follows, and
    // would swallow the code's digits.
    const std::string packet = Record(
                                   "\x01\x11"
                                   "600000",
                                   {11, 44, 77}) +
                               "tail";
    int32_t values[28], extras[6];
    for (int32_t& v : values) v = -1;
    for (int32_t& v : extras) v = -1;
    CodeInfo key;
    const auto* start = reinterpret_cast<const uint8_t*>(packet.data());
    // Mask 0x9 has bits 0 and 3, so 11 goes to slot 0 and 44 to slot 3; the next value, 77,
    // belongs to bit 0 of the second mask. The result points behind the 8 + 12 = 20 bytes used, at
    // the tail.
    const uint8_t* next = UnpackMaskedValues(start, packet.size(), 0x9, 0x1, values, extras, &key);
    ASSERT_EQ(next, start + 8 + 3 * 4);
    EXPECT_EQ(values[0], 11);
    EXPECT_EQ(values[3], 44);
    EXPECT_EQ(extras[0], 77);
    EXPECT_EQ(values[1], -1);
    EXPECT_EQ(extras[1], -1);
    EXPECT_EQ(key.marketType, 0x1101);
    EXPECT_EQ(key.GetCode(), "600000");
}

TEST(CompactQuoteTest, ShortRecordIsRefusedUntouched) {
    const std::string packet = Record(
        "\x01\x11"
        "600000",
        {11, 44, 77});
    int32_t values[28] = {}, extras[6] = {};
    const auto* start = reinterpret_cast<const uint8_t*>(packet.data());
    // The record needs 20 bytes, so each length from 0 to 19 must give null, with no value stored
    // on the way.
    for (size_t n = 0; n < packet.size(); ++n) {
        EXPECT_EQ(UnpackMaskedValues(start, n, 0x9, 0x1, values, extras), nullptr) << n;
    }
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(UnpackMaskedValues(start, packet.size(), 0x9, 0x1, nullptr, extras), nullptr);
    EXPECT_EQ(UnpackMaskedValues(nullptr, 100, 0x9, 0x1, values, extras), nullptr);
    // Bits above 27 and 5 are not part of the record.
    EXPECT_NE(UnpackMaskedValues(start, packet.size(), 0xF0000009, 0xC1, values, extras), nullptr);
}

TEST(CompactQuoteTest, WalksARunOfRecords) {
    std::string packet;
    for (int i = 0; i < 3; ++i)
        packet += Record(
            "\x01\x11"
            "60000X",
            {i, i * 10});
    int32_t values[28] = {}, extras[6] = {};
    const auto* p = reinterpret_cast<const uint8_t*>(packet.data());
    const auto* end = p + packet.size();
    int count = 0;
    // Each record takes 8 + 2 * 4 = 16 bytes, and the returned pointer is the start of the next.
    // Null would end the loop early, which the count after it would reveal.
    while (p != nullptr && p < end) {
        p = UnpackMaskedValues(p, static_cast<size_t>(end - p), 0x3, 0, values, extras);
        if (p != nullptr) {
            EXPECT_EQ(values[1], count++ * 10);
        }
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetMaskedValuesSize(0x9), 8);
    // The size counts all 32 bits, 32 * 4 = 128, although UnpackMaskedValues ignores the bits
    // above 27.
    EXPECT_EQ(GetMaskedValuesSize(0xFFFFFFFF), 128);
    EXPECT_EQ(GetMaskedValuesSize(0), 0);
}

}  // namespace
