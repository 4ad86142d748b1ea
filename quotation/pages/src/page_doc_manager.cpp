/*
 * Finds an open page frame to show again or opens a new one, by page id or by instrument code, and
 * also handles the program's start page, opening files and the file dialog. The free functions at
 * the end go through OpenGuarded to the manager's methods, which pick a template and walk its
 * documents for a live frame that fits. Frames holding a user's own page are passed over in that
 * walk. Instruments are matched on the first six characters of their code, kept in each frame's
 * m_strStockCode, which the open and find paths read and update.
 */
#include "pages/page_doc_manager.h"

#include <exception>
#include <string>

#include "common/code_info.h"
#include "common/run_log.h"
#include "common/ui/file_pickers.h"
#include "common/stock_manager.h"
#include "frame/quote_service.h"
#include "pages/cut_page.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/system_pages.h"
#include "shell/main_frame.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/win_app.h"

namespace {

constexpr const char* kRunLogModule = "Pellum";
// Compared with codes already cut by Code6, so it must stay six characters long.
constexpr const char* kIndexCode = "000001";
constexpr size_t kMaxPagePath = 260;

// Checks the pointer, then the handle, then the system's view of the handle, so a frame whose
// window is already destroyed counts as gone.
bool IsLive(const ui::Window* w) { return w && w->m_hWnd && ui::IsWindow(w->m_hWnd); }

// A code shorter than six characters comes back whole, and an empty one stays empty.
std::string Code6(const std::string& code) { return code.substr(0, 6); }

// An empty result stands for both a null record and a record without a code; the stock wrappers at
// the end refuse either.
std::string RecordCode(const StockUserInfo* record) {
    return record ? Code6(record->codeInfo.GetCode()) : std::string();
}

void Activate(CChildFrame* frame) {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !IsLive(frame)) return;
    // A frame that is already active is left alone, which avoids a needless activation.
    if (main->MDIGetActive() != frame) main->MDIActivate(frame);
}

// Whether a frame of the template's documents may show the page again: any page but the
// technical-analysis page, which is reused only while it shows the index or an index page.
bool MayReuse(CChildFrame* frame) {
    const PageInfoItem* entry = frame->GetPageInfo();
    // The title stands in when the frame has no entry or an unnamed one.
    const std::string name = entry && !entry->name.empty() ? entry->name : frame->GetTitle();
    if (name != kTechnicalAnalysisPageName) return true;
    if (Code6(frame->m_strStockCode) == kIndexCode) return true;
    CViewCutPage* page = frame->GetPagePane();
    const int32_t kind = page ? page->GetPageParam().word : 0;
    // Both ends are included: a kind of 16 or 36 allows reuse, 15 or 37 does not. A frame without
    // a pane counts as 0 and is therefore refused.
    return kind >= 16 && kind <= 36;
}

// Only frames of the program's own pages are found again by id or instrument; a page the user
// named and saved is opened by its name. A frame without an entry shows its template's page.
bool ShowsSystemPage(CChildFrame* frame) {
    const PageInfoItem* entry = frame->GetPageInfo();
    return !entry || entry->name.empty() || IsSystemPageName(entry->name);
}

// A new frame of the quote page shows the command's content for the request, a request alone
// its intraday trend; the frame keeps the main frame's maximised state.
void ShowNewQuotePage(CChildFrame* frame, const StockSourceItem* request, const ui::UINT* command) {
    // An explicit command wins over the request. With neither, shown is 0 and a null command is
    // passed on, so no particular content is asked for.
    ui::UINT shown = command ? *command : request ? kIntradayTrendCommand : 0;
    frame->ShowStockInPage(shown ? &shown : nullptr, request);
    // Showing the content may leave the frame without a window, so it is checked again before its
    // style is read.
    if (!IsLive(frame)) return;
    shell::CMainFrame* main = shell::GetMainFrame();
    // Either the zoomed state or the maximise style is enough, and the main frame does the
    // maximising; otherwise the frame is shown at normal size.
    if (main && (frame->IsZoomed() || (frame->GetStyle() & ui::WS_MAXIMIZE)))
        main->MDIMaximize(frame);
    else
        frame->ShowWindow(ui::SW_SHOWNORMAL);
    frame->OnUpdateFrameTitle(true);
}

}  // namespace

CQXDocManager* GetPageDocManager() {
    ui::WinApp* app = ui::GetApp();
    // Null when there is no application object or its manager is of another type, so callers must
    // check.
    return app ? dynamic_cast<CQXDocManager*>(app->m_pDocManager.get()) : nullptr;
}

CQXMultiDocTemplate* CQXDocManager::FirstTemplate() const {
    return m_templateList.empty() ? nullptr
                                  : dynamic_cast<CQXMultiDocTemplate*>(m_templateList.front().get());
}

// Restoring the last pages comes first; the report page opens only when nothing was restored. The
// connection is started here only if that page yielded a live frame.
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

