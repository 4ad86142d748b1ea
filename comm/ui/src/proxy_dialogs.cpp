// The proxy setting dialog and the proxy list.
#include "comm/ui/proxy_dialogs.h"

#include <base/profile.h>
#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/ddx.h>
#include <ui/message_box.h>
#include <ui/message_map.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "comm/ui/comm_settings.h"
#include "comm/ui/proxy_settings.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/password_protection.h"
#include "common/ui/dialog_head.h"

using namespace ui;

namespace {

// Pairs each radio button with the type number stored in the records and in proxy.ini, so changing
// a number would give stored proxies another meaning. Type 4 has no button.
constexpr struct {
    int id;
    int type;
} kTypeButtons[] = {{kIdProxySocks4, 0}, {kIdProxySocks5, 2}, {kIdProxyHttpConnect, 1},
                    {kIdProxyHttpGet, 3}, {kIdProxySocks4A, 5}};
constexpr const char* kProxyCaption = "设置代理服务器";

// Only the first radio button carries WS_GROUP, which makes the five one group in which a single
// button is checked. ES_NUMBER limits the port to digits; its range is checked in OnOK.
DialogTemplate SettingTemplate() {
    DialogTemplate t =
        DialogHead(kTemplateProxySetting, kProxyCaption, kDialogStyle | DS_CENTER, 230, 130);
    t.items = {
        LText("代理名称:", IDC_STATIC, 10, 10, 44, 9), EditText(kIdProxyName, 58, 8, 160, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("服务器:", IDC_STATIC, 10, 28, 44, 9), EditText(kIdProxyAddress, 58, 26, 100, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("端口:", IDC_STATIC, 164, 28, 20, 9), EditText(kIdProxyPort, 186, 26, 32, 13, ES_NUMBER | WS_TABSTOP),
        LText("用户I&D:", IDC_STATIC, 10, 46, 44, 9), EditText(kIdProxyUser, 58, 44, 60, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("密码(&M):", IDC_STATIC, 122, 46, 34, 9), EditText(kIdProxyPassword, 158, 44, 60, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        GroupBox("类型", IDC_STATIC, 10, 62, 208, 40),
        AutoRadioButton("Socks4", kIdProxySocks4, 18, 74, 50, 10, WS_GROUP),
        AutoRadioButton("Socks5", kIdProxySocks5, 72, 74, 50, 10),
        AutoRadioButton("HTTP<Connect>", kIdProxyHttpConnect, 126, 74, 80, 10),
        AutoRadioButton("HTTP<Get>", kIdProxyHttpGet, 18, 88, 50, 10),
        AutoRadioButton("Socks4A", kIdProxySocks4A, 72, 88, 50, 10),
        DefPushButton("确定", IDOK, 112, 108, 50, 14), PushButton("取消", IDCANCEL, 168, 108, 50, 14),
    };
    return t;
}

// There is no cancel button, because the list's handlers write each change as it is made. The
// columns are added in OnInitDialog.
DialogTemplate ListTemplate() {
    DialogTemplate t =
        DialogHead(kTemplateProxyList, "代理服务器", kDialogStyle | DS_CENTER, 250, 150);
    t.items = {
        Control("", kIdProxyListView, WC_LISTVIEW,
                LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 236, 112),
        PushButton("设置为默认(&S)", kIdSetDefault, 7, 128, 62, 14),
        PushButton("增加(&A)", kIdAddServer, 74, 128, 40, 14),
        PushButton("修改(&M)", kIdModifyServer, 118, 128, 40, 14),
        PushButton("删除(&D)", kIdDeleteServer, 162, 128, 40, 14),
        DefPushButton("关闭", IDOK, 206, 128, 37, 14),
    };
    return t;
}

void RegisterProxyTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(CommResourceModule(), SettingTemplate());
        AddDialogTemplate(CommResourceModule(), ListTemplate());
    });
}

std::string ProxyIniFile() { return GetAppDirectory() + "proxy.ini"; }

// The proxy name of a section: without "代理" and the two characters after it.
std::string ProxyNameOfSection(const std::string& section) {
    // Lengths are counted in bytes of the literal. A section made of the word, two more bytes and
    // "Office" gives "Office". This undoes what CDlgProxySetting::OnOK puts before the name only
    // while kProxySectionPrefix is the word plus two bytes.
    const std::string word = "代理";
    if (section.rfind(word, 0) != 0) return section;
    return section.size() >= word.size() + 2 ? section.substr(word.size() + 2) : std::string();
}

}  // namespace

bool ReadProxyRecord(const std::string& name, StoredProxyRecord* record) {
    // Callers pass in every section name of the profile file; this test sorts out those that are
    // not proxies.
    if (name.rfind("代理", 0) != 0) return false;
    // Everything is read into a local record, so the caller's one is untouched when the method
    // fails.
    StoredProxyRecord r{};
    const std::string file = CommProfilePath();
    // The count must reach twice the record's size: a record of 300 bytes would need 600. A
    // missing or shorter value is refused and not taken as a partly filled record.
    if (GetPrivateProfileBinary(name, name, &r, sizeof r, file) < int(2 * sizeof r)) return false;
    // A field that is not marked as protected is taken as it is. On success the caller thus holds
    // the password in plain form, and WriteProxyRecord protects it again.
    if (IsProtectedPasswordField(r.password, sizeof r.password) &&
        !UnprotectPasswordField(r.password, sizeof r.password)) {
        return false;
    }
    *record = r;
    return true;
}

bool WriteProxyRecord(const std::string& name, const StoredProxyRecord& record) {
    // Works on a copy, because protecting changes the password field in place and the callers go
    // on using their plain record.
    StoredProxyRecord r = record;
    // The password is never stored in the clear.
    if (r.password[0] != '\0' && !ProtectPasswordField(r.password, sizeof r.password)) return false;
    // The name is both the section and the key, as ReadProxyRecord expects.
    return WritePrivateProfileBinary(name, name, &r, sizeof r, CommProfilePath()) != 0;
}

// --- CDlgProxySetting ---

BEGIN_MESSAGE_MAP(CDlgProxySetting, CTavBaseDialog)
ON_COMMAND_RANGE(kIdProxyHttpConnect, kIdProxySocks4A, OnType)
ON_COMMAND_RANGE(kIdProxySocks5, kIdProxySocks5, OnType)
END_MESSAGE_MAP()

CDlgProxySetting::CDlgProxySetting(Window* parent)
    : CTavBaseDialog(kTemplateProxySetting, parent) {
    RegisterProxyTemplates();
}

// The chosen type is kept from the clicks and is not read from the buttons in DoDataExchange. An
// id outside the table leaves it unchanged.
void CDlgProxySetting::OnType(UINT id) {
    for (const auto& b : kTypeButtons) {
        if (b.id == int(id)) type = b.type;
    }
}

bool CDlgProxySetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // The HTTP Get choice is hidden when a trading window is set and the market switch is on.
    const bool hideGet = CommSite().tradingWindow != 0 && MarketSwitch("交易", 0) != 0;
    if (hideGet) {
        if (Window* get = GetDlgItem(kIdProxyHttpGet)) get->ShowWindow(SW_HIDE);
    }
    int check = 0;
    for (const auto& b : kTypeButtons) {
        if (b.type == type) check = b.id;
    }
    // The Get button cannot be seen in this case, so Connect is marked in its place.
    if (hideGet && type == 3) check = kIdProxyHttpConnect;
    // A type without a button, such as 4, leaves all the buttons unmarked.
    if (check) CheckDlgButton(check, 1);
    // Kept so that OnOK can tell a new name from the entry's own.
    nameAtOpening = name;
    if (Window* edit = GetDlgItem(kIdProxyName)) GotoDlgCtrl(edit);
    // False keeps the focus that was just put on the name.
    return false;
}

