/*
 * Runs one two-list dialog for three uses, told apart by the template id: the fields of a star
 * chart's axes, the ranking items and the pages linked to a unit. Entries go from the available
 * list to the shown list with their column or unit id as item data, and an available entry that is
 * already shown ends in kFieldMark. OnOK gathers the shown ids in m_chosen; the axis and ranking
 * uses also write the application profile, while linked pages go back through the opener's vector.
 * Axis choices wait in m_axisX and m_axisY, ranking texts in a map that outlives the dialog.
 */
#include "dialogs/field_list_dialog.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/app_profile.h"
#include "base/text.h"
#include "chart/window_styles.h"
#include "common/app_directory.h"
#include "dialogs/column_format_dialog.h"
#include "grid/column_dictionary.h"
#include "pages/ranking_menus.h"
#include "pages/unit_links.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kAxisSources[] = {"股票行情字段", "股票扩展行情", "股本数据", "财务数据"};
// Fields a star chart cannot place on an axis.
constexpr uint16_t kNoAxisFields[] = {10058, 10047, 10068, 10073, 10075, 10074, 10125};

// Columns that are no ranking of their own (names, codes, the row number and the like).
constexpr uint16_t kNoRankingFields[] = {10047, 10058, 10073, 10075, 10074, 11080, 11081, 10152, 10153, 10125};
constexpr const char* kDetailGroup = "明细表";
constexpr const char* kQuoteFields = "股票行情字段";
// One byte of the 32 is kept for the terminating zero, so a text is cut to 31 bytes.
constexpr size_t kRankingTextBytes = sizeof(RankingMenuItem::firstText) - 1;

// The ranking records of the dialog's runs by column: texts typed in a cancelled run stay here
// until an OK writes them.
std::map<int32_t, RankingMenuItem>& RankingRecords() {
    static std::map<int32_t, RankingMenuItem> records;
    return records;
}

// Reads at most 32 bytes, because a record loaded from the profile need not hold a terminating
// zero.
std::string RecordText(const char (&field)[32]) { return std::string(field, strnlen(field, sizeof field)); }

// The whole field is cleared first: records are written to the profile as raw bytes, and the rest
// of a longer old text would otherwise go along. The clearing also supplies the terminating zero.
void SetRecordText(char (&field)[32], const std::string& text) {
    std::memset(field, 0, sizeof field);
    const std::string cut = base::TruncateText(text, kRankingTextBytes);
    std::memcpy(field, cut.data(), cut.size());
}

// Gives the plain name of an available entry, for comparing with the shown list or looking up a
// column. It takes off a single byte, so kFieldMark has to stay a one-byte mark.
std::string Unmarked(std::string text) {
    if (!text.empty() && text.back() == kFieldMark[0]) text.pop_back();
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFieldListDialog, CTavBaseDialog)
ON_COMMAND(kFieldAddId, OnAdd)
ON_COMMAND(kFieldRemoveId, OnRemove)
ON_COMMAND(kFieldAddAllId, OnAddAll)
ON_COMMAND(kFieldRemoveAllId, OnRemoveAll)
ON_COMMAND(kFieldUpId, OnMoveUp)
ON_COMMAND(kFieldDownId, OnMoveDown)
ON_CONTROL(ui::CBN_SELCHANGE, kFieldSourceId, OnSourceChange)
ON_CONTROL(ui::BN_CLICKED, kAxisXId, OnAxisSwitch)
ON_CONTROL(ui::BN_CLICKED, kAxisYId, OnAxisSwitch)
ON_CONTROL(ui::LBN_DBLCLK, kFieldAvailableId, OnAdd)
ON_CONTROL(ui::LBN_DBLCLK, kFieldShownId, OnRemove)
ON_CONTROL(ui::LBN_SELCHANGE, kFieldShownId, OnRankingSelection)
ON_COMMAND(kFieldFormatId, OnColumnFormat)
END_MESSAGE_MAP()

CFieldListDialog::CFieldListDialog(ui::Window* parent) : CTavBaseDialog(kStarFieldOptionsId, parent) {}

// The tag argument carries no data; it only selects this constructor, and with it the ranking
// template.
CFieldListDialog::CFieldListDialog(ui::Window* parent, RankingItemsUse) : CTavBaseDialog(kRankingItemsId, parent) {}

