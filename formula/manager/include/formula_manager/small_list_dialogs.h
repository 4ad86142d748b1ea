// Small dialogs of the selection and tester windows: the list of test instruments, the name of a
// combined condition, and the choice among the stored combined conditions.
#pragma once

#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"

class UnionSelCondition;

// The instruments an optimiser run tests, with an optional fixed first instrument.
class CDlgStockList : public CTavBaseDialog {
  public:
    CDlgStockList(ui::Window* parent, std::vector<StockUserInfo>* instruments,
                  const StockUserInfo* fixed);
    bool OnInitDialog() override;
    // A keyboard-wizard result: the host's instrument of its code is added; 0 when the host
    // knows the instrument (added or refused as a repeat), -1 otherwise.
    ui::LRESULT AddFromWizard(ui::LPARAM result);
    void RemoveSelected();
    ui::ListCtrl& list() { return list_; }
    bool PreTranslateMessage(ui::MSG* msg) override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Fill();
    bool AskHostForWizard(ui::UINT message, ui::WPARAM key, ui::LPARAM data);
    std::vector<StockUserInfo>* instruments_;
    const StockUserInfo* fixed_;
    ui::ListCtrl list_;
};

class CDlgInputUnionName : public CTavBaseDialog {
  public:
    explicit CDlgInputUnionName(ui::Window* parent);
    std::string name;
    bool OnInitDialog() override;
    void OnOK() override;
};

// What the choice of combined conditions reads and edits.
class UnionConditionOwner {
  public:
    virtual ~UnionConditionOwner() = default;
    virtual std::vector<UnionSelCondition*> Conditions() = 0;
    // Makes a condition the current one (the owner rebuilds its condition tree).
    virtual void TakeCondition(UnionSelCondition* condition) = 0;
    // Removes and deletes a condition.
    virtual void RemoveCondition(UnionSelCondition* condition) = 0;
};

class CSelUnionDlg : public CTavBaseDialog {
  public:
    CSelUnionDlg(ui::Window* parent, UnionConditionOwner* owner);
    bool OnInitDialog() override;
    void OnOK() override;
    void RemoveSelected();
    ui::ListBox& list() { return list_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    UnionConditionOwner* owner_;
    ui::ListBox list_;
};

void RegisterSmallListTemplates();