void CDlgProxySetting::DoDataExchange(DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdProxyAddress, address);
    DDX_Text(pDX, kIdProxyUser, user);
    if (pDX->m_bSaveAndValidate) {
        // atoi gives 0 for an empty field, which OnOK then refuses as a missing port.
        port = std::atoi(GetDlgItemText(kIdProxyPort).c_str());
    } else {
        SetDlgItemText(kIdProxyPort, std::to_string(port));
    }
    DDX_Text(pDX, kIdProxyPassword, password);
    DDX_Text(pDX, kIdProxyName, name);
}

void CDlgProxySetting::OnOK() {
    if (!UpdateData(true)) return;
    // Only the first failed check is reported, in the order address, port, name, and the dialog
    // stays open. Valid ports are 1 to 65535.
    const char* refusal = nullptr;
    if (address.empty()) {
        refusal = "请输入代理服务器的IP地址!";
    } else if (port <= 0 || port > 65535) {
        refusal = "请输入代理服务器的端口号!";
    } else if (name.empty()) {
        refusal = "请输入代理服务器的代理名称!";
    }
    if (refusal) {
        MessageBox(m_hWnd, refusal, kProxyCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    sectionName = kProxySectionPrefix + name;
    // An unchanged name would clash with its own section, so the search is done only for a new
    // one. When a proxy is added with no name preset, nameAtOpening is empty and the search always
    // runs.
    if (base::CompareNoCase(name, nameAtOpening) != 0) {
        std::vector<std::string> sections;
        ReadConfigKeys(nullptr, &sections, CommProfilePath());
        for (const std::string& s : sections) {
            // Case is ignored because profile files do not distinguish section names by case.
            if (base::CompareNoCase(s, sectionName) == 0) {
                MessageBox(m_hWnd, "该名称已经存在!", "", MB_OK);
                if (Window* edit = GetDlgItem(kIdProxyName)) GotoDlgCtrl(edit);
                return;
            }
        }
    }
    // Nothing is stored here: the caller reads sectionName and the other members and writes the
    // record.
    EndDialog(IDOK);
}

// --- ZORDlgProxyList ---

BEGIN_MESSAGE_MAP(ZORDlgProxyList, CTavBaseDialog)
ON_CONTROL(BN_CLICKED, kIdAddServer, OnAdd)
ON_CONTROL(BN_CLICKED, kIdModifyServer, OnModify)
ON_CONTROL(BN_CLICKED, kIdDeleteServer, OnDelete)
ON_CONTROL(BN_CLICKED, kIdSetDefault, OnMakeDefault)
ON_NOTIFY(NM_DBLCLK, kIdProxyListView, OnListDblClk)
ON_NOTIFY(LVN_ITEMCHANGED, kIdProxyListView, OnListChanged)
ON_NOTIFY(NM_CLICK, kIdProxyListView, OnListChanged)
END_MESSAGE_MAP()

ZORDlgProxyList::ZORDlgProxyList(Window* parent) : CTavBaseDialog(kTemplateProxyList, parent) {
    RegisterProxyTemplates();
}

// Column 0 holds the full section name, and the other methods use it as the key to read, rewrite
// or delete the record. A negative position appends the row at the end. The new row has no image,
// so it is not marked as default.
int ZORDlgProxyList::AppendRow(const std::string& section, const StoredProxyRecord& r, int at) {
    const int row = list_.InsertItem(at < 0 ? list_.GetItemCount() : at, section.c_str(), -1);
    list_.SetItemText(row, 1, RecordText(r.address, sizeof r.address).c_str());
    list_.SetItemText(row, 2, std::to_string(r.port).c_str());
    list_.SetItemText(row, 3, RecordText(r.user, sizeof r.user).c_str());
    return row;
}

bool ZORDlgProxyList::IsDefaultRow(int row) const {
    // Image 0 is the only mark of the default row; OnMakeDefault gives all the others -1.
    return row >= 0 && list_.GetItemImage(row) == 0;
}

bool ZORDlgProxyList::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdProxyListView, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, "服务器名称", LVCFMT_LEFT, 128);
    list_.InsertColumn(1, "服务器地址", LVCFMT_LEFT, 104);
    list_.InsertColumn(2, "端口", LVCFMT_LEFT, 36);
    list_.InsertColumn(3, "登录用户", LVCFMT_LEFT, 62);
    images_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    list_.SetImageList(&images_, LVSIL_SMALL);
    // This is a reference into the shared site record, so the OnMakeDefault calls below change
    // what it refers to.
    const StoredProxyRecord& site = CommSite().proxy;
    std::vector<std::string> sections;
    ReadConfigKeys(nullptr, &sections, CommProfilePath());
    bool madeDefault = false;
    for (const std::string& s : sections) {
        StoredProxyRecord r{};
        if (!ReadProxyRecord(s, &r)) continue;
        const int row = AppendRow(s, r);
        // The site record does not say which section it came from, so the default is found by
        // address, port and type. With two entries alike in these, a different user or password
        // does not tell them apart.
        if (base::CompareNoCase(RecordText(r.address, sizeof r.address),
                                RecordText(site.address, sizeof site.address)) == 0 &&
            r.port == site.port && r.type == site.type) {
            list_.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            // OnMakeDefault works on the selection mark and not on the selected state, so the mark
            // must be set before the call.
            list_.SetSelectionMark(row);
            list_.EnsureVisible(row, false);
            OnMakeDefault();
            madeDefault = true;
        }
    }
    // If no stored proxy matches the site record, the first one becomes the default. Opening the
    // dialog can thus change the site record.
    if (!madeDefault && list_.GetItemCount() > 0) {
        list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list_.SetSelectionMark(0);
        OnMakeDefault();
    } else if (list_.GetItemCount() == 0 && site.address[0] != '\0') {
        // The list is empty but the site record holds a proxy, so that one is stored as the first
        // entry, named by its address. The section name is cut to 128 bytes.
        std::string section = kProxySectionPrefix + RecordText(site.address, sizeof site.address);
        if (section.size() > 128) section.resize(128);
        WriteProxyRecord(section, site);
        const int row = AppendRow(section, site);
        list_.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        list_.SetSelectionMark(row);
        OnMakeDefault();
    }
    list_.SetFocus();
    UpdateButtons();
    // The focus was set by hand on the list.
    return false;
}

