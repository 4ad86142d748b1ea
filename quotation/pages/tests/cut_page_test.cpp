/*
 * Builds trees of panes from one page, fills the leaves with tables and charts, and checks how the
 * tree behaves when it is cut, numbered, maximised, saved and read back. Most tests start from the
 * same layout, a table on the left and two charts stacked on the right. Answers, requests and keys
 * are followed from the page down to its cells. For saving, the page is turned into nodes, written
 * to a file, read again and built into a new page, which must match the old one in both bytes and
 * picture.
 */
#include "pages/cut_page.h"

#include <cstring>

#include "pages/cut_page_frame_view.h"
#include "pages_fixture.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

StockSourceItem ChartSource() {
    StockSourceItem s;
    s.word = 105;
    s.code = CodeInfo(0x5100, "AU9999");
    std::strcpy(s.name, "黄金9999");
    return s;
}

// The code is empty and only the market is set, since a report lists a market and not one
// instrument.
StockSourceItem ReportSource() {
    StockSourceItem s;
    s.word = 130;
    s.code = CodeInfo(0x5100, "");
    std::strcpy(s.name, "现货行情");
    return s;
}

using CutPageTest = PagesTest;

// Left a report table, right cut into rows: a daily K-line over an intraday chart.
CViewCutPage* BuildTableAndCharts(CViewCutPage* page) {
    // A pane has to be cut before it is filled, because one that shows something refuses the cut.
    // The checks are EXPECT and not ASSERT since the latter returns without a value, which a
    // function with a result does not allow.
    EXPECT_TRUE(page->SplitPage(SplitKind::kColumns));
    EXPECT_TRUE(page->GetFirstPane()->ShowTable(1, ReportSource(), "CViewReport"));
    CViewCutPage* right = page->GetSecondPane();
    EXPECT_TRUE(right->SplitPage(SplitKind::kRows));
    EXPECT_TRUE(right->GetFirstPane()->ShowChart(4, ChartSource(),
                                                 std::make_unique<TestRegion>("日K线 AU9999", 6)));
    EXPECT_TRUE(right->GetSecondPane()->ShowChart(3, ChartSource(),
                                                  std::make_unique<TestRegion>("分时走势", 0)));
    return page;
}

TEST_F(CutPageTest, SplittingGivesEqualPanesAndOnlyEmptyLeavesSplit) {
    CViewCutPage* page = TopPage();  // 640 x 400
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    EXPECT_FALSE(page->SplitPage(SplitKind::kRows));  // already split
    int first = 0, second = 0;
    page->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 320);
    // The second pane gets what is left of the 640 after the first pane's 320 and the bar between
    // them, so it is a little smaller than the first.
    EXPECT_GT(second, 300);
    CViewCutPage* left = page->GetFirstPane();
    ASSERT_TRUE(left->ShowTable(1, ReportSource(), "CViewReport"));
    EXPECT_FALSE(left->SplitPage(SplitKind::kRows));  // shows a table
    EXPECT_FALSE(left->ShowChart(4, ChartSource(), std::make_unique<TestRegion>()));
    EXPECT_FALSE(page->GetSecondPane()->SplitPage(SplitKind::kNone));
    // Cuts stop at the depth a page file can hold.
    CViewCutPage* deep = page->GetSecondPane();
    // Starts at 1 because the page itself is already cut once. Each round cuts the newest second
    // pane, by rows at odd depths and by columns at even ones, until a cut is refused; the count
    // then equals the number of cuts in the chain.
    int depth = 1;
    while (deep->SplitPage(depth % 2 ? SplitKind::kRows : SplitKind::kColumns)) {
        deep = deep->GetSecondPane();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxPaneDepth);
    // A tree at the greatest depth must still survive encoding and decoding, so the limit for
    // cutting and the limit of the file format have to agree.
    EXPECT_TRUE(DecodePageFile(EncodePageFile(*page->ToNode()), {&content_}, nullptr));
    // A class a page may not host makes no table.
    EXPECT_FALSE(page->GetSecondPane()->ShowTable(1, ReportSource(), "..\\x"));
}

// A cut page is not in its own list. The four entries are the table pane, the right pane and its
// two charts, numbered 2 to 5, so a cut pane takes a number just as a leaf does.
TEST_F(CutPageTest, PanesAreNumberedInPreOrderAfterEveryChange) {
    CViewCutPage* page = BuildTableAndCharts(TopPage());
    std::vector<CViewCutPage*> list = page->RebuildPaneList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], page->GetFirstPane());
    EXPECT_EQ(list[1], page->GetSecondPane());
    EXPECT_EQ(list[2], page->GetSecondPane()->GetFirstPane());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->GetUnitNumber(), i + 2);

    // Removing the table pane: the right subtree with both charts takes the page's place.
    ASSERT_TRUE(page->GetFirstPane()->RemovePane());
    EXPECT_EQ(page->GetSplitKind(), SplitKind::kRows);
    ASSERT_TRUE(page->GetFirstPane()->GetRegion());
    EXPECT_EQ(static_cast<TestRegion*>(page->GetFirstPane()->GetRegion())->label, "日K线 AU9999");
    list = page->RebuildPaneList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->GetUnitNumber(), 3);
    // And then the last cut: one leaf that is its own list.
    ASSERT_TRUE(page->GetSecondPane()->RemovePane());
    EXPECT_EQ(page->GetSplitKind(), SplitKind::kNone);
    EXPECT_EQ(static_cast<TestRegion*>(page->GetRegion())->label, "日K线 AU9999");
    EXPECT_EQ(page->RebuildPaneList(), std::vector<CViewCutPage*>{page});
}

