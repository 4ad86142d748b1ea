// The tab-set dialog: the user chooses which of the gold group's report tabs a list window
// shows. The tabs the shipped configuration knows are listed with a check box each; OK writes
// the checked ones as the user's gold tabs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/ctl_listview.h"

inline constexpr ui::UINT kTabSetDialogId = 30871;
inline constexpr ui::UINT kTabSetListId = 10561;

void RegisterTabSetDialog(ui::ResourceModule* module);

class CZorTabManageSet : public CTavBaseDialog {
  public:
    CZorTabManageSet();
    // The window's tabs, checked in the list (edit mode 1).
    void SetTabNames(const std::vector<std::string>& names, int editMode);
    // The tabs of a market group (the group's name, its market word).
    void SetGroup(const std::string& group, uint16_t market);
    // The titles checked when the dialog ended with OK.
    const std::vector<std::string>& Chosen() const { return chosen_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    ui::ListCtrl list_;
    std::vector<std::string> names_;
    std::vector<std::string> titles_;
    std::vector<std::string> chosen_;
    int editMode_ = 0;
    std::string group_;
    uint16_t market_ = 0;
};
