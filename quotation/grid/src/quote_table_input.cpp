// What a user does with the rows of a quote table: Enter, F5 and a double click open the chart
// page of the row's instrument, minus toggles the automatic page turning, and a click on a
// column header sorts (by a ranking request when the server ranks that column).
#include "common/stock_user_info.h"
#include "grid/quote_table.h"

namespace {

constexpr ui::UINT kKeyEnter = 13;
constexpr ui::UINT kKeyF5 = 116;
constexpr ui::UINT kKeyPadMinus = 109;
constexpr ui::UINT kKeyMinus = 189;

}  // namespace

void CQXGridTable::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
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
        OpenStockPageFromTable(record, this, fromKey ? kKeyEnter : 0);
        return;
    }
    if (!fromKey) CQXGridCtrl::OnLButtonDblClk(flags, pt);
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
        SetSortState(cell.col, false);  // a new column ranks from the top value down
    m_sortCache.Clear();
    RedrawFixedRows();
    // Both kinds go through the request: a local sort orders the row list first, a ranked column
    // asks the server for the ranking of the table's source.
    RequestRowData(-1, -1, true);
}
