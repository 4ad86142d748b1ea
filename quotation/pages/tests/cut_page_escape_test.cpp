// The cut page's Escape key, its view commands, its own instrument list, a chart command shown
// in another frame's page, and the frame services the page's keys call: the key file's
// functions, the linked instrument and the title.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/key_manager.h"
#include "pages/cut_page.h"
#include "pages/cut_page_box.h"
#include "pages/frame_page_host.h"
#include "pages/page_key_manager.h"
#include "pages_fixture.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace pagestest {
namespace {

// Plays the frame for the page under test. Its fields are both the answers a test sets beforehand
// (otherWindows, report, box, other, composite) and the record of the calls the page made, so a
// test can show that a call was made and also that it was not.
struct EscapeHost : CutPageHost {
    bool HasOtherPageWindow() override { return otherWindows; }
    void ActivateNextPageWindow() override { ++nextWindow; }
    CViewCutPage* OpenPage(int pageId, ui::UINT, bool* other) override {
        if (other) *other = false;
        opened.push_back(pageId);
        return report;
    }
    CCutPageBox* FrameCutBox(CViewCutPage*) override { return box; }
    void ShowHistoryReview(intptr_t record) override { reviews.push_back(record); }
    void ShowTip(const std::string& a, const std::string& b) override { tips.push_back(a + "|" + b); }
    void ShowExRightsDialog(const CodeInfo& code) override { exRights.push_back(code); }
    // Flips the bit and answers its new state: starting from 0, the first call gives true and the
    // second false.
    bool ToggleDisplayFlag(uint32_t bit) override {
        flags ^= bit;
        return (flags & bit) != 0;
    }
    void ShowFrameRightPanel(bool show) override { panel.push_back(show); }
    // The answer depends on the direction alone, AG9999 forward and AUTD back, so a test can tell
    // the frame's answer from one out of the page's own list.
    std::optional<CodeInfo> NeighbourStock(const CodeInfo& code, bool forward) override {
        asked.push_back({code, forward});
        return CodeInfo(0x5100, forward ? "AG9999" : "AUTD");
    }
    CViewCutPage* OtherFramePage(const CodeInfo&) override { return other; }
    void ActivatePageFrame(CViewCutPage* page) override { activated.push_back(page); }
    // The composite index is known by its bare code, and only while composite is set.
    // InstrumentName uses the same switch, so clearing it takes away the instrument and its name
    // together.
    std::optional<CodeInfo> FindStockByCode(const std::string& code) override {
        if (!composite || code != "000001") return std::nullopt;
        return CodeInfo(0x1100, "000001");
    }
    std::string InstrumentName(const CodeInfo& code) override {
        return code.GetCode() == "000001" && composite ? "综合指数" : std::string();
    }
    void SendFrameCommand(ui::UINT id) override { commands.push_back(id); }
    bool composite = true;
    std::vector<ui::UINT> commands;

    bool otherWindows = false;
    int nextWindow = 0;
    std::vector<int> opened;
    CViewCutPage* report = nullptr;
    CCutPageBox* box = nullptr;
    std::vector<intptr_t> reviews;
    std::vector<std::string> tips;
    std::vector<CodeInfo> exRights;
    uint32_t flags = 0;
    std::vector<bool> panel;
    std::vector<std::pair<CodeInfo, bool>> asked;
    CViewCutPage* other = nullptr;
    std::vector<CViewCutPage*> activated;
};

// The first argument becomes word, the page kind, and the second becomes the field named kind,
// which holds flags. The name is filled in for whatever code is given, so a test of an unnamed
// instrument has to clear it.
StockSourceItem Page(int32_t kind, int32_t flags, const char* code = "AU9999") {
    StockSourceItem s;
    s.word = kind;
    s.kind = flags;
    s.code = CodeInfo(0x5100, code);
    std::strcpy(s.name, "黄金9999");
    return s;
}

class CutPageEscapeTest : public PagesTest {
  protected:
    CViewCutPage* Chart(const StockSourceItem& source, uint32_t viewType) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        EXPECT_TRUE(page->ShowChart(viewType, source, std::make_unique<TestRegion>("", 0)));
        return page;
    }
    // The cast is unchecked and holds for pages made by Chart, which gives them a TestRegion.
    TestRegion* RegionOf(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    EscapeHost host;
};

TEST_F(CutPageEscapeTest, EscapeHidesTheBoxThenTurnsToTheNextPageWindow) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    CCutPageBox box(page, 1);
    ASSERT_TRUE(box.CreateBox());
    // The page reaches the box through the host's FrameCutBox. The box stays set there after it is
    // hidden, so the later Escapes also show that a hidden box does not take the key.
    host.box = &box;
    box.ShowBox(true);
    EXPECT_EQ(page->HandleKeyDown(ui::VK_ESCAPE), 1);
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(host.nextWindow, 0);

