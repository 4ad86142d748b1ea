#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "pages/chart_page_names.h"
#include "pages/cut_page.h"
#include "pages/frame_page_host.h"
#include "pages_fixture.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

// The page frame as the keys see it: it records what the page asks of it.
struct RecordingHost : CutPageHost {
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override {
        return active ? active : asking;
    }
    int OfferKey(const KeyOffer& offer) override {
        auto it = keyManager.find(offer.key);
        return it == keyManager.end() ? kKeyNotMapped : it->second;
    }
    void SendKeyToFrame(int key, CViewCutPage*) override { frameKeys.push_back(key); }
    void SendFrameCommand(ui::UINT id) override { commands.push_back(id); }
    bool ShowParam(const StockSourceItem& p, int pageId, ParamTarget target, bool) override {
        shown.push_back({p, pageId, target});
        return true;
    }
    void ReactivateActivePage() override { ++reactivations; }
    void HideHistoryReview() override { ++reviewHidden; }
    std::string WizardText() override { return wizard; }
    void ClearWizardEntry() override { wizard.clear(); }
    std::optional<StockSourceItem> QuickCodeParam(int n) override {
        StockSourceItem p;
        p.word = 130;
        p.kind = n;
        return p;
    }
    std::optional<KeyInstrument> FindInstrument(const CodeInfo&, const std::string& text) override {
        if (text != "AU9999" && text != "AUTD0") return std::nullopt;
        KeyInstrument k;
        k.code = CodeInfo(0x5100, text.c_str());
        return k;
    }
    std::optional<CodeInfo> IndexInstrument(int32_t) override { return CodeInfo(0x1100, "1A0001"); }
    int32_t NextPeriod(bool forward, int32_t) override { return forward ? 6 : 5; }
    bool IsKeyDown(int vk) override { return vk == ui::VK_CONTROL ? ctrl : false; }
    bool HasMainWindow() override { return true; }
    void OpenStockPage(const CodeInfo& code) override { opened.push_back(code); }
    void EscapeToReport(CViewCutPage*) override { ++escapes; }

    struct Shown {
        StockSourceItem param;
        int pageId;
        ParamTarget target;
    };
    CViewCutPage* active = nullptr;
    std::map<int, int> keyManager;
    std::vector<int> frameKeys;
    std::vector<ui::UINT> commands;
    std::vector<Shown> shown;
    std::vector<CodeInfo> opened;
    std::string wizard;
    int reactivations = 0, reviewHidden = 0, escapes = 0;
    bool ctrl = false;
};

StockSourceItem Gold(int32_t kind, int32_t flags) {
    StockSourceItem s;
    s.word = kind;
    s.kind = flags;
    s.code = CodeInfo(0x5100, "AU9999");
    std::strcpy(s.name, "黄金9999");
    return s;
}

class CutPageKeysTest : public PagesTest {
  protected:
    CViewCutPage* ChartPage(int32_t kind, int32_t flags) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        const StockSourceItem s = Gold(kind, flags);
        // Kinds of no chart (lists) sit on a K-line cell: the keys read the kind only.
        uint32_t viewType = ViewTypeOfKind(kind);
        if (!IsChartViewType(viewType)) viewType = 4;
        auto region = content_.MakeRegion(viewType, s);
        EXPECT_TRUE(region);
        EXPECT_TRUE(page->ShowChart(viewType, s, std::move(region)));
        return page;
    }
    TestRegion* Region(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    RecordingHost host;
};

TEST_F(CutPageKeysTest, F5SwitchesTheKLineRegionToTheTrendRegionAndBack) {
    CViewCutPage* page = ChartPage(kKindTechnical, 0x00030006);
    TestRegion* kline = Region(page);
    ASSERT_EQ(kline->viewType, 4u);

    page->SetFocus();
    ui::test::KeyPress(ui::VK_F5);
    ui::test::PumpUntilIdle(300);
    // The cell now holds an intraday region of its own, showing the trend kind.
    EXPECT_EQ(page->GetViewType(), 3u);
    EXPECT_EQ(Region(page)->viewType, 3u);
    EXPECT_EQ(Region(page)->source.word, kKindTrend);
    EXPECT_EQ(page->GetPageParam().kind, 0x30);  // the high half's sub-kind is cleared
    EXPECT_EQ(Region(page)->source.code.GetCode(), "AU9999");

    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), kQuickApply);
    EXPECT_EQ(page->GetViewType(), 4u);
    EXPECT_EQ(Region(page)->viewType, 4u);
    EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
    EXPECT_EQ(page->GetPageParam().kind, 0x6);

    // The switch survives the page file: the saved cell is the K-line again.
    EXPECT_EQ(page->ToNode()->viewType, 4u);
}

