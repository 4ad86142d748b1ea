// The block statistics window, its column file and its aggregation.
#include "selection/block_statistics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "base/file.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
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

constexpr UINT kTemplateBlockAnalysis = 7008;
constexpr UINT kTemplateAddProject = 7011;
enum AddProjectControl : int {
    kIdProjectName = 1089,
    kIdProjectFormat = 7042,
    kIdProjectMethod = 7043,
    kIdProjectFormula = 7051,
    kIdProjectChoose = 7053,
    kIdProjectNew = 7054,
    kIdProjectCancel = 7047,
};
// The header's column report.
constexpr WPARAM kTypeClickedColumn = 10;
// These four values arrive as the wParam of the host's compileData message. The lParam is the
// group list for kTypeGroups, and a tab index for the computed and group-loaded reports.
constexpr WPARAM kTypeGroups = 0;
constexpr WPARAM kTypeComputed = 1;
constexpr WPARAM kTypeGroupLoaded = 2;
constexpr WPARAM kTypeCancelled = 3;
// The block name and the member count come first in columns_ and cannot be edited or deleted. A
// line stores no value for the name, so list column c is found at values[c - 1], and user column u
// (from 0) at values[u + 1].
constexpr int kFixedColumns = 2;
constexpr int kBrowserOpenKind = 0x801;
// "Compile Drag Data" of a block shown in the host: the message's number less this.
constexpr UINT kShowBlockOffset = 102;

// The one live window. Show sets it only after Create succeeds, so Instance() still returns null
// while OnInitDialog runs; PostNcDestroy and the destructor clear it.
CDlgBlockAnalysis* g_instance = nullptr;

// Positions here are dialog units and only set the starting look. Layout moves the controls in
// pixels as soon as the list is attached and again on each WM_SIZE, so the button widths and
// heights are what survive from this table.
DialogTemplate BlockAnalysisTemplate() {
    DialogTemplate t = DialogHead(kTemplateBlockAnalysis, "板块分析 ",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX | DS_CENTER,
                                  360, 230);
    t.items = {
        Control("", kIdBlockTabs, WC_TABCONTROL, WS_TABSTOP, 7, 7, 346, 16),
        Control("", kIdBlockList, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                7, 27, 346, 175),
        LText("双击表或右键单击表头！", kIdBlockHint, 7, 212, 100, 9, 0, WS_VISIBLE),
        DefPushButton("开始分析", kIdBlockRun, 140, 209, 50, 14),
        PushButton("增加项目", kIdBlockAddColumn, 194, 209, 50, 14),
        PushButton("保存结果", kIdBlockSave, 248, 209, 50, 14),
        PushButton("关闭", kIdBlockClose, 305, 209, 48, 14),
    };
    return t;
}

DialogTemplate AddProjectTemplate() {
    DialogTemplate t = DialogHead(kTemplateAddProject, "增加项目", kCentredModalStyle, 220, 110);
    t.items = {
        LText("项目名称", IDC_STATIC, 7, 9, 40, 9),
        EditText(kIdProjectName, 50, 7, 163, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("显示格式", IDC_STATIC, 7, 27, 40, 9),
        ComboBoxItem(kIdProjectFormat, 50, 25, 60, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
        LText("统计方法", IDC_STATIC, 115, 27, 34, 9),
        ComboBoxItem(kIdProjectMethod, 150, 25, 63, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
        LText("指标公式", IDC_STATIC, 7, 47, 40, 9),
        LText("", kIdProjectFormula, 50, 47, 163, 9, WS_BORDER),
        PushButton("选择指标", kIdProjectChoose, 50, 62, 50, 14),
        PushButton("新建指标", kIdProjectNew, 105, 62, 50, 14),
        DefPushButton("确定", IDOK, 107, 89, 50, 14),
        PushButton("取消", kIdProjectCancel, 163, 89, 50, 14),
    };
    return t;
}

// Returns the first run of non-blank characters, or an empty string for a blank line. The casts to
// unsigned char are needed because Chinese text has bytes above 0x7F, which as negative char
// values are undefined input for isspace.
std::string FirstWord(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    return std::string(line.substr(start, end - start));
}

// False both for a control that was never attached and for one whose window is already destroyed.
bool IsWindowAlive(const Window& window) { return window.GetSafeHwnd() != 0 && IsWindow(window.GetSafeHwnd()); }

}  // namespace

void RegisterBlockStatisticsTemplates() {
    // Both dialog constructors call this function, so the flag keeps the templates from being
    // added a second time.
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), BlockAnalysisTemplate());
        AddDialogTemplate(LibraryResources(), AddProjectTemplate());
    });
}

// --- the pure parts ---

