/*
 * Holds the views of one page, collects their requests and brings them the answers. A
 * communication message goes to the manager; OnCommEvent hands a record to RouteReceivedRecord,
 * which calls DistributeAnswer on the live frames. The active, focus and recorded pointers refer
 * to entries of views_ and must be cleared when a view leaves. FrameList holds the existing frames
 * and has no lock, so frames must be made, walked and ended on one thread.
 */
#include "frame/child_frame.h"

#include <algorithm>

#include "common/comm_manager.h"
#include "frame/answer_router.h"
#include "frame/frame_dialog_codes.h"
#include "frame/frame_windows.h"
#include "frame/quote_sender.h"
#include "frame/quote_service.h"
#include "frame/refresh_chain.h"
#include "frame/keyboard_wizard.h"
#include "grid/quote_table.h"
#include "frame/page_windows.h"
#include "shell/command_ids.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/doc_view.h"
#include "ui/input.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"

namespace {

// The cast gives null for a window of another class, so the result also serves as the test for a
// quote table.
CQXGridTable* QuoteTableOf(ui::HWND hwnd) {
    return dynamic_cast<CQXGridTable*>(ui::Window::FromHandlePermanent(hwnd));
}

// Every quote table among the descendants of a window, in window order.
void CollectQuoteTables(ui::HWND parent, std::vector<ui::HWND>* tables) {
    // Goes depth first: a table is listed before the tables inside it and before its next sibling.
    for (ui::HWND child = ui::GetWindow(parent, ui::GW_CHILD); child;
         child = ui::GetWindow(child, ui::GW_HWNDNEXT)) {
        if (QuoteTableOf(child)) tables->push_back(child);
        CollectQuoteTables(child, tables);
    }
}

std::vector<CQXChildFrame*>& FrameList() {
    // Built on first use, so it exists whenever the first frame is constructed.
    static std::vector<CQXChildFrame*> frames;
    return frames;
}

}  // namespace

// Dialog commands are mapped as ranges even for a single id, because a range handler is given the
// id and one handler can serve them all.
BEGIN_MESSAGE_MAP(CQXChildFrame, ui::MDIChildWnd)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CHAR()
ON_MESSAGE(shell::kMsgInitTablesBuilt, OnInitTablesBuiltMessage)
ON_COMMAND(kCmdIndexBarSettings, OnIndexBarSettings)
ON_COMMAND(kCmdInvestCalculator, OnInvestCalculator)
ON_COMMAND(kCmdChooseIndicator, OnChooseIndicator)
ON_COMMAND(kCmdMemoBrowser, OnMemoBrowser)
ON_COMMAND_RANGE(kCmdPeriodFirst, kCmdPeriodLast, OnPeriodCommand)
ON_COMMAND_RANGE(kCmdAlarmSwitch, kCmdAlarmList, OnAlarmCommand)
ON_UPDATE_COMMAND_UI(kCmdAlarmSwitch, OnUpdateAlarmSwitch)
ON_COMMAND_RANGE(kCmdFeedback, kCmdFeedback, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdBlockCalculation, kCmdBlockCalculation, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdStarFieldOptions, kCmdStarFieldOptions, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdFuturesCalculator, kCmdFuturesCalculator, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdPhaseSort, kCmdPhaseSort, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdAddRankingItems, kCmdAddRankingItems, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdPreparedPhaseSort, kCmdPreparedPhaseSort, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdBlockBatch, kCmdBlockBatch, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdFloatingProfit, kCmdFloatingProfit, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdIndicatorCharts, kCmdIndicatorCharts, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdIncludedStocks, kCmdIncludedStocks, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdBrokerList, kCmdBrokerList, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdAddToBlockDialog, kCmdAddToBlockDialog, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdSetOwnBlocks, kCmdSetOwnBlocks, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdBlocksOfStock, kCmdBlocksOfStock, OnFrameDialogCommand)
ON_COMMAND_RANGE(kCmdSelectInstrument, kCmdOverlayInstrument, OnFrameDialogCommand)
// Commands the active cut page acts on: splitting, back, the star chart.
ON_COMMAND_EX_RANGE(kCmdUnitSplitFirst, kCmdUnitSplitLast, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdMaximizeUpwards, kCmdSplitRows, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdPageReturn, kCmdPageReturn, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdAddToOwnBlock, kCmdAddToOwnBlock, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdRangeStatistics, kCmdRangeStatistics, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdAddToUserBlockFirst, kCmdAddToUserBlockLast, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdAddToSystemBlockFirst, kCmdAddToSystemBlockLast, OnPageCommand)
ON_COMMAND_EX_RANGE(kCmdStarFirst, kCmdStarLast, OnPageCommand)
ON_UPDATE_COMMAND_UI_RANGE(kCmdStarFirst, kCmdStarLast, OnUpdatePageCommand)
ON_COMMAND_EX_RANGE(kCodeIndicatorReport, kCmdPhaseReportLast, OnReportAnalysisCommand)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCommData), OnCommDataMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kGetTavMain), OnGetTavMainMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileDataMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData),
                      OnCompileDragDataMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileUpdateData),
                      OnCompileUpdateDataMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kDownloadData), OnDownloadDataMessage)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kDownloadQx), OnDownloadQxMessage)
