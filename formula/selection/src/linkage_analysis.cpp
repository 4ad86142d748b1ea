// The linkage analysis window, its group file and its column file.
#include "selection/linkage_analysis.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/archive.h"
#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "selection/alarm_manager.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

constexpr UINT kTemplateLinkage = 7010;
constexpr int kIdLinkageList = 1104;
// Comes as wParam of the compileData message, with the clicked column in lParam; the menu command
// that follows works on that column.
constexpr WPARAM kTypeClickedColumn = 10;
constexpr WPARAM kRequestShowPartner = 20;
// Values are cut to 99 characters, one less than this size.
constexpr size_t kIniValueBytes = 100;
constexpr size_t kCodeLength = 6;
// The smallest stored column: the id and an empty name.
constexpr size_t kStoredColumnBytes = 2 + 1;

DialogTemplate LinkageTemplate() {
    DialogTemplate t = DialogHead(kTemplateLinkage, "联动分析",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                      DS_CENTER,
                                  276, 145);
    t.items = {
        Control("", kIdLinkageList, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                0, 0, 276, 145),
    };
    return t;
}

// One share's pair of the group file: (market word, key) when both are set.
bool ReadPair(const std::string& path, const std::string& section, const char* share, CodeInfo* key) {
    const std::string type = base::TrimLeftText(
        base::ReadProfileText(section, std::string(share) + "-Type", "", path).substr(0, kIniValueBytes - 1));
    const std::string code = base::TrimLeftText(
        base::ReadProfileText(section, std::string(share) + "-Code", "", path).substr(0, kIniValueBytes - 1));
    const std::string trimmedType = base::TrimText(type);
    if (trimmedType.empty() || base::TrimText(code).empty()) return false;
    // The market word is the byte value of the type's first character (the file's own form).
    *key = CodeInfo(uint16_t(int16_t(int8_t(trimmedType[0]))), code.substr(0, kCodeLength).c_str());
    return true;
}

}  // namespace

void RegisterLinkageTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), LinkageTemplate()); });
}

// Sections are named "0", "1", "2" and so on, and reading ends at the first one without a complete
// pair. With sections 0, 1 and 3 in the file, section 3 is not reached.
std::vector<CUniteLineData> ReadUniteGroups(const std::string& path, const InstrumentLookup& lookup) {
    std::vector<CUniteLineData> groups;
    for (int section = 0;; ++section) {
        const std::string name = base::Format("%d", section);
        CUniteLineData group;
        bool counted = false;
        for (auto [share, slot] : {std::pair{"A", &group.a}, std::pair{"B", &group.b}, std::pair{"H", &group.h}}) {
            CodeInfo key;
            if (!ReadPair(path, name, share, &key)) continue;
            // Counted before the lookup, so a share the host does not know leaves a null slot but
            // does not end the reading.
            counted = true;
            *slot = lookup ? lookup(key) : nullptr;
        }
        if (!counted) break;
        groups.push_back(group);
    }
    return groups;
}

// Empty input, a negative count or a damaged archive raises no error for the caller; the columns
// read before the damage are kept.
std::vector<UniteColData> ParseUniteColumns(std::string_view bytes) {
    std::vector<UniteColData> columns;
    if (bytes.empty()) return columns;
    base::Archive ar(bytes);
    try {
        int32_t count = 0;
        ar >> count;
        if (count < 0) return columns;
        // The count comes from the file, so it is checked against the smallest possible size
        // before the loop: 1000 columns would need at least 3000 bytes.
        ar.CheckCount(uint64_t(count), kStoredColumnBytes);
        for (int32_t i = 0; i < count; ++i) {
            UniteColData column;
            ar >> column.id >> column.name;
            columns.push_back(std::move(column));
        }
    } catch (const base::ArchiveException&) {
    }
    return columns;
}

