/*
 * Checks that a page tree written to the page file's bytes and read back is the same tree, and
 * that damaged bytes give no page. Helpers build leaves and splits in memory, EncodePageFile turns
 * them into bytes, DecodePageFile rebuilds them with a factory for the chart regions, and
 * ExpectSameTree compares the two trees node by node. Other cases look at fixed offsets, cut or
 * patch a good file, or write an older stream by hand. One case goes through real files in a
 * temporary folder.
 */
#include "pages/page_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "base/archive.h"
#include "base/file.h"
#include "test_regions.h"

namespace {

using pagestest::TestRegion;
using pagestest::TestRegionFactory;

// Gives the first and the twelfth market word different values, so that a shift or a short read in
// the 24 bytes of market words shows up in a comparison.
StockSourceItem Source(int32_t word, uint16_t market, const char* code, const char* name) {
    StockSourceItem s;
    s.word = word;
    s.kind = 7;
    s.code = CodeInfo(market, code);
    std::strncpy(s.name, name, sizeof s.name);
    s.markets[0] = 0x5100;
    s.markets[11] = 0x6300;
    return s;
}

// A leaf with a region: decoding a page that holds one needs a region factory, otherwise the file
// is refused.
std::unique_ptr<PageNode> ChartLeaf(const char* label) {
    auto leaf = std::make_unique<PageNode>();
    leaf->viewType = 4;
    leaf->source = Source(105, 0x5100, "AU9999", "黄金");
    leaf->region = std::make_unique<TestRegion>(label, 6);
    leaf->analysisUnit = 3;
    return leaf;
}

// A leaf without a region, so pages built only from these decode with an empty context. Its code
// is empty, which leaves just the length byte of that text in the file.
std::unique_ptr<PageNode> TableLeaf() {
    auto leaf = std::make_unique<PageNode>();
    leaf->viewType = 1;
    leaf->source = Source(130, 0x5100, "", "现货报价");
    leaf->hostedClass = "CViewReport";
    return leaf;
}

// Takes ownership of both panes; either may be null, which stands for a pane that is not in the
// file. The first and second sizes are the current sizes, packed with minimums of 0 and 10, so a
// mix-up of the two panes is noticed.
std::unique_ptr<PageNode> Split(SplitKind kind, std::unique_ptr<PageNode> a,
                                std::unique_ptr<PageNode> b, int first, int second) {
    auto node = std::make_unique<PageNode>();
    node->split = kind;
    node->first = std::move(a);
    node->second = std::move(b);
    SetPaneGeometry(*node, PaneGeometry{0.25f, PackPaneSize(first, 0), PackPaneSize(second, 10),
                                        PackPaneSize(480, 0)});
    return node;
}

// Walks both trees in step. The ASSERT lines stop this call when only one side has a region or a
// pane, since the lines after them dereference both sides. The sources are compared as raw memory,
// so the bytes behind the end of a name count too.
void ExpectSameTree(const PageNode& a, const PageNode& b) {
    EXPECT_EQ(a.viewType, b.viewType);
    EXPECT_EQ(a.split, b.split);
    EXPECT_EQ(0, std::memcmp(&a.source, &b.source, sizeof a.source));
    EXPECT_EQ(a.hostedClass, b.hostedClass);
    EXPECT_EQ(a.analysisUnit, b.analysisUnit);
    EXPECT_EQ(a.unitNumber, b.unitNumber);
    EXPECT_EQ(0, std::memcmp(a.geometry, b.geometry, sizeof a.geometry));
    ASSERT_EQ(bool(a.region), bool(b.region));
    if (a.region) {
        // The cast holds only for regions made by ChartLeaf or by TestRegionFactory; a tree with
        // another kind of region must not be passed in.
        auto& ra = static_cast<TestRegion&>(*a.region);
        auto& rb = static_cast<TestRegion&>(*b.region);
        EXPECT_EQ(ra.label, rb.label);
        EXPECT_EQ(ra.period, rb.period);
    }
    ASSERT_EQ(bool(a.first), bool(b.first));
    ASSERT_EQ(bool(a.second), bool(b.second));
    if (a.first) ExpectSameTree(*a.first, *b.first);
    if (a.second) ExpectSameTree(*a.second, *b.second);
}

TEST(PageFile, UnsplitTablePageHasTheStoredLayout) {
    auto page = TableLeaf();
    // 0x5123 goes into the file as the bytes 00 51 and comes back as 0x5100.
    page->source.code.marketType = 0x5123;  // the low byte is not stored
    const std::string bytes = EncodePageFile(*page);
    // header 1, 2; view type; split kind; block: 4 + 4 + 2 + code "" + 32 + 24; class name;
    // region flag 0; unit id; unit number.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + (10 + 1 + 32 + 24) + (1 + 11) + 1 + 4 + 2 + 44);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x02\x00", 4));
    EXPECT_EQ(uint8_t(bytes[12 + 8]), 0x00);  // market word low byte
    EXPECT_EQ(uint8_t(bytes[12 + 9]), 0x51);
    // The class name starts at 79: 12 bytes of header, view type and split kind, then the 67 byte
    // block. The literal is in two parts because the C of the name is a hex digit and would be
    // taken into the \x0B escape.
    EXPECT_EQ(bytes.substr(12 + 67, 12), std::string("\x0B") + "CViewReport");
    // The last 46 bytes are the unit number, 0xFFFF when none was set, and the 44 byte frame
    // record, whose first field is 0x2C, its own length.
    EXPECT_EQ(bytes.substr(bytes.size() - 46, 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(bytes.substr(bytes.size() - 44, 4), std::string("\x2C\0\0\0", 4));

    std::string error;
    TestRegionFactory regions;
    auto back = DecodePageFile(bytes, {&regions}, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->IsLeaf());
    EXPECT_EQ(back->source.code.marketType, 0x5100);
    // The low byte was lost in writing, so the original is brought to the stored value before the
    // trees are compared.
    page->source.code.marketType = 0x5100;
    ExpectSameTree(*page, *back);
}

TEST(PageFile, TheFrameRecordEndsTheFile) {
    PagePlacement placement;
    placement.showCommand = 3;
    placement.left = 10, placement.top = 20, placement.right = 810, placement.bottom = 620;
    const std::string bytes = EncodePageFile(*TableLeaf(), placement);
    PagePlacement back;
    // No region factory is needed for a table leaf, and the error pointer may be null.
    ASSERT_TRUE(DecodePageFile(bytes, {}, nullptr, &back));
    EXPECT_EQ(back.showCommand, 3u);
    EXPECT_EQ(back.right, 810);
    // Without the record the page still opens, with its placement untouched; with a part of
    // one or bytes behind it the file is damaged.
    PagePlacement none;
    // A value the decoder would have to overwrite, so that an untouched placement can be told from
    // a reset one.
    none.left = 77;
    ASSERT_TRUE(DecodePageFile(bytes.substr(0, bytes.size() - 44), {}, nullptr, &none));
    EXPECT_EQ(none.left, 77);
    EXPECT_FALSE(DecodePageFile(bytes.substr(0, bytes.size() - 4), {}, nullptr, &none));
    EXPECT_FALSE(DecodePageFile(bytes + "x", {}, nullptr, &none));
}

TEST(PageFile, NestedSplitsComeBackIdentical) {
    // Columns whose two columns are each cut into rows: three splitters, four cells.
    auto left = Split(SplitKind::kRows, ChartLeaf("分时走势"), TableLeaf(), 200, 280);
    auto right = Split(SplitKind::kRows, TableLeaf(), ChartLeaf("日K线"), 120, 360);
    auto page = Split(SplitKind::kColumns, std::move(left), std::move(right), 300, 340);
    page->unitNumber = 0xFFFF;
    // Different numbers at different depths show that each one returns to its own node.
    page->first->unitNumber = 2;
    page->first->first->unitNumber = 3;
    TestRegionFactory regions;
    std::string error;
    auto back = DecodePageFile(EncodePageFile(*page), {&regions}, &error);
    ASSERT_TRUE(back) << error;
    ExpectSameTree(*page, *back);
    const PaneGeometry g = GetPaneGeometry(*back);
    EXPECT_EQ(g.ratio, 0.25f);
    // The current size and the minimum share one packed value: 340 and 10 for the second pane are
    // read back separately.
    EXPECT_EQ(PaneSizeCurrent(g.firstSize), 300);
    EXPECT_EQ(PaneSizeCurrent(g.secondSize), 340);
    EXPECT_EQ(PaneSizeMinimum(g.secondSize), 10);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(EncodePageFile(*back), EncodePageFile(*page));
}

TEST(PageFile, VersionZeroBlocksHaveNoMarketWords) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        // The header by hand, one view and version 0, since EncodePageFile writes version 2. The
        // stream must be written with the same version as the header announces, or the reader
        // would take the wrong number of bytes.
        ar << int16_t(1) << uint16_t(0);
        PageNode leaf = std::move(*TableLeaf());
        WritePageStream(ar, leaf, 0);
        // The archive is closed before the bytes are used; no frame record follows, which the
        // decoder accepts.
        ar.Close();
    }
    auto back = DecodePageFile(bytes, {}, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hostedClass, "CViewReport");
    // TableLeaf sets this word to 0x5100, so 0 shows that it was not in the stream.
    EXPECT_EQ(back->source.markets[0], 0);
}

TEST(PageFile, UnknownViewClassCreatesNoViewAndKeepsTheStreamAligned) {
    auto page = Split(SplitKind::kRows, TableLeaf(), TableLeaf(), 100, 100);
    // A class name from a file is only text: one that is not known is dropped and the leaf stays
    // empty. The second pane, with its class and the number 9, proves that the reader still stood
    // at the right byte afterwards.
    page->first->hostedClass = "..\\..\\etc\\passwd";
    page->second->unitNumber = 9;
    auto back = DecodePageFile(EncodePageFile(*page), {}, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first->hostedClass, "");
    EXPECT_EQ(back->second->hostedClass, "CViewReport");
    EXPECT_EQ(back->second->unitNumber, 9);
}

TEST(PageFile, MissingPaneMarkersGiveEmptyCells) {
    // The null pane is written as absent, yet the reader returns an empty leaf in its place, so
    // both panes of a split exist after decoding.
    auto page = Split(SplitKind::kColumns, TableLeaf(), nullptr, 100, 100);
    auto back = DecodePageFile(EncodePageFile(*page), {}, nullptr);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->second);
    EXPECT_TRUE(back->second->IsLeaf());
    EXPECT_EQ(back->second->hostedClass, "");
}

