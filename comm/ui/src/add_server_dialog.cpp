// The add-server dialog: name, address and port of a server, the section name made from the
// typed name, and a refusal of a name the configuration file already uses.
#include <base/text.h>
#include <ui/ddx.h>
#include <ui/messages.h>
#include <ui/message_box.h>

#include <cstdlib>
#include <vector>

#include "comm/ui/comm_settings.h"
#include "common/config_store.h"

using namespace ui;

namespace {

// A combo index from this array is what lineKind carries into the stored record, so reordering the
// entries changes the meaning of records already saved.
constexpr const char* kLineKinds[] = {"电信宽带", "网通宽带", "其他"};
constexpr int kLineKindCount = int(std::size(kLineKinds));
constexpr int kMaxNameChars = 64;
// The record keeps the address in 128 bytes and the port in 16 bits.
constexpr std::size_t kMaxAddressBytes = 127;
constexpr int kMaxPort = 65535;

// Shows the message while the dialog is still intact, then names the offending edit control to the
// exchange and fails it. The exchange code below relies on this to end a save that has bad input.
void Refuse(DataExchange* pDX, int id, const char* text, UINT icon) {
    MessageBox(pDX->m_pDlgWnd->m_hWnd, text, "提示", MB_OK | icon);
    pDX->PrepareEditCtrl(id);
    pDX->Fail();
}

}  // namespace

CDlgAddHQServer::CDlgAddHQServer(Window* parent, Mode m, int type)
    : CTavBaseDialog(kTemplateAddServer, parent), mode(m), serverType(type) {}

bool CDlgAddHQServer::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    for (const char* kind : kLineKinds) lineKindList.AddString(kind);
    // The value may come from a stored record, so an index outside the list, such as 7 with three
    // entries, falls back to the first entry before it is selected.
    if (lineKind < 0 || lineKind >= kLineKindCount) lineKind = 0;
    lineKindList.SetCurSel(lineKind);
    return true;
}

void CDlgAddHQServer::DoDataExchange(DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // The port is checked on the raw text before DDX_Text converts it. Empty or non-numeric
        // text gives 0 and is refused by the same test as 70000.
        const int typed = std::atoi(GetDlgItemText(kIdServerPort).c_str());
        if (typed < 1 || typed > kMaxPort) Refuse(pDX, kIdServerPort, "请输入端口!", MB_ICONINFORMATION);
    }
    DDX_Text(pDX, kIdServerName, name);
    DDV_MaxChars(pDX, name, kMaxNameChars);
    DDX_Text(pDX, kIdServerPort, port);
    DDX_Text(pDX, kIdServerAddress, address);
    DDX_Text(pDX, kIdServerUser, user);
    DDX_Text(pDX, kIdServerPassword, password);
    int save = savePassword ? 1 : 0;
    DDX_Check(pDX, kIdSavePassword, save);
    savePassword = save != 0;
    if (!lineKindList.m_hWnd) DDX_Control(pDX, kIdLineKind, lineKindList);
    if (!pDX->m_bSaveAndValidate) return;
    if (name.empty()) Refuse(pDX, kIdServerName, "请输入名称!", MB_ICONINFORMATION);
    // From here on name is the section name, not the typed text. The empty check has to come first
    // because the section name contains at least the dash. A second OK reads the control again, so
    // the prefix does not pile up.
    name = MakeServerSectionName(serverType, name);
    if (address.empty()) Refuse(pDX, kIdServerAddress, "请输入地址!", MB_ICONINFORMATION);
    // The limit counts bytes, not characters. Without it SetRecordText would silently cut the
    // address.
    if (address.size() > kMaxAddressBytes) {
        Refuse(pDX, kIdServerAddress, "站点地址不能超过127个字符!", MB_ICONINFORMATION);
    }
    const int sel = lineKindList.GetCurSel();
    lineKind = sel < 0 ? 0 : sel;
}

void CDlgAddHQServer::OnOK() {
    if (!UpdateData(true)) return;
    // In change mode an unchanged name skips the search, because the server's own section is in
    // the file and would count as a duplicate.
    if (mode == kAdd ||
        base::CompareNoCase(name, MakeServerSectionName(serverType, previousName)) != 0) {
        std::vector<std::string> sections;
        ReadConfigKeys(nullptr, &sections, CommProfilePath());
        for (const std::string& section : sections) {
            if (base::CompareNoCase(section, name) == 0) {
                MessageBox(m_hWnd, "名称已经存在!", "提示", MB_OK | MB_ICONWARNING);
                if (Window* edit = GetDlgItem(kIdServerName)) GotoDlgCtrl(edit);
                return;
            }
        }
    }
    EndDialog(IDOK);
}
