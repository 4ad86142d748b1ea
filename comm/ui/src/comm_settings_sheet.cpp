// The communication settings sheet and the current-server helpers of the settings windows.
#include <base/profile.h>
#include <base/text.h>
#include <ui/image_list.h>
#include <ui/message_queue.h>
#include <ui/resources.h>
#include <ui/window.h>

#include <cstring>

#include "comm/communication.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/tree_prop_sheet.h"
#include "common/app_directory.h"
#include "common/config_store.h"

namespace {

constexpr int kTreeWidth = 120;
constexpr const char* kMarketSwitchSection = "通讯设置-市场分类开关";

// Does nothing unless a trading window is registered and a server was passed in. The notice lives
// on the stack and is passed by pointer, so the message must be sent and not posted.
void SendTradingNotice(const tagConnectParam* param, uint32_t phase) {
    const SitePublicInfo& site = CommSite();
    if (site.tradingWindow == 0 || param == nullptr) return;
    TradingWindowNotice notice;
    notice.handle = param->handleSlot;
    notice.phase = phase;
    notice.loginCode = uint32_t(param->serverKind);
    static const ui::UINT message = ui::RegisterWindowMessage("TAV ZOR HqjyData");
    ui::SendMessage(ui::HWND(site.tradingWindow), message, 0, ui::PackPtr(&notice));
}

}  // namespace

SitePublicInfo& CommSite() { return CQXCommunication::Instance().mutableSiteInfo(); }

void ReadCommSite() { CQXCommunication::Instance().ReloadSiteInfo(); }

const std::string& CommProfilePath() { return CQXCommunication::Instance().profilePath(); }

void WriteCommSite() {
    CQXConfigBase store(CommProfilePath());
    store.WriteSiteInfo(CommSite());
}

// The default is what a missing key gives, so each caller decides whether its switch starts on or
// off.
int MarketSwitch(const char* key, int def) {
    return base::ReadProfileInt(kMarketSwitchSection, key, def,
                                GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini");
}

// Stops at the terminator or at the end of the field, so a completely filled field without a
// terminator is not overrun.
std::string RecordText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

// Clears the field first so that no tail of a longer old text remains, then copies at most size -
// 1 bytes. A 128-byte field takes 127 and stays terminated. The size must be at least 1.
void SetRecordText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string MakeServerSectionName(int type, const std::string& name) {
    return std::string(ServerTypeWord(type)) + "-" + name;
}

// Cuts at the first dash only, so a name that contains dashes itself keeps them: the part after
// the type word in "X-a-b" is "a-b". Text without a dash comes back unchanged.
std::string ServerDisplayName(const std::string& section) {
    const std::size_t dash = section.find('-');
    return dash == std::string::npos ? section : section.substr(dash + 1);
}

void StoreCurrentServer(const std::string& displayName, int type) {
    SitePublicInfo& site = CommSite();
    // The trading type has no name stored here, but the site record is still written.
    if (type != kServerTrading) {
        if (char* field = CurrentServerField(&site, type)) {
            SetRecordText(field, 128, MakeServerSectionName(type, displayName));
        }
    }
    WriteCommSite();
}

bool ShowCommSettingsSheet(const tagConnectParam* param, const std::string& title,
                           bool notifyTradingWindow, bool showAddressPage) {
    RegisterCommWindowTemplates();
    ui::ResourceScope resources(CommResourceModule());
    ReadCommSite();
    SitePublicInfo& site = CommSite();
    site.loginDialogInUse = 0;
    const bool tradingSwitch = notifyTradingWindow && MarketSwitch("交易", 0) != 0;
    if (!tradingSwitch) {
        // Clearing the handle also keeps SendTradingNotice silent.
        site.tradingWindow = 0;
    } else {
        SendTradingNotice(param, kNoticeBeforeSheet);
    }

    TreePropSheet::CTreePropSheet sheet(title.empty() ? std::string("通讯设置")
                                                      : "通讯设置 [" + title + "]");
    ui::ImageList images;
    images.Create(32, 32, ui::ILC_COLOR32 | ui::ILC_MASK, 0, 2);
    CPropertyPageAddress address;
    CPropertyPageSetting setting;
    // Without a configured switch the address page is shown, while the trading notices above stay
    // off.
    if (showAddressPage && MarketSwitch("行情", 1) != 0) sheet.AddPage(&address);
    sheet.AddPage(&setting);
    sheet.SetTreeMode(true, true, true);
    sheet.SetTreePaneWidth(kTreeWidth);
    sheet.SetPageImages(images);

    // A copy, not a reference, because the pages edit the live record while the sheet is open.
    const SitePublicInfo saved = site;
    const bool ok = sheet.DoModal() == ui::IDOK;
    SitePublicInfo& after = CommSite();
    if (!ok) {
        // Only the current servers of types 1 to 5 go back; what was written stays.
        std::memcpy(after.currentServer, saved.currentServer, 5 * sizeof after.currentServer[0]);
    }
    // Needed after Cancel too: choosing a current server has already written it to the file, so
    // the restored names must be written over it.
    WriteCommSite();
    if (tradingSwitch) SendTradingNotice(param, kNoticeAfterSheet);
    return ok;
}
