// The table settings dialog: the columns of a named set from the dictionary's groups, in order,
// kept in the column-set file.
#include "grid/table_setting_dialog.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "grid/column_dictionary.h"
#include "grid/column_sets.h"
#include "grid/column_setting_dialog.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

// The field group the dialog opens with, and the one ArrangeLeadingColumns looks in for the code
// and name columns. It has to match a group name of the dictionary exactly.
constexpr const char* kFirstSource = "股票行情字段";
// The ids of the columns that ArrangeLeadingColumns moves to the front.
constexpr uint16_t kColumnSerial = 10073;
constexpr uint16_t kColumnInfoMine = 10075;
constexpr uint16_t kColumnCode = 10058;
constexpr uint16_t kColumnName = 10047;

// Takes off one trailing character, comparing only the first byte of kFieldMarker. Adding and
// stripping the mark balance only while the marker is a single byte.
std::string Unmarked(std::string text) {
    if (!text.empty() && text.back() == kFieldMarker[0]) text.pop_back();
    return text;
}

// The name prompt of "save as".
class CDlgColumnSetName : public CTavBaseDialog {
  public:
    explicit CDlgColumnSetName(ui::Window* parent) : CTavBaseDialog(kColumnSetNameDialogId, parent) {}
    // The text is copied while the edit control still exists; after DoModal only the member is
    // left to read. A name of blanks becomes empty, which SaveGroupAs refuses.
    void OnOK() override {
        name = base::TrimText(GetDlgItemText(kColumnSetNameEdit));
        CTavBaseDialog::OnOK();
    }
    std::string name;
};

}  // namespace

// The two selection handlers serve the user's choices. Methods that change the chosen set in code
// call OnGroupChange themselves afterwards.
BEGIN_MESSAGE_MAP(CDlgTableSetting, CTavBaseDialog)
ON_COMMAND(kTableSettingAdd, AddSelected)
ON_COMMAND(kTableSettingRemove, RemoveSelected)
ON_COMMAND(kTableSettingAddAll, AddAll)
ON_COMMAND(kTableSettingRemoveAll, RemoveAll)
ON_COMMAND(kTableSettingUp, MoveUp)
ON_COMMAND(kTableSettingDown, MoveDown)
ON_COMMAND(kTableSettingSave, SaveGroup)
ON_COMMAND(kTableSettingSaveAs, SaveGroupAs)
ON_COMMAND(kTableSettingDeleteGroup, DeleteGroup)
ON_COMMAND(kTableSettingFieldFormat, EditFieldFormat)
ON_CONTROL(ui::CBN_SELCHANGE, kTableSettingGroups, OnGroupChange)
ON_CONTROL(ui::CBN_SELCHANGE, kTableSettingSource, OnSourceChange)
END_MESSAGE_MAP()

CDlgTableSetting::CDlgTableSetting(std::string currentSet, ui::Window* parent)
    : CTavBaseDialog(kTableSettingDialogId, parent), currentSet_(std::move(currentSet)) {}

// Fills both combo boxes first, then the lists that depend on their selection.
bool CDlgTableSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    ui::DlgItemRef<ui::ComboBox> sources(this, kTableSettingSource);
    for (const auto& [name, kind] : ColumnGroupNames())
        if (name != "明细表" && kind != kGroupInternal) sources->AddString(name.c_str());
    sources->SelectString(-1, kFirstSource);
    ui::DlgItemRef<ui::ComboBox> groups(this, kTableSettingGroups);
    for (const std::string& name : ReadColumnSetNames()) groups->AddString(name.c_str());
    if (!currentSet_.empty()) {
        // A set name that is no longer in the file leaves the box without a selection, and the
        // dialog still opens.
        const int at = groups->FindStringExact(-1, currentSet_.c_str());
        if (at >= 0) groups->SetCurSel(at);
    }
    // Needed for the case without a selected set, where OnGroupChange only updates the buttons and
    // the available fields would stay blank. With a set, the list is filled again there, this time
    // with marks.
    FillFromGroup(kFirstSource);
    OnGroupChange();
    return true;
}

// An empty string means that no set is selected; the callers test for that before they load, save
// or delete.
std::string CDlgTableSetting::SelectedGroup() const {
    ui::DlgItemRef<ui::ComboBox> groups(this, kTableSettingGroups);
    const int at = groups->GetCurSel();
    return at >= 0 ? groups->GetLBText(at) : std::string();
}

