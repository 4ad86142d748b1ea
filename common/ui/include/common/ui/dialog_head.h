// The head that every dialog template written in code starts with: its id, caption, style and
// client size in dialog units, in the dialogs' font.
#pragma once

#include <ui/dialog.h>
#include <ui/styles.h>

#include <cstdint>
#include <string>
#include <utility>

// A dialog of the library's own: pop-up with caption, system menu and modal frame, centred.
inline constexpr std::uint32_t kCentredModalStyle =
    ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;

inline ui::DialogTemplate DialogHead(ui::UINT id, std::string caption, std::uint32_t style, int cx,
                                     int cy, std::string fontFace = "宋体", int pointSize = 9) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = std::move(fontFace);
    t.pointSize = pointSize;
    return t;
}