void TabStockSortData::Build(const std::vector<StockUserInfo*>& instruments) {
    positions_.clear();
    for (int i = 0; i < int(instruments.size()); ++i) {
        // Null entries are skipped but still use up their index. For {A, null, B}, B is stored as
        // 2, so it still points at its own row of values.
        if (instruments[size_t(i)] == nullptr) continue;
        const CodeInfo& key = instruments[size_t(i)]->codeInfo;
        positions_.emplace(std::make_pair(key.marketType, key.GetCode()), i);
    }
}

int TabStockSortData::Find(const CodeInfo& key) const {
    auto at = positions_.find(std::make_pair(key.marketType, key.GetCode()));
    return at == positions_.end() ? -1 : at->second;
}

// Reads the text written by BlockColumnsText line by line, choosing by the first character of each
// line: '[' starts a column, ';' gives its formula, a digit gives its format and method. Formula
// and digit lines before the first '[' are ignored, as is anything else. "[MA]", ";F1", "1-0"
// gives name MA, formula F1, format 1, method 0.
std::vector<ListColHandName> ParseBlockColumns(std::string_view text) {
    std::vector<ListColHandName> columns;
    size_t pos = 0;
    // The test allows pos to equal the size, which gives one last empty line after a closing
    // newline. Since pos always moves past end, the loop stops even when the text has no final
    // newline.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string word = FirstWord(text.substr(pos, end - pos));
        pos = end + 1;
        if (word.empty()) continue;
        if (word.front() == '[') {
            // A name with a blank comes back up to the blank, without its bracket.
            ListColHandName column;
            column.name = word.substr(1, word.back() == ']' ? word.size() - 2 : std::string::npos);
            columns.push_back(column);
        } else if (std::isdigit(static_cast<unsigned char>(word.front())) && !columns.empty()) {
            int format = 0, method = 0;
            // Both numbers must be read before either is stored, so a damaged line such as "3"
            // leaves the column's format and method as they were.
            if (std::sscanf(word.c_str(), "%d-%d", &format, &method) == 2) {
                columns.back().format = format;
                columns.back().method = method;
            }
            columns.back().width = 70;
        } else if (word.front() == ';' && !columns.empty()) {
            // Only the first word of the line is kept, so a formula name is cut at its first
            // blank, just like a column name.
            columns.back().formula = word.substr(1);
        }
    }
    return columns;
}

// Takes the user columns only; the two fixed ones are added by the constructor and would appear
// twice if they were written here. Widths are not stored, and the parser sets 70 again.
std::string BlockColumnsText(const std::vector<ListColHandName>& userColumns) {
    std::string text;
    for (const ListColHandName& c : userColumns)
        text += base::Format("[%s]\n;%s\n%d-%d\n", c.name.c_str(), c.formula.c_str(), c.format, c.method);
    return text;
}

// The format number is the index chosen in the add dialog's format box. For 123.456, format 0
// gives "123" (the fraction is cut, not rounded), 1 gives "123.46", 2 gives "123.456" and 3 gives
// "1.234560e+02".
std::string FormatBlockCell(double value, int format) {
    // Zero is handled apart so that it reads as a short "0" in formats such as 3, which would
    // otherwise print "0.000000e+00", and so that negative zero shows no minus sign.
    const bool zero = value == 0.0;
    switch (format) {
        case 0: return zero ? "0" : base::Format("%d", int(value));
        case 1: return zero ? "0.00" : base::Format("%.2f", value);
        case 2: return zero ? "0.000" : base::Format("%.3f", value);
        case 3: return zero ? "0" : base::Format("%e", value);
        case 4: return zero ? "0" : base::Format("%.3f", value);
        default: return zero ? "0" : base::Format("%.2f", value);
    }
}

