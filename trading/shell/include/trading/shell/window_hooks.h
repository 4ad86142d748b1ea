// The windows of other modules that the main window opens: one opener per menu command and one
// per notice message, installed by those modules at start-up.
#pragma once

#include <functional>

#include "ui/types.h"
#include "ui/window.h"

namespace trading::shell {

using CommandWindow = std::function<void(ui::Window* main)>;
void SetCommandWindow(ui::UINT command, CommandWindow open);
// False when no module opens a window for the command.
bool OpenCommandWindow(ui::UINT command, ui::Window* main);

using NoticeWindow = std::function<ui::LRESULT(ui::Window* main, ui::WPARAM, ui::LPARAM)>;
void SetNoticeWindow(ui::UINT message, NoticeWindow show);
// 0 when no module shows the notice.
ui::LRESULT ShowNoticeWindow(ui::UINT message, ui::Window* main, ui::WPARAM wParam,
                             ui::LPARAM lParam);

}  // namespace trading::shell
