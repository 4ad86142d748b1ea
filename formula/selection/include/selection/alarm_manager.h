// The alarm manager: the one modeless window of the library that lists the alarm conditions and
// their hits, starts and stops the host's alarm calculation over the calculation table, and
// records the hits the host reports. Conditions live in "AlarmCondition.dat", hits in
// "AlarmInfo.dat" (settings folder).
#pragma once

#include <memory>
#include <string>

#include "common/ui/base_dialog.h"
#include "selection/alarm_records.h"
#include "ui/ctl_listview.h"

namespace ui {
class ImageList;
}

// "Compile Data" types the manager answers.
enum AlarmManagerMessage : ui::WPARAM {
    kAlarmMsgHit = 0,           // lParam: AlarmDisplayData*; reply: the condition's flags or -1
    kAlarmMsgAddInstrument = 1, // lParam: StockUserInfo*; 0 added, 1 already there, -1 refused
    kAlarmMsgAddCondition = 2,  // lParam: StockUserInfo* preset in a new condition
    kAlarmMsgSelect = 3,        // lParam: condition index
    kAlarmMsgNameExists = 4,    // lParam: const std::string*
    kAlarmMsgShow = 5,
    kAlarmMsgStart = 6,
    kAlarmMsgAnalysis = 7,      // lParam: const std::string* condition name
    kAlarmMsgActivate = 8,      // lParam: const std::string* condition name
    kAlarmMsgScreen = 9,
};

// "Compile Data" requests of the manager to the host.
enum AlarmHostRequest : ui::WPARAM {
    kAlarmHostStart = 25,
    kAlarmHostStop = 26,
    kAlarmHostRegister = 28,
    kAlarmHostStopSound = 29,
};

// Control and command ids of the manager.
enum AlarmManagerControl : int {
    kIdAlarmConditions = 1349,
    kIdAlarmHits = 1219,
    kIdAlarmAdd = 1014,
    kIdAlarmModify = 1073,
    kIdAlarmDelete = 1016,
    kIdAlarmToggleConditions = 1819,
    kIdAlarmAnalysis = 1747,
    kIdAlarmDeleteHit = 1017,
    kIdAlarmSettings = 1748,
    kIdAlarmStartStop = 1529,
    kCmdAlarmActivateAll = 7094,
    kCmdAlarmScreenAll = 7095,
    kCmdAlarmActivateCurrent = 7096,
    kCmdAlarmScreenCurrent = 7097,
    kCmdAlarmClose1 = 7098,
    kCmdAlarmModify = 7099,
    kCmdAlarmAdd = 7100,
    kCmdAlarmDelete = 7101,
    kCmdAlarmStop = 7104,
    kCmdAlarmStart = 7105,
    kCmdAlarmDeleteHit = 7111,
    kCmdAlarmDeleteAllHits = 7112,
    kCmdAlarmClose2 = 7113,
};

// Whether alarms run (read by the add-to-alarm dialog too).
bool IsAlarmRunning();

// Opens the condition dialog on `condition` (add or modify); true on OK. The manager's default
// runs CDlgAlarmSet; tests put their own in.
class AlarmConditionEditor {
  public:
    virtual ~AlarmConditionEditor() = default;
    virtual bool Edit(ui::Window* parent, CAdvancedAlarmData* condition, StockUserInfo* preset, bool add) = 0;
};

class CDlgAlarmMan : public CTavBaseDialog {
  public:
    CDlgAlarmMan();
    ~CDlgAlarmMan() override;

    // The one manager, created hidden on first use (then initialised); shown when `show`.
    static CDlgAlarmMan* Ensure(ui::Window* parent, bool show);
    static CDlgAlarmMan* Instance();
    // The library's tear-down: the manager is destroyed (its files written).
    static void Destroy();

    bool OnInitDialog() override;
    void OnCancel() override;

    // The "Compile Data" types above.
    ui::LRESULT OnCompileData(ui::WPARAM type, ui::LPARAM lParam);

    void AddCondition(StockUserInfo* preset);
    void ModifySelected();
    void DeleteSelected();
    void DeleteSelectedHit();
    void DeleteAllHits();
    void Start();
    void Stop();
    // Index -1: every condition.
    void Activate(int index, bool on);
    void ToggleConditions();
    void OpenSettings();
    void OpenAnalysis(const std::string* conditionName);
    void Close();
    void SelectCondition(int index);
    void SelectHit(int index);

    void SetEditor(std::unique_ptr<AlarmConditionEditor> editor) { editor_ = std::move(editor); }

    AlarmConditions& conditions() { return conditions_; }
    AlarmHits& hits() { return hits_; }
    AlarmCalcTable& table() { return table_; }
    uint16_t options() const { return options_; }
    int selectedCondition() const { return selectedCondition_; }
    ui::ListCtrl& conditionList() { return conditionList_; }
    ui::ListCtrl& hitList() { return hitList_; }
    const std::string& conditionFile() const { return conditionFile_; }
    const std::string& hitFile() const { return hitFile_; }

    void FillConditions();
    void FillHits();

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    ui::LRESULT OnHit(AlarmDisplayData* report);
    ui::LRESULT OnAddInstrument(StockUserInfo* stock);
    void AppendHitRow(int index);
    void RebuildTable();
    // Stops the host's calculation around a change of the table and restarts it afterwards.
    template <typename Change>
    void ChangeTable(Change change);
    void UpdateRowButtons(bool conditionsFocused);
    void ShowConditionMenu();
    void ShowHitMenu();
    void OnShown(bool shown);
    void SaveConditions();
    bool ValidCondition() const {
        return selectedCondition_ >= 0 && selectedCondition_ < int(conditions_.size());
    }

    AlarmConditions conditions_;
    AlarmCalcTable table_;
    AlarmHits hits_;
    std::string conditionFile_;
    std::string hitFile_;
    uint16_t options_ = kAlarmDefaultOptions;
    int selectedCondition_ = -1;
    int selectedHit_ = -1;
    bool conditionsShown_ = true;
    ui::ListCtrl conditionList_;
    ui::ListCtrl hitList_;
    ui::ImageList* images_ = nullptr;
    std::unique_ptr<AlarmConditionEditor> editor_;
};

// The alarm images (bitmap 7107): activated condition, screened condition, seen hit, new hit.
ui::ImageList* AlarmImages();
// Registers the alarm dialogs' templates and pictures (once).
void RegisterAlarmResources();

// The host's instrument of a key, or null when the host does not know it (a record with
// another key counts as unknown: the host answers its default instrument then).
StockUserInfo* LookUpHostInstrument(const CodeInfo& key);
// Today as yyyymmdd.
int32_t TodayNumber();
