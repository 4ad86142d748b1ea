// The quote table as an object: its state, the row list, the timers (cyclic page turning,
// deferred filling of long lists, the redraw after pushes), the column-width fitting and the
// request ranges of its sources.
#include "grid/quote_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/live_objects.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/display_names.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "ui/dc.h"
#include "ui/message_queue.h"

namespace {

constexpr const char* kTableKind = "CQXGridTable";
constexpr int kCycleSetting = 26165;

// The process-wide counter passed as the position of the cyclic scroll.
int& CycleCounter() {
    // Every table shares this number, so a tick of one table's cyclic timer also advances the
    // value the next table passes.
    static int counter = 0;
    return counter;
}

}  // namespace

// The key returned by the registration is kept because the destructor needs it to take this object
// off the list again.
CQXGridTable::CQXGridTable() : key_(base::RegisterLiveObject(this, kTableKind)) {}

// The calculation is cancelled before anything it could use goes away, and the registration is
// revoked before the rows and columns are torn down. DeleteColumns(-1, -1) covers all columns and
// clears the header cells' pointers to them first.
CQXGridTable::~CQXGridTable() {
    CancelCalculation();
    base::RevokeLiveObject(key_);
    RemoveAllStocks();
    DeleteColumns(-1, -1);
}

// Routes the window messages that a quote table treats differently from a plain grid and leaves
// the rest to CQXGridCtrl. A case that returns 0 without calling the base class hides the message
// from it, as with WM_SYSCHAR; WM_SYSKEYDOWN is handled here and then passed on as well.
ui::LRESULT CQXGridTable::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_TIMER:
            OnTableTimer(std::uintptr_t(wParam));
            return 0;
        case ui::WM_COMMAND: {
            const ui::UINT id = ui::LOWORD(wParam);
            if (id >= kCmdTableFirst && id <= kCmdTableLast) {
                OnGridCommand(id);
                return 0;
            }
            return CQXGridCtrl::WindowProc(message, wParam, lParam);
        }
        case ui::WM_KEYUP: {
            // The base class gets the key first because it may move the focus; the code sent next
            // then belongs to the row in focus afterwards.
            const ui::LRESULT r = CQXGridCtrl::WindowProc(message, wParam, lParam);
            SendCodeToTradingWindow();
            return r;
        }
        case ui::WM_SYSKEYDOWN:
            OnSysKeyDown(ui::UINT(wParam));
            return CQXGridCtrl::WindowProc(message, wParam, lParam);
        case ui::WM_SYSCHAR:
            OnSysChar(ui::UINT(wParam));
            return 0;
        case ui::WM_CHAR:
            // A quote table's cells are not edited: a typed character goes to the page frame,
            // which opens the keyboard wizard with it.
            if (CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr); frame && frame->GetFrameHwnd()) {
                ui::SendMessage(frame->GetFrameHwnd(), ui::WM_CHAR, wParam, lParam);
                return 0;
            }
            return CQXGridCtrl::WindowProc(message, wParam, lParam);
        case kMsgTableRefresh:
            // wParam 1 asks for a new layout; any other value requests data for the first
            // kFirstFillRows rows.
            if (wParam == 1)
                OnLayoutChanged();
            else
                RequestRowData(0, kFirstFillRows, false);
            return 0;
        default:
            return CQXGridCtrl::WindowProc(message, wParam, lParam);
    }
}

