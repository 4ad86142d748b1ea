/*
 * Connects the pages to the rest of the program: it installs table hooks, registers resources and
 * templates, and opens, restores and saves pages. Templates have to be registered before pages are
 * restored, because a saved page finds its template by page id. SavePages writes page id, content,
 * placement and name for each open page, and RestoreLastPages rebuilds the frames from these
 * records. A page that cannot be restored is reported and skipped.
 */
#include "pages/pages_parts.h"

#include <string>

#include "common/run_log.h"
#include "frame/quote_service.h"
#include "grid/column_dictionary.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/insert_content.h"
#include "pages/last_pages.h"
#include "pages/new_page_dialog.h"
#include "pages/tab_set_dialog.h"
#include "pages/page_title_bars.h"
#include "pages/page_commands.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_doc_manager.h"
#include "pages/page_menu_resources.h"
#include "pages/page_settings.h"
#include "pages/page_shortcuts.h"
#include "pages/page_table_window.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/page_views.h"
#include "pages/quote_page_view.h"
#include "pages/settings_list_service.h"
#include "shell/main_frame.h"
#include "shell/trading_link.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace {

constexpr const char* kRunLogModule = "Pellum";

}  // namespace

void InstallTableHooks() {
    // Static because SetStockPageHost is given its address, which must stay valid after this
    // function returns.
    static PagesStockPageHost chartPages;
    SetStockPageHost(&chartPages);
    SetTradingCodeSink([](const std::string& code) {
        // The main frame and the trading window are looked up at each call, so the hook can be
        // installed before either exists. Without them the code is dropped.
        shell::CMainFrame* main = shell::GetMainFrame();
        if (main && main->m_hTradeWnd) shell::SendCodeToTradingWindow(main->m_hTradeWnd, code);
    });
}

void PagesShellParts::RegisterPageTemplates(ui::WinApp& app) {
    // The tables' menus and pictures, and the columns they may show.
    RegisterGridResources(ui::GetResourceModule("Quotation"));
    RegisterNewPageDialog(ui::GetResourceModule("Quotation"));
    RegisterTabSetDialog(ui::GetResourceModule("Quotation"));
    RegisterPageTitleBars(ui::GetResourceModule("Quotation"));
    RegisterPageMenus(ui::GetResourceModule("Quotation"));
    BuildColumnDictionary();
    // A document manager that the application already has is kept.
    if (!app.m_pDocManager) app.m_pDocManager = std::make_unique<CQXDocManager>();
    for (const PageTemplateEntry& entry : PageTemplateOrder()) {
        // The same pointer goes to the application and to the page id map; the map only refers to
        // it.
        auto* tmpl = new CQXMultiDocTemplate(kPageTemplateResource, entry.pageId,
                                             PageViewClass(entry.viewClass));
        app.AddDocTemplate(tmpl);
        BindPageTemplate(entry.pageId, tmpl);
    }
}

void PagesShellParts::OpenFirstPages(ui::WinApp& app) {
    app.OnFileNew();
    // The first page started the formula library: its wizard offers the pages' shortcuts.
    RegisterPageShortcuts(GetPageInfoSetting());
}