// Only the pointer is kept, so the request must outlive the dialog.
CFieldListDialog::CFieldListDialog(ui::Window* parent, const UnitLinkRequest* request)
    : CTavBaseDialog(kLinkedPagesId, parent), m_request(request) {}

std::vector<std::string> CFieldListDialog::Texts(int listId) const {
    ui::DlgItemRef<ui::ListBox> list(this, listId);
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetText(i));
    return texts;
}

// The ids come in the order of the rows, which is the order the user arranged.
std::vector<uint32_t> CFieldListDialog::ShownData() const {
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    std::vector<uint32_t> data;
    for (int i = 0; i < shown->GetCount(); ++i) data.push_back(uint32_t(shown->GetItemData(i)));
    return data;
}

// Entries are matched by name without regard to case, not by id; -1 means the name is not shown.
int CFieldListDialog::ShownRowOf(const std::string& name) const {
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    for (int i = 0; i < shown->GetCount(); ++i)
        if (base::EqualsNoCase(shown->GetText(i), name)) return i;
    return -1;
}

// Lists the columns of a group and marks those already shown. The marks are read off the shown
// list, so that list must be filled or emptied before this call. An unknown group leaves the
// available list as it was.
void CFieldListDialog::FillFromGroup(const std::string& group) {
    CMapWordToPtrEx* entries = FindColumnGroup(group);
    if (!entries) return;
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    available->ResetContent();
    for (const auto& [id, def] : entries->Entries()) {
        if (!def) continue;
        if (m_nIDTemplate == kStarFieldOptionsId &&
            std::find(std::begin(kNoAxisFields), std::end(kNoAxisFields), id) != std::end(kNoAxisFields))
            continue;
        std::string text = GetColumnName(id);
        if (ShownRowOf(text) >= 0) text += kFieldMark;
        // The id is attached to the row AddString returns, not to an assumed last row.
        available->SetItemData(available->AddString(text.c_str()), id);
    }
    if (available->GetCount() > 0) available->SetCurSel(0);
}

// With withShown, rebuilds both lists from the request: linked units are marked on the left and
// repeated on the right. Without it, only the available list is rebuilt and no mark is set, which
// suits OnRemoveAll after it has emptied the shown list.
void CFieldListDialog::FillUnits(bool withShown) {
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    available->ResetContent();
    if (withShown) shown->ResetContent();
    if (!m_request) return;
    int counter = 1;
    for (const UnitLinkChoice& unit : m_request->available) {
        if (unit.title.empty()) continue;
        // The counter moves only for units with a title: titles "A", "" and "B" become entries 1
        // and 2. Both lists get the same numbered text, because OnAdd and OnRemove match the
        // entries by that text.
        const std::string text = base::Format("%i、%s", counter++, unit.title.c_str());
        const bool linked = std::find(m_request->linked.begin(), m_request->linked.end(), unit.unit) != m_request->linked.end();
        available->SetItemData(available->AddString((text + (withShown && linked ? kFieldMark : "")).c_str()), unit.unit);
        if (withShown && linked) shown->SetItemData(shown->AddString(text.c_str()), unit.unit);
    }
    if (available->GetCount() > 0) available->SetCurSel(0);
    if (shown->GetCount() > 0) shown->SetCurSel(0);
}

// Empty slots and ids without a column definition are left out, so the rest close up: slots 12, 0,
// 15 show as two rows, and StoreShownInto later writes them back as 12, 15, 0.
void CFieldListDialog::FillShownFromAxis(const std::array<int32_t, kAxisSlots>& slots) {
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    shown->ResetContent();
    for (int32_t id : slots)
        if (id > 0 && id <= 0xFFFF && GetColumnDef(uint16_t(id)))
            shown->SetItemData(shown->AddString(GetColumnName(uint16_t(id)).c_str()), uintptr_t(id));
    if (shown->GetCount() > 0) shown->SetCurSel(0);
}

void CFieldListDialog::StoreShownInto(std::array<int32_t, kAxisSlots>* slots) const {
    // Slots beyond the last row must read 0, the value for an empty slot, rather than keep the ids
    // of a longer list.
    slots->fill(0);
    const std::vector<uint32_t> data = ShownData();
    for (size_t i = 0; i < data.size() && i < size_t(kAxisSlots); ++i) (*slots)[i] = int32_t(data[i]);
}

