/*
 * Tests the shell's page helpers through a real main frame in the headless window layer: sending a
 * title or a key to the active page, showing or hiding a window only on a change, and updating and
 * copying menus. Every test starts from the application that AppTest has running, whose main frame
 * is the parent of the page and the target of the menu updates. A page opened here stays in the
 * fixture, since its window must go before the application does and its object must outlive both.
 * The menu test takes one source menu through the update and then the copy, so the grey states set
 * first are found again in the copy.
 */
#include "shell/page_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/menu_base.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/process_values.h"
#include "shell_fixture.h"
#include "ui/doc_view.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/messages.h"

namespace {

// A page view that notes the keys it gets.
class KeyView : public ui::View {
  public:
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> keys;
    void OnDraw(ui::DC*) override {}
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // Noting a key does not use it up: the base class still handles it and supplies the
        // result.
        if (m == ui::WM_KEYDOWN) keys.emplace_back(w, l);
        return ui::View::WindowProc(m, w, l);
    }
};

class PageServicesTest : public shelltest::AppTest {
  protected:
    void TearDown() override {
        if (page_) {
            // The record of the last page frame is process-wide, so the page is taken out while
            // its address is still valid. Otherwise a later test could find a dead frame there.
            shell::ForgetConstructedPageFrame(page_.get());
            if (page_->IsWindow()) page_->DestroyWindow();
        }
        // The base tear-down destroys the remaining windows, pumps messages and releases the
        // application. The page object is released only after that, so nothing in those steps can
        // meet a freed page.
        AppTest::TearDown();
        page_.reset();
    }
    ui::MDIChildWnd* OpenPage(const std::string& title) {
        page_ = std::make_unique<ui::MDIChildWnd>();
        // page_ owns the frame, so the frame must not delete itself along with its window;
        // page_.reset() would then free it a second time.
        page_->m_bDeleteOnDestroy = false;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(page_->CreateChild(title.c_str(), ui::kFrameDefaultStyle, nullptr, frame));
        page_->SetTitle(title);
        page_->ShowWindow(ui::SW_SHOW);
        frame->MDIActivate(page_.get());
        Pump();
        return page_.get();
    }

    std::unique_ptr<ui::MDIChildWnd> page_;
};

TEST_F(PageServicesTest, TheActivePagesTitleAndKeysReachItsPage) {
    // With no page open there is nothing to retitle and nobody to take the key, so the results are
    // false and 0.
    EXPECT_FALSE(shell::UpdateActivePageTitle("KDJ", true));
    EXPECT_EQ(shell::ForwardKeyToActivePage(ui::WM_KEYDOWN, ui::VK_NEXT, 1), 0);

    ui::MDIChildWnd* page = OpenPage("技术分析-MACD");
    EXPECT_EQ(shell::ForwardKeyToActivePage(ui::WM_KEYDOWN, ui::VK_NEXT, 1), 0)
        << "a page without a view takes no key";
    auto* made = new KeyView;  // the view deletes itself with its window
    KeyView& view = *made;
    ASSERT_TRUE(view.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 200, 100), page,
                            ui::AFX_IDW_PANE_FIRST));
    page->SetActiveView(&view);
    EXPECT_EQ(shell::ForwardKeyToActivePage(ui::WM_KEYDOWN, ui::VK_NEXT, 1), 1);
    ASSERT_EQ(view.keys.size(), 1u);
    EXPECT_EQ(view.keys[0], (std::pair<ui::WPARAM, ui::LPARAM>{ui::VK_NEXT, 1}));
    EXPECT_EQ(ui::GetFocus(), view.GetSafeHwnd());

    // The texts run one after another on the same page, so each step starts from the title the
    // last one left. KDJ replaces MACD, the empty text removes the dash as well, and RSI-6 brings
    // the dash back and keeps its own.
    for (const auto& [text, title] : std::vector<std::pair<std::string, std::string>>{
             {"KDJ", "技术分析-KDJ"}, {"", "技术分析"}, {"RSI-6", "技术分析-RSI-6"}}) {
        EXPECT_TRUE(shell::UpdateActivePageTitle(text, true));
        EXPECT_EQ(page->GetTitle(), title) << text;
    }
}

