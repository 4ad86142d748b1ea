// The program's start with its pages: the eight templates, the report page as the first page
// with its quote table, opening pages by id and for an instrument (reusing what is open), and
// the open pages written at the end and brought back at the next start.
#include "pages/page_doc_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/app_profile.h"
#include "base/path.h"
#include "common/app_directory.h"

#include "common/stock_manager.h"
#include "frame/quote_service.h"
#include "grid/quote_table.h"
#include "pages/analysis_unit.h"
#include "pages/last_pages.h"
#include "pages/page_table_window.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/page_views.h"
#include "pages/pages_parts.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "program_pages_fixture.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/win_app.h"

namespace {

class PagesStartTest : public pagestest::ProgramPagesTest {
  protected:
    PagesStartTest() : ProgramPagesTest(false) {}
    CChildFrame* Frame(size_t i) {
        return i < main_->m_pageList.size() ? dynamic_cast<CChildFrame*>(main_->m_pageList[i])
                                            : nullptr;
    }
    static StockUserInfo Record(const char* code) {
        StockUserInfo record;
        record.codeInfo = CodeInfo(0x6101, code);
        return record;
    }
};

TEST_F(PagesStartTest, TheStartMakesTheEightTemplatesAndOpensTheReportPageWithItsTable) {
    Start();
    CQXDocManager* manager = GetPageDocManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetDocTemplateCount(), 8);
    ui::POSITION pos = manager->GetFirstDocTemplatePosition();
    for (const PageTemplateEntry& entry : PageTemplateOrder()) {
        auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(manager->GetNextDocTemplate(pos));
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->PageId(), entry.pageId);
        EXPECT_STREQ(tmpl->m_pViewClass->className, entry.viewClass);
        EXPECT_EQ(tmpl->m_nIDResource, kPageTemplateResource);
        EXPECT_EQ(FindPageTemplate(entry.pageId), tmpl);
    }
    // The first page: the report page, its quote table asking for the gold exchange.
    ASSERT_EQ(main_->m_pageList.size(), 1u);
    CChildFrame* first = Frame(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPageId(), kReportPageId);
    EXPECT_EQ(shell::GetActiveChildFrame(), first);
    CViewCutPage* page = first->GetPagePane();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHostedClass(), "CViewReport");
    EXPECT_EQ(page->GetPageParam().markets[0], kGoldExchangeMarket);
    ASSERT_NE(page->GetTable(), nullptr);
    EXPECT_NE(dynamic_cast<CQXGridTable*>(page->GetTable()->GetWindow()), nullptr);
    EXPECT_EQ(first->GetPageDocument()->GetTitle(), "无标题");
}

TEST_F(PagesStartTest, PagesOpenByIdAndForAnInstrumentReusingTheFramesThatShowThem) {
    Start();
    CChildFrame* report = Frame(0);
    ASSERT_NE(report, nullptr);
    // The open report page is found and reused; open false only finds.
    EXPECT_EQ(OpenPageFrame(kReportPageId, true, 0, nullptr, 0), report);
    EXPECT_EQ(OpenPageFrame(kReportPageId, false, 0, nullptr, 0), report);
    EXPECT_EQ(OpenPageFrame(kHtmlPageId, false, 0, nullptr, 0), nullptr);
    // An id no template is bound to falls back to the first template.
    CChildFrame* split = OpenPageFrame(12345, true, 0, nullptr, 0);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetPageId(), kSplitViewPageId);
    EXPECT_EQ(main_->m_pageList.size(), 2u);

    // An instrument's page: null at once without a code; the same code finds the same frame.
    StockUserInfo none = Record("");
    EXPECT_EQ(OpenStockPageFrame(&none, kQuotePageId, true, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(OpenStockPageFrame(nullptr, kQuotePageId, true, nullptr, nullptr, 0), nullptr);
    StockUserInfo gold = Record("AU9999");
    CChildFrame* quote = OpenStockPageFrame(&gold, kQuotePageId, true, nullptr, nullptr, 0);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->m_strStockCode, "AU9999");
    EXPECT_EQ(quote->GetPageId(), kQuotePageId);
    EXPECT_EQ(FindOrOpenStockPageFrame(&gold, kQuotePageId, true, 0, 0, 0), quote);
    EXPECT_EQ(main_->m_pageList.size(), 3u);

    // The technical-analysis page is reused only while it shows the index.
    quote->GetPageDocument()->SetTitle(kTechnicalAnalysisPageName);
    quote->SetTitle(kTechnicalAnalysisPageName);
    quote->m_strStockCode = "600000";
    CChildFrame* second = OpenPageFrame(kQuotePageId, true, 0, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, quote);
    EXPECT_EQ(main_->m_pageList.size(), 4u);

    // A table's Enter opens the instrument's page through the installed opener.
    StockUserInfo silver = Record("AG9999");
    ui::Window* opened = OpenStockPageFromTable(&silver, nullptr, nullptr, 13);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(dynamic_cast<CChildFrame*>(opened)->m_strStockCode, "AG9999");
}

