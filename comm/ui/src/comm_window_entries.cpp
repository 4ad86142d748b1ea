// The library's windows as the option flags of the exports reach them.
#include "comm/communication.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/comm_status_window.h"
#include "comm/ui/dial_up_dialogs.h"
#include "comm/ui/login_page.h"
#include "comm/ui/server_tests.h"

// Gives the communication singleton a set of callbacks through which it can open and close the
// library's windows. Each lambda adapts a window function to the expected signature: the sheet's
// boolean becomes 1 or 0, and dial-up is tied to the platform's service. The finished set is moved
// in, so nothing may use it here afterwards.
void InstallCommWindows() {
    CommWindowEntries entries;
    entries.settingsSheet = [](tagConnectParam* param, const std::string& title, bool notify) {
        return ShowCommSettingsSheet(param, title, notify, true) ? 1 : 0;
    };
    entries.loginPage = [](tagConnectParam* param) { return ShowLoginPage(param); };
    entries.serverTest = [] { StartServerTest(nullptr); };
    entries.openStatus = [](TavHandle session, int* testSwitch) {
        ShowCommStatusWindow(session, testSwitch);
    };
    entries.closeStatus = [] { CloseCommStatusWindow(); };
    entries.dialUp = [](const std::string& entry, bool systemDefault) {
        return BringUpDialUp(entry, systemDefault, PlatformDialUpService());
    };
    CQXCommunication::Instance().SetWindowEntries(std::move(entries));
}