// The row text is for display only. The column id travels as item data, and that is what ShownIds
// later reads for saving.
int CDlgTableSetting::FillFromSet(const std::string& name) {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    shown->ResetContent();
    for (uint16_t id : LoadColumnSetIds(name)) {
        const int row = shown->AddString(GetColumnName(id).c_str());
        shown->SetItemData(row, id);
    }
    if (shown->GetCount() > 0) shown->SetCurSel(0);
    return shown->GetCount();
}

// Fields are matched by displayed name without regard to case, not by id, so two columns of the
// same name count as one. Pass the name without its mark, as the shown list holds none.
int CDlgTableSetting::ShownRowOf(const std::string& name) const {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    for (int i = 0; i < shown->GetCount(); ++i)
        if (base::EqualsNoCase(shown->GetText(i), name)) return i;
    return -1;
}

// The marks are worked out from the shown list as it stands, so that list must be filled first. An
// unknown group returns 0 and leaves the old rows in place.
int CDlgTableSetting::FillFromGroup(const std::string& group) {
    CMapWordToPtrEx* entries = FindColumnGroup(group);
    if (!entries) return 0;
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    available->ResetContent();
    for (const auto& [id, def] : entries->Entries()) {
        // An id without a definition is left out.
        if (!def) continue;
        std::string text = GetColumnName(id);
        if (ShownRowOf(text) >= 0) text += kFieldMarker;
        const int row = available->AddString(text.c_str());
        available->SetItemData(row, id);
    }
    if (available->GetCount() > 0) available->SetCurSel(0);
    return available->GetCount();
}

// Deleting is offered only for a selected set that is not a system one; saving needs just a
// selection.
void CDlgTableSetting::EnableGroupButtons() {
    const std::string group = SelectedGroup();
    ui::EnableWindow(ui::GetDlgItem(m_hWnd, kTableSettingDeleteGroup),
                     !group.empty() && !IsSystemColumnSet(group));
    ui::EnableWindow(ui::GetDlgItem(m_hWnd, kTableSettingSave), !group.empty());
}

void CDlgTableSetting::OnGroupChange() {
    const std::string group = SelectedGroup();
    if (!group.empty()) {
        // The shown list comes first, because the refill that follows marks the available fields
        // found in it.
        FillFromSet(group);
        OnSourceChange();
    }
    EnableGroupButtons();
}

void CDlgTableSetting::OnSourceChange() {
    ui::DlgItemRef<ui::ComboBox> sources(this, kTableSettingSource);
    const int at = sources->GetCurSel();
    if (at >= 0) FillFromGroup(sources->GetLBText(at));
}

// Marks the selected field as used and puts it at the end of the shown list. The return value is
// false only when nothing is selected, which AddAll uses to stop.
bool CDlgTableSetting::AddSelected() {
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    const int at = available->GetCurSel();
    if (at < 0) return false;
    // The old mark is removed first, so adding a field twice does not give it two marks.
    const std::string name = Unmarked(available->GetText(at));
    const std::uintptr_t id = available->GetItemData(at);
    // A row's text is changed by deleting it and inserting it again at the same index. Its item
    // data goes with the old row, so the id is read before and set again after.
    available->DeleteString(ui::UINT(at));
    available->InsertString(at, (name + kFieldMarker).c_str());
    available->SetItemData(at, id);
    // The selection moves on so that repeated clicks add one field after another; on the last row
    // it stays.
    available->SetCurSel(at + 1 < available->GetCount() ? at + 1 : at);
    int row = ShownRowOf(name);
    // A field already shown is not added again, only selected.
    if (row < 0) {
        row = shown->AddString(name.c_str());
        shown->SetItemData(row, id);
    }
    shown->SetCurSel(row);
    return true;
}

