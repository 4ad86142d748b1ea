// The child-control manager of dialogs, pages and sheets: it turns their plain push buttons into
// shaded buttons, and DDX_TavControl, the data exchange that attaches a dialog item to a member
// control object.
#pragma once

#include <ui/ddx.h>
#include <ui/window.h>

#include <memory>
#include <unordered_map>

#include "common/ui/shade_button.h"

class CTavCtrlManager {
  public:
    CTavCtrlManager() = default;
    virtual ~CTavCtrlManager();
    CTavCtrlManager(const CTavCtrlManager&) = delete;
    CTavCtrlManager& operator=(const CTavCtrlManager&) = delete;

    // Each direct child of the parent (nested dialogs left alone).
    void SubclassChildren(ui::HWND parent);
    // 1 when the manager took the control: a plain push button nobody has wrapped yet. Check
    // boxes, radio buttons, group boxes, owner-drawn and flat buttons keep their look.
    int SubclassControl(ui::HWND hwnd, const char* className = nullptr);
    void UnsubclassChildren(ui::HWND parent);
    // 1 when the window was managed.
    int UnsubclassControl(ui::HWND hwnd);

    std::size_t GetCount() const { return m_controls.size(); }
    CTavShadeButton* Find(ui::HWND hwnd) const;

  private:
    std::unordered_map<ui::HWND, std::unique_ptr<CTavShadeButton>> m_controls;
};

// Attaches the dialog item `nIDC` to `control` once (a control that has a window is left
// alone): shaded buttons become owner-drawn, other controls are plainly subclassed. A missing
// item or a failed attachment raises ui::NotSupportedException.
void DDX_TavControl(ui::DataExchange* pDX, int nIDC, ui::Window& control);
