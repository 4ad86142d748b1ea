/*
 * Edits two sets of day counts, one per tab, that define the groups of the cost distribution, plus
 * the algorithm used for the current day. Each set is an array of ten slots with a count, and the
 * free functions keep it sorted and packed after a change. The dialog's add and delete handlers
 * change the settings in place, rebuild the list from the slots, redraw the active chart frame and
 * save. Rows carry their slot index, so the list must be rebuilt whenever slots move.
 */
#include "dialogs/cost_distribution_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "chart/public_data.h"
#include "frame/frame_windows.h"
#include "shell/main_frame.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ctl_tab.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/styles.h"

namespace {

// Both the fixed length of a slot array and the highest number of groups per tab.
constexpr int kMaxGroups = 10;
constexpr int kBeforeColourSlot = 83;  // "火焰山"
constexpr int kWithinColourSlot = 84;  // "活跃度"
constexpr uint32_t kDigitsOnly = 0x2000;

// WS_GROUP on the first radio button opens the radio group and on the list box closes it, so the
// arrow keys move between the two algorithms and no further.
ui::DialogTemplate CostTemplate() {
    ui::DialogTemplate t;
    t.id = kCostSettingsDialogId;
    t.caption = "成本分布设置";
    t.cx = 200;
    t.cy = 176;
    t.fontFace = "宋体";
    t.items = {
        ui::GroupBox("当日成本算法", ui::IDC_STATIC, 6, 4, 188, 28),
        ui::AutoRadioButton("平均分布", kCostAverage, 16, 16, 70, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("三角形分布", kCostTriangle, 100, 16, 80, 10),
        ui::ListBoxItem(kCostGroups, 14, 56, 120, 108,
                        ui::LBS_OWNERDRAWFIXED | ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER |
                            ui::WS_TABSTOP | ui::WS_GROUP),
        ui::PushButton("添加", kCostAdd, 140, 56, 48, 14),
        ui::PushButton("删除", kCostDelete, 140, 74, 48, 14),
        ui::PushButton("关闭", ui::IDCANCEL, 140, 150, 48, 14),
        ui::PushButton("确定", ui::IDOK, 140, 132, 48, 14, 0, ui::WS_VISIBLE),
        // Last: the tab lies under the list it frames.
        ui::Control("", kCostTabs, ui::WC_TABCONTROL, ui::WS_TABSTOP, 6, 36, 188, 134),
    };
    return t;
}

// Used values first in ascending order, the free slots -1 after them.
void Compact(int32_t* slots, int32_t* count) {
    // Sorting puts the -1 slots first and the loop then pulls the used values forward. With 30, 5
    // and eight free slots, the sort ends in 5, 30; they move to slots 0 and 1, and slots 2 to 9
    // become -1. Packing in place works because the write index never passes the read index.
    std::sort(slots, slots + kMaxGroups);
    int used = 0;
    for (int i = 0; i < kMaxGroups; ++i)
        if (slots[i] > 0) slots[used++] = slots[i];
    for (int i = used; i < kMaxGroups; ++i) slots[i] = -1;
    *count = used;
}

uint64_t DisplayMode() {
    const uint64_t options = GetPublicData()->chartOptions;
    // The flags are tested in a fixed order, so if several are set the first match wins. With none
    // set the mode is 0.
    if (options & kCostOlderThan) return kCostOlderThan;
    if (options & kCostWithin) return kCostWithin;
    if (options & kCostPlain) return kCostPlain;
    return 0;
}

}  // namespace

// Returns 1 when the group was added, 0 when days is not positive or is already present, and -1
// when all slots are taken. The full test comes first, so a duplicate offered to a full set also
// gives -1.
int AddCostGroup(int32_t* slots, int32_t* count, int32_t days) {
    if (days <= 0) return 0;
    // A damaged count never indexes past the ten slots.
    *count = std::clamp(*count, 0, kMaxGroups);
    if (*count >= kMaxGroups) return -1;
    if (std::find(slots, slots + kMaxGroups, days) != slots + kMaxGroups) return 0;
    // Packed slots make *count the first free index. Adding 10 to 5, 30 writes slot 2, and Compact
    // then orders the set as 5, 10, 30 with a count of 3.
    slots[*count] = days;
    Compact(slots, count);
    return 1;
}

void RemoveCostGroup(int32_t* slots, int32_t* count, int slot) {
    if (slot < 0 || slot >= kMaxGroups) return;
    // Later groups move down to close the gap: removing slot 1 of 5, 10, 30 leaves 5, 30 and a
    // count of 2. Slot indexes read before the call are stale after it.
    slots[slot] = -1;
    Compact(slots, count);
}

void RefreshCostDistribution() {
    if (ui::Window* frame = shell::GetActiveChildFrame())
        ui::RedrawWindow(frame->m_hWnd, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
}

BEGIN_MESSAGE_MAP(CMoveCostDlg, CTavBaseDialog)
ON_COMMAND(kCostAdd, OnAdd)
ON_COMMAND(kCostDelete, OnDelete)
ON_COMMAND(kCostAverage, OnAverage)
ON_COMMAND(kCostTriangle, OnTriangle)
ON_NOTIFY(ui::TCN_SELCHANGE, kCostTabs, OnTabChange)
END_MESSAGE_MAP()

CMoveCostDlg::CMoveCostDlg(ui::Window* parent) : settings_(GetMoveCostSettings()) {
    InitModalIndirect(CostTemplate(), parent);
    m_bNoDefaultOwner = parent == nullptr;
}

bool CMoveCostDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    groups_.SubclassDlgItem(kCostGroups, this);
    ui::DlgItemRef<ui::TabCtrl> tabs(this, kCostTabs);
    if (tabs) {
        tabs->InsertItem(0, "火焰山");
        tabs->InsertItem(1, "活跃度");
        const uint64_t options = GetPublicData()->chartOptions;
        // The tab is chosen before FillGroupList runs, because that method reads the current tab.
        // Setting it from code sends no TCN_SELCHANGE, hence the explicit fill below.
        tabs->SetCurSel((options & kCostOlderThan) || (options & kCostPlain) ? 0 : 1);
    }
    RefreshCostDistribution();
    FillGroupList();
    // A stored algorithm of 1 means triangle; other values show as average, for which OnAverage
    // writes 2.
    CheckRadioButton(kCostAverage, kCostTriangle, settings_.algorithm() == 1 ? kCostTriangle : kCostAverage);
    return true;
}

std::vector<std::string> CMoveCostDlg::GroupTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; groups_.m_hWnd && i < groups_.GetCount(); ++i)
        if (const ListData* row = groups_.GetRecord(i)) texts.push_back(row->m_strText);
    return texts;
}