// Makes the marked row the default: moves the image to it, copies its record into the site record
// and writes the values to proxy.ini. The rows only display names, addresses, ports and users, so
// the type and the password have to come from the profile file.
void ZORDlgProxyList::OnMakeDefault() {
    const int row = list_.GetSelectionMark();
    if (row < 0) return;
    for (int i = 0; i < list_.GetItemCount(); ++i) list_.SetItemImage(i, i == row ? 0 : -1);
    StoredProxyRecord r{};
    if (!ReadProxyRecord(list_.GetItemText(row, 0), &r)) return;
    SitePublicInfo& site = CommSite();
    site.proxy = r;
    // The earlier proxy block must not be carried over this one when the record is read again.
    site.proxyMigrated = 1;
    WriteCommSite();
    const std::string file = ProxyIniFile();
    base::WriteProfileString("proxy", "proxy", std::to_string(site.useProxy).c_str(), file);
    base::WriteProfileString("proxy", "proxytype", std::to_string(r.type).c_str(), file);
    base::WriteProfileString("proxy", "ip", RecordText(r.address, sizeof r.address).c_str(), file);
    base::WriteProfileString("proxy", "port", std::to_string(r.port).c_str(), file);
    base::WriteProfileString("proxy", "usr", RecordText(r.user, sizeof r.user).c_str(), file);
    // The trading client reads a protected value as it reads its own.
    std::string stored;
    const std::string plain = RecordText(r.password, sizeof r.password);
    // An empty password is written as an empty value. If protecting fails, the key is not written
    // at all, so the plain text does not reach the file.
    if (plain.empty() || ProtectPasswordText(plain, &stored)) {
        base::WriteProfileString("proxy", "password", stored.c_str(), file);
    }
    UpdateButtons();
}