bool CFieldListDialog::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (m_nIDTemplate == kLinkedPagesId) {
        if (!m_request) return true;
        SetWindowText(base::Format("请给\" %s \"设定关联页面", m_request->title.c_str()));
        FillUnits(true);
        return true;
    }
    if (m_nIDTemplate == kRankingItemsId) {
        InitRankingItems();
        return true;
    }
    ui::DlgItemRef<ui::ComboBox> sources(this, kFieldSourceId);
    for (const char* name : kAxisSources)
        if (FindColumnGroup(name)) sources->AddString(name);
    sources->SelectString(-1, kAxisSources[0]);
    FillFromGroup(kAxisSources[0]);
    // Besides setting the radio buttons, the first call loads both axes from the profile and fills
    // the shown list.
    OnAxisSwitch();
    return true;
}

// The order matters: the shown list is filled before FillFromGroup so that the marks come out
// right, and its first row is selected before OnRankingSelection loads that row's texts.
void CFieldListDialog::InitRankingItems() {
    ui::DlgItemRef<ui::ComboBox> sources(this, kFieldSourceId);
    for (const auto& [name, kind] : ColumnGroupNames())
        if (kind != kGroupInternal && name != kDetailGroup) sources->AddString(name.c_str());
    sources->SelectString(-1, kQuoteFields);
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    for (const RankingMenuItem& item : ReadRankingItems(GetPrivateProfilePath())) {
        if (item.columnId <= 0 || item.columnId > 0xFFFF || !HasColumnDef(uint16_t(item.columnId))) continue;
        shown->SetItemData(shown->AddString(GetColumnName(uint16_t(item.columnId)).c_str()), uintptr_t(item.columnId));
        // emplace leaves an existing record alone, so texts kept from a cancelled run win over
        // those just read from the profile.
        RankingRecords().emplace(item.columnId, item);
    }
    if (shown->GetCount() > 0) shown->SetCurSel(0);
    FillFromGroup(kQuoteFields);
    OnRankingSelection();
}

// Saves the two edits to the record of the column being left, then loads those of the column now
// selected. It has to run after every change of the shown list's selection; OnAdd, OnRemove,
// OnRemoveAll and Move therefore call it themselves. In the other two uses of the dialog it does
// nothing.
void CFieldListDialog::OnRankingSelection() {
    if (m_nIDTemplate != kRankingItemsId) return;
    if (m_editedColumn > 0) {
        // A column added in this run has no record yet; one is made as soon as its row is left.
        auto [it, made] = RankingRecords().try_emplace(m_editedColumn);
        if (made) it->second.columnId = m_editedColumn;
        SetRecordText(it->second.firstText, GetDlgItemText(kRankingDescendingId));
        SetRecordText(it->second.secondText, GetDlgItemText(kRankingAscendingId));
    }
    SetDlgItemText(kRankingDescendingId, "");
    SetDlgItemText(kRankingAscendingId, "");
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    const int at = shown->GetCurSel();
    // With no row selected this becomes -1. The map holds only positive ids, so the lookup below
    // fails and both edits stay empty.
    m_editedColumn = at >= 0 ? int(shown->GetItemData(at)) : -1;
    auto it = RankingRecords().find(m_editedColumn);
    if (it == RankingRecords().end()) return;
    if (const std::string text = RecordText(it->second.firstText); !text.empty())
        SetDlgItemText(kRankingDescendingId, text);
    if (const std::string text = RecordText(it->second.secondText); !text.empty())
        SetDlgItemText(kRankingAscendingId, text);
}

void CFieldListDialog::OnColumnFormat() {
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    const int at = available->GetCurSel();
    if (at < 0) return;
    dialogs::CDlgTableColSetting format(this);
    if (ui::Window* combo = GetDlgItem(kFieldSourceId)) format.m_groupName = combo->GetWindowText();
    // The mark belongs to the list, not to the column's name, so it is taken off before the format
    // dialog gets the name.
    format.m_fieldName = Unmarked(available->GetText(at));
    // Filling the list again picks up names the format dialog may have changed.
    if (format.DoModal() == ui::IDOK) OnSourceChange();
}

