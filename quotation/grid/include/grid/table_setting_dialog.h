// The table settings dialog of the quote tables ("显示字段"): the columns of a named column set,
// chosen from the column dictionary's groups and put in order, saved into the column-set file
// (save, save as, delete). OK saves the chosen set; the table then shows it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTableSettingDialogId = 10002;
inline constexpr ui::UINT kColumnSetNameDialogId = 10003;
inline constexpr int kTableSettingAvailable = 10004;
inline constexpr int kTableSettingFieldFormat = 10005;
inline constexpr int kTableSettingSource = 10007;
inline constexpr int kTableSettingShown = 10008;
inline constexpr int kTableSettingAdd = 10009;
inline constexpr int kTableSettingUp = 10010;
inline constexpr int kTableSettingDown = 10011;
inline constexpr int kTableSettingGroups = 10013;
inline constexpr int kTableSettingSaveAs = 10015;
inline constexpr int kTableSettingDeleteGroup = 10016;
inline constexpr int kTableSettingSave = 10017;
inline constexpr int kTableSettingAddAll = 10139;
inline constexpr int kTableSettingRemove = 1218;
inline constexpr int kTableSettingRemoveAll = 1219;
inline constexpr int kColumnSetNameEdit = 10014;
inline constexpr const char* kFieldMarker = "*";

class CDlgTableSetting : public CTavBaseDialog {
  public:
    // currentSet: the column set the table shows, selected when the file has it.
    explicit CDlgTableSetting(std::string currentSet, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // A system set may not be empty; otherwise the chosen set is saved.
    void OnOK() override;

    // What the buttons do (also for tests).
    bool AddSelected();
    void RemoveSelected();
    void AddAll();
    void RemoveAll();
    void MoveSelected(bool up);
    void MoveUp() { MoveSelected(true); }
    void MoveDown() { MoveSelected(false); }
    void SaveGroup();
    // Asks for a name (the name dialog; a given name skips it) and saves the list under it.
    bool SaveGroupAs(const std::string& given = {});
    void DeleteGroup(bool ask = true);
    void OnGroupChange();
    void OnSourceChange();
    void EditFieldFormat();

    // The chosen columns in order.
    std::vector<uint16_t> ShownIds() const;
    // The available entries' texts (a chosen field carries the marker).
    std::vector<std::string> AvailableTexts() const;
    std::string SelectedGroup() const;

    DECLARE_MESSAGE_MAP()

  private:
    // The set's columns into the shown list; false when the set has none.
    int FillFromSet(const std::string& name);
    // A dictionary group's columns into the available list, the chosen ones marked.
    int FillFromGroup(const std::string& group);
    int ShownRowOf(const std::string& name) const;
    void EnableGroupButtons();
    // "代码" and "名称" lead the list (after "序" or "信息地雷"); false when the dictionary has
    // neither to insert.
    bool ArrangeLeadingColumns();

    std::string currentSet_;
};

// Registers both templates (the dialog and its name prompt) in the module.
void RegisterTableSettingDialog(ui::ResourceModule* module);
