// Editing hooks, the clipboard commands, paste of tab- or comma-separated text, the button
// release (help tip, end of sizing, header clicks, owner notice), the price-text hit test and the
// per-table grid-line setting.
#include <algorithm>
#include <cstring>

#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "common/stock_user_info.h"
#include "common/ui/in_place_edit.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_line_setting.h"
#include "ui/clipboard.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"

namespace {
// Bit in chartOptions that turns the next button release into a help request. OnLButtonUp clears
// it after showing the tip, so one setting serves one click.
constexpr uint64_t kHelpModeBit = 0x10000000;

// Carriage returns count as blanks because PasteTextAt splits on '\n' alone, so text with "\r\n"
// line ends leaves a '\r' on the last field. Text made only of blanks gives an empty string.
std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The function-local static is built on first use, so a writer can be set at any point of
// start-up. SaveGridLineSetting tests it before the call, so without a writer nothing is stored.
GridLineSettingWriter& Writer() {
    static GridLineSettingWriter writer;
    return writer;
}
}  // namespace

void SetGridLineSettingWriter(GridLineSettingWriter writer) { Writer() = std::move(writer); }

void CQXGridCtrl::OnEndEditCell(int row, int col, const std::string& text) {
    SetItemText(row, col, text.c_str(), 0x4);
}

CInPlaceEdit* CQXGridCtrl::CreateInPlaceEdit(const ui::Rect& rect, std::uint32_t style, int id,
                                             int row, int col, const std::string& text,
                                             ui::UINT key) {
    return CInPlaceEdit::Start(this, rect, style, ui::UINT(id), row, col, text, key);
}

// The name is registered once and the id kept. Registering the same name elsewhere yields the same
// id, which is how another window can recognise the data.
ui::UINT CQXGridCtrl::GridClipboardFormat() {
    static const ui::UINT format = ui::RegisterClipboardFormat("TAVGridInstrument");
    return format;
}

// Packs the focus record into 8 bytes: market type low byte first, then six code bytes. Market
// type 0x1234 gives 0x34, 0x12. An empty string means there is no focus record, and the copy and
// cut commands test for that.
std::string CQXGridCtrl::CopySelectionToDataSource() {
    StockUserInfo* record = GetFocusRecord();
    if (!record) return std::string();
    std::string bytes(8, '\0');
    bytes[0] = char(record->codeInfo.marketType & 0xFF);
    bytes[1] = char(record->codeInfo.marketType >> 8);
    std::memcpy(&bytes[2], record->codeInfo.code, 6);
    return bytes;
}

bool CQXGridCtrl::CanCopy() const {
    const CellRange r = GetSelectedCellRange();
    return !m_selected.empty() && IsValidRange(r);
}

void CQXGridCtrl::OnEditCopy() {
    // The record is fetched before the clipboard is opened, so with no focus record the old
    // clipboard contents survive.
    const std::string record = CopySelectionToDataSource();
    if (record.empty()) return;
    if (!ui::OpenClipboard(m_hWnd)) return;
    ui::EmptyClipboard();
    // The instrument key in the grids' own format, its code as the text beside it.
    ui::SetClipboardData(GridClipboardFormat(), record);
    // A short code is followed by zero bytes that must not reach the text: "AB12" plus two zeros
    // is cut to 4 characters. A full six-character code is still safe for strlen, as the string
    // ends itself with a zero.
    std::string code(record.data() + 2, 6);
    code.resize(std::strlen(code.c_str()));
    ui::SetClipboardText(code);
    ui::CloseClipboard();
}

void CQXGridCtrl::OnEditCut() {
    if (!HasStyle(GRIDSTYLE_EDITABLE)) return;
    // With no focus record there is nothing to copy, so the cells keep their contents.
    if (CopySelectionToDataSource().empty()) return;
    OnEditCopy();
    ClearSelectedCells();
}

void CQXGridCtrl::OnEditPaste() {
    if (!HasStyle(GRIDSTYLE_EDITABLE)) return;
    GridCellId start = m_focus;
    // Without a valid focus the paste starts at the first scrolled-in data cell. The second test
    // covers a grid that has no such cell.
    if (!IsValidCellId(start)) start = GetTopLeftNonFixedCell();
    if (!IsValidCellId(start)) return;
    if (!ui::OpenClipboard(m_hWnd)) return;
    const std::optional<std::string> text = ui::GetClipboardText();
    // The text is already held in a string of its own, so the clipboard is given back before the
    // cells change.
    ui::CloseClipboard();
    if (text) PasteTextAt(start.row, start.col, *text);
}