    // Without a box to hide: the next page window, whether or not there is another one.
    for (bool others : {false, true}) {
        host.otherWindows = others;
        EXPECT_EQ(page->OnEscape(), 1);
    }
    EXPECT_EQ(host.nextWindow, 2);
    EXPECT_TRUE(host.opened.empty());

    // The pan mode keeps the Escape key for the region.
    RegionOf(page)->style = kRegionStylePanMode;
    page->HandleKeyDown(ui::VK_ESCAPE);
    EXPECT_EQ(host.nextWindow, 2);
}

TEST_F(CutPageEscapeTest, AFocusedWindowOfThePageTakesTheEscapeKeyFirst) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    // Counts the Escape presses that reach it and passes every message on, so it otherwise behaves
    // like a plain child window.
    struct KeyWindow : ui::Window {
        int escapes = 0;
        ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
            if (m == ui::WM_KEYDOWN && w == ui::VK_ESCAPE) ++escapes;
            return ui::Window::WindowProc(m, w, l);
        }
    } child;
    ASSERT_TRUE(child.Create("STATIC", "", ui::WS_VISIBLE, ui::Rect(0, 0, 20, 20), page, 1));
    child.SetFocus();
    EXPECT_EQ(page->OnEscape(), 1);
    EXPECT_EQ(child.escapes, 1);
    EXPECT_EQ(host.nextWindow, 0);
    // With the focus on the page itself the key goes on to the next page window.
    page->SetFocus();
    EXPECT_EQ(page->OnEscape(), 1);
    EXPECT_EQ(child.escapes, 1);
    EXPECT_EQ(host.nextWindow, 1);
}

// A page of kind 80 has a list to go back to. With no other page window, Escape opens the report
// page and gives it kind 130 for the instrument's market: 0x5100 is kept from AU9999 and the code
// is left empty, so the list is for the market and not for one instrument.
TEST_F(CutPageEscapeTest, TheOneInformationPageGoesBackToItsMarketsList) {
    CViewCutPage* report = TopPage();
    report->SetPageRole(PageRole::kReport);
    host.report = report;
    CViewCutPage* page = Chart(Page(80, 96), 4);
    EXPECT_EQ(page->OnEscape(), 1);
    EXPECT_EQ(host.nextWindow, 0);
    ASSERT_EQ(host.opened, std::vector<int>{kReportPageId});
    EXPECT_EQ(report->GetPageParam().word, 130);
    EXPECT_EQ(report->GetPageParam().kind, 0x8100);
    EXPECT_EQ(report->GetPageParam().code.marketType, 0x5100);
    EXPECT_EQ(report->GetPageParam().code.GetCode(), "");

    // With another page window it turns to that one instead.
    host.otherWindows = true;
    page->OnEscape();
    EXPECT_EQ(host.nextWindow, 1);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(CutPageEscapeTest, ViewCommands) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    // The argument of 40003 is a pointer to a record whose first number must be 40003 as well. A
    // record starting with 5 and a null pointer are both dropped. The answer is 0 in all three
    // cases, so only the host's record tells them apart.
    int32_t review[4] = {40003, 1, 2, 3};
    int32_t other[4] = {5, 0, 0, 0};
    EXPECT_EQ(page->OnViewCommand(40003, intptr_t(other)), 0);
    EXPECT_EQ(page->OnViewCommand(40003, 0), 0);
    EXPECT_EQ(page->OnViewCommand(40003, intptr_t(review)), 0);
    EXPECT_EQ(host.reviews, std::vector<intptr_t>{intptr_t(review)});

    // 128 flips the right panel each time.
    EXPECT_EQ(page->OnViewCommand(28741, 128), 2);
    EXPECT_EQ(page->OnViewCommand(28741, 128), 2);
    EXPECT_EQ(host.panel, (std::vector<bool>{true, false}));

    EXPECT_EQ(page->OnViewCommand(30030, 0), 1);
    EXPECT_EQ(host.exRights, std::vector<CodeInfo>{CodeInfo(0x5100, "AU9999")});
    // The title and text travel as a pointer to a pair, which has to live until the command
    // returns.
    const std::pair<std::string, std::string> tip("标题", "内容");
    EXPECT_EQ(page->OnViewCommand(30021, intptr_t(&tip)), 1);
    EXPECT_EQ(host.tips, std::vector<std::string>{"标题|内容"});

    // This command's number is given out by the system at run time, so it is looked up by name and
    // cannot be a fixed constant. The answer follows the argument: 0 for 0 and 1 for 1.
    const ui::UINT detail = ui::RegisterWindowMessage("TAV_OPEN_DETAIL_REPORT");
    EXPECT_EQ(page->OnViewCommand(detail, 0), 0);
    EXPECT_EQ(page->OnViewCommand(detail, 1), 1);
    // A menu command without a point shows nothing; with one, its menu shows there.
    const ui::Point at(10, 10);
    EXPECT_EQ(page->OnViewCommand(26006, 0), 0);
    std::vector<ui::Point> shownAt;
    // The hook notes where the menu would open and answers 0, so no entry is picked and no further
    // command runs.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        shownAt.push_back(call.screen);
        return ui::UINT(0);
    });
    EXPECT_EQ(page->OnViewCommand(26080, intptr_t(&at)), 1);
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_EQ(shownAt, std::vector<ui::Point>{at});
    for (ui::UINT none : {30022u, 30114u, 12345u}) EXPECT_EQ(page->OnViewCommand(none, 0), 0);
}

