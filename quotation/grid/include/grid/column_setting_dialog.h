// The column settings dialog of a quote table: the name and the display width (in characters)
// of one column of the dictionary, kept in ColProperty.cfg.
#pragma once

#include <cstdint>
#include <string>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kColumnSettingDialogId = 26018;
inline constexpr int kColumnSettingGroup = 26019;
inline constexpr int kColumnSettingName = 26020;
inline constexpr int kColumnSettingWidth = 26021;
inline constexpr int kMaxColumnWidthChars = 60;

class CDlgTableColSetting : public CTavBaseDialog {
  public:
    CDlgTableColSetting(uint16_t columnId, std::string groupName, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // Checks the entries, stores them in the column's definition and saves it; a wrong entry is
    // reported and the dialog stays.
    void OnOK() override;

  private:
    uint16_t columnId_;
    std::string groupName_;
};

// Registers the dialog's template in the module.
void RegisterColumnSettingDialog(ui::ResourceModule* module);
