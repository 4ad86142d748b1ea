/*
 * Keeps the program's settings and the values of the logged-in session in one object, reached
 * through AppSettings(), and reads and writes the ini files behind them. SetAppDir and InitPaths
 * must come before the loading methods, because the file paths are built from the program folder.
 * Session values, user options, the user ini name and the push target are guarded by one mutex,
 * and getters hand out copies. Configuration flags and proxy settings are used without that lock.
 * User names and account numbers become file or folder names only after IsSafeFileName accepts
 * them.
 */
#include "trading/shell/app_settings.h"

#include <cstdlib>

#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "common/password_protection.h"
#include "ui/message_box.h"
#include "trading/log_writer.h"
#include "trading/shell/trading_utilities.h"
#include "trading/utility.h"

namespace trading::shell {

namespace {

// Strips spaces and tabs only; a text made of nothing else becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Column names that IsAmountField recognises in any query. Columns that are amounts in one query
// only are handled in that method instead.
constexpr const char* kAmountFields[] = {"entr_price",
                                         "match_price",
                                         "exch_bal",
                                         "exch_fare",
                                         "margin",
                                         "long_open_avg_price",
                                         "short_open_avg_price",
                                         "long_posi_avg_price",
                                         "short_posi_avg_price",
                                         "last_settle_price",
                                         "day_settle_price",
                                         "storage_cost",
                                         "last_bal",
                                         "curr_bal",
                                         "last_margin",
                                         "last_reserve",
                                         "out_bal",
                                         "in_bal",
                                         "real_buy",
                                         "real_sell",
                                         "real_reserve",
                                         "real_margin",
                                         "base_margin",
                                         "last_base_margin",
                                         "deli_prepare",
                                         "last_deli_prepare",
                                         "deli_margin",
                                         "last_deli_margin",
                                         "real_exch_fare",
                                         "other_fare",
                                         "pay_breach",
                                         "take_breach",
                                         "cov_surplus",
                                         "mark_surplus",
                                         "float_surplus",
                                         "day_long_froz",
                                         "last_forward_froz",
                                         "day_forward_froz",
                                         "inte_integral",
                                         "puni_integral",
                                         "wait_incr_inte",
                                         "wait_incr_inte_tax",
                                         "day_incr_inte",
                                         "day_incr_inte_tax",
                                         "last_take_margin",
                                         "day_take_margin",
                                         "last_stor_fare_froz",
                                         "day_stor_fare_froz",
                                         "stor_price",
                                         "price",
                                         "fee_value",
                                         "diff_storage",
                                         "unclear_diff",
                                         "before_b_exch_fare",
                                         "before_m_exch_fare",
                                         "after_b_exch_fare",
                                         "after_m_exch_fare"};

struct SwitchKey {
    const char* section;
    const char* key;
};

// Most switches live in section "Order"; ConfirmUnorder and ShowCusInfo have sections of their
// own. A value outside the enumeration falls back to ConfirmOrder, the same fallback as in
// FieldOf, so that the field and the key stay paired.
SwitchKey KeyOf(SavedSwitch which) {
    switch (which) {
        case SavedSwitch::ConfirmOrder:
            return {"Order", "ConfirmOrder"};
        case SavedSwitch::ConfirmUnorder:
            return {"OrderModify", "ConfirmUnorder"};
        case SavedSwitch::OppCovConfirm:
            return {"Order", "OppCovConfirm"};
        case SavedSwitch::CovPosiConfirm:
            return {"Order", "CovPosiConfirm"};
        case SavedSwitch::PreOrderConfirm:
            return {"Order", "PreOrderConfirm"};
        case SavedSwitch::AskOFCfm:
            return {"Order", "AskOFCfm"};
        case SavedSwitch::TipsAskSus:
            return {"Order", "TipsAskSus"};
        case SavedSwitch::TipsAskFail:
            return {"Order", "TipsAskFail"};
        case SavedSwitch::TipsOrderMatch:
            return {"Order", "TipsOrderMatch"};
        case SavedSwitch::TipsCancelSus:
            return {"Order", "TipsCancelSus"};
        case SavedSwitch::TipsCancelFail:
            return {"Order", "TipsCancelFail"};
        case SavedSwitch::CreatePreOrderTip:
            return {"Order", "CreatePreOrderTip"};
        case SavedSwitch::ShowCusInfo:
            return {"Display", "ShowCusInfo"};
    }
    return {"Order", "ConfirmOrder"};
}

// Returns a reference into the given options, so a caller working on the shared ones must hold the
// lock while using it. A new switch needs a case here and in KeyOf.
bool& FieldOf(UserOptions& o, SavedSwitch which) {
    switch (which) {
        case SavedSwitch::ConfirmOrder:
            return o.ConfirmOrder;
        case SavedSwitch::ConfirmUnorder:
            return o.ConfirmUnorder;
        case SavedSwitch::OppCovConfirm:
            return o.OppCovConfirm;
        case SavedSwitch::CovPosiConfirm:
            return o.CovPosiConfirm;
        case SavedSwitch::PreOrderConfirm:
            return o.PreOrderConfirm;
        case SavedSwitch::AskOFCfm:
            return o.AskOFCfm;
        case SavedSwitch::TipsAskSus:
            return o.TipsAskSus;
        case SavedSwitch::TipsAskFail:
            return o.TipsAskFail;
        case SavedSwitch::TipsOrderMatch:
            return o.TipsOrderMatch;
        case SavedSwitch::TipsCancelSus:
            return o.TipsCancelSus;
        case SavedSwitch::TipsCancelFail:
            return o.TipsCancelFail;
        case SavedSwitch::CreatePreOrderTip:
            return o.CreatePreOrderTip;
        case SavedSwitch::ShowCusInfo:
            return o.ShowCusInfo;
    }
    return o.ConfirmOrder;
}

}  // namespace

// Accepts a single path component: no separators, no drive colon, no control characters and no
// "..", even inside a name such as "a..b". An empty name is refused.
bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // Read as unsigned, so that bytes from 0x80 up, as in Chinese names, do not turn negative and
    // fail the test against 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

// Reads the comma-separated host list and appends the usable entries to out without clearing it.
// Blank entries are skipped, and a missing list returns false before anything is added.
bool LoadLoginServers(const std::string& configIni, std::vector<LoginServerEntry>& out) {
    base::ProfileFile config(configIni);
    const std::string portText = Trim(config.GetString("Info", "LOGIN.port", ""));
    const int commonPort = std::atoi(portText.c_str());
    // A port that is absent, zero or not a number does not count as a common port.
    const bool hasCommonPort = commonPort != 0 && !portText.empty();
    const std::string ipText = Trim(config.GetString("Info", "LOGIN.ip", ""));
    if (ipText.empty()) return false;
    for (const std::string& rawPart : strutils::explode(",", ipText)) {
        const std::string part = Trim(rawPart);
        if (part.empty()) continue;
        const std::vector<std::string> pieces = strutils::explode(":", part);
        const std::string host = Trim(pieces[0]);
        if (host.empty()) continue;
        // A common port overrides the ports written with the hosts: with 9000, "h1:8001,h2" gives
        // h1 and h2 both on 9000. Without one, the same list gives h1 on 8001 and drops h2, which
        // has no port.
        if (hasCommonPort) {
            out.push_back({commonPort, host});
        } else if (pieces.size() == 2) {
            const std::string p = Trim(pieces[1]);
            const int port = std::atoi(p.c_str());
            if (port != 0 && !p.empty()) out.push_back({port, host});
        }
    }
    return !out.empty();
}

// Filled here too, so that IsAmountField answers before LoadConfigFlags has run. Only the keys
// matter; the mapped texts are empty.
CAppSettings::CAppSettings() {
    for (const char* name : kAmountFields) amountFields_[name] = "";
}

// Adds the trailing backslash that the other methods count on when they append file names. An
// empty folder stays empty, which makes the paths relative.
void CAppSettings::SetAppDir(const std::string& folder) {
    appDir_ = folder;
    if (!appDir_.empty() && appDir_.back() != '\\') appDir_ += '\\';
}

void CAppSettings::InitPaths() {
    serverDataIni_ = appDir_ + "ServerData.ini";
    configIni_ = appDir_ + "Config.ini";
}

// A flag is on only when its text is exactly "1"; a missing key or any other text means off.
void CAppSettings::LoadConfigFlags() {
    base::ProfileFile config(configIni_);
    auto set = [&](const char* key) { return config.GetString("Info", key, "") == "1"; };
    print_ = set("Print");
    print1_ = set("Print1");
    stopPL_ = set("StopPL");
    preOrder_ = set("PreOrder");
    organisation_ = config.GetString("Info", "Organisation", "贵金属交易中心");
    // Stop orders depend on pre-orders: with PreOrder off, StopPL is forced off whatever the file
    // says, and so is the server's pre-order flag in the session. The lock is needed for the
    // session value only.
    if (!preOrder_) {
        stopPL_ = false;
        std::lock_guard<std::mutex> guard(lock_);
        session_.serverPreOrder = false;
    }
    amountFields_.clear();
    for (const char* name : kAmountFields) amountFields_[name] = "";
}

// Type 0, which is also the default, returns at once and leaves the proxy members as they are, so
// the other keys, use_ie included, are read only with a proxy type set.
void CAppSettings::LoadProxySettings() {
    base::ProfileFile proxy(appDir_ + "proxy.ini");
    const int type = std::atoi(proxy.GetString("proxy", "proxytype", "0").c_str());
    if (type == 0) return;
    proxy_.type = static_cast<ProxyType>(type);
    proxy_.host = proxy.GetString("proxy", "ip", "0");
    proxy_.port = std::atoi(proxy.GetString("proxy", "port", "0").c_str());
    proxy_.user = proxy.GetString("proxy", "usr", "0");
    // Stored protected by the communication settings; a plain value is read as it stands.
    std::string plain;
    UnprotectPasswordText(proxy.GetString("proxy", "password", "0"), &plain);
    proxy_.password = plain;
    useSystemProxy_ = std::atoi(proxy.GetString("proxy", "use_ie", "0").c_str()) != 0;
    if (!useSystemProxy_) return;
    std::string host;
    int port = 0;
    // With use_ie set, the system's host, port and the HTTP type replace those of the file, while
    // user and password stay. When the system names no proxy, the values of the file remain in
    // force.
    if (!SystemProxy(&host, &port)) return;
    proxy_.host = host;
    proxy_.port = port;
    proxy_.type = ProxyType::kHttp;
}

bool CAppSettings::SystemProxy(std::string* host, int* port) {
    // The desktop's proxy on Linux: the http_proxy variable ("[http://]host:port[/]").
    const char* env = std::getenv("http_proxy");
    // An empty variable counts as unset, so the upper-case name is tried next.
    if (!env || !*env) env = std::getenv("HTTP_PROXY");
    if (!env || !*env) return false;
    std::string text = env;
    if (text.rfind("http://", 0) == 0) text = text.substr(7);
    while (!text.empty() && text.back() == '/') text.pop_back();
    const std::vector<std::string> parts = strutils::explode(":", text);
    if (parts.size() != 2) return false;
    *host = parts[0];
    *port = std::atoi(parts[1].c_str());
    return true;
}

bool CAppSettings::SaveProxy(const ProxySettings& proxy, bool useSystemProxy) {
    std::string stored;
    // The password is protected before anything changes, so a failure here leaves both memory and
    // file as they were. An empty password is stored as an empty text without being protected.
    if (!proxy.password.empty() && !ProtectPasswordText(proxy.password, &stored)) return false;
    proxy_ = proxy;
    useSystemProxy_ = useSystemProxy;
    base::ProfileFile file(appDir_ + "proxy.ini");
    bool ok = file.WriteString("proxy", "proxytype", std::to_string(static_cast<int>(proxy.type)));
    // The write stands before "&& ok", so a failed key does not keep the later ones from being
    // written; the result is true only when all six succeeded. The values in memory are already
    // the new ones by then.
    ok = file.WriteString("proxy", "ip", proxy.host) && ok;
    ok = file.WriteString("proxy", "port", std::to_string(proxy.port)) && ok;
    ok = file.WriteString("proxy", "usr", proxy.user) && ok;
    ok = file.WriteString("proxy", "password", stored) && ok;
    ok = file.WriteString("proxy", "use_ie", useSystemProxy ? "1" : "0") && ok;
    return ok;
}

// Tests the folder by creating a file and removing it again; a file already there, for instance
// from an earlier run, counts as success too. False means only that the user declined to go on.
// Without a question function the program continues as a non-administrator.
bool CAppSettings::CheckProgramDirWritable(const std::string& checkFile, bool (*askGoOn)()) {
    base::FileError err;
    if (base::File::CreateNew(checkFile, &err) || base::File::Exists(checkFile)) {
        base::File::Remove(checkFile);
        return true;
    }
    if (askGoOn && !askGoOn()) return false;
    administrator_ = false;
    TransactionLog().Write("当前系统登录用户不是管理员");
    return true;
}

std::string CAppSettings::GetPublicIp() const {
    // The page's text is bounded as the reading buffer always was.
    constexpr size_t kPageLimit = 65535;
    // The page address comes from the configuration and is cut to 500 characters. Without one
    // nothing is fetched, and the empty text goes the same way as a page that holds no address.
    const std::string page = base::ProfileFile(configIni_).GetString("INFO", "WEB_IP", "");
    std::string text = page.empty() ? std::string() : FetchPage(page.substr(0, 500));
    if (text.size() > kPageLimit) text.resize(kPageLimit);
    std::string address;
    if (ExtractIPv4(text, address)) return address;
    // Taking the text through c_str() ends it at the first zero byte, so binary content does not
    // run on into the message. The caller gets an empty string after the box.
    ui::AppMessageBox("获取不到IP地址,爬取的数据为" + std::string(text.c_str()));
    return {};
}

std::string CAppSettings::GetQueryConfigPath(const std::string& name) const {
    return appDir_ + "QueryConfig\\" + name + ".ini";
}

std::string CAppSettings::GetUserIniPath() const {
    // The lock covers userIniName_, which SetUserIni may replace at login. The caller must not
    // hold it already.
    std::lock_guard<std::mutex> guard(lock_);
    return appDir_ + userIniName_;
}

// Switches to the user's own ini file: "u123" gives u123.ini in the program folder. An existing
// file is kept, and a missing one is copied from config_user.ini. When the name is refused or the
// copy fails, the previous ini name stays in use.
void CAppSettings::SetUserIni(const std::string& userId) {
    // The login name comes from the keyboard: it names a file only when it is a plain name.
    if (!IsSafeFileName(userId)) {
        TransactionLog().Write("用户名不能用作文件名:" + userId);
        return;
    }
    const std::string name = userId + ".ini";
    const std::string path = appDir_ + name;
    if (base::File::Exists(path) || base::AtomicCopyFile(appDir_ + "config_user.ini", path)) {
        std::lock_guard<std::mutex> guard(lock_);
        userIniName_ = name;
    }
}

// Gives the account's userdata.ini in a folder named after the account, and creates the folder
// when needed. A failed creation is only logged and the path is still returned; an account that
// cannot name a folder gives an empty string, which callers have to expect.
std::string CAppSettings::GetUserDataIni() {
    const std::string account = AccountId();
    if (!IsSafeFileName(account)) {
        TransactionLog().Write("账号不能用作目录名:" + account);
        return {};
    }
    const std::string folder = appDir_ + account;
    if (!base::IsFolder(folder) && !base::MakeFolder(folder))
        TransactionLog().Write("创建目录失败:" + folder);
    return folder + "\\userdata.ini";
}

// The three columns named here count as amounts only in the query "AcctFundHis"; elsewhere the
// common list alone decides.
bool CAppSettings::IsAmountField(const std::string& column, const std::string& query) const {
    if (query == "AcctFundHis" &&
        (column == "curr_can_use" || column == "last_can_use" || column == "curr_can_get"))
        return true;
    return amountFields_.count(column) != 0;
}

UserOptions CAppSettings::Options() const {
    std::lock_guard<std::mutex> guard(lock_);
    return options_;
}

// Changes the switch in memory and writes it through to the user's ini file, so both agree without
// a separate save.
void CAppSettings::SaveSwitch(SavedSwitch which, bool on) {
    {
        // The inner block releases the lock before GetUserIniPath is called below, which takes the
        // same mutex; std::mutex is not recursive, so holding it across that call would block.
        std::lock_guard<std::mutex> guard(lock_);
        FieldOf(options_, which) = on;
    }
    const SwitchKey key = KeyOf(which);
    base::ProfileFile(GetUserIniPath()).WriteString(key.section, key.key, on ? "1" : "0");
}

void CAppSettings::SetPasswordDigest(const std::string& digest) {
    std::lock_guard<std::mutex> guard(lock_);
    session_.passwordDigest = digest;
}

// The account number is the session's user id; UserId returns the same value under another name.
std::string CAppSettings::AccountId() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_.userId;
}

