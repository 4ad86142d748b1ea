#include "pages/page_doc_manager.h"

#include <exception>
#include <string>

#include "common/code_info.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "frame/quote_service.h"
#include "pages/cut_page.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "shell/main_frame.h"
#include "ui/message_box.h"
#include "ui/win_app.h"

namespace {

constexpr const char* kRunLogModule = "Pellum";
constexpr const char* kIndexCode = "000001";

bool IsLive(const ui::Window* w) { return w && w->m_hWnd && ui::IsWindow(w->m_hWnd); }

std::string Code6(const std::string& code) { return code.substr(0, 6); }

std::string RecordCode(const StockUserInfo* record) {
    return record ? Code6(record->codeInfo.GetCode()) : std::string();
}

void Activate(CChildFrame* frame) {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !IsLive(frame)) return;
    if (main->MDIGetActive() != frame) main->MDIActivate(frame);
}

// Whether a frame of the template's documents may show the page again: any page but the
// technical-analysis page, which is reused only while it shows the index or an index page.
bool MayReuse(CChildFrame* frame) {
    if (frame->GetTitle() != kTechnicalAnalysisPageName) return true;
    if (Code6(frame->m_strStockCode) == kIndexCode) return true;
    CViewCutPage* page = frame->GetPagePane();
    const int32_t kind = page ? page->GetPageParam().word : 0;
    return kind >= 16 && kind <= 36;
}

}  // namespace

CQXDocManager* GetPageDocManager() {
    ui::WinApp* app = ui::GetApp();
    return app ? dynamic_cast<CQXDocManager*>(app->m_pDocManager.get()) : nullptr;
}

CQXMultiDocTemplate* CQXDocManager::FirstTemplate() const {
    return m_templateList.empty() ? nullptr
                                  : dynamic_cast<CQXMultiDocTemplate*>(m_templateList.front().get());
}

void CQXDocManager::OnFileNew() {
    if (m_templateList.empty()) {
        ui::AppMessageBox("建立空文档失败。");
        return;
    }
    if (shell::CMainFrame* main = shell::GetMainFrame(); main && main->RestoreLastPages()) return;
    // The start command (of the report range) opens the report page.
    const ui::UINT command = kStartPageCommand;
    if (CChildFrame* frame = OpenPageFrame(kReportPageId, true, 0, &command, 0))
        StartConnectionOnce(frame);
}

CChildFrame* CQXDocManager::OpenNewPage(CQXMultiDocTemplate* tmpl) {
    if (!tmpl) return nullptr;
    return CQXMultiDocTemplate::FrameOf(tmpl->OpenDocumentFile(nullptr, true));
}

CChildFrame* CQXDocManager::OpenPage(int pageId, bool open, const StockSourceItem* request,
                                     const ui::UINT* command) {
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(pageId));
    if (!tmpl) {
        tmpl = FirstTemplate();
        return tmpl ? FindOrOpenPageFrame(tmpl, pageId, open, request, command) : nullptr;
    }
    CChildFrame* frame = FindOrOpenPageFrame(tmpl, pageId, open, request, command);
    if (!frame && open) frame = OpenNewPage(tmpl);
    return frame;
}

CChildFrame* CQXDocManager::FindOrOpenPageFrame(CQXMultiDocTemplate* tmpl, int pageId, bool open,
                                                const StockSourceItem* request,
                                                const ui::UINT* command) {
    bool seen = false;
    for (ui::Document* doc : tmpl->GetDocuments()) {
        CChildFrame* frame = CQXMultiDocTemplate::FrameOf(doc);
        if (!IsLive(frame)) continue;
        seen = true;
        if (!MayReuse(frame)) continue;
        if (open) Activate(frame);
        return frame;
    }
    if (seen) return OpenNewPage(tmpl);
    if (!open) return nullptr;
    CChildFrame* frame = OpenNewPage(tmpl);
    if (pageId == kQuotePageId && frame) {
        // The quote page shows the command's content for the instrument; a request alone shows
        // its intraday trend.
        ui::UINT shown = command ? *command : request ? kIntradayTrendCommand : 0;
        frame->ShowStockInPage(shown ? &shown : nullptr, request);
        if (shell::CMainFrame* main = shell::GetMainFrame(); main && IsLive(frame)) main->MDIMaximize(frame);
        frame->OnUpdateFrameTitle(true);
    }
    return frame;
}

CChildFrame* CQXDocManager::FindOrOpenStockFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record,
                                                 int pageId, bool open,
                                                 const StockSourceItem* request,
                                                 const ui::UINT* command) {
    const std::string code = RecordCode(record);
    bool seen = false;
    CChildFrame* indexFrame = nullptr;
    for (ui::Document* doc : tmpl->GetDocuments()) {
        CChildFrame* frame = CQXMultiDocTemplate::FrameOf(doc);
        if (!IsLive(frame)) continue;
        seen = true;
        const std::string shown = Code6(frame->m_strStockCode);
        if (shown == code) {
            if (open) {
                frame->m_strStockCode = code;
                Activate(frame);
            }
            return frame;
        }
        if (shown == kIndexCode && !indexFrame) indexFrame = frame;
    }
    if (seen && indexFrame) return indexFrame;
    return FindOrOpenPageFrame(tmpl, pageId, open || seen, request, command);
}

CChildFrame* CQXDocManager::OpenStockPage(StockUserInfo* record, int pageId, bool open,
                                          const StockSourceItem* request, const ui::UINT* command) {
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(pageId));
    if (!tmpl) tmpl = FirstTemplate();
    if (!tmpl) return nullptr;
    CChildFrame* frame = FindOrOpenStockFrame(tmpl, record, pageId, open, request, command);
    if (frame) frame->m_strStockCode = RecordCode(record);
    return frame;
}

// ---- the application's wrappers: null for a frame without a live window, and no exception
// leaves a page opening.

CChildFrame* OpenPageFrame(int pageId, bool open, int, const ui::UINT* command, int) {
    CQXDocManager* manager = GetPageDocManager();
    if (!manager) return nullptr;
    try {
        CChildFrame* frame = manager->OpenPage(pageId, open, nullptr, command);
        return IsLive(frame) ? frame : nullptr;
    } catch (const std::exception& e) {
        AppendErrorReport(kRunLogModule, "page_doc_manager.cpp", __LINE__, e.what());
        return nullptr;
    }
}

CChildFrame* OpenStockPageFrame(StockUserInfo* record, int pageId, bool open,
                                const StockSourceItem* request, const ui::UINT* command, int) {
    if (RecordCode(record).empty()) return nullptr;
    CQXDocManager* manager = GetPageDocManager();
    if (!manager) return nullptr;
    try {
        CChildFrame* frame = manager->OpenStockPage(record, pageId, open, request, command);
        return IsLive(frame) ? frame : nullptr;
    } catch (const std::exception& e) {
        AppendErrorReport(kRunLogModule, "page_doc_manager.cpp", __LINE__, e.what());
        return nullptr;
    }
}

CChildFrame* FindOrOpenStockPageFrame(StockUserInfo* record, int pageId, bool open, int, int, int) {
    return OpenStockPageFrame(record, pageId, open, nullptr, nullptr, 0);
}