TEST_F(CutPageEscapeTest, TheIndicatorListBoxIsOneAtTheCursor) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    // Moves the mouse to a point of the host window and returns that point in screen coordinates,
    // which is what GetWindowRect gives for the box.
    auto pointAt = [&](ui::Point client) {
        ui::test::MouseMove(Host()->m_hWnd, client);
        Host()->ClientToScreen(&client);
        return client;
    };
    const ui::Point first = pointAt(ui::Point(150, 120));
    EXPECT_EQ(page->OnViewCommand(28741, 256), 2);
    // The handle belongs to the class and not to one page. It is kept here so that the test can
    // ask later whether this first window still exists.
    const ui::HWND box = CViewCutPage::IndicatorListBoxWindow();
    ASSERT_NE(box, ui::HWND(0));
    ui::Rect rect;
    ui::GetWindowRect(box, &rect);
    EXPECT_EQ(rect, ui::Rect(first.x, first.y, first.x + 60, first.y + 100));
    EXPECT_TRUE(ui::IsWindowVisible(box));
    ui::test::PumpUntilIdle(100);
    ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(box), PicturePath("indicator_list_box")));

    const ui::Point second = pointAt(ui::Point(40, 30));
    EXPECT_EQ(page->OnViewCommand(28741, 256), 2);
    const ui::HWND again = CViewCutPage::IndicatorListBoxWindow();
    EXPECT_FALSE(ui::IsWindow(box));  // replaced, not a second one
    ui::GetWindowRect(again, &rect);
    EXPECT_EQ(rect.TopLeft(), second);
    // The box goes with the page that showed it.
    pages_.clear();
    EXPECT_EQ(CViewCutPage::IndicatorListBoxWindow(), ui::HWND(0));
}

TEST_F(CutPageEscapeTest, ThePagesOwnListWrapsElseTheFrameKnowsTheNeighbour) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    const CodeInfo au(0x5100, "AU9999");
    // With no list set the question goes to the host, whose forward answer is AG9999.
    EXPECT_EQ(page->GetNeighbourStock(au, true), CodeInfo(0x5100, "AG9999"));
    ASSERT_EQ(host.asked.size(), 1u);

    const std::vector<CodeInfo> list = {CodeInfo(0x5100, "A1"), CodeInfo(0x5100, "A2"),
                                        CodeInfo(0x5100, "A3")};
    // The second argument sets the position, here index 2. The steps then go 2 to 0 forward, 0 to
    // 2 back and 2 to 1 back. AU9999 is not in the list, so the steps follow the kept position and
    // not the code passed in.
    page->SetStockList(list, CodeInfo(0x5100, "A3"));
    EXPECT_EQ(page->GetNeighbourStock(au, true), list[0]);   // past the end
    EXPECT_EQ(page->GetNeighbourStock(au, false), list[2]);  // before the start
    EXPECT_EQ(page->GetNeighbourStock(au, false), list[1]);
    // Still the one question from before the list was set: the three steps did not reach the host.
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(page->GetCreatedObjects(), list);

    // A list that does not hold the page's instrument has no position: the frame answers.
    page->SetStockList(list, au);
    EXPECT_EQ(page->GetNeighbourStock(au, false), CodeInfo(0x5100, "AUTD"));
}