TEST_F(PagesStartTest, TheOpenPagesAreWrittenAtTheEndAndComeBackAtTheNextStart) {
    Start();
    // The user cuts a second page and puts a quote table into its upper half, which like every
    // cell of a split-view page is an analysis unit.
    CChildFrame* own = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(own, nullptr);
    CViewCutPage* page = own->GetPagePane();
    ASSERT_TRUE(page->SplitPage(SplitKind::kRows));
    ui::Menu insert;
    ASSERT_TRUE(insert.CreatePopupMenu());
    BuildInsertContentMenu(&insert);
    ASSERT_NE(page->GetFirstPane()->GetAnalysisUnit(), nullptr);
    ASSERT_EQ(page->GetFirstPane()->GetAnalysisUnit()->OnUnitCommand(kInsertQuoteTableId, false), 1);
    int builtFirst = 0, builtSecond = 0;
    page->GetPaneSizes(&builtFirst, &builtSecond);
    shell::GetShellParts().SavePages();

    LastPages last = LoadLastPages(PageFileOptions{&GetPageContent()});
    ASSERT_EQ(last.pages.size(), 2u);
    EXPECT_EQ(last.active, 1);
    EXPECT_EQ(last.pages[0].pageId, kReportPageId);
    EXPECT_EQ(last.pages[1].pageId, kSplitViewPageId);

    // The next start: the same pages in the same templates, the cut page as it was built.
    Restart();
    ASSERT_EQ(main_->m_pageList.size(), 2u);
    EXPECT_EQ(Frame(0)->GetPageId(), kReportPageId);
    EXPECT_EQ(Frame(0)->GetPagePane()->GetHostedClass(), "CViewReport");
    ASSERT_EQ(Frame(1)->GetPageId(), kSplitViewPageId);
    // The page was rebuilt before the main frame grew to its size: the panes share the room as
    // they did (to the rounding of a pixel).
    CViewCutPage* back = Frame(1)->GetPagePane();
    ASSERT_EQ(back->GetSplitKind(), SplitKind::kRows);
    CQXAnalysisUnit* upper = back->GetFirstPane()->GetAnalysisUnit();
    ASSERT_NE(upper, nullptr);
    auto* table = dynamic_cast<CViewCutPage*>(upper->GetCurrentView());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetHostedClass(), FindInsertContentItem(kInsertQuoteTableId)->viewClass);
    ASSERT_NE(back->GetSecondPane()->GetAnalysisUnit(), nullptr);
    EXPECT_EQ(back->GetSecondPane()->GetAnalysisUnit()->ViewCount(), 0);
    int first = 0, second = 0;
    back->GetPaneSizes(&first, &second);
    EXPECT_NEAR(first, builtFirst, 1);
    EXPECT_NEAR(second, builtSecond, 1);
    EXPECT_EQ(shell::GetActiveChildFrame(), Frame(1));
}

