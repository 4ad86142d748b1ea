/*
 * Manages the client's connections to the trading servers: short-lived request points kept in
 * slots, and one push point that delivers broadcasts. A server list and a current position supply
 * the addresses, and ConnectServer rebuilds everything in a fixed order for a chosen server.
 * Configuration, list, position and points share lock_; methods ending in Locked expect the caller
 * to hold it. Points are handed out as shared pointers, so replacing a slot does not destroy one
 * that is still sending. Incoming broadcasts reach registered receivers through Forward, which
 * uses a separate mutex and a count of running deliveries.
 */
#include "trading/comm_handler.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "net/address.h"
#include "trading/io_selector.h"
#include "trading/log_writer.h"
#include "trading/session_context.h"
#include "trading/session_env.h"

namespace trading {
namespace {

// A missing column reads as an empty string, which atoi later turns into port 0.
std::string Value(const HashtableMsg::Row& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

}  // namespace

CCommHandler::CCommHandler() : config_(std::make_unique<CConfigImpl>()) {}

CCommHandler::~CCommHandler() { Finish(); }

// Resets the position to the first server before reading the file, so a chosen server has to be
// selected again after each load. Even a failed load leaves the position at 0.
int CCommHandler::LoadConfig(const std::string& path) {
    CConfig* logger = nullptr;
    {
        CVornGuard guard(lock_);
        position_ = 0;
        if (!config_) config_ = std::make_unique<CConfigImpl>();
        if (config_->Load(path) != 0) return -1;
        ReplyKeys keys;
        // Without this section the receiver is still configured, with keys as ReplyKeys creates
        // them.
        if (CConfig* decoder = config_->GetProperties("ReplyDecoder")) {
            decoder->GetProperty("KeyA", keys.keyA);
            decoder->GetProperty("KeyB", keys.keyB);
            decoder->GetProperty("IV", keys.iv);
        }
        CurrentSession().shortReceiver().Configure(keys);
        logger = config_->GetProperties("logger");
        if (FrameworkLog().Initial(logger) != 0) return -1;
    }
    if (FrameworkLog().Start() != 0) return -1;
    return 0;
}

// Tears down the push point first, then the request points and the configuration. Moving push_ out
// under the lock means a second call, such as the one from the destructor, finds no push point to
// stop. Afterwards config_ is null, so opening a point fails until a configuration is loaded
// again.
void CCommHandler::Finish() {
    std::shared_ptr<PushPoint> push;
    {
        CVornGuard guard(lock_);
        push = std::move(push_);
    }
    // Outside the lock: the I/O thread may need it while it finishes its work.
    if (push) {
        VORN_LOG(VORN_LOG_INFO, "停止连接点YC");
        push->Stop();
        VORN_LOG(VORN_LOG_INFO, "清理连接点YC");
        push->Finish();
        push.reset();
    }
    CVornGuard guard(lock_);
    for (auto& p : points_) p.reset();
    config_.reset();
}

std::string CCommHandler::GetLocalIp() {
    // One byte less than the buffer is offered, so the zero-filled last byte ends the string even
    // if the host name is cut.
    char name[155] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    uint32_t address = 0;
    if (net::ResolveIpv4(name, &address) != 0) return {};
    return net::FormatIpv4(address);
}

// The settings are read anew for each opened point, so a changed proxy takes effect with the next
// open.
void CCommHandler::ApplyProxy(CConnectPointSync& point) {
    ProxySettings proxy = SessionEnv().Proxy();
    point.SetProxy(proxy.type, proxy.host, proxy.port, proxy.user, proxy.password);
}

// Writes the address keys into the shared configuration section, builds a point from it and stores
// it in the slot. A return of 0 means that the slot was filled, not that the point can connect. A
// previous point in the slot lives on while a caller still holds it.
template <class P>
int CCommHandler::OpenPoint(const char* sectionName,
                            const std::vector<std::pair<std::string, std::string>>& keys,
                            int slot) {
    if (!config_) return -1;
    CConfig* section = config_->GetProperties(sectionName);
    if (!section) return -1;
    for (const auto& [key, value] : keys) section->SetProperty(key, value);
    auto point = std::make_shared<CTcpShortCpCli<P>>();
    // A point whose initialisation failed fails every send.
    point->Init(section);
    ApplyProxy(*point);
    points_[slot] = std::move(point);
    return 0;
}

int CCommHandler::OpenAuthPointLocked(const std::string& host, const std::string& port) {
    return OpenPoint<CProcessInterfaceB1C>("IFB1C", {{"ip", host}, {"port", port}}, kAuthPoint);
}

// Fills two slots with separate points to the same server and section. If the server list is
// empty, the row is empty too and both points get blank addresses.
int CCommHandler::OpenTransPointsLocked() {
    HashtableMsg::Row row = RowLocked(position_);
    std::vector<std::pair<std::string, std::string>> keys = {
        {"ip", Value(row, "trans_ip")},
        {"port", Value(row, "trans_port")},
        {"SessionID", SessionEnv().SessionId()},
    };
    if (OpenPoint<CProcessInterfaceB2C>("IFB2C", keys, kTransPoint) != 0) return -1;
    return OpenPoint<CProcessInterfaceB2C>("IFB2C", keys, kDefaultTransPoint);
}

// Like the transaction points, this one carries the session id, so it must be opened again for a
// new id to be used.
int CCommHandler::OpenQueryPointLocked() {
    HashtableMsg::Row row = RowLocked(position_);
    return OpenPoint<CProcessInterfaceB3C>("IFB3C",
                                           {{"ip", Value(row, "query_ip")},
                                            {"port", Value(row, "query_port")},
                                            {"SessionID", SessionEnv().SessionId()}},
                                           kQueryPoint);
}

int CCommHandler::OpenRiskPointLocked() {
    HashtableMsg::Row row = RowLocked(position_);
    return OpenPoint<CProcessInterfaceB4C>(
        "IFB4C", {{"ip", Value(row, "risk_trans_ip")}, {"port", Value(row, "risk_trans_port")}},
        kRiskPoint);
}

int CCommHandler::OpenAuthPoint(const std::string& host, const std::string& port) {
    CVornGuard guard(lock_);
    return OpenAuthPointLocked(host, port);
}

int CCommHandler::OpenTransPoints() {
    CVornGuard guard(lock_);
    return OpenTransPointsLocked();
}

int CCommHandler::OpenQueryPoint() {
    CVornGuard guard(lock_);
    return OpenQueryPointLocked();
}

int CCommHandler::OpenRiskPoint() {
    CVornGuard guard(lock_);
    return OpenRiskPointLocked();
}

// Rebuilds the point for the current server; the outcome is not reported. SendWithRetry passes its
// slot as kind, so the slot constants have to agree with these case numbers.
void CCommHandler::ReopenPoint(int kind) {
    CVornGuard guard(lock_);
    switch (kind) {
        case 0: {
            HashtableMsg::Row row = RowLocked(position_);
            OpenAuthPointLocked(Value(row, "trans_ip"), Value(row, "trans_port"));
            break;
        }
        case 1:
            OpenTransPointsLocked();
            break;
        case 2:
            OpenQueryPointLocked();
            break;
        case 3:
            OpenRiskPointLocked();
            break;
        default:
            break;
    }
}

// Replaces the push point with a new one for the current server. If the section is missing, it
// returns -1 before touching the existing point, which keeps running. Otherwise the old point is
// finished before the new one starts, so this call never has both running.
int CCommHandler::OpenInterfaceYCEx() {
    std::shared_ptr<PushPoint> old;
    std::shared_ptr<PushPoint> point;
    {
        CVornGuard guard(lock_);
        CConfig* section = config_ ? config_->GetProperties("IFYC") : nullptr;
        if (!section) return -1;
        // With an empty server list the address already in the section is left as it is.
        if (!servers_.empty()) {
            std::vector<std::string> hosts;
            std::vector<std::string> ports;
            // The current server goes first and the others follow in list order as alternatives.
            // With three servers and position 1, the order is 1, 0, 2.
            HashtableMsg::Row current = RowLocked(position_);
            hosts.push_back(Value(current, "broadcast_ip"));
            ports.push_back(Value(current, "broadcast_port"));
            for (int i = 0; i < static_cast<int>(servers_.size()); ++i) {
                if (i == position_) continue;
                hosts.push_back(Value(servers_[i], "broadcast_ip"));
                ports.push_back(Value(servers_[i], "broadcast_port"));
            }
            ProxySettings proxy = SessionEnv().Proxy();
            if (proxy.type != ProxyType::kNone) {
                // Every connect goes to the proxy, which tunnels to the current server.
                SessionEnv().SetPushTargetThroughProxy(
                    Value(current, "broadcast_ip"),
                    std::atoi(Value(current, "broadcast_port").c_str()));
                section->SetProperty("ip", proxy.host);
                section->SetProperty("port", std::to_string(proxy.port));
            } else {
                section->SetProperty("ip", hosts);
                section->SetProperty("port", ports);
            }
        }
        section->SetProperty("user_id", SessionEnv().AccountId());
        section->SetProperty("user_type", "2");
        old = std::move(push_);
        VORN_LOG(VORN_LOG_INFO, "初始化连接点YC");
        point = std::make_shared<PushPoint>();
        int id = kPushPointId;
        point->Bind(this, &id);
        point->Init(section);  // the client keeps a copy of the section
        push_ = point;
    }
    // The old point is finished (not stopped first) outside the lock.
    if (old) old->Finish();
    TimerManager().Start();
    point->Start();
    return 0;
}

// Any index outside the list gives an empty row, so callers need no range check of their own. The
// row is a copy and stays valid after the lock is released.
HashtableMsg::Row CCommHandler::RowLocked(int n) const {
    if (n < 0 || n >= static_cast<int>(servers_.size())) return {};
    return servers_[n];
}

// Gives the existing points the current server's address without rebuilding them. Empty slots are
// skipped. The authentication slot is not covered; it takes its address when it is opened.
void CCommHandler::SetServerIpsLocked() {
    HashtableMsg::Row row = RowLocked(position_);
    auto point = [&](int slot, const char* ip, const char* port) {
        if (points_[slot])
            points_[slot]->SetIp(Value(row, ip), std::atoi(Value(row, port).c_str()));
    };
    point(kTransPoint, "trans_ip", "trans_port");
    point(kDefaultTransPoint, "trans_ip", "trans_port");
    point(kQueryPoint, "query_ip", "query_port");
    point(kRiskPoint, "risk_trans_ip", "risk_trans_port");
}

int CCommHandler::SetServerIps() {
    CVornGuard guard(lock_);
    SetServerIpsLocked();
    return 0;
}

// Wraps around at the end: with three servers, 0 leads to 1, 1 to 2 and 2 to 0. A negative
// position leads to 0, and an empty list gives -1.
int CCommHandler::NextServerIndexLocked() const {
    int count = static_cast<int>(servers_.size());
    if (count == 0) return -1;
    if (position_ < 0 || position_ >= count - 1) return 0;
    return position_ + 1;
}

int CCommHandler::NextServerIndex() const {
    CVornGuard guard(lock_);
    return NextServerIndexLocked();
}

// A negative n means the next server, and an n past the end is reduced to the last one. With fewer
// than two servers nothing changes. The push point is not moved here, so OpenInterfaceYCEx has to
// run afterwards for broadcasts to come from the new server.
void CCommHandler::SwitchToNextServer(int n) {
    HashtableMsg::Row row;
    {
        CVornGuard guard(lock_);
        int count = static_cast<int>(servers_.size());
        if (count < 2) return;
        if (n < 0) n = NextServerIndexLocked();
        if (n >= count) n = count - 1;
        if (n < 0) return;
        position_ = n;
        SetServerIpsLocked();
        // Copied so that the logging below can run without the lock.
        row = servers_[n];
    }
    if (SessionEnv().PrintPackets()) {
        TransactionLog().Log(
            __FILE__, __LINE__, 0, 0, "切换到下一个服务器，服务器位置：%d，[%s:%s]", n,
            Value(row, "broadcast_ip").c_str(), Value(row, "broadcast_port").c_str());
    } else {
        TransactionLog().Log(__FILE__, __LINE__, 0, 0, "切换到下一个服务器，服务器位置：%d", n);
    }
}

int CCommHandler::SendWithRetry(int slot, CPacket& request, CPacket& response, int timeoutSeconds) {
    // The second transaction slot is refused here, since ReopenPoint has no case of its own for
    // it.
    if (slot != kAuthPoint && slot != kTransPoint && slot != kQueryPoint && slot != kRiskPoint)
        return -1;
    int count = ServerCount();
    if (count == 0) return -1;
    int result = -1;
    for (int i = 0; i < count - 1; ++i) {
        ReopenPoint(slot);
        // The shared pointer keeps this point alive during the send, which runs without lock_.
        // Another thread may replace the slot in the meantime.
        std::shared_ptr<CConnectPointSync> point = GetPoint(slot);
        if (!point) continue;
        result = point->Send(request, response, timeoutSeconds);
        if (result == 0) break;
    }
    return result;
}

// The order matters. Finish drops the old configuration, and LoadConfig sets the position back to
// 0, so the switch to n must come after it. The push point is opened last because it reads the
// position to decide which server comes first.
bool CCommHandler::ConnectServer(int n) {
    // Negative values must stop here, because SwitchToNextServer would read them as a request for
    // the next server.
    if (n < 0 || n >= ServerCount()) return false;
    Finish();
    {
        CVornGuard guard(lock_);
        if (!config_) config_ = std::make_unique<CConfigImpl>();
    }
    LoadConfig(SessionEnv().ConfigIniPath());
    ReopenPoint(0);
    OpenTransPoints();
    OpenQueryPoint();
    OpenRiskPoint();
    // With a single server this does nothing, which is fine because n can only be 0 and the
    // position already is.
    SwitchToNextServer(n);
    if (SessionNotifier* notifier = Notifier()) notifier->BindTranCodes();
    if (OpenInterfaceYCEx() == 0) return true;
    if (SessionNotifier* notifier = Notifier()) notifier->ShowPushPortFailure();
    return false;
}

// The position is left alone; until servers are added again, row lookups just return empty rows.
void CCommHandler::ClearServers() {
    CVornGuard guard(lock_);
    servers_.clear();
}

void CCommHandler::AddServer(const HashtableMsg::Row& row) {
    CVornGuard guard(lock_);
    servers_.push_back(row);
}

int CCommHandler::ServerCount() const {
    CVornGuard guard(lock_);
    return static_cast<int>(servers_.size());
}

HashtableMsg::Row CCommHandler::GetServer(int n) const {
    CVornGuard guard(lock_);
    return RowLocked(n);
}

HashtableMsg::Row CCommHandler::GetCurrentServer() const {
    CVornGuard guard(lock_);
    return RowLocked(position_);
}

std::vector<std::string> CCommHandler::GetServerNames() const {
    CVornGuard guard(lock_);
    std::vector<std::string> names;
    for (const auto& row : servers_) names.push_back(Value(row, "server_name"));
    return names;
}

int CCommHandler::ServerPosition() const {
    CVornGuard guard(lock_);
    return position_;
}

// Builds the text under the lock and writes it afterwards, so log output does not hold up other
// users of the connection data.
void CCommHandler::LogServerInfo() {
    std::string text;
    int position;
    {
        CVornGuard guard(lock_);
        for (const auto& row : servers_) {
            for (const auto& [key, value] : row) text += key + ":" + value + "ˇ";
            text += "｜";
        }
        position = position_;
    }
    TransactionLog().Log(__FILE__, __LINE__, 0, 0, "服务器信息：%s，当前服务器位置：%d",
                         text.c_str(), position);
}

// kDefaultTransPoint is the highest slot. The result is also null for a valid slot that has not
// been opened or was cleared by Finish.
std::shared_ptr<CConnectPointSync> CCommHandler::GetPoint(int slot) const {
    if (slot < 0 || slot > kDefaultTransPoint) return nullptr;
    CVornGuard guard(lock_);
    return points_[slot];
}

std::shared_ptr<PushPoint> CCommHandler::GetPushPoint() const {
    CVornGuard guard(lock_);
    return push_;
}

// A receiver is stored once, however often it registers. The pointer is not owned, so the receiver
// must unregister before it is destroyed.
void CCommHandler::RegisterReceiver(CPacketReceiver* receiver) {
    std::lock_guard<std::mutex> lock(receiversMutex_);
    if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
        receivers_.push_back(receiver);
}

// When this returns on a thread other than the I/O thread, no delivery that could still use the
// receiver is running, and it may be destroyed.
void CCommHandler::UnregisterReceiver(CPacketReceiver* receiver) {
    std::unique_lock<std::mutex> lock(receiversMutex_);
    auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (it != receivers_.end()) receivers_.erase(it);
    // The I/O thread must not wait: when called from inside OnPush, it would be waiting for its
    // own delivery to end.
    if (CurrentSession().io().IsIoThread()) return;
    // A push being handed out may still be inside the receiver.
    while (dispatching_ > 0) {
        // Forward needs this mutex to lower the count, so it is released while waiting. The loop
        // then checks again, because another push may have begun in between.
        lock.unlock();
        dispatchIdle_.Wait();
        lock.lock();
    }
}

// Accepts only broadcast packets with a point id below 5 and returns -1 for everything else.
// Receivers are called without the mutex, so they can register or unregister from within OnPush.
int CCommHandler::Forward(CPacket& packet, const int* pointId) {
    if (!pointId || *pointId >= 5) return -1;
    auto* push = dynamic_cast<CBroadcastPacket*>(&packet);
    if (!push) return -1;
    CBroadcastPacket copy(*push);
    std::string apiName;
    copy.GetParameterVal("ApiName", apiName);
    VORN_LOG(VORN_LOG_ERROR, "ApiName:%s", copy.GetCmdID().c_str());
    std::vector<CPacketReceiver*> receivers;
    {
        std::lock_guard<std::mutex> lock(receiversMutex_);
        // The list copy and the raised count belong in one locked step. Otherwise an unregistering
        // thread could see no delivery running while this one already holds its receiver.
        receivers = receivers_;
        ++dispatching_;
        dispatchIdle_.Reset();
    }
    for (CPacketReceiver* r : receivers) {
        {
            // A receiver that was unregistered meanwhile is skipped.
            std::lock_guard<std::mutex> lock(receiversMutex_);
            if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) continue;
        }
        r->OnPush(packet);
    }
    std::lock_guard<std::mutex> lock(receiversMutex_);
    // Only the last of several overlapping deliveries wakes the waiting threads.
    if (--dispatching_ == 0) dispatchIdle_.Set();
    return 0;
}

}  // namespace trading
