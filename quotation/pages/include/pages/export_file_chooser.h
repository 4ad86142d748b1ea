// Where a page's export asks for its file: the data tools set their export dialog at start-up.
#pragma once

#include <functional>
#include <string>

namespace ui {
class Window;
}

// The chosen path and format (0 text, 1 spreadsheet, 2 picture); false on cancel.
using ExportFileChooser = std::function<bool(ui::Window* parent, std::string* path, int* format)>;
void SetExportFileChooser(ExportFileChooser chooser);
// False when none is set.
bool HasExportFileChooser();
bool ChooseExportFileWith(ui::Window* parent, std::string* path, int* format);