TEST_F(PagesStartTest, TheLastOpenPageDoesNotCloseWhileTheProgramRuns) {
    Start();
    CChildFrame* report = Frame(0);
    ASSERT_NE(report, nullptr);
    const ui::HWND reportWindow = report->m_hWnd;
    report->SendMessage(ui::WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(ui::IsWindow(reportWindow));
    EXPECT_EQ(main_->m_pageList.size(), 1u);
    // With a second page either may close.
    CChildFrame* other = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(other, nullptr);
    const ui::HWND otherWindow = other->m_hWnd;
    other->SendMessage(ui::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(ui::IsWindow(otherWindow));
    ASSERT_EQ(main_->m_pageList.size(), 1u);
    EXPECT_EQ(Frame(0), report);
}

TEST_F(PagesStartTest, APlacementRecordOfAnotherLengthOrWithoutARectangleIsNotApplied) {
    Start();
    CChildFrame* frame = Frame(0);
    ASSERT_NE(frame, nullptr);
    main_->MDIRestore(frame);
    frame->MoveWindow(ui::Rect(10, 20, 310, 220));
    const PagePlacement saved = frame->GetPagePlacement();
    EXPECT_EQ(saved.length, PagePlacement::kLength);
    EXPECT_EQ(saved.right - saved.left, 300);
    frame->MoveWindow(ui::Rect(0, 0, 100, 100));
    PagePlacement foreign = saved;
    foreign.length = 40;
    PagePlacement empty = saved;
    empty.right = empty.left;
    for (const PagePlacement& bad : {foreign, empty}) {
        frame->ApplyPagePlacement(bad);
        EXPECT_EQ(frame->GetPagePlacement().right - frame->GetPagePlacement().left, 100);
    }
    frame->ApplyPagePlacement(saved);
    EXPECT_EQ(frame->GetPagePlacement().left, saved.left);
    EXPECT_EQ(frame->GetPagePlacement().right, saved.right);
}

}  // namespace

namespace pagestest {
namespace {

TEST_F(PagesStartTest, APagesCommandsReachThePaneTheUserClicked) {
    Start();
    CChildFrame* frame = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* page = frame->GetPagePane();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    CViewCutPage* right = page->GetSecondPane();
    right->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(20, 20));
    right->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(20, 20));
    // The index pages' command of a menu, as the frame gets it.
    frame->SendMessage(ui::WM_COMMAND, 28467, 0);
    EXPECT_EQ(right->GetPageParam().word, 18);
    EXPECT_EQ(page->GetFirstPane()->GetPageParam().word, 0);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PagesStartTest, InstrumentPagesAreFoundByTheirCodeAndTheIndexPageStandsIn) {
    Start();
    StockUserInfo gold = Record("AU9999");
    CChildFrame* quote = OpenStockPageFrame(&gold, kQuotePageId, true, nullptr, nullptr, 0);
    ASSERT_NE(quote, nullptr);
    // The new quote page opens on the instrument and files it under its tab.
    ASSERT_NE(quote->GetPageInfo(), nullptr);
    EXPECT_EQ(quote->GetPageInfo()->openCode, "AU9999");
    EXPECT_EQ(quote->GetPageInfo()->fixedTabTitle, "AU9999");
    EXPECT_EQ(OpenStockPageFrame(&gold, kQuotePageId, true, nullptr, nullptr, 0), quote);

    // Another code makes a page of its own; the same-code road finds each by its code and
    // leaves the instrument text alone.
    StockUserInfo silver = Record("AG9999");
    CChildFrame* second = OpenStockPageFrame(&silver, kQuotePageId, true, nullptr, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, quote);
    EXPECT_EQ(FindOrOpenStockPageFrame(&gold, kQuotePageId, true, 0, 0, 0), quote);
    const size_t pages = main_->m_pageList.size();

    // While a page shows the index, a code no page shows gets that page unchanged.
    quote->m_strStockCode = "000001";
    StockUserInfo other = Record("AUTD00");
    EXPECT_EQ(OpenStockPageFrame(&other, kQuotePageId, false, nullptr, nullptr, 0), quote);
    EXPECT_EQ(main_->m_pageList.size(), pages);
    EXPECT_EQ(quote->m_strStockCode, "AUTD00");
    // The same-code road does not take the index page for another code.
    quote->m_strStockCode = "000001";
    CChildFrame* third = FindOrOpenStockPageFrame(&other, kQuotePageId, true, 0, 0, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, quote);
    EXPECT_EQ(main_->m_pageList.size(), pages + 1);
}

TEST_F(PagesStartTest, APageTheUserNamedIsNotTakenForTheTemplatesPage) {
    Start();
    CChildFrame* own = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0), own);
    PageInfoItem entry;
    entry.name = "我的黄金";
    own->SetPageInfo(entry, false);
    CChildFrame* system = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system, own);
    // A system page's name, in any case, still counts as the template's page.
    entry.name = "综合分析";
    own->SetPageInfo(entry, false);
    system->SetPageInfo(entry, false);
    EXPECT_EQ(OpenPageFrame(kSplitViewPageId, false, 0, nullptr, 0), own);
}

