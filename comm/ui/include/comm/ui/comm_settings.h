// The communication settings sheet of the library: the quote-server address page, the
// connection setting page and the add-server dialog, the current-server helpers they share with
// the login page, and the registration of the library's window templates.
#pragma once

#include <ui/ctl_listview.h>
#include <ui/controls.h>
#include <ui/image_list.h>
#include <ui/property_sheet.h>

#include <cstdint>
#include <string>

#include "common/connect_param.h"
#include "common/site_info.h"
#include "common/ui/base_dialog.h"

// Template ids of the library's windows.
enum CommTemplateId : ui::UINT {
    kTemplateAddServer = 137,
    kTemplateAddressPage = 11001,
    kTemplateSettingPage = 11002,
    kTemplateLogin = 11009,
};

// Control ids of the address page.
enum AddressPageControl : int {
    kIdMainLogin = 11013,
    kIdServerList = 11018,
    kIdSetDefault = 11043,
    kIdAddServer = 1071,
    kIdModifyServer = 1074,
    kIdDeleteServer = 1002,
};

// Control ids of the add-server dialog.
enum AddServerControl : int {
    kIdServerName = 1036,
    kIdServerAddress = 1068,
    kIdServerPort = 1069,
    kIdServerUser = 1083,
    kIdServerPassword = 1016,
    kIdSavePassword = 1017,
    kIdLineKind = 11036,
};

// Control ids of the connection setting page.
enum SettingPageControl : int {
    kIdUseBrowser = 1011,
    kIdUseDialUp = 1003,
    kIdDialEntry = 1005,
    kIdUseProxy = 1010,
    kIdProxyList = 1015,
    kIdAutoReconnect = 11005,
    kIdReconnectFastest = 11004,
};

// Control ids of the login dialog.
enum LoginControl : int {
    kIdSiteLabel = 11019,
    kIdLoginServer = 1068,
    kIdLoginUser = 1007,
    kIdLoginPassword = 1008,
    kIdAutoLogin = 11003,
    kIdLoginSettings = 11025,
    kIdLoginServerTest = 11026,
    kIdPageStyle = 1069,
};

// Puts the library's window templates into its resource module (once).
void RegisterCommWindowTemplates();
// The library's resource module, current while its windows run.
ui::HINSTANCE CommResourceModule();

// The library's site record and its file.
SitePublicInfo& CommSite();
void ReadCommSite();
void WriteCommSite();
const std::string& CommProfilePath();
// The Setting folder's ZephyStar.ini switch of a market ("行情" 1, "交易" 0 by default).
int MarketSwitch(const char* key, int def);

// A fixed text field of a stored record up to its terminator, and set zero-filled with its
// terminator kept.
std::string RecordText(const char* field, std::size_t size);
void SetRecordText(char* field, std::size_t size, const std::string& text);

// type word + "-" + name; types outside 1 to 8 give "-" + name.
std::string MakeServerSectionName(int type, const std::string& name);
// The text after the first "-" of a section name (the whole name without one).
std::string ServerDisplayName(const std::string& section);
// The type's current server := MakeServerSectionName (type, name); the record is written at
// once (type 7 and unknown types leave the fields as they are).
void StoreCurrentServer(const std::string& displayName, int type);

// The sheet, modal; true when it ended with OK. `param` is read for the trading-window notice.
bool ShowCommSettingsSheet(const tagConnectParam* param, const std::string& title,
                           bool notifyTradingWindow, bool showAddressPage);

// The trading-window notice of the sheet.
#pragma pack(push, 1)
struct TradingWindowNotice {
    uint32_t size = 16;
    uint32_t handle = 0;
    uint32_t phase = 0;
    uint32_t loginCode = 0;
};
#pragma pack(pop)
inline constexpr uint32_t kNoticeBeforeSheet = 0x4000;
inline constexpr uint32_t kNoticeAfterSheet = 0x8000;

class CDlgAddHQServer : public CTavBaseDialog {
  public:
    enum Mode { kAdd = 1, kChange = 3 };
    CDlgAddHQServer(ui::Window* parent, Mode mode, int serverType);

    std::string name;          // in: display name; out: section name
    std::string previousName;  // display name at opening (change)
    int port = 0;
    std::string address;
    std::string user;
    std::string password;
    bool savePassword = false;
    int lineKind = 0;
    Mode mode;
    int serverType;
    ui::ComboBox lineKindList;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
};

class CPropertyPageAddress : public ui::PropertyPage {
  public:
    explicit CPropertyPageAddress(ui::UINT templateId = kTemplateAddressPage);

    bool OnInitDialog() override;
    ui::ListCtrl& List() { return list_; }
    int ServerType() const { return serverType_; }

    void OnSetDefault();
    void OnAddServer();
    void OnModifyServer();
    void OnDeleteServer();
    void OnMainLogin();
    void UpdateButtons();

  protected:
    DECLARE_MESSAGE_MAP()
    void OnListDblClk(ui::NMHDR*, ui::LRESULT* result);
    void OnListChanged(ui::NMHDR*, ui::LRESULT* result);

  private:
    int AppendRow(const tagConnectParam& record);
    void MarkRow(int row);  // visible, selected, focused, selection mark
    bool IsCurrentRow(int row) const;

    int serverType_ = kServerQuote;
    ui::ListCtrl list_;
    ui::ImageList images_;
};

class CPropertyPageSetting : public ui::PropertyPage {
  public:
    CPropertyPageSetting();

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    ui::ComboBox dialEntries;

    void OnUseBrowserSettings();
    void OnUseDialUp();
    void OnUseProxy();
    void OnProxyList();
    void OnAutoReconnect();
    void OnReconnectFastest();

  protected:
    DECLARE_MESSAGE_MAP()
};

// Hands the library's windows to the communication object (the library does it at load).
void InstallCommWindows();
