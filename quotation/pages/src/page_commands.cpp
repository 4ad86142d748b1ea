/*
 * Carries out the page commands (new, open, save as) and gives other code the same steps without a
 * dialog. RunPageCommand shows the dialog in one of three modes and hands its entry to
 * CreateNamedPage, OpenNamedPage or SavePageAs. Creating and saving both end in StoreNamedPage,
 * which writes the page file and the settings entry together. Opening reads the entry back first
 * and lets its kind decide how the page is opened. The shared state is the settings object from
 * GetPageInfoSetting and the entry each frame holds.
 */
#include "pages/page_commands.h"

#include "base/text.h"
#include "common/run_log.h"
#include "pages/new_page_dialog.h"
#include "pages/page_chart_opening.h"
#include "pages/page_doc_manager.h"
#include "pages/system_pages.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kRunLogModule = "Pellum";

CChildFrame* ActivePageFrame() { return dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame()); }

// Gives an empty string when the active child is no page frame or holds no entry.
std::string ActivePageName() {
    CChildFrame* frame = ActivePageFrame();
    const PageInfoItem* info = frame ? frame->GetPageInfo() : nullptr;
    return info ? info->name : std::string();
}

// Stores the frame's entry and writes its page into the entry's file.
bool StoreNamedPage(CChildFrame* frame) {
    // Works from the entry the frame already holds, so callers must set that first. A missing
    // frame, entry, document or path returns false without a report; only a failed write is
    // logged.
    const PageInfoItem* info = frame ? frame->GetPageInfo() : nullptr;
    CQXDoc* doc = frame ? frame->GetPageDocument() : nullptr;
    if (!info || !doc) return false;
    const PageFileTarget target = info->GetFileTarget();
    if (target.path.empty()) return false;
    const bool saved = doc->SaveToPageFile(&target, PageSaveMode::kExplicit);
    // Saving named the document after its file; the page keeps its own name.
    doc->SetTitle(info->name.c_str());
    frame->OnUpdateFrameTitle(true);
    // Runs even when the file write failed, so the entry can be stored although the result is
    // false.
    const bool stored = GetPageInfoSetting().SaveEntry(*info, true);
    if (!saved || !stored)
        AppendErrorReport(kRunLogModule, "page_commands.cpp", __LINE__, "页面未能保存: " + info->name);
    return saved && stored;
}

}  // namespace

void BindDialogToOpenPages(CTavDlgNewPage& dialog) {
    // The callbacks capture nothing and look the page up when called, so they follow pages opened
    // or closed while the dialog is up.
    dialog.isPageOpen = [](const std::string& name) { return FindOpenPageFrame(name) != nullptr; };
    dialog.activePageName = [] { return ActivePageName(); };
    dialog.preparePageForDelete = &PreparePageForDelete;
}

// True means no page of that name is open any more, including when none was open to begin with.
bool PreparePageForDelete(const std::string& name) {
    CChildFrame* open = FindOpenPageFrame(name);
    if (!open) return true;
    // The last open page stays; any other is saved and closed before its file goes.
    if (!open->CanClosePage()) return false;
    const PageInfoItem* info = open->GetPageInfo();
    CQXDoc* doc = open->GetPageDocument();
    if (!info || !doc) return false;
    // A copy is taken because the save below also closes the page, after which the frame's own
    // entry can't be relied on.
    const PageInfoItem entry = *info;
    if (!entry.name.empty()) GetPageInfoSetting().SaveEntry(entry, false);
    const PageFileTarget target = entry.GetFileTarget();
    doc->SaveToPageFile(&target, PageSaveMode::kSaveAndClose);
    // Success is judged by looking the name up again, not by what the save returned.
    return FindOpenPageFrame(name) == nullptr;
}

CChildFrame* CreateNamedPage(const PageInfoItem& entry) {
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(entry.pageId));
    if (!tmpl) {
        CQXDocManager* manager = GetPageDocManager();
        tmpl = manager ? manager->FirstTemplate() : nullptr;
    }
    if (!tmpl) return nullptr;
    CChildFrame* frame = tmpl->OpenNewPage(&entry, nullptr);
    if (!frame) return nullptr;
    // The result is not passed on: the caller gets the open frame even if storing it failed.
    StoreNamedPage(frame);
    return frame;
}

