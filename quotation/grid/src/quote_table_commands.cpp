// The quote table's commands and exports: sorting from the menu, grid lines, alignment,
// printing, the table's text export, the block text file of its instruments, and the block that
// a table shows rewritten in one safe replacement when its rows are moved or removed.
#include <cstdio>
#include <cstring>

#include "base/app_profile.h"
#include "base/file.h"
#include "chart/block_files.h"
#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "common/ui/file_pickers.h"
#include "ui/input.h"
#include "grid/column_dictionary.h"
#include "grid/column_setting_dialog.h"
#include "grid/quote_table.h"
#include "grid/table_setting_dialog.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace {

// These four bytes open a block file in the machine's own byte order, and the CodeInfo records
// follow straight after them.
constexpr int32_t kBlockMagic = 888;

// Ties a menu command to the style bits it turns on and to the text passed unchanged to
// SaveGridLineSetting.
struct GridLineChoice {
    ui::UINT command;
    uint32_t style;
    const char* saved;
};
constexpr GridLineChoice kGridLines[] = {
    {kCmdHorzLines, GRIDSTYLE_HORZLINES, "1,横向表格线"},
    {kCmdVertLines, GRIDSTYLE_VERTLINES, "2,纵向表格线"},
    {kCmdBothLines, GRIDSTYLE_BOTHLINES, "3,纵横表格线"},
    {kCmdNoLines, GRIDSTYLE_NOLINES | GRIDSTYLE_FLATFIXED, "4,无表格线"},
};

}  // namespace

// The switch takes the single commands. An id it doesn't know is tried as a column set, then
// against kGridLines, and is ignored if neither fits.
void CQXGridTable::OnGridCommand(ui::UINT id) {
    switch (id) {
        case kCmdSortAscending:
        case kCmdSortDescending:
            // Takes the same path as a click on the header cell in row 0, with 1 for ascending and
            // 0 for descending. A negative menuColumn_ means no column was hit.
            if (menuColumn_ >= 0) OnFixedRowClick(GridCellId(0, menuColumn_), id == kCmdSortAscending ? 1 : 0);
            return;
        case kCmdLeftAlign:
        case kCmdRightAlign:
        case kCmdCentre: {
            // The present format is read from the first data row, so the table needs at least one
            // row below the fixed ones.
            if (menuColumn_ < 0 || GetRowCount() <= GetFixedRowCount()) return;
            const int32_t* format = GetItemFormat(GetFixedRowCount(), menuColumn_);
            const int32_t low = id == kCmdLeftAlign ? 0 : id == kCmdRightAlign ? 2 : 1;
            // Only the two lowest bits carry the alignment: 0 left, 1 centre, 2 right. The others
            // survive, so 0x25 set to right becomes 0x24 | 2 = 0x26.
            SetColumnFormat(-1, menuColumn_, ((format ? *format : kDefaultCellFormat) & ~3) | low);
            InvalidateGrid();
            return;
        }
        case kCmdPrintTable:
            PrintGrid();
            return;
        case kCmdColumnSettings:
            EditMenuColumn();
            return;
        case kCmdTableSettings: {
            CDlgTableSetting dialog(GetTabTitle());
            if (dialog.DoModal() != ui::IDOK) return;
            // The set may have changed in the file: the table shows it again.
            if (const std::string title = GetTabTitle(); !title.empty()) SetTabTitle(title);
            return;
        }
        default:
            break;
    }
    // Both ends of the id range belong to it, and the first id stands for column set 0.
    if (id >= kCmdColumnSetFirst && id <= kCmdColumnSetLast) {
        ApplyColumnSetAt(int(id - kCmdColumnSetFirst));
        return;
    }
    for (const GridLineChoice& c : kGridLines) {
        if (c.command != id) continue;
        // The choices exclude one another, so every line bit goes before the new ones come.
        // Otherwise a switch from no lines to horizontal lines would keep GRIDSTYLE_NOLINES set.
        RemoveStyle(GRIDSTYLE_NOLINES | GRIDSTYLE_HORZLINES | GRIDSTYLE_VERTLINES |
                    GRIDSTYLE_BOTHLINES | GRIDSTYLE_FLATFIXED);
        AddStyle(c.style, true);
        SaveGridLineSetting(c.saved);
        return;
    }
}

