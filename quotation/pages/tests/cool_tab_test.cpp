/*
 * Checks the tab strip through its item interface and through simulated mouse input. Each test
 * builds a strip under a parent window that records the notifications it receives, so a click can
 * be followed from the mouse to the strip's current tab and on to the parent. Item rectangles
 * supply the points to click, which is why the strip is rendered before they are read. The tests
 * go on to cover buttons and their popups, the stored page record, the layout, scrolling and the
 * two looks.
 */
#include "pages/cool_tab.h"

#include "base/archive.h"
#include "pages_fixture.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// These helpers pump messages after the input, so that whatever it posted has been handled before
// a test looks at the result.
void Click(ui::HWND hwnd, ui::Point pt) {
    ui::test::Click(hwnd, pt);
    ui::test::PumpUntilIdle(200);
}
void Press(ui::HWND hwnd, ui::Point pt, ui::test::Button button) {
    ui::test::MouseDown(hwnd, pt, button);
    ui::test::MouseUp(hwnd, pt, button);
    ui::test::PumpUntilIdle(200);
}
void DoubleClick(ui::HWND hwnd, ui::Point pt) {
    ui::test::DoubleClick(hwnd, pt);
    ui::test::MouseUp(hwnd, pt);
    ui::test::PumpUntilIdle(200);
}

// The code is copied out of the notification record while the message is being handled, because
// the tests read it after the call that sent it has returned.
struct Notice {
    ui::UINT message;
    ui::WPARAM wParam;
    int32_t code;
};

// The strip's parent: keeps every notification it hears.
class NoticeHost : public ui::Window {
  public:
    std::vector<Notice> notices;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == TabChangeMessage() || message == TabRightUpMessage()) {
            notices.push_back({message, wParam, ui::UnpackPtr<TabNotifyRecord>(lParam)->code});
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

// Owns the parent window and the one current strip. TearDown destroys the strip before its parent,
// and both before the base fixture closes the host window.
class CoolTabTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        ASSERT_TRUE(parent_.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 600, 60),
                                   Host(), 77));
    }
    void TearDown() override {
        strip_.reset();
        if (parent_.m_hWnd) parent_.DestroyWindow();
        PagesTest::TearDown();
    }
    // Builds a new strip and drops the previous one, so a reference from an earlier call is
    // invalid afterwards. The tabs go in before the height is asked for, since a strip without
    // tabs has no strip rectangle.
    CTavCoolTab& Strip(uint32_t style = kTabAtBottom | kTabDarkLook,
                       std::vector<std::string> tabs = {"黄金", "白银", "铂金"}) {
        strip_ = std::make_unique<CTavCoolTab>(style);
        EXPECT_TRUE(strip_->Create(&parent_, 0x56000000, ui::UINT(-1)));
        for (const std::string& t : tabs) strip_->InsertItem(9, strip_->GetItemCount(), t, 0, nullptr);
        ui::Rect r;
        strip_->GetStripRect(&r);
        strip_->MoveWindow(0, 0, 600, r.Height(), true);
        strip_->SetActiveTab(0);
        Render();
        return *strip_;
    }
    ui::test::Image Render() {
        ui::test::PumpUntilIdle(200);
        return ui::test::RenderWindow(strip_->m_hWnd);
    }
    ui::Point CentreOf(const ui::Rect& r) { return ui::Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // The rectangle is read anew at each call, so the point follows tabs that have moved.
    ui::Point TabPoint(int i) { return CentreOf(strip_->GetItemPtr(i)->rect); }

    NoticeHost parent_;
    std::unique_ptr<CTavCoolTab> strip_;
};