CChildFrame* OpenNamedPageQuietly(const std::string& name) {
    PageInfoItem entry;
    const int loaded = GetPageInfoSetting().LoadEntry(name, &entry);
    // A system page is opened by its id, a user page from its loaded entry; any other load result
    // opens nothing.
    if (loaded == kPageSystem) return OpenPageFrame(entry.pageId, true, 0, nullptr, 0);
    if (loaded != kPageUser) return nullptr;
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(entry.pageId));
    return tmpl ? tmpl->OpenPageEntry(&entry) : nullptr;
}

CChildFrame* OpenOrMakeCommandPage(const std::string& name, StockUserInfo* record) {
    if (CChildFrame* frame = OpenNamedPageQuietly(name)) return frame;
    // A name that is stored but cannot open stays the user's to mend: it is not made over.
    if (name.empty() || HasSavedPage(name)) return nullptr;
    // A new instrument page with its usual cells, then kept under the name.
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(kQuotePageId));
    CQXDocManager* manager = GetPageDocManager();
    CChildFrame* frame = tmpl && manager ? manager->OpenNewPage(tmpl) : nullptr;
    if (!frame) return nullptr;
    // Its chart cell gets a region, which the command then turns into the chart it shows.
    if (CViewCutPage* pane = frame->GetPagePane(); pane && record) ShowStockInPage(*pane, record, {}, true);
    PageInfoItem entry;
    entry.name = name;
    entry.pageId = kQuotePageId;
    SavePageAs(frame, entry);
    return frame;
}

// System page names count as saved, and stored names match without regard to case, so "Abc" is
// found when "abc" is stored.
bool HasSavedPage(const std::string& name) {
    if (name.empty()) return false;
    if (GetSystemPageId(name) != 0) return true;
    for (const std::string& section : GetPageInfoSetting().SectionNames())
        if (base::CompareNoCase(section, name) == 0) return true;
    return false;
}

CChildFrame* OpenNamedPage(const std::string& name) {
    CChildFrame* frame = OpenNamedPageQuietly(name);
    if (!frame) ui::AppMessageBox("页面文件 [" + name + "] 不存在,请重新建立！", ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return frame;
}

bool SavePageAs(CChildFrame* frame, const PageInfoItem& entry) {
    if (!frame) return false;
    PageInfoItem named = entry;
    // The page keeps the template it was made with.
    named.pageId = frame->GetPageId();
    // The entry must be on the frame before StoreNamedPage, which takes both the name and the
    // target file from it.
    frame->SetPageInfo(named, true);
    frame->BindPageEntryToDocument();
    return StoreNamedPage(frame);
}

// Returns whether the id is one of the page commands, not whether anything was done: a cancelled
// dialog or a failed open still gives true.
bool RunPageCommand(ui::UINT id, ui::Window* owner) {
    CTavDlgNewPage dialog(owner);
    BindDialogToOpenPages(dialog);
    switch (id) {
        case shell::kCmdNewPage:
            dialog.m_mode = NewPageMode::kNew;
            if (dialog.DoModal() == ui::IDOK) CreateNamedPage(dialog.m_entry);
            return true;
        case shell::kCmdOpenPage:
            dialog.m_mode = NewPageMode::kOpen;
            dialog.m_title = "打开页面";
            if (dialog.DoModal() == ui::IDOK) OpenNamedPage(dialog.m_entry.name);
            return true;
        case shell::kCmdSavePageAs: {
            CChildFrame* frame = ActivePageFrame();
            if (!frame) return true;
            dialog.m_mode = NewPageMode::kSaveAs;
            dialog.m_title = "页面另保存为...";
            // The dialog starts from the current page's entry, so the user edits the existing
            // values.
            if (const PageInfoItem* info = frame->GetPageInfo()) dialog.m_entry = *info;
            if (dialog.DoModal() == ui::IDOK) SavePageAs(frame, dialog.m_entry);
            return true;
        }
        default:
            return false;
    }
}
