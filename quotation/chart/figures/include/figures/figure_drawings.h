// The drawing tools a figure creates user drawings from, and the transfer of an object to and
// from a file through the framework's archive.
#pragma once

#include <memory>
#include <string_view>

#include "chart/user_line_base.h"
#include "ui/types.h"

namespace base {
class Object;
}

// One tool of the drawing-tool table.
struct DrawToolInfo {
    int command = 0;
    const char* text = "";
    int width = 100;
    int height = 100;
    int startHandle = 2;
};
// The tool of a command (30095 to 30113), null for another command.
const DrawToolInfo* FindDrawTool(int command);

// Makes the drawing of a tool command; the drawing tools install it. Null: no drawing.
using DrawLineMaker = std::unique_ptr<CDrawLine> (*)(int command, const ui::Rect& rect,
                                                     DrawLineFigure* figure);
void SetDrawLineMaker(DrawLineMaker maker);
std::unique_ptr<CDrawLine> CreateDrawLine(int command, const ui::Rect& rect,
                                          DrawLineFigure* figure);

// Loads (load = true) or stores the object's Serialize form in the file. Loading a file that
// cannot be read completely deletes it; storing replaces the target whole. 1 done, 0 failed.
int SerializeObjectToFile(base::Object* object, std::string_view path, bool load);
// A code or parameter name that may become part of a file name (no separators, "..",
// colons or control characters).
bool IsSafeFileNamePart(std::string_view part);