TEST_F(CoolTabTest, ItemsBehaveLikeTheTabControl) {
    CTavCoolTab& s = Strip();
    ui::TCITEM set;
    set.mask = ui::TCIF_TEXT;
    // The text pointer of the item structure is not const, so even an empty text needs a buffer
    // that can be written to.
    char empty[1] = {0};
    set.pszText = empty;
    EXPECT_TRUE(s.SetItem(1, &set));
    char text[32] = {};
    ui::TCITEM get;
    get.mask = ui::TCIF_TEXT | ui::TCIF_IMAGE;
    get.pszText = text;
    get.cchTextMax = sizeof text;
    EXPECT_TRUE(s.GetItem(1, &get));
    // A tab given an empty text reads back with the replacement text 未知, and FindTabByText below
    // finds it by that text.
    EXPECT_STREQ(text, "未知");
    // Three tabs have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(s.GetItem(3, &get));

    // A left button of the same kind and text (by case) is not added twice.
    EXPECT_EQ(s.InsertItem(kTabInsertButton, 0, "Up", 7, nullptr), 0);
    EXPECT_EQ(s.InsertItem(kTabInsertButton, 0, "UP", 7, nullptr), 0);
    EXPECT_EQ(s.LeftButtons().size(), 1u);
    // The call adds two buttons on the left and one on the right. The index list flag shows up as
    // the state of the first left button added here, at index 1 behind Up.
    s.AddMarketButtons(0x1 | 0x40 | 0x2000 | kTabWithIndexList);
    ASSERT_EQ(s.LeftButtons().size(), 3u);
    EXPECT_EQ(s.LeftButtons()[1]->state, kTabWithIndexList);
    EXPECT_EQ(s.RightButtons().size(), 1u);
    s.AddMarketButtons(0x1);
    EXPECT_EQ(s.LeftButtons().size(), 3u);
    EXPECT_EQ(s.FindTabByText("未知"), 1);

    // Deleting keeps the current index on its tab, and never past the end.
    s.SetActiveTab(2);
    EXPECT_TRUE(s.DeleteItem(0));
    // The current tab was at 2 and moves to 1, because a tab before it has gone.
    EXPECT_EQ(s.GetActiveTab(), 1);
    EXPECT_TRUE(s.DeleteItem(1));
    // Deleting the current tab leaves none current; the neighbour does not take over.
    EXPECT_EQ(s.GetActiveTab(), -1);
    EXPECT_FALSE(s.DeleteItem(5));
    EXPECT_TRUE(s.DeleteAllItems());
    EXPECT_EQ(s.GetItemCount(), 0);
    // Deleting all items removes the tabs but leaves the buttons.
    EXPECT_EQ(s.LeftButtons().size(), 3u);
    EXPECT_EQ(s.SetActiveTab(-1), -1);
}

TEST_F(CoolTabTest, ClicksNotifyTheParent) {
    CTavCoolTab& s = Strip();
    Click(s.m_hWnd, TabPoint(1));
    ASSERT_EQ(parent_.notices.size(), 1u);
    EXPECT_EQ(parent_.notices[0].message, TabChangeMessage());
    EXPECT_EQ(parent_.notices[0].wParam, 1u);
    EXPECT_EQ(parent_.notices[0].code, kTabClicked);
    EXPECT_EQ(s.GetActiveTab(), 1);

    // The current tab again: nothing, unless it asks to be told again.
    parent_.notices.clear();
    Click(s.m_hWnd, TabPoint(1));
    EXPECT_TRUE(parent_.notices.empty());
    // The flag belongs to the single tab and changes what a click on it does while it is already
    // current.
    s.GetItemPtr(1)->state |= kTabRenotify;
    Click(s.m_hWnd, TabPoint(1));
    EXPECT_EQ(parent_.notices.size(), 1u);

    // A right click selects first, so the record carries the clicked index.
    parent_.notices.clear();
    Press(s.m_hWnd, TabPoint(2), ui::test::Button::Right);
    ASSERT_EQ(parent_.notices.size(), 2u);
    EXPECT_EQ(parent_.notices[0].code, kTabClicked);
    EXPECT_EQ(parent_.notices[1].message, TabRightUpMessage());
    EXPECT_EQ(parent_.notices[1].wParam, 2u);
    // For a right click on a tab the code is the tab's index; a click beside the tabs sends a
    // special code instead, as checked below.
    EXPECT_EQ(parent_.notices[1].code, 2);

    parent_.notices.clear();
    // The strip is 600 wide and its three short tabs end well before x = 590.
    Press(s.m_hWnd, ui::Point(590, 5), ui::test::Button::Right);
    ASSERT_EQ(parent_.notices.size(), 1u);
    EXPECT_EQ(parent_.notices[0].code, kTabRightClickOutside);

    parent_.notices.clear();
    DoubleClick(s.m_hWnd, TabPoint(0));
    ASSERT_FALSE(parent_.notices.empty());
    // Only the last notice is checked, since the double click may be preceded by that of an
    // ordinary click selecting tab 0.
    EXPECT_EQ(parent_.notices.back().code, kTabDoubleClicked);
    EXPECT_EQ(s.GetActiveTab(), 0);
}

TEST_F(CoolTabTest, ButtonsRunTheirPopup) {
    CTavCoolTab& s = Strip();
    s.AddMarketButtons(0x40);
    std::vector<int32_t> popups;
    // Replaces the popup by one that notes the button's kind, 0x40 or 64, and reports it as
    // handled, so no menu waits for input.
    s.buttonPopup = [&](CTavCoolTab&, CTavCoolTab::TavTCItem& b) {
        popups.push_back(b.kind);
        return true;
    };
    // The button was added after the strip was first drawn; it is drawn again before its rectangle
    // is used.
    s.Invalidate(false);
    Render();
    const ui::Point button = CentreOf(s.LeftButtons()[0]->rect);
    // A right click on a left button opens its popup twice: as a click, then as a right click.
    Press(s.m_hWnd, button, ui::test::Button::Right);
    EXPECT_EQ(popups, (std::vector<int32_t>{64, 64}));
    ASSERT_EQ(parent_.notices.size(), 2u);
    EXPECT_EQ(parent_.notices[0].code, kTabButtonClicked);
    EXPECT_EQ(parent_.notices[1].code, kTabButtonRightClicked);
}

