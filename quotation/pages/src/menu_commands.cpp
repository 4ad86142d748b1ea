/*
 * Carries out a menu page's command text by opening a page and showing the requested instruments
 * in it. RunMenuCommand parses the text, fills a request block, lets the user choose instruments
 * if the command calls for it, picks a target pane and passes the request to ShowInTarget. Its
 * dealings with frames, dialogs and stock records go through MenuCommandHost. It returns 1 after
 * showing the request and 0 when any step before that gives up.
 */
#include "pages/menu_commands.h"

#include <cstring>
#include <mutex>

#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "pages/chart_page_names.h"
#include "pages/cut_page.h"
#include "pages/menu_page.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/quick_actions.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"

namespace {

constexpr int kStockPage = -1;

// Empty until SetInstrumentSelectionOpener is called. Until then RunInstrumentSelection returns
// false, and commands that need the dialog end without opening a page.
InstrumentSelectionOpener& Opener() {
    static InstrumentSelectionOpener opener;
    return opener;
}

// Prefers the active unit window if it is a pane, else takes the frame's page pane. A null frame
// gives null, so a failed open can be passed straight in.
CViewCutPage* ActivePaneOf(CChildFrame* frame) {
    if (!frame) return nullptr;
    if (auto* pane = dynamic_cast<CViewCutPage*>(frame->GetActiveUnitWnd())) return pane;
    return frame->GetPagePane();
}

}  // namespace

void SetInstrumentSelectionOpener(InstrumentSelectionOpener opener) { Opener() = std::move(opener); }

bool RunInstrumentSelection(ui::Window* parent, int mode, StockSourceItem* request) {
    return Opener() && request && Opener()(parent, mode, request);
}

ui::Window* MenuCommandHost::ActivePageFrame() { return shell::GetActiveChildFrame(); }

bool MenuCommandHost::SelectInstruments(ui::Window* frame, int mode, StockSourceItem* request) {
    return RunInstrumentSelection(frame, mode, request);
}

CViewCutPage* MenuCommandHost::OpenPage(int pageId, bool top) {
    CViewCutPage* pane = ActivePaneOf(OpenPageFrame(pageId, true, 0, nullptr, 0));
    return pane && top ? pane->GetTopCutPage() : pane;
}

CViewCutPage* MenuCommandHost::OpenPageByName(const std::string& name) {
    return ActivePaneOf(OpenNamedPageQuietly(name));
}

std::string MenuCommandHost::PageNameForCommand(int command, const StockSourceItem& request) {
    CodeInfo market = request.code;
    market.marketType = request.markets[0];
    return ::PageNameForCommand(&market, command, GetPublicData()->TestStyleFlag(0x7), false);
}

std::optional<CodeInfo> MenuCommandHost::IndexInstrument(int32_t kind) {
    return DefaultIndexInstrumentLookup()(kind);
}

CViewCutPage* MenuCommandHost::StockPage(const CodeInfo& code) {
    StockUserInfo* record = nullptr;
    {
        // The mutex covers the lookup alone. The frame is opened after it is released, so that
        // work does not run under the lock.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        record = FindStock(&code, false);
    }
    return record ? ActivePaneOf(FindOrOpenStockPageFrame(record, kStockPage, true, 0, 0, 0)) : nullptr;
}

void MenuCommandHost::ShowInTarget(CViewCutPage* target, const StockSourceItem& request,
                                   bool requestData) {
    target->ShowStockPage(request, true);
    target->Redraw();
    if (requestData) target->RequestData();
    target->FocusContent();
}

MenuCommandHost& ProgramMenuCommandHost() {
    static MenuCommandHost host;
    return host;
}

int RunMenuCommand(const std::string& text, MenuCommandHost& host) {
    MenuCommandRequest command;
    if (text.empty()) return 0;
    ui::Window* frame = host.ActivePageFrame();
    if (!frame || !ParseMenuCommand(text, &command)) return 0;
    StockSourceItem request;
    request.word = command.kind;
    request.kind = command.parameter;
    request.markets[0] = command.marketWord;
    if (command.indexPage) {
        const std::optional<CodeInfo> index = host.IndexInstrument(command.kind);
        if (!index) return 0;
        request.code = *index;
    }
    // Runs before any page is opened, so a cancelled selection leaves the screen as it was.
    if (command.dialogMode && !host.SelectInstruments(frame, command.dialogMode, &request)) return 0;

    CViewCutPage* target = nullptr;
    // Kind 130 first tries a page named after the request and falls back to the report page. The
    // branch ends with a target or a return, so the general page opening below is not needed for
    // it.
    if (command.kind == 130) {
        const std::string name = host.PageNameForCommand(kReportPageId, request);
        target = name.empty() ? nullptr : host.OpenPageByName(name);
        if (!target) target = host.OpenPage(kReportPageId, false);
        if (!target) return 0;
    } else if (command.kind == 256) {
        // The multi-instrument page lists the block, not one instrument.
        std::memset(request.code.code, 0, sizeof(request.code.code));
    }
    if (!target && command.pageId && command.kind != 130) {
        target = host.OpenPage(command.pageId, command.top);
        if (!target) return 0;
    }
    // Reached by kinds for which no page id was set: the request then goes to the page of the
    // instrument itself, which must be a known stock.
    if (!target) target = host.StockPage(request.code);
    if (!target) return 0;
    host.ShowInTarget(target, request, command.requestData);
    return 1;
}
