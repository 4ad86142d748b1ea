// A menu object whose pop-up tracking names its owner window for the time of the tracking, and
// whose command-id calls take -1 as 0.
#pragma once

#include <ui/menu.h>

#include <memory>
#include <string>
#include <vector>

class CTavMenu : public ui::Menu {
  public:
    CTavMenu() = default;
    ~CTavMenu() override;

    int TrackPopupMenu(ui::UINT flags, int x, int y, ui::Window* owner,
                       const ui::Rect* exclude = nullptr);
    // The pop-up at a position as a menu object of this menu (null for a plain item).
    CTavMenu* GetSubMenu(int position);
    int GetMenuString(ui::UINT id, std::string& text, ui::UINT flags) const;
    // Replaces the text of the item with that command.
    bool ModifyMenu(const std::string& text, ui::UINT commandId);
    bool InsertMenu(ui::UINT position, ui::UINT flags, int commandId, const std::string& text);
    bool AppendMenu(ui::UINT flags, int commandId, const std::string& text);
    // Texts of an owner-drawn look that this menu does not have: accepted and ignored.
    bool SetItemTexts(ui::UINT commandId, const std::string& a, const std::string& b,
                      const std::string& c);

    // The window and menu being tracked on this thread (none outside a tracking).
    static ui::HWND GetTrackingWindow();
    static ui::HMENU GetTrackingMenu();

  private:
    std::vector<std::unique_ptr<CTavMenu>> m_subMenus;  // wrappers; the handles stay this menu's
};
