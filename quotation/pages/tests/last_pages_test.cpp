/*
 * Saves a list of open pages, loads it again and compares names, templates, layout and the active
 * index. The three pages cover a plain report, a split with a chart region and a page without a
 * name. The one test is a sequence: later steps damage a stored page file and then save a shorter
 * list over the longer one, so each step relies on the files left by the step before.
 */
#include "pages/last_pages.h"

#include "pages_fixture.h"

namespace pagestest {
namespace {

using LastPagesTest = PagesTest;

// Makes a leaf node that hosts one view class; the caller owns it.
std::unique_ptr<PageNode> Report(const char* cls) {
    auto node = std::make_unique<PageNode>();
    node->viewType = 1;
    node->hostedClass = cls;
    return node;
}

TEST_F(LastPagesTest, TheOpenPagesComeBackInOrderWithTheActiveOne) {
    // With nothing saved yet, loading gives an empty list.
    EXPECT_TRUE(LoadLastPages({&content_}).pages.empty());
    LastPages last;
    last.pages.push_back({"报价", 26043, Report("CViewQuote"), {}});
    auto split = std::make_unique<PageNode>();
    split->split = SplitKind::kRows;
    split->first = Report("CViewReport");
    split->second = std::make_unique<PageNode>();
    split->second->viewType = 4;
    split->second->region = std::make_unique<TestRegion>("日K线", 6);
    PagePlacement placement;
    placement.right = 700;
    // The tree moves into the list, so the later comparison reads it from there and not from the
    // local pointer, which is null from here on.
    last.pages.push_back({"我的分析", 26201, std::move(split), placement});
    last.pages.push_back({"", 26023, Report("CViewDetail"), {}});
    last.active = 1;
    std::string error;
    ASSERT_TRUE(SaveLastPages(last, &error)) << error;

    LastPages back = LoadLastPages({&content_});
    ASSERT_EQ(back.pages.size(), 3u);
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back.pages[0].name, "报价");
    EXPECT_EQ(back.pages[1].name, "我的分析");
    EXPECT_EQ(back.pages[1].placement.right, 700);
    // Each comes back in the template it was open in.
    EXPECT_EQ(back.pages[0].pageId, 26043);
    EXPECT_EQ(back.pages[1].pageId, 26201);
    EXPECT_EQ(back.pages[2].pageId, 26023);
    // Comparing the encoded forms covers the whole split tree and its placement at once, so the
    // test need not walk the nodes.
    EXPECT_EQ(EncodePageFile(*back.pages[1].page, back.pages[1].placement),
              EncodePageFile(*last.pages[1].page, placement));
    EXPECT_EQ(back.pages[2].page->hostedClass, "CViewDetail");

    // A damaged page is left out (and left alone); the others still come back.
    const std::string second = LastPagesFolder() + "lastDisplay1.pgn";
    ASSERT_TRUE(base::AtomicReplaceFile(second, "\x01\x00\x02\x00broken"));
    back = LoadLastPages({&content_});
    ASSERT_EQ(back.pages.size(), 2u);
    // The nameless third page has moved up to index 1.
    EXPECT_EQ(back.pages[1].name, "");
    // The active page was the damaged one. No neighbour takes its place; -1 says that no page is
    // active.
    EXPECT_EQ(back.active, -1);
    EXPECT_TRUE(base::File::Exists(second));

    // A shorter list next time takes the old files of the longer one away.
    last.pages.resize(1);
    // The active index must fit the shortened list, which has index 0 alone.
    last.active = 0;
    ASSERT_TRUE(SaveLastPages(last, &error));
    // Loading left the damaged file in place, but saving removes it because the new list has no
    // page with that number.
    EXPECT_FALSE(base::File::Exists(second));
    back = LoadLastPages({&content_});
    ASSERT_EQ(back.pages.size(), 1u);
    EXPECT_EQ(back.active, 0);
}

}  // namespace
}  // namespace pagestest
