// The long push connection: a client that connects through a list of broadcast addresses (and,
// with a proxy, through its tunnel), logs in, keeps the line alive with a heartbeat, hands every
// push to its connection point, and connects again when the line drops. Its socket, timers and
// tunnel live on the framework's I/O thread (CSelectorIo); the push dispatch runs there too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "trading/io_selector.h"
#include "trading/net_monitor.h"
#include "trading/packet.h"
#include "trading/proxy_tunnel.h"
#include "trading/session_env.h"
#include "trading/utility.h"

namespace trading {

class CProtocolCommClient;
class CProtocolConnectPoint;

// ---- framework ----------------------------------------------------------------------------

// The stage of a client: 2 running, 3 stopped.
class CAction {
  public:
    enum Stage : int { kStageNone = 0, kStageRunning = 2, kStageStopped = 3 };
    virtual ~CAction() = default;
    int GetStage() const { return stage_.load(); }
    virtual int StateCheck() { return 0; }
    virtual int StateRollback() { return 0; }

  protected:
    std::atomic<int> stage_{kStageNone};
};

// Connection states: 1 connected, 2 not connected, 0 connecting.
enum ConnState : int { kConnConnecting = 0, kConnConnected = 1, kConnClosed = 2 };

// Where a long connection stands.
enum class LinkPhase {
    kIdle,        // no connection; a connect may be due
    kConnecting,  // the socket's connect is under way
    kTunnelling,  // connected to the proxy; only the tunnel's own steps are written
    kOpen,        // connected: packets flow
    kFinished,    // released; nothing runs any more
};

// The two end points of a connection: the server's, then our own.
struct PeerInfo {
    std::string addr1;
    int port1 = 0;
    std::string addr2;
    int port2 = 0;
};

// Base of the protocol object of one long connection. Runs on the I/O thread except SendData.
class CAppProcess {
  public:
    virtual ~CAppProcess() = default;

    int SocketID() const { return socket_; }
    void SocketID(int socket) { socket_ = socket; }
    void GetPeerInfo(PeerInfo* peer) const { *peer = peer_; }
    void SetPeerInfo(const PeerInfo& peer) { peer_ = peer; }
    void Bind(CProtocolCommClient* client) { client_ = client; }

    // Writes on the connection; from any thread. The count, or -1 when it is not open.
    int SendData(const char* data, size_t count);
    // The heartbeat timer: OnTimer every `period` timer seconds, on the I/O thread.
    int CreateTimer(int period);
    void DestroyTimer();

    virtual int OnPacket(const char* bytes, size_t length) = 0;
    virtual int OnConnect() = 0;
    virtual void OnClose() = 0;
    virtual int OnTimer(int* period) = 0;
    virtual std::string GetName() const = 0;

  protected:
    CProtocolCommClient* client_ = nullptr;

  private:
    int socket_ = -1;
    PeerInfo peer_;
};

class CAppProcessClient : public CAppProcess {
  public:
    // Hands a received packet to the framework's delivery (the client's connection point).
    int OnRecvPacket(CPacket& packet);
    virtual int OnLogin() { return 0; }
};

class CTcpAppProcessClient : public CAppProcessClient {
  public:
    virtual int Init(CConfig* section);
    // Packets received, bytes received, packets sent, bytes sent.
    void GetFlowStatics(uint32_t counters[4]) const;

  protected:
    // Opens a proxy tunnel on the new connection; `opened` runs once it is open. A tunnel that
    // fails or stays silent closes the connection.
    void BeginTunnel(std::unique_ptr<ProxyTunnel> tunnel, std::function<void()> opened);
};

// The framework's long client connection with reconnection over an address list.
class CProtocolCommClient : public CAction {
  public:
    CProtocolCommClient();
    ~CProtocolCommClient() override;
    CProtocolCommClient(const CProtocolCommClient&) = delete;
    CProtocolCommClient& operator=(const CProtocolCommClient&) = delete;