// Tells the timers apart by id. The redraw and fill timers work once and are killed when they have
// done their job, the cyclic timer keeps running, and an unknown id goes to OnTimer.
void CQXGridTable::OnTableTimer(std::uintptr_t id) {
    if (redrawTimer_ && id == redrawTimer_) {
        // Only the page on show repaints; a hidden page's timer fires again.
        CQXBaseMainFrame* active = GetBaseMainFrame(nullptr);
        ui::Window* frame = GetPageFrame();
        if (frame && active && active->GetFrameHwnd() != frame->m_hWnd) return;
        KillTimer(redrawTimer_);
        redrawTimer_ = 0;
        InvalidateGrid();
        return;
    }
    if (fillTimer_ && id == fillTimer_) {
        KillTimer(fillTimer_);
        fillTimer_ = 0;
        // InitTable has shown only the first rows of a long list; this step brings the grid to the
        // full row count it left in pendingFillRows_.
        SetDataRowCount(pendingFillRows_, false);
        pendingFillRows_ = 0;
        return;
    }
    if (id == kCycleTimer) {
        // A hidden table stops its cycle altogether: the mode becomes -1, so showing the window
        // again does not resume the turning without a new StartCycle.
        if (!IsWindowVisible()) {
            StartCycle(-1);
            return;
        }
        if (IsPaged()) {
            // Wraps round at either end by placing the page just outside the range before the
            // scroll step. With 5 pages, page 0 going back is set to 5, so one step back gives 4;
            // page 4 going forward is set to -1, so one step forward gives 0.
            if ((cycleMode_ == 0 || cycleMode_ == 2) && m_currentPage <= 0)
                m_currentPage = m_pageCount;
            else if ((cycleMode_ == 1 || cycleMode_ == 3) && m_currentPage >= m_pageCount - 1)
                m_currentPage = -1;
        }
        const int previous = CycleCounter()++;
        // A paged table turns its pages, as its scroll bar does.
        if (IsPaged())
            OnVScrollPaged(ui::UINT(cycleMode_), ui::UINT(previous));
        else
            OnVScroll(ui::UINT(cycleMode_), ui::UINT(previous), nullptr);
        return;
    }
    OnTimer(id);
}

// Starts, changes or (with -1) stops the cyclic scroll. The mode doubles as the scroll code that
// OnTableTimer passes on: 0 and 2 go back, 1 and 3 go forward. It is stored even without a window,
// but then no timer is touched.
void CQXGridTable::StartCycle(int mode) {
    cycleMode_ = mode;
    if (!IsWindow()) return;
    KillTimer(kCycleTimer);
    if (mode == -1) return;
    // One second applies to modes 0 and 1, and to the other modes when the setting is absent or
    // not positive. A setting of "5" gives 5000 ms.
    ui::UINT ms = 1000;
    if (mode != 0 && mode != 1) {
        if (TavSettingProperty* setting = GetPublicData()->GetSetting(kCycleSetting)) {
            const int seconds = std::atoi(setting->value.c_str());
            // Text without a leading number reads as 0 and also ends here. The corrected value is
            // written back into the shared setting, and ms keeps its 1000 to match.
            if (seconds <= 0)
                setting->value = "1";
            else
                ms = ui::UINT(seconds) * 1000;
        }
    }
    SetTimer(kCycleTimer, ms);
}

void CQXGridTable::OnDestroy() {
    CQXGridCtrl::OnDestroy();
    if (redrawTimer_) KillTimer(redrawTimer_);
    if (fillTimer_) KillTimer(fillTimer_);
    // With the ids at zero, OnTableTimer no longer takes a late timer message for one of these
    // two.
    redrawTimer_ = fillTimer_ = 0;
    StartCycle(-1);
}

// ---------------------------------------------------------------------------------------------
// Row list

void CQXGridTable::ResetRowList() {
    // The fixed rows get null entries so that a position in rowStocks_ equals the grid row before
    // sorting. With one fixed row, the first instrument sits at position 1.
    RemoveAllStocks();
    rowStocks_.assign(size_t(std::max(0, GetFixedRowCount())), nullptr);
    SetPendingRow(-1);
}

// Replaces the row list with pointers into the caller's array. The records are not copied, so the
// array must stay in place while the list refers to it. A null array or a count below 1 leaves the
// old list as it was.
void CQXGridTable::AddStockRecords(StockUserInfo* records, int count) {
    if (!records || count <= 0) return;
    ResetRowList();
    bool focused = false;
    for (int i = 0; i < count; ++i) {
        if (!focused && IsSameCode(&records[i].codeInfo, &currentSource_.code)) {
            // Gives the one-based number among the data rows, taken before the record is appended.
            // With one fixed row, the third record finds a size of 3, and 3 - 1 + 1 = 3. Only the
            // first match counts, so a duplicate further down does not move the focus.
            SetPendingRow(int(rowStocks_.size()) - GetFixedRowCount() + 1);
            focused = true;
        }
        rowStocks_.push_back(&records[i]);
    }
}