void CDlgTableSetting::RemoveSelected() {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    const int at = shown->GetCurSel();
    if (at < 0) return;
    const std::string name = shown->GetText(at);
    shown->DeleteString(ui::UINT(at));
    // The row that moved up into the gap is selected, or the new last one: removing row 4 of 5
    // leaves 4 rows and selects min(4, 3) = 3.
    if (shown->GetCount() > 0) shown->SetCurSel(std::min(at, shown->GetCount() - 1));
    // The mark is taken off the matching available row. If the field comes from a group not on
    // display there is no match and nothing changes; its own group is marked afresh when it is
    // next chosen.
    for (int i = 0; i < available->GetCount(); ++i) {
        if (!base::EqualsNoCase(Unmarked(available->GetText(i)), name)) continue;
        const std::uintptr_t id = available->GetItemData(i);
        available->DeleteString(ui::UINT(i));
        available->InsertString(i, name.c_str());
        available->SetItemData(i, id);
        available->SetCurSel(i);
        break;
    }
}

void CDlgTableSetting::AddAll() {
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    const int count = available->GetCount();
    if (count == 0) return;
    // AddSelected moves the selection, so the starting row is noted and restored at the end; no
    // selection counts as row 0.
    const int remembered = std::max(0, available->GetCurSel());
    // The count taken beforehand holds throughout, since AddSelected replaces rows without
    // changing their number.
    for (int i = 0; i < count; ++i) {
        available->SetCurSel(i);
        if (!AddSelected()) break;
    }
    available->SetCurSel(remembered);
}

void CDlgTableSetting::RemoveAll() {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    if (shown->GetCount() == 0) return;
    shown->ResetContent();
    // Refilling from the current source after the shown list is empty is what clears the marks.
    OnSourceChange();
    // The file keeps the set until OK or save stores the empty list (which removes a user's set),
    // so a cancelled dialog loses nothing.
}

// Swaps the selected row with its neighbour by taking it out and inserting it again.
void CDlgTableSetting::MoveSelected(bool up) {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    const int at = shown->GetCurSel();
    const int other = up ? at - 1 : at + 1;
    // The test of at is needed on its own: with nothing selected, moving down gives other = 0,
    // which would pass as a valid row.
    if (at < 0 || other < 0 || other >= shown->GetCount()) return;
    const std::string text = shown->GetText(at);
    const std::uintptr_t id = shown->GetItemData(at);
    shown->DeleteString(ui::UINT(at));
    // The target index is right in both directions although a row was just removed: moving row 2
    // down deletes it, its neighbour slides from 3 to 2, and inserting at 3 lands behind it.
    shown->InsertString(other, text.c_str());
    shown->SetItemData(other, id);
    shown->SetCurSel(other);
}

// List order is column order: the ids are returned from top to bottom, and this is the sequence
// SaveGroup and SaveGroupAs store.
std::vector<uint16_t> CDlgTableSetting::ShownIds() const {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    std::vector<uint16_t> ids;
    for (int i = 0; i < shown->GetCount(); ++i) ids.push_back(uint16_t(shown->GetItemData(i)));
    return ids;
}

// The texts are returned as displayed, so fields in use still carry their mark.
std::vector<std::string> CDlgTableSetting::AvailableTexts() const {
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    std::vector<std::string> texts;
    for (int i = 0; i < available->GetCount(); ++i) texts.push_back(available->GetText(i));
    return texts;
}

void CDlgTableSetting::SaveGroup() {
    const std::string group = SelectedGroup();
    if (group.empty()) return;
    const std::vector<uint16_t> ids = ShownIds();
    // A system set may not become empty, so its stored columns are left alone. For a user's set
    // the empty list is passed on.
    if (IsSystemColumnSet(group) && ids.empty()) return;
    SaveColumnSet(group, ids);
}

