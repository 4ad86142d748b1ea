// The system settings sheet "系统设置" and its parameter pages: the named settings whose ids are
// the ids of the controls that edit them (edits, drop-down lists, check boxes, hot keys), stored
// into the display settings and the current colour scheme on OK, and taken up by the program
// through ApplySystemParameters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/property_sheet_base.h"
#include "common/ui/settings_page.h"
#include "ui/controls.h"

struct TavSettingProperty;

inline constexpr int kBasicParameterPageId = 294;
inline constexpr int kAdvancedParameterPageId = 10102;
inline constexpr int kCommonIndicatorsPageId = 30849;
inline constexpr int kIndicatorCombinationsPageId = 10091;
// Setting ids by the kind of control that edits them.
inline constexpr int kSettingEditFirst = 26165, kSettingEditLast = 26185;
inline constexpr int kSettingListFirst = 26186, kSettingListLast = 26206;
inline constexpr int kSettingCheckFirst = 26207, kSettingCheckLast = 26227;
inline constexpr int kSettingHotKeyFirst = 26228, kSettingHotKeyLast = 26238;
// Settings with their own side effects.
inline constexpr int kSettingMultiDayLine = 26170;
inline constexpr int kSettingMultiMinuteLine = 26172;
inline constexpr int kSettingServerTestSeconds = 26178;
inline constexpr int kSettingBossKey = 26228;

class CSystemSetProSheet : public CQXPropertySheetBase {
  public:
    struct SystemSetPageInfo {
        int flags = 0;  // 1: the sheet does not own the page
        CQXPropertyPageBase* page = nullptr;
        int id = 0;
    };

    CSystemSetProSheet(const std::string& caption, ui::Window* parent, ui::UINT firstPage = 0);
    ~CSystemSetProSheet() override;

    void AddSettingPage(CQXPropertyPageBase* page, int id, int flags);
    CQXPropertyPageBase* FindPageById(int id) const;
    // A value below the page count is an index, anything else a page id; 0 when neither names
    // a page.
    int SetActivePageById(int value);
    bool OnInitDialog() override;

  private:
    std::vector<SystemSetPageInfo> m_pages;
};

class CSysParamSetting : public CQXPropertyPageBase {
  public:
    CSysParamSetting(ui::UINT templateId, ui::Window* owner);
    explicit CSysParamSetting(ui::Window* owner) : CSysParamSetting(kBasicParameterPageId, owner) {}
    ~CSysParamSetting() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The controls show the settings' values.
    void LoadControls();

    // The control of this setting gets the focus after loading.
    TavSettingProperty* m_pFocusSetting = nullptr;

  protected:
    void OnReloadCommand() { LoadControls(); }
    void OnNothing() {}
    DECLARE_MESSAGE_MAP()

  private:
    void CheckRanges();
    std::vector<std::unique_ptr<class CHotKeyEdit>> m_hotKeys;
};

// A page of the sheet that another piece of the program adds (the indicator pages): made for
// the owner when the sheet is built.
using SettingsPageMaker = std::function<std::unique_ptr<CQXPropertyPageBase>(ui::Window* owner)>;
void RegisterSystemSettingsPage(int id, SettingsPageMaker maker);

// The page frame's sheet: colours, fonts, the two parameter pages and the registered pages, the
// page of `firstPage` shown first; the sheet's result.
int RunSystemSettingsSheet(ui::Window* owner, int firstPage);

// The first entry of a drop-down list that begins with the text (no case), searched from the
// second entry on and wrapping back to the first; -1 when none does.
int FindEntryByPrefix(const ui::ComboBox& combo, const std::string& prefix);

// The templates of the sheet's pages, in the module.
void RegisterSystemSettingsTemplates(ui::ResourceModule* module);