END_MESSAGE_MAP()

CQXChildFrame::CQXChildFrame() {
    // The frame is listed before it has a window, so code that walks the list must allow for a
    // null handle.
    FrameList().push_back(this);
    shell::RecordConstructedPageFrame(this);
}

CQXChildFrame::~CQXChildFrame() {
    // The list is emptied first, so nothing called below can reach a view through it. Views the
    // frame owns are freed after this body, with ownedViews_.
    views_.clear();
    ForgetRefreshFrame(this);
    shell::ForgetConstructedPageFrame(this);
    auto& frames = FrameList();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

const std::vector<CQXChildFrame*>& CQXChildFrame::AllPageFrames() { return FrameList(); }

// ---- views

void CQXChildFrame::AddPageView(PageView* view) {
    // Null and views already listed are ignored; a view listed twice would be asked for its
    // request, and given each answer, twice.
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void CQXChildFrame::RemovePageView(PageView* view) {
    // Clears each pointer that still names the view, so none is left dangling. An adopted view is
    // only unlisted here; ownedViews_ keeps it until the frame ends.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    if (activeView_ == view) activeView_ = nullptr;
    if (focusView_ == view) focusView_ = nullptr;
    if (recordedView_ == view) recordedView_ = nullptr;
}

void CQXChildFrame::AdoptPageView(std::unique_ptr<PageView> view) {
    if (!view) return;
    // Must come before the move, which leaves `view` null.
    AddPageView(view.get());
    ownedViews_.push_back(std::move(view));
}

void CQXChildFrame::RecordPageView(PageView* view, bool dropPrevious) {
    // The previous view is dropped only when it is another one; recording the same view again
    // keeps it listed, with its active and focus roles. A null view just clears the record.
    if (dropPrevious && recordedView_ && recordedView_ != view) RemovePageView(recordedView_);
    AddPageView(view);
    recordedView_ = view;
}

void CQXChildFrame::SetActivePageView(PageView* view) {
    // Only a view of this page can be its active one.
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) return;
    activeView_ = view;
}

PageView* CQXChildFrame::GetActivePageView() const {
    // Falls back from the active view, if usable, to the focus view and then to the first one. The
    // result is null only for a page without views.
    if (activeView_ && activeView_->IsUsable()) return activeView_;
    if (focusView_) return focusView_;
    return views_.empty() ? nullptr : views_.front();
}

PageView* CQXChildFrame::GetFocusView() const { return focusView_; }

void CQXChildFrame::SetFocusView(PageView* view) {
    // A view of another page is refused, but null is accepted and clears the focus view.
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) return;
    PageView* before = focusView_;
    // Set before the keyboard focus moves, so handlers that run inside SetFocus already see the
    // new view.
    focusView_ = view;
    if (view && view->GetViewWindow()) ui::SetFocus(view->GetViewWindow());
    // The units of an analysis-unit page hear which of them left and which took the focus.
    if (pageKind_ != kSplitPageKind || before == view) return;
    // The unit that loses the focus is told before the one that gains it; either may be missing.
    if (before) before->OnUnitActivation(UnitActivation::Left);
    if (view) view->OnUnitActivation(UnitActivation::Taken);
}

