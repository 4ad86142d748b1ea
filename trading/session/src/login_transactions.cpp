/*
 * Carries a customer from the first connection to a working session and out again. Authenticate
 * comes first: it opens the authentication point, stores the session id, key and password digest
 * in the settings and fills the server list. UserLogin needs all of these; it tries the servers in
 * turn, stores the account's details, sets up the code tables and positions, and opens the
 * broadcast port last. Header fields are guarded by headLock_, the login reply and the parameter
 * cache by helperLock_. The free functions at the top hold the text and number rules used along
 * the way.
 */
#include "trading/login_transactions.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "base/path.h"
#include "base/profile.h"
#include "net/address.h"
#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/log_writer.h"
#include "trading/reference_data.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/session_env.h"
#include "trading/session_manager.h"

namespace trading {

// The short form is the 16 characters from offset 8, the middle half of a 32-character digest. A
// digest under 24 characters cannot supply them and gives an empty string.
std::string Md5Text(const std::string& text, bool shortForm) {
    std::string digest = MD5::ToMD5(text);
    if (shortForm) return digest.size() >= 24 ? digest.substr(8, 16) : std::string();
    return digest;
}

// An empty host and a failed lookup both give an empty string, so a caller cannot tell the two
// apart.
std::string ResolveHost(const std::string& host) {
    if (host.empty()) return {};
    uint32_t address = 0;
    if (net::ResolveIpv4(host, &address) != 0) return {};
    return net::FormatIpv4(address);
}

// Compares part by part as numbers, not as text: local "1.9.0" against server "1.10.0" is newer
// because 9 < 10, though "9" sorts after "10". A part that is not a number counts as 0. An empty
// version on either side gives false.
bool IsNewerVersion(const std::string& local, const std::string& server, int parts) {
    if (local.empty() || server.empty()) return false;
    std::vector<std::string> a;
    std::vector<std::string> b;
    SplitStdStrings(local, ".", a, true, false);
    SplitStdStrings(server, ".", b, true, false);
    size_t n = std::min(a.size(), b.size());
    // A negative parts value sets no limit; otherwise at most that many leading parts are
    // compared.
    if (parts >= 0 && n > static_cast<size_t>(parts)) n = static_cast<size_t>(parts);
    for (size_t i = 0; i < n; ++i) {
        const long x = std::atol(a[i].c_str());
        const long y = std::atol(b[i].c_str());
        // The first part that differs decides.
        if (x < y) return true;
        if (x > y) return false;
    }
    // With all compared parts equal, the longer server version wins: "1.2" against "1.2.1" is
    // newer. The full part counts are used here, not the limited n.
    return a.size() < b.size();
}

// The last login is used when both its date and its address are known; otherwise the list of
// logins from several places is used, and with neither the result is empty, which UserLogin takes
// as nothing to show.
std::string SameUserNoticeText(const Rsp8001Login& reply) {
    char text[1024];
    if (!reply.last_login_date.empty() && !reply.last_lan_ip.empty()) {
        const char* format =
            reply.exist_login == "1"
                ? "您已有一个相同的用户登陆！\n对方登录时间：%s %s\n对方登录IP地址：%s\n"
                : "上次登录时间：%s %s\n上次登录IP地址：%s\n";
        // Both formats take the same three strings in the same order, so one call serves them; a
        // changed format must keep that. Text beyond the buffer is cut off.
        std::snprintf(text, sizeof text, format, reply.last_login_date.c_str(),
                      reply.last_login_time.c_str(), reply.last_lan_ip.c_str());
        return text;
    }
    if (!reply.more_login_msg.empty()) return "多点登录用户登录记录：\n " + reply.more_login_msg;
    return {};
}

// Joins the digits of the user id with day, hour, minute and second into one number. User "12a3"
// on the 5th at 09:07:30 gives "12a305090730", and without the letter 12305090730.
uint64_t OrderNoBaseOf(const std::string& userId, const std::tm& now) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d", now.tm_mday, now.tm_hour, now.tm_min,
                  now.tm_sec);
    uint64_t value = 0;
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    for (char c : userId + stamp) {
        if (c < '0' || c > '9') continue;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap round silently. The
        // division is exact enough for the last digit: 1844674407370955161 may still take a 5,
        // which gives the maximum itself, but not a 6. A number that does not fit becomes the
        // maximum.
        if (value > (max - digit) / 10) return max;
        value = value * 10 + digit;
    }
    return value;
}

