// Where a chart's "高级复权" goes: the data tools set the opener of their ex-rights window at
// start-up. Without an opener nothing opens.
#pragma once

#include <functional>

#include "common/code_info.h"

namespace ui {
class Window;
}

using ExRightsDialogOpener = std::function<void(const CodeInfo& code, ui::Window* parent)>;
void SetExRightsDialogOpener(ExRightsDialogOpener opener);
// The instrument's ex-rights window over the parent; false when no opener is set.
bool OpenExRightsDialog(const CodeInfo& code, ui::Window* parent);