TEST_F(CoolTabTest, TheSubEntriesButtonOpensTheChosenEntry) {
    CTavCoolTab& s = Strip();
    // The entries belong to this local node, which is passed by pointer and stays alive until the
    // end of the test.
    CTavCoolTab::TabItemData node;
    for (const char* text : {"现货", "延期"}) {
        auto child = std::make_unique<CTavCoolTab::TabItemData>();
        child->text = text;
        node.children.push_back(std::move(child));
    }
    ASSERT_EQ(s.InsertItem(kTabInsertButton, 0, "更多", 512, &node), 0);
    std::vector<std::string> offered;
    // The hook takes the place of showing the menu: it collects the texts offered and answers with
    // command 2 as the choice.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        ui::Menu* menu = ui::Menu::FromHandle(call.menu);
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            std::string text;
            menu->GetMenuString(ui::UINT(i), text, ui::MF_BYPOSITION);
            offered.push_back(text);
        }
        return ui::UINT(2);
    });
    // Without a table window to open the entry in, nothing more happens and nothing is told.
    EXPECT_FALSE(DefaultTabButtonPopup(s, *s.LeftButtons()[0]));
    EXPECT_EQ(offered, (std::vector<std::string>{"现货", "延期"}));
    // The hook is global and refers to the local list, so it has to be removed before the test
    // returns.
    ui::test::SetMenuTrackHook(nullptr);
}

TEST_F(CoolTabTest, PageRecordKeepsTheTabsThatAreNotCurrent) {
    struct Case {
        std::vector<std::string> tabs;
        int current;
        std::vector<std::string> stored;
    };
    // One lone tab is current and leaves nothing to store. Of three tabs with 二 current, 一 and 三
    // are stored in their order.
    const Case cases[] = {{{"一"}, 0, {}}, {{"一", "二", "三"}, 1, {"一", "三"}}};
    for (const Case& c : cases) {
        CTavCoolTab& s = Strip(kTabAtBottom, c.tabs);
        s.SetActiveTab(c.current);
        std::string bytes;
        {
            // The writing archive is closed and gone before the bytes are read back.
            base::Archive ar(&bytes);
            s.Serialize(ar);
            ar.Close();
        }
        base::Archive ar{std::string_view(bytes)};
        // Starting at 9, a value the record never writes here, keeps a read that did nothing from
        // passing as 0 or 1.
        uint8_t flag = 9;
        ar >> flag;
        EXPECT_EQ(flag, c.stored.empty() ? 0 : 1);
        // With flag 0 the test expects no count or texts and stops; with flag 1 come the count and
        // then, for each tab, its text and a byte that is 0.
        if (c.stored.empty()) continue;
        uint32_t count = 0;
        ar >> count;
        ASSERT_EQ(count, c.stored.size());
        for (const std::string& text : c.stored) {
            EXPECT_EQ(ar.ReadString(), text);
            uint8_t view = 9;
            ar >> view;
            EXPECT_EQ(view, 0);
        }
    }
}

TEST_F(CoolTabTest, TabsAreLaidOutFromTheLeftEdgeWithTheirGap) {
    // Without left buttons the first tab's rectangle begins at x = 5.
    EXPECT_EQ(Strip().GetItemPtr(0)->rect.left, 5);
    for (int gap : {6, 3}) {
        CTavCoolTab& s = Strip();
        s.AddMarketButtons(0x1 | 0x40);
        s.SetGap(gap);
        Render();
        const ui::Rect& a = s.GetItemPtr(0)->rect;
        const ui::Rect& b = s.GetItemPtr(1)->rect;
        // The first tab starts behind the left buttons, which it never covers; outlines touch
        // with gap 6 and leave 3 pixels with gap 3.
        EXPECT_GT(a.left - gap, s.LeftButtons().back()->rect.right + gap) << gap;
        // An outline reaches one gap beyond the rectangle on both sides. The rectangles are thus
        // 12 apart with gap 6, where the outlines touch, and 3 + 3 + 3 = 9 apart with gap 3.
        EXPECT_EQ((b.left - gap) - (a.right + gap), gap == 6 ? 0 : 3) << gap;
    }
    ui::Rect r;
    EXPECT_TRUE(strip_->GetStripRect(&r));
    const int preferred = strip_->GetPreferredSize().cy;
    // The strip is a fifth taller than its preferred size, in whole pixels: 24 would give 28.
    EXPECT_EQ(r.Height(), preferred + preferred / 5);
    CTavCoolTab empty;
    EXPECT_FALSE(empty.GetStripRect(&r));
    // The rectangle still held the previous strip's size, so this shows that a failed call empties
    // it.
    EXPECT_TRUE(r.IsRectEmpty());
}

