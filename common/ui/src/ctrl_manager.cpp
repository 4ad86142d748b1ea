/*
 * Gives plain push buttons the shaded look by subclassing them, and takes it away again. The
 * manager owns one CTavShadeButton per window handle in m_controls, and both adding and removing
 * go through that map. DDX_TavControl instead attaches an object that the caller owns.
 */
#include "common/ui/ctrl_manager.h"

#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/subclass.h>

#include "common/ui/shade_button.h"

namespace {

bool IsPlainPushButton(std::uint32_t style) {
    // The low four bits hold a type number, not flags, so they are compared as a whole: an auto
    // radio button, 9, also has the bit of BS_DEFPUSHBUTTON, 1.
    const std::uint32_t type = style & 0x0F;
    return (type == ui::BS_PUSHBUTTON || type == ui::BS_DEFPUSHBUTTON || type == ui::BS_USERBUTTON) &&
           !(style & ui::BS_FLAT);
}

}  // namespace

CTavCtrlManager::~CTavCtrlManager() {
    // Controls still alive go back to their own behaviour before their objects go.
    for (auto& [hwnd, control] : m_controls)
        if (control->m_hWnd) control->UnsubclassWindow();
}

void CTavCtrlManager::SubclassChildren(ui::HWND parent) {
    for (ui::HWND child : ui::GetChildWindows(parent, false)) {
        if (!(ui::GetWindowStyle(child) & ui::WS_CHILD)) continue;
        const std::string cls = ui::GetClassName(child).substr(0, 64);
        if (base::CompareNoCase(cls, "#32770") == 0) continue;
        SubclassControl(child, cls.c_str());
    }
}

int CTavCtrlManager::SubclassControl(ui::HWND hwnd, const char* className) {
    // A handle that is already wrapped or already held returns 0, so running SubclassChildren
    // twice does not subclass a button twice.
    if (!hwnd || ui::IsWindowWrapped(hwnd) || m_controls.count(hwnd)) return 0;
    const std::string cls = className ? std::string(className) : ui::GetClassName(hwnd);
    if (base::CompareNoCase(cls, ui::WC_BUTTON) != 0) return 0;
    if (!IsPlainPushButton(ui::GetWindowStyle(hwnd))) return 0;
    auto button = std::make_unique<CTavShadeButton>();
    if (!button->SubclassWindow(hwnd)) return 0;
    // Stored only after subclassing succeeded; on failure the unique_ptr frees the new object.
    m_controls[hwnd] = std::move(button);
    return 1;
}

void CTavCtrlManager::UnsubclassChildren(ui::HWND parent) {
    if (m_controls.empty()) return;
    for (ui::HWND child : ui::GetChildWindows(parent, false))
        if (ui::GetWindowStyle(child) & ui::WS_CHILD) UnsubclassControl(child);
}

int CTavCtrlManager::UnsubclassControl(ui::HWND hwnd) {
    auto it = m_controls.find(hwnd);
    if (it == m_controls.end()) return 0;
    // An object no longer attached to a window is simply erased.
    if (it->second->m_hWnd) it->second->UnsubclassWindow();
    m_controls.erase(it);
    return 1;
}

CTavShadeButton* CTavCtrlManager::Find(ui::HWND hwnd) const {
    auto it = m_controls.find(hwnd);
    return it == m_controls.end() ? nullptr : it->second.get();
}

void DDX_TavControl(ui::DataExchange* pDX, int nIDC, ui::Window& control) {
    // Data exchange can run many times for one dialog; after the first, the control is already
    // attached.
    if (control.m_hWnd) return;
    const ui::HWND item = pDX->PrepareCtrl(nIDC);
    if (!item) throw ui::NotSupportedException();
    bool attached;
    if (auto* shade = dynamic_cast<CTavShadeButton*>(&control))
        attached = shade->SubclassWindow(item);
    else
        attached = control.SubclassWindow(item);
    if (!attached) throw ui::NotSupportedException();
}
