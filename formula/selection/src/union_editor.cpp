/*
 * Edits a combined selection condition as a two-level tree, with groups at the top and their
 * conditions below. Adding, modifying, deleting and changing a rule act on the caller's
 * UnionSelCondition at once; only the name waits for OnOK. These edits share one path:
 * SelectedGroup turns the selected tree item into a group and an index, the data is changed, and
 * Rebuild fills the tree again. Tree items hold positions, not pointers, so Rebuild must follow a
 * change to the groups or their conditions. New and changed conditions come from
 * CDlgFormulaBrowser.
 */
#include "selection/union_editor.h"

#include <mutex>

#include "common/ui/dialog_head.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_browser.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/library_pictures.h"
#include "selection/selection_texts.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace selection {

namespace {

enum UnionControl : int {
    kIdName = 1321,
    kIdTree = 1802,
    kIdAll = 1301,
    kIdAny = 1302,
    kIdModify = 1073,
    kIdAdd = 1069,
    kIdDelete = 1016,
};
// These are positions in the FormulaImages list that OnInitDialog gives to the tree, so they must
// follow the order of that list.
constexpr int kImageAll = 44;
constexpr int kImageAny = 45;
constexpr int kImageDataColumn = 3;
// Item data of a group item: its index + 1 in the high half; a condition item adds its index + 1.
constexpr std::uintptr_t kGroupShift = 16;

DialogTemplate UnionTemplate() {
    DialogTemplate t = DialogHead(CDlgUnionConSelStock::kTemplateId, "条件组合", kCentredModalStyle, 300, 200);
    t.items = {
        LText("组合条件名称", -1, 7, 9, 50, 9),
        Control("", kIdName, WC_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 7, 233, 13),
        Control("当前组合条件", -1, WC_BUTTON, BS_GROUPBOX, 7, 24, 224, 169),
        Control("", kIdTree, WC_TREEVIEW,
                TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 13,
                36, 212, 151),
        PushButton("条件相与&Y", kIdAll, 237, 30, 56, 14),
        PushButton("条件相或&H", kIdAny, 237, 48, 56, 14),
        PushButton("修改条件&X", kIdModify, 237, 74, 56, 14),
        PushButton("新增条件&N", kIdAdd, 237, 92, 56, 14),
        PushButton("删除条件&S", kIdDelete, 237, 110, 56, 14),
        DefPushButton("确定&Q", IDOK, 237, 161, 56, 14),
        PushButton("取消&T", IDCANCEL, 237, 179, 56, 14),
    };
    return t;
}

void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), UnionTemplate()); });
}

// Groups alone do not count: a condition whose groups are all empty is treated as empty by OnOK.
bool HoldsCondition(const UnionSelCondition& c) {
    for (const auto& g : c.groups)
        if (g && !g->conditions.empty()) return true;
    return false;
}

int ConditionImage(int kind) { return kind == SingleSelCondition::kKindDataItem ? kImageDataColumn : GetKindImage(kind); }

}  // namespace

// condition must not be null and must outlive the dialog, since the edits go straight into it.
CDlgUnionConSelStock::CDlgUnionConSelStock(Window* parent, UnionSelCondition* condition, bool isNew)
    : CTavBaseDialog(kTemplateId, parent), condition_(condition), isNew_(isNew) {
    RegisterTemplate();
}

bool CDlgUnionConSelStock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    tree_.SubclassDlgItem(kIdTree, this);
    tree_.SetImageList(FormulaImages(), TVSIL_NORMAL);
    // Adding needs a selected group, so a condition without groups first gets one that requires
    // all its conditions. Without it the tree would be empty and kIdAdd would do nothing.
    if (condition_->groups.empty()) {
        auto group = std::make_unique<UnionSelConditionSub>();
        group->all = 1;
        group->title = GroupCaption(*group);
        condition_->groups.push_back(std::move(group));
    }
    SetDlgItemText(kIdName, condition_->name);
    Rebuild();
    return true;
}

void CDlgUnionConSelStock::Rebuild() {
    tree_.DeleteAllItems();
    HTREEITEM first = nullptr;
    for (size_t g = 0; g < condition_->groups.size(); ++g) {
        UnionSelConditionSub& group = *condition_->groups[g];
        // The title is derived from the rule and the day window, so it is made anew here and a
        // change of rule shows at once.
        group.title = GroupCaption(group);
        const int image = group.all ? kImageAll : kImageAny;
        HTREEITEM item = tree_.InsertItem(group.title.c_str(), image, image, TVI_ROOT, TVI_LAST);
        // Adding 1 keeps 0 free, which SelectedGroup reads as no group.
        tree_.SetItemData(item, (g + 1) << kGroupShift);
        if (!first) first = item;
        for (size_t c = 0; c < group.conditions.size(); ++c) {
            const int ci = ConditionImage(group.conditions[c]->kind);
            HTREEITEM child = tree_.InsertItem(ConditionText(*group.conditions[c]).c_str(), ci, ci, item, TVI_LAST);
            // The second condition of the first group gets 0x10000 | 2 = 0x10002. The low half has
            // 16 bits, which limits a group to 65535 conditions.
            tree_.SetItemData(child, ((g + 1) << kGroupShift) | (c + 1));
        }
        tree_.Expand(item, TVE_EXPAND);
    }
    // The old selection went with the old items; selecting the first group gives the add and rule
    // buttons a target again.
    if (first) tree_.SelectItem(first);
    UpdateButtons();
}