    // Reads the address lists "ip" and "port" of the section, and the framework's own
    // "reconnect_ms" (pause after a whole round of failed connects; 3000) and "tunnel_timeout_ms"
    // (how long a proxy may take to answer a step; 10000). -1 without a section.
    virtual int Init(CConfig* section);
    // Starts connecting in the background (first address first).
    virtual int Start();
    // Closes the connection; no reconnection follows.
    virtual int Stop();
    // Closes and releases everything; nothing of the client runs on the I/O thread afterwards.
    virtual int Finish();
    virtual int SendPacket(CPacket& packet) = 0;

    LinkPhase Phase() const { return phase_.load(); }
    int GetConnState() const;
    // Connects again, to the next address of the list.
    void NotifyConnect();
    void Bind(CProtocolConnectPoint* point) { point_ = point; }
    CProtocolConnectPoint* BoundPoint() const { return point_; }
    // A copy of the section taken by Init: the I/O thread never reads the manager's own.
    CConfig* Section() const { return section_.get(); }
    CSelectorIo* GetSelector();
    // Packets received, bytes received, packets sent, bytes sent.
    void GetFlowStatics(uint32_t counters[4]) const;

    // Delivery of a received packet to the bound point.
    virtual int OnRecvPacket(CPacket& packet);

    // I/O thread, called by the framework.
    virtual int OnConnect(int socket, const PeerInfo& peer, int flag);
    virtual void CloseProcess(CAppProcess* process);
    // The protocol object that receives the connection's data.
    virtual CAppProcess* ActiveProcess() = 0;

    // Used by CAppProcess.
    int SendBytes(std::string bytes);
    int CreateTimer(CAppProcess* process, int period);
    void DestroyTimer();
    void StartTunnel(std::unique_ptr<ProxyTunnel> tunnel, std::function<void()> opened);

    struct Link;

  protected:
    // Runs the framework's part of Finish on the I/O thread and waits for it.
    void TearDown();

  private:
    friend struct Link;
    void ConnectNext();
    void ScheduleConnect(int64_t delayMs);
    void OnLinkConnect(int error);
    void OnLinkReadable();
    void OnLinkWritable();
    void CloseLink(bool notify);
    void DeliverFrames(uint64_t serial);
    int WriteNow(uint64_t serial, const std::string& bytes);
    void WriteRaw(const std::string& bytes);

    CProtocolConnectPoint* point_ = nullptr;
    std::unique_ptr<CConfigImpl> section_;
    std::vector<std::pair<std::string, int>> addresses_;
    int reconnectMs_ = 3000;
    int tunnelTimeoutMs_ = 10000;

    // I/O thread state.
    std::unique_ptr<Link> link_;
    size_t next_ = 0;
    size_t failedInRow_ = 0;
    std::string rx_;
    std::string tx_;
    std::unique_ptr<ProxyTunnel> tunnel_;
    std::function<void()> tunnelOpened_;
    uint64_t reconnectTimer_ = 0;
    uint64_t tunnelTimer_ = 0;
    uint64_t heartbeatTimer_ = 0;

    std::atomic<uint64_t> serial_{0};  // one per connection
    // Changed on the I/O thread (and by a tear-down without one), read anywhere.
    std::atomic<LinkPhase> phase_{LinkPhase::kIdle};
    std::atomic<uint32_t> flow_[4] = {0, 0, 0, 0};
    std::shared_ptr<std::atomic<bool>> alive_;
};

// The client of one protocol: owns the protocol object, which it makes at the first connect
// and keeps across reconnections.
template <class P>
class CProtocolCommClientImp : public CProtocolCommClient, public MonitorItemSource {
  public:
    ~CProtocolCommClientImp() override { Finish(); }

    int Finish() override {
        NetworkMonitor().Unregister(this);
        TearDown();  // no callback of the protocol object runs after this
        {
            CVornGuard guard(mutex_);
            process_.reset();
        }
        return CProtocolCommClient::Finish();
    }