std::string CAppSettings::UserId() const { return AccountId(); }

// Answers from the options in memory, so a switch changed by SaveSwitch takes effect at the next
// notice. An option outside the enumeration counts as off.
bool CAppSettings::NoticeOn(NoticeOption option) const {
    std::lock_guard<std::mutex> guard(lock_);
    switch (option) {
        case NoticeOption::AskSus:
            return options_.TipsAskSus;
        case NoticeOption::AskFail:
            return options_.TipsAskFail;
        case NoticeOption::OrderMatch:
            return options_.TipsOrderMatch;
        case NoticeOption::CancelSus:
            return options_.TipsCancelSus;
        case NoticeOption::CancelFail:
            return options_.TipsCancelFail;
    }
    return false;
}

// Pairs with NoticeOn: the sound is returned whether or not the notice is switched on, so the
// caller has to ask both.
std::string CAppSettings::NoticeSound(NoticeOption option) const {
    std::lock_guard<std::mutex> guard(lock_);
    switch (option) {
        case NoticeOption::AskSus:
            return options_.SoundAskSus;
        case NoticeOption::AskFail:
            return options_.SoundAskFail;
        case NoticeOption::OrderMatch:
            return options_.SoundOrderMatch;
        case NoticeOption::CancelSus:
            return options_.SoundCancelSus;
        case NoticeOption::CancelFail:
            return options_.SoundCancelFail;
    }
    return {};
}

