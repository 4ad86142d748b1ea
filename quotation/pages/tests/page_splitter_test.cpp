/*
 * Checks the splitter that divides a page into panes: how it shares out its width, where the keys
 * move the focus, and what its bars do with keys and right clicks. The splitter asks its owner
 * through callbacks for the focused pane, the scaling choice, the key target and the taker of a
 * selection. The tests supply these as lambdas over local variables, so changing a variable
 * changes the next answer. Messages are sent, not posted, so results can be read straight
 * afterwards.
 */
#include "pages/page_splitter.h"

#include "pages/analysis_unit.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/insert_content.h"
#include "pages/page_table_window.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

#include "pages_fixture.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

class PageSplitterTest : public PagesTest {
  protected:
    // A static splitter of rows x cols over a child of the host, with plain panes.
    CQXSplitterWnd* Make(int rows, int cols, int width, int height) {
        // Each call replaces the previous splitter, so pointers from an earlier call are dead. The
        // panes get the ids the splitter derives from row and column, which is how it finds them,
        // and the size is set last, when every cell has its window.
        splitter_ = std::make_unique<CQXSplitterWnd>();
        EXPECT_TRUE(splitter_->CreateStatic(Host(), rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                panes_.push_back(std::make_unique<ui::Window>());
                EXPECT_TRUE(panes_.back()->Create(nullptr, "pane", ui::WS_CHILD | ui::WS_VISIBLE,
                                                  ui::Rect(0, 0, 10, 10), splitter_.get(),
                                                  splitter_->IdFromRowCol(r, c)));
            }
        splitter_->MoveWindow(ui::Rect(0, 0, width, height));
        return splitter_.get();
    }
    void TearDown() override {
        // The pane objects go before the splitter window that is their parent.
        panes_.clear();
        if (splitter_ && splitter_->m_hWnd) splitter_->DestroyWindow();
        splitter_.reset();
        PagesTest::TearDown();
    }
    std::unique_ptr<CQXSplitterWnd> splitter_;
    std::vector<std::unique_ptr<ui::Window>> panes_;
};

TEST_F(PageSplitterTest, CutPagesScaleTheirPanesWithTheirSize) {
    CQXSplitterWnd* s = Make(1, 2, 400, 300);
    s->SetSplitterKind(SplitterKind::kCutPage);
    s->SetColumnInfo(0, 100, 0);
    s->SetColumnInfo(1, 299, 0);
    s->SetRowInfo(0, 300, 0);
    s->KeepSizesOnNextLayout();
    s->RecalcLayout();  // the first layout remembers the size and scales nothing
    int cur = 0, min = 0;
    s->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    s->MoveWindow(ui::Rect(0, 0, 800, 300));
    s->RecalcLayout();
    // From 400 to 800 the first column doubles from 100 to 200. The last one takes what remains of
    // 800, so it is 600 and not twice 299.
    EXPECT_EQ(s->ColumnInfo(0).nIdealSize, 200);
    EXPECT_EQ(s->ColumnInfo(1).nIdealSize, 600);

    // A page that does not scale keeps its first column.
    bool scale = false;
    // The query reads the local by reference, so setting it later is enough to turn scaling back
    // on.
    s->SetAutoScaleQuery([&] { return scale; });
    s->MoveWindow(ui::Rect(0, 0, 400, 300));
    s->RecalcLayout();
    s->GetColumnInfo(0, cur, min);
    // Half the width would have given 100 with scaling on.
    EXPECT_EQ(cur, 200);

    // A minimised frame gives its page no room; the next real size scales from the last one.
    scale = true;
    // Scaling from a width of 0 would lose the proportions. The last real width, 400, is kept
    // instead, so at 800 the column goes from 200 to 400.
    s->MoveWindow(ui::Rect(0, 0, 0, 0));
    s->MoveWindow(ui::Rect(0, 0, 800, 300));
    s->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 400);
}

TEST_F(PageSplitterTest, TabAndArrowsWalkThePanesAndWrap) {
    CQXSplitterWnd* s = Make(2, 2, 400, 300);
    ui::Window* p00 = s->GetPaneWindow(0, 0);
    ui::Window* p01 = s->GetPaneWindow(0, 1);
    ui::Window* p10 = s->GetPaneWindow(1, 0);
    ui::Window* p11 = s->GetPaneWindow(1, 1);
    // Right follows reading order through the rows, from the end of the first row to the start of
    // the second and from the last pane back to the first; left runs the other way.
    EXPECT_EQ(s->FindNeighbourPane(p00, 'R'), p01);
    EXPECT_EQ(s->FindNeighbourPane(p01, 'R'), p10);
    EXPECT_EQ(s->FindNeighbourPane(p11, 'R'), p00);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'L'), p11);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'B'), p10);
    EXPECT_EQ(s->FindNeighbourPane(p10, 'T'), p00);
    // Up from the top of a column goes to the bottom of the column before it, so the vertical walk
    // also covers all the columns.
    EXPECT_EQ(s->FindNeighbourPane(p01, 'T'), p10);
    // An unknown direction or no starting pane gives null rather than a wrapped neighbour.
    EXPECT_EQ(s->FindNeighbourPane(p00, 'X'), nullptr);
    EXPECT_EQ(s->FindNeighbourPane(nullptr, 'R'), nullptr);
}

