/*
 * Lets the user build an ordered list of report tabs by moving titles from a tree of grouped tabs
 * into a list box. Opening the dialog loads the tab store and fills both controls from it. The
 * add, remove and move handlers change just the list box, whose row order is the working state,
 * and OnOK hands those titles back to the store. RunCommonTabsDialog runs the dialog modally and
 * returns true when it ends with IDOK.
 */
#include "dialogs/common_tabs_dialog.h"

#include <algorithm>

#include "base/text.h"
#include "dialogs/block_dialog_ids.h"
#include "pages/report_tabs.h"
#include "ui/commctrl.h"
#include "ui/message_map.h"

namespace common_tabs {

namespace {

constexpr ui::UINT kTreeBitmap = 28601;
constexpr ui::COLORREF kTreeMask = 0x808000;
// Item data that marks a group node. Tab sequences are widened through uint32_t, so on a 64-bit
// build a sequence of -1 is stored as 0xFFFFFFFF and still differs from this mark.
constexpr std::uintptr_t kGroupItem = std::uintptr_t(-1);

}  // namespace

BEGIN_MESSAGE_MAP(CZorTabManageSet, CTavBaseDialog)
ON_COMMAND(kIdMoveOne, OnAdd)
ON_COMMAND(kIdMoveBack, OnRemove)
ON_CONTROL(ui::LBN_DBLCLK, kIdTabChosen, OnRemove)
ON_COMMAND(kIdMoveAllBack, OnRemoveAll)
ON_COMMAND(kIdMoveUp, OnUp)
ON_COMMAND(kIdMoveDown, OnDown)
ON_NOTIFY(ui::NM_DBLCLK, kIdTabTree, OnTreeDoubleClick)
ON_NOTIFY(ui::NM_SETFOCUS, kIdTabTree, OnTreeFocus)
ON_CONTROL(ui::LBN_SETFOCUS, kIdTabChosen, OnChosenFocus)
ON_CONTROL(ui::CBN_SELCHANGE, kIdTabGroups, OnGroupChange)
END_MESSAGE_MAP()

CZorTabManageSet::CZorTabManageSet() : CTavBaseDialog(kCommonTabsTemplate, nullptr) {}

bool CZorTabManageSet::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Both controls must be attached and the store loaded before the two fills, which write to
    // m_tree and m_chosen and query the store.
    m_tree.SubclassDlgItem(kIdTabTree, this);
    m_chosen.SubclassDlgItem(kIdTabChosen, this);
    GetReportTabConfig().Load();
    FillTree();
    FillChosen();
    for (int id : {kIdTabProperties, kIdMoveUp, kIdMoveDown})
        if (ui::Window* item = GetDlgItem(id)) item->ShowWindow(ui::SW_HIDE);
    if (ui::Window* item = GetDlgItem(kIdTabProperties)) item->EnableWindow(false);
    return true;
}

void CZorTabManageSet::FillTree() {
    if (!m_images.IsCreated()) m_images.Create(kTreeBitmap, 16, 0, kTreeMask);
    m_tree.SetImageList(&m_images, ui::TVSIL_NORMAL);
    const ReportTabConfig& store = GetReportTabConfig();
    for (const std::string& group : store.GetGroupNames()) {
        std::vector<ReportTabEntry> tabs = store.Query(false, group);
        if (tabs.empty()) continue;
        // The sort is stable, so tabs that share a sequence number keep the order in which Query
        // returned them.
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](const ReportTabEntry& a, const ReportTabEntry& b) { return a.sequence < b.sequence; });
        ui::HTREEITEM parent = m_tree.InsertItem(group.c_str());
        m_tree.SetItemData(parent, kGroupItem);
        for (const ReportTabEntry& tab : tabs) {
            ui::HTREEITEM item = m_tree.InsertItem(tab.title.c_str(), parent);
            m_tree.SetItemData(item, std::uintptr_t(uint32_t(tab.sequence)));
        }
        m_tree.Expand(parent, ui::TVE_EXPAND);
    }
}

