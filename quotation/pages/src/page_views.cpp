/*
 * Hosts a cut page inside a view and ties it to the document, the child frame and the command
 * routing. Creation builds the page, hands it to the document, then links it to the frame through
 * a host and a page view; destruction undoes these links before the page's window goes. Commands
 * and focus go to the cut page that the host names as active. The derived views differ in the
 * content they put on a new, empty page.
 */
#include "pages/page_views.h"

#include <cstring>

#include "common/ui/print_preview_window.h"
#include "frame/child_frame.h"
#include "pages/finance_page.h"
#include "pages/html_page.h"
#include "pages/table_window.h"
#include "pages/frame_page_host.h"
#include "pages/page_document.h"
#include "pages/page_table_window.h"
#include "pages/quote_page_view.h"
#include "shell/main_frame.h"
#include "ui/message_map.h"

namespace {

// The id of a page's top cut page inside its view.
constexpr ui::UINT kTopCutPageId = 0xE900;

// Registered at the first message, never while the program loads: the suite's own messages
// are registered first, in their order.
const ui::UINT& PrintDoneMessageId() {
    // The static is set on the first call, so later calls return the same id without registering
    // again.
    static const ui::UINT id = GetPrintDoneMessage();
    return id;
}

constexpr ui::UINT kFinanceFiguresCommand = 30648;

}  // namespace

BEGIN_MESSAGE_MAP(CQXBaseView, ui::View)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_COMMAND(ui::ID_FILE_PRINT, OnFilePrintCommand)
ON_COMMAND(ui::ID_FILE_PRINT_PREVIEW, OnFilePrintPreviewCommand)
ON_REGISTERED_MESSAGE(PrintDoneMessageId(), OnPrintMessage)
ON_COMMAND(kFinanceFiguresCommand, OnFinanceFigures)
ON_UPDATE_COMMAND_UI(kFinanceFiguresCommand, OnUpdateFinanceFigures)
END_MESSAGE_MAP()

CQXBaseView::CQXBaseView() = default;
// The page goes before the host it may still ask.
CQXBaseView::~CQXBaseView() { page_.reset(); }

CQXDoc* CQXBaseView::PageDocument() const { return dynamic_cast<CQXDoc*>(GetDocument()); }

int CQXBaseView::OnCreate(ui::CREATESTRUCT* cs) {
    // A result of -1 from here makes the creation of the view's window fail.
    if (ui::View::OnCreate(cs) == -1) return -1;
    page_ = std::make_unique<CViewCutPage>(&GetPageContent());
    // The role is set before the page's window is created.
    page_->SetPageRole(Role());
    ui::Rect rect;
    GetClientRect(&rect);
    if (!page_->CreatePage(this, rect, kTopCutPageId)) return -1;
    // The detail and report-analysis pages stand under their caption bar from the start.
    page_->GetSuperTitle();
    // Every leaf of a split-view page is an analysis unit.
    if (PageId() == kSplitViewPageId) page_->SetUnitLeaves(true);
    if (CQXDoc* doc = PageDocument()) {
        doc->SetPage(page_.get(), &GetPageContent());
        // The last page stays open while the program runs.
        doc->SetCanClose([] {
            shell::CMainFrame* main = shell::GetMainFrame();
            // Shutdown is the exception: with no main frame, or one that is closing, even the only
            // page may close. Otherwise one listed page refuses and two allow it.
            return !main || main->m_bClosing || main->m_pageList.size() > 1;
        });
    }
    // Under a parent frame of another type there is no host and no frame view, which is why the
    // handlers below test host_ before they use it.
    frame_ = dynamic_cast<CQXChildFrame*>(GetParentFrame());
    if (frame_) {
        host_ = std::make_unique<FramePageHost>(frame_);
        // The host and the frame view are owned by this view, while the frame receives a bare
        // pointer to the frame view that OnDestroy must take back.
        frameView_ = std::make_unique<CutPageFrameView>(frame_, page_.get(), host_.get());
        page_->SetHost(host_.get());
        frame_->AddPageView(frameView_.get());
        frame_->SetActivePageView(frameView_.get());
        if (PageId() == kSplitPageKind) frame_->SetPageKind(kSplitPageKind);
    }
    return 0;
}

