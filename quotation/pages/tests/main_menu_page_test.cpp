// The keyboard wizard's "0" opens the main menu: the HTML page titled "主菜单" with the keys in
// its browser.
#include <gtest/gtest.h>

#include "pages/cut_page.h"
#include "pages/frame_page_host.h"
#include "pages/html_page.h"
#include "pages/page_document.h"
#include "program_pages_fixture.h"
#include "ui/input.h"

namespace {

using MainMenuPageTest = pagestest::ProgramPagesTest;

// Opens the main menu through the page host and then walks from the active frame to its document,
// pane, table and HTML page, since the host returns no page to look at.
TEST_F(MainMenuPageTest, TheMainMenuPageIsTitledAndItsBrowserTakesTheKeys) {
    FramePageHost host(nullptr);
    ASSERT_TRUE(host.OpenMainMenuPage());
    Pump();
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetPageDocument(), nullptr);
    EXPECT_EQ(frame->GetPageDocument()->GetTitle(), kMainMenuTitle);
    // A missing pane or table becomes a null page, so the check below reports it instead of the
    // test crashing.
    PageTable* table = frame->GetPagePane() ? frame->GetPagePane()->GetTable() : nullptr;
    auto* html = table ? dynamic_cast<CQXHtmlPage*>(table->GetWindow()) : nullptr;
    ASSERT_NE(html, nullptr);
    ASSERT_NE(html->GetBrowser(), nullptr);
    // The focus may sit on the browser's own window or on a window inside it; both mean that it
    // gets the keys.
    const ui::HWND focus = ui::GetFocus();
    EXPECT_TRUE(focus == html->GetBrowser()->m_hWnd || ui::IsChild(html->GetBrowser()->m_hWnd, focus));
}

}  // namespace
