// Quotation, the quotation and chart client.
//   Quotation                         normal start
//   Quotation --test-picture FILE     test only: writes a picture of the main frame once it is
//                                     shown, then goes on running
//   Quotation --test-quit-when-shown  test only: ends as soon as the main frame has painted (the
//                                     start-up benchmark)
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/process.h"
#include "frame/frame_parts.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/shell_parts.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

// The main frame's picture after the start-up, for the end-to-end test to look at.
class PictureApp : public shell::CPellumApp {
  public:
    std::string picture;
    bool quitWhenShown = false;
    bool InitInstance() override {
        if (!shell::CPellumApp::InitInstance()) return false;
        if (!picture.empty() && MainFrame()) {
            ui::test::PumpUntilIdle();
            ui::test::SavePng(ui::test::RenderWindow(MainFrame()->GetSafeHwnd()), picture);
        }
        if (quitWhenShown && MainFrame()) {
            ui::test::PumpUntilIdle();
            std::fflush(nullptr);
            ::_exit(0);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    PictureApp app;
    if (argc >= 3 && std::string(argv[1]) == "--test-picture") {
        app.picture = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 2 && std::string(argv[1]) == "--test-quit-when-shown") {
        app.quitWhenShown = true;
        args.erase(args.begin() + 1);
    }
    base::SetCommandLine(static_cast<int>(args.size()), args.data());
    shell::SetShellParts(std::make_unique<FrameShellParts>());
    return ui::RunWinApp(&app, static_cast<int>(args.size()), args.data());
}
