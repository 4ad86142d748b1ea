/*
 * Two lookup tables map a command or a notice message to the callable that shows its window, so
 * callers need only the number; registering a number again replaces its entry.
 */
#include "trading/shell/window_hooks.h"

#include <map>

namespace trading::shell {

namespace {
// Installed at start-up and read on the window thread afterwards.
std::map<ui::UINT, CommandWindow>& Commands() {
    static std::map<ui::UINT, CommandWindow> commands;
    return commands;
}
std::map<ui::UINT, NoticeWindow>& Notices() {
    static std::map<ui::UINT, NoticeWindow> notices;
    return notices;
}
}  // namespace

void SetCommandWindow(ui::UINT command, CommandWindow open) { Commands()[command] = std::move(open); }

bool OpenCommandWindow(ui::UINT command, ui::Window* main) {
    auto it = Commands().find(command);
    if (it == Commands().end() || !it->second) return false;
    it->second(main);
    return true;
}

void SetNoticeWindow(ui::UINT message, NoticeWindow show) { Notices()[message] = std::move(show); }

ui::LRESULT ShowNoticeWindow(ui::UINT message, ui::Window* main, ui::WPARAM wParam,
                             ui::LPARAM lParam) {
    auto it = Notices().find(message);
    // The result 0 covers an absent entry, an empty one and a callable that itself returned 0, so
    // the caller cannot tell these apart.
    return it == Notices().end() || !it->second ? 0 : it->second(main, wParam, lParam);
}

}  // namespace trading::shell