TEST_F(PagesStartTest, APageFileFromOutsideOpensAsASplitViewPage) {
    Start();
    CChildFrame* own = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->GetPagePane()->SplitPage(SplitKind::kColumns));
    char folder[] = "/tmp/pages_open_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/外来页面.qte";
    const PageFileTarget target{path, false};
    ASSERT_TRUE(own->GetPageDocument()->SaveToPageFile(&target, PageSaveMode::kExplicit));

    CQXDocManager* manager = GetPageDocManager();
    ASSERT_NE(manager, nullptr);
    std::unique_ptr<base::AppProfile> profile =
        base::MakeIniProfile(base::WinPath(std::string(folder) + "/profile.ini"));
    SetApplicationProfile(profile.get());
    const std::string quoted = "\"" + path + "\"";
    ui::Document* doc = manager->OpenDocumentFile(quoted.c_str());
    ASSERT_NE(doc, nullptr);
    CChildFrame* opened = CQXMultiDocTemplate::FrameOf(doc);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, own);
    EXPECT_EQ(opened->GetPageId(), kSplitViewPageId);
    EXPECT_EQ(opened->GetPagePane()->GetSplitKind(), SplitKind::kColumns);
    EXPECT_EQ(GetApplicationProfile()->GetProfileString("System", "LastOpenDoc", ""), path);
    // A file that is not there opens nothing.
    EXPECT_EQ(manager->OpenDocumentFile((std::string(folder) + "/无.qte").c_str()), nullptr);

    // The page-file dialog offers the page files and all files; the templates give no filter.
    std::string ext;
    const std::string filter = PageFileDialogFilter(*manager, nullptr, &ext);
    const std::string expected = std::string("页面文件 (*.qte)") + '\0' + "*.qte" + '\0' +
                                 "所有文件 (*.*)" + '\0' + "*.*" + '\0';
    EXPECT_EQ(filter, expected);
    EXPECT_EQ(ext, "qte");
    SetApplicationProfile(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PagesStartTest, APageOpenedFromItsEntryTakesTheTabNameWhenItsBlockHasNone) {
    Start();
    CChildFrame* frame = OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    CViewCutPage* unit = frame->GetPagePane();
    std::string many;
    for (int i = 0; i < 16; ++i) many += "黄金";
    struct Case {
        std::string named, tab, expected;
    } cases[] = {
        {"", "黄金T+D", "黄金T+D"},
        // Cut to the block's 32 bytes without splitting a character.
        {"", "A" + many, ("A" + many).substr(0, 31)},
        {"白银", "黄金T+D", "白银"},
    };
    for (const Case& c : cases) {
        StockSourceItem source = unit->GetPageParam();
        std::memset(source.name, 0, sizeof(source.name));
        std::memcpy(source.name, c.named.data(), c.named.size());
        unit->ApplyPageParam(source);
        PageInfoItem entry;
        entry.fixedTabTitle = c.tab;
        NameUnitFromEntry(frame, entry);
        EXPECT_EQ(std::string(unit->GetPageParam().name,
                              strnlen(unit->GetPageParam().name, sizeof(source.name))),
                  c.expected)
            << c.tab;
    }
}

}  // namespace
}  // namespace pagestest