// Works as AddStockRecords does, but from an array of pointers. The whole array is taken, and
// count only has to be at least 1. A null entry is kept and still occupies its row.
void CQXGridTable::AddStocks(const std::vector<StockUserInfo*>& array, int count) {
    if (count < 1) return;
    ResetRowList();
    bool focused = false;
    for (StockUserInfo* s : array) {
        if (!focused && s && IsSameCode(&s->codeInfo, &currentSource_.code)) {
            SetPendingRow(int(rowStocks_.size()) - GetFixedRowCount() + 1);
            focused = true;
        }
        rowStocks_.push_back(s);
    }
}

int CQXGridTable::MoveRowRecord(int from, int to) {
    const int n = int(rowStocks_.size());
    // Both positions count from the start of the list, fixed rows included. The test for a null
    // entry keeps the placeholders of the fixed rows from being moved.
    if (from < 0 || to < 0 || from >= n || to >= n || from == to || !rowStocks_[size_t(from)])
        return 0;
    StockUserInfo* moved = rowStocks_[size_t(from)];
    rowStocks_.erase(rowStocks_.begin() + from);
    // Erasing shifts the later positions down by one, hence to - 1 when moving down. In A B C D,
    // moving 1 to 3 gives A C B D, with B just before the record that was at 3; moving 3 to 1
    // gives A D B C.
    rowStocks_.insert(rowStocks_.begin() + (from < to ? to - 1 : to), moved);
    const std::string block = SourceBlockName();
    if (!block.empty()) ReplaceBlockMembers(block);
    BuildPages(m_pagedRowTotal, GetFocusOffsetInPage(), 0);
    OnLayoutChanged();
    return 1;
}

// The focused row takes precedence and the start of the selection is the fallback. One valid cell
// of the two is enough, since GetRowStock checks the row range itself.
StockUserInfo* CQXGridTable::GetFocusRecord() {
    if (!IsValidCellId(m_selectionStartCell) && !IsValidCellId(m_focus)) return nullptr;
    if (StockUserInfo* s = GetRowStock(m_focus.row)) return s;
    return GetRowStock(m_selectionStartCell.row);
}

// Takes a position in the row list, not a grid row: once the grid is sorted the two can differ,
// and GetRowStock is the one that follows the display. Fixed rows give null.
StockUserInfo* CQXGridTable::GetRowRecord(int position) {
    if (position < 0 || position >= int(rowStocks_.size())) return nullptr;
    return rowStocks_[size_t(position)];
}

// Reads the record from the item data of the row's cell in column 10047 or else 10058, so it
// follows what the grid shows. A table with neither column gives null for every row. The cast
// relies on those data cells holding nothing but StockUserInfo pointers.
StockUserInfo* CQXGridTable::GetRowStock(int row) {
    if (row < 1 || row >= GetRowCount()) return nullptr;
    for (int id : {10047, 10058}) {
        const int col = FindColumnIndex(id);
        if (col < 0) continue;
        if (void* data = GetItemData(row, col)) return static_cast<StockUserInfo*>(data);
    }
    return nullptr;
}

int CQXGridTable::GetRowStocks(std::vector<StockUserInfo*>* array) {
    if (!array) return 0;
    // When this holds, the order is taken from the grid rows, otherwise from the row list. Either
    // way null entries are left out and records are appended, so the returned size includes what
    // the array already held.
    if (IsSortStale()) {
        for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
            if (StockUserInfo* s = GetRowStock(r)) array->push_back(s);
    } else {
        for (StockUserInfo* s : rowStocks_)
            if (s) array->push_back(s);
    }
    return int(array->size());
}

int CQXGridTable::ActivateView(ui::Window* view) {
    ui::Window* frame = GetPageFrame();
    if (!frame || !view) return 0;
    return GetStockPageHost() && GetStockPageHost()->ActivateView(frame, view) ? 1 : 0;
}

void CQXGridTable::OnFunctionKey(ui::UINT key, StockUserInfo* record) {
    if (GetStockPageHost()) GetStockPageHost()->RunFunctionKey(key, record);
}

