// The colour and font scheme pages of the system settings sheet: every colour, font and chart
// option of the display settings as one row of a settings list, edited in place and shown in all
// pages at once, and the named schemes of the template store chosen, saved, saved under a new
// name, deleted or set back to the defaults.
#pragma once

#include <string>

#include "common/ui/owner_list_box.h"
#include "common/ui/settings_page.h"
#include "ui/controls.h"

inline constexpr ui::UINT kColourSchemePageId = 130;
inline constexpr ui::UINT kFontSchemePageId = 30853;
inline constexpr int kSchemeListId = 1005;
inline constexpr int kSchemeComboId = 1219;
inline constexpr int kSchemeSaveId = 1294;
inline constexpr int kSchemeDeleteId = 1218;
inline constexpr int kSchemeSaveAsId = 10071;
inline constexpr int kSchemeDefaultsId = 1221;
// Page modes: the bits of the rows listed.
inline constexpr int kColourPageMode = 9;  // colour items and chart options
inline constexpr int kFontPageMode = 2;    // font items

class CDlgColorSetting : public CQXPropertyPageBase {
  public:
    CDlgColorSetting(ui::UINT templateId, ui::Window* owner, int mode);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // What the buttons and the combo box do.
    void OnSave();
    void OnSaveAs();
    void OnDelete();
    void OnRestoreDefaults();
    void OnSchemeChange();

    const std::string& SchemeName() const { return m_schemeName; }
    CQXListBox& List() { return m_list; }
    int Mode() const { return m_mode; }

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    ui::LRESULT OnSetColour(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnItemSelected(ui::WPARAM, ui::LPARAM) { return 1; }
    ui::LRESULT OnAnswerZero(ui::WPARAM, ui::LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()

  private:
    // A name re-applies that scheme first (with `refresh` the pages show it); the rows are built
    // again from the display settings.
    void Refill(const std::string& name, bool refresh);
    // Applies the page's own scheme kind by name; -1 when there is nothing to apply.
    int Reapply(const std::string& name);
    void RecordStyleTemplate(const std::string& name);
    std::string ComboText() const;

    CQXListBox m_list;
    int m_mode;
    std::string m_schemeName;
};

// Every page frame re-reads the display settings (when a page frame exists).
void RefreshAllPages();