bool CQXBaseView::OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) {
    if (page_ && host_) {
        // The active cut page has the first chance at a command; what it does not handle goes on
        // to the ordinary route of the view.
        CViewCutPage* active = host_->GetActiveCutPage(page_.get());
        if (active && active->m_hWnd && active->OnCmdMsg(id, code, extra, info)) return true;
    }
    return ui::View::OnCmdMsg(id, code, extra, info);
}

void CQXBaseView::OnInitialUpdate() {
    ui::View::OnInitialUpdate();
    CQXDoc* doc = PageDocument();
    // Default content is only for a page that is still an empty leaf and whose document has no
    // file path, so a page opened from a file is left as it is.
    if (page_ && page_->IsEmptyLeaf() && (!doc || doc->GetPathName().empty())) ShowNewPage(*page_);
    if (page_ && Role() == PageRole::kReport) page_->UpdateFrameTitle();
}

void CQXBaseView::OnSize(ui::UINT type, int cx, int cy) {
    ui::View::OnSize(type, cx, cy);
    if (page_ && page_->m_hWnd) page_->MoveWindow(0, 0, cx, cy, true);
}

void CQXBaseView::OnSetFocus(ui::Window* old) {
    ui::View::OnSetFocus(old);
    // Without a host the top page itself takes the focus. The finance commands below differ:
    // without a host they have no active page.
    CViewCutPage* active = page_ && host_ ? host_->GetActiveCutPage(page_.get()) : page_.get();
    if (active && active->m_hWnd) active->FocusContent();
}

void CQXBaseView::OnDestroy() {
    // The frame must drop its pointer before frameView_ is reset, or it would hold a view that no
    // longer exists.
    if (frame_ && frameView_) frame_->RemovePageView(frameView_.get());
    if (page_) page_->SetHost(nullptr);
    frameView_.reset();
    // The document is cleared only if it still points at this page; one that has been given
    // another page keeps it.
    if (CQXDoc* doc = PageDocument(); doc && doc->GetPage() == page_.get())
        doc->SetPage(nullptr, nullptr);
    if (page_ && page_->m_hWnd) page_->DestroyWindow();
    ui::View::OnDestroy();
}

void CQXBaseView::OnFinanceFigures() {
    // Opening needs both an active cut page and a frame, because the frame supplies the current
    // stock.
    CViewCutPage* active = page_ && host_ ? host_->GetActiveCutPage(page_.get()) : nullptr;
    if (active && frame_) OpenFinanceFigures(active, frame_->GetCurrentStock());
}

void CQXBaseView::OnUpdateFinanceFigures(ui::CmdUI* cmd) {
    CViewCutPage* active = page_ && host_ ? host_->GetActiveCutPage(page_.get()) : nullptr;
    cmd->Enable(CanOpenFinanceFigures(active));
}

void CViewReport::ShowNewPage(CViewCutPage& page) {
    const StockSourceItem source = MarketListSource(kGoldExchangeMarket);
    page.ShowTable(uint32_t(source.word), source, "CViewReport");
}

void CViewDetail::ShowNewPage(CViewCutPage& page) {
    StockSourceItem source;
    source.word = kTableTradeDetail;
    page.ShowTable(uint32_t(source.word), source, "CViewDetail");
}

void CQXGraphicFinanceView::ShowNewPage(CViewCutPage& page) {
    // Starts from the page's present parameters and replaces only the word, so the instrument
    // already set there is kept.
    StockSourceItem source = page.GetPageParam();
    source.word = kFinancePageKind;
    page.ShowTable(uint32_t(source.word), source, kFinanceViewClass);
}

void CQXHtmlView::ShowNewPage(CViewCutPage& page) {
    page.ShowTable(0, StockSourceItem(), kHtmlViewClass);
}

const base::RuntimeClass* PageViewClass(const char* name) {
    // The match is exact and case-sensitive, so the names in PageTemplateOrder must equal the
    // class names. A null or unknown name gives null.
    for (const base::RuntimeClass* cls :
         {CQXSplitViewBase::StaticClass(), CViewQuote::StaticClass(), CViewMulti::StaticClass(),
          CViewReport::StaticClass(), CQXHtmlView::StaticClass(), CViewDetail::StaticClass(),
          CViewReportAnalysis::StaticClass(), CQXGraphicFinanceView::StaticClass()})
        if (name && std::strcmp(cls->className, name) == 0) return cls;
    return nullptr;
}
