// The trading client's one settings object: the program folder and the paths built on it, the
// Config.ini switches, the proxy of the trading connections, the session's values and the user's
// display and order options. It is what the session reads of the program (SessionSettings and
// SessionEnvironment).
//
// Writers run on the user-interface thread (the login, the settings pages); worker threads read.
// The session values and options are kept under one lock since the session's threads read them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "trading/session_env.h"
#include "trading/session_manager.h"
#include "trading/user_options.h"

namespace trading::shell {

struct LoginServerEntry {
    int port = 0;
    std::string host;
};

// A login name or account id that may name a file or folder: not empty, and without "\", "/",
// ":", "..", control characters or NUL. Such names come from the keyboard and the server.
bool IsSafeFileName(const std::string& name);

// The login servers of Config.ini "Info"/"LOGIN.ip" (and the common port "LOGIN.port"),
// appended to `out`; true when `out` then holds at least one entry.
bool LoadLoginServers(const std::string& configIni, std::vector<LoginServerEntry>& out);

// Order and notice switches that the option pages and confirmations store.
enum class SavedSwitch {
    ConfirmOrder,
    ConfirmUnorder,
    OppCovConfirm,
    CovPosiConfirm,
    PreOrderConfirm,
    AskOFCfm,
    TipsAskSus,
    TipsAskFail,
    TipsOrderMatch,
    TipsCancelSus,
    TipsCancelFail,
    CreatePreOrderTip,
    ShowCusInfo,
};

class CAppSettings : public SessionSettings, public SessionEnvironment {
  public:
    CAppSettings();

    // ---- start-up ----
    // The program folder (Windows form, ending in a backslash), then the paths and Config.ini
    // switches.
    void SetAppDir(const std::string& folder);
    void InitPaths();
    void LoadConfigFlags();
    // proxy.ini; the system proxy is the environment's (http_proxy) where "use_ie" asks for it.
    void LoadProxySettings();
    // Creates and deletes the check file; false when the folder cannot be written and the user
    // chose not to go on (`askGoOn` answers the warning).
    bool CheckProgramDirWritable(const std::string& checkFile, bool (*askGoOn)());
    // The public address of this computer, picked out of the page that Config.ini "INFO"/"WEB_IP"
    // names; empty (and the page shown in a box) when the page holds none.
    std::string GetPublicIp() const;

    // ---- paths ----
    std::string GetAppDir() const { return appDir_; }
    const std::string& GetConfigIni() const { return configIni_; }
    std::string GetServerDataIni() const { return serverDataIni_; }
    std::string GetTipsIni() const { return appDir_ + "Tips.ini"; }
    std::string GetHelpFile() const { return appDir_ + "岚舟交易端说明文档.chm"; }
    std::string GetQueryConfigPath(const std::string& name) const;
    std::string GetUserIniPath() const;
    // The per-user data file in the folder named by the account id; empty when the id may not
    // name a folder.
    std::string GetUserDataIni();

    // ---- switches ----
    bool IsStandAlone() const { return startMode_ == 0 || startMode_ == 1; }
    int StartMode() const { return startMode_; }
    void SetStartMode(int mode) { startMode_ = mode; }
    bool PreOrder() const { return preOrder_; }
    bool StopPL() const { return stopPL_; }
    bool Print() const { return print_; }
    bool Administrator() const { return administrator_; }
    bool IsAmountField(const std::string& column, const std::string& query) const;
    const ProxySettings& ProxyConfig() const { return proxy_; }
    bool UseSystemProxy() const { return useSystemProxy_; }
    // The communication settings' proxy; written to proxy.ini with the password protected.
    bool SaveProxy(const ProxySettings& proxy, bool useSystemProxy);
    // The desktop's proxy (http_proxy of the environment): host and port, false when none.
    static bool SystemProxy(std::string* host, int* port);

    int screenLocked = 0;
    int loginDialogUp = 0;

    // ---- user options ----
    UserOptions Options() const;
    // Sets one switch and writes "1"/"0" to its key of the user's settings file.
    void SaveSwitch(SavedSwitch which, bool on);

    // The session's password digest (for the screen lock) after a password change.
    void SetPasswordDigest(const std::string& digest);

    // ---- SessionSettings ----
    std::string AccountId() const override;
    std::string UserId() const override;
    std::string PublicIp() const override { return GetPublicIp(); }
    double PriceScale() const override { return 100.0; }
    bool PushPrint() const override { return print1_; }
    bool NoticeOn(NoticeOption option) const override;
    std::string NoticeSound(NoticeOption option) const override;
    void SetExchDate(const std::string& date) override;
    void SetLastExchDate(const std::string& date) override;
    void SetSysDate(const std::string& date) override;
    void SetMarketState(const std::string& state) override;
    std::string ServerDataIni() const override { return serverDataIni_; }
    std::string TipsIni() const override { return GetTipsIni(); }
    std::string QueryConfigPath(const std::string& name) const override {
        return GetQueryConfigPath(name);
    }
    bool IsSimulate() const override { return false; }
    SessionValues Session() const override;
    void SetSession(const SessionValues& values) override;
    std::string UserIniPath() const override { return GetUserIniPath(); }
    void SetUserIni(const std::string& userId) override;
    void SetUserOptions(const UserOptions& options) override;
    std::string OrganisationName() const override { return organisation_; }

    // ---- SessionEnvironment ----
    std::string ConfigIniPath() const override { return configIni_; }
    std::string SessionId() const override;
    ProxySettings Proxy() const override { return proxy_; }
    void SetPushTargetThroughProxy(const std::string& host, int port) override;
    std::pair<std::string, int> PushTargetThroughProxy() const override;
    bool PrintPackets() const override { return print_; }

  private:
    std::string appDir_;
    std::string configIni_;
    // The settlement organisation shown in the status bar: Config.ini [Info] "Organisation".
    std::string organisation_ = "贵金属交易中心";
    std::string serverDataIni_;
    std::string userIniName_ = "config_user.ini";
    int startMode_ = 0;
    bool print_ = false;
    bool print1_ = false;
    bool stopPL_ = false;
    bool preOrder_ = false;
    bool administrator_ = true;
    bool useSystemProxy_ = false;
    ProxySettings proxy_;
    std::map<std::string, std::string> amountFields_;

    mutable std::mutex lock_;  // the session values, options and push target below
    SessionValues session_;
    UserOptions options_;
    std::string pushHost_;
    int pushPort_ = 0;
};

// The program's one settings object.
CAppSettings& AppSettings();

}  // namespace trading::shell
