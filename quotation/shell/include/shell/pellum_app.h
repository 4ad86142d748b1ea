// The application object of the quotation client: its start-up order, the single running copy
// and the records it leaves in the registry.
#pragma once

#include <memory>
#include <string>

#include "base/process.h"
#include "ui/win_app.h"

namespace shell {

class CMainFrame;

class CPellumApp : public ui::WinApp {
    BASE_RUNTIME_CLASS_ABSTRACT(CPellumApp, ui::WinApp)
    CPellumApp();
    ~CPellumApp() override;

    bool InitInstance() override;

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // The update check found a newer version (the trading client then waits).
    bool m_bUpdatePending = false;

    // The lock file of the single running copy, in the program folder.
    static constexpr const char* kInstanceLockFile = "Quotation.lock";
    // The application profile.
    static std::string ProfilePath();

  private:
    bool TakeSingleCopy();
    void WriteInstallRecord();
    void WriteWindowRecord();
    void CopyReportTabsWhenMissing();

    base::InstanceLock m_lock;
    std::unique_ptr<CMainFrame> m_mainFrame;
};

// The registry key of the install record (local machine).
extern const char* const kInstallRecordKey;

}  // namespace shell