// Splits at the first blank: "up.exe /s 1" gives "up.exe" and "/s 1". The program must be a bare
// file name, since StartUpdater puts the program folder in front of it; separators, a colon or
// ".." would lead elsewhere. Both outputs are filled even when the result is false, and the caller
// logs the refused name.
bool SplitUpdaterEntry(const std::string& entry, std::string& program, std::string& parameters) {
    const size_t blank = entry.find(' ');
    program = entry.substr(0, blank);
    parameters = blank == std::string::npos ? std::string() : entry.substr(blank + 1);
    if (program.empty() || program == "." || program == "..") return false;
    return program.find_first_of("/\\:") == std::string::npos &&
           program.find("..") == std::string::npos;
}

// ---- the session manager's transactions -----------------------------------------------------

std::string CTraderCpMgr::ProxyResolve(const std::string& host) const {
    // Through a proxy the name goes to the proxy unresolved.
    if (SessionEnv().Proxy().type != ProxyType::kNone) return host;
    return ResolveHost(host);
}

// Authenticate and ResetPassword both call this before they send. UserLogin later replaces the
// user id with the one from the reply, under the same lock.
void CTraderCpMgr::WriteAuthHeader(const std::string& userId) {
    CVornGuard guard(headLock_);
    WriteHeadField(head_.user_id, userId);
    WriteHeadField(head_.kind27, "03");
    WriteHeadField(head_.kind30, "2");
    WriteHeadField(head_.flag25, "1");
    WriteHeadField(head_.flag18, "1");
}

// Returns 0 on success, -1 if the point does not open, 1000 if the request gets no answer, -2 if
// the server refuses and -3 if the customer declines to sign out another terminal. The session
// values change on success alone.
int CTraderCpMgr::Authenticate(const std::string& userId, const std::string& password,
                               const std::string& host, int port, const std::string& loginMode,
                               bool certificate) {
    const std::string portText = std::to_string(port);
    if (comm_->OpenAuthPoint(ProxyResolve(host), portText) != 0) return -1;
    BindTranCodes();
    WriteAuthHeader(userId);

    SessionValues values = s_.settings->Session();
    Req8006Auth req;
    req.oper_flag = 1;
    req.user_type = "2";
    req.user_id_type = loginMode;
    req.user_id = userId;
    // This digest is what the session keeps; UserLogin sends it again and CheckPassword compares
    // with it, so all three must use the long form.
    req.user_pwd = Md5Text(password, false);
    req.login_ip = CCommHandler::GetLocalIp();
    req.net_agent = values.netAgent;
    req.bank_no = values.bankNo;
    req.net_envionment = values.netEnvironment;
    req.isSign = certificate ? "1" : "0";

    char text[512];
    std::snprintf(text, sizeof text, "登录ip：%s，登录端口：%d", host.c_str(), port);
    Log("开始认证", text);

    Rsp8006Auth rsp;
    if (SendRequest(*this, rsp, req, "8006") != 0) {
        Log("认证失败", "连接服务器失败！");
        return 1000;
    }
    if (rsp.rsp_code != kRspCodeSuccess) {
        if (s_.prompts)
            s_.prompts->ShowMessage(rsp.rsp_msg.empty() ? "网络通讯异常!" : rsp.rsp_msg, true);
        Log("认证失败", rsp.rsp_msg);
        return -2;
    }
    // Column 0 is the number online and column 1 the limit. A zero or unreadable number in either
    // skips the question. With a limit of 3, the customer is asked at 3 online but not at 2.
    if (!rsp.htm_more_login_list.empty()) {
        const int online = std::atoi(rsp.htm_more_login_list.GetStringEx(0, 0).c_str());
        const int maximum = std::atoi(rsp.htm_more_login_list.GetStringEx(0, 1).c_str());
        if (online != 0 && maximum != 0 && online >= maximum) {
            std::snprintf(text, sizeof text,
                          "当前您多点登录的在线数为%d个，已超过最大连接数%d个，为了让您正常登录，"
                          "将强制签退一个在线交易端,是否继续？",
                          online, maximum);
            // Without a prompt interface nobody can agree, so this counts as a refusal.
            if (!s_.prompts || !s_.prompts->AskYesNo(text, "提示")) return -3;
        }
    }
    // UserLogin makes one attempt for each server loaded here, so the list must be filled before
    // it runs.
    LoadDirectMode(rsp.htm_server_list);
    comm_->LogServerInfo();

    // SetSession takes the whole record, so it is read again after the request and the question;
    // writing back the earlier copy would undo changes made meanwhile.
    values = s_.settings->Session();
    values.userId = userId;
    values.sessionId = rsp.session_id;
    values.sessionKey = rsp.session_key;
    values.passwordDigest = req.user_pwd;
    s_.settings->SetSession(values);
    Log("认证成功", "");
    return 0;
}