TEST_F(CutPageKeysTest, TheEditedParameterGoesToTheFramesActivePage) {
    CViewCutPage* top = TopPage();
    top->SetHost(&host);
    ASSERT_TRUE(top->SplitPage(SplitKind::kColumns));
    CViewCutPage* left = top->GetFirstPane();
    CViewCutPage* right = top->GetSecondPane();
    StockSourceItem index = Gold(17, 0);
    ASSERT_TRUE(left->ShowChart(6, index, content_.MakeRegion(6, index)));
    ASSERT_TRUE(right->ShowChart(6, index, content_.MakeRegion(6, index)));
    host.active = right;

    // PgDn on the left pane steps from the active page's kind and the active page shows it.
    EXPECT_EQ(left->HandleKeyDown(ui::VK_NEXT), kQuickApply);
    EXPECT_EQ(right->GetPageParam().word, 19);
    EXPECT_EQ(right->GetPageParam().code.GetCode(), "1A0001");
    // Without an active page nothing happens.
    struct NoFrame : RecordingHost {
        CViewCutPage* GetActiveCutPage(CViewCutPage*) override { return nullptr; }
    } none;
    top->SetHost(&none);
    EXPECT_EQ(left->HandleKeyDown(ui::VK_NEXT), 0);
}

TEST_F(CutPageKeysTest, TheFramesActivePageIsThePaneLastClicked) {
    FramePageHost frame(nullptr);
    CViewCutPage* top = TopPage();
    top->SetHost(&frame);
    ASSERT_TRUE(top->SplitPage(SplitKind::kColumns));
    StockSourceItem index = Gold(17, 0);
    CViewCutPage* left = top->GetFirstPane();
    CViewCutPage* right = top->GetSecondPane();
    ASSERT_TRUE(right->ShowChart(6, index, content_.MakeRegion(6, index)));
    EXPECT_EQ(frame.GetActiveCutPage(left), left);
    right->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(10, 10));
    right->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(10, 10));
    EXPECT_EQ(frame.GetActiveCutPage(left), right);
    // The pane goes with its cut: the frame forgets it.
    ASSERT_TRUE(right->RemovePane());
    EXPECT_EQ(frame.GetActiveCutPage(top), top);
}

TEST_F(CutPageKeysTest, KeyManagerAndFrameKeysComeBeforeTheKeyTable) {
    CViewCutPage* page = ChartPage(kKindTrend, 0x30);
    host.keyManager[ui::VK_F5] = kQuickDone;
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), 1);
    EXPECT_EQ(page->GetPageParam().word, kKindTrend);  // the table's F5 did not run
    host.keyManager[ui::VK_F5] = 7;
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), 7);
    EXPECT_EQ(page->GetPageParam().word, kKindTrend);

    host.ctrl = true;
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F1), 1);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F2), 1);
    EXPECT_EQ(host.frameKeys, (std::vector<int>{ui::VK_F1, ui::VK_F2}));
    EXPECT_TRUE(host.shown.empty());
    host.ctrl = false;

    EXPECT_EQ(page->HandleKeyDown(ui::VK_F12), 1);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_INSERT), 1);
    EXPECT_EQ(host.commands, (std::vector<ui::UINT>{kOrderWindowCommand, kAddToOwnBlockCommand}));

    // F1 and F2 open the detail page with the kind of their table.
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F1), 1);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F2), 1);
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[0].pageId, kDetailPageId);
    EXPECT_EQ(host.shown[0].param.word, 97);
    EXPECT_EQ(host.shown[0].target, ParamTarget::kInPage);
    EXPECT_EQ(host.shown[1].param.word, 98);
    EXPECT_EQ(host.shown[1].target, ParamTarget::kPage);
}

