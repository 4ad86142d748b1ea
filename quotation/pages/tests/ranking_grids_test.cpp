// The comprehensive-ranking page over doubles of the report grids' ranking tables: nine grids
// in their places, one request for all, each table of an answer to its grid, the refresh
// while the frame is active, and the page made again from its file.
#include "pages/ranking_grids.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_object.h"
#include "chart/display_names.h"
#include "pages/multi_panes.h"
#include "pages/page_file.h"
#include "gold_market.h"
#include "pages_fixture.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

constexpr uint16_t kGoldMarket = 0x6101;

// The grid's window notes the keys it gets.
class KeyNotingWindow : public ui::Window {
  public:
    std::vector<int> keys;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_KEYDOWN) keys.push_back(int(wParam));
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

class FakeRankingGrid : public RankingGrid {
  public:
    explicit FakeRankingGrid(ui::Window* cell, bool builds) : builds_(builds) {
        window_.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), cell, 1);
    }
    ui::Window* GetWindow() override { return &window_; }
    void SetRankingEntry(int e, const std::string& t) override {
        entry = e;
        title = t;
    }
    void LoadRanking(const StockSourceItem& request) override { loadedMarket = request.code.marketType; }
    RequestPacket BuildRankingRequest(int sequence, uint16_t market, int16_t* length) override {
        if (!builds_) return nullptr;
        RequestPacket p(new uint8_t[28]());
        p[0] = 0x05;
        p[1] = 0x02;
        p[2] = uint8_t(sequence);
        std::memcpy(p.get() + 4, &market, 2);
        p[8] = uint8_t(entry);
        *length = 28;
        return p;
    }
    void ApplyRankingAnswer(const std::vector<uint8_t>& table, int e) override {
        EXPECT_EQ(e, entry);
        answers.push_back(table);
    }
    std::optional<CodeInfo> SelectedStock() const override { return selected; }

    int entry = -1;
    std::string title;
    uint16_t loadedMarket = 0;
    std::vector<std::vector<uint8_t>> answers;
    std::optional<CodeInfo> selected;
    KeyNotingWindow window_;

  private:
    bool builds_;
};

struct RankingHost : CutPageHost {
    int PageMode(CViewCutPage*) override { return 256; }
    bool IsFrameActive(CViewCutPage*) override { return active; }
    void SetCurrentPage(CViewCutPage* page) override { current = page; }
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override { return current ? current : asking; }
    bool active = true;
    CViewCutPage* current = nullptr;
};

struct SentRequest {
    int sequence;
    std::vector<uint8_t> bytes;
};

// A ranking answer of the tables of `bits`, n entries each, every table's bytes its bit's low byte.
std::vector<uint8_t> Answer(int sequence, uint16_t bits, int16_t n, int16_t minutes, size_t cut = 0) {
    std::vector<uint8_t> a(24);
    a[0] = 0x05;
    a[1] = 0x02;
    a[2] = uint8_t(sequence);
    std::memcpy(&a[16], &bits, 2);
    std::memcpy(&a[18], &n, 2);
    std::memcpy(&a[22], &minutes, 2);
    for (uint16_t bit = 1; bit <= 256; bit = uint16_t(bit << 1))
        if (bits & bit) a.insert(a.end(), size_t(n) * 16, uint8_t(bit == 256 ? 0xAA : bit));
    a.resize(a.size() - cut);
    return a;
}

class RankingGridsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        SetRankingGridMaker([this](ui::Window* cell, const StockSourceItem&) {
            // The first grid cannot build the page's request: the next one does.
            auto grid = std::make_unique<FakeRankingGrid>(cell, !grids.empty());
            grids.push_back(grid.get());
            return grid;
        });
        SetRankingRequestSender([this](int sequence, std::vector<RequestPacket>& packets, std::vector<int16_t>& lengths) {
            ASSERT_EQ(packets.size(), 1u);
            sent.push_back({sequence, std::vector<uint8_t>(packets[0].get(), packets[0].get() + lengths[0])});
        });
    }
    void TearDown() override {
        SetRankingGridMaker(nullptr);
        SetRankingRequestSender(nullptr);
        PagesTest::TearDown();
    }
    CViewCutPage* RankingPage() {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        StockSourceItem param;
        param.word = 272;
        param.kind = 0x05000000;
        param.code = CodeInfo(kGoldMarket, "AU9999");
        EXPECT_EQ(page->ShowRankingGrid(&param), 9);
        return page;
    }
    void Deliver(CViewCutPage* page, const std::vector<uint8_t>& bytes, bool fromStore = false) {
        CommData answer;
        answer.data = bytes.data();
        answer.length = int32_t(bytes.size());
        answer.fromLocalStore = fromStore;
        page->DistributeAnswer(answer);
    }
    size_t AnswersTaken() const {
        size_t n = 0;
        for (const FakeRankingGrid* g : grids) n += g->answers.size();
        return n;
    }
    RankingHost host;
    std::vector<FakeRankingGrid*> grids;
    std::vector<SentRequest> sent;
};

