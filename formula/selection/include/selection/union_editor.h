// "条件组合": edits one combined condition as a tree of member groups and their conditions;
// conditions are chosen with the formula browser.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"
#include "formula/select_condition.h"
#include "ui/controls.h"
#include "ui/ctl_treeview.h"

namespace selection {

class CDlgUnionConSelStock : public CTavBaseDialog {
  public:
    static constexpr ui::UINT kTemplateId = 385;

    // Edits `condition` in place (the caller's; a new one gets one group "下列条件同时成立").
    CDlgUnionConSelStock(ui::Window* parent, UnionSelCondition* condition, bool isNew);

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

    // Appends a condition to the selected group (or the group of the selected condition); false
    // without a selection.
    bool AddCondition(const SingleSelCondition& condition);
    // Sets the selected group's rule.
    void SetGroupRule(bool all);
    void DeleteSelected();
    ui::TreeCtrl& tree() { return tree_; }

  private:
    void Rebuild();
    // The group of the selected item and, for a condition item, the condition's index.
    UnionSelConditionSub* SelectedGroup(int* conditionIndex) const;
    void UpdateButtons();
    void ModifySelected();

    UnionSelCondition* condition_;
    bool isNew_;
    ui::TreeCtrl tree_;
};

}  // namespace selection