    int Stop() override {
        CProtocolCommClient::Stop();
        CVornGuard guard(mutex_);
        if (process_) {
            VORN_LOG(VORN_LOG_NOTICE, "ProtocolCommCli closed scoekt:%d", process_->SocketID());
        }
        return 0;
    }

    int SendPacket(CPacket& packet) override {
        if (GetConnState() != kConnClosed) {
            CVornGuard guard(mutex_);
            if (process_) return process_->SendPacket(packet);
        }
        VORN_LOG(VORN_LOG_NOTICE, "Connetion has not been established!");
        return -1;
    }

    int OnConnect(int socket, const PeerInfo& peer, int flag) override {
        if (GetStage() == kStageStopped) {
            VORN_LOG(VORN_LOG_NOTICE, "OnConnect but stopped!");
            return 0;
        }
        if (flag == 0) {
            bool created = false;
            {
                CVornGuard guard(mutex_);
                if (!process_) {
                    process_ = std::make_unique<P>();
                    created = true;
                }
                process_->SocketID(socket);
                process_->SetPeerInfo(peer);
                process_->Bind(this);
                process_->Init(Section());
            }
            process_->OnConnect();
            ReportConnect(created, peer, process_->GetName());
        }
        return CProtocolCommClient::OnConnect(socket, peer, flag);
    }

    void CloseProcess(CAppProcess* process) override {
        P* p = dynamic_cast<P*>(process);
        if (!p) {
            VORN_LOG(VORN_LOG_ERROR, "ProtocolProcess is 0");
            return;
        }
        CNMO item;
        item.oid = "1.1.3.2.1.6";
        item.key = item.oid + "." + p->GetName();
        item.value = "2";
        item.stamp = MonitorStamp();
        NetworkMonitor().Update(item);
        p->OnClose();
        if (GetStage() == kStageRunning) NotifyConnect();
    }

    CAppProcess* ActiveProcess() override {
        CVornGuard guard(mutex_);
        return process_.get();
    }

    int QueryMonitorItem(CNMO& item) override {
        const std::string prefix = item.oid + ".";
        bool keyed =
            item.key.size() > prefix.size() && item.key.compare(0, prefix.size(), prefix) == 0;
        if ((item.oid == "1.1.3.2.1.7" || item.oid == "1.1.3.2.1.8") && keyed) {
            CVornGuard guard(mutex_);
            if (process_) {
                uint32_t counters[4];
                process_->GetFlowStatics(counters);
                item.stamp = MonitorStamp();
                item.value = std::to_string(item.oid == "1.1.3.2.1.7" ? counters[1] : counters[3]);
            }
        } else if (item.oid == "1.1.3.2.1.6") {
            item.stamp = MonitorStamp();
            item.value = std::to_string(GetConnState());
        }
        return 0;
    }

    P* process() {
        CVornGuard guard(mutex_);
        return process_.get();
    }

  private:
    void ReportConnect(bool created, const PeerInfo& peer, const std::string& name) {
        const std::pair<const char*, std::string> values[] = {
            {"1.1.3.2.1.2", peer.addr1}, {"1.1.3.2.1.3", std::to_string(peer.port1)},
            {"1.1.3.2.1.4", peer.addr2}, {"1.1.3.2.1.5", std::to_string(peer.port2)},
            {"1.1.3.2.1.6", "1"},        {"1.1.3.2.1.7", "0"},
            {"1.1.3.2.1.8", "0"},
        };
        std::string stamp = MonitorStamp();
        std::vector<CNMO> items;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [oid, value] : values) {
            CNMO item;
            item.oid = oid;
            item.key = std::string(oid) + "." + name;
            item.value = value;
            item.stamp = stamp;
            pairs.emplace_back(item.oid, item.key);
            items.push_back(std::move(item));
        }
        if (created) NetworkMonitor().Register(this, pairs);
        NetworkMonitor().Update(items);
    }

    std::unique_ptr<P> process_;
    CVornMutex mutex_;
};

// ---- connection points --------------------------------------------------------------------

