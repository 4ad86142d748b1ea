// The header and footer bands of a printed page, shared by the tables and the chart pages: the
// title centred (a subtitle at the right, bold) above a line; below a line the page count at the
// left and the print time at the right. The fonts are the display settings' print fonts, sized
// for the context they print on.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "ui/dc.h"
#include "ui/gdi.h"

inline constexpr int16_t kPrintTitleFontId = 2016;   // 打印标题文本
inline constexpr int16_t kPrintFooterFontId = 2017;  // 打印页脚文本

// A copy of a display-settings font, bold when asked; an empty font when the settings lack it.
// With a context the screen-sized font keeps its point size on the context's resolution and
// mapping (a sheet in printer pixels), else it keeps its screen pixels.
ui::Font CopyPrintFont(int16_t id, bool bold, const ui::DC* dc = nullptr);
void PrintHeaderBand(ui::DC& dc, const ui::Rect& band, const std::string& title,
                     const std::string& subTitle);
void PrintFooterBand(ui::DC& dc, const ui::Rect& band, int page, int pages, std::time_t now,
                     int charHeight);
