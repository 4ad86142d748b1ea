/*
 * Connects the finance page to the rest of the program by filling its callbacks and by finding or
 * opening it. ConnectFinancePage supplies wizard text, instrument lookup, the quote page and the
 * picture path. OpenFinanceFigures reuses a finance page already inside the active page tree and
 * otherwise opens a frame for one, then hands over the instrument, which triggers the data
 * request.
 */
#include <mutex>

#include "common/code_info.h"
#include "common/stock_manager.h"
#include "qdata/init_packet_worker.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/finance_page.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "ui/common_dialogs.h"

namespace {

const StockUserInfo* FindWizardInstrument(const std::string& text) {
    if (text.empty()) return nullptr;
    // The lock is held across all three lookups, so they run against one state of the data it
    // guards.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    // The code first, then the pinyin key and the name, never a default instrument.
    for (int flags : {kFindByCode, kFindByPinyin, kFindByName})
        if (StockUserInfo* found = FindStockByCode(text.c_str(), 0, flags, false)) return found;
    return nullptr;
}

bool ChooseFinancePicturePath(ui::Window* owner, std::string* path) {
    // The page asks before it overwrites a file, so the dialog does not.
    ui::FileDialog dialog(false, "bmp", "finance.bmp", ui::OFN_HIDEREADONLY,
                          "位图文件(*.bmp)|*.bmp||", owner);
    if (dialog.DoModal() != ui::IDOK) return false;
    *path = dialog.GetPathName();
    return !path->empty();
}

}  // namespace

void ConnectFinancePage(CQXGraphicFinancePage& page, ui::Window* cell) {
    // A cell of another type gives null; the callbacks then return empty text or do nothing. They
    // keep this raw pointer, so the cell must outlive their use.
    auto* cutPage = dynamic_cast<CViewCutPage*>(cell);
    page.wizardText = [cutPage] {
        return cutPage ? cutPage->GetHost()->WizardText() : std::string();
    };
    page.findInstrument = FindWizardInstrument;
    page.openQuotePage = []() -> CViewCutPage* {
        CChildFrame* frame = OpenPageFrame(kQuotePageId, true, 0, nullptr, 0);
        return frame ? frame->GetPagePane() : nullptr;
    };
    page.chooseExportPath = [&page](std::string* path) { return ChooseFinancePicturePath(&page, path); };
    page.stockShown = [cutPage](const CodeInfo& code) {
        if (cutPage) cutPage->SetPageCode(code);
    };
}

// Searches depth first: this page's own table window, then the first pane's subtree, then the
// second's. The null check ends the recursion at a missing pane.
CQXGraphicFinancePage* FindFinancePage(CViewCutPage* page) {
    if (!page) return nullptr;
    if (PageTable* table = page->GetTable())
        if (auto* finance = dynamic_cast<CQXGraphicFinancePage*>(table->GetWindow())) return finance;
    if (CQXGraphicFinancePage* found = FindFinancePage(page->GetFirstPane())) return found;
    return FindFinancePage(page->GetSecondPane());
}

bool CanOpenFinanceFigures(const CViewCutPage* page) {
    if (!page) return false;
    const uint16_t market = page->GetPageParam().code.marketType;
    return GetMarketCategory(market) == kCategoryStock && !IsIndexMarket(market);
}

// Returns false when an argument is missing, the active page has no window, or the opened frame
// holds no finance page.
bool OpenFinanceFigures(CViewCutPage* active, const StockUserInfo* stock) {
    if (!active || !active->m_hWnd || !stock) return false;
    if (CQXGraphicFinancePage* shown = FindFinancePage(active)) {
        shown->SetFinanceStock(stock);
        return true;
    }
    CChildFrame* frame = OpenPageFrame(kFinancePageId, true, 0, nullptr, 0);
    CQXGraphicFinancePage* page = FindFinancePage(frame ? frame->GetPagePane() : nullptr);
    if (!page) return false;
    page->ClearRecords();
    page->SetFinanceStock(stock);
    return true;
}
