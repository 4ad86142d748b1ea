// The quote-server address page of the settings sheet: the configured servers of its type, the
// current one marked by image 0 of its row, add, change and delete through the add-server dialog.
#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/messages.h>
#include <ui/message_box.h>
#include <ui/message_map.h>

#include <cstring>
#include <vector>

#include "comm/ui/comm_settings.h"
#include "common/config_store.h"

using namespace ui;

namespace {

constexpr int kDefaultPort = 9988;
constexpr int kNoImage = -1;
constexpr int kCurrentImage = 0;
constexpr UINT kCurrentServerBitmap = 11003;

// The dialog's values into a record.
void FillRecord(tagConnectParam* record, const CDlgAddHQServer& dlg) {
    SetRecordText(record->serverName, sizeof record->serverName, dlg.name);
    SetRecordText(record->address, sizeof record->address, dlg.address);
    // The dialog accepts only ports from 1 to 65535, so the narrowing loses nothing.
    record->port = uint16_t(dlg.port);
    record->loginSource = dlg.savePassword ? 1 : 0;
    SetRecordText(record->user, sizeof record->user, dlg.user);
    SetRecordText(record->password, sizeof record->password, dlg.password);
    record->lineKind = uint8_t(dlg.lineKind);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPropertyPageAddress, PropertyPage)
ON_CONTROL(BN_CLICKED, kIdSetDefault, OnSetDefault)
ON_CONTROL(BN_CLICKED, kIdAddServer, OnAddServer)
ON_CONTROL(BN_CLICKED, kIdModifyServer, OnModifyServer)
ON_CONTROL(BN_CLICKED, kIdDeleteServer, OnDeleteServer)
ON_CONTROL(BN_CLICKED, kIdMainLogin, OnMainLogin)
ON_NOTIFY(NM_DBLCLK, kIdServerList, OnListDblClk)
ON_NOTIFY(LVN_ITEMCHANGED, kIdServerList, OnListChanged)
ON_NOTIFY(NM_CLICK, kIdServerList, OnListChanged)
END_MESSAGE_MAP()

CPropertyPageAddress::CPropertyPageAddress(UINT templateId) : PropertyPage(templateId) {}

// Fills the list from the configuration file and settles which row is current before the buttons
// are updated. Marking the current row goes through OnSetDefault, so opening the page can already
// write the site record.
bool CPropertyPageAddress::OnInitDialog() {
    PropertyPage::OnInitDialog();
    list_.SubclassDlgItem(kIdServerList, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, "服务器名称", LVCFMT_LEFT, 128);
    list_.InsertColumn(1, "服务器地址", LVCFMT_LEFT, 104);
    list_.InsertColumn(2, "端口", LVCFMT_LEFT, 36);
    // An empty list is created first so that there is one to attach even when the bitmap resource
    // is not found.
    images_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (GetResourceHandle()->FindBitmap(kCurrentServerBitmap)) {
        images_.DeleteImageList();
        images_.Create(kCurrentServerBitmap, 16, 1, RGB(255, 255, 255));
    }
    list_.SetImageList(&images_, LVSIL_SMALL);
    list_.SetImageList(&images_, LVSIL_NORMAL);

    ReadCommSite();
    std::vector<std::string> sections;
    ReadConfigKeys(nullptr, &sections, CommProfilePath());
    // Copied into a string before the loop, because OnSetDefault rewrites this very field through
    // StoreCurrentServer while rows are still being compared.
    const std::string current =
        RecordText(CurrentServerField(&CommSite(), serverType_), 128);
    CQXConfigBase store(CommProfilePath());
    bool matched = false;
    for (const std::string& section : sections) {
        tagConnectParam record{};
        // Sections that cannot be read as a server of this page's type are left out of the list.
        if (!store.ReadServerParam(section.c_str(), &record, serverType_)) continue;
        const int row = AppendRow(record);
        // Both sides are full section names with the type word in front, not the display name
        // shown in the row.
        if (base::CompareNoCase(RecordText(record.serverName, 128), current) == 0) {
            MarkRow(row);
            // OnSetDefault takes its row from the selection mark, so MarkRow has to run first.
            OnSetDefault();
            matched = true;
        }
    }
    // When the stored current server is no longer among the sections, the first row takes its
    // place and is stored. An empty list leaves the stored name as it was.
    if (!matched && list_.GetItemCount() > 0) {
        MarkRow(0);
        OnSetDefault();
    }
    list_.SetFocus();
    const int slot = SiteTypeSlot(serverType_);
    // If this type already is the main login, the box is ticked and locked, so it cannot be
    // unticked from this page.
    if (slot >= 0 && CommSite().mainLogin[slot] != 0) {
        CheckDlgButton(kIdMainLogin, 1);
        if (Window* box = GetDlgItem(kIdMainLogin)) box->EnableWindow(false);
    }
    UpdateButtons();
    // False tells the dialog manager to keep the focus that was just given to the list.
    return false;
}

// Adds the row at the end without the current mark and returns its index. The row shows the
// display name, so the handlers rebuild the section name from it with MakeServerSectionName.
int CPropertyPageAddress::AppendRow(const tagConnectParam& record) {
    const int row = list_.InsertItem(list_.GetItemCount(),
                                     ServerDisplayName(RecordText(record.serverName, 128)).c_str(),
                                     kNoImage);
    list_.SetItemText(row, 1, RecordText(record.address, 128).c_str());
    list_.SetItemText(row, 2, std::to_string(unsigned(record.port)).c_str());
    return row;
}

// Sets both the selected state and the selection mark, because the handlers differ in which they
// read: OnSetDefault and OnModifyServer use the mark, OnDeleteServer and UpdateButtons the
// selected state.
void CPropertyPageAddress::MarkRow(int row) {
    list_.EnsureVisible(row, false);
    list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetSelectionMark(row);
}

// The row image is the page's only record of which row is current. A negative row, meaning no
// selection, is not current.
bool CPropertyPageAddress::IsCurrentRow(int row) const {
    return row >= 0 && list_.GetItemImage(row) == kCurrentImage;
}

// Moves the current image to the marked row and clears it from the others, so at most one row
// carries it. The choice is written to the configuration at once, not when the sheet closes.
void CPropertyPageAddress::OnSetDefault() {
    const int mark = list_.GetSelectionMark();
    if (mark < 0) return;
    for (int i = 0; i < list_.GetItemCount(); ++i) {
        list_.SetItemImage(i, i == mark ? kCurrentImage : kNoImage);
    }
    StoreCurrentServer(list_.GetItemText(mark, 0), serverType_);
    UpdateButtons();
}

void CPropertyPageAddress::OnAddServer() {
    const SitePublicInfo& site = CommSite();
    CDlgAddHQServer dlg(this, CDlgAddHQServer::kAdd, serverType_);
    dlg.port = kDefaultPort;
    // A new server starts with the common user, and gets the common password only when that one is
    // flagged as saved.
    dlg.user = RecordText(site.commonUser, sizeof site.commonUser);
    dlg.savePassword = site.commonLoginSource != 0;
    if (dlg.savePassword) dlg.password = RecordText(site.commonPassword, sizeof site.commonPassword);
    dlg.lineKind = 0;
    if (dlg.DoModal() != IDOK) return;
    tagConnectParam record{};
    FillRecord(&record, dlg);
    CQXConfigBase store(CommProfilePath());
    // After OK dlg.name is the full section name. It serves both as the section's key and as the
    // serverName inside the record, which OnInitDialog later compares.
    store.WriteServerParam(dlg.name.c_str(), record);
    const int row = AppendRow(record);
    MarkRow(row);
    // A newly added server becomes the current one straight away.
    OnSetDefault();
    UpdateButtons();
}

void CPropertyPageAddress::OnModifyServer() {
    int row = list_.GetSelectionMark();
    if (row < 0) return;
    const std::string section = MakeServerSectionName(serverType_, list_.GetItemText(row, 0));
    CQXConfigBase store(CommProfilePath());
    tagConnectParam record{};
    if (!store.ReadServerParam(section.c_str(), &record, kServerAnyType)) return;
    const std::string storedName = RecordText(record.serverName, 128);
    CDlgAddHQServer dlg(this, CDlgAddHQServer::kChange, serverType_);
    // Both names get the display form. The dialog rebuilds the old section name from previousName
    // to tell whether the user has changed it.
    dlg.name = dlg.previousName = ServerDisplayName(storedName);
    dlg.address = RecordText(record.address, 128);
    dlg.port = record.port;
    dlg.user = RecordText(record.user, sizeof record.user);
    dlg.savePassword = record.loginSource != 0;
    if (dlg.savePassword) dlg.password = RecordText(record.password, sizeof record.password);
    dlg.lineKind = record.lineKind;
    if (dlg.DoModal() != IDOK) return;

    // dlg.name has become a section name by now, so it is compared with the stored section name
    // and not with the display name.
    const bool renamed = base::CompareNoCase(dlg.name, storedName) != 0;
    bool wasCurrent = false;
    if (renamed) {
        // Passing no key and no value drops the whole old section. The record is then written
        // under the new name, so the server does not appear twice.
        WriteConfigString(storedName.c_str(), nullptr, nullptr, CommProfilePath());
        // Has to be read before DeleteItem, since the image goes away with the row.
        wasCurrent = IsCurrentRow(row);
        list_.DeleteItem(row);
    }
    FillRecord(&record, dlg);
    store.WriteServerParam(dlg.name.c_str(), record);
    if (!renamed) {
        list_.SetItemText(row, 1, dlg.address.c_str());
        list_.SetItemText(row, 2, std::to_string(unsigned(record.port)).c_str());
    } else {
        // The row returns at its old index but without an image. If it was current, OnSetDefault
        // below restores the image and stores the new name, as the site record would otherwise
        // still name the deleted section.
        row = list_.InsertItem(row, ServerDisplayName(dlg.name).c_str(), kNoImage);
        list_.SetItemText(row, 1, dlg.address.c_str());
        list_.SetItemText(row, 2, std::to_string(unsigned(record.port)).c_str());
    }
    MarkRow(row);
    list_.SetFocus();
    if (wasCurrent) OnSetDefault();
    UpdateButtons();
}

void CPropertyPageAddress::OnDeleteServer() {
    const int row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    if (MessageBox(m_hWnd, "您真的确定删除选中项？", "提示：", MB_ICONQUESTION | MB_YESNO) !=
        IDYES) {
        return;
    }
    const std::string section = MakeServerSectionName(serverType_, list_.GetItemText(row, 0));
    WriteConfigString(section.c_str(), nullptr, nullptr, CommProfilePath());
    const bool wasCurrent = IsCurrentRow(row);
    list_.DeleteItem(row);
    if (wasCurrent && list_.GetItemCount() > 0) {
        // The row that moved up takes over, or the new last row when the last one was deleted.
        // With three rows, deleting row 2 leaves two and gives min(2, 1) = 1; deleting row 0 gives
        // 0.
        const int next = std::min(row, list_.GetItemCount() - 1);
        MarkRow(next);
        OnSetDefault();
    }
    UpdateButtons();
}

void CPropertyPageAddress::OnMainLogin() {
    SitePublicInfo& site = CommSite();
    const bool ticked = IsDlgButtonChecked(kIdMainLogin) != 0;
    // At most one type can be the main login, so the other slots and the trading flag are cleared
    // before this one is set. Only the record in memory changes here; the next WriteCommSite saves
    // it, and cancelling the sheet does not take it back.
    std::memset(site.mainLogin, 0, sizeof site.mainLogin);
    site.mainLoginTrading = 0;
    const int slot = SiteTypeSlot(serverType_);
    if (ticked && slot >= 0) site.mainLogin[slot] = uint8_t(serverType_);
}

void CPropertyPageAddress::UpdateButtons() {
    const int selected = list_.GetNextItem(-1, LVNI_SELECTED);
    if (Window* w = GetDlgItem(kIdModifyServer)) w->EnableWindow(selected >= 0);
    if (Window* w = GetDlgItem(kIdDeleteServer)) w->EnableWindow(selected >= 0);
    if (Window* w = GetDlgItem(kIdSetDefault)) w->EnableWindow(!IsCurrentRow(selected));
}

void CPropertyPageAddress::OnListDblClk(NMHDR*, LRESULT* result) {
    OnSetDefault();
    *result = 0;
}

void CPropertyPageAddress::OnListChanged(NMHDR*, LRESULT* result) {
    UpdateButtons();
    *result = 0;
}