TEST_F(CutPageEscapeTest, AChartCommandShowsInTheInstrumentsOtherFrame) {
    CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
    CViewCutPage* other = TopPage();
    ASSERT_TRUE(other->ShowChart(3, Page(kKindTrend, 0x30, "AG9999"),
                                 std::make_unique<TestRegion>("", 0)));
    const std::vector<CodeInfo> list = {CodeInfo(0x5100, "AU9999"), CodeInfo(0x5100, "AG9999")};
    page->SetStockList(list, list[0]);
    host.other = other;

    // Null stands for the page's own instrument, so the other page changes from AG9999 to AU9999.
    // It also takes over the instrument list, so stepping to a neighbour goes on there in the same
    // order.
    page->ShowChartForCommand(nullptr, 29950);  // the last 4 days
    EXPECT_EQ(page->GetPageParam().word, kKindTechnical);  // this page stays
    EXPECT_EQ(other->GetPageParam().word, kKindMultiDayTrend);
    EXPECT_EQ(other->GetPageParam().code, CodeInfo(0x5100, "AU9999"));
    EXPECT_EQ(host.activated, std::vector<CViewCutPage*>{other});
    EXPECT_EQ(other->GetStockList(), list);

    // The tick chart turns the other page's trend into its tick kind.
    other->ShowStockPage(Page(kKindTrend, 0x30), false);
    page->ShowChartForCommand(nullptr, 30049);
    EXPECT_EQ(other->GetPageParam().word, kKindTickChart);

    // On its own page the same command keeps the trend kind.
    host.other = nullptr;
    page->ShowChartForCommand(nullptr, 29950);
    EXPECT_EQ(page->GetPageParam().word, kKindTrend);
}

// Each case asks for the star chart of one instrument. The stock 600000 is shown itself; the
// index, the Hong Kong stock and gold give way to 000001, as long as the tables hold it. An empty
// expected code means that no chart can be shown.
TEST_F(CutPageEscapeTest, TheStarChartOfAnotherMarketShowsTheCompositeIndex) {
    const struct {
        CodeInfo shown;
        bool composite;   // the tables hold "000001"
        bool otherFrame;  // the instrument has a frame of its own
        CodeInfo expected;
    } cases[] = {
        {CodeInfo(0x1101, "600000"), true, true, CodeInfo(0x1101, "600000")},  // a stock
        {CodeInfo(0x1100, "000300"), true, true, CodeInfo(0x1100, "000001")},  // an index
        {CodeInfo(0x2101, "00700"), true, true, CodeInfo(0x1100, "000001")},   // Hong Kong
        {CodeInfo(0x5100, "AU9999"), true, true, CodeInfo(0x1100, "000001")},  // gold
        {CodeInfo(0x5100, "AU9999"), false, true, CodeInfo()},
        {CodeInfo(0x5100, "AU9999"), false, false, CodeInfo()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.GetCode() + (c.otherFrame ? " other frame" : " own page"));
        // A fresh host clears the commands and the other page left by the case before. The second
        // host belongs to the other page, so it is clear which of the two frames a command went
        // to.
        host = EscapeHost();
        host.composite = c.composite;
        EscapeHost otherHost;
        CViewCutPage* page = Chart(Page(kKindTechnical, 6), 4);
        CViewCutPage* other = TopPage();
        other->SetHost(&otherHost);
        ASSERT_TRUE(other->ShowChart(3, Page(kKindTrend, 0x30, "AG9999"),
                                     std::make_unique<TestRegion>("", 0)));
        if (c.otherFrame) host.other = other;
        page->ShowChartForCommand(&c.shown, 30035);
        // Command 29889 must reach exactly one frame, the one that would have shown the chart, and
        // both pages keep their kind.
        if (c.expected.IsEmpty()) {
            // Nothing to show: the target frame (else the page's own) asks for an instrument.
            EXPECT_EQ(otherHost.commands, c.otherFrame ? std::vector<ui::UINT>{29889}
                                                       : std::vector<ui::UINT>{});
            EXPECT_EQ(host.commands, c.otherFrame ? std::vector<ui::UINT>{}
                                                  : std::vector<ui::UINT>{29889});
            EXPECT_EQ(other->GetPageParam().word, kKindTrend);
            EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
            continue;
        }
        // Every case that gets here has a frame of its own for the instrument, so it is the other
        // page that shows the chart.
        EXPECT_EQ(other->GetPageParam().word, kKindStarChart);
        EXPECT_EQ(other->GetPageParam().code, c.expected);
    }
}

