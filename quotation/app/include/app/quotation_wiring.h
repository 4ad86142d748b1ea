// Which real piece fills which seam of the quotation client's libraries (quotation_wiring.cpp).
#pragma once

#include <memory>

namespace shell {
class ShellParts;
}

namespace quotation {

// Fills every seam of the libraries with the program's pieces. Called once by the program's
// root before the shell starts; the program's own tests that run the pages as the program
// opens them call it too.
void FillSeams();

// The parts the shell calls at start-up and shut-down: the page frame's, the pages' and the
// formula library's.
std::unique_ptr<shell::ShellParts> MakeShellParts();

}  // namespace quotation