// Builds one table line for a block: it sums each user column over the members, then turns the
// sums into a mean, a weighted mean or a plain total according to the column's method. The columns
// must be in the same order as the formulas behind group.values, whose inner index is the user
// column.
LineDrowData AggregateBlock(const BlockTypeInfo& group, const BlockStatBlock& block,
                            const std::vector<ListColHandName>& columns, const TabStockSortData& lookup) {
    LineDrowData line;
    line.name = block.name;
    // One value for each column except the name, and at least one so that the member count always
    // has its place in values[0].
    const size_t count = columns.size() > 1 ? columns.size() - 1 : 1;
    line.values.assign(count, 0.0);
    line.empty.assign(count, false);
    line.values[0] = double(block.members.size());
    const size_t users = columns.size() > size_t(kFixedColumns) ? columns.size() - kFixedColumns : 0;
    std::vector<double> sums(users, 0.0);
    double totalWeight = 0.0;
    for (const StockUserInfo* member : block.members) {
        if (member == nullptr) continue;
        const int at = lookup.Find(member->codeInfo);
        // A member the lookup does not know, or one with no computed values, adds neither to the
        // sums nor to the total weight.
        if (at < 0 || size_t(at) >= group.values.size() || group.values[size_t(at)].empty()) continue;
        const std::vector<double>& values = group.values[size_t(at)];
        // A member without a weight entry gets weight 0 and so drops out of the weighted mean,
        // while still counting in the mean and the total.
        const double weight = size_t(at) < group.weights.size() ? group.weights[size_t(at)] : 0.0;
        // The second bound covers members with fewer values than there are user columns, for
        // instance when a column was added after they were computed.
        for (size_t c = 0; c < users && c < values.size(); ++c)
            sums[c] += columns[c + kFixedColumns].method == ListColHandName::kWeightedMean ? weight * values[c] : values[c];
        totalWeight += weight;
    }
    for (size_t c = 0; c < users; ++c) {
        double value = sums[c];
        switch (columns[c + kFixedColumns].method) {
            case ListColHandName::kMean:
                // The divisor is the block's whole member count, so members skipped above weigh on
                // the mean as zeros: values 10 and 20 in a block of three give 10, not 15.
                value = block.members.empty() ? 0.0 : value / double(block.members.size());
                break;
            case ListColHandName::kWeightedMean:
                // Without any weight there is no mean to show. The stored 0 keeps sorting and
                // saving simple, and the empty flag makes FillList leave the cell blank.
                if (totalWeight == 0.0) {
                    value = 0.0;
                    line.empty[c + 1] = true;
                } else {
                    // Values 10 and 20 with weights 1 and 3 sum to 70, and 70 / 4 gives 17.5.
                    value /= totalWeight;
                }
                break;
            // Any other method leaves the plain sum of the members.
            default:
                break;
        }
        line.values[c + 1] = value;
    }
    return line;
}

// Writes the header line and then one line for each row, in the order the rows are held, so a
// table sorted on screen is saved sorted. Cells are written with two decimals whatever their
// column's format, and the empty flags are not looked at.
std::string BlockTableText(const std::vector<ListColHandName>& columns, const ListDrowData& rows) {
    std::string text;
    for (const ListColHandName& c : columns) text += c.name + "\t\t";
    text += "\r\n";
    for (const LineDrowData& line : rows.lines) {
        const double members = line.values.empty() ? 0.0 : line.values[0];
        // Names of more than 7 bytes already reach past the first tab stop of 8, so they get one
        // tab and shorter ones two, which keeps the counts lined up.
        text += line.name.size() > 7 ? base::Format("%s\t%.0f\t\t", line.name.c_str(), members)
                                     : base::Format("%s\t\t%.0f\t\t", line.name.c_str(), members);
        // Here c indexes values, not list columns, so it stops at columnCount - 2. After a column
        // change columnCount is 2 and no user values are written until the next run.
        for (int c = 1; c < rows.columnCount - 1 && size_t(c) < line.values.size(); ++c)
            text += base::Format("%.2f\t\t", line.values[size_t(c)]);
        text += "\r\n";
    }
    return text;
}

// --- CDlgBlockAnalysis ---

CDlgBlockAnalysis::CDlgBlockAnalysis()
    : CTavBaseDialog(kTemplateBlockAnalysis, nullptr),
      columnFile_(GetAppSubDirectory(kSubDirSetting) + "blockanalyse.def") {
    // The base class was given only the template's number, so the template has to be registered
    // before Create looks it up.
    RegisterBlockStatisticsTemplates();
    columns_.push_back(ListColHandName{"板块名", "", 0, 0, 70});
    columns_.push_back(ListColHandName{"股票数", "", 0, 0, 70});
}

CDlgBlockAnalysis::~CDlgBlockAnalysis() {
    if (g_instance == this) g_instance = nullptr;
}

CDlgBlockAnalysis* CDlgBlockAnalysis::Instance() { return g_instance; }

// Creates the window on the first call and afterwards brings up the same one. Returns null if
// creation fails.
CDlgBlockAnalysis* CDlgBlockAnalysis::Show(Window* parent) {
    if (g_instance == nullptr) {
        auto dialog = std::make_unique<CDlgBlockAnalysis>();
        ResourceScope resources(LibraryResources());
        if (!dialog->Create(kTemplateBlockAnalysis, parent)) return nullptr;
        // From here the window owns itself: PostNcDestroy deletes the object, so the unique_ptr
        // must let go of it.
        g_instance = dialog.release();
    }
    g_instance->ShowWindow(SW_SHOW);
    return g_instance;
}

// DestroyWindow ends in PostNcDestroy, which deletes the object, so pointers obtained from
// Instance() or Show() must not be used after this call.
void CDlgBlockAnalysis::CloseInstance() {
    if (g_instance != nullptr && g_instance->GetSafeHwnd()) g_instance->DestroyWindow();
}