void CZorTabManageSet::FillChosen() {
    m_chosen.ResetContent();
    std::vector<ReportTabEntry> tabs = GetReportTabConfig().Query(true, "");
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const ReportTabEntry& a, const ReportTabEntry& b) { return a.sequence < b.sequence; });
    for (const ReportTabEntry& tab : tabs) m_chosen.AddString(tab.title.c_str());
}

void CZorTabManageSet::AddItem(ui::HTREEITEM item) {
    // Group nodes stand for no tab, so they are refused just like a missing selection.
    if (!item || m_tree.GetItemData(item) == kGroupItem) return;
    const std::string text = m_tree.GetItemText(item);
    int row = -1;
    // Titles are matched without regard to case. Adding one that is already listed selects its row
    // instead of making a second one.
    for (int i = 0; i < m_chosen.GetCount() && row < 0; ++i)
        if (base::EqualsNoCase(m_chosen.GetText(i), text)) row = i;
    if (row < 0) row = m_chosen.AddString(text.c_str());
    m_chosen.SetCurSel(row);
}

void CZorTabManageSet::OnAdd() { AddItem(m_tree.GetSelectedItem()); }

void CZorTabManageSet::OnTreeDoubleClick(ui::NMHDR*, ui::LRESULT* result) {
    *result = 0;
    AddItem(m_tree.GetSelectedItem());
}

void CZorTabManageSet::RemoveSelected() {
    const int s = m_chosen.GetCurSel();
    if (s < 0) return;
    m_chosen.DeleteString(ui::UINT(s));
    const int n = m_chosen.GetCount();
    // Deleting the last row leaves n equal to s, so the selection steps back to s - 1. If it was
    // also the only row, that is -1, which leaves nothing selected.
    if (s + 1 < n)
        m_chosen.SetCurSel(s + 1);
    else if (n < s + 1)
        m_chosen.SetCurSel(s - 1);
    else
        m_chosen.SetCurSel(s);
}

void CZorTabManageSet::OnRemoveAll() {
    if (m_chosen.GetCount() > 0) m_chosen.ResetContent();
}

void CZorTabManageSet::OnUp() {
    const int row = m_chosen.GetCurSel();
    if (row <= 0) return;
    // The text is copied before its row goes. Moving row 2 of A, B, C up deletes C and inserts it
    // at 1, giving A, C, B with row 1 selected.
    const std::string text = m_chosen.GetText(row);
    m_chosen.DeleteString(ui::UINT(row));
    m_chosen.InsertString(row - 1, text.c_str());
    m_chosen.SetCurSel(row - 1);
}

void CZorTabManageSet::OnDown() {
    const int row = m_chosen.GetCurSel();
    if (row < 0 || row + 1 >= m_chosen.GetCount()) return;
    const std::string text = m_chosen.GetText(row);
    // The insert index counts rows after the deletion. Moving row 0 of A, B, C down leaves B, C,
    // and inserting at 1 gives B, A, C.
    m_chosen.DeleteString(ui::UINT(row));
    m_chosen.InsertString(row + 1, text.c_str());
    m_chosen.SetCurSel(row + 1);
}

void CZorTabManageSet::OnChosenFocus() {
    if (ui::Window* item = GetDlgItem(kIdTabProperties)) item->EnableWindow(true);
}

void CZorTabManageSet::OnTreeFocus(ui::NMHDR*, ui::LRESULT* result) {
    *result = 0;
    if (ui::Window* item = GetDlgItem(kIdTabProperties)) item->EnableWindow(false);
}

void CZorTabManageSet::OnGroupChange() { FillChosen(); }

void CZorTabManageSet::OnOK() {
    UpdateData(true);
    std::vector<std::string> titles;
    for (int i = 0; i < m_chosen.GetCount(); ++i) titles.push_back(m_chosen.GetText(i));
    GetReportTabConfig().SaveGoldTabs(titles);
    CTavBaseDialog::OnOK();
}

}  // namespace common_tabs

bool RunCommonTabsDialog() {
    common_tabs::CZorTabManageSet dialog;
    return dialog.DoModal() == ui::IDOK;
}
