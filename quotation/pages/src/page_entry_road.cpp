// Pages opened as page entries: the entry reaches the new frame before its window exists, a
// page file opens only when it is there, and an entry whose page is open activates that frame.
#include <cstring>
#include <memory>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "formula/shared_records.h"
#include "pages/cut_page.h"
#include "pages/page_shortcuts.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"
#include "shell/process_values.h"
#include "ui/create_context.h"
#include "ui/message_box.h"
#include "ui/win_app.h"

namespace {

constexpr char kNoDocument[] = "建立空文档失败。";
constexpr ui::UINT kIntradayTrend = 30024;

bool IsLive(const ui::Window* w) { return w && w->m_hWnd && ui::IsWindow(w->m_hWnd); }

bool IsReadableFile(const std::string& path) {
    base::File file;
    return !path.empty() && file.Open(path, base::File::modeRead | base::File::shareDenyNone |
                                                base::File::typeBinary);
}

// The open under way of the template, for the framework's frame creation.
class PendingEntry {
  public:
    PendingEntry(const PageInfoItem*& slot, const PageInfoItem* entry) : slot_(slot), saved_(slot) {
        slot_ = entry;
    }
    ~PendingEntry() { slot_ = saved_; }

  private:
    const PageInfoItem*& slot_;
    const PageInfoItem* saved_;
};

}  // namespace

// ---- the frame's entry

void CChildFrame::SetPageInfo(const PageInfoItem& entry, bool setTitle) {
    pageInfo_ = std::make_unique<PageInfoItem>(entry);
    if (!setTitle || entry.name.empty()) return;
    if (CQXDoc* doc = GetPageDocument()) doc->SetTitle(entry.name.c_str());
    if (m_hWnd) OnUpdateFrameTitle(true);
    if (shell::CMainFrame* main = shell::GetMainFrame(); main && m_hWnd)
        main->UpdatePageTab(this, m_strStockCode, entry.name);
}

void CChildFrame::BindPageEntryToDocument() {
    CQXDoc* doc = GetPageDocument();
    if (!doc || !pageInfo_) return;
    doc->SetPageEntry([this] { return pageInfo_ ? pageInfo_->GetFileTarget() : PageFileTarget{}; },
                      [this] {
                          if (!pageInfo_) return;
                          GetPageInfoSetting().SaveEntry(*pageInfo_, false);
                          // A closed page is still offered in the keyboard wizard.
                          RegisterPageShortcuts(GetPageInfoSetting(), pageInfo_.get());
                      });
}

void CChildFrame::ShowStockInPage(const ui::UINT* command, const StockSourceItem* request) {
    CViewCutPage* page = GetPagePane();
    if (!page) return;
    if (request) page->ApplyPageParam(*request);
    // The page's own handler of the command shows its content (trend, K-line, F10).
    if (command && *command && page->m_hWnd) page->SendMessage(ui::WM_COMMAND, *command, 0);
}

// ---- the template

ui::FrameWnd* CQXMultiDocTemplate::CreateNewFrame(ui::Document* doc, ui::FrameWnd* other) {
    CChildFrame* frame = CreatePageFrame(doc, other, pendingEntry_);
    if (frame && pendingEntry_ && pendingOpensFile_) NameUnitFromEntry(frame, *pendingEntry_);
    return frame;
}

void NameUnitFromEntry(CChildFrame* frame, const PageInfoItem& entry) {
    CViewCutPage* unit = frame->GetPagePane();
    if (!unit || unit->GetPageParam().name[0] != '\0') return;
    // The unit of a page opened from its entry is titled with the entry's tab name until the
    // page file says otherwise.
    StockSourceItem source = unit->GetPageParam();
    const size_t n = base::CharBoundary(entry.fixedTabTitle, sizeof(source.name));
    std::memcpy(source.name, entry.fixedTabTitle.data(), n);
    unit->ApplyPageParam(source);
}

CChildFrame* CQXMultiDocTemplate::CreatePageFrame(ui::Document* doc, ui::FrameWnd* other,
                                                  const PageInfoItem* entry) {
    ui::CreateContext ctx;
    ctx.m_pCurrentFrame = other;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    if (!m_pFrameClass) return nullptr;
    std::unique_ptr<base::Object> object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CChildFrame*>(object.get());
    if (!frame) return nullptr;
    object.release();
    // Its creation already knows its page.
    if (entry) frame->SetPageInfo(*entry, false);
    if (!frame->LoadFrame(m_nIDResource, ui::kFrameDefaultStyle, nullptr, &ctx)) {
        // A window that came into being deletes its object with it; otherwise it is ours.
        if (frame->m_hWnd && ui::IsWindow(frame->m_hWnd)) {
            frame->DestroyWindow();
        } else {
            delete frame;
        }
        return nullptr;
    }
    return frame;
}

ui::Document* CQXMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible,
                                                    const PageInfoItem* entry) {
    // A page file that is not there opens nothing (the callers say the page is missing).
    if (path && *path && !IsReadableFile(path)) return nullptr;
    ui::Document* doc = nullptr;
    {
        PendingEntry pending(pendingEntry_, entry);
        pendingOpensFile_ = path && *path;
        doc = OpenDocumentFile(path, makeVisible);
        pendingOpensFile_ = false;
    }
    CChildFrame* frame = FrameOf(doc);
    if (!frame) return doc;
    if (entry) {
        frame->SetPageInfo(*entry, true);
        frame->BindPageEntryToDocument();
    }
    if (path && *path && frame->m_hWnd) {
        // The page read from its file comes forward and asks for its data (nothing is sent
        // while a caller still holds sending off).
        if (shell::CMainFrame* main = shell::GetMainFrame(); main && main->MDIGetActive() != frame)
            main->MDIActivate(frame);
        frame->RefreshPage();
    }
    return doc;
}

CChildFrame* CQXMultiDocTemplate::OpenNewPage(const PageInfoItem* entry, ui::Document** doc) {
    ui::Document* opened = OpenDocumentFile(nullptr, true, entry);
    if (doc) *doc = opened;
    return FrameOf(opened);
}

CChildFrame* CQXMultiDocTemplate::OpenPageEntry(const PageInfoItem* entry) {
    if (!entry) return nullptr;
    if (CChildFrame* open = FindOpenPageFrame(entry->name)) {
        shell::CMainFrame* main = shell::GetMainFrame();
        // The frame left behind knows it is being switched away from while the other comes
        // forward; sending is off meanwhile and on afterwards, whatever it was.
        auto* before = main ? dynamic_cast<CQXChildFrame*>(main->MDIGetActive()) : nullptr;
        if (before) before->SetPageSwitching(true);
        shell::EnableRequestSending(false);
        if (main && main->MDIGetActive() != open) main->MDIActivate(open);
        if (before) before->SetPageSwitching(false);
        shell::EnableRequestSending(true);
        return open;
    }
    ui::Document* doc = OpenDocumentFile(entry->GetFilePath(".qte").c_str(), true, entry);
    CChildFrame* frame = FrameOf(doc);
    return IsLive(frame) ? frame : nullptr;
}

CChildFrame* FindOpenPageFrame(const std::string& name) {
    if (name.empty()) return nullptr;
    for (CQXChildFrame* each : CQXChildFrame::AllPageFrames()) {
        auto* frame = dynamic_cast<CChildFrame*>(each);
        const PageInfoItem* info = frame && IsLive(frame) ? frame->GetPageInfo() : nullptr;
        if (info && base::CompareNoCase(info->name, name) == 0) return frame;
    }
    return nullptr;
}