// Replaces the server list. With direct mode on, the rows come from the configuration file and are
// added as they stand; otherwise they come from the authentication reply and their addresses are
// resolved first.
void CTraderCpMgr::LoadDirectMode(const HashtableMsg& servers) {
    comm_->ClearServers();
    base::ProfileFile config(SessionEnv().ConfigIniPath());
    std::string direct = config.GetString("info", "DirectMode", "");
    // One character decides, so a value such as "10" also switches direct mode on.
    if (direct.size() > 1) direct.resize(1);
    if (direct == "1") {
        std::string info = config.GetString("info", "DirectModeInfo", "");
        if (info.size() > 1999) info.resize(1999);
        HashtableMsg table(info);
        for (size_t i = 0; i < table.size(); ++i) comm_->AddServer(table.GetMap(i));
        return;
    }
    for (size_t i = 0; i < servers.size(); ++i) {
        // The row is a copy, so the resolved addresses do not change the reply. A key missing from
        // the row is left out, not added.
        HashtableMsg::Row row = servers.GetMap(i);
        for (const char* key :
             {"broadcast_ip", "query_ip", "risk_broadcast_ip", "trans_ip", "risk_trans_ip"}) {
            auto it = row.find(key);
            if (it != row.end()) it->second = ProxyResolve(it->second);
        }
        comm_->AddServer(row);
    }
}

