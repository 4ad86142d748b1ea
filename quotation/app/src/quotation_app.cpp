/*
 * Starts the client: construction fills the library seams and sets the shell's parts, Run stores
 * the command line, and InitInstance installs the crash handler before the base class's start.
 */
#include "app/quotation_app.h"

#include "app/crash_report.h"
#include "app/quotation_wiring.h"
#include "base/process.h"
#include "shell/shell_parts.h"
#include "ui/win_app.h"

namespace quotation {

QuotationApp::QuotationApp() {
    FillSeams();
    shell::SetShellParts(MakeShellParts());
}

QuotationApp::~QuotationApp() = default;

bool QuotationApp::InitInstance() {
    InstallCrashReport();
    return shell::CPellumApp::InitInstance();
}

int QuotationApp::Run(int argc, char** argv) {
    base::SetCommandLine(argc, argv);
    return ui::RunWinApp(this, argc, argv);
}

}  // namespace quotation
