/*
 * Starts the trade program and can also drive it through a scripted run. The start loads the
 * settings, checks that the program folder can be written and then keeps the main window open as a
 * modal dialog, whose end is the end of the program. The script is a chain of waits and actions,
 * run while the program handles its messages: it logs in, reads the main window, locks and unlocks
 * the screen, queries orders, prints a statement and quits. Progress goes to standard output in
 * short lines, flushed at once so that a reader of a pipe sees them in time.
 */
#include "trading/shell/trade_app.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/clock.h"
#include "base/path.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/input_script.h"
#include "trading/shell/login_dialog.h"
#include "trading/shell/main_dialog.h"
#include "ui/common_dialogs.h"
#include "ui/copydata.h"
#include "ui/ctl_listview.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"

namespace trading::shell {

namespace {

// Both are empty unless set, and are read once: the hook at the beginning of InitInstance, the
// order steps while the script is put together. Setting them later has no effect.
std::function<void()> g_startHook;
EndToEndSteps g_orderSteps;

// Anything but Yes counts as a refusal.
bool AskGoOnWithoutRights() {
    return ui::MessageBox(
               0, "你当前不是用管理员账户登陆系统，不能修改相关的配置，继续登陆有风险！是否继续？",
               "警告", ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES;
}

}  // namespace

void SetStartHook(std::function<void()> hook) { g_startHook = std::move(hook); }
void SetEndToEndOrderSteps(EndToEndSteps steps) { g_orderSteps = std::move(steps); }

// Keep the order: the program folder goes in first, the paths are set up from there, and the path
// of the tips file is asked for only afterwards.
bool CZQTradeFormApp::LoadSettings() {
    CAppSettings& settings = AppSettings();
    settings.SetAppDir(base::ProgramFolder());
    settings.InitPaths();
    settings.LoadConfigFlags();
    CurrentSession().riskDegrees().Load(settings.GetTipsIni());
    settings.LoadProxySettings();
    return true;
}

bool CZQTradeFormApp::InitInstance() {
    // The host of the docked mode speaks to us over the suite's channel.
    ui::StartCopyDataChannel();
    // Runs ahead of LoadSettings, so a hook can still prepare what the settings will read.
    if (g_startHook) g_startHook();
    LoadSettings();
    helpFile_ = AppSettings().GetHelpFile();
    // The callback puts the question to the user. A false result ends the start before a main
    // window exists.
    if (!AppSettings().CheckProgramDirWritable(AppSettings().GetAppDir() + "testCreate.ini",
                                               &AskGoOnWithoutRights))
        return false;
    CMainDlg dlg;
    // The dialog lives on this stack frame, so the pointer is only good while DoModal runs and is
    // cleared right after.
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // DoModal has already run a message loop until the window closed. Returning false keeps the
    // framework from starting another one.
    return false;
}

namespace {

// The shown top-level window of this process with the caption, or 0.
ui::HWND ShownWindowTitled(const std::string& caption) {
    // The caption must match in full, and hidden windows do not count. That makes a result of 0
    // usable as a sign that a window has closed.
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == caption) return h;
    return 0;
}

// The same with a control of that id (windows that share a caption).
ui::HWND ShownWindowWith(const std::string& caption, int control) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == caption && ui::GetDlgItem(h, control))
            return h;
    return 0;
}

