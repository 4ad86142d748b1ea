// The connection setting page of the settings sheet: browser settings, dial-up, proxy and
// reconnection switches of the site record. Every click changes the record at once; the sheet
// writes it when it closes.
#include <base/environment.h>
#include <base/profile.h>
#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/ddx.h>
#include <ui/message_map.h>

#include <cstring>

#include "comm/ui/comm_settings.h"
#include "comm/ui/proxy_settings.h"
#include "common/app_directory.h"
#include "common/config_store.h"

using namespace ui;

namespace {

bool Ticked(HWND dlg, int id) { return ui::IsDlgButtonChecked(dlg, id) != 0; }

// An id without a control on the page is ignored.
void Enable(Window* page, int id, bool on) {
    if (Window* w = page->GetDlgItem(id)) w->EnableWindow(on);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPropertyPageSetting, PropertyPage)
ON_CONTROL(BN_CLICKED, kIdUseBrowser, OnUseBrowserSettings)
ON_CONTROL(BN_CLICKED, kIdUseDialUp, OnUseDialUp)
ON_CONTROL(BN_CLICKED, kIdUseProxy, OnUseProxy)
ON_CONTROL(BN_CLICKED, kIdProxyList, OnProxyList)
ON_CONTROL(BN_CLICKED, kIdAutoReconnect, OnAutoReconnect)
ON_CONTROL(BN_CLICKED, kIdReconnectFastest, OnReconnectFastest)
END_MESSAGE_MAP()

CPropertyPageSetting::CPropertyPageSetting() : PropertyPage(kTemplateSettingPage) {}

// Copies the site record into the controls. The order matters: OnUseBrowserSettings can tick
// dial-up and proxy from the system settings, and the later CheckDlgButton calls put the record's
// own values back.
bool CPropertyPageSetting::OnInitDialog() {
    PropertyPage::OnInitDialog();
    dialEntries.SubclassDlgItem(kIdDialEntry, this);
    const SitePublicInfo& site = CommSite();
    CheckDlgButton(kIdUseBrowser, site.useBrowserSettings ? 1 : 0);
    // Setting a tick from code sends no click, so the handler is called directly. It reads the
    // tick, which therefore has to be set first.
    OnUseBrowserSettings();
    CheckDlgButton(kIdUseDialUp, site.useDialUp ? 1 : 0);
    Enable(this, kIdDialEntry, site.useDialUp != 0);
    // The dial-up entries of the system, when a remote-access service is bound.
    const std::string stored =
        base::TrimText(std::string(site.dialEntry, strnlen(site.dialEntry, sizeof site.dialEntry)));
    // The stored name is read with a length bound, so a field filled to its end is not overrun.
    const std::vector<std::string> entries = EnumDialUpEntries();
    // -1 means there is nothing to select. Otherwise the first entry is the fallback when the
    // stored name is not in the list: with entries A and B and stored name "b ", index 1 is
    // chosen, with stored name C index 0.
    int select = entries.empty() ? -1 : 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        dialEntries.AddString(entries[i].c_str());
        if (base::CompareNoCase(base::TrimText(entries[i]), stored) == 0) select = int(i);
    }
    if (select >= 0) dialEntries.SetCurSel(select);
    CheckDlgButton(kIdUseProxy, site.useProxy ? 1 : 0);
    // OnUseBrowserSettings ran before the proxy tick was set and may have left the button
    // disabled, so it is enabled here.
    if (site.useProxy) Enable(this, kIdProxyList, true);
    CheckDlgButton(kIdAutoReconnect, site.autoReconnect ? 1 : 0);
    CheckDlgButton(kIdReconnectFastest, site.reconnectFastest ? 1 : 0);
    Enable(this, kIdReconnectFastest, site.autoReconnect != 0);
    return true;
}

// Works in the saving direction only, as OnInitDialog does the loading. Without a selection the
// stored dial-up entry is kept.
void CPropertyPageSetting::DoDataExchange(DataExchange* pDX) {
    PropertyPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) return;
    SitePublicInfo& site = CommSite();
    const int sel = dialEntries.m_hWnd ? dialEntries.GetCurSel() : -1;
    if (sel >= 0) {
        const std::string entry = dialEntries.GetLBText(sel);
        // Cleared first so that a shorter name leaves no tail of the old one. At most 127 bytes
        // are copied.
        std::memset(site.dialEntry, 0, sizeof site.dialEntry);
        std::memcpy(site.dialEntry, entry.data(), std::min<std::size_t>(entry.size(), 127));
    }
    // The ticks are read again because OnUseBrowserSettings can set them from code, without
    // running the click handlers that update the record.
    site.useDialUp = Ticked(m_hWnd, kIdUseDialUp) ? 1 : 0;
    site.useProxy = Ticked(m_hWnd, kIdUseProxy) ? 1 : 0;
}

// With browser settings on, the dial-up and proxy choices follow the system and their controls are
// locked. With them off, the entry list and the proxy button open again according to their own
// ticks. System settings can add a tick here but do not remove one.
void CPropertyPageSetting::OnUseBrowserSettings() {
    SitePublicInfo& site = CommSite();
    const bool browser = Ticked(m_hWnd, kIdUseBrowser);
    site.useBrowserSettings = browser ? 1 : 0;
    Enable(this, kIdUseDialUp, !browser);
    Enable(this, kIdUseProxy, !browser);
    if (browser) {
        int noNet = 0;
        std::string entry;
        if (ReadAutodialEntry(&noNet, &entry)) {
            CheckDlgButton(kIdUseDialUp, 1);
            if (dialEntries.m_hWnd) dialEntries.SelectString(-1, entry.c_str());
        }
        Enable(this, kIdDialEntry, false);
        ProxyParam proxy{};
        // Just the success of the read counts; the proxy values themselves are not used.
        if (ReadSystemProxy(&proxy, base::kSystemProxyAny)) CheckDlgButton(kIdUseProxy, 1);
        Enable(this, kIdProxyList, false);
    } else {
        Enable(this, kIdProxyList, Ticked(m_hWnd, kIdUseProxy));
        Enable(this, kIdDialEntry, Ticked(m_hWnd, kIdUseDialUp));
    }
}

void CPropertyPageSetting::OnUseDialUp() {
    const bool on = Ticked(m_hWnd, kIdUseDialUp);
    CommSite().useDialUp = on ? 1 : 0;
    Enable(this, kIdDialEntry, on);
}

// Besides the record, this stores the proxy switch at once through WriteProxySwitch, unlike the
// dial-up and reconnection handlers.
void CPropertyPageSetting::OnUseProxy() {
    const bool on = Ticked(m_hWnd, kIdUseProxy);
    CommSite().useProxy = on ? 1 : 0;
    WriteProxySwitch(on);
    Enable(this, kIdProxyList, on);
}

void CPropertyPageSetting::OnProxyList() { RunProxyListDialog(this); }

// Switching this off merely disables the dependent box; its tick and the reconnectFastest value
// stay for the next time.
void CPropertyPageSetting::OnAutoReconnect() {
    const bool on = Ticked(m_hWnd, kIdAutoReconnect);
    CommSite().autoReconnect = on ? 1 : 0;
    Enable(this, kIdReconnectFastest, on);
}

void CPropertyPageSetting::OnReconnectFastest() {
    CommSite().reconnectFastest = Ticked(m_hWnd, kIdReconnectFastest) ? 1 : 0;
}