// Writes the layout that ParseUniteColumns reads: a 32-bit count, then the id and name of each
// column. The two must change together.
std::string UniteColumnsBytes(const std::vector<UniteColData>& columns) {
    std::string bytes;
    base::Archive ar(&bytes);
    ar << int32_t(columns.size());
    for (const UniteColData& column : columns) ar << column.id << column.name;
    // The archive writes into bytes, so it is closed before the string is returned.
    ar.Close();
    return bytes;
}

// A share missing from the group gives an empty cell.
std::string UniteCellText(const CUniteLineData& group, uint16_t id) {
    auto code = [](const StockUserInfo* s) { return s ? s->GetCode() : std::string(); };
    auto name = [](const StockUserInfo* s) { return s ? s->GetName() : std::string(); };
    switch (id) {
        case kUniteCodeA: return code(group.a);
        case kUniteNameA: return name(group.a);
        case kUniteCodeB: return code(group.b);
        case kUniteNameB: return name(group.b);
        case kUniteCodeH: return code(group.h);
        case kUniteNameH: return name(group.h);
        default:
            // The quote figures behind the other identifiers have no source in this build.
            return std::string();
    }
}

CDlgUniteAnalysis::CDlgUniteAnalysis(Window* parent)
    : CTavBaseDialog(kTemplateLinkage, parent),
      groupFile_(GetAppSubDirectory(kSubDirSetting) + "UniteAnalyseStock.ini"),
      columnFile_(GetAppSubDirectory(kSubDirSetting) + "UniteAnalyseColName.def") {
    RegisterLinkageTemplate();
}

CDlgUniteAnalysis::~CDlgUniteAnalysis() = default;

CDlgUniteAnalysis* CDlgUniteAnalysis::Open(Window* parent) {
    auto dialog = std::make_unique<CDlgUniteAnalysis>(parent);
    // The template lives in the library's resources, so the scope must be open when the window is
    // created.
    ResourceScope resources(LibraryResources());
    if (!dialog->Create(kTemplateLinkage, parent)) return nullptr;
    dialog->ShowWindow(SW_SHOW);
    return dialog.release();  // deleted when its window is destroyed
}

bool CDlgUniteAnalysis::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdLinkageList, this);
    list_.SetUp();
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    list_.AttachHeader(CHeaderCtrlEx::kLinkageMenu);
    if (!base::File::Exists(groupFile_)) {
        ui::MessageBox(m_hWnd, ("文件" + groupFile_ + "不存在!").c_str(), "", MB_OK);
    } else {
        groups_ = ReadUniteGroups(groupFile_, LookUpHostInstrument);
    }
    std::string bytes;
    if (base::ReadWholeFile(columnFile_, &bytes)) columns_ = ParseUniteColumns(bytes);
    lines_.clear();
    // Without columns there is nothing to put in a row, so the lines are left out;
    // RunColumnCommand makes them when the first column is added.
    if (!columns_.empty()) {
        for (int g = 0; g < int(groups_.size()); ++g)
            lines_.push_back(DisplayLineData{std::vector<std::string>(columns_.size()), g, g});
    }
    BuildColumns();
    // The cells are filled before BuildRows, which only copies their text into the list.
    for (int c = 0; c < int(columns_.size()); ++c) FillColumn(c);
    BuildRows();
    Rect client;
    GetClientRect(&client);
    list_.MoveWindow(client);
    return true;
}

void CDlgUniteAnalysis::BuildColumns() {
    list_.DeleteAllItems();
    // Deleting column 0 moves the others down, so the loop repeats it until no column is left.
    while (list_.DeleteColumn(0)) {
    }
    for (int c = 0; c < int(columns_.size()); ++c)
        list_.InsertColumn(c, columns_[size_t(c)].name.c_str(), LVCFMT_CENTER, 70);
}