TEST_F(CoolTabTest, ExtraButtonsActAsTheMouseGoesDown) {
    CTavCoolTab& s = Strip(kTabAtBottom | kTabDarkLook | kTabShowScrollLeft | kTabShowScrollRight |
                               kTabShowSettings,
                           {"上海黄金", "黄金延期", "白银延期", "国际金价", "铂金现货"});
    int dialogs = 0;
    // The comma expression counts the call and then returns false.
    s.tabSetDialog = [&dialogs](CTavCoolTab&, ui::UINT) { return ++dialogs, false; };
    // The extra buttons are child windows, found by their id. The point is relative to the button,
    // so it goes with the button's handle and not with the strip's.
    const auto centre = [](CTavCoolTab& strip, ui::UINT id) {
        ui::Window* button = strip.GetDlgItem(int(id));
        EXPECT_NE(button, nullptr) << id;
        ui::Rect r;
        button->GetClientRect(&r);
        return std::make_pair(button->m_hWnd, ui::Point(r.Width() / 2, r.Height() / 2));
    };
    struct Step {
        ui::UINT button;
        int firstVisible;
        int dialogs;
    };
    // Each press moves by one tab (never before the first or past the last) or opens one dialog.
    const Step steps[] = {{kTabScrollRightButton, 1, 0}, {kTabScrollRightButton, 2, 0},
                          {kTabScrollLeftButton, 1, 0},  {kTabScrollLeftButton, 0, 0},
                          {kTabScrollLeftButton, 0, 0},  {kTabSettingsButton, 0, 1}};
    // The steps build on one another: each expected first tab and dialog count includes the
    // presses before it.
    for (const Step& step : steps) {
        const auto [hwnd, point] = centre(s, step.button);
        Click(hwnd, point);
        EXPECT_EQ(s.GetFirstVisible(), step.firstVisible) << step.button;
        EXPECT_EQ(dialogs, step.dialogs) << step.button;
        // A mouse capture left behind would send later clicks to the wrong window.
        EXPECT_EQ(ui::GetCapture(), ui::HWND(0));
    }
    // Six presses on five tabs: the first visible one stops at index 4.
    for (int i = 0; i < 6; ++i) Click(centre(s, kTabScrollRightButton).first, centre(s, kTabScrollRightButton).second);
    EXPECT_EQ(s.GetFirstVisible(), 4);
    ui::test::SavePng(Render(), PicturePath("cool_tab_extra_buttons"));
    auto* settings = dynamic_cast<CExtButtonTab*>(s.GetDlgItem(int(kTabSettingsButton)));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->IsPageButton());
}

TEST_F(CoolTabTest, DarkAndLightLooks) {
    for (uint32_t style : {kTabAtBottom | kTabDarkLook, kTabAtBottom | kTabShowSettings}) {
        CTavCoolTab& s = Strip(style, {"上海黄金", "黄金延期", "白银延期", "国际金价"});
        s.AddMarketButtons(0x1 | 0x40 | 0x80);
        s.SetActiveTab(1);
        s.Invalidate(false);
        // The added buttons push the tabs to the right, so the strip is drawn before the mouse is
        // moved onto tab 2.
        Render();
        ui::test::MouseMove(s.m_hWnd, TabPoint(2));
        const ui::test::Image image = Render();
        ui::test::SavePng(image, PicturePath((style & kTabDarkLook) ? "cool_tab_dark" : "cool_tab_light"));
        // The current tab of the dark look is red, its neighbours the tab colour.
        const ui::Point current = TabPoint(1);
        // The pixel lies 2 to the left of the item rectangle, inside the outline but away from the
        // text, so it shows the background alone. A COLORREF keeps red in its low byte, which
        // makes 0x0000FF red.
        const ui::COLORREF pixel = ui::test::SurfacePixel(s.m_hWnd, s.GetItemPtr(1)->rect.left - 2, current.y);
        if (style & kTabDarkLook)
            EXPECT_EQ(pixel, ui::COLORREF(0x0000FF));
        else
            EXPECT_EQ(pixel, GetPublicData()->GetColor(kTabActiveBackColour));
    }
}

}  // namespace
}  // namespace pagestest
