/*
 * Carries requests from the block dialogs to the active child frame and reads instruments back
 * from it, so that the dialogs need no knowledge of frames, pages or grids. Requests that show
 * something are packed into a record on the stack and sent as a window message. Reads go from the
 * frame to its cut page and quote table, or ask the frame directly, and a null on the way ends as
 * an empty list or a null instrument. One host object, created on first use and replaceable,
 * serves the callers.
 */
#include "dialogs/block_dialog_host.h"

#include "common/stock_manager.h"
#include "dialogs/block_store.h"
#include "frame/child_frame.h"
#include "frame/keyboard_wizard.h"
#include "grid/grid_ctrl.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_table_window.h"
#include "pages/table_window.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr ui::WPARAM kDragInstrument = 0x1000;
constexpr ui::WPARAM kDragBlock = 0x1005;
// The page's overlay message and the record it takes (kind 13: the instrument of the third
// field over the page of the second).
constexpr ui::UINT kPageViewMessage = ui::WM_USER + 101;
constexpr ui::WPARAM kOverlayRequest = 0x20000;
constexpr int32_t kOverlayRecordKind = 13;
// The rows on screen of a quote table.
constexpr int kRowsOnScreen = 2;

struct OverlayRecord {
    int32_t kind = kOverlayRecordKind;
    ui::Window* page = nullptr;
    StockUserInfo* stock = nullptr;
};

// A function static is built on the first call, so other static objects may ask for it during
// start-up. The reference lets the getter and the setter work on the same pointer.
std::unique_ptr<BlockDialogHost>& HostSlot() {
    static std::unique_ptr<BlockDialogHost> host;
    return host;
}

CQXChildFrame* ActiveFrame() { return dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame()); }

// The cut page the user works in: the frame's current unit, else the page of its active view.
CViewCutPage* ActiveCutPage(CQXChildFrame* frame) {
    if (!frame) return nullptr;
    if (auto* page = dynamic_cast<CViewCutPage*>(frame->GetActiveUnitWnd())) return page;
    return nullptr;
}

// The grid of the page's table window comes first; the page's own table serves only when there is
// no such window or it has no grid.
CQXGridTable* QuoteTableOf(CViewCutPage* page) {
    if (!page) return nullptr;
    if (CTableBaseWnd* window = page->GetPageTableWindow())
        if (CQXGridTable* grid = window->GetGrid()) return grid;
    if (auto* table = dynamic_cast<PageQuoteTable*>(page->GetTable())) return table->Table();
    return nullptr;
}

bool SendDragData(ui::WPARAM kind, const WizardResultData& result) {
    CQXChildFrame* frame = ActiveFrame();
    if (!frame || !frame->GetSafeHwnd()) return false;
    // SendMessage returns only after the handler has run, so the address of the caller's local
    // record stays valid; a posted message would outlive it. True means sent, not accepted.
    frame->SendMessage(CompileDragDataMessage(), kind, ui::PackPtr(&result));
    return true;
}

}  // namespace

ui::UINT CompileDataMessage() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileData); }
ui::UINT CompileDragDataMessage() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData); }

ui::Window* BlockDialogHost::ActivePageFrame() { return ActiveFrame(); }

std::vector<StockUserInfo*> BlockDialogHost::SourceStocks(const StockSourceItem& source) {
    std::vector<StockUserInfo*> stocks;
    CQXChildFrame* frame = ActiveFrame();
    if (!frame) return stocks;
    int count = 0;
    frame->GetStockList(&source, &count, &stocks, nullptr);
    return stocks;
}

std::vector<StockUserInfo*> BlockDialogHost::ActivePageRows() {
    std::vector<StockUserInfo*> rows;
    if (CQXGridTable* table = QuoteTableOf(ActiveCutPage(ActiveFrame())))
        table->CollectRequestStocks(&rows, kRowsOnScreen);
    return rows;
}

StockUserInfo* BlockDialogHost::ActiveViewStock() {
    CQXChildFrame* frame = ActiveFrame();
    return frame ? frame->GetCurrentStock() : nullptr;
}

bool BlockDialogHost::ShowInstrument(const CodeInfo& code) {
    WizardResultData result;
    result.SetCode(&code);
    return SendDragData(kDragInstrument, result);
}

bool BlockDialogHost::ShowBlockTable(const std::string& block) {
    WizardResultData result;
    result.SetText(block);
    return SendDragData(kDragBlock, result);
}

bool BlockDialogHost::OverlayInstrument(StockUserInfo* stock) {
    CViewCutPage* page = ActiveCutPage(ActiveFrame());
    if (!page || !page->GetSafeHwnd() || !stock) return false;
    OverlayRecord record;
    record.page = page;
    record.stock = stock;
    page->SendMessage(kPageViewMessage, kOverlayRequest, ui::PackPtr(&record));
    return true;
}

void BlockDialogHost::BlocksChanged() { SendBlockChangeNotice(); }

bool BlockDialogHost::OpenKeyboardWizard(ui::Window* dialog, const ui::MSG& message) {
    // The leading :: is needed: without it the name would find this method itself, whose
    // parameters differ.
    return ::OpenKeyboardWizard(dialog, message.message, message.wParam) != 0;
}

void BlockDialogHost::RefreshOwnBlockCodes() { CQXGridCtrl::RefreshOwnBlockCodes(); }

BlockDialogHost& GetBlockDialogHost() {
    std::unique_ptr<BlockDialogHost>& slot = HostSlot();
    if (!slot) slot = std::make_unique<BlockDialogHost>();
    return *slot;
}

// Assigning destroys the earlier host, so references taken from GetBlockDialogHost before this
// call must not be used afterwards. A null host makes the next GetBlockDialogHost build the
// default one.
void SetBlockDialogHost(std::unique_ptr<BlockDialogHost> host) { HostSlot() = std::move(host); }