void CDlgUniteAnalysis::FillColumn(int column) {
    if (column < 0 || column >= int(columns_.size())) return;
    for (DisplayLineData& line : lines_) {
        // A line can have fewer cells than there are columns, so it grows before the cell is
        // written.
        if (size_t(column) >= line.cells.size()) line.cells.resize(size_t(column) + 1);
        line.cells[size_t(column)] = UniteCellText(groups_[size_t(line.group)], columns_[size_t(column)].id);
    }
}

// Places each line at its displayIndex. If three lines have the indexes 2, 0 and 1, the list shows
// the second, the third and then the first; lines_ itself keeps its order.
void CDlgUniteAnalysis::BuildRows() {
    list_.DeleteAllItems();
    std::vector<const DisplayLineData*> shown(lines_.size());
    for (const DisplayLineData& line : lines_)
        if (line.displayIndex >= 0 && size_t(line.displayIndex) < shown.size()) shown[size_t(line.displayIndex)] = &line;
    for (int row = 0; row < int(shown.size()); ++row) {
        const DisplayLineData* line = shown[size_t(row)];
        // A position that no line claims is passed over.
        if (line == nullptr) continue;
        list_.InsertItem(row, line->cells.empty() ? "" : line->cells[0].c_str());
        list_.SetItemData(row, std::uintptr_t(row));
        for (int c = 1; c < int(line->cells.size()); ++c) list_.SetItemText(row, c, line->cells[size_t(c)].c_str());
    }
}

// Deletes the clicked column, or puts the column with this id in its place. When clicked_ names no
// existing column, a delete does nothing and another id is added at the end.
void CDlgUniteAnalysis::RunColumnCommand(uint16_t id) {
    if (id == kUniteDelete) {
        if (clicked_ < 0 || clicked_ >= int(columns_.size())) return;
        columns_.erase(columns_.begin() + clicked_);
        // The cells are erased in step with columns_, because a cell belongs to its column only by
        // position.
        for (DisplayLineData& line : lines_)
            if (size_t(clicked_) < line.cells.size()) line.cells.erase(line.cells.begin() + clicked_);
        BuildColumns();
        BuildRows();
        return;
    }
    UniteColData column;
    column.id = id;
    // The title comes from the host's table of column names; without a connection or an entry it
    // stays empty.
    if (const HostConnection* host = GetHostConnection(); host != nullptr && host->columns != nullptr) {
        auto group = host->columns->find("联动分析");
        if (group != host->columns->end())
            if (auto at = group->second.find(id); at != group->second.end()) column.name = at->second;
    }
    // OnInitDialog made no lines if it found no columns, so they are made here, still without
    // cells.
    if (lines_.empty() && columns_.empty())
        for (int g = 0; g < int(groups_.size()); ++g) lines_.push_back(DisplayLineData{{}, g, g});
    if (clicked_ >= 0 && clicked_ < int(columns_.size())) {
        columns_[size_t(clicked_)] = column;
        FillColumn(clicked_);
    } else {
        columns_.push_back(column);
        // A placeholder that gives each line its new cell; FillColumn overwrites it at once.
        for (DisplayLineData& line : lines_) line.cells.push_back("0");
        FillColumn(int(columns_.size()) - 1);
    }
    BuildColumns();
    BuildRows();
}

// A first click on a column puts the greater text on top, and a further click on the same column
// reverses that. Only displayIndex changes, so the lines stay where they are and their group
// numbers remain valid.
void CDlgUniteAnalysis::SortBy(int column) {
    if (column == sortColumn_) {
        descendingFlag_ = !descendingFlag_;
    } else {
        sortColumn_ = column;
        descendingFlag_ = false;
    }
    std::vector<DisplayLineData*> order;
    for (DisplayLineData& line : lines_) order.push_back(&line);
    std::sort(order.begin(), order.end(), [&](const DisplayLineData* x, const DisplayLineData* y) {
        const std::string& a = size_t(column) < x->cells.size() ? x->cells[size_t(column)] : std::string();
        const std::string& b = size_t(column) < y->cells.size() ? y->cells[size_t(column)] : std::string();
        // Cells are compared as text, byte by byte, so "9" counts as greater than "10".
        const int compare = std::strcmp(a.c_str(), b.c_str());
        // Equal cells keep the order they are shown in. The indexes differ from line to line,
        // which also gives std::sort the strict order it requires.
        if (compare == 0) return x->displayIndex < y->displayIndex;
        return descendingFlag_ ? compare < 0 : compare > 0;
    });
    // Written only after the sort, because the comparison reads the old indexes.
    for (int row = 0; row < int(order.size()); ++row) order[size_t(row)]->displayIndex = row;
    BuildRows();
}