bool CDlgBlockAnalysis::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // A failure in any step is reported and the window stays open with whatever was set up before
    // it.
    try {
        tabStrip_.SubclassDlgItem(kIdBlockTabs, this);
        list_.SubclassDlgItem(kIdBlockList, this);
        list_.SetUp();
        list_.AttachHeader(CHeaderCtrlEx::kColumnEditMenu);
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
        Layout();
        SendHostRequest(kBlockHostRegister, LPARAM(m_hWnd));
        std::string text;
        // The saved columns are read before the groups are requested, because MakeRows sizes each
        // line by columns_. A file that cannot be read just leaves the two fixed columns.
        if (base::ReadWholeFile(columnFile_, &text))
            for (ListColHandName& column : ParseBlockColumns(text)) columns_.push_back(column);
        SendHostRequest(kBlockHostGroups, 0);
        // If the groups came in during the request, OnCompileData has already set groups_ and
        // enabled the controls. Otherwise they stay off until the kTypeGroups report turns them
        // on.
        if (groups_ == nullptr) EnableControls(false);
        BuildListColumns();
        FillList();
        Publish();
    } catch (...) {
        ui::MessageBox(m_hWnd, "Error!", "", MB_OK);
    }
    return true;
}

void CDlgBlockAnalysis::Layout() {
    // WM_SIZE can arrive before OnInitDialog has attached the list, when there is nothing to place
    // yet.
    if (!IsWindowAlive(list_)) return;
    Rect client;
    GetClientRect(&client);
    tabStrip_.MoveWindow(10, 10, client.Width() - 20, 25);
    Window* buttons[] = {GetDlgItem(kIdBlockClose), GetDlgItem(kIdBlockSave), GetDlgItem(kIdBlockAddColumn),
                         GetDlgItem(kIdBlockRun)};
    const int gaps[] = {0, 10, 5, 5};
    int right = client.right - 10;
    int buttonTop = client.bottom - 5;
    // Places the buttons from the right edge to the left, each gap coming before its button. With
    // a client width of 400 and 50-pixel buttons, Close spans 340 to 390 and Save, after a gap of
    // 10, 280 to 330.
    for (int i = 0; i < 4; ++i) {
        if (buttons[i] == nullptr) continue;
        Rect r;
        buttons[i]->GetWindowRect(&r);
        right -= gaps[i];
        buttonTop = client.bottom - 5 - r.Height();
        buttons[i]->MoveWindow(right - r.Width(), buttonTop, r.Width(), r.Height());
        right -= r.Width();
    }
    if (Window* hint = GetDlgItem(kIdBlockHint)) {
        Rect r;
        hint->GetWindowRect(&r);
        hint->MoveWindow(10, buttonTop + 3, r.Width(), r.Height());
    }
    // The list takes the space between the tabs and the buttons; the lower limit of 10 keeps its
    // height positive when the window is made very small.
    list_.MoveWindow(10, 40, client.Width() - 20, std::max(10, buttonTop - 5 - 40));
}

// The Close button is left out on purpose of this list, so the window can still be closed while a
// calculation is running.
void CDlgBlockAnalysis::EnableControls(bool on) {
    for (int id : {kIdBlockRun, kIdBlockAddColumn, kIdBlockSave, kIdBlockTabs})
        if (Window* w = GetDlgItem(id)) {
            w->EnableWindow(on);
            w->Invalidate();  // the owner-drawn buttons draw their state when painted
        }
}

void CDlgBlockAnalysis::BuildListColumns() {
    list_.DeleteAllItems();
    // Deleting column 0 moves the rest down, so repeating it until it fails removes them all.
    while (list_.DeleteColumn(0)) {
    }
    for (int i = 0; i < int(columns_.size()); ++i)
        list_.InsertColumn(i, columns_[size_t(i)].name.c_str(), i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT,
                           columns_[size_t(i)].width);
}

// Shows the current tab from its stored lines and computes nothing. User cells appear only up to
// the tab's columnCount, which is 2 until Aggregate raises it, so new or changed columns stay
// blank until the next run.
void CDlgBlockAnalysis::FillList() {
    list_.DeleteAllItems();
    if (current_ < 0 || current_ >= int(tabs_.size())) return;
    const ListDrowData& tab = tabs_[size_t(current_)];
    for (int row = 0; row < int(tab.lines.size()); ++row) {
        const LineDrowData& line = tab.lines[size_t(row)];
        list_.InsertItem(row, line.name.c_str());
        list_.SetItemData(row, std::uintptr_t(row));
        const double members = line.values.empty() ? 0.0 : line.values[0];
        list_.SetItemText(row, 1, base::Format("%d", int(members)).c_str());
        // Indexing columns_ by c is valid because columnCount is either 2 or the size of columns_
        // at the last Aggregate, and each later change to the columns calls ResetTabs, which puts
        // it back to 2.
        for (int c = kFixedColumns; c < tab.columnCount && size_t(c - 1) < line.values.size(); ++c) {
            const bool empty = size_t(c - 1) < line.empty.size() && line.empty[size_t(c - 1)];
            list_.SetItemText(row, c,
                              empty ? "" : FormatBlockCell(line.values[size_t(c - 1)], columns_[size_t(c)].format).c_str());
        }
    }
}