// Returns 0, or 1 when the password has to be changed, and -1 on failure. needSetEmail is written
// on success alone. A broadcast port that does not open fails the login late: the session values
// and tables are filled by then, but loggedIn_ is not set.
int CTraderCpMgr::UserLogin(bool& needSetEmail, const std::string& loginMode) {
    SessionValues values = s_.settings->Session();
    if (values.sessionId.empty() || values.sessionKey.empty()) return -1;

    base::ProfileFile config(SessionEnv().ConfigIniPath());
    std::string verNum = config.GetString("info", "HJ.ver_num", "");
    if (verNum.size() > 9) verNum.resize(9);
    std::string downPara = config.GetString("info", "HJ.is_down_para", "");
    if (downPara.size() > 1) downPara.resize(1);

    Req8001Login req;
    req.oper_flag = 1;
    req.user_type = "2";
    req.user_id = values.userId;
    req.user_pwd = values.passwordDigest;
    req.bank_no = values.bankNo;
    req.ver_num = verNum;
    req.is_down_para = downPara;
    req.user_id_type = loginMode;
    req.login_ip = CCommHandler::GetLocalIp();
    req.session_id = values.sessionId;
    req.isSign = "0";
    req.login_server_code = "M006";

    comm_->OpenTransPoints();
    Rsp8001Login rsp;
    bool answered = false;
    // The count bounds the attempts, one for each server. An empty list sends nothing and ends as
    // a failed connection.
    const int servers = comm_->ServerCount();
    for (int i = 0; i < servers && !answered; ++i) {
        // A failed send moves the connection manager to the next server.
        answered = SendRequest(*this, rsp, req, "8001", 30) == 0;
    }
    if (!answered) {
        Log("登录失败", "连接服务器失败！");
        return -1;
    }
    if (comm_->OpenQueryPoint() != 0 || comm_->OpenRiskPoint() != 0) return -1;
    if (rsp.rsp_code != kRspCodeSuccess) {
        if (s_.prompts)
            s_.prompts->ShowMessage(rsp.rsp_msg.empty() ? "网络通讯异常!" : rsp.rsp_msg, true);
        Log("登录失败", rsp.rsp_msg);
        return -1;
    }
    // The result is not used: a missing or refused updater does not stop the login.
    StartUpdater();

    // Written to the user file in use before SetUserIni selects the customer's. Both keys are
    // written again below, with the path asked for anew and the user id from the reply.
    base::ProfileFile(s_.settings->UserIniPath())
        .WriteString("Display", "cust_code", values.userId);
    base::ProfileFile(s_.settings->UserIniPath()).WriteString("Display", "LoginMode", loginMode);
    s_.settings->SetUserIni(values.userId);

    values = s_.settings->Session();
    values.exchDate = rsp.exch_date;
    values.lastExchDate = rsp.last_exch_date;
    values.marketState = rsp.m_sys_stat;
    values.userName = rsp.user_name;
    values.organisationName = s_.settings->OrganisationName();
    values.takeMen = rsp.alm_take_man_list;
    values.acctType = rsp.acct_type;
    values.unconfirmedStatements = rsp.no_affirm_rpt_num;
    values.unreadBulletins = rsp.alm_noread_bulletin_list;
    // The id typed at login can be of another kind, as loginMode tells the server, so the id from
    // the reply takes over from here.
    values.userId = rsp.user_id;
    {
        CVornGuard guard(headLock_);
        WriteHeadField(head_.branch_id, rsp.branch_id);
        WriteHeadField(head_.user_id, rsp.user_id);
    }
    base::ProfileFile userIni(s_.settings->UserIniPath());
    userIni.WriteString("Display", "cust_code", values.userId);
    userIni.WriteString("Display", "LoginMode", loginMode);

    // The first of the two menu codes found decides. If neither is in the list, bankTransferMenu
    // keeps the value read from the session.
    for (size_t i = 0; i < rsp.alm_menu_info.size(); ++i) {
        const std::string menu = rsp.alm_menu_info.GetStringEx(i, 0);
        if (menu == "M030000") {
            values.bankTransferMenu = 1;
            break;
        }
        if (menu == "M030100") {
            values.bankTransferMenu = 0;
            break;
        }
    }
    values.serverPreOrder = rsp.auto_entry_menu_id == "M000000";
    // Must come before SeedOrderNoBase, which reads the user id back from the settings.
    s_.settings->SetSession(values);
    {
        std::lock_guard<std::mutex> guard(helperLock_);
        loginReply_ = rsp;
    }

    // A stored flag of "1" saves the version without comparing. Otherwise the server's must be
    // newer within three parts, and an empty local version does not count as older.
    if (downPara == "1" || IsNewerVersion(verNum, rsp.version, 3)) SaveServerVersion(rsp.version);

    const std::string serverData = s_.settings->ServerDataIni();
    // Gives a null pointer for an empty list. The other pointers lead into rsp, so they are valid
    // until this method returns.
    auto listOrNone = [](const ArrayListMsg& list) { return list.empty() ? nullptr : &list; };
    CurrentSession().varieties().Setup(&calls_, serverData);
    CurrentSession().varieties().InitWithStore(refs_, listOrNone(rsp.alm_variety_list));
    CurrentSession().oldCodeTables().Setup(&calls_, serverData);
    CurrentSession().oldCodeTables().Init(refs_, listOrNone(rsp.alm_code_table_list));
    CurrentSession().codeTables().Setup(&calls_, serverData);
    CurrentSession().codeTables().Init(listOrNone(rsp.alm_code_table_list));
    CurrentSession().prodCodes().Setup(&calls_, serverData);
    CurrentSession().prodCodes().InitWithStore(refs_, listOrNone(rsp.alm_prod_code_list));
    {
        std::lock_guard<std::mutex> guard(helperLock_);
        // Must come before the GetParaValue calls below, or they could return values cached before
        // this login.
        CSoftKeyboardSwitch::ClearParamCache(paraCache_);
    }
    CurrentSession().positions().Bind(&data_);
    boundLookups_.store(true);

    SeedOrderNoBase();
    Rsp2040FareList fares;
    // A failed fare request leaves the fare lists as they were, and the login goes on.
    if (calls_.Messages().Handle2040(fares) == 0)
        data_.SetFareLists(FareLists{fares.alm_b_fare_list, fares.alm_m_fare_list});
    LoadUiSettings();
    PreloadQuotations();
    if (s_.hooks) s_.hooks->ReloadStopPL();
    CurrentSession().quotePrices().SetQuoteMap(&data_);

    // The result is dropped on purpose of the call's side effect: an answer goes into paraCache_,
    // so a later caller gets it without a request.
    GetParaValue("MaxEntrAmount", "0");
    delay_->Start(GetParaValue("BroadcastDelayActionTime", "700"));
    // The whole account after the delay: funds, deferred positions, storage, customer data.
    delay_->RequestAll();

    if (comm_->OpenInterfaceYCEx() != 0) {
        if (s_.prompts) s_.prompts->ShowMessage("打开广播端口失败！", false);
        return -1;
    }
    if (s_.hooks) {
        s_.hooks->StartAutoSend();
        windows_.SetMainWnd(s_.hooks->MainWindow());
    }
    const std::string notice = SameUserNoticeText(rsp);
    if (!notice.empty() && s_.prompts) s_.prompts->ShowMessage(notice, false);

    // Set after the ports, tables and windows are ready, so whoever sees true finds them in place.
    loggedIn_.store(true);
    needSetEmail = rsp.need_change_email == "1";
    // The session id stays out of the log.
    char text[256];
    std::snprintf(text, sizeof text, "客户%s登录成功，登陆SessionID：%s", values.userId.c_str(),
                  std::string(kMaskedValue).c_str());
    Log(text, "");
    return rsp.need_change_pwd == "1" ? 1 : 0;
}