// Rewrites the ranking section from the shown list. Each kept row is stored under its column id
// with its texts and fresh command ids, and the kept texts are dropped at the end.
void CFieldListDialog::SaveRankingItems() {
    base::AppProfile* profile = GetApplicationProfile();
    // A null key removes the whole section. The keys are column ids, so entries of columns no
    // longer shown would otherwise remain.
    if (profile) profile->WriteProfileString(kRankingSection, nullptr, nullptr);
    // The texts of the row being edited are still only in the edits; this moves them into the
    // record before the records are read below.
    OnRankingSelection();
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    // Goes from the last row to the first, so that a deletion does not shift rows still to be
    // checked.
    for (int i = shown->GetCount() - 1; i >= 0; --i)
        if (std::find(std::begin(kNoRankingFields), std::end(kNoRankingFields), uint16_t(shown->GetItemData(i))) !=
            std::end(kNoRankingFields))
            shown->DeleteString(ui::UINT(i));
    if (shown->GetCount() > kMostRankingItems)
        ui::MessageBox(m_hWnd, base::Format("自定义排名项目超过最大数(%i项),超过的将自动删除", kMostRankingItems), "提示",
                       ui::MB_ICONEXCLAMATION);
    // Each row owns two command ids, its descending and its ascending entry.
    int command = kFirstRankingCommand;
    // Row i gets kFirstRankingCommand + 2 * i and the id after it: row 2 owns offsets 4 and 5. A
    // row skipped below still uses up its pair, and the loop ends when the range of ids does.
    for (int i = 0; i < shown->GetCount() && command < kLastRankingCommand; ++i, command += 2) {
        const int32_t column = int32_t(shown->GetItemData(i));
        if (column <= 0 || column > 0xFFFF || !HasColumnDef(uint16_t(column))) continue;
        RankingMenuItem record;
        if (auto it = RankingRecords().find(column); it != RankingRecords().end()) record = it->second;
        record.columnId = column;
        // Ids from an earlier save are cleared, since the row may have moved; a command of 0 means
        // the row has no such entry.
        record.firstCommand = record.secondCommand = 0;
        const bool descending = record.firstText[0] != 0, ascending = record.secondText[0] != 0;
        if (descending) record.firstCommand = command;
        if (ascending) record.secondCommand = command + 1;
        // With both texts empty the column's own name becomes the descending entry, so that each
        // stored row has at least one command.
        if (!descending && !ascending) {
            SetRecordText(record.firstText, GetColumnName(uint16_t(column)));
            record.firstCommand = command;
        }
        if (profile)
            profile->WriteProfileBinary(kRankingSection, std::to_string(column), &record, sizeof record);
    }
    // The profile now holds the texts, so the next run starts from there instead of from this
    // run's records.
    ForgetRankingTexts();
}

// Stores the shown list into the axis being left and shows the other one. m_axis drives it: -1
// means nothing is loaded yet, so both axes are read from the profile and X is chosen; 0 and 1
// name the axis on display, X and Y; -2, set by OnOK, asks only for the list to be stored.
void CFieldListDialog::OnAxisSwitch() {
    if (m_nIDTemplate != kStarFieldOptionsId) return;
    int now = IsDlgButtonChecked(kAxisYId) ? 1 : IsDlgButtonChecked(kAxisXId) ? 0 : -1;
    if (now < 0 || m_axis == -1) {
        CheckRadioButton(kAxisXId, kAxisYId, kAxisXId);
        now = 0;
    }
    if (m_axis == -1) {
        base::AppProfile* profile = GetApplicationProfile();
        for (int i = 0; i < kAxisSlots; ++i) {
            // A missing key reads as 0, an empty slot, which is also how OnOK leaves unused slots.
            m_axisX[size_t(i)] = profile ? profile->GetProfileInt(kAxisXSection, std::to_string(kAxisXFirstKey + i), 0) : 0;
            m_axisY[size_t(i)] = profile ? profile->GetProfileInt(kAxisYSection, std::to_string(kAxisYFirstKey + i), 0) : 0;
        }
    } else {
        // The list belongs to the axis being left (the one now on when it did not change).
        const int left = m_axis == -2 ? now : m_axis;
        StoreShownInto(left == 1 ? &m_axisY : &m_axisX);
    }
    if (m_axis != -2) {
        // The shown list is changed first, because FillFromGroup takes its marks from it.
        FillShownFromAxis(now == 1 ? m_axisY : m_axisX);
        std::string source;
        if (ui::Window* combo = GetDlgItem(kFieldSourceId)) source = combo->GetWindowText();
        FillFromGroup(source.empty() ? kAxisSources[0] : source);
        m_axis = now;
    }
}