// The four numbers are margins inside the view, not coordinates. The extra pixel shifts only the
// left and top edges: with a view from 0 to 400, left 10 and right 20, x is 11 and the width 369,
// which ends at 380.
void CQXGridTable::MoveInView(CQXView* view, int left, int top, int right, int bottom) {
    if (!view || !m_hWnd) return;
    ui::Rect r;
    view->GetViewRect(&r);
    view->LogicalToDeviceRect(&r);
    const int x = r.left + left + 1, y = r.top + top + 1;
    MoveWindow(x, y, r.right - right - x, r.bottom - bottom - y, false);
}

// Kind 1 collects all rows, kind 2 the rows in view, and any other kind nothing. Kind 2 also
// records the range in the request members, even when it turns out empty.
int CQXGridTable::CollectRequestStocks(std::vector<StockUserInfo*>* array, int kind) {
    if (!array) return 0;
    if (kind == 1) return GetRowStocks(array);
    if (kind != 2) return 0;
    const int f = GetTopRowIndex();
    int c = GetVisibleRowCount();
    const int listed = int(rowStocks_.size()) - GetFixedRowCount();
    // At the top with three visible rows or fewer, the request covers the first fill instead,
    // limited to the rows listed.
    if (f == 0 && c <= 3) c = std::min(listed, kFirstFillRows);
    // Shortens the range only if both the grid and the list end before it. With first row 20, 15
    // visible and 31 entries, c becomes 11.
    if (GetRowCount() < f + c && int(rowStocks_.size()) < f + c) c = int(rowStocks_.size()) - f;
    requestFirstRow_ = f;
    requestEndRow_ = f + std::max(0, c);
    if (c <= 0) return 0;
    // The loop below includes row f + c, hence one more than c: from row 20 with c = 15 it visits
    // rows 20 to 35, which is 16. GetRowStock returns null for a row past the grid's end.
    requestedCount_ = c + 1;
    for (int r = f; r <= f + c; ++r)
        if (StockUserInfo* s = GetRowStock(r)) array->push_back(s);
    return int(array->size());
}