// Fills a tab with block names and member counts only, before any calculation. The user values are
// zero placeholders that columnCount keeps hidden.
void CDlgBlockAnalysis::MakeRows(int tab) {
    if (groups_ == nullptr || tab < 0 || tab >= int(groups_->size()) || size_t(tab) >= tabs_.size()) return;
    ListDrowData& rows = tabs_[size_t(tab)];
    rows.columnCount = kFixedColumns;
    rows.lines.clear();
    for (const BlockStatBlock& block : (*groups_)[size_t(tab)].blocks) {
        LineDrowData line;
        line.name = block.name;
        line.values.assign(columns_.size() - 1, 0.0);
        line.empty.assign(columns_.size() - 1, false);
        line.values[0] = double(block.members.size());
        rows.lines.push_back(std::move(line));
    }
}

// Called after each change to columns_. It hides the computed results, which no longer match the
// columns, and brings each line back to one value per column after the name; the member count in
// values[0] survives the resize.
void CDlgBlockAnalysis::ResetTabs() {
    for (ListDrowData& tab : tabs_) {
        tab.columnCount = kFixedColumns;
        for (LineDrowData& line : tab.lines) {
            line.values.resize(columns_.size() - 1, 0.0);
            line.empty.assign(columns_.size() - 1, false);
        }
    }
}

// Rebuilds the formula list from the user columns and points each group at it. The groups hold the
// address of a member of this dialog, so the list must be refreshed after a column change and is
// valid only while the dialog lives.
void CDlgBlockAnalysis::Publish() {
    formulaNames_.clear();
    for (size_t c = kFixedColumns; c < columns_.size(); ++c) formulaNames_.push_back(columns_[c].formula);
    if (groups_ != nullptr)
        for (BlockTypeInfo& group : *groups_) group.formulaNames = &formulaNames_;
}

void CDlgBlockAnalysis::SelectTab(int tab) {
    if (tab < 0 || tab >= int(tabs_.size())) return;
    current_ = tab;
    if (tabStrip_.GetCurSel() != tab) tabStrip_.SetCurSel(tab);
    // Tab 0 is filled when the group list arrives. Each other tab is requested once, on its first
    // selection; the flag is set before sending, so a nested call cannot ask again. The
    // kTypeGroupLoaded report then fills the rows.
    if (tab != 0 && !requested_[size_t(tab)]) {
        requested_[size_t(tab)] = true;
        SendHostRequest(kBlockHostGroups, tab);
    }
    FillList();
}

void CDlgBlockAnalysis::Run() {
    if (columns_.size() <= size_t(kFixedColumns)) {
        ui::MessageBox(m_hWnd, "请增加项目(列)再开始计算!", "", MB_OK);
        return;
    }
    // With no groups, or a current group without blocks, there is nothing to compute and the
    // controls stay enabled.
    if (groups_ == nullptr || current_ >= int(groups_->size()) || (*groups_)[size_t(current_)].blocks.empty()) return;
    // The controls go off before the request, so a report that arrives during the call can turn
    // them back on without being undone. The computed and cancelled reports both do so.
    EnableControls(false);
    Publish();
    SendHostRequest(kBlockHostCalculate, current_);
}

// Turns the values the host left in the group into table lines. The lines are rebuilt in block
// order, so an earlier sort is lost.
void CDlgBlockAnalysis::Aggregate(int tab) {
    if (groups_ == nullptr || tab < 0 || tab >= int(groups_->size()) || size_t(tab) >= tabs_.size()) return;
    const BlockTypeInfo& group = (*groups_)[size_t(tab)];
    TabStockSortData& lookup = lookups_[size_t(tab)];
    // The lookup is rebuilt first because AggregateBlock uses its positions to find each member's
    // values; the chart windows opened from OpenCell are handed the same lookup.
    lookup.Build(group.instruments);
    ListDrowData& rows = tabs_[size_t(tab)];
    rows.lines.clear();
    rows.columnCount = int(columns_.size());
    const int blocks = int(group.blocks.size());
    for (int b = 0; b < blocks; ++b) {
        const BlockStatBlock& block = group.blocks[size_t(b)];
        rows.lines.push_back(AggregateBlock(group, block, columns_, lookup));
        // The figure runs on from 100: with four non-empty blocks the host is sent 100, 125, 150
        // and 175. The max guards the division, though the loop does not run at all for zero
        // blocks.
        if (!block.members.empty()) SendHostRequest(kBlockHostProgress, 100 + b * 100 / std::max(blocks, 1));
    }
    SendHostRequest(kBlockHostProgressDone, 0);
}