void ZORDlgProxyList::OnAdd() {
    CDlgProxySetting dlg(this);
    if (dlg.DoModal() != IDOK) return;
    StoredProxyRecord r{};
    SetRecordText(r.address, sizeof r.address, dlg.address);
    SetRecordText(r.user, sizeof r.user, dlg.user);
    SetRecordText(r.password, sizeof r.password, dlg.password);
    r.port = dlg.port;
    r.type = dlg.type;
    // Has to precede OnMakeDefault, which reads the record back from the file. The dialog has
    // already checked that the section name is new.
    WriteProxyRecord(dlg.sectionName, r);
    const int row = AppendRow(dlg.sectionName, r);
    list_.SetSelectionMark(row);
    // A newly added proxy becomes the default at once.
    OnMakeDefault();
    UpdateButtons();
}

void ZORDlgProxyList::OnModify() {
    int row = list_.GetSelectionMark();
    if (row < 0) return;
    const std::string section = list_.GetItemText(row, 0);
    StoredProxyRecord r{};
    if (!ReadProxyRecord(section, &r)) return;
    CDlgProxySetting dlg(this);
    // The dialog edits the bare name and puts the prefix back in OnOK.
    dlg.name = ProxyNameOfSection(section);
    dlg.address = RecordText(r.address, sizeof r.address);
    dlg.user = RecordText(r.user, sizeof r.user);
    dlg.password = RecordText(r.password, sizeof r.password);
    dlg.port = r.port;
    dlg.type = r.type;
    if (dlg.DoModal() != IDOK) return;
    // Must be asked before the row is deleted, because the mark goes with the row.
    const bool wasDefault = IsDefaultRow(row);
    // A change of case alone does not count as a new name: the record then goes back to the old
    // section and column 0 stays as it was.
    const bool renamed = base::CompareNoCase(dlg.sectionName, section) != 0;
    SetRecordText(r.address, sizeof r.address, dlg.address);
    SetRecordText(r.user, sizeof r.user, dlg.user);
    SetRecordText(r.password, sizeof r.password, dlg.password);
    r.port = dlg.port;
    r.type = dlg.type;
    if (renamed) {
        // A null key removes the whole section. The record is then written under the new name, and
        // its row is inserted at the old position.
        WriteConfigString(section.c_str(), nullptr, nullptr, CommProfilePath());
        list_.DeleteItem(row);
        WriteProxyRecord(dlg.sectionName, r);
        row = AppendRow(dlg.sectionName, r, row);
    } else {
        WriteProxyRecord(section, r);
        list_.SetItemText(row, 1, dlg.address.c_str());
        list_.SetItemText(row, 2, std::to_string(r.port).c_str());
        list_.SetItemText(row, 3, dlg.user.c_str());
    }
    list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetSelectionMark(row);
    list_.EnsureVisible(row, false);
    list_.SetFocus();
    // The site record and proxy.ini hold copies of the default proxy, so they must be written
    // again after an edit.
    if (wasDefault) OnMakeDefault();
    UpdateButtons();
}