bool CQXChildFrame::SwitchFocusView(PageView* view) {
    if (!view || std::find(views_.begin(), views_.end(), view) == views_.end()) return false;
    // Changes the focus view and the active view, with the page tab, but neither moves the
    // keyboard focus nor tells the units as SetFocusView does.
    focusView_ = view;
    SetActiveViewEx(view, false);
    return true;
}

StockUserInfo* CQXChildFrame::GetCurrentStock() const {
    PageView* view = GetActivePageView();
    if (!view) return nullptr;
    StockUserInfo* instrument = nullptr;
    int16_t length = 0;
    // The view names its instrument while building a request. Kind -1 and the null lists are
    // passed for this question; the returned packet is thrown away.
    view->MakeRequestPacket(&instrument, -1, &length, nullptr, nullptr, nullptr);
    return instrument;
}

void CQXChildFrame::SetActiveViewEx(PageView* view, bool) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) return;
    // The view is recorded even when there is no window or main frame yet; only the tab update
    // needs them.
    activeView_ = view;
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !GetSafeHwnd()) return;
    const StockUserInfo* instrument = GetCurrentStock();
    // The tab gets an empty code when the page has no current instrument.
    main->UpdatePageTab(this, instrument ? instrument->GetCode() : std::string(), GetTitle());
}

void CQXChildFrame::UpdatePageTitle(const std::string& text) {
    // Kept before the window test, so a text set early still appears at the next title update.
    pageTitleText_ = text;
    if (!GetSafeHwnd()) return;
    OnUpdateFrameTitle(true);
    if (shell::CMainFrame* main = shell::GetMainFrame()) {
        const StockUserInfo* instrument = GetCurrentStock();
        main->UpdatePageTab(this, instrument ? instrument->GetCode() : std::string(), GetTitle());
    }
}

void CQXChildFrame::OnMDIActivate(bool activate, ui::Window* activated, ui::Window* deactivated) {
    ui::MDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    // Only the frame being activated selects its tab; the deactivation call for the old frame must
    // not.
    if (shell::CMainFrame* main = shell::GetMainFrame(); main && activate) main->SelectPageTab(this);
}

void CQXChildFrame::OnUpdateFrameTitle(bool addToTitle) {
    ui::MDIChildWnd::OnUpdateFrameTitle(addToTitle);
    if (!addToTitle || pageTitleText_.empty() || !GetSafeHwnd()) return;
    ui::Document* doc = GetActiveDocument();
    const std::string name = doc ? doc->GetTitle() : GetTitle();
    // A page named after what it shows keeps its name alone.
    if (name == pageTitleText_) return;
    // Built afresh from the title each time, so repeated updates do not append the text twice.
    // Title "A" with page text "B" gives "A - B".
    const std::string caption = name + " - " + pageTitleText_;
    // An unchanged caption is not set again.
    if (GetWindowText() != caption) SetWindowText(caption);
}

void CQXChildFrame::FocusFrame() {
    if (GetSafeHwnd()) SetFocus();
}

bool CQXChildFrame::IsLocalStoreAnswer(const CommNotifyData& record) {
    // Without a store the handle is 0, so a record with session 0 must be ruled out first.
    return record.session != 0 && record.session == LocalStoreHandle();
}

// The last page stays open unless its own OnClose has already begun.
bool CQXChildFrame::CanClosePage() const { return closing_ || FrameList().size() > 1; }

// ---- host bodies

int CQXChildFrame::CollectViewRequests(std::vector<StockUserInfo*>* instruments, int kind,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths) {
    int added = 0;
    // A view may add or drop views of the page while it builds its request: walk a copy.
    const std::vector<PageView*> views = views_;
    for (PageView* view : views) {
        StockUserInfo* instrument = nullptr;
        int16_t length = 0;
        // The view also gets the lists and may add to them itself; the count returned here covers
        // only packets handed back as the result.
        RequestPacket packet =
            view->MakeRequestPacket(&instrument, kind, &length, instruments, packets, lengths);
        if (packet && length > 0 && packets && lengths) {
            // Both lists grow together, so the length at an index belongs to the packet at that
            // index.
            packets->push_back(std::move(packet));
            lengths->push_back(length);
            ++added;
        }
        // Noted even when the view gave no packet, and without a test for duplicates.
        if (instrument && instruments) instruments->push_back(instrument);
    }
    return added;
}