// Requests are gathered from the cells and answers are given to all of them. The table adds no
// packet, so the two charts account for both, while the single answer must reach the table and
// each chart exactly once.
TEST_F(CutPageTest, EveryCellGetsTheAnswersAndSendsWithThePage) {
    CViewCutPage* page = BuildTableAndCharts(TopPage());
    CutPageFrameView view(nullptr, page);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    int16_t length = -1;
    EXPECT_EQ(view.MakeRequestPacket(nullptr, 0, &length, nullptr, &packets, &lengths), nullptr);
    EXPECT_EQ(packets.size(), 2u);  // one of each chart
    EXPECT_EQ(lengths.size(), 2u);
    const uint8_t bytes[8] = {};
    view.OnAnswer(CommData{bytes, 8});
    auto* table = static_cast<TestTable*>(page->GetFirstPane()->GetTable());
    EXPECT_EQ(table->answers, 1);
    CViewCutPage* right = page->GetSecondPane();
    EXPECT_EQ(static_cast<TestRegion*>(right->GetFirstPane()->GetRegion())->answers, 1);
    EXPECT_EQ(static_cast<TestRegion*>(right->GetSecondPane()->GetRegion())->answers, 1);
    EXPECT_TRUE(view.IsUsable());
}

TEST_F(CutPageTest, FunctionKeysChangeWhatTheCellShows) {
    CViewCutPage* page = TopPage();
    StockSourceItem trend = ChartSource();
    trend.word = kKindTrend;
    trend.kind = 0x30;
    ASSERT_TRUE(page->ShowChart(3, trend, std::make_unique<TestRegion>("分时走势", 0)));
    struct Host : CutPageHost {
        // Gives different periods for the two directions, 6 forwards and 5 backwards, so the value
        // that F7 leaves in the parameter shows which way it moved.
        int32_t NextPeriod(bool forward, int32_t) override { return forward ? 6 : 5; }
        bool ShowParam(const StockSourceItem& p, int, ParamTarget, bool) override {
            shown = p;
            return true;
        }
        // Every key is reported as up, so the real state of the keyboard cannot influence the
        // result.
        bool IsKeyDown(int) override { return false; }
        StockSourceItem shown;
    } host;
    page->SetHost(&host);
    // A reference, not a copy: it shows whatever the host was last asked to show, which is read
    // after F6 further down.
    const StockSourceItem& ownBlock = host.shown;

    // F5 through the keyboard, as the user presses it on the focused page.
    page->SetFocus();
    ui::test::KeyPress(ui::VK_F5);
    ui::test::PumpUntilIdle(300);
    auto* region = static_cast<TestRegion*>(page->GetRegion());
    // The change has to arrive in two places, the page's parameter and the source of the region
    // that draws it, and the instrument must stay the same.
    EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
    EXPECT_EQ(region->source.word, kKindTechnical);
    EXPECT_EQ(region->source.code.GetCode(), "AU9999");

    EXPECT_EQ(page->HandleKeyDown(ui::VK_F7), kQuickApply);
    // Only the low 16 bits are compared, as those hold the period the host gave.
    EXPECT_EQ(page->GetPageParam().kind & 0xFFFF, 5);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F6), 1);
    EXPECT_EQ(ownBlock.word, kKindOwnBlockList);
    EXPECT_STREQ(ownBlock.name, "自选板块");
    EXPECT_EQ(page->HandleKeyDown('Q'), kQuickNotConsumed);
}

