// The intelligent stock selection "智能选股": ready-made condition formulas in groups. Opening
// asks the host to run all of them in one batch; the user then browses the groups and sees the
// instruments of a selection in the host's quote table inside the dialog.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula/select_calc_param.h"
#include "formula/select_condition.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"
#include "ui/ctl_tab.h"

class StockUserInfo;

namespace selection {

class CDlgIntelligentSelStock : public CTavBaseDialog {
  public:
    static constexpr ui::UINT kTemplateId = 7082;

    explicit CDlgIntelligentSelStock(ui::Window* parent);
    ~CDlgIntelligentSelStock() override;

    bool OnInitDialog() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnOK() override;
    void OnBeforeCancel() override;
    void OnFinalDestroy() override;

    // Builds the batch over every group's members and hands it to the host.
    void StartBatch();
    // Fills the list with the group of the current tab.
    void ShowGroup();
    // Reads the instruments of a selection and hands them to the host's table.
    void PickSelection(const std::string& name);

    const std::vector<std::string>& groups() const { return groups_; }
    const SelectCalcParam& request() const { return request_; }
    const UnionSelCondition& batch() const { return batch_; }
    const std::vector<StockUserInfo*>& results() const { return results_; }
    ui::ListCtrl& list() { return list_; }
    ui::TabCtrl& tabs() { return tabs_; }

  private:
    void ToggleNotes();
    void EndBatch();
    void StopBatch();
    void FreeItems();
    ui::LRESULT SendHost(ui::WPARAM code, ui::LPARAM lParam);

    std::vector<std::string> groups_;
    // The item data of the list: each item's selection name.
    std::vector<std::unique_ptr<std::string>> names_;
    UnionSelCondition batch_;
    SelectCalcParam request_;
    std::vector<StockUserInfo*> results_;
    bool batchRunning_ = false;

    ui::TabCtrl tabs_;
    ui::ListCtrl list_;
};

}  // namespace selection