TEST_F(RankingGridsTest, NineGridsTakeTheirRankingsAndOneRequestAsksForAll) {
    CViewCutPage* page = RankingPage();
    ASSERT_EQ(grids.size(), 9u);
    const char* titles[] = {"今日涨幅排名", "快速涨幅排名", "今日委比前几名", "今日跌幅排名", "快速跌幅排名",
                            "今日委比后几名", "今日震幅排名", "今日量比排名", "今日总金额排名"};
    // The cells row by row, as the grid shows them.
    std::vector<std::pair<std::pair<int, int>, CViewCutPage*>> placed;
    for (CViewCutPage* pane : page->RebuildPaneList()) {
        if (pane->GetSplitter()) continue;
        ui::Rect r;
        pane->GetWindowRect(&r);
        placed.push_back({{r.top, r.left}, pane});
    }
    std::sort(placed.begin(), placed.end());
    std::vector<CViewCutPage*> cells;
    for (const auto& p : placed) cells.push_back(p.second);
    ASSERT_EQ(cells.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(cells[size_t(k)]->GetTable(), grids[size_t(k)]);
        EXPECT_EQ(grids[size_t(k)]->entry, k);
        EXPECT_EQ(grids[size_t(k)]->title, titles[k]);
        EXPECT_EQ(grids[size_t(k)]->loadedMarket, kGoldMarket);
    }
    EXPECT_EQ(host.current, cells[0]);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(RankingThirdColumn(k), k >= 7 ? 131445 : 133237) << k;
    // One packet, from the first grid that builds it, with the parameter's top byte at 26.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[8], 1);
    EXPECT_EQ(sent[0].bytes[26], 0x05);
    EXPECT_EQ(sent[0].bytes[2], uint8_t(sent[0].sequence));
    page->RequestData();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(page->GetTitleText(), GetMarketBlockName(kGoldMarket) + "综合排名");
    // The page's instrument is the one selected in the ranking the user works in.
    grids[4]->selected = CodeInfo(kGoldMarket, "AG9999");
    host.current = cells[4];
    const std::optional<CodeInfo> stock = RankingPageStock(*page, *page->RankingState());
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->GetCode(), "AG9999");
    // Its keys go to that ranking.
    EXPECT_EQ(RunMultiPageKey(*cells[4], ui::VK_DOWN), 1);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_NEXT), 1);
    EXPECT_EQ(grids[4]->window_.keys, (std::vector<int>{ui::VK_DOWN, ui::VK_NEXT}));

    // From its file the page comes back with nine new grids that ask again.
    const std::string bytes = EncodePageFile(*page->ToNode());
    std::string error;
    std::unique_ptr<PageNode> node = DecodePageFile(bytes, PageFileOptions{&content_}, &error);
    ASSERT_TRUE(node) << error;
    CViewCutPage* back = TopPage();
    back->SetHost(&host);
    grids.clear();
    sent.clear();
    back->BuildFrom(*node);
    ASSERT_EQ(grids.size(), 9u);
    ASSERT_NE(back->RankingState(), nullptr);
    EXPECT_EQ(grids[8]->title, titles[8]);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(RankingGridsTest, AnAnswerGoesToTheGridsOfItsTablesAndTheRefreshFollowsWhileTheFrameIsActive) {
    CViewCutPage* page = RankingPage();
    ASSERT_EQ(sent.size(), 1u);
    const int sequence = sent[0].sequence;
    MultiPageState* kept = page->RankingState();
    ASSERT_NE(kept, nullptr);

    // Answers of another request, type, without tables or shorter than their tables change nothing.
    struct Refused {
        const char* why;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> otherType = Answer(sequence, 1, 20, 0);
    otherType[0] = 0x01;
    const Refused refused[] = {
        {"another sequence", Answer(sequence + 1, 1 | 256, 20, 0)},
        {"another type", otherType},
        {"no tables", Answer(sequence, 0, 20, 0)},
        {"cut short", Answer(sequence, 1 | 256, 20, 0, 100)},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        Deliver(page, r.bytes);
        EXPECT_EQ(AnswersTaken(), 0u);
        EXPECT_FALSE(kept->rankingTimer);
    }

    // Bits 1 and 256: the first and the last grid; 5 minutes name the quick rankings.
    Deliver(page, Answer(sequence, 1 | 256, 20, 5));
    ASSERT_EQ(grids[0]->answers.size(), 1u);
    ASSERT_EQ(grids[8]->answers.size(), 1u);
    EXPECT_EQ(AnswersTaken(), 2u);
    const std::vector<uint8_t>& last = grids[8]->answers[0];
    ASSERT_EQ(last.size(), 24u + 20 * 16);
    uint16_t bit = 0;
    std::memcpy(&bit, &last[16], 2);
    EXPECT_EQ(bit, 256);
    EXPECT_EQ(last[24], 0xAA);
    EXPECT_EQ(grids[0]->answers[0][24], 1);
    EXPECT_EQ(grids[1]->title, "5分钟涨幅排名");
    EXPECT_EQ(grids[4]->title, "5分钟跌幅排名");
    EXPECT_TRUE(kept->rankingTimer);

    // The refresh waits for the frame to be active.
    host.active = false;
    page->SendMessage(ui::WM_TIMER, kRankingTimer, 0);
    EXPECT_EQ(sent.size(), 1u);
    host.active = true;
    page->SendMessage(ui::WM_TIMER, kRankingTimer, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(kept->rankingTimer);
    // After the close (the market's sessions are not known here) a later complete answer does
    // not arm the refresh again; minutes 0 bring the quick rankings' names back.
    Deliver(page, Answer(sent[1].sequence, 2 | 256, 10, 0));
    EXPECT_EQ(grids[3]->answers.size(), 1u);
    EXPECT_EQ(grids[1]->title, "快速涨幅排名");
    EXPECT_FALSE(kept->rankingTimer);

    // A resize asks again while the frame is active; one while it was not only re-arms that.
    struct Resize {
        bool active;
        size_t asked;
    };
    const Resize resizes[] = {{true, 1}, {false, 0}, {true, 0}, {true, 1}};
    int width = 600;
    for (const Resize& r : resizes) {
        host.active = r.active;
        const size_t before = sent.size();
        page->MoveWindow(0, 0, width -= 10, 380, true);
        EXPECT_EQ(sent.size() - before, r.asked) << width;
    }
}

TEST_F(RankingGridsTest, TheMarketClosesAtTheEndOfItsSecondTradingPeriod) {
    RegisterGoldMarket();
    CQXBourseInfo* gold = GetMarketBourseInfo(kGoldMarket);
    ASSERT_NE(gold, nullptr);
    MarketTypeInfo& spot = gold->image.types[1];
    spot.sessions[0] = {540, 690};
    spot.sessions[1] = {780, 930};
    struct Case {
        uint16_t market;
        int minute;
        bool before;
    };
    const Case cases[] = {{kGoldMarket, 600, true}, {kGoldMarket, 929, true}, {kGoldMarket, 930, false},
                          {kGoldMarket, 1200, false}, {0x1101, 600, false}};
    for (const Case& c : cases) EXPECT_EQ(IsBeforeMarketClose(c.market, c.minute), c.before) << c.minute;
    FreeAllBourses();
}

}  // namespace
}  // namespace pagestest
