/*
 * Drives an HTML page that shows a browser and turns special links into program commands. The URL
 * parsers are checked on bare strings first. The window tests then build a page on the fixture's
 * host window, with a probe window as the active frame that records the commands and characters
 * the page passes on. Whether a link is examined depends on a process-wide mark for the first
 * navigation, so the setup resets it. Pages written to the SelfMenu folder feed the start-page and
 * arrow-key tests, which run the message queue before they look at the browser.
 */
#include "pages/html_page.h"

#include "base/file.h"
#include "base/path.h"
#include "pages_fixture.h"
#include "ui/message_queue.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// The keyword is looked for after a separator and without regard to case, and the answer is
// whatever follows it: "a,kx" with "K" and ',' gives "x". An empty keyword gives the text after
// the separator, "c" for "a/b?c". A missing keyword and a keyword with nothing behind it both give
// an empty string, so callers cannot tell the two apart.
TEST(HtmlPageLinks, CommandKeywordsOfLinks) {
    EXPECT_EQ(GetUrlCommand("x/TavExpressCommand42", "TavExpressCommand", '-'), "42");
    EXPECT_EQ(GetUrlCommand("x?TavExpressCommand", "TavExpressCommand", '-'), "");
    EXPECT_EQ(GetUrlCommand("a/b?c", "", '-'), "c");
    EXPECT_EQ(GetUrlCommand("abc", "k", '-'), "");
    EXPECT_EQ(GetUrlCommand("a,kx", "K", ','), "x");
    // The query command is the name between '?' and '=', returned without the '='. It counts only
    // when an '&' part follows, so the same address without "&a=1" gives an empty string.
    EXPECT_EQ(GetQueryCommand("page.htm?TavHttpConnectCommand=&a=1"), "TavHttpConnectCommand");
    EXPECT_EQ(GetQueryCommand("page.htm?TavHttpConnectCommand="), "");
    EXPECT_EQ(GetQueryCommand("page.htm&&x"), "");
    EXPECT_EQ(GetQueryCommand(""), "");
}

// The page frame that hears the page's commands and characters.
class FrameProbe : public ui::Window {
  public:
    std::vector<std::pair<ui::UINT, ui::WPARAM>> heard;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // The message is recorded and still handed to the base class, so the window behaves as it
        // would without the probe.
        if (message == ui::WM_COMMAND || message == ui::WM_CHAR) heard.emplace_back(message, wParam);
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

class HtmlPageTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The frame is a child of the host window, so the base setup has to run first.
        ASSERT_TRUE(frame_.Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), Host(), 5));
        // The mark for the first navigation outlives a test. Without the reset, whether the first
        // link of a test is examined would depend on which tests ran before it.
        ResetFirstNavigationForTest();
    }
    void TearDown() override {
        // The page goes first because its activeFrame callback returns the address of frame_. The
        // frame goes before the base teardown because it is a child of the host.
        page_.reset();
        frame_.DestroyWindow();
        PagesTest::TearDown();
    }
    // Builds the page and keeps it in page_ until TearDown; a second call would destroy the page
    // returned by the first. The creation is checked with EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    CQXHtmlPage& Page() {
        page_ = std::make_unique<CQXHtmlPage>();
        page_->activeFrame = [this]() -> ui::Window* { return &frame_; };
        EXPECT_TRUE(page_->Create(Host(), ui::Rect(0, 0, 480, 240), 9));
        return *page_;
    }
    FrameProbe frame_;
    std::unique_ptr<CQXHtmlPage> page_;
};

