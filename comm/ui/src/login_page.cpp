// The login dialog: picks a configured server of the data server type and fills the caller's
// connection block with it.
#include "comm/ui/login_page.h"

#include <base/profile.h>
#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/ddx.h>
#include <ui/dc.h>
#include <ui/messages.h>
#include <ui/message_box.h>
#include <ui/message_map.h>
#include <ui/resources.h>

#include <cstring>
#include <vector>

#include "comm/ui/comm_settings.h"
#include "comm/ui/server_tests.h"
#include "common/app_directory.h"
#include "common/config_store.h"

using namespace ui;

namespace {

constexpr const char* kStyleSection = "页面风格";
constexpr const char* kCurrentStyleKey = "当前风格";
constexpr int kMaxLoginChars = 63;

// The file name is appended directly, so the directory has to end with its separator.
std::string WindowStyleFile() { return GetAppSubDirectory(kSubDirSetting) + "WindowStyle.ini"; }

// The server name of a list entry: the server test writes "name(address)".
std::string EntryServerName(const std::string& entry) {
    // The last parenthesis is taken, so a name with its own pair survives: "Main(2)(host)" gives
    // "Main(2)".
    const std::size_t open = entry.rfind('(');
    return open == std::string::npos ? entry : entry.substr(0, open);
}

// The select-the-site-automatically byte of a type.
uint8_t AutoSelectByte(const SitePublicInfo& site, int type) {
    if (type == kServerTrading) return site.autoSelectTrading;
    // The trading type has a byte of its own; the others are found through their slot. A type
    // without a slot counts as not automatic.
    const int slot = SiteTypeSlot(type);
    return slot >= 0 ? site.autoSelectSite[slot] : 0;
}

// The bytes of mainLogin are added up, which gives the type when just one of them is set and holds
// its type number: 0, 2, 0 gives 2. If all are zero, the quote server is taken.
int DataServerType(const SitePublicInfo& site) {
    int sum = 0;
    for (uint8_t b : site.mainLogin) sum += b;
    return sum == 0 ? int(kServerQuote) : sum;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPropertyPageLogin, CTavBaseDialog)
ON_CONTROL(BN_CLICKED, kIdAutoLogin, OnAutoLogin)
ON_CONTROL(CBN_SELCHANGE, kIdLoginServer, OnServerChanged)
ON_CONTROL(BN_CLICKED, kIdLoginSettings, OnSettings)
ON_CONTROL(BN_CLICKED, kIdLoginServerTest, OnServerTest)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPropertyPageLogin::CPropertyPageLogin(UINT templateId) : CTavBaseDialog(templateId) {}

// User and password have no members here: they pass straight between the controls and the shared
// site record. UpdateData(false) thus replaces typed text with the stored values, and
// UpdateData(true) changes the record itself, though not yet the file.
void CPropertyPageLogin::DoDataExchange(DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    SitePublicInfo& site = CommSite();
    std::string user = RecordText(site.commonUser, sizeof site.commonUser);
    std::string password = RecordText(site.commonPassword, sizeof site.commonPassword);
    DDX_Text(pDX, kIdLoginUser, user);
    DDV_MaxChars(pDX, user, kMaxLoginChars);
    DDX_Text(pDX, kIdLoginPassword, password);
    DDV_MaxChars(pDX, password, kMaxLoginChars);
    if (pDX->m_bSaveAndValidate) {
        SetRecordText(site.commonUser, sizeof site.commonUser, user);
        SetRecordText(site.commonPassword, sizeof site.commonPassword, password);
    }
}

bool CPropertyPageLogin::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    const SitePublicInfo& site = CommSite();
    // Must come before FillServerList, which filters the servers and words the label by this type.
    dataType_ = DataServerType(site);
    if (site.reconnectFastest && AutoSpeedTestAllowed() && !AutoSpeedTestRunning()) {
        // The flag is cleared before the start, so reopening the dialog does not start the test
        // again while it stays cleared.
        AutoSpeedTestAllowed() = false;
        StartAutoSpeedTest(this);
    }
    FillServerList();

