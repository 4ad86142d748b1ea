// The fourth backtest page: single-instrument or whole-market testing, the instruments, the
// capital and the fee rate.
#pragma once

#include <string>
#include <vector>

#include "formula_tester/wizard_page_base.h"
#include "ui/ctl_listview.h"

class StockUserInfo;
struct CodeInfo;

class CWizPageExchModel : public CWizPageExchBase {
  public:
    // A named instrument group of the backtest (the host's range dialog hands them over).
    struct Group {
        std::string name;
        int32_t kind = 0;
    };

    CWizPageExchModel();

    bool OnInitDialog() override;
    bool OnLeavePage(WizardDirection direction) override;
    bool ReadControls() override;
    bool LoadFromEngine(const TExchHead* section) override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    const char* CaptionWord() const override { return "市场模型设置"; }

    // A keyboard-wizard choice (forwarded "Compile Drag Data"): 0 when the host knows the
    // instrument (added, or refused as already listed), -1 otherwise.
    ui::LRESULT AddFromWizard(ui::LPARAM result);
    void DeleteRemembered();
    void FillControls();

    const TExchModel& copy() const { return copy_; }
    const std::vector<StockUserInfo*>& instruments() const { return instruments_; }
    ui::ListCtrl& list() { return list_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    // The host's instrument of a key; none for a key it does not know.
    StockUserInfo* LookUp(const CodeInfo& key) const;
    void ShowWholeMarket(bool whole);
    void ShowSortChoice(bool byIndicator);
    void ChooseSortIndicator();
    void FillList();
    void ShowGroups();
    bool AskHostForWizard(ui::UINT message, ui::WPARAM key, ui::LPARAM data);

    std::vector<StockUserInfo*> instruments_;
    std::vector<Group> groups_;
    ui::ListCtrl list_;
    int remembered_ = -1;
    std::string sortIndicator_;
    std::string sortLine_;
    TExchModel copy_;
};