// The dialog gets the clicked column together with the names and ids of the table's columns. Any
// result but IDOK leaves the table as it was.
void CQXGridTable::EditMenuColumn() {
    GridColumn* column = menuColumn_ >= 0 ? GetColumnObject(menuColumn_) : nullptr;
    if (!column) return;
    ColumnFormatRequest request;
    request.columnId = column->id;
    request.groupName = GetColumnGroupName(column->id);
    request.fieldName = column->name;
    for (int col = 0; col < GetColumnCount(); ++col)
        if (GridColumn* c = GetColumnObject(col)) request.tableColumns.emplace_back(c->name, c->id);
    if (RunColumnFormat(request, nullptr) != ui::IDOK) return;
    // The dictionary changed: every column takes its name, width and colour from it again.
    for (int col = 0; col < GetColumnCount(); ++col) {
        GridColumn* c = GetColumnObject(col);
        if (!c) continue;
        const std::string name = GetColumnName(c->id);
        // The header cell in row 0 is written only when the name really differs.
        if (name != c->name) {
            c->name = name;
            SetItemText(0, col, name.c_str());
        }
        if (GridColumnDef* def = GetColumnDef(c->id)) {
            SetColumnWidthById(col, def->widthChars, 0, true);
            // The column keeps the pointer, not the colour value. With no colour for the id it
            // stays with the one it had.
            if (uint32_t* colour = GetColourOfItem(int16_t(def->colourId))) c->textColour = colour;
        }
    }
    InvalidateGrid();
}

std::string CQXGridTable::GetExportFolder() { return GetAppSubDirectory(kSubDirSaveGridInfo); }

// Folder and title are joined without a separator, so the folder must already end in one.
int CQXGridTable::ExportToText() { return SaveAsCsv(GetExportFolder() + GetTitle() + ".TXT"); }

// Writes a line per instrument in row order, skipping null entries: market, code, name. The market
// is printed as a signed 16-bit number, so 0x8100 appears as -32512.
std::string CQXGridTable::BuildBlockText() const {
    std::string text;
    for (const StockUserInfo* s : rowStocks_) {
        if (!s) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%d %s %s\r\n", int(int16_t(s->codeInfo.marketType)),
                      s->GetCode().c_str(), s->GetName().c_str());
        text += line;
    }
    return text;
}

// Asks for the path, proposing the frame's title as file name, and returns -1 if the user cancels.
// Otherwise the result is that of the overload taking a path.
int CQXGridTable::ExportRowsToBlockText() {
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    const std::string proposed = frame ? frame->GetFrameTitle() : std::string();
    CTavFileDialogBase dialog(false, "txt", proposed.c_str(), ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                              "文本文件(*.txt)|*.txt||", this);
    if (dialog.DoModal() != ui::IDOK) return -1;
    return ExportRowsToBlockText(dialog.GetPathName());
}

int CQXGridTable::ExportRowsToBlockText(const std::string& path) {
    const std::string text = BuildBlockText();
    bool written;
    {
        // The inner scope ends the wait cursor before a failure message can appear.
        ui::WaitCursor wait;
        written = base::AtomicReplaceFile(path, text);
    }
    if (!written) {
        ui::MessageBox(m_hWnd, "导出板块失败, 请重试!", "", ui::MB_OK);
        return -1;
    }
    int lines = 0;
    // The result counts line ends, so a table without instruments writes an empty file and returns
    // 0.
    for (char c : text) lines += c == '\n';
    return lines;
}

// Builds the whole file in memory, the magic number and then the raw CodeInfo of each row that has
// an instrument, in row order. The name becomes part of a path, so an empty or refused one stops
// here.
bool CQXGridTable::ReplaceBlockMembers(const std::string& name) {
    // Written to a new file that then replaces the old one: a failure leaves the block as it was.
    if (name.empty() || !IsSafeBlockName(name)) return false;
    std::string bytes(sizeof kBlockMagic, '\0');
    std::memcpy(bytes.data(), &kBlockMagic, sizeof kBlockMagic);
    for (const StockUserInfo* s : rowStocks_)
        if (s) bytes.append(reinterpret_cast<const char*>(&s->codeInfo), sizeof(CodeInfo));
    return base::AtomicReplaceFile(GetBlockFolder() + name + ".blk", bytes);
}

// Returns an empty string unless the table's source is one of the two block kinds, which callers
// take as "no block to save to".
std::string CQXGridTable::SourceBlockName() const {
    const int kind = currentSource_.kind & 0xF00;
    if (kind != StockSourceItem::kKindBlock && kind != StockSourceItem::kKindBlockByName) return {};
    // The name may fill its array with no terminating zero, so its length is bounded by the array
    // size.
    return std::string(currentSource_.name, strnlen(currentSource_.name, sizeof currentSource_.name));
}