// Receives the host's reports and the list header's clicked column. The tab index in lParam may
// differ from the visible tab, so the results are stored for their own tab and the list is
// refilled only if that tab is showing.
LRESULT CDlgBlockAnalysis::OnCompileData(WPARAM type, LPARAM lParam) {
    switch (type) {
        case kTypeGroups: {
            // The dialog only borrows the group list and never frees it. The three per-tab vectors
            // are reset together, so that they have one entry for each group.
            groups_ = UnpackPtr<BlockTypeInfos>(lParam);
            const size_t count = groups_ != nullptr ? groups_->size() : 0;
            tabs_.assign(count, ListDrowData());
            lookups_.assign(count, TabStockSortData());
            requested_.assign(count, false);
            tabStrip_.DeleteAllItems();
            for (size_t i = 0; i < count; ++i) tabStrip_.InsertItem(int(i), (*groups_)[i].name.c_str());
            current_ = 0;
            if (count > 0) {
                tabStrip_.SetCurSel(0);
                MakeRows(0);
            }
            EnableControls(true);
            Publish();
            FillList();
            return 0;
        }
        case kTypeComputed:
            Aggregate(int(lParam));
            if (int(lParam) == current_) FillList();
            EnableControls(true);
            return 0;
        case kTypeGroupLoaded:
            MakeRows(int(lParam));
            if (int(lParam) == current_) FillList();
            return 0;
        case kTypeCancelled:
            EnableControls(true);
            return 0;
        case kTypeClickedColumn:
            clickedColumn_ = int(lParam);
            return 0;
        default:
            return 0;
    }
}

// Appends a user column. The order of steps matters here and in EditColumn and DeleteColumn:
// ResetTabs must follow the change to columns_, and the list columns must exist before FillList
// writes cells into them.
void CDlgBlockAnalysis::AddColumn(const ListColHandName& column) {
    ListColHandName added = column;
    added.width = 70;
    columns_.push_back(added);
    ResetTabs();
    BuildListColumns();
    FillList();
    Publish();
}

void CDlgBlockAnalysis::EditColumn(int index, const ListColHandName& column) {
    if (index < kFixedColumns || index >= int(columns_.size())) return;
    ListColHandName& held = columns_[size_t(index)];
    // Field by field, so that the column's present width is kept.
    held.name = column.name;
    held.formula = column.formula;
    held.format = column.format;
    held.method = column.method;
    ResetTabs();
    BuildListColumns();
    FillList();
    Publish();
}

void CDlgBlockAnalysis::DeleteColumn(int index) {
    if (index < kFixedColumns || index >= int(columns_.size())) return;
    columns_.erase(columns_.begin() + index);
    for (ListDrowData& tab : tabs_) {
        for (LineDrowData& line : tab.lines) {
            // Column index lies at values[index - 1]; for column 3 that is values[2]. Removing it
            // there keeps the later values under their own columns, where a plain resize would cut
            // off the last one instead.
            if (size_t(index - 1) < line.values.size()) line.values.erase(line.values.begin() + (index - 1));
            if (size_t(index - 1) < line.empty.size()) line.empty.erase(line.empty.begin() + (index - 1));
        }
    }
    ResetTabs();
    BuildListColumns();
    FillList();
    Publish();
}

// Reorders the stored lines themselves, not just the view, so row numbers and saved files follow
// the new order. Names sort upwards by byte, numbers downwards, and equal lines keep their
// previous order. Columns without results are refused by the columnCount check.
void CDlgBlockAnalysis::Sort(int column) {
    if (current_ < 0 || current_ >= int(tabs_.size())) return;
    ListDrowData& tab = tabs_[size_t(current_)];
    if (column < 0 || column >= tab.columnCount) return;
    if (column == 0) {
        std::stable_sort(tab.lines.begin(), tab.lines.end(),
                         [](const LineDrowData& a, const LineDrowData& b) { return a.name < b.name; });
    } else {
        const size_t v = size_t(column - 1);
        std::stable_sort(tab.lines.begin(), tab.lines.end(), [v](const LineDrowData& a, const LineDrowData& b) {
            return (v < a.values.size() ? a.values[v] : 0.0) > (v < b.values.size() ? b.values[v] : 0.0);
        });
    }
    FillList();
}