TEST_F(CutPageKeysTest, KeysNoActionTakesGoToTheRegion) {
    CViewCutPage* page = ChartPage(kKindTechnical, 6);
    TestRegion* region = Region(page);
    struct Case {
        int answer;
        int result;
        int reactivations;
    } cases[] = {{0, 0, 0}, {2, 1, 0}, {40003, 1, 0}, {5, 1, 1}};
    for (const Case& c : cases) {
        region->keyAnswer = c.answer;
        host.reactivations = 0;
        EXPECT_EQ(page->HandleKeyDown(ui::VK_LEFT), c.result) << c.answer;
        EXPECT_EQ(host.reactivations, c.reactivations) << c.answer;
    }
    EXPECT_EQ(region->keys.size(), 4u);

    // While the history review runs, only Enter and the page and arrow keys reach the page;
    // Esc hides the review.
    region->style = kRegionStyleHistoryReview;
    region->keys.clear();
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), 0);
    EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_ESCAPE), 0);
    EXPECT_EQ(host.reviewHidden, 1);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_LEFT), 1);
    EXPECT_EQ(region->keys, std::vector<int>{ui::VK_LEFT});
}

TEST_F(CutPageKeysTest, AListPagesKeysGoToItsGridButNotAWizardResult) {
    CViewCutPage* page = TopPage();
    page->SetHost(&host);
    StockSourceItem list;
    list.word = 130;
    ASSERT_TRUE(page->ShowTable(1, list, "CViewReport"));
    ui::Window* grid = page->GetTable()->GetWindow();
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F6), 1);
    EXPECT_EQ(ui::GetFocus(), grid->m_hWnd);
    EXPECT_TRUE(host.shown.empty());  // the grid had the key, not the page's F6
    // A keyboard-wizard result (repeat 0x1000, flags 0) is the page's own.
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F6, 0x1000, 0), 1);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].param.word, kKindOwnBlockList);
}

TEST_F(CutPageKeysTest, EnterRunsTheWizardEntry) {
    struct Case {
        const char* entry;
        int32_t activeKind;
        int result;         // of the dispatch
        int pageId;         // of the parameter shown, 0 for none
        int32_t shownKind;  // its kind (quick codes carry their number in the flags)
        int32_t shownFlags;
        bool cleared;
    } cases[] = {
        {"61", kKindTechnical, 1, kReportPageId, 130, 61, true},  // quick report: 66
        {"1", kKindTechnical, 1, kReportPageId, 130, 1, true},    // quick code: 6
        {"01", kKindTechnical, 1, kDetailPageId, 101, 6, true},   // F1 on the page
        {"51", kKindTechnical, 0, 0, 0, 0, false},                // no system blocks
        {"", 130, 0, 0, 0, 0, true},                              // nothing: Esc to the report
        {"", kKindTrend, 1, 0, 0, 0, true},                       // nothing: the chart page
        {"", 17, 0, 0, 0, 0, false},                              // index page keeps the entry
        {"AUTD0", 130, 1, kReportPageId, 130, 6, true},           // a list takes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " on " + std::to_string(c.activeKind));
        CViewCutPage* page = ChartPage(c.activeKind, 6);
        host = RecordingHost();
        host.wizard = c.entry;
        EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN), c.result);
        if (c.pageId) {
            ASSERT_EQ(host.shown.size(), 1u);
            EXPECT_EQ(host.shown[0].pageId, c.pageId);
            EXPECT_EQ(host.shown[0].param.word, c.shownKind);
            EXPECT_EQ(host.shown[0].param.kind & 0xFFFF, c.shownFlags);
        } else {
            EXPECT_TRUE(host.shown.empty());
        }
        EXPECT_EQ(host.wizard.empty(), c.cleared || std::string(c.entry).empty());
        EXPECT_EQ(host.opened.size(), c.activeKind == kKindTrend ? 1u : 0u);
        EXPECT_EQ(host.escapes, c.activeKind == 130 && !*c.entry ? 1 : 0);
    }
}

TEST_F(CutPageKeysTest, ANameTheChartTakesEndsTheEntryOthersGoOnToThePage) {
    CViewCutPage* page = ChartPage(kKindTechnical, 6);
    Region(page)->takesName = "MACD";
    host = RecordingHost();
    host.wizard = "MACD";
    EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN), 1);
    EXPECT_TRUE(host.wizard.empty());
    EXPECT_TRUE(host.shown.empty());
    // A quick number the chart does not take still opens its report.
    host = RecordingHost();
    host.wizard = "61";
    EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN), 1);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(Region(page)->typed, (std::vector<std::string>{"MACD", "61"}));
}

TEST_F(CutPageKeysTest, EnterWithAnInstrumentOrANumberChangesThePage) {
    // "0005" is a number, never an instrument: the F5 action.
    CViewCutPage* page = ChartPage(kKindTechnical, 6);
    host.wizard = "0005";
    EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN), kQuickApply);
    EXPECT_EQ(page->GetPageParam().word, kKindTrend);
    EXPECT_EQ(page->GetViewType(), 3u);
    // An instrument on a trend page: the page shows its trend.
    host.wizard = "AUTD0";
    EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN), kQuickApply);
    EXPECT_EQ(page->GetPageParam().word, kKindTrend);
    EXPECT_EQ(page->GetPageParam().code.GetCode(), "AUTD0");
    EXPECT_TRUE(host.wizard.empty());
}

