// The quotation client's composition root: the application object of the program Quotation.
// It builds the program's services, fills every seam of its libraries in one place
// (quotation_wiring.cpp) and starts the shell with them.
#pragma once

#include "shell/pellum_app.h"

namespace quotation {

class QuotationApp : public shell::CPellumApp {
  public:
    // Fills the seams: from here on every library of the program meets its real pieces.
    QuotationApp();
    ~QuotationApp() override;

    bool InitInstance() override;

    // Keeps the command line (without the switches a caller took) and runs the program until
    // its main frame is gone; the process's exit code.
    int Run(int argc, char** argv);
};

}  // namespace quotation