void CFieldListDialog::OnSourceChange() {
    ui::DlgItemRef<ui::ComboBox> sources(this, kFieldSourceId);
    const int at = sources->GetCurSel();
    if (at >= 0) FillFromGroup(sources->GetLBText(at));
}

// Marks the selected entry and puts it in the shown list unless its name is there already; either
// way that row is selected. False means nothing is selected or the axis is full, and OnAddAll
// stops on it.
bool CFieldListDialog::OnAdd() {
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    const int at = available->GetCurSel();
    if (at < 0) return false;
    if (m_nIDTemplate == kStarFieldOptionsId && shown->GetCount() >= kAxisSlots) {
        ui::MessageBox(m_hWnd, "已超过可设置选项的最大数目，建议您删除一些不常用的选项", "提示", ui::MB_ICONEXCLAMATION);
        return false;
    }
    const std::string name = Unmarked(available->GetText(at));
    // Read before the row is deleted: the mark is set by replacing the row, and the new row needs
    // its id again.
    const uintptr_t data = available->GetItemData(at);
    available->DeleteString(ui::UINT(at));
    available->InsertString(at, (name + kFieldMark).c_str());
    available->SetItemData(at, data);
    // Moves on to the next entry, so that repeated adding walks down the list; on the last row the
    // selection stays.
    available->SetCurSel(at + 1 < available->GetCount() ? at + 1 : at);
    int row = ShownRowOf(name);
    if (row < 0) {
        row = shown->AddString(name.c_str());
        shown->SetItemData(row, data);
    }
    shown->SetCurSel(row);
    OnRankingSelection();
    return true;
}

// Takes the selected row out of the shown list and removes the mark from its entry on the left.
// When another group is on display there may be no such entry; FillFromGroup works the marks out
// anew when that group is chosen again.
void CFieldListDialog::OnRemove() {
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    const int at = shown->GetCurSel();
    if (at < 0) return;
    const std::string name = shown->GetText(at);
    shown->DeleteString(ui::UINT(at));
    // The row that moved up is selected, or the new last one: of four rows, removing row 3 selects
    // row 2.
    if (shown->GetCount() > 0) shown->SetCurSel(std::min(at, shown->GetCount() - 1));
    for (int i = 0; i < available->GetCount(); ++i)
        if (base::EqualsNoCase(Unmarked(available->GetText(i)), name)) {
            const uintptr_t data = available->GetItemData(i);
            available->DeleteString(ui::UINT(i));
            available->InsertString(i, name.c_str());
            available->SetItemData(i, data);
            available->SetCurSel(i);
            break;
        }
    OnRankingSelection();
}

void CFieldListDialog::OnAddAll() {
    ui::DlgItemRef<ui::ListBox> available(this, kFieldAvailableId);
    if (available->GetCount() == 0) return;
    // OnAdd moves the selection, so the user's own is put back at the end; with none, the first
    // row is taken.
    const int remembered = std::max(0, available->GetCurSel());
    for (int i = 0; i < available->GetCount(); ++i) {
        // OnAdd works on the selection, so each row is selected in turn. It replaces rows one for
        // one, which keeps the count and the index valid during the loop.
        available->SetCurSel(i);
        if (!OnAdd()) break;
    }
    available->SetCurSel(remembered);
}

void CFieldListDialog::OnRemoveAll() {
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    if (shown->GetCount() == 0) return;
    // Must come before the refill: FillFromGroup would otherwise mark the entries still found in
    // the shown list.
    shown->ResetContent();
    if (m_nIDTemplate == kLinkedPagesId)
        FillUnits(false);
    else
        OnSourceChange();
    // The last edited column's texts are saved to its record before the edits are emptied, so
    // adding it again brings them back.
    OnRankingSelection();
}

