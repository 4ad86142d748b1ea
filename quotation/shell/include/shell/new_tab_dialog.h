// The small modal dialog that asks the user for a name (a new group of tabs and the like); the
// name is read from it after IDOK.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"

namespace ui {
class ResourceModule;
}

namespace shell {

inline constexpr ui::UINT kNewTabDialogId = 10420;
inline constexpr int kNewTabNameId = 10421;
inline constexpr std::size_t kNewTabNameMax = 31;  // bytes of a tab or group name

class CNewTabDlg : public CTavBaseDialog {
  public:
    explicit CNewTabDlg(ui::Window* parent = nullptr);

    // The caption and the first text of the name (set before the run); the name after IDOK,
    // without surrounding blanks.
    std::string m_caption;
    std::string m_strName;
    const std::string& GetName() const { return m_strName; }

    bool OnInitDialog() override;
    // An empty name is refused with a message; the dialog stays.
    void OnOK() override;
};

// The dialog's template in the module.
void RegisterNewTabDialog(ui::ResourceModule* module);

}  // namespace shell