// Returns false when nothing was saved, when there is no document manager, or when not one page
// could be opened. One opened page is enough for true.
bool PagesShellParts::RestoreLastPages() {
    LastPages last = LoadLastPages(PageFileOptions{&GetPageContent()});
    if (last.pages.empty()) return false;
    CQXDocManager* manager = GetPageDocManager();
    if (!manager) return false;
    CChildFrame* active = nullptr;
    CChildFrame* first = nullptr;
    bool activeMaximised = false;
    for (size_t i = 0; i < last.pages.size(); ++i) {
        LastPage& page = last.pages[i];
        auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(page.pageId));
        // A page id without a bound template still opens, with the manager's first template.
        if (!tmpl) tmpl = manager->FirstTemplate();
        CChildFrame* frame = manager->OpenNewPage(tmpl);
        CViewCutPage* pane = frame ? frame->GetPagePane() : nullptr;
        if (!pane) {
            AppendErrorReport(kRunLogModule, "pages_parts.cpp", __LINE__, "上次的页面无法打开: " + page.name);
            continue;
        }
        // The frame at its place first, so that the panes get the sizes the file gives them.
        frame->ApplyPagePlacement(page.placement);
        {
            // The pause lasts for this block only, so it ends as soon as the panes are built.
            RequestSendingPause pause;
            pane->BuildFrom(*page.page);
        }
        if (!page.name.empty()) {
            frame->GetPageDocument()->SetTitle(page.name.c_str());
        } else {
            // An instrument's page is titled by it again and is found again by its code.
            TitleFrameByChart(frame);
        }
        // A page the user named is that page again: its entry goes on being kept.
        PageInfoItem named;
        // The name alone is not enough: the settings must hold an entry under it, and that entry
        // must be a user page. Other named pages keep only their title.
        if (!page.name.empty() && GetPageInfoSetting().LoadEntry(page.name, &named) == kPageUser) {
            frame->SetPageInfo(named, true);
            frame->BindPageEntryToDocument();
        }
        if (!first) first = frame;
        // A negative index means no active page was recorded, and the first record is taken. If
        // the recorded page fails to open, active stays null and the first page that did open is
        // used below.
        if (int(i) == last.active || (last.active < 0 && i == 0)) {
            active = frame;
            activeMaximised = page.placement.showCommand == ui::SW_SHOWMAXIMIZED;
        }
    }
    if (!first) return false;
    if (!active) active = first;
    if (shell::CMainFrame* main = shell::GetMainFrame()) {
        // Activation comes after the loop because each page opened there may have come to the
        // front in its turn.
        main->MDIActivate(active);
        // The pages placed one after another leave the last one's state; the main frame's pages
        // are maximised together, as the page in front was.
        if (activeMaximised) main->MDIMaximize(active);
    }
    StartConnectionOnce(active);
    active->RefreshPage();
    return true;
}

ui::Window* PagesShellParts::QuoteViewOf(ui::Window* pageFrame) {
    auto* frame = dynamic_cast<CChildFrame*>(pageFrame);
    // Null for a frame of another type and for a page whose active view is not a quote view.
    return frame ? dynamic_cast<CViewQuote*>(frame->GetActiveView()) : nullptr;
}

void PagesShellParts::RestartPageSwitch() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    auto* page = frame ? dynamic_cast<CViewCutPage*>(frame->GetActiveView()) : nullptr;
    // Only a page that is already switching gets its timer set again; this never starts switching
    // on a page that had it off.
    if (page && page->IsAutoSwitching()) page->SetAutoSwitchTimer(true);
}

void PagesShellParts::ReleaseSharedMenus() { ReleaseInsertContentItems(); }

bool PagesShellParts::RunPageCommand(unsigned id, ui::Window* owner) {
    // The leading :: selects the free function; without it the method would call itself.
    return ::RunPageCommand(id, owner);
}

void PagesShellParts::SavePages() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main) return;
    LastPages last;
    ui::Window* activeFrame = main->MDIGetActive();
    for (ui::FrameWnd* page : main->m_pageList) {
        auto* frame = dynamic_cast<CChildFrame*>(page);
        CViewCutPage* pane = frame ? frame->GetPagePane() : nullptr;
        if (!pane) continue;
        LastPage entry;
        entry.pageId = frame->GetPageId();
        entry.page = pane->ToNode();
        entry.placement = frame->GetPagePlacement();
        // A page info entry gives the name first, then the title of a document with a file path.
        // Any other page is saved without a name, which makes RestoreLastPages title it by its
        // chart.
        if (const PageInfoItem* named = frame->GetPageInfo()) {
            entry.name = named->name;
        } else if (CQXDoc* doc = frame->GetPageDocument(); doc && !doc->GetPathName().empty()) {
            entry.name = doc->GetTitle();
        }
        // The index counts saved records, not open frames. If the second of three frames has no
        // pane and the third is active, the index stored is 1.
        if (page == activeFrame) last.active = int(last.pages.size());
        last.pages.push_back(std::move(entry));
    }
    std::string error;
    // A failed save is only written to the run log; the caller is not told.
    if (!SaveLastPages(last, &error))
        AppendErrorReport(kRunLogModule, "pages_parts.cpp", __LINE__, "上次的页面未能全部保存: " + error);
}