void CFieldListDialog::Move(int step) {
    ui::DlgItemRef<ui::ListBox> shown(this, kFieldShownId);
    const int at = shown->GetCurSel();
    const int other = at + step;
    // Nothing happens without a selection or at either end: from row 0 a step of -1 gives -1 and
    // is refused.
    if (at < 0 || other < 0 || other >= shown->GetCount()) return;
    const std::string text = shown->GetText(at);
    const uintptr_t data = shown->GetItemData(at);
    shown->DeleteString(ui::UINT(at));
    // The index holds after the deletion too: moving row 2 down deletes it, old row 3 becomes row
    // 2, and inserting at 3 puts the text behind it.
    shown->InsertString(other, text.c_str());
    shown->SetItemData(other, data);
    shown->SetCurSel(other);
    OnRankingSelection();
}

void CFieldListDialog::OnOK() {
    // Must run before ShownData, because it deletes rows that cannot be ranking items and those
    // must not reach m_chosen.
    if (m_nIDTemplate == kRankingItemsId) SaveRankingItems();
    m_chosen = ShownData();
    if (m_nIDTemplate == kStarFieldOptionsId) {
        // The axis on display has its latest edits only in the list; this value makes OnAxisSwitch
        // store them without filling the lists again.
        m_axis = -2;
        OnAxisSwitch();
        if (base::AppProfile* profile = GetApplicationProfile())
            for (int i = 0; i < kAxisSlots; ++i) {
                const std::pair<const char*, int> sides[2] = {{kAxisXSection, m_axisX[size_t(i)]}, {kAxisYSection, m_axisY[size_t(i)]}};
                for (int side = 0; side < 2; ++side) {
                    // Each slot has its own key, the axis's first key plus the slot's number. A
                    // zero slot has its key removed, so a shortened list leaves no old ids behind.
                    const std::string key = std::to_string((side ? kAxisYFirstKey : kAxisXFirstKey) + i);
                    if (sides[side].second)
                        profile->WriteProfileInt(sides[side].first, key, sides[side].second);
                    else
                        profile->WriteProfileString(sides[side].first, key.c_str(), nullptr);
                }
            }
    }
    EndDialog(ui::IDOK);
}

int RunRankingItems(ui::Window* parent) {
    CFieldListDialog dialog(parent, RankingItemsUse{});
    return dialog.DoModal();
}

// Drops the texts kept between runs, after which the next ranking dialog takes them from the
// profile again.
void ForgetRankingTexts() { RankingRecords().clear(); }

int RunStarFieldOptions(ui::Window* parent) {
    CFieldListDialog dialog(parent);
    return dialog.DoModal();
}

void InstallUnitLinkDialog() {
    SetUnitLinkDialogOpener([](const UnitLinkRequest& request, std::vector<uint16_t>* linked) {
        CFieldListDialog dialog(nullptr, &request);
        const int result = dialog.DoModal();
        // The caller's vector is touched only on OK, so a cancelled dialog leaves the links as
        // they were. An OK with an empty shown list clears them.
        if (result == ui::IDOK && linked) {
            linked->clear();
            for (uint32_t unit : dialog.m_chosen) linked->push_back(uint16_t(unit));
        }
        return result;
    });
}

