// The application's small services to the pages: the active page's title and keys, showing a
// window only when it must change, and the menu steps the pages take before a menu shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class FrameWnd;
class Menu;
class Window;
}

namespace shell {

// The active page frame's title: its page name (the title up to its first "-") and, when the
// text is not empty, "-" and the text; addToTitle as the frame's own title update takes it.
// False without an active page frame.
bool UpdateActivePageTitle(const std::string& text, bool addToTitle);

// The key (WM_KEYDOWN and the like) to the active page frame's page view, which becomes the
// frame's active view and gets the focus first: 1 when passed, 0 without an active page view.
int ForwardKeyToActivePage(ui::UINT message, ui::WPARAM key, ui::LPARAM lParam);

// Shows (SW_SHOW) or hides (SW_HIDE) the window unless it already is so; nothing for a null
// window. True when the window changed.
bool ShowWindowIfNeeded(ui::Window* window, int showCommand);

// The command-UI update of every item of the menu through the frame's command routing (with
// recursive, of every sub-menu too), so enable, check and text states are current.
void UpdateMenuCommandUI(ui::Menu* menu, ui::FrameWnd* frame, bool recursive);

inline constexpr int kCopyMenuEmptiesList = -1;
// Copies items, separators and sub-menus of source into target, recursively; each copied
// sub-menu is a new pop-up menu object kept in created. Mode kCopyMenuEmptiesList empties
// created first. From a CTavMenu without includeFutures the items naming futures ("期货") stay
// out. 0 when a menu is missing, else 1.
int CopyMenuItems(std::vector<std::unique_ptr<ui::Menu>>* created, ui::Menu* target,
                  ui::Menu* source, int mode, bool includeFutures);

}  // namespace shell
