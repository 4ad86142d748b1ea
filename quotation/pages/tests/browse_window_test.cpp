/*
 * Checks the browser host window: which navigations it passes to its page, what data goes with
 * them, and what a refusal does. The first navigation of the process goes through without asking,
 * and that state is static, shared by all hosts, so the fixture resets it before each test. The
 * first test calls OnBeforeNavigate2 directly; the second drives the real browser with two local
 * files.
 */
#include "pages/browse_window.h"

#include <gtest/gtest.h>

#include "base/file.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

// Without the reset in SetUp, the outcome of a test would depend on which tests navigated before
// it.
class BrowseWindowTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        CQXBrowseWnd::ResetFirstNavigationForTest();
    }
    // A host whose page records what reaches it and lets through what `allow` says.
    std::unique_ptr<CQXBrowseWnd> MakeHost(std::vector<BrowseNavigation>* seen, bool allow = true) {
        auto host = std::make_unique<CQXBrowseWnd>();
        EXPECT_TRUE(host->Create(Host(), ui::Rect(0, 0, 300, 200), 7));
        // The callback keeps the pointer to the caller's list, so the list has to outlive the
        // host; the tests declare it first for that reason.
        host->navigate = [seen, allow](const BrowseNavigation& n) {
            seen->push_back(n);
            return allow;
        };
        return host;
    }
};

TEST_F(BrowseWindowTest, TheFirstNavigationOfTheProcessReachesNoPageAndEveryLaterOneDoes) {
    std::vector<BrowseNavigation> first, second;
    auto one = MakeHost(&first);
    auto two = MakeHost(&second);
    BrowseNavigation start;
    start.url = "SelfMenu\\webmenu.htm";
    EXPECT_TRUE(one->OnBeforeNavigate2(start));
    EXPECT_TRUE(first.empty());
    // The address is remembered even for the navigation the page was not asked about.
    EXPECT_EQ(CQXBrowseWnd::LastNavigatedUrl(), "SelfMenu\\webmenu.htm");
    // A second page's start is a later navigation; posted bytes arrive as they were.
    BrowseNavigation form;
    form.url = "SelfMenu\\form.htm";
    // The length is given because the text holds a zero byte: three bytes, the zero, two more and
    // 0xFF make 7. Built from the bare literal, the string would end after a=1.
    form.postData = std::string("a=1\0b=\xFF", 7);
    form.headers = "Content-Type: application/x-www-form-urlencoded";
    form.flags = 0x40;
    // The same address as before now reaches the page, since what counts is the order in the
    // process, not the host or the address.
    EXPECT_TRUE(two->OnBeforeNavigate2(start));
    EXPECT_TRUE(two->OnBeforeNavigate2(form));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].postData, form.postData);
    EXPECT_EQ(second[1].headers, form.headers);
    EXPECT_EQ(second[1].flags, 0x40u);
    EXPECT_TRUE(second[0].postData.empty());
    EXPECT_EQ(CQXBrowseWnd::LastNavigatedUrl(), "SelfMenu\\form.htm");
}

TEST_F(BrowseWindowTest, ThePageDecidesAndACancelledPageIsNotShown) {
    const std::string dir = GetAppSubDirectory(kSubDirSelfMenu);
    base::MakePath(dir);
    base::AtomicReplaceFile(dir + "one.htm", "<html><body>一</body></html>");
    base::AtomicReplaceFile(dir + "two.htm", "<html><body>二</body></html>");
    std::vector<BrowseNavigation> seen;
    // This page refuses whatever it is asked, so one.htm can load only because the first
    // navigation skips the question.
    auto host = MakeHost(&seen, false);
    ui::HtmlView* browser = host->GetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->Navigate(dir + "one.htm"));  // the first: not asked
    ui::test::PumpUntilIdle(100);
    EXPECT_FALSE(browser->Navigate(dir + "two.htm"));
    ui::test::PumpUntilIdle(100);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].url.find("two.htm"), std::string::npos);
    // The refused address was seen by the page, yet the browser still stands on the earlier
    // document.
    EXPECT_NE(browser->GetLocationUrl().find("one.htm"), std::string::npos);
    // The browser follows the host's size.
    host->MoveWindow(ui::Rect(0, 0, 200, 120), true);
    ui::Rect r;
    browser->GetClientRect(&r);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.Height(), 120);
}

}  // namespace
}  // namespace pagestest
