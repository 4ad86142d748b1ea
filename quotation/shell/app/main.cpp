// Quotation, the quotation and chart client.
//   Quotation                         normal start
//   Quotation --test-picture FILE     test only: writes a picture of the main frame once it is
//                                     shown, and FILE.online.png once the quote server's login and
//                                     instrument tables are in; goes on running
//   Quotation --test-quit-when-shown  test only: ends as soon as the main frame has painted (the
//                                     start-up benchmark)
//   Quotation --test-wizard TEXT FILE test only: once on line types TEXT on the first page and
//                                     writes what the keyboard wizard listed and chose to FILE,
//                                     its picture to FILE.png; goes on running
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/process.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "frame/frame_parts.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/shell_parts.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "wizard_probe.h"

namespace {

constexpr std::uintptr_t kOnlinePictureTimer = 0x7E57;
std::string g_onlinePicture;

// Looks every 200 ms whether the quote connection is up and the tables have instruments.
void TakeOnlinePicture(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0) return;
    ui::KillTimer(hwnd, id);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(hwnd), g_onlinePicture);
}

// The main frame's picture after the start-up, for the end-to-end test to look at.
class PictureApp : public shell::CPellumApp {
  public:
    std::string picture;
    bool quitWhenShown = false;
    std::string wizardText;
    std::string wizardReport;
    bool InitInstance() override {
        if (!shell::CPellumApp::InitInstance()) return false;
        if (!wizardReport.empty() && MainFrame())
            StartWizardProbe(MainFrame()->GetSafeHwnd(), wizardText, wizardReport);
        if (!picture.empty() && MainFrame()) {
            ui::test::PumpUntilIdle();
            ui::test::SavePng(ui::test::RenderWindow(MainFrame()->GetSafeHwnd()), picture);
            g_onlinePicture = picture + ".online.png";
            ui::SetTimer(MainFrame()->GetSafeHwnd(), kOnlinePictureTimer, 200, &TakeOnlinePicture);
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
    } else if (argc >= 4 && std::string(argv[1]) == "--test-wizard") {
        app.wizardText = argv[2];
        app.wizardReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 2 && std::string(argv[1]) == "--test-quit-when-shown") {
        app.quitWhenShown = true;
        args.erase(args.begin() + 1);
    }
    base::SetCommandLine(static_cast<int>(args.size()), args.data());
    shell::SetShellParts(std::make_unique<FrameShellParts>());
    return ui::RunWinApp(&app, static_cast<int>(args.size()), args.data());
}
