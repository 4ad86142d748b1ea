/*
 * Checks how two index codes are turned into six-digit codes, and how the ETF series map keeps its
 * records by id. The translation cases run from a table against a target that already holds
 * another code, so leftovers would show. The map test works on one map from start to end, so its
 * later steps depend on the ids and values the earlier ones left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/code_info.h"
#include "regions/etf_series_map.h"
#include "regions/index_codes.h"
#include "ui/types.h"

namespace {

TEST(IndexCodes, TranslatesOnlyTheTwoLeadingIndicesOfIndexMarkets) {
    struct Case {
        uint16_t market;
        const char* code;
        bool translated;
        const char* result;
    };
    // Market and code must both match: 1A0001 is translated in 0x1100, in either letter case, but
    // not in 0x1101, and 2A01 in 0x120E but not in 0x2100. Where nothing is translated the answer
    // is false, yet the source is still copied to the target.
    const Case cases[] = {
        {0x1100, "1A0001", true, "000001"}, {0x1100, "1a0001", true, "000001"},
        {0x120E, "2A01", true, "399001"},   {0x1100, "1A0002", false, "1A0002"},
        {0x1101, "1A0001", false, "1A0001"}, {0x2100, "2A01", false, "2A01"},
        {0x1000, "1A0001", false, "1A0001"},
    };
    for (const Case& c : cases) {
        const CodeInfo source(c.market, c.code);
        CodeInfo target(0x6101, "XXXXXX");
        EXPECT_EQ(TranslateIndexCode(&source, &target), c.translated) << c.market << c.code;
        EXPECT_EQ(target.marketType, c.market);
        EXPECT_EQ(target.GetCode(), c.result) << c.code;
    }
    // "2A01" becomes six characters with no stale bytes behind the old code.
    const CodeInfo shortCode(0x1200, "2A01");
    CodeInfo out;
    ASSERT_TRUE(TranslateIndexCode(&shortCode, &out));
    // Compares the six raw bytes, so it does not depend on where GetCode stops reading.
    EXPECT_EQ(std::string(out.code, 6), "399001");
    CodeInfo untouched(0x6101, "AU9999");
    EXPECT_FALSE(TranslateIndexCode(nullptr, &untouched));
    EXPECT_EQ(untouched.GetCode(), "AU9999");
    EXPECT_FALSE(TranslateIndexCode(&shortCode, nullptr));
    EXPECT_TRUE(IsIndexCode(0x110E));
    // The mask leaves 0x1000, the market whose 1A0001 also stays untranslated in the table above.
    EXPECT_FALSE(IsIndexCode(0x1400 & 0xF000));
}

TEST(EtfSeriesMap, AddsLooksUpAndSizesTheSeries) {
    ETFSeriesMap map;
    map.AddSeries({kEtfSeriesDeal, kEtfSeriesIopv});
    ASSERT_EQ(map.size(), 2u);
    ASSERT_NE(map.Lookup(0)->colour, nullptr);
    EXPECT_EQ(map.Lookup(0)->colour->name, "成交价");
    EXPECT_EQ(map.Lookup(0)->colour->colour, ui::RGB(255, 255, 255));
    EXPECT_EQ(map.Lookup(26)->colour->name, "IOPV");
    EXPECT_EQ(map.Lookup(26)->colour->colour, ui::RGB(0, 200, 208));
    EXPECT_EQ(map.Lookup(26)->colour->penWidth, 1);

    // Existing ids keep their records; an id beyond the table has none of its colours.
    ETFData* iopv = map.Lookup(26);
    map.ResizeAll(5);
    // A marker value: later steps use it to tell kept values from zero-filled ones.
    iopv->values[3] = 7;
    // 26 is already there and keeps its record, while 1 and 27 are new. With 40 added below, the
    // map holds 0, 1, 26, 27 and 40.
    map.AddSeries({26, 1, 27});
    EXPECT_EQ(map.Lookup(26), iopv);
    // For a known id the answer is the existing record, not the one offered.
    EXPECT_EQ(map.LookupOrAdd(26, std::make_unique<ETFData>()), iopv);
    EXPECT_EQ(map.LookupOrAdd(40, std::make_unique<ETFData>())->colour, nullptr);

    uint16_t ids[4] = {};
    EXPECT_EQ(map.GetSeriesIds(ids, 4), 3);  // 26, 27, 40: not deal price and volume
    // The capacity limits the answer: three ids qualify, but one slot takes one.
    EXPECT_EQ(map.GetSeriesIds(ids, 1), 1);
    ETFSeriesMap dealOnly;
    dealOnly.AddSeries({0, 1, 27});
    EXPECT_EQ(dealOnly.GetSeriesIds(ids, 4), 1);
    EXPECT_EQ(ids[0], 27);
    EXPECT_EQ(ETFSeriesMap().GetSeriesIds(ids, 4), 0);

    // An unchanged count keeps the values, a new one zero-fills, 0 frees them.
    map.ResizeAll(5);
    EXPECT_EQ(iopv->values[3], 7);
    // Zeroes the values without changing their count, so index 3 can still be read.
    map.ClearAll();
    EXPECT_EQ(iopv->values[3], 0);
    map.ResizeAll(8);
    EXPECT_EQ(map.Lookup(1)->values.size(), 8u);
    map.ResizeAll(0);
    EXPECT_TRUE(iopv->values.empty());

    // A later map shares the one colour table.
    ETFSeriesMap later;
    later.AddSeries({26});
    EXPECT_EQ(later.Lookup(26)->colour, map.Lookup(26)->colour);
    ETFSeriesMap::FieldList fields{0, 26, -1, -1};
    later.SetFieldList(fields);
    EXPECT_EQ(later.GetFieldList(), fields);
    later.RemoveAll();
    EXPECT_TRUE(later.empty());
}

}  // namespace
