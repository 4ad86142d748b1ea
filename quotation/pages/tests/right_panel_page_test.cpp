/*
 * Tests a right-side page whose tab strip picks one panel to show, through key, wheel and command
 * input. The fixture registers panel factories that build recording windows, and a page asks those
 * factories for its panels, so the tests read what reached a panel from vectors outside it. The
 * recorders and the factory registry outlive a single test. They must be set before a page makes
 * its panels and reset afterwards. The last test goes one level up and checks that a cut page's
 * node stores and restores the chosen panel.
 */
#include "pages/right_panel_page.h"

#include <algorithm>

#include "pages/page_file.h"
#include "pages/page_table_window.h"
#include "pages_fixture.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace pagestest {
namespace {

// A panel that keeps the keys it gets.
class KeyPanel : public ui::Window {
  public:
    // Static because the factories build the panels out of the test's reach. While it is null, key
    // messages fall through to the base window procedure.
    static inline std::vector<std::pair<int, ui::UINT>>* keys = nullptr;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::WM_KEYDOWN && keys) {
            keys->emplace_back(int(GetDlgCtrlID()), ui::UINT(wParam));
            return 1;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

// A panel about the instrument: keeps what it was told to show.
class StockPanel : public KeyPanel, public RightPanelContent {
  public:
    // Must point at a vector before a page can call ShowStock, which writes through it
    // unconditionally.
    static inline std::vector<std::pair<int, CodeInfo>>* shown = nullptr;
    void ShowStock(int pageId, const CodeInfo& code) override { shown->emplace_back(pageId, code); }
};

class RightPanelTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        KeyPanel::keys = &keys_;
        for (int id : {kRightPageFinance, kRightPagePlacing, kRightPageChartValue})
            RegisterRightPanel(id, [](int) { return std::make_unique<KeyPanel>(); });
    }
    // The page goes first, while its host window and the key log still exist. Null factories then
    // replace the fixture's, since the registry is shared with later tests.
    void TearDown() override {
        page_.reset();
        for (int id : {kRightPageFinance, kRightPagePlacing, kRightPageChartValue}) RegisterRightPanel(id, nullptr);
        KeyPanel::keys = nullptr;
        PagesTest::TearDown();
    }
    // Uses EXPECT_TRUE because a fatal ASSERT needs a function that returns void, and this one
    // returns a reference.
    CViewRightPanel& Page() {
        page_ = std::make_unique<CViewRightPanel>();
        EXPECT_TRUE(page_->Create(Host(), ui::Rect(0, 0, 240, 300), 6, 3));
        return *page_;
    }
    std::vector<std::pair<int, ui::UINT>> keys_;
    std::unique_ptr<CViewRightPanel> page_;
};

TEST_F(RightPanelTest, PlusAndMinusStepThroughTheTabsAndShowTheirPanels) {
    CViewRightPanel& page = Page();
    CTabRight& strip = *page.GetTabStrip();
    ASSERT_EQ(strip.PageIds(), (std::vector<int>{40001, 40004, 40034, 40032, 40030}));
    // Starting on the last of five tabs makes both steps wrap: plus (107) goes from 4 to 0, then
    // minus (109) from 0 back to 4.
    strip.SetActiveTab(4, true);
    page.SendMessage(ui::WM_KEYDOWN, 107, 0);
    EXPECT_EQ(strip.GetActiveTab(), 0);
    EXPECT_EQ(page.CurrentPanel(), 40001);
    page.SendMessage(ui::WM_KEYDOWN, 109, 0);
    EXPECT_EQ(strip.GetActiveTab(), 4);
    EXPECT_EQ(page.CurrentPanel(), kRightPageFinance);
    EXPECT_TRUE(page.FindPanel(kRightPageFinance)->IsWindowVisible());
    EXPECT_FALSE(page.FindPanel(kRightPagePlacing)->IsWindowVisible());
    // The arrows go to the shown panel.
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    ASSERT_EQ(keys_.size(), 1u);
    EXPECT_EQ(keys_[0], std::make_pair(kRightPageFinance, ui::UINT(ui::VK_DOWN)));
    // A panel's command maps to its own id, while 40001 gives -1 although it is a tab of this
    // strip.
    EXPECT_EQ(page.MapPanelCommand(kRightPageCost), kRightPageCost);
    EXPECT_EQ(page.MapPanelCommand(40001), -1);
}

