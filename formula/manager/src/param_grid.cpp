// The parameter grid and its in-place cell editor.
#include "formula_manager/param_grid.h"

#include <cstdio>

#include "base/text.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Shows parameters as rows of a list control and lets the user edit one cell at a time through a
// single edit window laid over it. Load fills rows from a formula's own parameter table and Rows
// reads them back as text; nothing is written to the formula here. BeginEdit places the edit and
// EndEdit takes its text back, with editRow_ telling whether an edit is open. SetupParamGrid must
// run first, as it makes the columns, the rows and the edit window.
constexpr const char* kHeadings[6] = {"", "参数名", "最小", "最大", "当前值", "步长"};
// Both arrays are indexed by column, so their order must agree with the kColumn constants. Column
// 0 holds the row number.
constexpr int kWidths[6] = {34, 110, 70, 70, 70, 70};
constexpr UINT kIdCellEdit = 1;

// The %g format keeps six significant digits and drops trailing zeros: 5.0 becomes "5" and 1234567
// becomes "1.23457e+06".
std::string NumberText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// The cell editor: Enter and Tab end the edit and keep the text, Escape drops it.
class CParamGrid::CellEdit : public Edit {
  public:
    explicit CellEdit(CParamGrid* grid) : grid_(grid) {}

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_TAB)) {
            grid_->EndEdit(true);
            return 0;
        }
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            grid_->EndEdit(false);
            return 0;
        }
        // The key was handled as WM_KEYDOWN; the character that follows it must not reach the
        // edit.
        if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_TAB || wParam == VK_ESCAPE))
            return 0;
        // Without this answer a surrounding dialog would take Enter, Tab and Escape for itself.
        if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        if (message == WM_KILLFOCUS) {
            // The base class finishes losing the focus before EndEdit hides the window.
            const LRESULT r = Edit::WindowProc(message, wParam, lParam);
            grid_->EndEdit(true);
            return r;
        }
        return Edit::WindowProc(message, wParam, lParam);
    }

  private:
    CParamGrid* grid_;
};

// The edit_ reference binds to the object in editHolder_, so the header must declare editHolder_
// first.
CParamGrid::CParamGrid() : editHolder_(std::make_unique<CellEdit>(this)), edit_(*editHolder_) {}

CParamGrid::~CParamGrid() {
    // Destroying a focused edit can call EndEdit, which needs the grid's window, so the edit goes
    // first.
    if (edit_.GetSafeHwnd() != 0) edit_.DestroyWindow();
    if (GetSafeHwnd() != 0) DestroyWindow();
}

void CParamGrid::SetupParamGrid(int rows) {
    DeleteAllItems();
    // Deletes the first column until none is left, which allows the setup to be repeated.
    while (DeleteColumn(0)) {
    }
    for (int c = 0; c < 6; ++c)
        InsertColumn(c, kHeadings[c], c == 0 ? LVCFMT_RIGHT : LVCFMT_CENTER, kWidths[c]);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int r = 0; r < rows; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", r + 1);
        InsertItem(r, number);
    }
    if (edit_.GetSafeHwnd() == 0) {
        edit_.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, Rect(0, 0, 10, 10), this, kIdCellEdit);
        edit_.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), 0);
    }
}

void CParamGrid::ClearCells() {
    // An open edit is dropped first, or its text would later land in a cleared cell.
    EndEdit(false);
    for (int r = 0; r < GetItemCount(); ++r)
        for (int c = kColumnName; c <= kColumnStep; ++c) SetItemText(r, c, "");
}

// The name alone decides: a row with values but a blank name counts as empty. Returns -1 when the
// grid is full.
int CParamGrid::FirstEmptyRow() const {
    for (int r = 0; r < GetItemCount(); ++r)
        if (base::TrimText(GetItemText(r, kColumnName)).empty()) return r;
    return -1;
}

