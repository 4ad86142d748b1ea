// The trade notice queue and what the popup shows for a notice.
#include "trading/notice_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "testing/gbk_print.h"
#include "trading/reference_data.h"

namespace {

using namespace trading;

// Fills instrument, code, price and lots with fixed values, so a case names just what it varies.
// The body tests further down look for the code "4041" set here. Message and order number stay
// empty unless given.
TradeTipInfo Tip(int kind, std::string message = "", std::string orderNo = "") {
    TradeTipInfo t;
    t.kind = kind;
    t.instrument = "Au(T+D)";
    t.exchCode = "4041";
    t.price = "300.00";
    t.lots = "2";
    t.message = std::move(message);
    t.orderNo = std::move(orderNo);
    return t;
}

TEST(TradeTipQueueTest, GetAnswersEmptyLastOrTheNotice) {
    CTradeTipQueue q;
    TradeTipInfo out;
    // Get tells three results apart: -1 for an empty queue, 0 for the notice asked for, and 1 when
    // the index is outside and the last notice is handed out instead.
    EXPECT_EQ(q.Get(out, 0), -1);
    q.Add(Tip(0, "a"));
    EXPECT_EQ(q.Add(Tip(1, "b")), 1);
    EXPECT_EQ(q.Get(out, 0), 0);
    EXPECT_EQ(out.message, "a");
    // Covers both sides of the range: -1 lies below it, 2 equals the count of two notices, and 99
    // is far beyond. Each time "b", the last one, comes back.
    for (int outside : {-1, 2, 99}) {
        EXPECT_EQ(q.Get(out, outside), 1);
        EXPECT_EQ(out.message, "b");
    }
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Add(Tip(0)), 0);  // a closed popup starts again at index 0
}

TEST(TradeTipQueueTest, ProducersOnSeveralThreadsGetDistinctIndexes) {
    CTradeTipQueue q;
    std::vector<std::thread> producers;
    std::vector<std::vector<int>> indexes(4);
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            // Each thread appends to its own inner vector, and the outer one is sized before the
            // threads start, so the queue is the only object the threads change together.
            for (int i = 0; i < 250; ++i) indexes[t].push_back(q.Add(Tip(t)));
        });
    }
    for (auto& p : producers) p.join();
    std::vector<int> all;
    for (auto& v : indexes) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // Four threads with 250 notices each give 1000 indexes. Sorted, they must read 0 to 999, so an
    // index given out twice or left out shows up as a mismatch.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(all[i], i);
}

TEST(TradeTipViewTest, WrapDropsShortPiecesAndIndentsLaterLines) {
    const std::string indent(20, ' ');
    struct Case {
        std::string in;
        std::string out;
        int lines;
    } cases[] = {
        {"single line", "single line", 1},
        {"a\nbb\ncc", "bb\n" + indent + "cc", 2},
        {"first\nsecond\n", "first\n" + indent + "second\n", 2},
        {std::string(45, 'x') + "\nyy\nzz",
         std::string(45, 'x') + "\n" + indent + "yy\n" + indent + "zz", 3},
        {"\ntail", indent + "tail", 1},
    };
    // The return value counts the pieces that are kept. In "a\nbb\ncc" the one-byte "a" is dropped
    // and "bb" starts without an indent, giving 2. In "\ntail" the empty first piece is dropped,
    // but "tail" is still indented.
    for (const Case& c : cases) {
        std::string wrapped;
        EXPECT_EQ(WrapTipMessage(c.in, wrapped), c.lines) << c.in;
        EXPECT_EQ(wrapped, c.out) << c.in;
    }
}

TEST(TradeTipViewTest, BodiesTitlesAndSizesByKind) {
    CReferenceData refs;
    refs.AddCodeEntry(0, {"exch_code", "4041", "延期开多仓"});
    CTradeTipQueue q;
    q.Add(Tip(kTipOrderMatched, "挂单成交", "E1"));
    TradeTipView v = BuildTradeTipView(q, 0, refs);
    ASSERT_TRUE(v.valid);
    EXPECT_GBK_EQ(v.caption, "(1/1)  成交单通知");
    EXPECT_GBK_EQ(v.checkText, "下次不再提醒成交单通知");
    EXPECT_EQ(v.lines, 6);
    EXPECT_EQ(v.windowHeight, 160);
    EXPECT_EQ(v.bodyGrowth, 65);
    EXPECT_NE(v.body.find("延期开多仓"), std::string::npos);  // the code's display name
    EXPECT_FALSE(v.showPrev);
    EXPECT_FALSE(v.showNext);

    struct Case {
        TradeTipInfo tip;
        std::string body;
        int lines;
    } cases[] = {
        {Tip(kTipCancelFailed, "拒绝", ""), "提示信息：撤单失败！", 1},
        {Tip(kTipCancelFailed, "拒绝", "E7"), "单号：E7\r\n 提示信息：拒绝", 2},
        {Tip(kTipCancelled, "whatever", "E8"), "单号：E8\r\n 提示信息：撤单成功", 2},
        {Tip(kTipOrderFailed, "line one\nline two"), "", 6},
        {Tip(kTipOrderFailureReport, "why"), "", 6},
    };
    // A fresh queue per case puts its notice at index 0. A failed cancel without an order number
    // shows the fixed text and ignores its message.
    for (const Case& c : cases) {
        CTradeTipQueue one;
        one.Add(c.tip);
        v = BuildTradeTipView(one, 0, refs);
        // An empty expected body means that the text is not compared for this case, just its line
        // count.
        if (!c.body.empty()) {
            EXPECT_GBK_EQ(v.body, c.body);
        }
        EXPECT_EQ(v.lines, c.lines) << c.tip.kind;
    }
    // Kind 6 shows the code itself, not its display name.
    EXPECT_NE(v.body.find("4041"), std::string::npos);
}

TEST(TradeTipViewTest, PagingAndAnIndexOutsideTheQueue) {
    CReferenceData refs;
    CTradeTipQueue q;
    EXPECT_FALSE(BuildTradeTipView(q, 0, refs).valid);
    // With three notices, index 1 has a neighbour on both sides, while index 2 has none after it.
    for (int i = 0; i < 3; ++i) q.Add(Tip(kTipOrderSent, "ok"));
    TradeTipView v = BuildTradeTipView(q, 1, refs);
    EXPECT_TRUE(v.showPrev);
    EXPECT_TRUE(v.showNext);
    v = BuildTradeTipView(q, 2, refs);
    EXPECT_TRUE(v.showPrev);
    EXPECT_FALSE(v.showNext);
    // An index posted before the queue was emptied and refilled shows the last notice as such.
    v = BuildTradeTipView(q, 7, refs);
    EXPECT_EQ(v.shownIndex, 2);
    EXPECT_GBK_EQ(v.caption, "(3/3)  下单成功");
    EXPECT_STREQ(TradeTipOptionKey(kTipOrderMatched), "TipsOrderMatch");
    // This kind has no option key and answers a null pointer, not an empty text.
    EXPECT_EQ(TradeTipOptionKey(kTipOrderFailureReport), nullptr);
}

}  // namespace