// Rebuilds the shown list as marker column, code, name, then the rest in their old order: price,
// name, serial, code becomes serial, code, name, price. The work is done on a copy, so a false
// return leaves the list untouched.
bool CDlgTableSetting::ArrangeLeadingColumns() {
    ui::DlgItemRef<ui::ListBox> shown(this, kTableSettingShown);
    std::vector<std::pair<std::string, uintptr_t>> rows;
    for (int i = 0; i < shown->GetCount(); ++i) rows.emplace_back(shown->GetText(i), shown->GetItemData(i));
    // Takes the first row with this id out of the copy, so that a column moved to the front does
    // not appear again among the rest.
    auto take = [&](uint16_t id) -> std::optional<std::pair<std::string, uintptr_t>> {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (it->second == id) {
                auto row = *it;
                rows.erase(it);
                return row;
            }
        return std::nullopt;
    };
    std::vector<std::pair<std::string, uintptr_t>> lead;
    // "序" or "信息地雷": the one found last in the list.
    int markerAt = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].second == kColumnSerial || rows[i].second == kColumnInfoMine) markerAt = int(i);
    if (markerAt >= 0) {
        // Just one of the two marker columns is moved; if both are shown, the earlier one stays
        // with the rest. It is erased before take runs, because take shifts the rows and would
        // make markerAt point elsewhere.
        lead.push_back(rows[size_t(markerAt)]);
        rows.erase(rows.begin() + markerAt);
    }
    auto code = take(kColumnCode);
    auto name = take(kColumnName);
    // Defaults are added only when both columns are missing. A list with one of them is accepted
    // as it is and the other is not forced in.
    if (!code && !name) {
        CMapWordToPtrEx* quotes = FindColumnGroup(kFirstSource);
        if (!quotes || (!quotes->Lookup(kColumnCode) && !quotes->Lookup(kColumnName))) return false;
        if (quotes->Lookup(kColumnCode)) code = std::make_pair(GetColumnName(kColumnCode), uintptr_t(kColumnCode));
        if (quotes->Lookup(kColumnName)) name = std::make_pair(GetColumnName(kColumnName), uintptr_t(kColumnName));
    }
    if (code) lead.push_back(*code);
    if (name) lead.push_back(*name);
    shown->ResetContent();
    for (const auto& row : lead) shown->SetItemData(shown->AddString(row.first.c_str()), row.second);
    for (const auto& row : rows) shown->SetItemData(shown->AddString(row.first.c_str()), row.second);
    return true;
}

// A given name skips the prompt; otherwise a cancelled prompt or an empty name ends without
// saving.
bool CDlgTableSetting::SaveGroupAs(const std::string& given) {
    if (!ArrangeLeadingColumns()) return false;
    std::string name = given;
    if (name.empty()) {
        CDlgColumnSetName prompt(this);
        if (prompt.DoModal() != ui::IDOK) return false;
        name = prompt.name;
    }
    if (name.empty()) return false;
    ui::DlgItemRef<ui::ComboBox> groups(this, kTableSettingGroups);
    // A name differing only in case selects the existing entry instead of adding a second one.
    int at = -1;
    for (int i = 0; i < groups->GetCount(); ++i)
        if (base::EqualsNoCase(groups->GetLBText(i), name)) at = i;
    if (at < 0) at = groups->AddString(name.c_str());
    groups->SetCurSel(at);
    // Saving must come before OnGroupChange, which loads the shown list from the stored set again.
    SaveColumnSet(name, ShownIds());
    OnGroupChange();
    return true;
}