// Each case spoils one thing in a file that is otherwise good, or builds a hostile one, and
// expects both a null page and a text in error.
TEST(PageFile, DamagedFilesAreRefusedWithAReason) {
    TestRegionFactory regions;
    auto page = Split(SplitKind::kColumns, ChartLeaf("日K线"), TableLeaf(), 100, 100);
    const std::string good = EncodePageFile(*page);
    std::string deep = std::string("\x01\x00\x02\x00", 4);
    {
        // Split nodes nested far beyond any page, each announcing its first pane.
        std::string node;
        base::Archive ar(&node);
        ar << uint32_t(0) << uint32_t(1);
        // Version 2, as in the header that deep starts with.
        WriteSourceRecord(ar, StockSourceItem(), 2);
        for (int i = 0; i < 4; ++i) ar << uint32_t(0);
        ar << uint16_t(0) << uint8_t(1);
        ar.Close();
        for (int i = 0; i < 100000; ++i) deep += node;
    }
    std::string badSplit = good;
    // Offset 8 is the low byte of the split kind, behind 4 bytes of header and 4 of view type.
    badSplit[8] = 7;  // split kind 7
    // Keeps the file up to the root's code text, 12 bytes plus the 10 of the block ahead of it,
    // and puts a huge length there with no text behind it.
    std::string hugeText = good.substr(0, 12 + 10) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7);
    const struct {
        const char* what;
        std::string bytes;
        PageRegionFactory* regions;
    } cases[] = {
        {"empty", std::string(), &regions},
        {"two views", std::string("\x02\x00\x02\x00", 4) + good.substr(4), &regions},
        {"truncated", good.substr(0, good.size() - 47), &regions},
        {"nesting", deep, &regions},
        {"split kind", badSplit, &regions},
        {"absurd text length", hugeText, &regions},
        {"region without a reader", good, nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodePageFile(c.bytes, {c.regions}, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PageFile, SaveReplacesWholeAndLoadLeavesABadFileInPlace) {
    char pattern[] = "/tmp/pages_file_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern is a writable array and
    // the paths are built only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/我的页面.qte";
    TestRegionFactory regions;
    auto page = Split(SplitKind::kRows, ChartLeaf("日K线"), TableLeaf(), 100, 200);
    std::string error;
    ASSERT_TRUE(SavePageFile(path, *page, &error)) << error;
    auto back = LoadPageFile(path, {&regions}, &error);
    ASSERT_TRUE(back) << error;
    ExpectSameTree(*page, *back);

    ASSERT_TRUE(base::AtomicReplaceFile(path, "\x01\x00\x02\x00garbage"));
    EXPECT_FALSE(LoadPageFile(path, {&regions}, &error));
    EXPECT_TRUE(base::File::Exists(path));
    // A save into a folder that does not exist fails and says so.
    EXPECT_FALSE(SavePageFile(dir + "/none/x.qte", *page, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(LoadPageFile(dir + "/none.qte", {&regions}, &error));
    system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

namespace {

// This leaf stores 4 more bytes than a plain table leaf, between unit id and unit number. Counted
// from the end of the file, the unit number is at 46, the panel at 50 and the unit id at 54. 40032
// is 0x9C60, stored low byte first as 60 9C 00 00, and an unset unit id is four FF bytes. Clone
// must carry the panel over as well.
TEST(PageFile, ARightPanelLeafEndsItsViewPartWithItsPanel) {
    auto page = std::make_unique<PageNode>();
    page->viewType = 10;
    page->source = Source(96, 0x5100, "AU9999", "黄金");
    page->hostedClass = "CViewRight";
    page->rightPanel = 40032;
    page->unitNumber = 2;
    const std::string bytes = EncodePageFile(*page);
    // ... class name, region flag 0, unit id, the panel, unit number; then the frame record.
    const size_t unitNumberAt = bytes.size() - 44 - 2;
    EXPECT_EQ(bytes.substr(unitNumberAt - 4, 4), std::string("\x60\x9C\0\0", 4));
    EXPECT_EQ(bytes.substr(unitNumberAt - 8, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    std::string error;
    TestRegionFactory regions;
    auto back = DecodePageFile(bytes, {&regions}, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rightPanel, 40032u);
    EXPECT_EQ(back->unitNumber, 2);
    EXPECT_EQ(back->Clone()->rightPanel, 40032u);
}

}  // namespace