void CParamGrid::Load(CExpression* formula, bool append) {
    if (!append) ClearCells();
    CMapVariabile* params = formula != nullptr ? formula->GetOwnParamTable() : nullptr;
    if (params == nullptr) return;
    params->ForEach([&](const std::string& name, CValue* value) {
        auto* number = dynamic_cast<CNumericValue*>(value);
        const int row = FirstEmptyRow();
        // Non-numeric values are passed over, and once the rows are used up the remaining
        // parameters are not shown: six parameters in four rows show the first four.
        if (number == nullptr || row < 0) return;
        SetItemText(row, kColumnName, name.c_str());
        SetItemText(row, kColumnMin, NumberText(number->GetMin()).c_str());
        SetItemText(row, kColumnMax, NumberText(number->GetMax()).c_str());
        SetItemText(row, kColumnValue, NumberText(number->GetValue()).c_str());
        SetItemText(row, kColumnStep, NumberText(number->GetStep()).c_str());
    });
}

// Rows without a name are left out, so the result has no gaps. Text still in the cell editor is
// not included until EndEdit stores it.
std::vector<ParamRow> CParamGrid::Rows() const {
    std::vector<ParamRow> rows;
    for (int r = 0; r < GetItemCount(); ++r) {
        ParamRow row{base::TrimText(GetItemText(r, kColumnName)), GetItemText(r, kColumnMin),
                     GetItemText(r, kColumnMax), GetItemText(r, kColumnValue),
                     GetItemText(r, kColumnStep)};
        if (!row.name.empty()) rows.push_back(row);
    }
    return rows;
}

void CParamGrid::SetCell(int row, int column, const std::string& text) {
    SetItemText(row, column, text.c_str());
}

void CParamGrid::BeginEdit(int row, int column) {
    if (row < 0 || row >= GetItemCount() || column < kColumnName || column > kColumnStep) return;
    // Stores the previous cell while editRow_ still names it.
    EndEdit(true);
    // Scrolling moves the cells, so it must come before the rectangle is read.
    EnsureVisible(row, false);
    Rect cell;
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell)) return;
    editRow_ = row;
    editColumn_ = column;
    edit_.SetWindowText(GetItemText(row, column));
    edit_.MoveWindow(cell);
    edit_.ShowWindow(SW_SHOW);
    edit_.SetFocus();
    edit_.SetSel(0, -1);
}

void CParamGrid::EndEdit(bool keep) {
    if (editRow_ < 0) return;
    const int row = editRow_, column = editColumn_;
    // Cleared before the edit is hidden, because hiding it takes the focus away and calls
    // EndEdit(true) again. The second call then returns at once; otherwise Escape would keep the
    // text after all.
    editRow_ = editColumn_ = -1;
    if (keep) {
        std::string text = base::TrimText(edit_.GetWindowText());
        // Names are stored in capitals, so "n1" becomes "N1"; numbers stay as typed.
        if (column == kColumnName) text = base::ToUpperText(text);
        SetItemText(row, column, text.c_str());
    }
    edit_.ShowWindow(SW_HIDE);
}

LRESULT CParamGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) {
        LVHITTESTINFO hit;
        hit.pt = Point(short(LOWORD(lParam)), short(HIWORD(lParam)));
        SubItemHitTest(&hit);
        if (hit.iItem >= 0) {
            // A double click on the row number edits the name instead.
            BeginEdit(hit.iItem, hit.iSubItem < kColumnName ? kColumnName : hit.iSubItem);
            return 0;
        }
    }
    if (message == WM_KEYDOWN && wParam == VK_F2) {
        const int row = GetNextItem(-1, LVNI_SELECTED);
        // Without a selection F2 starts at row 0; in an empty grid BeginEdit refuses that row.
        BeginEdit(row < 0 ? 0 : row, kColumnName);
        return 0;
    }
    return ListCtrl::WindowProc(message, wParam, lParam);
}