TEST_F(CutPageEscapeTest, TheCompositeCodeWithoutANameShowsNoChart) {
    host.composite = false;
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    // Neither source gives a name: the block's name is cleared and the host, with composite off,
    // answers an empty one. Each command is then tried with the code passed in and with null for
    // the page's own, as both ways must refuse it.
    StockSourceItem blank = Page(kKindTechnical, 6, "000001");
    blank.code.marketType = 0x1100;
    blank.name[0] = 0;
    CViewCutPage* page = Chart(blank, 4);
    const CodeInfo placeholder(0x1100, "000001");
    for (ui::UINT command : {30035u, 30049u, 30087u, 29950u}) {
        SCOPED_TRACE(command);
        page->ShowChartForCommand(&placeholder, command);
        page->ShowChartForCommand(nullptr, command);
        EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
    }
    page->OnTrendChart();
    page->OpenTechAnalysisPage(&placeholder);
    EXPECT_EQ(page->GetPageParam().word, kKindTechnical);
    EXPECT_EQ(page->GetPageParam().kind, 6);
    // The refusal is silent: unlike the star chart without a composite index, it neither asks the
    // frame for an instrument nor shows a message.
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(boxes.empty());
    // The page's own block naming it is enough.
    std::strcpy(blank.name, "综合指数");
    // With the name in the page's block the same call goes through, although the host still knows
    // no name. The trend of an index then takes the index's own kind.
    page->ApplyPageParam(blank);
    page->OnTrendChart();
    EXPECT_EQ(page->GetPageParam().word, host.IndexKindOf(placeholder));
    ui::test::SetMessageBoxHook(nullptr);
}

// ---- the frame's services

struct KeyTablesGuard {
    ~KeyTablesGuard() { CKeyManager::FreeTables(); }
};

TEST_F(CutPageEscapeTest, TheKeyFilesFunctionsRunThePagesActions) {
    KeyTablesGuard guard;
    FramePageHost frame(nullptr);
    CViewCutPage* page = TopPage();
    page->SetHost(&frame);
    page->ApplyPageParam(Page(17, 0));
    // F9 is the key file's PgDn, F11 its End.
    GetKeyTables().keys[MakeKeyCode(ui::VK_F9, false, false, false)].kind = 12;
    GetKeyTables().keys[MakeKeyCode(ui::VK_F11, false, false, false)].kind = 10;
    KeyOffer offer;
    offer.page = page;
    offer.active = page;
    offer.key = ui::VK_F9;
    // Page down moves the page from kind 17 to 19, and the last step of the test moves it from 19
    // to 20, so the order of kinds is not a plain count.
    EXPECT_EQ(frame.OfferKey(offer), 1);
    EXPECT_EQ(page->GetPageParam().word, 19);
    offer.key = ui::VK_F11;
    // An answer of 0 means that the key is mapped but does nothing on this page, which differs
    // from kKeyNotMapped for a key without an entry. An offer without a page also counts as not
    // mapped, even for F9.
    EXPECT_EQ(frame.OfferKey(offer), 0);  // not a ranking list
    offer.key = ui::VK_F3;
    EXPECT_EQ(frame.OfferKey(offer), kKeyNotMapped);
    offer.page = nullptr;
    offer.key = ui::VK_F9;
    EXPECT_EQ(frame.OfferKey(offer), kKeyNotMapped);

    // Through the page's dispatch the mapped key's answer shows the new parameter.
    EXPECT_EQ(page->HandleKeyDown(ui::VK_F9), 1);
    EXPECT_EQ(page->GetPageParam().word, 20);
}

TEST_F(CutPageEscapeTest, TheLinkedInstrumentGoesToTheLinkedPanes) {
    FramePageHost frame(nullptr);
    CViewCutPage* page = TopPage();
    page->SetHost(&frame);
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    page->RebuildPaneList();
    CViewCutPage* left = page->GetFirstPane();
    CViewCutPage* right = page->GetSecondPane();
    left->ApplyPageParam(Page(kKindTechnical, 6));
    right->ApplyPageParam(Page(kKindTechnical, 6, "AG9999"));

    // With true the linked pane keeps AG9999. With false both panes take PT9995, the one the
    // change came from included.
    frame.PassOnInstrument(left, CodeInfo(0x5100, "PT9995"), true);  // the frame's hook
    EXPECT_EQ(right->GetPageParam().code, CodeInfo(0x5100, "AG9999"));
    frame.PassOnInstrument(left, CodeInfo(0x5100, "PT9995"), false);
    EXPECT_EQ(right->GetPageParam().code, CodeInfo(0x5100, "PT9995"));
    EXPECT_EQ(left->GetPageParam().code, CodeInfo(0x5100, "PT9995"));
    // Without a page or a frame these services answer 0 and no instrument.
    EXPECT_EQ(frame.RunEscape(nullptr), 0);
    EXPECT_FALSE(frame.NeighbourStock(CodeInfo(0x5100, "AU9999"), true));  // no frame
}

}  // namespace
}  // namespace pagestest