// OnDeleteCell must leave m_selected alone, since the loop is walking it. The modified style is
// set inside the loop, so a selection with no editable cell does not mark the grid as changed.
void CQXGridCtrl::ClearSelectedCells() {
    if (!HasStyle(GRIDSTYLE_EDITABLE)) return;
    for (const auto& [key, c] : m_selected) {
        if (!IsCellEditable(c.row, c.col)) continue;
        OnDeleteCell(GetCell(c.row, c.col), c.row, c.col);
        AddStyle(GRIDSTYLE_MODIFIED, false);
    }
    InvalidateGrid();
}

// Pasting "a\tb\nc" at row 2, column 3 puts a in (2,3), b in (2,4) and c in (3,3). Returns 0 if
// the start cell is invalid or not editable, otherwise 1, even for empty text.
int CQXGridCtrl::PasteTextAt(int row, int col, const std::string& text) {
    if (!IsValidCell(row, col) || !IsCellEditable(row, col)) return 0;
    std::size_t at = 0;
    int k = 0;
    while (true) {
        const std::size_t nl = text.find('\n', at);
        const bool last = nl == std::string::npos;
        std::string line = text.substr(at, last ? std::string::npos : nl - at);
        // Text that ends in a line end leaves an empty rest here. Without this break that rest
        // would be treated as an empty line and blank a cell one row further down.
        if (last && line.empty()) break;
        if (!last) at = nl + 1;
        // An empty line ended by a line end empties the first cell of its row.
        if (line.empty()) line.assign(1, ' ');
        // Fields between tabs, commas and line ends; a run of separators counts as one.
        int m = 0;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::strchr("\t,\n", line[i])) ++i;
            if (i >= line.size()) break;
            std::size_t e = i;
            while (e < line.size() && !std::strchr("\t,\n", line[e])) ++e;
            // A field of blanks becomes an empty string but still takes its column: "a, ,b" fills
            // the first and third columns and empties the second.
            const std::string token = Trim(line.substr(i, e - i));
            i = e;
            const int r = row + k, c = col + m;
            // Counted before the validity test, so fields past the grid's edge are dropped without
            // shifting the others.
            ++m;
            if (!IsValidCell(r, c)) continue;
            SetItemText(r, c, token.c_str(), 0x4);
            AddStyle(GRIDSTYLE_MODIFIED, false);
            if (CGridCell* cell = GetCell(r, c)) cell->state &= ~GVIS_SELECTED;
        }
        ++k;
        if (last) break;
    }
    InvalidateGrid();
    return 1;
}

void CQXGridCtrl::OnLButtonUp(ui::UINT flags, ui::Point pt) {
    CPublicData* data = GetPublicData();
    if (data->chartOptions & kHelpModeBit) {
        HelpTipInfo info;
        info.flags = 0x1000000;
        info.helpKey = GetHelpKey();
        info.tipText = ReadHelpIdConfig(info.helpKey);
        ui::Point screen = pt;
        ClientToScreen(&screen);
        ShowTipBox(screen, info.helpKey, info.tipText, info.flags);
        data->chartOptions &= ~kHelpModeBit;
        return;
    }
    // Lifts the cursor's confinement ahead of the switch, because several of its branches return
    // early.
    ui::ClipCursor(nullptr);
    if (ui::Window::GetCapture() == this) {
        ui::ReleaseCapture();
        // The timer is stopped only when this window held the mouse capture. Zero in
        // m_autoScrollTimer stands for no timer.
        if (m_autoScrollTimer) KillTimer(m_autoScrollTimer);
        m_autoScrollTimer = 0;
    }
    switch (m_mouseMode) {
        case 10: OnEditCell(m_focus.row, m_focus.col, ui::VK_LBUTTON); break;
        // Both sizing modes return here, so the mode reset, the arrow cursor and the owner notice
        // below are skipped for them.
        case 9: EndColumnSizing(pt); return;
        case 7: EndRowSizing(pt); return;
        default:
            // The cell where the button went down decides, not the release point, so a press on a
            // header that is released elsewhere still counts as a header click.
            if (IsValidCellId(m_leftClickDownCell) && !IsHeaderHidden() &&
                m_leftClickDownCell.row < m_nFixedRows) {
                if (m_focus.row >= m_nFixedRows && m_focus.row < m_nRows)
                    DrawRowRange(nullptr, m_focus.row, m_focus.row, false, flags);
                if (CanHideColumn(m_leftClickDownCell.row, m_leftClickDownCell.col))
                    OnFixedRowClick(m_leftClickDownCell, -1);
                return;
            }
            break;
    }
    m_mouseMode = 0;
    ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_ARROW));
    ui::Window* owner = GetOwner();
    // Posted rather than sent, so the owner handles it after this handler has returned.
    if (IsValidCellId(m_leftClickDownCell) && owner && owner->IsWindow())
        owner->PostMessage(ui::WM_COMMAND, ui::WPARAM(GetDlgCtrlID()), ui::LPARAM(m_hWnd));
}

