/*
 * Links a frame to its cut page: data requests, answers, block changes and wizard or formula
 * choices are passed to page_ or to the page the host calls current. chosen_ holds the instrument
 * last found from a wizard result, and MakeRequestPacket reports it when no ranking selection
 * replaces it. Stock lookups run under the init packet mutex. The page may be absent, so page_ is
 * tested before it is used.
 */
#include "pages/cut_page_frame_view.h"

#include <mutex>

#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "pages/cut_page.h"
#include "pages/frame_page_host.h"
#include "pages/page_cell_view.h"
#include "pages/page_chart_opening.h"
#include "pages/ranking_grids.h"
#include "pages/page_table_window.h"
#include "pages/table_window.h"
#include "ui/keys.h"
#include "qdata/init_packet_worker.h"

CutPageFrameView::CutPageFrameView(CQXChildFrame* frame, CViewCutPage* page, FramePageHost* host)
    : frame_(frame), page_(page), host_(host) {}

// Results go out through the pointer arguments; the return value is always null and the length 0.
// Requests are gathered only when kind is not -1 and both packets and lengths are given.
RequestPacket CutPageFrameView::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                  int16_t* length,
                                                  std::vector<StockUserInfo*>* list,
                                                  std::vector<RequestPacket>* packets,
                                                  std::vector<int16_t>* lengths) {
    if (instrument) {
        // A ranking page's instrument is the one selected in the ranking the user works in.
        std::optional<CodeInfo> ranked;
        if (MultiPageState* kept = page_ ? page_->RankingState() : nullptr) ranked = RankingPageStock(*page_, *kept);
        const CodeInfo code = ranked ? *ranked : chosen_;
        // The guard ends with this block, so the page collects its instruments and requests
        // without the mutex held.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        *instrument = code.IsEmpty() ? nullptr : FindStock(&code, false);
    }
    if (length) *length = 0;
    if (page_) page_->CollectInstruments(list);
    if (kind != -1 && page_ && packets && lengths) page_->CollectRequests(kind, packets, lengths);
    return nullptr;
}

void CutPageFrameView::RequestPageData() {
    // The frame's refresh comes here: the cells ask for themselves (never back to the frame).
    if (page_) page_->RequestData();
}

void CutPageFrameView::OnAnswer(const CommData& answer) {
    if (page_) page_->DistributeAnswer(answer);
}

bool CutPageFrameView::IsUsable() const { return page_ && page_->m_hWnd; }

namespace {

// Walks the pane tree: a page's own table, its hosted window and its table slots, then both panes
// in turn. A null pane ends the recursion.
void ReloadBlockTables(CViewCutPage* page) {
    if (!page) return;
    if (auto* table = dynamic_cast<PageQuoteTable*>(page->GetTable())) table->ReloadBlockRows();
    CTableBaseWnd* hosted = page->GetPageTableWindow();
    if (hosted) hosted->ReloadBlockRows();
    // The hosted window may also sit in a slot; the comparison keeps it from being reloaded twice.
    for (int slot = 0; slot < int(TableSlot::kCount); ++slot)
        if (CTableBaseWnd* window = page->GetTableSlot(TableSlot(slot)); window && window != hosted)
            window->ReloadBlockRows();
    ReloadBlockTables(page->GetFirstPane());
    ReloadBlockTables(page->GetSecondPane());
}

}  // namespace

void CutPageFrameView::OnBlocksChanged() {
    if (IsUsable()) ReloadBlockTables(page_);
}

void CutPageFrameView::OnDisplaySettingsChanged() {
    if (page_ && page_->m_hWnd) page_->Invalidate();
}

// The active page first receives the result as a Return key, then the instrument is looked up for
// the frame. If none is found the method returns false, leaving chosen_ and the title as they
// were.
bool CutPageFrameView::OnWizardResult(const WizardResultData& result) {
    if (host_ && page_ && page_->m_hWnd) {
        // The entry is stored before the key is sent, so the host already holds it while the page
        // handles Return.
        host_->SetWizardEntry(result);
        CViewCutPage* active = host_->GetActiveCutPage(page_);
        active->HandleKeyDown(ui::VK_RETURN, kWizardResultRepeat, 0);
    }
    {
        // The inner block releases the mutex before the view is activated and data is requested.
        // MakeRequestPacket locks the same non-recursive mutex, so reaching it with the lock held
        // would deadlock.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        StockUserInfo* found = nullptr;
        // A filled code wins over the text; the text is searched only when the code is empty.
        if (!result.code.IsEmpty())
            found = FindStock(&result.code, false);
        else if (result.HasText())
            found = FindStockByCode(result.text, 0, kFindByCode, false);
        if (!found) return false;
        chosen_ = found->codeInfo;
    }
    if (frame_) frame_->SetActiveViewEx(this, false);
    // A chart that took the choice names its page and the window after it.
    if (frame_) TitleFrameByChart(frame_);
    RequestPageData();
    return true;
}

namespace {

constexpr uintptr_t kChosenText = 0x1006;

// The page whose region a chosen formula or text is for: the frame's current page when it holds
// a region, else the chart cell of the frame's page.
CViewCutPage* ChosenTarget(FramePageHost* host, CViewCutPage* page) {
    if (!page || !page->m_hWnd) return nullptr;
    CViewCutPage* current = host ? host->GetActiveCutPage(page) : page;
    if (current && current->GetRegion()) return current;
    CViewCutPage* cell = FindChartCell(*page);
    // Null here means no chart can take the choice, and the callers below then drop it.
    return cell && cell->GetRegion() ? cell : nullptr;
}

}  // namespace

void CutPageFrameView::OnFormulaChosen(uintptr_t kind, void* formula) {
    if (CViewCutPage* target = ChosenTarget(host_, page_)) target->OnCompileDragData(kind, formula);
}

// The pointer is needed only during the call, because OnCompileDragData copies the text into its
// own string before using it.
void CutPageFrameView::OnTextChosen(const std::string& text) {
    if (CViewCutPage* target = ChosenTarget(host_, page_)) target->OnCompileDragData(kChosenText, text.c_str());
}

// Gives null unless the page has a live window. Without a host the frame's own page counts as the
// active one. OnFrameCommand and UpdateFrameCommand choose their target through this.
CViewCutPage* CutPageFrameView::ActivePage() const {
    if (!page_ || !page_->m_hWnd) return nullptr;
    CViewCutPage* active = host_ ? host_->GetActiveCutPage(page_) : page_;
    return active && active->m_hWnd ? active : nullptr;
}

bool CutPageFrameView::OnPeriodEntry(int entry) {
    CViewCutPage* target = ActivePage();
    return target && target->ShowPeriodEntry(entry);
}

void CutPageFrameView::OnFormulaUpdate(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (page_) BroadcastCompileUpdate(*page_, int(wParam), intptr_t(lParam));
}

ui::HWND CutPageFrameView::GetViewWindow() const {
    return page_ ? page_->m_hWnd : 0;
}