// With ask false the set is removed without a question.
void CDlgTableSetting::DeleteGroup(bool ask) {
    const std::string group = SelectedGroup();
    if (group.empty()) return;
    if (ask && ui::MessageBox(m_hWnd, "您确定删除命名为:\"" + group + "\"的字段分组吗？", "显示字段",
                              ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    ui::DlgItemRef<ui::ComboBox> groups(this, kTableSettingGroups);
    const int at = groups->GetCurSel();
    groups->DeleteString(ui::UINT(at));
    // The entry before the deleted one is selected, or the new first one if the first was deleted.
    // If none is left, nothing is selected and OnGroupChange disables the buttons.
    groups->SetCurSel(at > 0 ? at - 1 : 0);
    // The name was copied at the start, because the box no longer holds it here.
    RemoveColumnSet(group);
    OnGroupChange();
}

void CDlgTableSetting::EditFieldFormat() {
    ui::DlgItemRef<ui::ListBox> available(this, kTableSettingAvailable);
    ui::DlgItemRef<ui::ComboBox> sources(this, kTableSettingSource);
    const int at = available->GetCurSel();
    const int source = sources->GetCurSel();
    if (at < 0 || source < 0) return;
    ColumnFormatRequest request;
    request.columnId = uint16_t(available->GetItemData(at));
    request.groupName = sources->GetLBText(source);
    // The mark belongs to the list, not to the field, so the format dialog gets the plain name.
    request.fieldName = Unmarked(available->GetText(at));
    if (RunColumnFormat(request, this) != ui::IDOK) return;
    // Called on its own because OnGroupChange refills the available fields only when a set is
    // selected.
    OnSourceChange();
    OnGroupChange();
}

void CDlgTableSetting::OnOK() {
    const std::string group = SelectedGroup();
    // Tested here as well as in SaveGroup, which would skip an empty system set silently. Here the
    // user gets a message and the dialog stays open for correction.
    if (IsSystemColumnSet(group) && ShownIds().empty()) {
        ui::MessageBox(m_hWnd, "系统字段分组不允许为空！", "错误", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    SaveGroup();
    CTavBaseDialog::OnOK();
}

// Registers the layouts of both dialogs. Each id must equal the one its class hands to
// CTavBaseDialog, and registration has to come before the dialogs are opened.
void RegisterTableSettingDialog(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kTableSettingDialogId;
    t.caption = "显示字段";
    t.cx = 372;
    t.cy = 206;
    t.fontFace = "宋体";
    // There is no sorting style here on purpose of order: the shown list must keep its rows where
    // MoveSelected and AddSelected put them, as ShownIds reads the column order from it.
    const std::uint32_t list = ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
    // The combo boxes do sort, so a new entry can land anywhere; SaveGroupAs therefore selects the
    // index that AddString returns.
    const std::uint32_t drop = ui::CBS_DROPDOWNLIST | ui::CBS_SORT | ui::WS_VSCROLL | ui::WS_TABSTOP;
    t.items = {ui::LText("字段分组列表(&C):", ui::IDC_STATIC, 7, 9, 70, 10),
               ui::ComboBoxItem(kTableSettingGroups, 80, 7, 120, 120, drop),
               ui::PushButton("保存(&V)", kTableSettingSave, 206, 6, 44, 14),
               ui::PushButton("另存为(&S)...", kTableSettingSaveAs, 254, 6, 58, 14),
               ui::PushButton("删除(&E)", kTableSettingDeleteGroup, 316, 6, 48, 14),
               ui::LText("可用字段选自(&T):", ui::IDC_STATIC, 7, 29, 70, 10),
               ui::ComboBoxItem(kTableSettingSource, 80, 27, 120, 120, drop),
               ui::LText("可用字段(&V):", ui::IDC_STATIC, 7, 47, 120, 10),
               ui::ListBoxItem(kTableSettingAvailable, 7, 58, 124, 120, list),
               ui::PushButton("添加(&A) ->", kTableSettingAdd, 137, 62, 64, 14),
               ui::PushButton("<- 删除(&D)", kTableSettingRemove, 137, 80, 64, 14),
               ui::PushButton("全部添加(&B)->", kTableSettingAddAll, 137, 98, 64, 14),
               ui::PushButton("<- 全部删除(&R)", kTableSettingRemoveAll, 137, 116, 64, 14),
               ui::PushButton("字段属性(&P)", kTableSettingFieldFormat, 137, 146, 64, 14),
               ui::LText("按此顺序显示这些字段(&O):", ui::IDC_STATIC, 207, 47, 120, 10),
               ui::ListBoxItem(kTableSettingShown, 207, 58, 112, 120, list),
               ui::PushButton("上移(&U)", kTableSettingUp, 324, 80, 40, 14),
               ui::PushButton("下移(&D)", kTableSettingDown, 324, 98, 40, 14),
               ui::DefPushButton("确定", ui::IDOK, 256, 186, 52, 14),
               ui::PushButton("取消", ui::IDCANCEL, 312, 186, 52, 14)};
    // The template is moved away here, so the name prompt below builds its own.
    ui::AddDialogTemplate(module, std::move(t));

    ui::DialogTemplate n;
    n.id = kColumnSetNameDialogId;
    n.caption = "字段分组另存为...";
    n.cx = 180;
    n.cy = 62;
    n.fontFace = "宋体";
    n.items = {ui::LText("输入字段分组名称:", ui::IDC_STATIC, 8, 8, 164, 10),
               ui::EditText(kColumnSetNameEdit, 8, 20, 164, 13, ui::ES_AUTOHSCROLL),
               ui::DefPushButton("确定", ui::IDOK, 66, 42, 50, 14),
               ui::PushButton("取消", ui::IDCANCEL, 122, 42, 50, 14)};
    ui::AddDialogTemplate(module, std::move(n));
}