TEST_F(HtmlPageTest, CommandLinksAreCancelledAfterTheFirstNavigation) {
    CQXHtmlPage& page = Page();
    // The first navigation of the process is not examined.
    BrowseNavigation first;
    // This address has the form that the table below expects to be refused, so letting it pass
    // shows that the first navigation skips the check.
    first.url = "page.htm?TavDownIndexCommandX&y";
    EXPECT_TRUE(page.GetBrowseWindow()->OnBeforeNavigate2(first));
    struct Case {
        const char* url;
        bool allowed;
    };
    // The commands differ in what they need. The connect command is taken with an empty value but
    // needs the '&' part, the TavAddUsrCommand link needs a value such as 9, and TavExpressCommand
    // needs text behind the keyword. The lower-case entry shows that case does not matter, and a
    // plain query passes.
    const Case cases[] = {
        {"page.htm?TavHttpConnectCommand=&a=1", false}, {"page.htm?TavHttpConnectCommand=", true},
        {"page.htm?TavAddUsrCommand=&a=1", true},       {"page.htm?TavAddUsrCommand=9&a=1", false},
        {"x/TavExpressCommand42", false},               {"x?TavExpressCommand", true},
        {"page.htm?tavdownindexcommandX&y", false},     {"page.htm?a=1&b=2", true},
    };
    for (const Case& c : cases) EXPECT_EQ(page.AllowNavigation(c.url), c.allowed) << c.url;
    // Four links of the table are refused, yet the frame hears one message: of these, just the
    // connect link becomes a WM_COMMAND to the frame.
    ASSERT_EQ(frame_.heard.size(), 1u);
    EXPECT_EQ(frame_.heard[0], std::make_pair(ui::UINT(ui::WM_COMMAND), ui::WPARAM(kHttpConnectCommand)));
}

