// The page's picture as a bitmap file: every cell drawn off-screen at its place (its chart or
// empty cell and its drawn objects), the table windows as they show, the splitter bars between.
// The picture does not depend on what covers the page on the screen.
#pragma once

#include <string>

#include "ui/types.h"

class CViewCutPage;

// The whole page, or only the part of it `area` names (client coordinates).
// True when the file was written (through a temporary file: a failed write keeps the old one).
bool SavePagePicture(CViewCutPage& page, const std::string& path,
                     const ui::Rect* area = nullptr);