Rsp8001Login CTraderCpMgr::LoginReply() const {
    std::lock_guard<std::mutex> guard(helperLock_);
    return loginReply_;
}

// If the request fails, loggedIn_ stays true and the caller gets -1.
int CTraderCpMgr::Logout() {
    const SessionValues values = s_.settings->Session();
    Req8002Logout req;
    req.oper_flag = 1;
    req.user_type = "1";
    req.user_id = values.userId;
    req.session_id = values.sessionId;
    Rsp8002Logout rsp;
    if (SendRequest(*this, rsp, req, "8002", 20) == 0) {
        Log("请求退出成功", "");
        loggedIn_.store(false);
        return 0;
    }
    Log("请求退出失败", rsp.rsp_msg);
    return -1;
}

// Needs no login: it opens the authentication point and fills the header itself. Returns -1 when
// there is no connection or answer and -2 when the server refuses; the response then holds the
// server's reason.
int CTraderCpMgr::ResetPassword(const std::string& userId, const std::string& host, int port,
                                const Req2202ResetPwd& request, Rsp2202ResetPwd& response) {
    if (comm_->OpenAuthPoint(ProxyResolve(host), std::to_string(port)) != 0) return -1;
    BindTranCodes();
    WriteAuthHeader(userId);
    if (SendRequest(*this, response, request, "2202") != 0) {
        if (s_.prompts) s_.prompts->ShowMessage("请求异常!", true);
        return -1;
    }
    if (response.rsp_code == kRspCodeSuccess) return 0;
    if (s_.prompts)
        s_.prompts->ShowMessage(response.rsp_msg.empty() ? "网络通讯异常!" : response.rsp_msg,
                                true);
    return -2;
}

// Looks in the cache first, then asks the server. The default is returned but not cached, so the
// next call asks again. Two threads that miss together may both ask, and the later answer stays.
std::string CTraderCpMgr::GetParaValue(const std::string& paraId, const std::string& def) {
    {
        std::lock_guard<std::mutex> guard(helperLock_);
        auto it = paraCache_.find(paraId);
        if (it != paraCache_.end()) return it->second;
    }
    // No lock while the request runs: it may take seconds.
    Rsp9030Para rsp;
    if (calls_.Messages().Handle9030(rsp, paraId) != 0 || rsp.htm_para_info.empty()) return def;
    const std::string value = rsp.htm_para_info.GetString(0, "para_value");
    std::lock_guard<std::mutex> guard(helperLock_);
    paraCache_[paraId] = value;
    return value;
}

// Compares locally, without a request, and returns 0 for a match.
int CTraderCpMgr::CheckPassword(const std::string& password) const {
    return Md5Text(password, false) == s_.settings->Session().passwordDigest ? 0 : -1;
}

// An empty version is stored as "1.0.0", which leaves a later login something to compare. Clearing
// the flag ends a forced save.
void CTraderCpMgr::SaveServerVersion(const std::string& version) {
    base::ProfileFile config(SessionEnv().ConfigIniPath());
    config.WriteString("Info", "HJ.ver_num", version.empty() ? "1.0.0" : version);
    config.WriteString("Info", "HJ.is_down_para", "0");
}

// Returns 1 if the program was started and 0 in every other case, including an empty entry or a
// refused name.
int CTraderCpMgr::StartUpdater() {
    std::string entry =
        base::ProfileFile(base::ProgramFolder() + "Update.ini").GetString("Update", "Ostrel", "");
    if (entry.size() > 259) entry.resize(259);
    if (entry.empty()) return 0;
    std::string program;
    std::string parameters;
    if (!SplitUpdaterEntry(entry, program, parameters)) {
        Log("启动升级程序失败", program);
        return 0;
    }
    if (!s_.hooks || !s_.hooks->StartProgram(base::ProgramFolder() + program, parameters)) return 0;
    return 1;
}

// The order number base joins user id and local time, so a later login of the same user in the
// same month gets a higher one unless the maximum is reached.
void CTraderCpMgr::SeedOrderNoBase() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    calls_.Messages().SetOrderNoBase(OrderNoBaseOf(s_.settings->Session().userId, local));
}

// Loads the quotations of the contracts listed in the customer's column settings, before any
// window asks for them.
void CTraderCpMgr::PreloadQuotations() {
    const std::string text = base::ProfileFile(s_.settings->QueryConfigPath("InsID"))
                                 .GetString("Info", "AllColumnIDs", "");
    std::vector<std::string> ids;
    SplitStdStrings(text, kListSeparator, ids, true, true);
    data_.PreloadQuotations(ids);
}

}  // namespace trading