int CQXChildFrame::BroadcastViewRequests(std::vector<StockUserInfo*>* instruments, int kind,
                                         std::vector<RequestPacket>* packets,
                                         std::vector<int16_t>* lengths) {
    // A copy, because a view may open or close a frame while it builds its request.
    const std::vector<CQXChildFrame*> frames = FrameList();
    for (CQXChildFrame* frame : frames)
        frame->CollectViewRequests(instruments, kind, packets, lengths);
    // Counts the whole list, including what the caller had in it before; without a list the answer
    // is 0.
    return instruments ? int(instruments->size()) : 0;
}

CQXView* CQXChildFrame::GetActivePage() const {
    PageView* view = GetActivePageView();
    return view ? view->GetChartView() : nullptr;
}

int CQXChildFrame::AnswerFromStore(int) {
    // Asks for the page's data again in the normal way. The result is 1 even when sending is
    // switched off and nothing goes out.
    RefreshPage();
    return 1;
}

void CQXChildFrame::RefreshPage() {
    if (!shell::IsRequestSendingEnabled()) return;
    // On a split page each view shows its own data and must ask for it; on another page only the
    // active view asks.
    if (pageKind_ == kSplitPageKind) {
        const std::vector<PageView*> views = views_;
        for (PageView* view : views) view->RequestPageData();
        return;
    }
    if (PageView* view = GetActivePageView()) view->RequestPageData();
}

ui::HWND CQXChildFrame::GetFrameHwnd() const { return GetSafeHwnd(); }

void* CQXChildFrame::GetFrameWnd() const {
    // With several base classes a base can lie at another address than the object. Casting to
    // FrameWnd before the step to void* lets a receiver cast back to FrameWnd.
    return static_cast<ui::FrameWnd*>(const_cast<CQXChildFrame*>(this));
}

// The leading :: picks the free function; without it the member would call itself without end.
void CQXChildFrame::HideHistoryWindow() { ::HideHistoryWindow(); }

int CQXChildFrame::StepHistoryDay(bool next) {
    CHisMainWnd* history = GetHistoryWindow();
    // Returns 0 unless the history window is on screen, which tells the caller that the step was
    // not taken.
    if (!history || !history->GetSafeHwnd() || !history->IsWindowVisible()) return 0;
    history->StepDay(next);
    return 1;
}

int CQXChildFrame::SendQuotePacket(const uint8_t* data, int length, uint32_t flags,
                                   int serverKind) {
    // The :: is needed here too, to reach the program's sender rather than this method.
    return ::SendQuotePacket(data, length, flags, serverKind);
}

// ---- answers

void CQXChildFrame::DistributeAnswer(const CommData& answer) {
    // A view may remove itself or others while it handles the answer: the copy keeps the loop
    // valid, and the test below skips views that have left the page.
    const std::vector<PageView*> views = views_;
    for (PageView* view : views) {
        if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
        view->OnAnswer(answer);
    }
    // The quote tables of the page and a visible broker seat list take it as it arrived. A
    // table may go while another one handles the answer: each is looked up again by its window.
    if (!m_hWnd || !answer.data || answer.length <= 0) return;
    // Handles are gathered before the first table is called, because a handler may change the
    // window tree.
    std::vector<ui::HWND> tables;
    CollectQuoteTables(m_hWnd, &tables);
    for (ui::HWND hwnd : tables)
        if (CQXGridTable* table = ui::IsWindow(hwnd) ? QuoteTableOf(hwnd) : nullptr)
            table->HandleCommData(answer);
    if (BrokerListWindow* broker = GetBrokerListWindow();
        broker && ui::IsWindowVisible(broker->GetWindow()->GetSafeHwnd()))
        broker->HandleCommData(answer);
}

