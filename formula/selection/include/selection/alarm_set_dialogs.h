// The dialogs that edit the alarm manager's data: one alarm condition (formula, name,
// instruments or block, options), the calculation period with the sound file and the manager's
// two options, and the join of the host's current instrument to an alarm.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_chooser.h"
#include "formula_manager/param_wizard_text.h"
#include "selection/alarm_records.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"

class CExpression;
class CExpValue;

enum AlarmSetControl : int {
    kIdAlarmSetTree = 1080,
    kIdAlarmSetParamArea = 1093,
    kIdAlarmSetParamWindow = 1001,
    kIdAlarmSetNotes = 7051,
    kIdAlarmSetPeriod = 1341,
    kIdAlarmSetName = 1089,
    kIdAlarmSetStocks = 1335,
    kIdAlarmSetAdd = 1014,
    kIdAlarmSetRemove = 1016,
    kIdAlarmSetWatchBlock = 1521,
    kIdAlarmSetBlock = 1405,
    kIdAlarmSetSound = 1496,
    kIdAlarmSetPopUp = 1498,
    kIdAlarmSetKeep = 1427,
    kIdAlarmSetT0 = 1591,
    kIdAlarmSetAdvanced = 3,
    kIdParamPath = 7076,
    kIdParamPeriod = 7077,
    kIdParamSpin = 7081,
    kIdParamShared = 7082,
    kIdParamKeepHits = 7083,
    kIdParamBrowse = 7055,
    kIdAddList = 7040,
    kIdAddNew = 3,
    kIdAddAndStart = 4,
    kIdAddView = 5,
    kIdAddStartToo = 7085,
};

// "Compile Data" requests of the condition dialog to the host.
enum AlarmSetHostRequest : ui::WPARAM {
    kAlarmHostBlockNames = 24,
    kAlarmHostBlockMembers = 30,
    kAlarmHostBlockMemberCount = 31,
};

class CDlgAlarmSet : public CTavBaseDialog {
  public:
    enum Mode { kAdd, kModify };
    CDlgAlarmSet(ui::Window* parent, CAdvancedAlarmData* condition, StockUserInfo* preset, ui::HWND manager,
                 Mode mode);
    ~CDlgAlarmSet() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // A formula or combined condition chosen in the tree.
    void ChooseFormula(CExpression* formula);
    void ChooseCombined(const UnionSelCondition* condition);
    // A keyboard-wizard result: 0 added, -1 unknown instrument or refused.
    ui::LRESULT AddFromWizard(const WizardResultData* result);
    bool AddInstrument(StockUserInfo* stock);
    void RemoveSelected();
    void SetBlockMode(bool on);
    void ChooseBlock(const std::string& name);

    const std::vector<StockUserInfo*>& working() const { return working_; }
    int workingKind() const { return kind_; }
    ui::ListCtrl& stocks() { return stocks_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool PreTranslateMessage(ui::MSG* msg) override;

  private:
    void FillStocks();
    void UpdateOk();
    void Message(const std::string& text);

    CAdvancedAlarmData* condition_;
    StockUserInfo* preset_;
    ui::HWND manager_;
    Mode mode_;
    std::vector<StockUserInfo*> working_;
    std::string blockName_;
    std::unique_ptr<SingleSelCondition> single_;
    std::unique_ptr<UnionSelCondition> combined_;
    int kind_ = CAdvancedAlarmData::kSingle;
    int presetRow_ = -1;
    CExpTabCtrl chooser_;
    CEditEidolon params_;
    ui::ListCtrl stocks_;
    ui::ComboBox blocks_;
    ui::ComboBox periods_;
    CExpression* chosen_ = nullptr;
    std::vector<std::unique_ptr<CExpValue>> savedValues_;  // the saved combined conditions' items
};

class CDlgAlarmParamSet : public CTavBaseDialog {
  public:
    // Manager mode: the conditions and the selected index; condition mode: `selected` -1 and
    // `single` the condition.
    CDlgAlarmParamSet(AlarmConditions* conditions, int selected, uint16_t options, ui::Window* parent,
                      CAdvancedAlarmData* single = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    // One spin step (up: +1 second); beyond 86400 wraps to 1, below 1 to 86400.
    void Spin(int delta);

    bool sharedSound = false;
    bool keepHits = false;

  protected:
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    AlarmConditions* conditions_;
    int selected_;
    uint16_t options_;
    CAdvancedAlarmData* single_;
    int32_t period_ = kAlarmPeriodDefault;
};

class CDlgAlarmMan;

class CDlgAddStockToAlarm : public CTavBaseDialog {
  public:
    CDlgAddStockToAlarm(CDlgAlarmMan* manager, ui::Window* parent);
    bool OnInitDialog() override;
    // Joins the first instrument to the selected condition: 0 added, 1 already there, 2 failed.
    int Join();
    void ClickRow(int row);
    void OnAdd(bool andStart);
    void OnNew();

    ui::ListCtrl& list() { return list_; }
    const std::vector<StockUserInfo*>& instruments() const { return instruments_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void UpdateButtons();
    CDlgAlarmMan* manager_;
    std::vector<StockUserInfo*> instruments_;
    std::vector<int> rowToCondition_;
    int selectedRow_ = -1;
    ui::ListCtrl list_;
};

void RegisterAlarmDialogTemplates();
