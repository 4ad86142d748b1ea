/*
 * Saves a split page through its document, reads it back and compares encoded bytes, so the tests
 * notice any difference the encoder records. A fixture joins one page, one document and the shared
 * content source, and counts the message boxes and close requests the document causes. Each
 * document test builds the same two-pane page first, then drives opening, saving or closing. The
 * template table is tested apart, without a window.
 */
#include "pages/page_document.h"

#include <cstring>

#include "base/app_profile.h"
#include "pages/page_templates.h"
#include "pages_fixture.h"
#include "shell/process_values.h"
#include "ui/message_box.h"

namespace pagestest {
namespace {

class PageDocumentTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Answers each box with OK at once, so a test does not wait for a user and can count what
        // was shown.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return ui::IDOK;
        });
        page_ = TopPage();
        doc_ = std::make_unique<CQXDoc>();
        // The unique_ptr owns the document; closing it must not delete it a second time.
        doc_->m_bAutoDelete = false;
        doc_->SetPage(page_, &content_);
        doc_->SetCloseHandler([this] { ++closed_; });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        // The document holds a bare pointer to the page, so it goes before the base fixture is
        // torn down.
        doc_.reset();
        PagesTest::TearDown();
    }
    // The user's page: a report table beside a K-line.
    void BuildPage() {
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(page_->SplitPage(SplitKind::kColumns));
        StockSourceItem report;
        report.word = 130;
        ASSERT_TRUE(page_->GetFirstPane()->ShowTable(1, report, "CViewReport"));
        StockSourceItem chart;
        chart.word = 105;
        chart.code = CodeInfo(0x5100, "AG9999");
        ASSERT_TRUE(page_->GetSecondPane()->ShowChart(4, chart,
                                                      std::make_unique<TestRegion>("日K线", 6)));
    }
    std::string PagePath(const char* name) { return base::ProgramFolderNative() + "/" + name; }
    std::string Bytes(const std::string& path) {
        std::string bytes;
        base::ReadWholeFile(path, &bytes);
        return bytes;
    }

    CViewCutPage* page_ = nullptr;
    std::unique_ptr<CQXDoc> doc_;
    std::vector<std::string> boxes_;
    int closed_ = 0;
};

TEST(PageTemplates, EightInOrderBoundByTheLow16Bits) {
    const auto& order = PageTemplateOrder();
    EXPECT_EQ(order[0].pageId, kSplitViewPageId);
    EXPECT_STREQ(order[1].viewClass, "CViewQuote");
    EXPECT_EQ(order[7].pageId, kFinanceFigurePageId);
    ClearPageTemplates();
    // Made-up addresses serve as templates: they are only compared, never dereferenced.
    auto* a = reinterpret_cast<ui::DocTemplate*>(0x1000);
    auto* b = reinterpret_cast<ui::DocTemplate*>(0x2000);
    BindPageTemplate(kQuotePageId, a);
    EXPECT_EQ(FindPageTemplate(0xFFFF), a);
    // Only the low 16 bits count: 0x10000 + kReportPageId is filed under kReportPageId, where the
    // next line finds it.
    BindPageTemplate(0x10000 + kReportPageId, b);
    EXPECT_EQ(FindPageTemplate(kReportPageId), b);
    BindPageTemplate(kReportPageId, nullptr);  // ignored
    EXPECT_EQ(FindPageTemplate(kReportPageId), b);
    EXPECT_EQ(FindPageTemplate(kHtmlPageId), nullptr);
    // The table outlives the test, so the made-up pointers must not stay in it.
    ClearPageTemplates();
}

TEST_F(PageDocumentTest, SavedPageOpensIdenticalWithRequestSendingPaused) {
    BuildPage();
    const std::string path = PagePath("分析.qte");
    PageFileTarget target{path, false};
    ASSERT_TRUE(doc_->SaveToPageFile(&target, PageSaveMode::kExplicit)) << doc_->LastError();
    const std::string saved = Bytes(path);
    EXPECT_EQ(saved.substr(0, 4), std::string("\x01\x00\x02\x00", 4));
    // The file holds exactly the page's encoded node tree plus the document's placement.
    EXPECT_EQ(saved, EncodePageFile(*page_->ToNode(), doc_->GetPlacement()));

    pages_.clear();
    page_ = TopPage();
    CQXDoc again;
    again.m_bAutoDelete = false;
    again.SetPage(page_, &content_);
    // Opening must restore the sending state it found, not simply switch it on; the false round
    // proves that. It also loads over a page that is already filled.
    for (bool before : {true, false}) {
        shell::EnableRequestSending(before);
        ASSERT_TRUE(again.OnOpenDocument(path.c_str())) << again.LastError();
        EXPECT_EQ(shell::IsRequestSendingEnabled(), before);
    }
    // The last round left sending off for the whole process.
    shell::EnableRequestSending(true);
    EXPECT_EQ(EncodePageFile(*page_->ToNode(), again.GetPlacement()), saved);
    ASSERT_NE(page_->GetSecondPane(), nullptr);
    EXPECT_EQ(static_cast<TestRegion*>(page_->GetSecondPane()->GetRegion())->label, "日K线");
}