// Takes a position in the list, not an index into lines_, and finds the line that is shown there.
void CDlgUniteAnalysis::OpenRow(int row) {
    if (row < 0 || columns_.empty()) return;
    for (const DisplayLineData& line : lines_) {
        if (line.displayIndex != row) continue;
        const CUniteLineData& group = groups_[size_t(line.group)];
        // The first share known to the host is opened, in the order A, B, H; a group with none
        // opens nothing.
        StockUserInfo* first = group.a ? group.a : group.b ? group.b : group.h;
        if (first == nullptr) return;
        WizardResultData shown;
        shown.Reset();
        shown.SetCode(&first->codeInfo);
        const UINT drag = GetHostMessages().compileDragData;
        // The message number is also passed as wParam. The record is a local variable, so its
        // address is good only until this method returns.
        SendHostMessage(drag, drag, PackPtr(&shown));
        // The other shares follow as partners. A group with A, B and H opens A, then sends H and
        // B; one with only B and H opens B and sends H.
        if (group.a != nullptr) {
            if (group.h) SendHostRequest(kRequestShowPartner, PackPtr(group.h));
            if (group.b) SendHostRequest(kRequestShowPartner, PackPtr(group.b));
        } else if (group.b != nullptr && group.h != nullptr) {
            SendHostRequest(kRequestShowPartner, PackPtr(group.h));
        }
        return;
    }
}

// The window is modeless, so it is destroyed here rather than ended with a dialog result.
void CDlgUniteAnalysis::OnCancel() { DestroyWindow(); }

// Runs last, after the window is gone. The columns are saved on every close, and nothing may touch
// the object after the delete.
void CDlgUniteAnalysis::PostNcDestroy() {
    base::AtomicReplaceFile(columnFile_, UniteColumnsBytes(columns_));
    delete this;
}

bool CDlgUniteAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The column ids serve as menu command ids too, so this whole range goes to RunColumnCommand.
    if (id >= kUniteFirstA && id <= kUniteDelete) {
        RunColumnCommand(uint16_t(id));
        return true;
    }
    if (id == IDCANCEL) {
        DestroyWindow();
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgUniteAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header != nullptr && header->idFrom == std::uintptr_t(kIdLinkageList)) {
        if (header->code == LVN_COLUMNCLICK) {
            SortBy(UnpackPtr<const NMLISTVIEW>(lParam)->iSubItem);
            return true;
        }
        if (header->code == NM_DBLCLK) {
            const auto* item = UnpackPtr<const NMITEMACTIVATE>(lParam);
            // A double click outside the rows or beyond the last column is taken but opens
            // nothing.
            if (item->iItem >= 0 && item->iSubItem >= 0 && item->iSubItem < int(columns_.size())) OpenRow(item->iItem);
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgUniteAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetHostMessages().compileData) {
        // Remembered until the menu command arrives; a number outside the columns makes that
        // command add a column at the end.
        if (wParam == kTypeClickedColumn) clicked_ = int(lParam);
        return 0;
    }
    const LRESULT r = CTavBaseDialog::WindowProc(message, wParam, lParam);
    // WM_SIZE can arrive while the window is being created, before OnInitDialog has attached the
    // list.
    if (message == WM_SIZE && list_.GetSafeHwnd()) {
        Rect client;
        GetClientRect(&client);
        list_.MoveWindow(client);
    }
    return r;
}