ui::Document* CQXDocManager::OpenDocumentFile(const char* path) {
    std::string file = path ? path : "";
    // The path is remembered as it was given, before it is shortened or its quotes are removed.
    CQXDoc::RememberLastOpenDoc(file);
    if (file.size() > kMaxPagePath) file.resize(kMaxPagePath);
    // A path from a command line may come quoted.
    if (!file.empty() && file[0] == '"') file.erase(0, 1);
    // Cuts at the last remaining quote, dropping whatever follows it. For example, "C:\a.qte" /x
    // loses its leading quote above, then everything from the closing one, leaving C:\a.qte.
    if (const size_t q = file.rfind('"'); q != std::string::npos) file.resize(q);
    if (file.empty()) return nullptr;
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(kSplitViewPageId));
    // A file that is missing or not readable opens nothing, without a message.
    return tmpl ? tmpl->OpenDocumentFile(ui::FullDocumentPath(file).c_str(), true, nullptr)
                : nullptr;
}

std::string PageFileDialogFilter(ui::DocManager& manager, ui::DocTemplate* only,
                                 std::string* defaultExt) {
    // The file dialog expects name and pattern pairs, each ended by a null character, with one
    // more null closing the list. The string's own terminator supplies that last one, so the
    // filter must be handed over through c_str and never rebuilt from a plain C string, which
    // would stop at the first null.
    std::string filter;
    auto add = [&](const std::string& name, const std::string& pattern) {
        filter += name;
        filter += '\0';
        filter += pattern;
        filter += '\0';
    };
    auto addTemplate = [&](ui::DocTemplate* t) {
        std::string name, ext;
        // A template lacking a filter name or an extension is left out, as an empty half would
        // shift the pairs that follow.
        if (!t->GetDocString(name, ui::DocTemplate::filterName) || name.empty() ||
            !t->GetDocString(ext, ui::DocTemplate::filterExt) || ext.empty()) {
            return;
        }
        // The extension must bring its own dot: ".qte" becomes "*.qte".
        add(name, "*" + ext);
    };
    if (only) {
        addTemplate(only);
    } else {
        // GetNextDocTemplate moves pos forward on each call, and a null template ends the walk.
        ui::POSITION pos = manager.GetFirstDocTemplatePosition();
        while (ui::DocTemplate* t = manager.GetNextDocTemplate(pos)) addTemplate(t);
    }
    add("页面文件 (*.qte)", "*.qte");
    add("所有文件 (*.*)", "*.*");
    if (defaultExt) *defaultExt = "qte";
    return filter;
}

bool CQXDocManager::DoPromptFileName(std::string& fileName, ui::UINT nIDSTitle,
                                     std::uint32_t lFlags, bool bOpenFileDialog,
                                     ui::DocTemplate* pTemplate) {
    std::string ext;
    const std::string filter = PageFileDialogFilter(*this, pTemplate, &ext);
    CTavFileDialogBase dlg(bOpenFileDialog, ext.c_str(), fileName.c_str(),
                           ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT | lFlags);
    const std::string title = ui::FrameString(nIDSTitle);
    // The dialog structure keeps bare pointers, so filter and title have to stay alive and
    // unchanged until DoModal returns.
    dlg.m_ofn.lpstrFilter = filter.c_str();
    // Filter numbering starts at 1, so this selects the first pair, a template's own when one was
    // added.
    dlg.m_ofn.nFilterIndex = 1;
    if (!title.empty()) dlg.m_ofn.lpstrTitle = title.c_str();
    // Cancelling leaves fileName as the caller passed it.
    if (dlg.DoModal() != ui::IDOK) return false;
    fileName = dlg.GetPathName();
    return !fileName.empty();
}

CChildFrame* CQXDocManager::OpenNewPage(CQXMultiDocTemplate* tmpl) {
    if (!tmpl) return nullptr;
    // A null path asks the template for a new document instead of a file; FrameOf then gives the
    // frame that shows it.
    return CQXMultiDocTemplate::FrameOf(tmpl->OpenDocumentFile(nullptr, true));
}

CChildFrame* CQXDocManager::OpenPage(int pageId, bool open, const StockSourceItem* request,
                                     const ui::UINT* command) {
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(pageId));
    if (!tmpl) {
        // An id without a page template falls back to the first template, while the original
        // pageId is still passed down.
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
        // Set before the reuse tests, so it records that the template has a live frame at all, not
        // that one was suitable.
        seen = true;
        if (!ShowsSystemPage(frame) || !MayReuse(frame)) continue;
        if (open) Activate(frame);
        return frame;
    }
    // Live frames exist but none may be reused, so another page is opened beside them, whatever
    // open says. The open flag decides only when no live frame was seen.
    if (seen) return OpenNewPage(tmpl);
    if (!open) return nullptr;
    CChildFrame* frame = OpenNewPage(tmpl);
    // Only a first quote page is given its content here; a reused frame is returned with what it
    // already shows.
    if (pageId == kQuotePageId && frame) ShowNewQuotePage(frame, request, command);
    return frame;
}