class CConnectPointManager {
  public:
    virtual ~CConnectPointManager() = default;
    // A packet that a point received; 0, or -1 when it is refused.
    virtual int Forward(CPacket& packet, const int* pointId) = 0;
};

class CProtocolCpMgr : public CConnectPointManager {
  public:
    // A point connected or closed: -1 for an identifier above 4.
    virtual int OnPointConnect(const int* pointId) { return pointId && *pointId > 4 ? -1 : 0; }
    virtual int OnPointLogin(const int*) { return 0; }
    virtual int OnPointLogout(const int*) { return 0; }
    virtual int OnPointClose(const int* pointId) { return pointId && *pointId > 4 ? -1 : 0; }
};

class CConnectPointAsyn {
  public:
    virtual ~CConnectPointAsyn() = default;
};

class CProtocolConnectPoint : public CConnectPointAsyn {
  public:
    ~CProtocolConnectPoint() override;

    virtual int Init(CConfig* section);
    virtual int Start();
    virtual int Stop();
    virtual int Finish();
    // I/O thread: a received packet goes to the manager.
    virtual int OnRecvPacket(CPacket& packet);
    virtual int SendPacket(CPacket& packet);
    virtual void Bind(CConnectPointManager* manager, const int* pointId);
    virtual std::unique_ptr<CProtocolCommClient> CreateComm() { return nullptr; }

    CProtocolCommClient* Comm() const { return client_.get(); }
    uint32_t SentCount() const { return sent_.load(); }
    uint32_t ReceivedCount() const { return received_.load(); }
    int PointId() const { return pointId_; }

  private:
    CProtocolCpMgr* manager_ = nullptr;
    int pointId_ = -1;
    std::unique_ptr<CProtocolCommClient> client_;  // made by CreateComm
    CConfig* section_ = nullptr;
    std::atomic<uint32_t> sent_{0};
    std::atomic<uint32_t> received_{0};
};

class CProtocolConnectPointClient : public CProtocolConnectPoint {};

template <class P>
class CProtocolCpCli : public CProtocolConnectPointClient {
  public:
    ~CProtocolCpCli() override { Finish(); }
    std::unique_ptr<CProtocolCommClient> CreateComm() override {
        return std::make_unique<CProtocolCommClientImp<P>>();
    }
    // The protocol object of the current connection (tests).
    P* process() {
        auto* c = dynamic_cast<CProtocolCommClientImp<P>*>(Comm());
        return c ? c->process() : nullptr;
    }
};

// ---- the push protocol --------------------------------------------------------------------

class CBase64CodingEx {
  public:
    virtual ~CBase64CodingEx() = default;
    virtual int Encode(const std::string& input, std::string& output);
};

// A random decimal number of up to `count` digits (the generator seeded with the time in
// seconds, so two calls in one second give the same number).
std::string RandomDigits(int16_t count);

// The heartbeat period in timer seconds.
inline constexpr int kHeartbeatPeriod = 16;

class CProcessInterfaceYC : public CTcpAppProcessClient {
  public:
    int Init(CConfig* section) override;
    virtual bool IsLoggedIn() const { return loggedIn_.load(); }
    virtual int SendConnectTest();
    virtual int SendConnectTestRsp();
    virtual int SendLogin();
    virtual int OnRspLogin(CBroadcastPacket& packet);

    int SendPacket(CPacket& packet);
    int OnPacket(const char* bytes, size_t length) override;
    int OnConnect() override;
    void OnClose() override;
    int OnTimer(int* period) override;
    std::string GetName() const override { return "A1接口客户端连接"; }

    // The push-login values are read once per process; tests start over.
    static void ResetLoginValuesForTest();

  private:
    void AfterTunnel();

    std::atomic<bool> loggedIn_{false};
    CVornMutex writeMutex_;
    int idleTicks_ = 0;
    CConfig* section_ = nullptr;
    std::string targetHost_;
    int targetPort_ = 0;
    ProxyType proxyType_ = ProxyType::kNone;
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
    bool credentials_ = false;
};

}  // namespace trading
