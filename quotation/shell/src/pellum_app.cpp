#include "shell/pellum_app.h"

#include <unistd.h>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/comm_manager.h"
#include "common/run_log.h"
#include "qdata/process_manager.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/shell_parts.h"
#include "shell/trading_link.h"
#include "ui/copydata.h"

namespace shell {

const char* const kInstallRecordKey = "Software\\QxInfo\\ZazEdAdariz\\";

namespace {

constexpr const char* kModule = "Pellum";

void Report(int line, const std::string& text) { AppendErrorReport(kModule, __FILE__, line, text); }

}  // namespace

CPellumApp::CPellumApp() : ui::WinApp("Quotation") {}
CPellumApp::~CPellumApp() = default;

std::string CPellumApp::ProfilePath() { return GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini"; }

bool CPellumApp::TakeSingleCopy() {
    std::string error;
    auto result = m_lock.Acquire(kInstanceLockFile, &error);
    if (result == base::InstanceLock::Result::kHeldElsewhere) {
        // Another copy from this folder runs: the newer start wins, as users expect of a
        // program they start again.
        qdata::ProcessManager processes;
        if (processes.InitPSAPI()) {
            const std::string self = base::ModuleFileName();
            for (uint32_t pid = processes.FindProcess(self); pid != 0;
                 pid = processes.FindProcess(self)) {
                if (!base::EndProcess(int(pid))) break;
            }
        }
        result = m_lock.Acquire(kInstanceLockFile, &error);
    }
    if (result != base::InstanceLock::Result::kAcquired) {
        Report(__LINE__, "程序已在运行，无法取得运行锁: " + error);
        return false;
    }
    return true;
}

void CPellumApp::WriteInstallRecord() {
    const base::RegistryKey key(base::RegistryRoot::kLocalMachine, kInstallRecordKey);
    if (!key.Create()) return;
    key.SetString("FilePath", base::ProgramFolder());
    key.SetString("FileFullPath", base::ModuleFileName());
}

void CPellumApp::WriteWindowRecord() {
    if (!m_mainFrame) return;
    ui::PublishMainWindow(m_mainFrame->GetSafeHwnd(), base::ModuleFileName(),
                          m_mainFrame->GetTitle());
}

void CPellumApp::CopyReportTabsWhenMissing() {
    const std::string dir = base::ProgramFolder();
    const std::string user = dir + "ReportTabUsr.ini";
    const std::string shipped = dir + "ReportTab.ini";
    char names[8] = {};
    if (base::ReadProfileSectionNames(names, sizeof names, user) > 0) return;
    if (!base::PathExists(shipped)) return;
    if (!base::AtomicCopyFile(shipped, user)) Report(__LINE__, "ReportTabUsr.ini 无法写入");
}

bool CPellumApp::InitInstance() {
    ShellParts& parts = GetShellParts();
    // 1. Relative paths are the program folder's.
    if (::chdir(base::ProgramFolderNative().c_str()) != 0)
        Report(__LINE__, "无法进入程序目录 " + base::ProgramFolder());
    // 2. One copy per user and folder.
    if (!TakeSingleCopy()) return false;
    // 3. The registered messages, before any library can register one.
    if (!RegisterSuiteMessages()) Report(__LINE__, "注册消息的编号不连续");
    // 4. The application profile.
    m_pszProfileName = ProfilePath();
    SetProfile(base::MakeIniProfile(m_pszProfileName));
    ZephyStarIniPath() = m_pszProfileName;
    // 5. The display settings.
    CPublicData* display = GetPublicData();
    display->InitDefaultColorsAndFonts();
    display->LoadCurrentStyle();
    parts.ApplyStyleSchemes();
    // 6. No resource library and no ActiveX control on this system.
    // 7. The install record.
    WriteInstallRecord();
    // 8. The command line (kept by the window layer's start) and 9. the update check.
    parts.StartUpdateCheck();
    // 10. The formula library's binding (the library loads later, on first use).
    parts.CreateFormulaBinding();
    // 11. The communication settings: the site record (dialling is not available here).
    ProcessSiteInfo();
    // 12. The main frame and its chrome.
    RegisterFrameResources();
    m_mainFrame = std::make_unique<CMainFrame>();
    if (!m_mainFrame->Create()) {
        Report(__LINE__, "主窗口无法创建");
        m_mainFrame.reset();
        return false;
    }
    m_pMainWnd = m_mainFrame.get();
    CopyReportTabsWhenMissing();
    // 13. A trading client left running from an earlier session.
    EndRunningTradeClient(ReadTradeProgramSettings());
    // 14. The page templates; 15. the first pages.
    parts.RegisterPageTemplates(*this);
    WriteProfileString("System", "LastOpenDoc", nullptr);
    parts.OpenFirstPages(*this);
    // 16. Shown maximised; 17. published for the other programs.
    m_mainFrame->ShowWindow(ui::SW_SHOWMAXIMIZED);
    m_mainFrame->UpdateWindow();
    WriteWindowRecord();
    // 18. The tip of the day.
    parts.ShowTipOfTheDay(m_lpCmdLine);
    // 19. The trading client at once when the user asked for it, once the update check has
    // answered (a pending update holds it back).
    if (GetProfileString("TRADE", "立即启动", "") == "1") m_mainFrame->LaunchTradeClientAfterUpdateCheck();
    m_bUpdatePending = parts.IsUpdatePending();
    return true;
}

}  // namespace shell