int CQXChildFrame::OnCommEvent(uintptr_t, intptr_t data) {
    // Gives back the router's result: 1 for an answer passed on, 0 for a connection notice or a
    // dropped record.
    return RouteReceivedRecord(ui::UnpackPtr<const CommNotifyData>(data));
}

ui::LRESULT CQXChildFrame::OnCommDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    // The manager gets this frame as the host of the message.
    return GetCommDataManager().OnCommNotify(this, wParam, lParam);
}

ui::LRESULT CQXChildFrame::OnGetTavMainMessage(ui::WPARAM wParam, ui::LPARAM) {
    // wParam 0 asks for the host of the active page.
    if (wParam == 0) return ui::PackPtr(static_cast<CQXBaseMainFrame*>(this));
    // Its own id: the quote service's start step that starts the formula library hidden, with
    // the main frame as its host.
    if (wParam == shell::SuiteMessageId(shell::SuiteMessage::kGetTavMain)) {
        shell::CApiCompile* binding = shell::GetApiCompile();
        shell::CMainFrame* main = shell::GetMainFrame();
        // The binding must succeed before the library is called. The sender gets 1 only when
        // TavOpenCompile was called, and 0 when the binding or the main frame is missing.
        if (!binding || !main || !binding->Bind()) return 0;
        binding->TavOpenCompile(main->GetSafeHwnd(), nullptr, shell::kCompileStartupMode);
        return 1;
    }
    return 0;
}

ui::LRESULT CQXChildFrame::OnCompileDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    return OnCompileData(wParam, lParam);
}

ui::LRESULT CQXChildFrame::OnCompileDragDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    return OnCompileDragData(wParam, lParam);
}

ui::LRESULT CQXChildFrame::OnCompileUpdateDataMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    return OnCompileUpdateData(wParam, lParam);
}

ui::LRESULT CQXChildFrame::OnInitTablesBuiltMessage(ui::WPARAM wParam, ui::LPARAM) {
    // wParam carries the number of rebuilt tables.
    OnInitTablesBuilt(int(wParam));
    return 0;
}

void CQXChildFrame::OnIndexBarSettings() { GetFrameWindowFactory().RunIndexBarDialog(this); }

void CQXChildFrame::OnInvestCalculator() { ShowInvestCalculator(this); }

// The memos of the active page's instrument.
void CQXChildFrame::OnMemoBrowser() {
    const StockUserInfo* stock = GetCurrentStock();
    // The code is passed by address from within the instrument, or as null when the page has none.
    GetFrameWindowFactory().ShowMemoBrowser(this, stock ? &stock->codeInfo : nullptr);
}

void CQXChildFrame::OnChar(ui::UINT character, ui::UINT, ui::UINT) {
    // A chart that used the key already says so.
    int& consumed = shell::ChartKeyConsumedFlag();
    if (consumed) {
        // The flag stands for one key only; left set, it would swallow the next character as well.
        consumed = 0;
        return;
    }
    OnFrameChar(ui::WM_CHAR, character);
}

void CQXChildFrame::OnClose() {
    // Set before the base class closes the window, so CanClosePage already answers yes, even for
    // the last page. No member is touched after the base call.
    closing_ = true;
    ui::MDIChildWnd::OnClose();
}

void CQXChildFrame::OnTimer(std::uintptr_t id) {
    // The refresh timer belongs to the chain, which arms the next frame; other timers go to the
    // base class.
    if (id == kRefreshTimerId) {
        OnRefreshTimer(this);
        return;
    }
    ui::MDIChildWnd::OnTimer(id);
}

void CQXChildFrame::OnDestroy() {
    // Done while the window still exists, since the armed timer is bound to it. The destructor
    // repeats it for a frame that ends without this message.
    ForgetRefreshFrame(this);
    // A calculator still open over this page goes with it.
    if (ui::Window* calculator = GetInvestCalculator();
        calculator && ui::GetParent(calculator->GetSafeHwnd()) == m_hWnd)
        DestroyInvestCalculator();
    // The main frame drops the page before the base class finishes with the window.
    if (shell::CMainFrame* main = shell::GetMainFrame()) main->RemovePage(this);
    ui::MDIChildWnd::OnDestroy();
}
