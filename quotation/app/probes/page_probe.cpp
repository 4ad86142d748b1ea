/*
 * Makes a page through the real naming dialog and then lists the open pages. The dialog runs its
 * own message loop inside the command that opens it, so a second timer, set beforehand, fills it
 * in and presses OK from within that loop. Only then does the command return and the report get
 * written. With an empty name the dialog part is skipped.
 */
#include "page_probe.h"

#include <fstream>

#include "pages/new_page_dialog.h"
#include "pages/page_template.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E59;

struct Probe {
    ui::HWND main = 0;
    std::string name;
    std::string report;
};
Probe g_probe;

// Inside the dialog's modal loop: the name and its shortcut typed, a picture, OK.
void FillDialog(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    ui::HWND dialog = 0;
    // Finds the dialog by its shortcut field among the visible top-level windows. Until it is up
    // the function returns and the timer tries again.
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kNewPageShortcutId)) dialog = h;
    if (!dialog) return;
    // This timer belongs to no window, so it is stopped with handle 0 and the id passed in. It
    // stops before the pumping, so that the dialog is filled in once.
    ui::KillTimer(0, id);
    ui::SetWindowText(ui::GetDlgItem(dialog, kNewPageNameId), g_probe.name.c_str());
    ui::SetWindowText(ui::GetDlgItem(dialog, kNewPageShortcutId), "TEST");
    ui::SetWindowText(ui::GetDlgItem(dialog, kNewPageDescriptionId), "测试页面");
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(dialog), g_probe.report + ".dialog.png");
    ui::SendMessage(dialog, ui::WM_COMMAND, ui::IDOK, 0);
}

void WriteReport() {
    shell::CMainFrame* main = shell::GetMainFrame();
    std::ofstream out(g_probe.report);
    if (!main) return;
    ui::Window* active = main->MDIGetActive();
    // One line per page frame: document title, entry name and "active" or nothing, split by bars.
    // A missing document or entry leaves its part empty.
    for (ui::FrameWnd* page : main->m_pageList) {
        auto* frame = dynamic_cast<CChildFrame*>(page);
        if (!frame) continue;
        CQXDoc* doc = frame->GetPageDocument();
        const PageInfoItem* info = frame->GetPageInfo();
        out << "page " << (doc ? doc->GetTitle() : std::string()) << '|'
            << (info ? info->name : std::string()) << '|' << (page == active ? "active" : "") << '\n';
    }
    // The maximised page shows no caption of its own: the main frame's title names it, and its
    // menu is the main frame's bar.
    out << "title " << ui::GetWindowText(g_probe.main) << '\n';
    bool maximised = false;
    main->MDIGetActive(&maximised);
    out << "maximised " << (maximised ? 1 : 0) << '\n';
    if (ui::HMENU bar = ui::GetMenu(g_probe.main)) {
        out << "menu";
        for (int i = 0; i < ui::GetMenuItemCount(bar); ++i) {
            out << ' ' << ui::GetMenuString(bar, ui::UINT(i), ui::MF_BYPOSITION);
        }
        out << '\n';
    }
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + ".png");
    // Comes after the picture is saved, so a reader that finds this line can expect the picture
    // too.
    out << "done\n";
}

void RunProbe(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    // Makes the timer a single shot; the dialog's loop below would otherwise let it fire again.
    ui::KillTimer(hwnd, id);
    if (!g_probe.name.empty()) {
        // Must be set before the command, since SendMessage does not return while the dialog is
        // open.
        ui::SetTimer(0, 0, 50, &FillDialog);
        ui::SendMessage(hwnd, ui::WM_COMMAND, shell::kCmdNewPage, 0);
    }
    WriteReport();
}

}  // namespace

void StartPageProbe(ui::HWND mainFrame, const std::string& name, const std::string& report) {
    g_probe = Probe{mainFrame, name, report};
    // After the first pages and their first answers.
    ui::SetTimer(mainFrame, kProbeTimer, 1500, &RunProbe);
}
