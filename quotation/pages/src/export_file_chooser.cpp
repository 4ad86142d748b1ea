/*
 * Keeps one process-wide file chooser callback; ChooseExportFileWith calls it only when it is set
 * and both output pointers are non-null, otherwise returning false.
 */
#include "pages/export_file_chooser.h"

#include <utility>

namespace {

ExportFileChooser& Chooser() {
    static ExportFileChooser chooser;
    return chooser;
}

}  // namespace

void SetExportFileChooser(ExportFileChooser chooser) { Chooser() = std::move(chooser); }

bool HasExportFileChooser() { return static_cast<bool>(Chooser()); }

bool ChooseExportFileWith(ui::Window* parent, std::string* path, int* format) {
    return Chooser() && path && format && Chooser()(parent, path, format);
}