void ZORDlgProxyList::OnDelete() {
    // The rows are collected before anything is deleted, because deleting would disturb the search
    // for the next selected one.
    std::vector<int> rows;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    if (rows.empty()) return;
    if (MessageBox(m_hWnd, "您真的确定删除选中项？", "提示：", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    bool lastWasDefault = false;
    int at = 0;
    // Deletes from the highest row down, so the remaining indices stay right. With rows 1 and 3
    // selected, deleting 1 first would turn 3 into 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        lastWasDefault = IsDefaultRow(*it);
        at = *it;
        WriteConfigString(list_.GetItemText(*it, 0).c_str(), nullptr, nullptr, CommProfilePath());
        list_.DeleteItem(*it);
    }
    if (lastWasDefault && list_.GetItemCount() > 0) {
        // The row that moved up into the gap becomes the default, or the last one if the gap was
        // at the end: deleting row 2 of three leaves two rows, and min(2, 1) gives row 1.
        const int next = std::min(at, list_.GetItemCount() - 1);
        list_.SetItemState(next, LVIS_SELECTED, LVIS_SELECTED);
        list_.SetSelectionMark(next);
        list_.EnsureVisible(next, false);
        OnMakeDefault();
    }
    UpdateButtons();
}

void ZORDlgProxyList::UpdateButtons() {
    const bool any = list_.GetNextItem(-1, LVNI_SELECTED) >= 0;
    const int mark = list_.GetSelectionMark();
    // Entries whose section starts with "代理0" cannot be modified or deleted from the dialog. The
    // marked row is tested, not each selected one.
    const bool fixed = mark >= 0 && list_.GetItemText(mark, 0).rfind("代理0", 0) == 0;
    if (Window* w = GetDlgItem(kIdModifyServer)) w->EnableWindow(any && !fixed);
    if (Window* w = GetDlgItem(kIdDeleteServer)) w->EnableWindow(any && !fixed);
    // The default button is disabled as soon as the default row is among the selected ones.
    bool defaultSelected = false;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED))
        defaultSelected = defaultSelected || IsDefaultRow(i);
    if (Window* w = GetDlgItem(kIdSetDefault)) w->EnableWindow(!defaultSelected);
}

void ZORDlgProxyList::OnListDblClk(NMHDR*, LRESULT* result) {
    // A double click does the same as the default button. The first click of the pair has already
    // marked the row.
    OnMakeDefault();
    *result = 0;
}

void ZORDlgProxyList::OnListChanged(NMHDR*, LRESULT* result) {
    // Both a changed item and a plain click lead here. The buttons are worked out from the list
    // afresh, so a second call for the same click gives the same result.
    UpdateButtons();
    *result = 0;
}