// Translates a source into the row count and range kind of a data request. Both outputs are
// optional and are first set to 0 and -1, the values that remain when the result is false.
bool CQXGridTable::GetRequestRange(StockSourceItem* source, int columnId, int* count, int* kind) {
    if (count) *count = 0;
    if (kind) *kind = -1;
    if (!source) return false;
    const int listed = std::max(0, int(rowStocks_.size()) - GetFixedRowCount());
    switch (source->kind & 0xF00) {
        case 0x100:
        case 0x400: {
            const uint16_t market = source->markets[0] ? source->markets[0] : source->code.marketType;
            if (count) *count = (columnId == 10122 || columnId == 10124) ? listed : 0;
            // A market with bit 0x40 keeps only its low four bits under 0x1300, so 0x47 becomes
            // 0x1307. Other values pass unchanged.
            if (kind) *kind = (market & 0x40) ? ((market & 0xF) | 0x1300) : market;
            return true;
        }
        case 0x200:
            // This changes the caller's source: from the next call on, it takes the 0x300 branch
            // directly.
            source->kind |= 0x300;
            [[fallthrough]];
        case 0x300:
            if (count) *count = listed;
            if (kind) *kind = kRangeBlock;
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Column widths

void CQXGridTable::NoteTextWidth(int column, int length) {
    // Collects the widest text per column until ApplyPendingWidths uses it; pendingChars 0 means
    // nothing was noted. The first note starts from the title or the earlier need, whichever is
    // larger, so a column does not shrink when its texts get shorter. Lengths are in bytes.
    if (column < 0 || column >= int(columns_.size()) || !columns_[size_t(column)]) return;
    GridColumn* c = columns_[size_t(column)].get();
    const int title = int(GetItemText(0, column).size());
    if (c->pendingChars == 0) c->pendingChars = std::max(title + 1, int(c->neededChars));
    c->pendingChars = std::max(c->pendingChars, length + 1);
    // The sorted column gets two more characters if it lacks them. A title of 4 starts at 5, which
    // is below 6, so it becomes 7; the next call finds 7 and adds nothing.
    if (column == GetSortColumn() && c->pendingChars < title + 2) c->pendingChars += 2;
}

// Turns the noted lengths into column widths in two passes: the first sums what all columns need,
// the second shares out the room left in the window. Only columns with a note are resized, and
// their notes are cleared.
void CQXGridTable::ApplyPendingWidths() {
    const int count = int(columns_.size());
    if (count == 0 || !IsWindow()) return;
    int wanted = 0;
    bool any = false;
    // A column without new text counts with what it needs, not with the share of spare room
    // it got last time, so that the room is shared out the same way at every refresh.
    for (auto& c : columns_) {
        wanted += c->pendingChars ? c->pendingChars : c->neededChars ? c->neededChars : c->GetWidthChars();
        any = any || c->pendingChars != 0;
    }
    if (!any) return;
    ui::Rect client;
    GetClientRect(&client);
    // The width of a character is the divisor below, so it must not be 0, even without a device
    // context.
    int w = 1;
    if (ui::DC* dc = GetGridDC()) {
        ui::HGDIOBJ old = dc->SelectObject(GetFontOfKind(1));
        w = std::max(1, dc->GetTextExtent("0").cx);
        dc->SelectObject(old);
        ReleaseGridDC(dc);
    }
    // One and a half characters are held back at the edge. A client 800 wide with w = 8 holds 98;
    // if 90 are wanted, 8 are spare. Ten columns then get one each until the 8 are used up, while
    // five columns get 1 each and the last also takes the remaining 3.
    int extra = (client.right - (w + w / 2) - client.left) / w - wanted;
    const bool oneByOne = extra > 0 && extra < count;
    const int per = oneByOne ? 0 : std::max(0, extra / count);
    const int rest = oneByOne ? 0 : std::max(0, extra % count);
    for (int i = 0; i < count; ++i) {
        GridColumn* c = columns_[size_t(i)].get();
        const bool fixedWidth = c->id == 10075 || c->id == 10076 || c->id == 10058;
        if (!c->pendingChars) {
            // Its spare character stays where it went before, so no other column takes it.
            if (oneByOne && extra > 0 && !fixedWidth && c->neededChars) --extra;
            continue;
        }
        // Stores the need without the spare share, because this is what the next refresh adds up.
        c->neededChars = c->pendingChars;
        int chars;
        if (c->id == 10075 || c->id == 10076)
            chars = 1;
        else if (c->id == 10058)
            chars = 9;
        else if (oneByOne && extra > 0) {
            chars = c->pendingChars + 1;
            --extra;
        } else if (i == count - 1 && rest > 0)
            chars = c->pendingChars + per + rest;
        else
            chars = c->pendingChars + per;
        c->SetWidthChars(chars);
        c->pendingChars = 0;
        ResetColumnWidth(i);
    }
    UpdateHorzScrollBar();
}

// ---------------------------------------------------------------------------------------------
// Opening a chart page

namespace {
StockPageHost*& PageHost() {
    // Stays null until SetStockPageHost is called. The pointer is not owned, so the host must
    // outlive its use or be reset to null.
    static StockPageHost* host = nullptr;
    return host;
}
}  // namespace

void SetStockPageHost(StockPageHost* host) { PageHost() = host; }
StockPageHost* GetStockPageHost() { return PageHost(); }

namespace {
TradingCodeSink& CodeSink() {
    static TradingCodeSink sink;
    return sink;
}
}  // namespace

void SetTradingCodeSink(TradingCodeSink sink) { CodeSink() = std::move(sink); }

// Does nothing without a focused record or a registered sink; an empty std::function would throw
// if called.
void CQXGridTable::SendCodeToTradingWindow() {
    StockUserInfo* record = GetFocusRecord();
    if (record && CodeSink()) CodeSink()(GetStockDisplayCode(record));
}

namespace {

void CommandTo(ui::Window* window, ui::UINT command) {
    if (window && window->m_hWnd) ui::SendMessage(window->m_hWnd, ui::WM_COMMAND, command, 0);
}

// A block opens through the page frame as the keyboard wizard's block choice does; F5 (the chart
// key) has nothing to show for it.
void OpenBlockRecord(StockUserInfo* record, ui::UINT key) {
    if (key == kKeyF5) return;
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (!frame || !frame->GetFrameHwnd()) return;
    WizardResultData result;
    const StockUserBlock* block = record->AsBlock();
    // strnlen bounds the read, since a name that fills the whole array has no terminating zero.
    result.SetText(block ? std::string(block->blockName, strnlen(block->blockName, sizeof block->blockName))
                         : record->GetName());
    result.code = record->codeInfo;  // SetText clears the rest of the record
    static const ui::UINT message = ui::RegisterWindowMessage("Compile Drag Data");
    // The message carries the address of a local object. SendMessage returns only after the
    // handling, so the object is still alive; a posted message would leave a dangling pointer.
    ui::SendMessage(frame->GetFrameHwnd(), message, kDragDataBlockChoice, ui::PackPtr(&result));
}

}  // namespace

// Opens the record in the first way that fits: block, page of several instruments, the host view
// itself, a frame of its own, a named page, or an ordinary stock frame. Null does not always mean
// failure: it is also the result when an existing view was told to show the record.
ui::Window* OpenStockPageFromTable(StockUserInfo* record, CQXGridTable* table, ui::Window* hostView,
                                   ui::UINT key) {
    if (!record) return nullptr;
    if (GetMarketBourse(record->codeInfo.marketType) == kBourseBlock) {
        OpenBlockRecord(record, key);
        return nullptr;
    }
    StockPageHost* host = PageHost();
    if (!host) return nullptr;
    const bool chartKey = key == kKeyF5 || key == kKeyEnterOpen;
    // A page of several instruments shows the trend of its finance figure's choice in itself.
    if (hostView && host->HasPageStyle(hostView, kMultiPageStyle)) {
        if (host->FinanceFigureFollowsTrend(hostView)) CommandTo(hostView, kCmdIntradayTrend);
        return nullptr;
    }
    const bool ownFrames = GetPublicData()->TestStyleFlag(kStyleFlagOwnStockFrames) != 0;
    // A view linked to the table that holds fewer than two instruments is switched to the trend in
    // place, instead of opening another frame. The chart keys skip this.
    if (hostView && table && table->FindLinkedView() && !chartKey && ownFrames &&
        host->FrameStockCount(hostView) < 2) {
        CommandTo(hostView, kCmdIntradayTrend);
        return nullptr;
    }
    std::vector<StockUserInfo*> list;
    if (ownFrames) {
        ui::Window* frame = host->OpenStockFrame(record);
        if (!frame) return nullptr;
        // The list stays empty for other keys, so ShowStock then gets the record alone.
        if (key == kKeyEnterOpen && table) table->GetRowStocks(&list);
        host->ShowStock(frame, record, 1, list);
        if (key == kKeyEnterOpen) {
            if (table)
                host->RunTechAnalysis(frame, record);
            else
                host->OpenTechAnalysisPage(frame, record);
        }
        return frame;
    }
    ui::Window* frame = table ? table->GetPageFrame() : host->ActiveFrame();
    if (table) table->GetRowStocks(&list);
    const bool index = host->IsIndexRecord(record);
    // Index records never take this path; they go to OpenStockFrame and get a refresh afterwards.
    // With a table the named page is filled from its list and null is returned, without one the
    // page itself.
    if (!index && frame && host->HasNamedPage(record, kCmdIntradayTrend)) {
        ui::Window* named = host->OpenNamedPage(frame, record, kCmdIntradayTrend);
        if (!named || !table) return named;
        host->ShowStock(named, record, 0, list);
        return nullptr;
    }
    ui::Window* opened = host->OpenStockFrame(record);
    if (!opened || !table) return opened;
    host->ShowStock(opened, record, 0, list);
    if (index) host->RefreshPage(opened);
    return opened;
}

bool CQXGridTable::IsLocalSortColumn(int id) {
    // Ids 11160 to 11171 lie between the two ranges and are not included.
    return (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199) || id == 10047 ||
           id == 10058;
}

// Starts with the window itself and climbs through its parents. For each it checks the whole chain
// of base classes by name, so a window derived from CMainFrame is found too.
ui::Window* CQXGridTable::FindMainFrameAncestor(ui::Window* window) {
    for (; window; window = window->GetParent())
        for (const base::RuntimeClass* cls = window->GetRuntimeClass(); cls; cls = cls->baseClass)
            if (std::string_view(cls->className) == "CMainFrame") return window;
    return nullptr;
}