// A null record stands for the focused one. Returns 0 when there is none, -1 when saving is asked
// for but the source is no block, and 1 once the table is rebuilt.
int CQXGridTable::RemoveRowStock(bool save, StockUserInfo* record) {
    if (!record) record = GetFocusRecord();
    if (!record) return 0;
    for (size_t i = 0; i < rowStocks_.size(); ++i) {
        if (rowStocks_[i] != record) continue;
        rowStocks_.erase(rowStocks_.begin() + long(i));
        // Only the first match goes. Leaving the loop here also means the shortened vector isn't
        // walked further.
        break;
    }
    if (save) {
        const std::string name = SourceBlockName();
        if (name.empty()) return -1;
        ReplaceBlockMembers(name);
    }
    // The rows have shifted, so the table starts again from its first page and asks for the row
    // data anew.
    GridInitData init;
    init.flags = kInitFirstPage;
    InitTable(&init);
    RequestRowData(-1, -1, true);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Report tabs and table modes

std::string CQXGridTable::GetTabSection() const {
    // The market category in hex opens the section name, so 0x4000 gives "4000-报表标签设置". The
    // source's first market decides, or the market of its code when that is 0.
    char section[64];
    std::snprintf(section, sizeof section, "%hx-报表标签设置",
                  uint16_t(GetMarketCategory(currentSource_.markets[0] ? currentSource_.markets[0]
                                                                       : currentSource_.code.marketType)));
    return section;
}

// Stores the title both in the common section and in that of the market category. LoadTabTitle
// reads the common one.
void CQXGridTable::SaveTabTitle(const std::string& title) {
    base::AppProfile* profile = GetApplicationProfile();
    if (tabKey_.empty() || !profile) return;
    profile->WriteProfileString("报表TAB对应的抬头", tabKey_.c_str(), title.c_str());
    profile->WriteProfileString(GetTabSection(), tabKey_.c_str(), title.c_str());
}

// A block takes the stock set whatever its markets are. Other sources are chosen by market
// category, with the stock set as the fallback.
std::string CQXGridTable::DefaultColumnSetName() const {
    const int kind = currentSource_.kind & 0xF00;
    if (kind == StockSourceItem::kKindBlock || kind == StockSourceItem::kKindBlockByName) return "股票";
    const uint16_t market = currentSource_.markets[0] ? currentSource_.markets[0] : currentSource_.code.marketType;
    switch (uint16_t(GetMarketCategory(market))) {
        case 0x4000:
        // Within these two categories the markets 0x51xx take the stock set and the rest the
        // futures set.
        case 0x5000: return (market & 0xFF00) == 0x5100 ? "股票" : "期货";
        case 0x2000: return "港股";
        case 0x8000: return "外汇";
        case 0x6000: return "黄金";
        default: return "股票";
    }
}

// Returns 1 for a saved title and 0 when the default set name is filled in instead. Without a tab
// key, *out isn't touched at all.
int CQXGridTable::LoadTabTitle(std::string* out) const {
    if (tabKey_.empty() || !out) return 0;
    base::AppProfile* profile = GetApplicationProfile();
    std::string value = profile ? profile->GetProfileString("报表TAB对应的抬头", tabKey_) : std::string();
    // A stored "缺省" counts as no title, so the default is worked out from the present source.
    if (value == "缺省") value.clear();
    if (!value.empty()) {
        *out = value;
        return 1;
    }
    *out = DefaultColumnSetName();
    return 0;
}

// The result is empty only when the tab has no key, which is why OnGridCommand tests it before
// showing the set again.
std::string CQXGridTable::GetTabTitle() {
    std::string title;
    LoadTabTitle(&title);
    return title;
}

// Sorts descending by the first column after the fixed ones, then drops the columns and lets
// InitTable build them again from the same set and row count. Data is requested last, once the new
// columns exist.
int CQXGridTable::SetTableMode(int id) {
    SetSortState(GetFixedColumnCount(), false);
    tableMode_ = id;
    DeleteColumns(-1, -1);
    GridInitData init;
    init.rowCount = GetRowCount();
    init.columnSetName = columnSetName_;
    InitTable(&init);
    ResetColumnWidthById(id);
    InvalidateGrid();
    RequestRowData(-1, -1, true);
    return 1;
}

// Sets the same state as SetTableMode but rebuilds and requests nothing.
void CQXGridTable::InitTableMode(int id, bool ascending) {
    SetSortState(GetFixedColumnCount(), ascending);
    tableMode_ = id;
}

// Returns 0 without any request when no column is sorted. A table mode ends together with its
// sort, -1 meaning none.
int CQXGridTable::ClearSort() {
    if (GetSortColumn() == -1) return 0;
    CQXGridCtrl::ClearSort();
    if (tableMode_ != -1) {
        tableMode_ = -1;
        ResetColumnWidth(GetFixedColumnCount());
    }
    // The rows in code order again: the code column sorts here, then no sort column remains.
    SetSortState(FindColumnIndex(10058), true);
    RequestRowData(-1, -1, true);
    SetSortState(-1, true);
    return 1;
}

// Passes an Alt character to the main frame as a plain WM_CHAR. The lParam is a fixed value, not
// the key data of the original message.
void CQXGridTable::OnSysChar(ui::UINT ch) {
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (frame && frame->GetFrameHwnd())
        ui::SendMessage(frame->GetFrameHwnd(), ui::WM_CHAR, ch, ui::LPARAM(0xFFFF0000u));
}