TEST_F(CutPageKeysTest, IndexPageCommandsShowTheirIndex) {
    CViewCutPage* page = ChartPage(kKindTechnical, 6);
    page->OnIndexPageCommand(28467);
    EXPECT_EQ(page->GetPageParam().word, 18);
    EXPECT_EQ(page->GetPageParam().code.GetCode(), "1A0001");
    EXPECT_EQ(page->GetViewType(), 8u);
    page->OnIndexPageCommand(28484);  // beyond the index pages
    EXPECT_EQ(page->GetPageParam().word, 18);
    // F4 runs the Shenzhen lead through the same command.
    EXPECT_EQ(page->ShowShenzhenLead(nullptr), kQuickDone);
    EXPECT_EQ(page->GetPageParam().word, 27);
}

TEST(ChartPageNames, NamesFollowTheMarketAndTheNamingStyle) {
    const CodeInfo gold(0x6100, "AU9999"), futures(0x4100, "CU0001"), stock(0x1101, "600000");
    struct Case {
        const CodeInfo* code;
        int command;
        int32_t style;
        bool index;
        const char* name;
    } cases[] = {
        {&gold, 30024, 0, false, "黄金分时"},   {&futures, 30024, 0, false, "期货分时"},
        {&gold, 30024, 2, false, "黄金分时页"}, {&gold, 30024, 4, false, "黄金大利市"},
        {&gold, 30023, 4, false, "技术分析图"}, {&stock, 30023, 0, false, "股票技术"},
        {&gold, 30023, 2, false, "期货技术页"}, {nullptr, 30024, 0, false, "股票分时"},
        {&gold, 30024, 1, false, ""},  // the style that names no pages
        {&stock, 30024, 0, true, ""},  // an index has none
        {&gold, 28407, 0, false, "分价"},       {&gold, 29000, 0, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageNameForCommand(c.code, c.command, c.style, c.index), c.name)
            << c.command << " style " << c.style;
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(CutPageKeysTest, ThePagesInstrumentsStayItsListAfterAKey) {
    CViewCutPage* page = ChartPage(kKindTechnical, 0x00030006);
    const std::vector<CodeInfo> list = {CodeInfo(0x5100, "AG9999"), CodeInfo(0x5100, "AU9999"),
                                        CodeInfo(0x5100, "AUTD0")};
    page->SetStockList(list, CodeInfo(0x5100, "AG9999"));
    // F5 shows the trend of the same instrument: the list is placed on it.
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), kQuickApply);
    EXPECT_EQ(page->GetStockList(), list);
    EXPECT_EQ(page->GetNeighbourStock(CodeInfo(), true), list[2]);

    // The active page takes the parameter; the list stays this page's.
    CViewCutPage* other = ChartPage(kKindTechnical, 0x00030006);
    host.active = other;
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F5), kQuickApply);
    EXPECT_EQ(other->GetPageParam().word, page->GetPageParam().word);
    EXPECT_TRUE(other->GetStockList().empty());
    EXPECT_EQ(page->GetStockList(), list);
}

TEST_F(CutPageKeysTest, F10AndAltKeysAreThePagesTheRestStayTheSystems) {
    CViewCutPage* page = ChartPage(kKindTechnical, 0x00030006);
    TestRegion* region = Region(page);
    // F10 comes as a system key: the page's F10 action, the region never sees it.
    page->SendMessage(ui::WM_SYSKEYDOWN, ui::VK_F10, 0);
    EXPECT_TRUE(region->keys.empty());
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F10, 0, 0xFFFF), 1);
    // A key the page has nothing for goes to its region and on to the system.
    page->SendMessage(ui::WM_SYSKEYDOWN, ui::VK_F4, 0);
    EXPECT_EQ(region->keys, std::vector<int>{ui::VK_F4});
    // The wizard's "10" is the F10 action: the page's parameter applies.
    host.wizard = "10";
    EXPECT_EQ(page->HandleKeyDown(ui::VK_RETURN, kWizardResultRepeat, 0), kQuickApply);
    EXPECT_TRUE(host.wizard.empty());
}

}  // namespace
}  // namespace pagestest