void CAppSettings::SetExchDate(const std::string& date) {
    std::lock_guard<std::mutex> guard(lock_);
    session_.exchDate = date;
}
void CAppSettings::SetLastExchDate(const std::string& date) {
    std::lock_guard<std::mutex> guard(lock_);
    session_.lastExchDate = date;
}
void CAppSettings::SetSysDate(const std::string&) {}
void CAppSettings::SetMarketState(const std::string& state) {
    std::lock_guard<std::mutex> guard(lock_);
    session_.marketState = state;
}

// A copy taken under the lock, so its values belong together; later changes do not reach it.
SessionValues CAppSettings::Session() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_;
}

// Replaces the whole session, including dates, market state and password digest set one by one
// before. Values that must survive have to be in the given object.
void CAppSettings::SetSession(const SessionValues& values) {
    std::lock_guard<std::mutex> guard(lock_);
    session_ = values;
}

void CAppSettings::SetUserOptions(const UserOptions& options) {
    std::lock_guard<std::mutex> guard(lock_);
    options_ = options;
}

std::string CAppSettings::SessionId() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_.sessionId;
}

// Host and port are set under one lock and read under one lock, so a reader does not get the host
// of one target with the port of another.
void CAppSettings::SetPushTargetThroughProxy(const std::string& host, int port) {
    std::lock_guard<std::mutex> guard(lock_);
    pushHost_ = host;
    pushPort_ = port;
}

std::pair<std::string, int> CAppSettings::PushTargetThroughProxy() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {pushHost_, pushPort_};
}

// Created at the first call; since C++11 that initialisation is thread-safe, and later calls
// return the same object.
CAppSettings& AppSettings() {
    static CAppSettings settings;
    return settings;
}

}  // namespace trading::shell
