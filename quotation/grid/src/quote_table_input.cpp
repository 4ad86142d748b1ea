// What a user does with the rows of a quote table: Enter, F5 and a double click open the chart
// page of the row's instrument, minus toggles the automatic page turning, and a click on a
// column header sorts (by a ranking request when the server ranks that column).
#include <string_view>

#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "grid/quote_table.h"
#include "ui/message_queue.h"

namespace {

constexpr ui::UINT kKeyEnter = 13;
constexpr ui::UINT kKeyPadMinus = 109;
constexpr ui::UINT kKeyMinus = 189;
constexpr ui::UINT kKeyF6 = 117;
constexpr ui::UINT kKeyF10 = 121;
constexpr ui::UINT kKeyF12 = 123;

void CommandToActiveFrame(ui::UINT command) {
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (frame && frame->GetFrameHwnd()) ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, command, 0);
}

bool IsKeyForwardingParent(ui::Window* parent) {
    if (!parent) return false;
    for (const base::RuntimeClass* cls = parent->GetRuntimeClass(); cls; cls = cls->baseClass) {
        const std::string_view name = cls->className;
        if (name == "CQXSplitterWnd" || name == "CTavTabCtrl" || name == "CDefRightBase" ||
            name == "CTavBaseDialog")
            return true;
    }
    return false;
}

// The record a table hands its parent with every key ("TAV_PARENT_MSG"); the parent may change
// the key in place or take it.
struct ParentKeyRecord {
    int32_t zero = 0;
    int32_t kind = 256;
    int32_t key = 0;
    int32_t rest[4] = {};
};

}  // namespace

void CQXGridTable::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    ui::Window* parent = GetParent();
    if (IsKeyForwardingParent(parent)) {
        static const ui::UINT message = ui::RegisterWindowMessage("TAV_PARENT_MSG");
        ParentKeyRecord record;
        record.key = int32_t(key);
        if (parent->SendMessage(message, ui::PackPtr(this), ui::PackPtr(&record))) return;
        key = ui::UINT(record.key);
    }
    CQXGridCtrl::OnKeyDown(key, repeat, flags);
    switch (key) {
        case kKeyEnter:
        case kKeyF5:
            // Enter behaves as a double click on the focus row.
            SendMessage(ui::WM_LBUTTONDBLCLK, key, 0);
            break;
        case kKeyPadMinus:
        case kKeyMinus:
            StartCycle(cycleMode_ == -1 ? 3 : -1);
            break;
        case kKeyF6:
            if (StockPageHost* pages = GetStockPageHost()) pages->OpenReportPage();
            break;
        case kKeyF12:
            CommandToActiveFrame(kCmdFrameF12);
            break;
        default:
            break;
    }
}

void CQXGridTable::OnLButtonDblClk(ui::UINT flags, ui::Point pt) {
    const bool fromKey = flags == kKeyEnter || flags == kKeyF5;
    if (!fromKey) {
        const GridCellId cell = GetCellFromPt(pt);
        if (!CanOpenStock(flags, cell.row, cell.col)) {
            CQXGridCtrl::OnLButtonDblClk(flags, pt);
            return;
        }
        if (cell.row >= 0 && cell.row < GetFixedRowCount()) return;
    }
    StockUserInfo* record = GetFocusRecord();
    if (record && !record->GetName().empty()) {
        // Only a table drawn into its page view has that view as host.
        OpenStockPageFromTable(record, this, m_bDrawIntoHost ? GetHostView() : nullptr,
                               fromKey ? flags : 0);
        SendCodeToTradingWindow();
        return;
    }
    if (!fromKey) CQXGridCtrl::OnLButtonDblClk(flags, pt);
}

void CQXGridTable::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    CQXGridCtrl::OnLButtonDown(flags, pt);
    SendCodeToTradingWindow();
}

void CQXGridTable::OnRButtonUp(ui::UINT, ui::Point pt) {
    ActivateView(GetOwnerView());
    const GridCellId cell = GetCellFromPt(pt);
    if (IsValidCellId(cell) && cell.row < GetFixedRowCount()) {
        menuColumn_ = cell.col;
        ShowCellMenu(pt, GetItemText(cell.row, cell.col));
        return;
    }
    ShowHeaderMenu(pt, cell);
}

void CQXGridTable::OnSysKeyDown(ui::UINT key) {
    if (key == kKeyF10) CommandToActiveFrame(kCmdStockInformation);
}

void CQXGridTable::OnFixedRowClick(const GridCellId& cell, int ascending) {
    GridColumn* column = GetColumnObject(cell.col);
    if (!column || cell.row >= GetFixedRowCount() || (column->GetColumnFlags() & kColFlagNoSort)) {
        CQXGridCtrl::OnFixedRowClick(cell, ascending);
        return;
    }
    if (ascending != -1)
        SetSortState(cell.col, ascending != 0);
    else if (cell.col == GetSortColumn())
        SetSortState(cell.col, !GetSortFlag());
    else
        SetSortState(cell.col, true);  // a new column first sorts its numbers ascending
    m_sortCache.Clear();
    RedrawFixedRows();
    // Both kinds go through the request: a local sort orders the row list first, a ranked column
    // asks the server for the ranking of the table's source.
    RequestRowData(-1, -1, true);
}