TEST_F(HtmlPageTest, TheStartPageAndTypedCharacters) {
    // The folder has to exist before the menu file can be written into it.
    base::MakePath(GetAppSubDirectory(kSubDirSelfMenu));
    base::AtomicReplaceFile(GetAppSubDirectory(kSubDirSelfMenu) + "webmenu.htm",
                        "<html><body><h2>主菜单</h2><a href=\"a.htm?TavHttpConnectCommand=&x=1\">连接</a>"
                        "<a href=\"https://example.com/\">网站</a></body></html>");
    EXPECT_EQ(StartPageUrl(), GetAppSubDirectory(kSubDirSelfMenu) + "webmenu.htm");
    CQXHtmlPage& page = Page();
    ASSERT_TRUE(page.ShowStartPage());
    ui::test::PumpUntilIdle(300);
    EXPECT_NE(page.GetBrowser()->GetPlainText().find("主菜单"), std::string::npos);

    std::vector<std::string> opened;
    // The callback takes the place of the system's browser: it notes the address and reports
    // success, so nothing is opened outside the test.
    page.GetBrowser()->openExternal = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    EXPECT_TRUE(page.GetBrowser()->Navigate("https://example.com/"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/"}));
    // Loading the start page has already used up the unexamined first navigation, so this link is
    // checked and refused.
    EXPECT_FALSE(page.GetBrowser()->Navigate("a.htm?TavHttpConnectCommand=&x=1"));

    // Digits go to the page frame (its keyboard wizard); Enter stays with the page.
    EXPECT_TRUE(page.HandleKey(ui::WM_CHAR, '6'));
    EXPECT_FALSE(page.HandleKey(ui::WM_CHAR, 13));
    EXPECT_TRUE(page.HandleKey(ui::WM_RBUTTONDOWN, 0));
    // The last recorded message is still '6' although Enter and a right click came after it. This
    // proves that Enter was not passed on as a character and that the right click was swallowed by
    // the page.
    EXPECT_EQ(frame_.heard.back(), std::make_pair(ui::UINT(ui::WM_CHAR), ui::WPARAM('6')));

    // A start address of the profile wins.
    GetApplicationProfile()->WriteProfileString("首页超文本", "首页超文本", "SelfMenu\\home.htm");
    // The profile's text comes back as written, without the folder in front that the default
    // address has.
    EXPECT_EQ(StartPageUrl(), "SelfMenu\\home.htm");
}

// The page's cell, which makes its page view the frame's active view when it hears a click.
class ActivationProbe : public ui::Window {
  public:
    int heard = 0;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        // Counts the activation questions that reach the cell. Zero at the end means that the page
        // answered them itself.
        if (message == ui::WM_MOUSEACTIVATE) ++heard;
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

TEST_F(HtmlPageTest, AClickInTheBrowserDoesNotActivateThePageView) {
    ActivationProbe cell;
    ASSERT_TRUE(cell.Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 480, 240), Host(), 6));
    // The page is built here and not through Page() because its parent must be the probing cell
    // instead of the host.
    CQXHtmlPage page;
    page.activeFrame = [this]() -> ui::Window* { return &frame_; };
    ASSERT_TRUE(page.Create(&cell, ui::Rect(0, 0, 480, 240), 9));
    // The message carries the hit-test code in the low word and the mouse message in the high
    // word, while wParam names the top-level window.
    const ui::LPARAM click = ui::MAKELPARAM(ui::HTCLIENT, ui::WM_LBUTTONDOWN);
    const ui::WPARAM top = ui::WPARAM(Host()->m_hWnd);
    // The page answers 0 without the default handling, which would pass the question on to the
    // parent cell.
    EXPECT_EQ(page.SendMessage(ui::WM_MOUSEACTIVATE, top, click), 0);
    // The browser's own windows ask the page first; their top-level window still activates.
    ui::HWND browser = ui::GetWindow(page.m_hWnd, ui::GW_CHILD);
    ASSERT_NE(browser, ui::HWND(0));
    // The browser's default handling asks its parent, the page. An answer of 0 does not settle the
    // matter, so the browser goes on to its own result, MA_ACTIVATE.
    EXPECT_EQ(ui::SendMessage(browser, ui::WM_MOUSEACTIVATE, top, click), ui::MA_ACTIVATE);
    EXPECT_EQ(cell.heard, 0);
    page.DestroyWindow();
    cell.DestroyWindow();
}

TEST_F(HtmlPageTest, ArrowKeysMoveBetweenTheLinks) {
    const std::string dir = GetAppSubDirectory(kSubDirSelfMenu);
    base::MakePath(dir);
    for (const char* name : {"one", "two", "three"})
        base::AtomicReplaceFile(dir + name + ".htm", std::string("<html><body>") + name + "</body></html>");
    base::AtomicReplaceFile(dir + "webmenu.htm",
                            "<html><body><a href=\"one.htm\">一</a> <a href=\"two.htm\">二</a> "
                            "<a href=\"three.htm\">三</a></body></html>");
    CQXHtmlPage& page = Page();
    ASSERT_TRUE(page.ShowStartPage());
    ui::test::PumpUntilIdle(300);
    ui::HtmlView* browser = page.GetBrowser();
    // Reloads the start page so that each run begins with no link chosen, sends the arrows through
    // the page's key handling, and then gives Enter straight to the browser, which follows the
    // chosen link.
    auto follow = [&](std::initializer_list<ui::WPARAM> keys) {
        ASSERT_TRUE(page.ShowStartPage());
        ui::test::PumpUntilIdle(100);
        for (ui::WPARAM key : keys) EXPECT_TRUE(page.HandleKey(ui::WM_KEYDOWN, key));
        browser->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
        ui::test::PumpUntilIdle(100);
    };
    // The first Down lands on the first link and Right moves on to the second, so Enter opens
    // two.htm.
    follow({ui::VK_DOWN, ui::VK_RIGHT});
    EXPECT_NE(browser->GetLocationUrl().find("two.htm"), std::string::npos) << browser->GetLocationUrl();
    // Three times Down reaches the third link, Up returns to the second and Left to the first, so
    // Enter opens one.htm.
    follow({ui::VK_DOWN, ui::VK_DOWN, ui::VK_DOWN, ui::VK_UP, ui::VK_LEFT});
    EXPECT_NE(browser->GetLocationUrl().find("one.htm"), std::string::npos) << browser->GetLocationUrl();
    // The Shift key is released again.
    EXPECT_EQ(ui::GetKeyState(ui::VK_SHIFT) & 0x8000, 0);
}

}  // namespace
}  // namespace pagestest