// Registers the templates of all three uses. The axis and page dialogs come from one helper with a
// switch, while the ranking dialog, with its text edits and format button, is laid out by itself.
// The control ids are shared, which lets the same handlers serve all three.
void RegisterFieldListTemplates(ui::ResourceModule* module) {
    const std::uint32_t lists = ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
    auto make = [&](ui::UINT id, const char* caption, bool axes) {
        ui::DialogTemplate t;
        t.id = id;
        t.caption = caption;
        t.cx = 320;
        t.cy = axes ? 200 : 176;
        t.fontFace = "宋体";
        // The axis layout starts 12 units lower, leaving room for the source row above the lists.
        const int top = axes ? 30 : 18;
        t.items = {
            ui::LText(axes ? "可用字段(&V):" : "可用页面(&V):", ui::IDC_STATIC, 8, top - 12, 110, 10),
            ui::ListBoxItem(kFieldAvailableId, 8, top, 118, 130, lists),
            ui::PushButton("添加(&A) ->", kFieldAddId, 132, top + 10, 56, 14),
            ui::PushButton("<- 删除(&D)", kFieldRemoveId, 132, top + 28, 56, 14),
            ui::PushButton("全部添加(&B)->", kFieldAddAllId, 132, top + 46, 56, 14),
            ui::PushButton("<- 全部删除(&R)", kFieldRemoveAllId, 132, top + 64, 56, 14),
            ui::LText(axes ? "按此顺序显示这些字段(&O):" : "已关联的页面(&O):", ui::IDC_STATIC, 194, top - 12, 118, 10),
            ui::ListBoxItem(kFieldShownId, 194, top, 118, 130, lists),
            ui::PushButton("上移(&U)", kFieldUpId, 132, top + 92, 56, 14, 0, axes ? 0 : ui::WS_VISIBLE),
            ui::PushButton("下移(&D)", kFieldDownId, 132, top + 110, 56, 14, 0, axes ? 0 : ui::WS_VISIBLE),
            ui::DefPushButton("确定", ui::IDOK, 206, t.cy - 22, 50, 14),
            ui::PushButton("取消", ui::IDCANCEL, 262, t.cy - 22, 50, 14),
        };
        if (axes) {
            t.items.push_back(ui::LText("可用字段选自(&T):", ui::IDC_STATIC, 8, 6, 70, 10));
            t.items.push_back(ui::ComboBoxItem(kFieldSourceId, 80, 4, 110, 100, ui::CBS_DROPDOWNLIST | ui::CBS_SORT | ui::WS_VSCROLL | ui::WS_TABSTOP));
            // WS_GROUP on the first button starts the group, so the two axis buttons exclude each
            // other.
            t.items.push_back(ui::AutoRadioButton("设置&X轴选项", kAxisXId, 8, 170, 70, 10, ui::WS_GROUP | ui::WS_TABSTOP));
            t.items.push_back(ui::AutoRadioButton("设置&Y轴选项", kAxisYId, 84, 170, 70, 10));
        }
        ui::AddDialogTemplate(module, std::move(t));
    };
    make(kStarFieldOptionsId, "选项", true);
    {
        ui::DialogTemplate t;
        t.id = kRankingItemsId;
        t.caption = "显示字段";
        t.cx = 320;
        t.cy = 214;
        t.fontFace = "宋体";
        t.items = {
            ui::LText("可用字段选自(&T):", ui::IDC_STATIC, 8, 6, 70, 10),
            ui::ComboBoxItem(kFieldSourceId, 80, 4, 110, 100, ui::CBS_DROPDOWNLIST | ui::CBS_SORT | ui::WS_VSCROLL | ui::WS_TABSTOP),
            ui::LText("可用字段(&V):", ui::IDC_STATIC, 8, 22, 110, 10),
            ui::ListBoxItem(kFieldAvailableId, 8, 34, 118, 150, lists),
            ui::PushButton("添加(&A) ->", kFieldAddId, 132, 44, 56, 14),
            ui::PushButton("<- 删除(&R)", kFieldRemoveId, 132, 62, 56, 14),
            ui::PushButton("全部添加(&B)->", kFieldAddAllId, 132, 80, 56, 14),
            ui::PushButton("<- 全部删除(&S)", kFieldRemoveAllId, 132, 98, 56, 14),
            ui::PushButton("上移(&U)", kFieldUpId, 132, 126, 56, 14),
            ui::PushButton("下移(&D)", kFieldDownId, 132, 144, 56, 14),
            ui::PushButton("字段属性(&P)", kFieldFormatId, 132, 170, 56, 14),
            ui::LText("按此顺序显示这些排序字段(&O):", ui::IDC_STATIC, 194, 22, 118, 10),
            ui::ListBoxItem(kFieldShownId, 194, 34, 118, 104, lists),
            ui::GroupBox("显示的友好名称:", ui::IDC_STATIC, 194, 140, 118, 46),
            ui::LText("降", ui::IDC_STATIC, 200, 154, 10, 10),
            ui::EditText(kRankingDescendingId, 212, 152, 94, 12, ui::ES_AUTOHSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
            ui::LText("升", ui::IDC_STATIC, 200, 170, 10, 10),
            ui::EditText(kRankingAscendingId, 212, 168, 94, 12, ui::ES_AUTOHSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
            ui::DefPushButton("确定", ui::IDOK, 206, t.cy - 22, 50, 14),
            ui::PushButton("取消", ui::IDCANCEL, 262, t.cy - 22, 50, 14),
        };
        ui::AddDialogTemplate(module, std::move(t));
    }
    // The %s is a placeholder: OnInitDialog replaces the caption with one that holds the request's
    // title.
    make(kLinkedPagesId, "请给\" %s \"设定关联页面", false);
}