TEST_F(PageSplitterTest, KindsAndKeys) {
    ColorProperty* bar = GetPublicData()->GetColorItem(kSplitterBarColourId);
    ASSERT_NE(bar, nullptr);
    // The colour item is shared, so it is set to 0 first to show that choosing the kind raises the
    // pen width to 1.
    bar->penWidth = 0;
    CQXSplitterWnd* s = Make(2, 1, 200, 200);
    s->SetSplitterKind(SplitterKind::kCutPage, kChartFrameColourId);
    EXPECT_EQ(bar->penWidth, 1);
    EXPECT_EQ(s->m_cySplitter, 1);
    for (ui::UINT vk : {ui::UINT('0'), ui::UINT('9'), ui::UINT('A'), ui::UINT('Z'),
                        ui::UINT(ui::VK_NUMPAD0 + 9)})
        EXPECT_TRUE(CQXSplitterWnd::IsForwardedKey(vk)) << vk;
    // 0x5B comes right after 'Z', which is 0x5A, so it pins the upper end of the letters.
    for (ui::UINT vk : {ui::UINT(0x82), ui::UINT(0x9B), ui::UINT(ui::VK_TAB), ui::UINT(0x5B)})
        EXPECT_FALSE(CQXSplitterWnd::IsForwardedKey(vk)) << vk;
}


}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PageSplitterTest, APanesTabMessageMovesTheFocusAroundTheSplitter) {
    CQXSplitterWnd* s = Make(2, 2, 400, 300);
    s->SetSplitterKind(SplitterKind::kCutPage);
    ui::Window* focus = s->GetPaneWindow(1, 1);
    ui::Window* activated = nullptr;
    s->SetFocusPaneQuery([&] { return focus; });
    // Only notes the pane and moves nothing, so the test has to set the focus variable itself
    // before the next key.
    s->SetPaneActivation([&](ui::Window* pane) { activated = pane; });
    // Builds the message a pane sends up: the pane in wParam and a record in lParam, with the key
    // in its third slot. A result of 1 means the splitter used the key.
    auto send = [&](int key) {
        int32_t record[7] = {0, 256, key};
        return s->SendMessage(CQXSplitterWnd::ParentMessageId(), ui::PackPtr(focus),
                              ui::PackPtr(record));
    };
    // Tab in the last pane wraps to the first; Shift+Tab in the first goes to the last.
    EXPECT_EQ(send(ui::VK_TAB), 1);
    EXPECT_EQ(activated, s->GetPaneWindow(0, 0));
    focus = s->GetPaneWindow(0, 0);
    // Shift stays down until the KeyUp near the end, so the keys sent in between are all shifted.
    // The pump lets the key state arrive before the splitter is asked.
    ui::test::KeyDown(ui::VK_SHIFT);
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(send(ui::VK_TAB), 1);
    // Shift with Down from the first pane goes down its column, when the pane below takes the
    // selection over; a pane that is no page without such a grid keeps the focus.
    EXPECT_EQ(activated, s->GetPaneWindow(1, 1));
    activated = nullptr;
    // With no taker set, nobody can accept the selection, so the key is not used and no pane is
    // activated.
    EXPECT_EQ(send(ui::VK_DOWN), 0);
    EXPECT_EQ(activated, nullptr);
    bool takes = false;
    struct Offer {
        ui::Window* from;
        ui::Window* to;
        int key;
    };
    std::vector<Offer> offers;
    s->SetSelectionTaker([&](ui::Window* from, ui::Window* to, int key) {
        offers.push_back({from, to, key});
        return takes;
    });
    // The pane below is offered the selection but declines, so the focus stays. This refusal is
    // the first of the two offers counted further down.
    EXPECT_EQ(send(ui::VK_DOWN), 0);
    takes = true;
    EXPECT_EQ(send(ui::VK_DOWN), 1);
    EXPECT_EQ(activated, s->GetPaneWindow(1, 0));
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[1].from, s->GetPaneWindow(0, 0));
    EXPECT_EQ(offers[1].to, s->GetPaneWindow(1, 0));
    EXPECT_EQ(offers[1].key, ui::VK_DOWN);
    // Tab moves whether or not the grid takes the selection, and offers it.
    takes = false;
    EXPECT_EQ(send(ui::VK_TAB), 1);
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[2].key, ui::VK_TAB);
    // Released here so that a held Shift does not change the keys of later tests.
    ui::test::KeyUp(ui::VK_SHIFT);
    ui::test::PumpUntilIdle(100);
    // Other keys and kinds go on to the parent, which takes none here.
    activated = nullptr;
    EXPECT_EQ(send(ui::VK_F5), 0);
    EXPECT_EQ(activated, nullptr);
    // A message without its record does nothing.
    EXPECT_EQ(s->SendMessage(CQXSplitterWnd::ParentMessageId(), 0, 0), 0);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