// The cell found is stored in out even when the result is false. True means that the point lies on
// the text itself, not merely in the cell.
bool CQXGridCtrl::HitTestPriceCell(ui::Point pt, GridCellId* out) {
    const GridCellId cell = GetCellFromPt(pt);
    if (out) *out = cell;
    if (!IsValidCellId(cell)) return false;
    GridColumn* column = ColumnObjectAt(cell.col);
    if (!column) return false;
    switch (column->id) {
        case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 10061:
        case 10063: break;
        default: return false;
    }
    const std::string text = GetItemText(cell.row, cell.col);
    if (text.empty() || text == kNoValueText) return false;
    ui::Rect rc;
    if (!GetCellRect(cell.row, cell.col, &rc)) return false;
    ui::DC* dc = GetGridDC();
    if (!dc) return false;
    // The font is selected just for measuring, and the old one must be back before the DC is
    // released.
    ui::HGDIOBJ old = dc->SelectObject(GetFontOfKind(2));
    const int tw = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    ReleaseGridDC(dc);
    const int fmt = column->format ? *column->format : kDefaultCellFormat;
    // For a cell from 100 to 179 with text 40 wide, right alignment gives a box from 135 to 181
    // and left alignment one from 98 to 140. Centred text keeps the whole cell width.
    ui::Rect box = rc;
    if (fmt & ui::DT_RIGHT) {
        box.left = rc.right - tw - 4;
        box.right = rc.right + 2;
    } else if (!(fmt & ui::DT_CENTER)) {
        box.left = rc.left - 2;
        box.right = rc.left - 2 + tw + 2;
    }
    // GetCellRect returns the last pixel row as bottom, while PtInRect excludes the bottom edge,
    // so one is added to keep that row in.
    box.bottom += 1;
    return box.PtInRect(pt);
}

// Two or more bands have no lines whatever the setting says. Otherwise the first character of the
// value decides, and a missing, empty or unknown value also means no lines.
uint32_t CQXGridCtrl::LoadGridLineSetting() {
    if (m_bandCount >= 2) return GRIDSTYLE_NOLINES;
    const int id = GetGridLineSettingId();
    TavSettingProperty* setting = id ? GetPublicData()->GetSetting(id) : nullptr;
    if (!setting || setting->value.empty()) return GRIDSTYLE_NOLINES;
    switch (setting->value[0]) {
        case '1': return GRIDSTYLE_HORZLINES;
        case '2': return GRIDSTYLE_VERTLINES;
        case '3': return GRIDSTYLE_BOTHLINES;
        default: return GRIDSTYLE_NOLINES;
    }
}

// Changes the setting in memory, then hands the writer "name-index" as key and four fields joined
// by semicolons as value. For an option bit the last field comes from chartOptions, not from text,
// so chartOptions must be up to date before the call.
void CQXGridCtrl::SaveGridLineSetting(const std::string& text) {
    const int id = GetGridLineSettingId();
    TavSettingProperty* setting = id ? GetPublicData()->GetSetting(id) : nullptr;
    if (!setting) return;
    setting->value = text;
    char key[96];
    std::snprintf(key, sizeof key, "%s-%i", setting->name.c_str(), int(setting->listIndex));
    char value[160];
    if (setting->kind == SettingKind::kOptionBit)
        std::snprintf(value, sizeof value, "%i;%i;%i;%i", 8, int(setting->listIndex),
                      int(setting->kind),
                      int(uint64_t(setting->settingId) & GetPublicData()->chartOptions));
    else
        std::snprintf(value, sizeof value, "%i;%i;%i;%s", 8, int(setting->listIndex),
                      int(setting->kind), text.c_str());
    if (Writer()) Writer()(key, value);
}

void CQXGridCtrl::ReloadGridLineSetting(bool reload) {
    if (!reload) return;
    // The old line bits go first. Otherwise a change from vertical to horizontal lines would leave
    // both set.
    m_style &= ~kGridLineStyleMask;
    m_style |= LoadGridLineSetting();
}