int GridRows(ui::HWND dialog) {
    // A missing dialog or grid counts as 0 rows, so a wait for more than 0 simply goes on.
    const ui::HWND grid = dialog ? ui::GetDlgItem(dialog, 1045) : 0;
    return grid ? int(ui::SendMessage(grid, ui::LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// The grid's columns, from its shipped column set.
int GridColumns(ui::HWND dialog) {
    const ui::HWND grid = dialog ? ui::GetDlgItem(dialog, 1045) : 0;
    const ui::HWND header = grid ? ui::HWND(ui::SendMessage(grid, ui::LVM_GETHEADER, 0, 0)) : 0;
    return header ? int(ui::SendMessage(header, ui::HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// The processor time (user and system) the process has used, in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are added up separately. User time of 1 s 700000 us and system time
    // of 0 s 600000 us give 1 + 1.3 = 2.3, with no carry needed.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// With SUITE_KORVANE_IDLE_MS set (the idle benchmark), the logged-in program is left alone that
// many milliseconds and the share of one core it used meanwhile is printed as "idle-cpu".
void AddIdleStage(InputScript& script) {
    const char* text = std::getenv("SUITE_KORVANE_IDLE_MS");
    // An unset variable, text that is not a number, zero and negative values all add no stage.
    const long idleMs = text ? std::atol(text) : 0;
    if (idleMs <= 0) return;
    // Static because the steps run long after this function has returned.
    static uint64_t idleStart = 0;
    static double cpuStart = 0;
    script.Then([] {
              idleStart = base::TickCount64();
              cpuStart = ProcessCpuSeconds();
          })
        .Pause(ui::UINT(idleMs))
        .Then([] {
            // Divides by the time that really passed, not by the length asked for. 0.3 processor
            // seconds over 10 seconds print as 3.00, and a program busy on two cores can exceed
            // 100.
            const double wall = double(base::TickCount64() - idleStart) / 1000.0;
            std::printf("idle-cpu %.2f\n", wall > 0 ? 100.0 * (ProcessCpuSeconds() - cpuStart) / wall : 0.0);
            std::fflush(stdout);
        });
}

}  // namespace

// Only puts the chain together; the steps run later. The lambdas therefore copy the strings they
// need, since the references passed in may be gone by then, and the two time stamps are static.
void StartEndToEndScript(const std::string& user, const std::string& password,
                         const std::string& pictureDir) {
    // Each stage with the milliseconds since the program started, or since the login was asked.
    static const uint64_t started = base::TickCount64();
    static uint64_t loginAsked = 0;
    auto say = [](const char* line) {
        // The main window is timed from the login request, so the time spent in the login dialog
        // is left out. The other stages count from the first call of this function.
        const uint64_t now = base::TickCount64();
        const uint64_t since =
            std::string(line) == "main-window" ? now - loginAsked : now - started;
        std::printf("%s %llums\n", line, static_cast<unsigned long long>(since));
        std::fflush(stdout);
    };
    // Boxes are answered and reported: Yes to leaving, OK to everything else.
    ui::test::SetMessageBoxHook([say](const ui::test::MessageBoxCall& call) {
        std::printf("box: %s\n", call.text.c_str());
        std::fflush(stdout);
        (void)say;
        // The mask drops icon and other flag bits, so a Yes/No box with a warning icon is still
        // recognised.
        return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
    auto picture = [pictureDir](ui::HWND hwnd, const char* name) {
        // An empty folder name turns all pictures off.
        if (!pictureDir.empty())
            ui::test::SavePng(ui::test::RenderWindow(hwnd), pictureDir + "/" + name + ".png");
    };
    auto* script = new InputScript(20);  // lives as long as the program
    // Active() is tested first because there may be no login dialog yet.
    script->WaitFor([] { return CLoginDlg::Active() && CLoginDlg::Active()->IsWindowVisible(); })
        .Then([say, picture] {
            say("login-dialog");
            picture(CLoginDlg::Active()->m_hWnd, "login_dialog");
        })
        .Then([user, password] {
            CLoginDlg* login = CLoginDlg::Active();
            login->SetDlgItemText(kUserEdit, user);
            login->SetDlgItemText(kPasswordEdit, password);
            // Ctrl+A in the password field selects what it holds, as in every edit.
            ui::Window* field = login->GetDlgItem(kPasswordEdit);
            field->SetFocus();
            ui::test::KeyDown(ui::VK_CONTROL);
            ui::test::KeyPress('A');
            ui::test::KeyUp(ui::VK_CONTROL);
        })
        .Then([] {
            CLoginDlg* login = CLoginDlg::Active();
            ui::Window* field = login->GetDlgItem(kPasswordEdit);
            // EM_GETSEL packs the start into the low word and the end into the high word. A
            // password of six characters, fully selected, prints as "0-6 of 6".
            const ui::LRESULT sel = field->SendMessage(ui::EM_GETSEL, 0, 0);
            std::printf("password-selection %d-%d of %d\n", int(ui::LOWORD(sel)),
                        int(ui::HIWORD(sel)), int(field->GetWindowText().size()));
            std::fflush(stdout);
            // The code is taken from the dialog itself, so the login passes its code check without
            // anyone typing it.
            login->SetDlgItemText(kCodeEdit, login->ShownCode());
            loginAsked = base::TickCount64();
            // Posted, so this step returns before the login starts, with its time stamp taken just
            // before.
            login->PostMessage(ui::WM_COMMAND, kLoginButton, 0);
        })
        .WaitFor([] { return CMainDlg::Active() && CMainDlg::Active()->IsWindowVisible(); })
        .Then([say] { say("main-window"); })
        // The customer's name comes with the whole-account query the session sends after the
        // login (docked, the strip is not shown).
        .WaitFor([] {
            const CCustomInfoEx* cells = CMainDlg::Active()->AccountStrip();
            // Without a visible strip there is nothing to wait for. Otherwise the wait lasts until
            // the first cell has a value.
            return !cells || !cells->IsWindowVisible() ||
                   (!cells->Cells().empty() && !cells->Cells()[0].value.empty());
        })
        .Then([picture] {
            picture(CMainDlg::Active()->m_hWnd, "main_window");
            // What the customer reads in the status bar and the account strip.
            std::string status = "status:";
            if (const CHJStatusBar* bar = CMainDlg::Active()->StatusBar())
                for (const StatusPane& pane : bar->Panes()) status += " [" + pane.text + "]";
            std::string strip = "strip:";
            if (const CCustomInfoEx* cells = CMainDlg::Active()->AccountStrip();
                cells && cells->IsWindowVisible())
                for (const StripCell& cell : cells->Cells())
                    strip += " [" + cell.title + " " + cell.value + "]";
            std::printf("%s\n%s\n", status.c_str(), strip.c_str());
            std::fflush(stdout);
        });
    // Comes after the main window has been reported and before other steps, so the idle time is
    // measured on a logged-in program that nothing is driving.
    AddIdleStage(*script);
    // Extra order steps go in here, between the idle stage and the screen lock. They receive the
    // script to extend, a function that prints a line and the one that takes pictures.
    if (g_orderSteps)
        g_orderSteps(
            *script,
            [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            picture);
    script->Then([] { CMainDlg::Active()->PostMessage(ui::WM_COMMAND, kCmdLockScreen, 0); })
        .WaitFor([] { return CMainDlg::Active()->LockWindow() != nullptr; })
        .Then([say, password, picture] {
            say("locked");
            CUnlock* lock = CMainDlg::Active()->LockWindow();
            picture(lock->m_hWnd, "screen_lock");
            // The lock is opened with the login password.
            lock->SetDlgItemText(kLockPassword, password);
            lock->PostMessage(ui::WM_COMMAND, ui::IDOK, 0);
        })
        .WaitFor([] { return CMainDlg::Active()->LockWindow() == nullptr; })
        .Then([say] {
            say("unlocked");
            // Today's orders from the query menu.
            CMainDlg::Active()->PostMessage(ui::WM_COMMAND, 1095, 0);
        })
        .WaitFor([] { return ShownWindowTitled("当日委托/申报查询") != 0; })
        .Then([] { ui::PostMessage(ShownWindowTitled("当日委托/申报查询"), ui::WM_COMMAND, 1089, 0); })
        .WaitFor([] { return GridRows(ShownWindowTitled("当日委托/申报查询")) > 0; })
        .Then([picture] {
            const ui::HWND form = ShownWindowTitled("当日委托/申报查询");
            // The number of entries in this combo box is reported as the number of pages.
            const ui::HWND pages = ui::GetDlgItem(form, 1141);
            std::printf("query-rows %d pages %d columns %d\n", GridRows(form),
                        int(ui::SendMessage(pages, ui::CB_GETCOUNT, 0, 0)), GridColumns(form));
            std::fflush(stdout);
            picture(form, "query_today");
            ui::PostMessage(form, ui::WM_COMMAND, ui::IDCANCEL, 0);
        })
        .WaitFor([] { return ShownWindowTitled("当日委托/申报查询") == 0; })
        .Then([pictureDir] {
            // The daily statement, printed from its preview into a PDF file.
            ui::PageSetup setup = ui::GetPageSetup();
            // The output file has to be set before the preview prints. Without a picture folder
            // the PDF goes to the program folder.
            setup.outputFile =
                (pictureDir.empty() ? base::ProgramFolderNative() : pictureDir) + "/statement.pdf";
            ui::SetPageSetup(setup);
            // Accepts the common dialogs at once, as no one is there to confirm the print dialog.
            ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall&) { return true; });
            CMainDlg::Active()->PostMessage(ui::WM_COMMAND, 1106, 0);
        })
        .WaitFor([] { return ShownWindowWith("日结单查询", 1049) != 0; })
        .Then([] { ui::PostMessage(ShownWindowWith("日结单查询", 1049), ui::WM_COMMAND, 1089, 0); })
        .WaitFor([] { return ShownWindowWith("日结单查询", 1039) != 0; })
        .Then([picture] {
            const ui::HWND statement = ShownWindowWith("日结单查询", 1039);
            picture(statement, "statement");
            ui::PostMessage(statement, ui::WM_COMMAND, 1000, 0);
        })
        .WaitFor([] { return ShownWindowTitled("打印预览") != 0; })
        .Then([picture] {
            const ui::HWND frame = ShownWindowTitled("打印预览");
            picture(frame, "statement_preview");
            // Sent and not posted, so the print command has been handled before the next line
            // reports it and before the preview is told to close.
            ui::SendMessage(frame, ui::WM_COMMAND, ui::AFX_ID_PREVIEW_PRINT, 0);
            std::printf("statement-printed\n");
            std::fflush(stdout);
            ui::PostMessage(frame, ui::WM_COMMAND, ui::AFX_ID_PREVIEW_CLOSE, 0);
        })
        .WaitFor([] { return ShownWindowTitled("打印预览") == 0 && CMainDlg::Active()->IsWindowVisible(); })
        // Closing the statement closes its query dialog too.
        .Then([] { ui::PostMessage(ShownWindowWith("日结单查询", 1039), ui::WM_COMMAND, ui::IDCANCEL, 0); })
        .WaitFor([] { return ShownWindowTitled("日结单查询") == 0; })
        .Then([] { CMainDlg::Active()->PostMessage(ui::WM_COMMAND, kCmdQuit, 0); });
    // No step runs before this call, so the whole chain has to be in place by now.
    script->Start();
}

}  // namespace trading::shell