// A double click on a user column opens a chart for that block; one on the name or member count
// tells the host to show the block.
void CDlgBlockAnalysis::OpenCell(int row, int column) {
    if (current_ < 0 || current_ >= int(tabs_.size())) return;
    const ListDrowData& tab = tabs_[size_t(current_)];
    if (row < 0 || row >= int(tab.lines.size()) || column < 0 || column >= tab.columnCount) return;
    const LineDrowData& line = tab.lines[size_t(row)];
    if (column >= kFixedColumns) {
        if (groups_ == nullptr || current_ >= int(groups_->size())) return;
        const BlockTypeInfo& group = (*groups_)[size_t(current_)];
        for (int b = 0; b < int(group.blocks.size()); ++b) {
            // The block is searched by name because sorting makes the row number differ from the
            // block's index. If two blocks share a name, the first one is used.
            if (group.blocks[size_t(b)].name != line.name) continue;
            auto* chart = new CDlgBlockPicAnalysis(this, &group, &lookups_[size_t(current_)], b, column);
            ResourceScope resources(LibraryResources());
            if (!chart->Create(7009, this)) {
                delete chart;
                return;
            }
            chart->CenterWindow(this);
            chart->ShowWindow(SW_SHOW);
            return;
        }
        return;
    }
    if (line.name.empty()) return;
    // Static so that the address given to the host stays valid after this function returns. It is
    // reused, hence the Reset before each use.
    static WizardResultData shown;
    shown.Reset();
    shown.SetText(line.name);
    const UINT drag = GetHostMessages().compileDragData;
    SendHostMessage(drag, drag - kShowBlockOffset, PackPtr(&shown));
}

bool CDlgBlockAnalysis::SaveTo(const std::string& path) const {
    // Without a valid tab the file gets the header line only.
    if (current_ < 0 || current_ >= int(tabs_.size())) return base::AtomicReplaceFile(path, BlockTableText(columns_, {}));
    return base::AtomicReplaceFile(path, BlockTableText(columns_, tabs_[size_t(current_)]));
}

// A negative index adds a column, any other edits that one; callers must have checked its range.
// The dialog works on a copy, so cancelling leaves columns_ untouched.
void CDlgBlockAnalysis::RunAddDialog(int editIndex) {
    ListColHandName start;
    std::string title;
    if (editIndex >= 0) {
        start = columns_[size_t(editIndex)];
        title = "修改" + start.name + "项目";
    }
    EnableWindow(false);
    CDlgAddProjectToBlock dialog(this, start, title);
    ResourceScope resources(LibraryResources());
    const int result = dialog.DoModal();
    // Enabled again before the result is looked at, since otherwise a cancelled dialog would leave
    // the window dead.
    EnableWindow(true);
    if (result != IDOK) return;
    if (editIndex >= 0)
        EditColumn(editIndex, dialog.column);
    else
        AddColumn(dialog.column);
}

// The window is modeless, so it must be destroyed; EndDialog would only hide it.
void CDlgBlockAnalysis::OnCancel() { DestroyWindow(); }

void CDlgBlockAnalysis::PostNcDestroy() {
    // The constructor adds the two fixed columns and nothing removes them, so begin() +
    // kFixedColumns is always in range. The columns are saved here, which covers every way of
    // closing the window.
    std::vector<ListColHandName> users(columns_.begin() + kFixedColumns, columns_.end());
    base::AtomicReplaceFile(columnFile_, BlockColumnsText(users));
    tabs_.clear();
    SendHostRequest(kBlockHostForget, 0);
    groups_ = nullptr;
    SendHostRequest(kBlockHostForget, 0);
    if (g_instance == this) g_instance = nullptr;
    // Must stay the last statement, as no member may be touched after it.
    delete this;
}

