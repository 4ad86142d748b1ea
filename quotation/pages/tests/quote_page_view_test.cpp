// The quote page in the program: its strip follows the page kind of each new request, sits
// along the page's bottom under the charts, and its tabs run their commands in the page.
#include "pages/quote_page_view.h"

#include "pages/page_template.h"

#include "pages_fixture.h"
#include "program_pages_fixture.h"
#include "ui/message_box.h"

namespace {

using QuotePageViewTest = pagestest::ProgramPagesTest;

TEST_F(QuotePageViewTest, TheStripFollowsThePageKindAndSitsUnderTheCharts) {
    CChildFrame* frame = OpenPageFrame(kQuotePageId, true, 0, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CViewQuote*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    CViewCutPage* page = view->GetCutPage();
    ASSERT_NE(page, nullptr);
    Pump();

    // The trend kind shows its menu's tabs along the bottom; the page keeps the rest.
    page->ShowStockPage(Kind(96, 0x6101), false);
    Pump();
    CTavCoolTab* strip = view->GetTabStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->IsWindowVisible());
    EXPECT_EQ(strip->GetItemCount(), 3);
    EXPECT_TRUE(page->TestViewStyle(kViewStyleTabStrip));
    ui::Rect client, pageRect, stripRect;
    view->GetClientRect(&client);
    page->GetWindowRect(&pageRect);
    strip->GetWindowRect(&stripRect);
    view->ScreenToClient(&pageRect);
    view->ScreenToClient(&stripRect);
    EXPECT_GT(stripRect.Height(), 0);
    EXPECT_EQ(pageRect.bottom, stripRect.top);
    EXPECT_EQ(stripRect.bottom, client.bottom);
    EXPECT_EQ(stripRect.Width(), client.Width());
    ui::test::SavePng(ui::test::RenderWindow(view->m_hWnd), pagestest::PicturePath("quote_page_trend_strip"));

    // The same kind again for the same market keeps its tabs; another market refills them.
    const int fills = view->Strips().FillCount();
    page->ShowStockPage(Kind(96, 0x6101), false);
    EXPECT_EQ(view->Strips().FillCount(), fills);
    page->ShowStockPage(Kind(96, 0x6102), false);
    EXPECT_EQ(view->Strips().FillCount(), fills + 1);

    // A kind without a strip hides it and gives the page the whole view.
    page->ShowStockPage(Kind(80, 0x6101), false);
    Pump();
    EXPECT_FALSE(strip->IsWindowVisible());
    EXPECT_FALSE(page->TestViewStyle(kViewStyleTabStrip));
    page->GetWindowRect(&pageRect);
    view->ScreenToClient(&pageRect);
    EXPECT_EQ(pageRect.Height(), client.Height());
}

TEST_F(QuotePageViewTest, ATabRunsItsCommandInThePage) {
    CChildFrame* frame = OpenPageFrame(kQuotePageId, true, 0, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CViewQuote*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->GetCutPage()->ShowStockPage(Kind(116, 0x6101), false);
    CTavCoolTab* strip = view->GetTabStrip();
    ASSERT_NE(strip, nullptr);
    // Tab 0 opens the trend page of the instrument's market, made on its first use.
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    TabNotifyRecord click{kTabClicked, strip};
    EXPECT_EQ(view->SendMessage(TabChangeMessage(), 0, ui::PackPtr(&click)), 1);
    ui::test::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_NE(FindOpenPageFrame("黄金分时"), nullptr);
    // A notice that is not a click, or of no tab, is not taken.
    TabNotifyRecord hover{kTabHovered, strip};
    EXPECT_EQ(view->SendMessage(TabChangeMessage(), 0, ui::PackPtr(&hover)), 0);
    EXPECT_EQ(view->SendMessage(TabChangeMessage(), 99, ui::PackPtr(&click)), 0);
}

}  // namespace