TEST_F(PageDocumentTest, ADamagedFileFailsSilentlyAndStaysWhereItIs) {
    BuildPage();
    const std::string before = EncodePageFile(*page_->ToNode());
    const std::string path = PagePath("坏.qte");
    // Three kinds of damage: a changed first byte, a file cut after 40 bytes, and a valid start
    // with almost nothing behind it. The explicit lengths keep the zero bytes in the strings.
    for (const std::string& bytes :
         {std::string("\x02\x00\x02\x00", 4) + before.substr(4), before.substr(0, 40),
          std::string("\x01\x00\x02\x00\x00\x00\x00\x00\x07\x00\x00\x00", 12)}) {
        ASSERT_TRUE(base::AtomicReplaceFile(path, bytes));
        EXPECT_FALSE(doc_->OnOpenDocument(path.c_str()));
        EXPECT_FALSE(doc_->LastError().empty());
        EXPECT_EQ(Bytes(path), bytes);
        // A failed open is all or nothing: no half-read pane may replace the user's page.
        EXPECT_EQ(EncodePageFile(*page_->ToNode()), before);  // the page as it was
        EXPECT_TRUE(shell::IsRequestSendingEnabled());
    }
    EXPECT_FALSE(doc_->OnOpenDocument(PagePath("none.qte").c_str()));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PageDocumentTest, SaveModesFollowTheEntryAndAFailedSaveKeepsThePageOpen) {
    BuildPage();
    const std::string path = PagePath("保护.qte");
    PageFileTarget locked{path, true};
    // The flag in the target blocks the save made on closing, while an explicit save of the same
    // target still writes.
    EXPECT_FALSE(doc_->SaveToPageFile(&locked, PageSaveMode::kOnClose));
    EXPECT_FALSE(base::File::Exists(path));
    EXPECT_FALSE(doc_->SaveToPageFile(nullptr, PageSaveMode::kExplicit));
    EXPECT_TRUE(doc_->SaveToPageFile(&locked, PageSaveMode::kExplicit));
    EXPECT_TRUE(base::File::Exists(path));

    // A save that cannot be written: the user is told, the page stays with its edits.
    PageFileTarget broken{PagePath("no/such/folder/x.qte"), false};
    doc_->SetModifiedFlag(true);
    EXPECT_FALSE(doc_->SaveToPageFile(&broken, PageSaveMode::kSaveAndClose));
    EXPECT_EQ(closed_, 0);
    // Exactly one box: the two refusals above were silent, and only the failed write is reported.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->GetPage(), page_);

    // A protected entry closes without a save.
    EXPECT_TRUE(doc_->SaveToPageFile(&locked, PageSaveMode::kSaveAndClose));
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(doc_->GetPage(), nullptr);
}

TEST_F(PageDocumentTest, ClosingWritesTheEntryBackUnlessItIsTheLastPage) {
    BuildPage();
    const std::string path = PagePath("关闭.qte");
    bool mayClose = false;
    int entrySaved = 0;
    // Captured by reference, so changing mayClose below changes the answer for the second close.
    doc_->SetCanClose([&] { return mayClose; });
    doc_->SetPageEntry([&] { return PageFileTarget{path, false}; }, [&] { ++entrySaved; });
    doc_->OnCloseDocument();  // the last page stays
    EXPECT_EQ(closed_, 0);
    EXPECT_FALSE(base::File::Exists(path));
    mayClose = true;
    doc_->OnCloseDocument();
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(entrySaved, 1);
    EXPECT_TRUE(base::File::Exists(path));
}

TEST_F(PageDocumentTest, SaveRemembersTheLastPageFile) {
    BuildPage();
    const std::string path = PagePath("最后.qte");
    doc_->SetPathName(path.c_str(), false);
    doc_->OnFileSave();
    EXPECT_TRUE(base::File::Exists(path));
    // Compared with the document's own path, which is the text the save records.
    EXPECT_EQ(GetApplicationProfile()->GetProfileString("System", "LastOpenDoc"),
              doc_->GetPathName());
}

}  // namespace
}  // namespace pagestest