int CMoveCostDlg::CurrentTab() {
    ui::DlgItemRef<ui::TabCtrl> tabs(this, kCostTabs);
    // -1 stands for a missing tab control or no selection, which is why callers test for 0 or 1
    // before picking a set.
    return tabs ? tabs->GetCurSel() : -1;
}

void CMoveCostDlg::FillGroupList() {
    const int tab = CurrentTab();
    if (tab != 0 && tab != 1) return;
    groups_.ResetContent();
    groups_.FreeItemData();
    const int32_t* slots = tab == 0 ? settings_.before() : settings_.within();
    // The stored count is clamped so that the loop stays inside the ten slots.
    const int count = std::clamp(tab == 0 ? settings_.beforeCount() : settings_.withinCount(), 0, kMaxGroups);
    const ColorProperty& base = GetPublicData()->colors[tab == 0 ? kBeforeColourSlot : kWithinColourSlot];
    // The colour holds red in its lowest byte: 0x0080FF gives r 255, g 128, b 0.
    const int r = base.colour & 0xFF, g = (base.colour >> 8) & 0xFF, b = (base.colour >> 16) & 0xFF;
    const uint64_t mode = DisplayMode();
    for (int i = 0; i < count; ++i) {
        if (slots[i] < 0) continue;
        MoveCostParam colour;
        // The layer follows the chart's display option, not the tab shown: the first group is
        // layer 1 when kCostOlderThan is set and layer 0 otherwise.
        colour.layer = uint8_t((GetPublicData()->chartOptions & kCostOlderThan) ? i + 1 : i);
        colour.SetColor(r, g, b, mode);
        ListData row;
        row.m_cType = LIST_COLOUR_BOX;
        // OnDelete reads this slot index back to find the group behind a row.
        row.m_nID = i;
        row.m_nValue = int(colour.colour);
        row.m_strText = base::Format("%i天%s成本分布", slots[i], tab == 0 ? "前" : "内");
        groups_.AddItem(groups_.GetCount(), row);
    }
}

void CMoveCostDlg::OnTabChange(ui::NMHDR*, ui::LRESULT* result) {
    FillGroupList();
    if (result) *result = 0;
}

void CMoveCostDlg::OnAdd() {
    PublicInputRequest request;
    request.caption = "添加成本分布";
    request.prompt = "输入数值N，表示N天前（后）成本分布：";
    request.extraStyle = kDigitsOnly;
    const std::string answer = ShowPublicInput(request);
    if (answer.empty()) return;
    // Text that does not start with a number converts to 0 and is dropped by the next test.
    const int32_t days = int32_t(std::atol(answer.c_str()));
    if (days <= 0) return;
    const int tab = CurrentTab();
    if (tab != 0 && tab != 1) return;
    int32_t* slots = tab == 0 ? settings_.before() : settings_.within();
    // The count is taken by reference, so AddCostGroup updates the settings themselves.
    int32_t& count = tab == 0 ? settings_.beforeCount() : settings_.withinCount();
    const int added = AddCostGroup(slots, &count, days);
    if (added < 0) {
        ui::MessageBox(m_hWnd, "现在最多只能设置10组数据", "", ui::MB_OK);
        return;
    }
    if (added == 0) return;
    FillGroupList();
    RefreshCostDistribution();
    SaveMoveCostSettings();
}

void CMoveCostDlg::OnDelete() {
    const int selected = groups_.GetCurSel();
    if (selected < 0) return;
    const ListData* record = groups_.GetRecord(selected);
    // The slot index is copied before DeleteItem, so the record is not needed once its row is
    // gone.
    const int slot = record ? record->m_nID : -1;
    groups_.DeleteItem(selected);
    const int tab = CurrentTab();
    if ((tab == 0 || tab == 1) && slot >= 0 && slot < kMaxGroups) {
        RemoveCostGroup(tab == 0 ? settings_.before() : settings_.within(),
                        tab == 0 ? &settings_.beforeCount() : &settings_.withinCount(), slot);
        FillGroupList();
    }
    // Selects the row above the deleted one: deleting row 2 selects row 1, and deleting row 0
    // selects row 0 again.
    groups_.SetCurSel(std::max(selected - 1, 0));
    RefreshCostDistribution();
    SaveMoveCostSettings();
}

void CMoveCostDlg::OnAverage() {
    settings_.algorithm() = 2;
    RefreshCostDistribution();
}

void CMoveCostDlg::OnTriangle() {
    settings_.algorithm() = 1;
    RefreshCostDistribution();
}