CChildFrame* CQXDocManager::FindOrOpenStockFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record,
                                                 int pageId, bool open,
                                                 const StockSourceItem* request,
                                                 const ui::UINT* command) {
    // The final false lets a page showing the index stand in when no page shows the instrument.
    return FindOrOpenCodeFrame(tmpl, record, pageId, open, request, command, false);
}

CChildFrame* CQXDocManager::FindOrOpenSameStockFrame(CQXMultiDocTemplate* tmpl,
                                                     StockUserInfo* record, int pageId, bool open,
                                                     const StockSourceItem* request,
                                                     const ui::UINT* command) {
    // The final true accepts an exact code match only and leaves the frame's code and entry
    // untouched.
    return FindOrOpenCodeFrame(tmpl, record, pageId, open, request, command, true);
}

CChildFrame* CQXDocManager::FindOrOpenCodeFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record,
                                                int pageId, bool open,
                                                const StockSourceItem* request,
                                                const ui::UINT* command, bool sameCodeOnly) {
    const std::string code = RecordCode(record);
    bool seen = false;
    CChildFrame* indexFrame = nullptr;
    for (ui::Document* doc : tmpl->GetDocuments()) {
        CChildFrame* frame = CQXMultiDocTemplate::FrameOf(doc);
        if (!IsLive(frame)) continue;
        seen = true;
        if (!ShowsSystemPage(frame)) continue;
        const std::string shown = Code6(frame->m_strStockCode);
        // An exact match returns at once, so it beats an index page met earlier. Asked for 600000
        // with frames on 000001 and 600000, the loop notes the first and returns the second;
        // without the second, the noted index frame is used.
        if (shown == code) {
            if (open) {
                if (!sameCodeOnly) frame->m_strStockCode = code;
                Activate(frame);
            }
            return frame;
        }
        if (!sameCodeOnly && shown == kIndexCode && !indexFrame) indexFrame = frame;
    }
    // The page showing the index stands in for an instrument no page shows.
    if (indexFrame) return indexFrame;
    if (seen) return OpenNewPage(tmpl);
    if (!open) return nullptr;
    CChildFrame* frame = OpenNewPage(tmpl);
    if (pageId == kQuotePageId && frame) {
        if (!sameCodeOnly) {
            // The new quote page opens on the instrument and files it under its category tab.
            PageInfoItem entry = frame->GetPageInfo() ? *frame->GetPageInfo() : PageInfoItem{};
            entry.openCode = code;
            entry.fixedTabTitle = code;
            frame->SetPageInfo(entry, true);
        }
        ShowNewQuotePage(frame, request, command);
    }
    return frame;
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

CChildFrame* CQXDocManager::FindOrOpenStockPage(StockUserInfo* record, int pageId, bool open,
                                                const StockSourceItem* request,
                                                const ui::UINT* command) {
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(pageId));
    if (!tmpl) tmpl = FirstTemplate();
    // Unlike OpenStockPage, this does not write the code into the frame it returns.
    return tmpl ? FindOrOpenSameStockFrame(tmpl, record, pageId, open, request, command) : nullptr;
}

// ---- the application's wrappers: null for a frame without a live window, and no exception
// leaves a page opening.

namespace {

// The callables passed in capture their arguments by reference, which holds because open runs
// before this function returns.
template <typename Open>
CChildFrame* OpenGuarded(Open open) {
    CQXDocManager* manager = GetPageDocManager();
    if (!manager) return nullptr;
    try {
        CChildFrame* frame = open(*manager);
        // A frame whose window has gone by now is turned into null, so callers need only one test.
        return IsLive(frame) ? frame : nullptr;
    } catch (const std::exception& e) {
        AppendErrorReport(kRunLogModule, "page_doc_manager.cpp", __LINE__, e.what());
        return nullptr;
    }
}

}  // namespace

// The two unnamed numbers have no effect, and no request is passed, so a new quote page follows
// the command alone.
CChildFrame* OpenPageFrame(int pageId, bool open, int, const ui::UINT* command, int) {
    return OpenGuarded([&](CQXDocManager& m) { return m.OpenPage(pageId, open, nullptr, command); });
}

CChildFrame* OpenStockPageFrame(StockUserInfo* record, int pageId, bool open,
                                const StockSourceItem* request, const ui::UINT* command, int) {
    // Without this check, an empty code would match a frame whose own code is still empty.
    if (RecordCode(record).empty()) return nullptr;
    return OpenGuarded([&](CQXDocManager& m) {
        return m.OpenStockPage(record, pageId, open, request, command);
    });
}

CChildFrame* FindOrOpenStockPageFrame(StockUserInfo* record, int pageId, bool open, int, int, int) {
    if (RecordCode(record).empty()) return nullptr;
    return OpenGuarded([&](CQXDocManager& m) {
        // Neither request nor command is passed, so a first quote page opened this way gets no
        // particular content.
        return m.FindOrOpenStockPage(record, pageId, open, nullptr, nullptr);
    });
}
