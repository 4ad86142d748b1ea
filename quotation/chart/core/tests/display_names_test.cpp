// Display names, field masks, packed dates and row marks.
#include "chart/display_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "base/profile.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "chart/window_styles.h"
#include "chart_test_env.h"
#include "common/stock_manager.h"

namespace {

// A host with inert answers. It matters by being registered at all, since GetSubMarketName answers
// "" once the host is set to null, even with the bourse still in the registry.
class FakeHost : public SettingsHost {
  public:
    void SendCompileData(int, std::intptr_t) override {}
    bool GetActivePageStock(StockUserInfo**) override { return false; }
};

class DisplayNamesTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        // Starts from an empty registry, so that the lookups below see just the one bourse built
        // here.
        FreeAllBourses();
        auto shanghai = std::make_unique<CQXBourseInfo>(0x1100);
        shanghai->image.typeCount = 2;
        shanghai->image.types[0].marketType = 0x1101;
        shanghai->image.types[0].stockCount = 3;
        // The blanks around this name are deliberate: the lookup of 0x1101 must return it trimmed.
        std::strcpy(shanghai->image.typeNames[0], "  上证A股 ");
        shanghai->image.types[1].marketType = 0x1102;
        std::strcpy(shanghai->image.typeNames[1], "上证B股");
        RegisterBourseInfo(shanghai);
        SetSettingsHost(&host_);
    }
    void TearDown() override {
        // The host must be detached before host_ is destroyed with the fixture, or a dangling
        // pointer would stay registered.
        SetSettingsHost(nullptr);
        FreeAllBourses();
        ChartCoreTest::TearDown();
    }
    FakeHost host_;
};

TEST_F(DisplayNamesTest, MarketAndBlockNames) {
    EXPECT_EQ(GetMarketBlockName(0x1141), "所有A股");
    EXPECT_EQ(GetMarketBlockName(0x114A), "所有权证");
    EXPECT_EQ(GetMarketBlockName(0x1145), "");
    EXPECT_EQ(GetMarketBlockName(0x1101), "上证A股");
    // Number 2 finds the entry in slot 1, whose marketType is 0x1102 (0x1100 + 2). Nothing is
    // registered for 7, so it gives "".
    EXPECT_EQ(GetSubMarketName(0x1100, 2), "上证B股");
    EXPECT_EQ(GetSubMarketName(0x1100, 7), "");
    SetSettingsHost(nullptr);
    EXPECT_EQ(GetSubMarketName(0x1100, 1), "");
    // The low byte is dropped: 0x1234 becomes 0x1200.
    EXPECT_EQ(GetMarketType(0x1234), 0x1200);
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    EXPECT_EQ(GetStockDisplayCode(&gold), "Au99.99");
    EXPECT_EQ(GetStockDisplayCode(nullptr), "");
}

TEST(FieldMasksTest, ColumnsAddTheirBits) {
    FieldRequestMasks masks;
    EXPECT_TRUE(GetFieldRequestMasks(&masks, {10052, 10066, 0}));
    EXPECT_EQ(masks.fields, 0x4000000u);
    EXPECT_EQ(masks.extra, 6u);
    // The masks are rebuilt on each call, not added to: the bits from the call before are gone
    // although this list holds no column.
    EXPECT_FALSE(GetFieldRequestMasks(&masks, {0}));
    EXPECT_EQ(masks.fields, 0u);
    EXPECT_EQ(masks.extra, 0u);
    EXPECT_TRUE(GetFieldRequestMasks(&masks, {10048, 10053, 10054, 0, 10067}));
    EXPECT_EQ(masks.fields, 0x7u);  // the list ends at the first 0
    EXPECT_FALSE(GetFieldRequestMasks(&masks, {10058}));
}

// Builds the expected value in the machine's own time zone, so the cases hold wherever they run.
// The -1 in tm_isdst lets mktime decide about summer time.
int64_t Local(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(PackedTimeTest, ThreePackingsAndInvalidDates) {
    // The longest packing counts its years from 1990: 20|01|20|15|00 reads as 2010, January 20,
    // 15:00.
    EXPECT_EQ(DecodePackedTime(2001201500u), Local(2010, 1, 20, 15, 0));
    EXPECT_EQ(DecodePackedTime(20100120u), Local(2010, 1, 20, 0, 0));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Without a year, 1|20|15|30 falls in the current one.
    EXPECT_EQ(DecodePackedTime(1201530u), Local(local.tm_year + 1900, 1, 20, 15, 30));
    // Month 13 here and minute 60 below are refused with -1, not carried over as mktime would do.
    EXPECT_EQ(DecodePackedTime(20101320u), -1);
    EXPECT_EQ(DecodePackedTime(1201560u), -1);
    // Packed words past 2011 do not fit a signed 32-bit value.
    EXPECT_EQ(DecodePackedTime(3612271430u), Local(2026, 12, 27, 14, 30));
}

TEST(CycleMarkTest, ByRemainder) {
    EXPECT_EQ(GetCycleMarkChar(1), '`');
    EXPECT_EQ(GetCycleMarkChar(2), '^');
    EXPECT_EQ(GetCycleMarkChar(3), '~');
    // Modulo 3, -1 falls in the same class as 2, hence the same mark.
    EXPECT_EQ(GetCycleMarkChar(-1), '^');
}

TEST_F(DisplayNamesTest, NumberListsAndTheBlockNameCache) {
    base::ProfileFile(GetPrivateProfilePath()).WriteString("参数", "MA", "5;10;;20");
    CPublicData data;
    std::vector<int> numbers{1};
    // The result 1 says that the key was found, it is no count. The numbers are appended after the
    // 1 already in the vector, and the empty piece between the two semicolons is skipped.
    EXPECT_EQ(data.ReadIniNumberList("参数", "MA", &numbers), 1);
    EXPECT_EQ(numbers, (std::vector<int>{1, 5, 10, 20}));
    EXPECT_EQ(data.ReadIniNumberList("参数", "none", &numbers), 0);

    // Asked before the block file has an entry. This empty answer must not stick: once the key is
    // written, the count and the name have to show it.
    EXPECT_EQ(data.GetBlockNameAt(0), "");
    base::ProfileFile(GetBlockDefPath()).WriteString("行业", "银行", "");
    EXPECT_EQ(data.GetBlockNameCount(), 1);
    EXPECT_EQ(data.GetBlockNameAt(0), "银行");
    EXPECT_EQ(data.GetBlockNameAt(1), "");
}

}  // namespace