    // Page styles of WindowStyle.ini: every section but the one naming the current style.
    ComboBox styles;
    // The style list is optional: without the control the handle is 0 and the block is skipped.
    if (styles.Attach(GetDlgItem(kIdPageStyle) ? GetDlgItem(kIdPageStyle)->m_hWnd : 0)) {
        std::vector<std::string> sections;
        ReadConfigKeys(nullptr, &sections, WindowStyleFile());
        std::string current;
        ReadConfigString(kStyleSection, kCurrentStyleKey, &current, WindowStyleFile());
        int select = -1;
        for (const std::string& name : sections) {
            if (name == kStyleSection) continue;
            const int at = styles.AddString(name.c_str());
            // The first section that matches the stored style, ignoring case, is selected. If none
            // matches, the first entry of the list is.
            if (select < 0 && base::CompareNoCase(name, current) == 0) select = at;
        }
        if (styles.GetCount() > 0) styles.SetCurSel(select < 0 ? 0 : select);
        // The wrapper only borrows the control, so it lets go of it before it is destroyed.
        styles.Detach();
    }
    CheckDlgButton(kIdAutoLogin, site.autoLogin ? 1 : 0);
    if (dataType_ >= 1 && dataType_ <= 5) {
        const uint8_t autoSelect = AutoSelectByte(site, dataType_);
        if (autoSelect != 255) {
            // With 0 the user picks a server, so the list is enabled; 1 to 254 disable it. 255
            // leaves the control as it is, although CheckAndFillParam counts every non-zero byte
            // as automatic.
            if (Window* list = GetDlgItem(kIdLoginServer)) list->EnableWindow(autoSelect == 0);
        }
    }
    return true;
}

// Rebuilds the list from the profile file, at opening and again after the settings sheet, and
// selects the server stored as current for the type.
void CPropertyPageLogin::FillServerList() {
    UpdateData(false);
    Window* w = GetDlgItem(kIdLoginServer);
    if (!w) return;
    ComboBox list;
    list.Attach(w->m_hWnd);
    list.ResetContent();
    const SitePublicInfo& site = CommSite();
    const char* field = CurrentServerField(&site, dataType_);
    const std::string current = field ? RecordText(field, 128) : std::string();
    std::vector<std::string> sections;
    ReadConfigKeys(nullptr, &sections, CommProfilePath());
    CQXConfigBase store(CommProfilePath());
    for (const std::string& section : sections) {
        tagConnectParam record{};
        // Passes over the sections that cannot be read as a server of the wanted type.
        if (!store.ReadServerParam(section.c_str(), &record, dataType_)) continue;
        const std::string stored = RecordText(record.serverName, 128);
        const int at = list.AddString(ServerDisplayName(stored).c_str());
        // The stored name is compared, not the display name shown in the list. If nothing matches,
        // no entry is selected and CheckAndFillParam later asks for one.
        if (base::CompareNoCase(stored, current) == 0) list.SetCurSel(at);
    }
    list.Detach();
    const std::string word(ServerTypeWord(dataType_));
    SetDlgItemText(kIdSiteLabel,
                   (dataType_ >= 1 && dataType_ <= 5 ? word : std::string()) + "站点：");
    // Selecting an entry from code sends no CBN_SELCHANGE, so the handler is called by hand.
    OnServerChanged();
}

std::string CPropertyPageLogin::SelectedServerName() const {
    Window* w = GetDlgItem(kIdLoginServer);
    if (!w) return {};
    const int sel = int(w->SendMessage(CB_GETCURSEL));
    if (sel < 0) return {};
    ComboBox list;
    list.Attach(w->m_hWnd);
    const std::string text = list.GetLBText(sel);
    list.Detach();
    // The address that the server test may have added is cut off, because the name is used to
    // build the section name.
    return EntryServerName(text);
}

void CPropertyPageLogin::OnServerChanged() {
    Window* w = GetDlgItem(kIdLoginServer);
    if (!w || w->SendMessage(CB_GETCURSEL) < 0) return;
    const std::string name = SelectedServerName();
    CQXConfigBase store(CommProfilePath());
    tagConnectParam record{};
    // The section name already carries the type, so the read accepts any. Only a server that can
    // be read becomes the current one; after that the user and password controls are loaded from
    // the record again.
    if (store.ReadServerParam(MakeServerSectionName(dataType_, name).c_str(), &record,
                              kServerAnyType)) {
        StoreCurrentServer(name, dataType_);
        UpdateData(false);
    }
}