TEST_F(PageServicesTest, AWindowIsShownOrHiddenOnlyWhenItMustChange) {
    EXPECT_FALSE(shell::ShowWindowIfNeeded(nullptr, ui::SW_SHOW));
    ui::Window w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", ui::WS_POPUP, 0, 0, 50, 50, 0, 0));
    // Each step relies on the one before. The window is created without WS_VISIBLE, so the first
    // hide changes nothing, the first show does, the second show does not and the last hide does
    // again.
    struct Step {
        int command;
        bool changes, visibleAfter;
    } steps[] = {{ui::SW_HIDE, false, false}, {ui::SW_SHOW, true, true}, {ui::SW_SHOW, false, true},
                 {ui::SW_HIDE, true, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(shell::ShowWindowIfNeeded(&w, s.command), s.changes) << s.command;
        EXPECT_EQ(w.IsWindowVisible(), s.visibleAfter) << s.command;
    }
    w.DestroyWindow();
}

TEST_F(PageServicesTest, MenuItemsTakeTheFramesStatesAndCopyWithTheirSubMenus) {
    // The frame handles the trading command; the other item has no handler anywhere.
    constexpr ui::UINT kNoHandler = 40999;
    CTavMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    CTavMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    // The captions decide what the copy without futures keeps: 黄金期货 and 期货交易 contain 期货 and are
    // left out, 无处理 and 交易委托 stay. The ids do not decide, as each of the two ids stands on one
    // kept and one dropped item.
    sub.AppendMenu(ui::MF_STRING, kNoHandler, "黄金期货");
    sub.AppendMenu(ui::MF_STRING, shell::kCmdTradeClient, "交易委托");
    source.AppendMenu(ui::MF_STRING, kNoHandler, "无处理");
    source.AppendMenu(ui::MF_SEPARATOR, 0, "");
    source.AppendMenu(ui::MF_STRING, shell::kCmdTradeClient, "期货交易");
    // Detach takes the handle out of the local object, so the sub-menu now belongs to the item at
    // position 3 of the source.
    ui::AppendMenu(source.m_hMenu, ui::MF_POPUP, std::uintptr_t(sub.Detach()), "更多");

    shell::UpdateMenuCommandUI(&source, frame, false);
    EXPECT_TRUE(ui::GetMenuState(source.m_hMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED);
    EXPECT_FALSE(ui::GetMenuState(source.m_hMenu, 2, ui::MF_BYPOSITION) & ui::MF_GRAYED);
    const ui::HMENU subMenu = ui::GetSubMenu(source.m_hMenu, 3);
    EXPECT_FALSE(ui::GetMenuState(subMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED)
        << "sub-menus wait for the recursive update";
    shell::UpdateMenuCommandUI(&source, frame, true);
    EXPECT_TRUE(ui::GetMenuState(subMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED);

    // Holds a Menu object for each sub-menu that a copy makes; the copied menu refers to it by
    // handle.
    std::vector<std::unique_ptr<ui::Menu>> created;
    ui::Menu target;
    ASSERT_TRUE(target.CreatePopupMenu());
    EXPECT_EQ(shell::CopyMenuItems(&created, &target, nullptr, 0, true), 0);
    EXPECT_EQ(shell::CopyMenuItems(&created, nullptr, &source, 0, true), 0);

    // From the program's own menu without futures: the futures items stay out, at every level.
    EXPECT_EQ(shell::CopyMenuItems(&created, &target, &source, shell::kCopyMenuEmptiesList, false), 1);
    // Four source entries less 期货交易 leave three: the plain item, the separator and the sub-menu,
    // which moves from position 3 to 2. It also shows that the two calls with a null menu added
    // nothing.
    ASSERT_EQ(ui::GetMenuItemCount(target.m_hMenu), 3);
    EXPECT_EQ(ui::GetMenuString(target.m_hMenu, 0, ui::MF_BYPOSITION), "无处理");
    EXPECT_TRUE(ui::GetMenuState(target.m_hMenu, 0, ui::MF_BYPOSITION) & ui::MF_GRAYED);
    EXPECT_TRUE(ui::GetMenuState(target.m_hMenu, 1, ui::MF_BYPOSITION) & ui::MF_SEPARATOR);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(ui::GetSubMenu(target.m_hMenu, 2), created[0]->m_hMenu);
    ASSERT_EQ(ui::GetMenuItemCount(created[0]->m_hMenu), 1);
    EXPECT_EQ(ui::GetMenuItemID(created[0]->m_hMenu, 0), int(shell::kCmdTradeClient));

    // With futures, into a fresh menu; the list of made menus is emptied first.
    ui::Menu all;
    ASSERT_TRUE(all.CreatePopupMenu());
    EXPECT_EQ(shell::CopyMenuItems(&created, &all, &source, shell::kCopyMenuEmptiesList, true), 1);
    EXPECT_EQ(ui::GetMenuItemCount(all.m_hMenu), 4);
    // One and not two: the sub-menu of the first copy was dropped from the list before this copy
    // added its own.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(ui::GetMenuItemCount(created[0]->m_hMenu), 2);

    // A plain menu is copied whole whatever the flag says.
    ui::Menu plain, copy;
    ASSERT_TRUE(plain.CreatePopupMenu() && copy.CreatePopupMenu());
    plain.AppendMenu(ui::MF_STRING, 1, "期货");
    EXPECT_EQ(shell::CopyMenuItems(&created, &copy, &plain, 0, false), 1);
    EXPECT_EQ(ui::GetMenuItemCount(copy.m_hMenu), 1);
    EXPECT_EQ(created.size(), 1u) << "mode 0 keeps the list";
}

}  // namespace