// Returns the owning group for a group item and for a condition item alike. conditionIndex tells
// them apart: it is -1 for a group item. The result is null when nothing is selected or the stored
// position lies outside the current groups.
UnionSelConditionSub* CDlgUnionConSelStock::SelectedGroup(int* conditionIndex) const {
    HTREEITEM item = tree_.GetSelectedItem();
    if (conditionIndex) *conditionIndex = -1;
    if (!item) return nullptr;
    const std::uintptr_t data = tree_.GetItemData(item);
    const size_t group = (data >> kGroupShift);
    if (group == 0 || group > condition_->groups.size()) return nullptr;
    // For 0x10002 the high part is 1, meaning groups[0], and the low part is 2, meaning condition
    // index 1.
    const size_t index = data & ((std::uintptr_t(1) << kGroupShift) - 1);
    UnionSelConditionSub* g = condition_->groups[group - 1].get();
    if (index > 0 && conditionIndex && index <= g->conditions.size()) *conditionIndex = int(index - 1);
    return g;
}

// Deleting and modifying by button need a selected condition; a selected group leaves both
// disabled.
void CDlgUnionConSelStock::UpdateButtons() {
    int index = -1;
    SelectedGroup(&index);
    for (int id : {kIdDelete, kIdModify})
        if (Window* w = GetDlgItem(id)) w->EnableWindow(index >= 0);
}

bool CDlgUnionConSelStock::AddCondition(const SingleSelCondition& condition) {
    UnionSelConditionSub* group = SelectedGroup(nullptr);
    if (!group) return false;
    // The group owns a copy of its own, because the argument may belong to a browser dialog that
    // is destroyed soon after the call.
    auto copy = std::make_unique<SingleSelCondition>();
    copy->Copy(&condition);
    group->conditions.push_back(std::move(copy));
    Rebuild();
    return true;
}

// With a condition selected, the rule of its group changes, as there is no rule on a single
// condition.
void CDlgUnionConSelStock::SetGroupRule(bool all) {
    UnionSelConditionSub* group = SelectedGroup(nullptr);
    if (!group) return;
    // A windowed group keeps the wording of its rule, as one without a window does.
    group->all = all ? 1 : 0;
    Rebuild();
}

// A selected condition is removed alone. A selected group is removed with all its conditions, but
// only if it has a day window; a group without one stays.
void CDlgUnionConSelStock::DeleteSelected() {
    int index = -1;
    UnionSelConditionSub* group = SelectedGroup(&index);
    if (!group) return;
    if (index >= 0) {
        group->conditions.erase(group->conditions.begin() + index);
    } else if (group->fromDay != 0 || group->toDay != 0) {
        for (auto it = condition_->groups.begin(); it != condition_->groups.end(); ++it)
            if (it->get() == group) {
                // Erasing destroys the group and invalidates the iterator, so the loop must stop
                // here and group must not be used afterwards.
                condition_->groups.erase(it);
                break;
            }
    } else {
        return;
    }
    Rebuild();
}

void CDlgUnionConSelStock::ModifySelected() {
    int index = -1;
    UnionSelConditionSub* group = SelectedGroup(&index);
    if (!group || index < 0) return;
    // The browser is owned by the parent's parent where there is one, otherwise by this dialog.
    Window* grand = GetParent() ? GetParent()->GetParent() : nullptr;
    CDlgFormulaBrowser browser(grand ? grand : this, nullptr);
    browser.SetMode(CDlgFormulaBrowser::kConditionMode);
    // The browser works on a copy that is written back only after IDOK, so cancelling leaves the
    // condition as it was.
    browser.condition().Copy(group->conditions[size_t(index)].get());
    ResourceScope resources(LibraryResources());
    if (browser.DoModal() != IDOK) return;
    group->conditions[size_t(index)]->Copy(&browser.condition());
    Rebuild();
}

void CDlgUnionConSelStock::OnOK() {
    const std::string name = GetDlgItemText(kIdName);
    if (name.empty()) {
        ui::MessageBox(m_hWnd, "名称不能为空！", "", MB_OK);
        if (Window* edit = GetDlgItem(kIdName)) edit->SetFocus();
        return;
    }
    // Answering yes only closes the dialog with IDOK and leaves the condition empty; nothing is
    // deleted here. No is the default button, so a plain Enter returns to editing.
    if (!HoldsCondition(*condition_) &&
        ui::MessageBox(m_hWnd, "组合条件为空，确认是否删除？", "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    condition_->name = name;
    EndDialog(IDOK);
}

bool CDlgUnionConSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kIdAll:
            SetGroupRule(true);
            return true;
        case kIdAny:
            SetGroupRule(false);
            return true;
        case kIdDelete:
            DeleteSelected();
            return true;
        case kIdModify:
            ModifySelected();
            return true;
        case kIdAdd: {
            // Tested before the browser opens, since AddCondition would drop the chosen condition
            // if no group were selected.
            if (!SelectedGroup(nullptr)) return true;
            Window* grand = GetParent() ? GetParent()->GetParent() : nullptr;
            CDlgFormulaBrowser browser(grand ? grand : this, nullptr);
            browser.SetMode(CDlgFormulaBrowser::kConditionMode);
            ResourceScope resources(LibraryResources());
            if (browser.DoModal() == IDOK) AddCondition(browser.condition());
            return true;
        }
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgUnionConSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<NMHDR>(lParam);
    if (header && header->idFrom == std::uintptr_t(kIdTree)) {
        if (header->code == TVN_SELCHANGED) {
            UpdateButtons();
            return true;
        }
        // A double click on a group item changes nothing, because ModifySelected returns when no
        // condition is selected.
        if (header->code == NM_DBLCLK) {
            ModifySelected();
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}

}  // namespace selection
