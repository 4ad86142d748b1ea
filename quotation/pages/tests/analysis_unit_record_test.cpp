// The page file of a split-view page whose cells are analysis units: a unit's shown content,
// its own part and its other contents come back as they were written, and damaged unit records
// are refused.
#include "pages/analysis_unit_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pages/page_file.h"
#include "test_regions.h"

namespace {

using pagestest::TestRegion;
using pagestest::TestRegionFactory;

StockSourceItem Source(int32_t word, const char* code) {
    StockSourceItem s;
    s.word = word;
    s.code = CodeInfo(0x5100, code);
    return s;
}

// A unit that shows a technical-analysis chart, with a report and a titled empty tab behind it.
std::unique_ptr<PageNode> ChartUnit() {
    auto leaf = std::make_unique<PageNode>();
    leaf->viewType = 4;
    leaf->source = Source(105, "AU9999");
    leaf->hostedClass = "CViewQuote";
    leaf->region = std::make_unique<TestRegion>("日K线", 6);
    leaf->analysisUnit = 4;
    leaf->unitNumber = 3;
    leaf->unit = std::make_unique<AnalysisUnitRecord>();
    leaf->unit->analysisUnit = 9;
    leaf->unit->viewStyle = 32 | 64 | 2048;
    leaf->unit->hasStrip = true;
    UnitTabRecord& chart = leaf->unit->tabs.emplace_back();
    chart.title = "分时走势";
    chart.hasView = true;
    chart.source = Source(105, "AG9999");
    chart.viewClass = "CViewQuote";
    chart.region = std::make_unique<TestRegion>("周K线", 7);
    chart.analysisUnit = 5;
    chart.unitNumber = 3;
    UnitTabRecord& right = leaf->unit->tabs.emplace_back();
    right.title = "财务";
    right.hasView = true;
    right.source = Source(80, "AU9999");
    right.viewClass = "CViewRight";
    right.panel = 40032;
    leaf->unit->tabs.emplace_back().title = "空";
    return leaf;
}

std::unique_ptr<PageNode> EmptyUnit() {
    auto leaf = std::make_unique<PageNode>();
    leaf->unitNumber = 2;
    leaf->unit = std::make_unique<AnalysisUnitRecord>();
    return leaf;
}

std::unique_ptr<PageNode> SplitPage() {
    auto page = std::make_unique<PageNode>();
    page->split = SplitKind::kColumns;
    page->first = ChartUnit();
    page->second = EmptyUnit();
    SetPaneGeometry(*page, PaneGeometry{0.5f, PackPaneSize(300, 0), PackPaneSize(300, 0),
                                        PackPaneSize(400, 0)});
    return page;
}

PageFileOptions UnitOptions(TestRegionFactory& regions) {
    PageFileOptions options{&regions};
    options.unitLeaves = true;
    return options;
}

TEST(AnalysisUnitRecord, ASplitPageOfUnitsComesBackIdentical) {
    TestRegionFactory regions;
    const PageFileOptions options = UnitOptions(regions);
    const std::string bytes = EncodePageFile(*SplitPage());
    std::string error;
    std::unique_ptr<PageNode> back = DecodePageFile(bytes, options, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(EncodePageFile(*back), bytes);
    EXPECT_EQ(EncodePageFile(*back->Clone()), bytes);

    const PageNode& unit = *back->first;
    ASSERT_TRUE(unit.unit);
    EXPECT_EQ(unit.hostedClass, "CViewQuote");
    EXPECT_EQ(unit.analysisUnit, 4);
    EXPECT_EQ(unit.unit->analysisUnit, 9);
    EXPECT_EQ(unit.unit->viewStyle, 32u | 64u | 2048u);
    ASSERT_EQ(unit.unit->tabs.size(), 3u);
    const UnitTabRecord& chart = unit.unit->tabs[0];
    EXPECT_EQ(chart.title, "分时走势");
    EXPECT_STREQ(chart.source.code.code, "AG9999");
    ASSERT_TRUE(chart.region);
    EXPECT_EQ(static_cast<TestRegion&>(*chart.region).label, "周K线");
    EXPECT_EQ(unit.unit->tabs[1].panel, 40032u);
    EXPECT_FALSE(unit.unit->tabs[2].hasView);
    ASSERT_TRUE(back->second->unit);
    EXPECT_TRUE(back->second->hostedClass.empty());
    EXPECT_EQ(back->second->unitNumber, 2);
}

TEST(AnalysisUnitRecord, ASplitMissingAPaneIsWrittenBackReadable) {
    TestRegionFactory regions;
    const PageFileOptions options = UnitOptions(regions);
    std::unique_ptr<PageNode> page = SplitPage();
    page->second.reset();  // the file leaves the second pane out
    std::string error;
    std::unique_ptr<PageNode> back = DecodePageFile(EncodePageFile(*page), options, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->second);
    EXPECT_TRUE(back->second->unit);  // an empty unit fills the cell
    // Opened and saved once, the page opens again with its chart unit and the empty cell.
    const std::string saved = EncodePageFile(*back);
    std::unique_ptr<PageNode> again = DecodePageFile(saved, options, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(EncodePageFile(*again), saved);
    ASSERT_TRUE(again->first->unit);
    EXPECT_EQ(again->first->unit->tabs.size(), 3u);
}

// Rewrites the unit record's tab count of the chart unit (right after its strip flags).
std::string WithTabCount(std::string bytes, uint32_t count) {
    const uint32_t style = 32 | 64 | 2048;
    const std::string marker(reinterpret_cast<const char*>(&style), 4);
    const size_t at = bytes.find(marker + std::string("\x01\x01", 2));
    EXPECT_NE(at, std::string::npos);
    std::memcpy(&bytes[at + 6], &count, 4);
    return bytes;
}

TEST(AnalysisUnitRecord, DamagedUnitRecordsAreRefused) {
    TestRegionFactory regions;
    const PageFileOptions options = UnitOptions(regions);
    const std::string bytes = EncodePageFile(*SplitPage());
    std::string error;
    // A tab count beyond the bytes left, and a cut-off record.
    EXPECT_FALSE(DecodePageFile(WithTabCount(bytes, 0x7FFFFFFF), options, &error));
    EXPECT_FALSE(DecodePageFile(bytes.substr(0, bytes.size() / 2), options, &error));
    // A unit nested in a unit's tab.
    auto page = SplitPage();
    page->first->unit->tabs[0].viewClass = "CQXSplitViewBase";
    EXPECT_FALSE(DecodePageFile(EncodePageFile(*page), options, &error));
    // Without knowing its cells are units, the reader does not take the page for another.
    EXPECT_FALSE(DecodePageFile(bytes, PageFileOptions{&regions}, &error));
}

}  // namespace
