// The connection manager: the connection configuration, the list of trading servers, the server
// in use, the five connection points (authentication, two transaction, query, risk: short; push:
// long) and the receivers of pushed packets.
//
// Points are shared: a point that is replaced (server switch, retry, reconnection) stays alive
// until the last exchange on it has ended, so a sender never uses a point that is gone. The
// server list, the position, the configuration and the point fields are guarded by one lock;
// exchanges run outside it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/sync.h"
#include "trading/packet.h"
#include "trading/packet_receiver.h"
#include "trading/push_connection.h"
#include "trading/short_transport.h"
#include "trading/utility.h"

namespace trading {

// The short points by the server kind of the transaction table, and the second transaction
// point that requests may ask for.
enum PointSlot : int {
    kAuthPoint = 0,
    kTransPoint = 1,
    kQueryPoint = 2,
    kRiskPoint = 3,
    kDefaultTransPoint = 4,
};

// The identifier under which the push point is bound.
inline constexpr int kPushPointId = 4;

using PushPoint = CProtocolCpCli<CProcessInterfaceYC>;

class CCommHandler : public CProtocolCpMgr {
  public:
    CCommHandler();
    ~CCommHandler() override;
    CCommHandler(const CCommHandler&) = delete;
    CCommHandler& operator=(const CCommHandler&) = delete;

    // Loads Config.ini (position 0), sets up the reply decoder and starts the framework
    // logger; 0, or -1 when the file cannot be loaded or has no "logger" section.
    int LoadConfig(const std::string& path);
    // Stops the push point and releases every point and the configuration.
    void Finish();
    // The first IPv4 address of the local host name, or "".
    static std::string GetLocalIp();
    void ApplyProxy(CConnectPointSync& point);

    int OpenAuthPoint(const std::string& host, const std::string& port);
    int OpenTransPoints();
    int OpenQueryPoint();
    int OpenRiskPoint();
    // 0 auth (with the current server's transaction address), 1 transaction, 2 query, 3 risk.
    void ReopenPoint(int kind);
    int OpenInterfaceYCEx();
    int SetServerIps();
    int NextServerIndex() const;
    void SwitchToNextServer(int n);
    // Retries a failed send on fresh points for the current server, at most one time fewer
    // than the servers in the list; -1 when nothing was tried.
    int SendWithRetry(int slot, CPacket& request, CPacket& response, int timeoutSeconds);
    bool ConnectServer(int n);

    void ClearServers();
    void AddServer(const HashtableMsg::Row& row);
    int ServerCount() const;
    HashtableMsg::Row GetServer(int n) const;
    HashtableMsg::Row GetCurrentServer() const;
    std::vector<std::string> GetServerNames() const;
    int ServerPosition() const;
    void LogServerInfo();

    // The point in a slot now (null when none).
    std::shared_ptr<CConnectPointSync> GetPoint(int slot) const;
    // The second transaction point.
    std::shared_ptr<CConnectPointSync> GetTransPoint() const {
        return GetPoint(kDefaultTransPoint);
    }
    std::shared_ptr<PushPoint> GetPushPoint() const;

    void RegisterReceiver(CPacketReceiver* receiver);
    // Also waits until no push is being handed to it (unless called from the I/O thread).
    void UnregisterReceiver(CPacketReceiver* receiver);
    int Forward(CPacket& packet, const int* pointId) override;

  private:
    template <class P>
    int OpenPoint(const char* sectionName,
                  const std::vector<std::pair<std::string, std::string>>& keys, int slot);
    int OpenAuthPointLocked(const std::string& host, const std::string& port);
    int OpenTransPointsLocked();
    int OpenQueryPointLocked();
    int OpenRiskPointLocked();
    HashtableMsg::Row RowLocked(int n) const;
    int NextServerIndexLocked() const;
    void SetServerIpsLocked();

    mutable CVornMutex lock_;
    std::shared_ptr<PushPoint> push_;
    std::shared_ptr<CConnectPointSync> points_[5];
    int position_ = 0;
    std::vector<HashtableMsg::Row> servers_;
    std::unique_ptr<CConfigImpl> config_;

    std::mutex receiversMutex_;
    std::vector<CPacketReceiver*> receivers_;
    int dispatching_ = 0;
    base::Event dispatchIdle_{true, true};
};

}  // namespace trading
