// "成本分布设置": the algorithm of the day's cost and the day groups of the two display modes of
// the cost distribution ("火焰山": N days before, "活跃度": within N days). Every change applies to
// the chart at once; the day lists are saved to the user profile as they change.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/owner_list_box.h"
#include "figures/cost_distribution.h"

inline constexpr ui::UINT kCostSettingsDialogId = 425;

enum CostSettingsControl : int {
    kCostAverage = 1166,
    kCostTriangle = 1167,
    kCostTabs = 1100,
    kCostGroups = 1005,
    kCostAdd = 1306,
    kCostDelete = 1016,
};

// Adds a day count to a day list: 1 added, 0 not (not above 0, already there), -1 full (10).
int AddCostGroup(int32_t* slots, int32_t* count, int32_t days);
// Removes the group at a slot index; the used values move to the front in ascending order.
void RemoveCostGroup(int32_t* slots, int32_t* count, int slot);
// The chart of the active page recomputes and redraws its distribution.
void RefreshCostDistribution();

class CMoveCostDlg : public CTavBaseDialog {
  public:
    explicit CMoveCostDlg(ui::Window* parent = nullptr);
    // The rows of the day groups shown.
    std::vector<std::string> GroupTexts() const;

  protected:
    bool OnInitDialog() override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnAdd();
    void OnDelete();
    void OnAverage();
    void OnTriangle();
    void OnTabChange(ui::NMHDR*, ui::LRESULT* result);
    void FillGroupList();
    int CurrentTab();

    MoveCostSettings& settings_;
    CQXListBox groups_;
};