void CPropertyPageLogin::OnAutoLogin() {
    SitePublicInfo& site = CommSite();
    // The stored byte is flipped without asking the control. The two agree because OnInitDialog
    // and OnSettings set the box from this byte.
    site.autoLogin = site.autoLogin ? 0 : 1;
    WriteCommSite();
}

void CPropertyPageLogin::OnSettings() {
    if (ShowCommSettingsSheet(param, "", true, true)) {
        FillServerList();
        CheckDlgButton(kIdAutoLogin, CommSite().autoLogin ? 1 : 0);
    }
}

void CPropertyPageLogin::OnServerTest() { StartServerTest(this); }

// Fills the caller's block from the selected server and returns false, after a message, if there
// is no usable one. Without a block there is nothing to fill, which counts as success.
bool CPropertyPageLogin::CheckAndFillParam() {
    if (param == nullptr) return true;
    Window* w = GetDlgItem(kIdLoginServer);
    if (!w || w->SendMessage(CB_GETCURSEL) < 0) {
        // Tells an empty list, where a server must be added first, from a list in which nothing is
        // selected.
        if (!w || w->SendMessage(CB_GETCOUNT) == 0) {
            MessageBox(m_hWnd, "必须添加一个地址！", "", MB_OK);
        } else {
            MessageBox(m_hWnd, "必须选择一个地址！", "", MB_OK);
            w->SetFocus();
        }
        return false;
    }
    const std::string name = SelectedServerName();
    CQXConfigBase store(CommProfilePath());
    tagConnectParam record{};
    if (!store.ReadServerParam(MakeServerSectionName(dataType_, name).c_str(), &record,
                               kServerAnyType)) {
        MessageBox(m_hWnd, "必须添加一个地址！", "", MB_OK);
        return false;
    }
    const SitePublicInfo& site = CommSite();
    if (AutoSelectByte(site, dataType_) != 0) {
        tagConnectParam random{};
        // In automatic mode a random server of the type replaces the selected one. If none can be
        // read, the selected one is used, which is why it was checked first.
        if (store.ReadRandomServer(&random, dataType_)) record = random;
    }
    CopyServerToParam(param, &record, &site);
    // The style is saved only here, after the server was accepted, so a cancelled dialog does not
    // change it.
    if (Window* styles = GetDlgItem(kIdPageStyle)) {
        const int sel = int(styles->SendMessage(CB_GETCURSEL));
        if (sel >= 0) {
            ComboBox list;
            list.Attach(styles->m_hWnd);
            const std::string style = list.GetLBText(sel);
            list.Detach();
            WriteConfigString(kStyleSection, kCurrentStyleKey, style.c_str(), WindowStyleFile());
        }
    }
    return true;
}

void CPropertyPageLogin::OnOK() {
    if (!UpdateData(true)) return;
    // A refused server keeps the dialog open, and a running speed test goes on.
    if (!CheckAndFillParam()) return;
    EndDialog(IDOK);
    if (AutoSpeedTestRunning()) EndAutoSpeedTest(true);
}

void CPropertyPageLogin::OnCancel() {
    EndDialog(IDCANCEL);
    if (AutoSpeedTestRunning()) EndAutoSpeedTest(false);
}

// The dialog's background and its controls are all that shows.
void CPropertyPageLogin::OnPaint() { PaintDC dc(m_hWnd); }

int ShowLoginPage(tagConnectParam* record) {
    RegisterCommWindowTemplates();
    ResourceScope resources(CommResourceModule());
    // The record is read afresh before the dialog shows or changes it.
    ReadCommSite();
    SitePublicInfo& site = CommSite();
    site.loginDialogInUse = 1;
    // Counts as a successful login, but the caller's block stays unfilled.
    if (site.skipLoginDialog) return 1;
    CPropertyPageLogin dlg;
    dlg.param = record;
    const int result = dlg.DoModal();
    // Written after a cancel too, so changes made to the site record while the dialog was open are
    // kept.
    WriteCommSite();
    return result == IDOK ? 1 : 0;
}