TEST_F(RightPanelTest, TheWheelOverThePanelBecomesArrowKeys) {
    CViewRightPanel& page = Page();
    page.OnPanelCommand(kRightPagePlacing);
    // GetWindowRect answers in screen coordinates, but OnWheel is given a point in the page's
    // client area, so the rectangle is converted before its centre is taken.
    ui::Rect r;
    page.FindPanel(kRightPagePlacing)->GetWindowRect(&r);
    page.ScreenToClient(&r);
    const ui::Point inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // One wheel notch is 120, so -240 is two notches and sends two down keys to the placing panel.
    EXPECT_EQ(page.OnWheel(-240, inside), 1);
    EXPECT_EQ(keys_, (std::vector<std::pair<int, ui::UINT>>{{kRightPagePlacing, ui::VK_DOWN},
                                                             {kRightPagePlacing, ui::VK_DOWN}}));
    keys_.clear();
    // Half a notch over the panel still counts as handled (1) but sends no key. Outside the panel
    // even a full notch is answered with 0.
    EXPECT_EQ(page.OnWheel(-60, inside), 1);
    EXPECT_TRUE(keys_.empty());
    EXPECT_EQ(page.OnWheel(120, ui::Point(r.right + 50, r.bottom + 50)), 0);
    // A second panel under an id the page holds is refused.
    EXPECT_EQ(page.AddPanel(kRightPagePlacing, std::make_unique<KeyPanel>()), nullptr);
}

TEST_F(RightPanelTest, APanelAboutTheInstrumentShowsThePagesAndFunctionKeysAreThePages) {
    std::vector<std::pair<int, CodeInfo>> shown;
    StockPanel::shown = &shown;
    // Replaces the fixture's finance factory, and has to come before the page creates that panel.
    RegisterRightPanel(kRightPageFinance, [](int) { return std::make_unique<StockPanel>(); });
    // The parent records keys too, under its control id 77, so a key the page passes upward can be
    // told from one its panel got.
    KeyPanel parent;
    ASSERT_TRUE(parent.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 240, 300), Host(), 77));
    // Built by hand instead of through Page(), because it needs the recording parent and gets its
    // instrument before its window exists.
    CViewRightPanel page;
    page.SetStock(CodeInfo(0x5100, "AU9999"));
    ASSERT_TRUE(page.Create(&parent, ui::Rect(0, 0, 240, 300), 6, 3));
    page.OnPanelCommand(kRightPageFinance);
    page.OnPanelCommand(kRightPageTicks);  // not a panel of its own instrument
    EXPECT_EQ(shown, (std::vector<std::pair<int, CodeInfo>>{{kRightPageFinance, CodeInfo(0x5100, "AU9999")}}));
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_F5, 0);
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    ASSERT_FALSE(keys_.empty());
    EXPECT_EQ(keys_.front(), std::make_pair(77, ui::UINT(ui::VK_F5)));
    EXPECT_EQ(std::count(keys_.begin(), keys_.end(), std::make_pair(77, ui::UINT(ui::VK_DOWN))), 0);
    page.DestroyWindow();
    parent.DestroyWindow();
    // The vector is local to this test, so the static pointer must not outlive it.
    StockPanel::shown = nullptr;
}

TEST_F(RightPanelTest, APageShowingTheRightPanelComesBackWithItsPanel) {
    auto made = [&] {
        auto page = std::make_unique<CViewCutPage>(&GetPageContent());
        EXPECT_TRUE(page->CreatePage(Host(), ui::Rect(0, 0, 240, 300), 0xE900));
        return page;
    };
    StockSourceItem source;
    source.code = CodeInfo(0x5100, "AU9999");
    auto page = made();
    ASSERT_TRUE(page->ShowTable(10, source, kRightViewClass));
    std::unique_ptr<PageNode> node = page->ToNode();
    // With no panel chosen yet the node records the quote page; after the command below it records
    // the placing page.
    EXPECT_EQ(node->rightPanel, uint32_t(kRightPageQuote));
    auto* panel = dynamic_cast<CViewRightPanel*>(page->GetTable()->GetWindow());
    ASSERT_NE(panel, nullptr);
    panel->OnPanelCommand(kRightPagePlacing);
    node = page->ToNode();
    EXPECT_EQ(node->rightPanel, uint32_t(kRightPagePlacing));

    // Read into another page: the panel shows again; a panel the strip does not offer is left.
    for (uint32_t stored : {uint32_t(kRightPagePlacing), 12345u}) {
        auto back = made();
        // Each round changes only the panel id of a fresh clone. 12345 matches no tab, so the page
        // falls back to the quote panel.
        std::unique_ptr<PageNode> copy = node->Clone();
        copy->rightPanel = stored;
        back->BuildFrom(*copy);
        auto* shown = back->GetTable() ? dynamic_cast<CViewRightPanel*>(back->GetTable()->GetWindow()) : nullptr;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->CurrentPanel(), stored == 12345u ? kRightPageQuote : kRightPagePlacing);
    }
}

}  // namespace
}  // namespace pagestest