bool CDlgBlockAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (int(LOWORD(wParam))) {
        case kIdBlockRun:
            Run();
            return true;
        case kIdBlockAddColumn:
        case kCmdAddColumn:
            RunAddDialog(-1);
            return true;
        case kCmdEditColumn:
            // The menu command does not say which column it is for; that comes from the earlier
            // kTypeClickedColumn report. The range is checked because the fixed columns cannot be
            // edited and the columns may have changed since.
            if (clickedColumn_ >= kFixedColumns && clickedColumn_ < int(columns_.size())) RunAddDialog(clickedColumn_);
            return true;
        case kCmdDeleteColumn: {
            if (clickedColumn_ < kFixedColumns || clickedColumn_ >= int(columns_.size())) return true;
            const std::string ask = base::Format("确实要删除第%d列:\"%s\"吗？", clickedColumn_,
                                                 columns_[size_t(clickedColumn_)].name.c_str());
            if (ui::MessageBox(m_hWnd, ask.c_str(), "提示...", MB_YESNO | MB_ICONINFORMATION) == IDYES)
                DeleteColumn(clickedColumn_);
            return true;
        }
        case kIdBlockSave: {
            FileDialog dialog(false, "Bak", "BlockAnalyseResult", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                              "分析结果输出文件(*.Bak)|*.Bak|所有文件|*.*||", this);
            if (dialog.DoModal() == IDOK && !SaveTo(dialog.GetPathName()))
                ui::MessageBox(m_hWnd, ("不能写文件" + dialog.GetPathName()).c_str(), "提示...", MB_OK);
            return true;
        }
        case kIdBlockClose:
        case IDCANCEL:
            DestroyWindow();
            return true;
        default:
            return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

bool CDlgBlockAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header != nullptr && header->idFrom == std::uintptr_t(kIdBlockTabs) && header->code == TCN_SELCHANGE) {
        SelectTab(tabStrip_.GetCurSel());
        return true;
    }
    if (header != nullptr && header->idFrom == std::uintptr_t(kIdBlockList)) {
        if (header->code == LVN_COLUMNCLICK) {
            Sort(UnpackPtr<const NMLISTVIEW>(lParam)->iSubItem);
            return true;
        }
        if (header->code == NM_DBLCLK) {
            const auto* item = UnpackPtr<const NMITEMACTIVATE>(lParam);
            OpenCell(item->iItem, item->iSubItem);
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgBlockAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number is only known at run time, so it is compared here and does not go through
    // the base class.
    if (message == GetHostMessages().compileData) return OnCompileData(wParam, lParam);
    const LRESULT r = CTavBaseDialog::WindowProc(message, wParam, lParam);
    // Runs after the base class has handled the new size, so Layout reads the final client area.
    if (message == WM_SIZE) Layout();
    return r;
}

// --- CDlgAddProjectToBlock ---

CDlgAddProjectToBlock::CDlgAddProjectToBlock(Window* parent, const ListColHandName& start, std::string title)
    : CTavBaseDialog(kTemplateAddProject, parent), column(start), title_(std::move(title)) {
    RegisterBlockStatisticsTemplates();
}

bool CDlgAddProjectToBlock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    formats_.SubclassDlgItem(kIdProjectFormat, this);
    methods_.SubclassDlgItem(kIdProjectMethod, this);
    // The position in each box is stored directly as the column's format or method, so the order
    // of these texts must match the cases of FormatBlockCell and the method values used by
    // AggregateBlock.
    for (const char* text : {"123", "123.45", "123.456", "1.2345E+2"}) formats_.AddString(text);
    for (const char* text : {"算术平均", "流通盘加权平均", "全部累加"}) methods_.AddString(text);
    formats_.SetCurSel(column.format);
    methods_.SetCurSel(column.method);
    SetDlgItemText(kIdProjectName, column.name);
    SetDlgItemText(kIdProjectFormula, column.formula);
    if (!title_.empty()) SetWindowText(title_);
    // Comes after the texts are set, because filling the name field sends EN_CHANGE and UpdateOk
    // could enable the button. OK thus stays off until the user changes something.
    GetDlgItem(IDOK)->EnableWindow(false);
    return true;
}

// OK needs both a name and a formula. The name is read from the field, while the formula comes
// from column, which the chooser fills in.
void CDlgAddProjectToBlock::UpdateOk() {
    std::string name;
    GetDlgItemText(kIdProjectName, name);
    GetDlgItem(IDOK)->EnableWindow(!name.empty() && !column.formula.empty());
}

bool CDlgAddProjectToBlock::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
        case kIdProjectName:
            if (code == EN_CHANGE) UpdateOk();
            return true;
        case kIdProjectFormat:
        case kIdProjectMethod:
            if (code == CBN_SELCHANGE) UpdateOk();
            return true;
        case kIdProjectChoose: {
            OpenExpressParam param{uint16_t(kBrowserOpenKind)};
            const std::string title = "选择指标!";
            // The parameter holds the address of the local title, so title must outlive the
            // OpenExpress call.
            param.data = &title;
            CCompExport::Instance().OpenExpress(SW_SHOW, &param);
            auto* chosen = static_cast<CExpression*>(param.object);
            // With nothing chosen the object is null and the previous formula stays.
            if (chosen != nullptr) {
                column.formula = chosen->GetName();
                SetDlgItemText(kIdProjectFormula, column.formula);
            }
            UpdateOk();
            return true;
        }
        case kIdProjectNew: {
            CDlgFormulaMan* manager = GetFormulaManDialog();
            if (manager == nullptr) return true;
            if (CDlgFormulaEdit* editor = manager->OpenNewFormula(kFormulaTech, 12)) {
                (void)editor;
            }
            UpdateOk();
            return true;
        }
        // This button has its own id rather than IDCANCEL, so it has to end the dialog itself.
        case kIdProjectCancel:
            EndDialog(IDCANCEL);
            return true;
        default:
            return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

// Copies the fields into column, which RunAddDialog reads after DoModal returns IDOK. An empty
// name is refused and the dialog stays open.
void CDlgAddProjectToBlock::OnOK() {
    std::string name;
    GetDlgItemText(kIdProjectName, name);
    if (name.empty()) {
        ui::MessageBox(m_hWnd, "名称不能为空", "", MB_OK);
        return;
    }
    column.name = name;
    column.format = formats_.GetCurSel();
    column.method = methods_.GetCurSel();
    EndDialog(IDOK);
}
