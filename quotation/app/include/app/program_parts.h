// The shell's parts of the program: the pages' parts and the settings dialogs' share of the start.
#pragma once

#include <memory>

namespace shell {
class ShellParts;
}

namespace quotation {

std::unique_ptr<shell::ShellParts> MakeProgramShellParts();

}  // namespace quotation
