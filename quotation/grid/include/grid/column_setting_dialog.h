// The column settings dialog of a quote table: the name and the display width (in characters)
// of one column of the dictionary, kept in ColProperty.cfg.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The column format dialog the dialogs put in place: the column (its dictionary group and name)
// edited over parent, with the table's own columns (header text, id) when a table opens it; the
// dialog's result. Without one the column settings above open.
struct ColumnFormatRequest {
    uint16_t columnId = 0;
    std::string groupName;
    std::string fieldName;
    std::vector<std::pair<std::string, uint16_t>> tableColumns;
};
using ColumnFormatOpener = std::function<int(const ColumnFormatRequest& request, ui::Window* parent)>;
void SetColumnFormatOpener(ColumnFormatOpener opener);
int RunColumnFormat(const ColumnFormatRequest& request, ui::Window* parent);

// Registers the dialog's template in the module.
void RegisterColumnSettingDialog(ui::ResourceModule* module);
