/*
 * Gives a page's child frame access to its document, page pane and page id, and opens documents so
 * that each new frame joins the main frame. Most lookups start from the frame's active view and
 * use dynamic casts, so a view, document or template of another type gives null or a default.
 * Window placement goes both ways between the window system's structure and a PagePlacement record
 * that can be saved. The template's open call lets the base class make document, view and frame
 * first, and only then registers the page and starts the connection.
 */
#include "pages/page_template.h"

#include "frame/quote_service.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/page_doc_manager.h"
#include "pages/page_templates.h"
#include "shell/main_frame.h"
#include "ui/message_map.h"

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;

CQXDoc* CChildFrame::GetPageDocument() {
    ui::View* view = GetActiveView();
    if (!view) {
        // Before the initial update the frame has no active view yet: its first child view.
        for (ui::HWND child = ui::GetWindow(m_hWnd, ui::GW_CHILD); child && !view;
             child = ui::GetWindow(child, ui::GW_HWNDNEXT))
            view = dynamic_cast<ui::View*>(ui::Window::FromHandlePermanent(child));
    }
    return view ? dynamic_cast<CQXDoc*>(view->GetDocument()) : nullptr;
}

CViewCutPage* CChildFrame::GetPagePane() {
    CQXDoc* doc = GetPageDocument();
    return doc ? doc->GetPage() : nullptr;
}

// Prefers the cut page of the active page view, but only once that page has a window. Otherwise it
// falls back to the document's top page, which may be null.
ui::Window* CChildFrame::GetActiveUnitWnd() {
    if (auto* view = dynamic_cast<CutPageFrameView*>(GetActivePageView()))
        if (CViewCutPage* page = view->GetPage(); page && page->m_hWnd) return page;
    return GetPagePane();
}

std::optional<bool> CChildFrame::PageEntryAutoScale() const {
    // No entry is not the same as an entry with scaling switched off: the first gives nullopt, the
    // second false.
    if (!pageInfo_) return std::nullopt;
    return pageInfo_->autoScale != 0;
}

ui::UINT CChildFrame::PageMenuId() const { return pageInfo_ ? ui::UINT(pageInfo_->menuId) : 0; }

CQXChildFrame* CChildFrame::OpenStockFrame(StockUserInfo* stock) {
    return FindOrOpenStockPageFrame(stock, -1, true, 0, 0, 0);
}

PagePlacement CChildFrame::GetPagePlacement() {
    PagePlacement placement;
    ui::WINDOWPLACEMENT wp;
    // Without a window, or when the system call fails, the caller gets the record with its default
    // values.
    if (!m_hWnd || !GetWindowPlacement(&wp)) return placement;
    placement.flags = wp.flags;
    placement.showCommand = wp.showCmd;
    placement.minX = wp.ptMinPosition.x;
    placement.minY = wp.ptMinPosition.y;
    placement.maxX = wp.ptMaxPosition.x;
    placement.maxY = wp.ptMaxPosition.y;
    placement.left = wp.rcNormalPosition.left;
    placement.top = wp.rcNormalPosition.top;
    placement.right = wp.rcNormalPosition.right;
    placement.bottom = wp.rcNormalPosition.bottom;
    return placement;
}

void CChildFrame::ApplyPagePlacement(const PagePlacement& placement) {
    // A record of another length, or an empty rectangle, is no placement of this layer.
    if (!m_hWnd || placement.length != PagePlacement::kLength ||
        placement.right <= placement.left || placement.bottom <= placement.top)
        return;
    ui::WINDOWPLACEMENT wp;
    wp.flags = placement.flags;
    wp.showCmd = placement.showCommand;
    wp.ptMinPosition = ui::Point(placement.minX, placement.minY);
    wp.ptMaxPosition = ui::Point(placement.maxX, placement.maxY);
    wp.rcNormalPosition = ui::Rect(placement.left, placement.top, placement.right, placement.bottom);
    SetWindowPlacement(&wp);
}

// Asks the active view only, without the search through child windows that GetPageDocument makes.
// Until a view is active, or when the template is of another type, the answer is therefore
// kSplitViewPageId.
int CChildFrame::GetPageId() const {
    ui::View* view = GetActiveView();
    ui::Document* doc = view ? view->GetDocument() : nullptr;
    auto* tmpl = doc ? dynamic_cast<CQXMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    return tmpl ? tmpl->PageId() : kSplitViewPageId;
}

CQXMultiDocTemplate::CQXMultiDocTemplate(ui::UINT resource, int pageId,
                                         const base::RuntimeClass* viewClass)
    : ui::MultiDocTemplate(resource, CPellumDoc::StaticClass(), CChildFrame::StaticClass(),
                           viewClass),
      pageId_(pageId) {}

// Goes through the document's first view, so a document without views has no frame here.
CChildFrame* CQXMultiDocTemplate::FrameOf(ui::Document* doc) {
    if (!doc || doc->GetViews().empty()) return nullptr;
    return dynamic_cast<CChildFrame*>(doc->GetViews().front()->GetParentFrame());
}

ui::Document* CQXMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    ui::Document* doc = ui::MultiDocTemplate::OpenDocumentFile(path, makeVisible);
    CChildFrame* frame = FrameOf(doc);
    // This also covers a failed open: FrameOf turns a null document into a null frame, and the
    // null document is passed on.
    if (!frame) return doc;
    if (shell::CMainFrame* main = shell::GetMainFrame()) {
        // Pages fill the main frame; the tab bar switches between them.
        if (makeVisible) main->MDIMaximize(frame);
        main->AddPage(frame);
        main->UpdatePageTab(frame, frame->m_strStockCode, doc->GetTitle());
    }
    // Runs with or without a main frame, and for pages opened invisibly too.
    StartConnectionOnce(frame);
    return doc;
}