// A window that keeps the messages it gets.
class RecordingWindow : public ui::Window {
  public:
    struct Got {
        ui::UINT message;
        ui::WPARAM wParam;
        ui::LPARAM lParam;
    };
    std::vector<Got> got;
    // Keeps only the key messages, so the ones from creating and sizing the window do not upset
    // the counts, and still passes everything on to the base.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_KEYDOWN || message == ui::WM_CHAR || message == ui::WM_SYSCHAR)
            got.push_back({message, wParam, lParam});
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

TEST_F(PageSplitterTest, BarsOfPagesPassTheirKeysToTheActivePage) {
    // Goes through a signed 32-bit value so that the sign fills a wider LPARAM: it is -65536 at
    // either width. The page kinds put it in place of the original lParam, while the plain
    // splitter passes the original 0 on.
    constexpr ui::LPARAM kAsOwnKey = ui::LPARAM(int32_t(0xFFFF0000));
    RecordingWindow page;
    ASSERT_TRUE(page.Create(nullptr, "page", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), Host(), 9));
    const struct {
        SplitterKind kind;
        ui::UINT message;
        ui::WPARAM key;
        bool toPage;
        ui::LPARAM lParam;
    } cases[] = {
        {SplitterKind::kHistory, ui::WM_KEYDOWN, ui::VK_F5, true, kAsOwnKey},
        {SplitterKind::kMultiPane, ui::WM_CHAR, '6', true, kAsOwnKey},
        {SplitterKind::kCutPage, ui::WM_SYSCHAR, 'K', true, kAsOwnKey},
        {SplitterKind::kCutPage, ui::WM_KEYDOWN, ui::VK_RETURN, true, kAsOwnKey},
        // The plain splitter keeps its characters and passes only digits and letters on.
        {SplitterKind::kDefault, ui::WM_CHAR, '6', false, 0},
        {SplitterKind::kDefault, ui::WM_KEYDOWN, 'A', true, 0},
        {SplitterKind::kDefault, ui::WM_KEYDOWN, ui::VK_F5, false, 0},
    };
    for (const auto& c : cases) {
        // A new splitter for each case, so no kind or key target carries over from the one before.
        CQXSplitterWnd* s = Make(1, 2, 200, 100);
        s->SetSplitterKind(c.kind);
        s->SetKeyTarget([&]() -> ui::Window* { return &page; });
        page.got.clear();
        s->SendMessage(c.message, c.key, 0);
        // Checks the exact number, so a key delivered twice fails as well as one that is lost.
        ASSERT_EQ(page.got.size(), c.toPage ? 1u : 0u) << int(c.kind) << " " << c.message;
        if (!c.toPage) continue;
        EXPECT_EQ(page.got[0].message, c.message);
        EXPECT_EQ(page.got[0].wParam, c.key);
        EXPECT_EQ(page.got[0].lParam, c.lParam);
    }
}

// The frame of a split-view page: the page the user works in.
class ActivePageHost : public CutPageHost {
  public:
    // Falls back to the page that asks when no page has been made active.
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override { return active ? active : asking; }
    CViewCutPage* active = nullptr;
};

TEST_F(PageSplitterTest, ARightClickOnABarOfASplitViewPageOffersTheActiveUnitsMenu) {
    ui::Menu registered;
    ASSERT_TRUE(registered.CreatePopupMenu());
    BuildInsertContentMenu(&registered);
    for (bool units : {true, false}) {
        // Declared before the page, so it is destroyed after it; the page keeps using the host
        // given to it below.
        ActivePageHost host;
        CViewCutPage page(&GetPageContent());
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        ASSERT_TRUE(page.CreatePage(Host(), rect, 0xE900));
        page.SetHost(&host);
        page.SetUnitLeaves(units);
        ASSERT_TRUE(page.SplitPage(SplitKind::kRows));
        // Can be set only after the split, which creates the second pane.
        host.active = page.GetSecondPane();
        std::vector<ui::test::MenuTrackCall> offered;
        bool insertContent = false;
        // Stands in for showing the menu, and the 0 means nothing was chosen. The item is looked
        // up here, during the call, because the menu need not exist once it returns.
        ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) -> ui::UINT {
            offered.push_back(call);
            insertContent = ui::GetMenuState(call.menu, kInsertTradeDetailId, ui::MF_BYCOMMAND) !=
                            ui::kMenuStateError;
            return 0;
        });
        page.GetSplitter()->SendMessage(ui::WM_RBUTTONDOWN, 0, ui::MAKELPARAM(5, 5));
        ui::test::SetMenuTrackHook(nullptr);
        // Without analysis units in its panes the page has no unit whose menu could be offered, so
        // the click shows nothing.
        if (!units) {
            EXPECT_TRUE(offered.empty());
            continue;
        }
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_TRUE(insertContent);
        // The owner is the unit of the active second pane, so the choice follows the active page
        // and not the place of the click.
        EXPECT_EQ(offered[0].owner, page.GetSecondPane()->GetAnalysisUnit()->m_hWnd);
    }
}

}  // namespace
}  // namespace pagestest
