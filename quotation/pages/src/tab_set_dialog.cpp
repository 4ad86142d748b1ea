/*
 * Puts up the dialog in which the user ticks the report tabs to show. The template is registered
 * under the id that the dialog's constructor uses, and SetTabNames or SetGroup has to be called
 * before the dialog opens, because the list is filled and ticked from their values. Confirming
 * collects the ticked titles and, for the gold group, stores them.
 */
#include "pages/tab_set_dialog.h"

#include <algorithm>

#include "pages/report_tabs.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"

void RegisterTabSetDialog(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate t;
    t.id = kTabSetDialogId;
    t.caption = "报表标签设置";
    t.cx = 200;
    t.cy = 160;
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.items = {
        ui::LText("选择显示的标签：", ui::IDC_STATIC, 8, 7, 130, 8),
        ui::Control("", kTabSetListId, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SINGLESEL | ui::WS_BORDER |
                        ui::WS_TABSTOP,
                    8, 18, 130, 134),
        ui::DefPushButton("确定", ui::IDOK, 144, 18, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 144, 36, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

CZorTabManageSet::CZorTabManageSet() : CTavBaseDialog(kTabSetDialogId, nullptr) {}

void CZorTabManageSet::SetTabNames(const std::vector<std::string>& names, int editMode) {
    names_ = names;
    editMode_ = editMode;
}

void CZorTabManageSet::SetGroup(const std::string& group, uint16_t market) {
    group_ = group;
    market_ = market;
}

bool CZorTabManageSet::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    ReportTabConfig& config = GetReportTabConfig();
    config.Load();
    list_.SubclassDlgItem(kTabSetListId, this);
    list_.SetExtendedStyle(ui::LVS_EX_CHECKBOXES | ui::LVS_EX_FULLROWSELECT);
    ui::Rect client;
    list_.GetClientRect(&client);
    list_.InsertColumn(0, "", ui::LVCFMT_LEFT, client.Width());
    // Every tab the shipped file gives the group; checked: the window's own tabs, else the
    // user's choice.
    const std::string group = group_.empty() ? std::string(kGoldGroupName) : group_;
    // Row i of the list is titles_[i] from here on; OnOK maps ticks back to titles by that index,
    // so the list must not be sorted or edited in between.
    titles_.clear();
    for (const ReportTabEntry& entry : config.Query(false, group)) titles_.push_back(entry.title);
    for (size_t i = 0; i < titles_.size(); ++i) {
        const std::string& title = titles_[i];
        list_.InsertItem(int(i), title.c_str());
        // Edit mode 1 compares exact strings, so a name that differs in case or spacing starts
        // unticked.
        const bool checked = editMode_ == 1
                                 ? std::find(names_.begin(), names_.end(), title) != names_.end()
                                 : config.ContainsTitle(title);
        list_.SetCheck(int(i), checked);
    }
    return true;
}

void CZorTabManageSet::OnOK() {
    chosen_.clear();
    // The second bound keeps the index inside titles_ should the list report more rows. chosen_ is
    // filled whichever group is shown, even when nothing is saved below.
    for (int i = 0; i < list_.GetItemCount() && i < int(titles_.size()); ++i)
        if (list_.GetCheck(i)) chosen_.push_back(titles_[size_t(i)]);
    // The user's file keeps the gold group's tabs only: a choice among another group's tabs
    // would replace them with titles of that group.
    if (group_.empty() || group_ == kGoldGroupName) GetReportTabConfig().SaveGoldTabs(chosen_);
    CTavBaseDialog::OnOK();
}
