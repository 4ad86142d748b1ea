// Test only: the end of a probe's run, the same for every probe of the program: its timer stops
// and its report is written whole, "done" its last line.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "ui/window.h"

namespace probe {

inline void Finish(ui::HWND main, std::uintptr_t timer, const std::string& report,
                   std::ostringstream& lines) {
    ui::KillTimer(main, timer);
    lines << "done\n";
    base::AtomicReplaceFile(base::WinPath(report), lines.str());
}

}  // namespace probe