// The page is 400 high, so the large row must get at least 380 and the other exactly 0. Passing
// false turns it round and gives the extent to the other side. A page is not one of its own panes,
// so asking for that is refused.
TEST_F(CutPageTest, MaximizingAPaneGivesItTheWholeExtent) {
    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kRows));
    ASSERT_TRUE(page->MaximizePane(page->GetSecondPane(), true));
    int first = -1, second = -1;
    page->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_GE(second, 380);
    ASSERT_TRUE(page->MaximizePane(page->GetSecondPane(), false));
    page->GetPaneSizes(&first, &second);
    EXPECT_GE(first, 380);
    EXPECT_FALSE(page->MaximizePane(page, true));

    // From a pane two levels down, every enclosing split gives its branch the whole extent.
    ASSERT_TRUE(page->OnSplitCommand(kSplitColumnsCommand));  // taken, nothing to cut
    EXPECT_EQ(page->GetSplitKind(), SplitKind::kRows);
    CViewCutPage* lower = page->GetSecondPane();
    ASSERT_TRUE(lower->OnSplitCommand(kSplitColumnsCommand));
    CViewCutPage* right = lower->GetSecondPane();
    ASSERT_NE(right, nullptr);
    // Makes the upper row large so that the command that follows has something to change at the
    // outer cut; otherwise the size of 0 could be left from before.
    page->MaximizePane(page->GetSecondPane(), false);  // the upper row large first
    right->OnSplitCommand(kMaximizeUpwardsCommand);
    page->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 0);
    lower->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_GE(second, 630);
    EXPECT_FALSE(right->OnSplitCommand(12345));
    // Removing one side of the lower cut leaves the lower pane as a single leaf, while the outer
    // cut into rows stays.
    ASSERT_TRUE(right->OnSplitCommand(kRemoveCutCommand));
    EXPECT_EQ(lower->GetSplitKind(), SplitKind::kNone);
}

TEST_F(CutPageTest, WhatTheUserBuiltComesBackIdenticalFromItsFile) {
    CViewCutPage* page = BuildTableAndCharts(TopPage());
    // The sizes leave 4 for the bar: 250 + 386 = 636 of 640 across, and 150 + 246 = 396 of 400
    // down. They are far from equal halves, so a page that ignored the file would be noticed.
    page->SetPaneSizes(250, 386);  // the user dragged the bar
    page->GetSecondPane()->SetPaneSizes(150, 246);
    page->RebuildPaneList();
    const std::string path = base::ProgramFolderNative() + "/我的分析.qte";
    std::string error;
    ASSERT_TRUE(SavePageFile(path, *page->ToNode(), &error)) << error;
    const std::string saved = EncodePageFile(*page->ToNode());

    // The next start: a new page read from the file.
    pages_.clear();
    CViewCutPage* again = TopPage();
    const int tablesBefore = content_.tablesMade;
    std::unique_ptr<PageNode> node = LoadPageFile(path, {&content_}, &error);
    ASSERT_TRUE(node) << error;
    again->BuildFrom(*node);
    again->RebuildPaneList();
    // Counted from before the file is loaded, so loading and building together may make just the
    // one table of the left pane.
    EXPECT_EQ(content_.tablesMade, tablesBefore + 1);
    int first = 0, second = 0;
    again->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 250);
    again->GetSecondPane()->GetPaneSizes(&first, &second);
    EXPECT_EQ(first, 150);
    EXPECT_EQ(again->GetFirstPane()->GetHostedClass(), "CViewReport");
    EXPECT_EQ(EncodePageFile(*again->ToNode()), saved);
}

TEST_F(CutPageTest, ARestoredPageLooksTheSameAsTheOneSaved) {
    CViewCutPage* page = BuildTableAndCharts(TopPage());
    page->SetPaneSizes(230, 406);
    page->GetSecondPane()->SetPaneSizes(260, 136);
    // Pending messages are worked off before each picture, as a window not yet painted would make
    // two equal pages look different.
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image before = ui::test::RenderWindow(Host()->m_hWnd);
    const std::string path = base::ProgramFolderNative() + "/restore.qte";
    ASSERT_TRUE(SavePageFile(path, *page->ToNode(), nullptr));
    pages_.clear();
    CViewCutPage* again = TopPage();
    std::unique_ptr<PageNode> node = LoadPageFile(path, {&content_}, nullptr);
    ASSERT_TRUE(node);
    again->BuildFrom(*node);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image after = ui::test::RenderWindow(Host()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(after, PicturePath("cut_page_restored")));
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    // Compares every pixel, so sizes, labels and contents all have to come back. The vectors are
    // compared inside EXPECT_TRUE, so a failure does not print them.
    EXPECT_TRUE(before.pixels == after.pixels);
}

TEST_F(CutPageTest, PictureOfAPageCutIntoATableAndCharts) {
    CViewCutPage* page = BuildTableAndCharts(TopPage());
    page->SetPaneSizes(300, 336);
    ui::test::PumpUntilIdle(1000);
    const ui::test::Image image = ui::test::RenderWindow(Host()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(image, PicturePath("cut_page_table_and_charts")));
    // Both charts show their frames in the right column, none in the table's.
    auto count = [&](int x0, int x1, ui::COLORREF colour) {
        // Counts the pixels of one colour in the columns from x0 up to but not including x1, over
        // the full height. The top byte is masked off, so only the colour itself is compared.
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = x0; x < x1; ++x)
                if ((image.Pixel(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    };
    const ui::COLORREF frame = ui::RGB(160, 0, 0);
    // The left pane ends at 300 and the right one begins at about 304, so the strips 0 to 295 and
    // 310 to 640 keep clear of the bar and its edges.
    EXPECT_GT(count(310, 640, frame), 1000);
    EXPECT_EQ(count(0, 295, frame), 0);
}

}  // namespace
}  // namespace pagestest
