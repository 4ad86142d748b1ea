// The push side of the session: the registry through which windows ask for notices by window
// kind, and the dispatcher that picks the handler of a pushed packet by its name from a fixed
// table, updates the session's stores and notifies the windows of the handler's kind.
//
// Threads: pushes arrive on the I/O thread of the push connection; windows register on the
// user-interface thread. The registry copies a kind's handles under its own lock and messages
// them outside it; the dispatcher never holds the session data lock (or any lock but its own
// dispatch lock) while it sends, so a window may read the stores while the I/O thread waits for
// it, and may register or unregister windows meanwhile.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "trading/packet.h"
#include "trading/packet_receiver.h"
#include "trading/session_services.h"
#include "ui/types.h"

namespace trading {

class CDelayReqHandler;
class CLogBaseEx;
class CSessionData;
class CCustDataStore;
class CWindVaneMgr;
class CTradeTipQueue;
class CTradeEstimates;

// Sends (post false) or posts the message to every handle, index 0 upwards.
void PostToWndList(const std::vector<ui::HWND>& handles, ui::UINT message, ui::WPARAM wParam,
                   ui::LPARAM lParam, bool post);

class CWindowRegistry {
  public:
    // Adds the handle to the kind's list unless it holds it already.
    void RegisterWnd(int kind, ui::HWND hwnd);
    // Removes the first occurrence; nothing when absent.
    void UnregisterWnd(int kind, ui::HWND hwnd);
    // A copy of the kind's handles in registration order (the kind's list is made when absent).
    std::vector<ui::HWND> Handles(int kind);
    // Messages every window of the kind, in registration order. A window that left the kind
    // while an earlier one handled the message is skipped; none is skipped otherwise. Nothing
    // is sent once shut-down began.
    void PostToWndList(int kind, ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam, bool post);

    void SetSingleWnd(int id, ui::HWND hwnd);
    // The handle set for the id, or 0.
    ui::HWND FindWnd(int id) const;

    // The main window of the application thread (taken by the login).
    void SetMainWnd(ui::HWND hwnd) { mainWnd_.store(hwnd); }
    ui::HWND MainWnd() const { return mainWnd_.load(); }

    // From now on no notice is sent or posted: the program is closing and the user-interface
    // thread may be about to wait for the threads that send.
    void BeginShutdown() { shutdown_.store(true); }
    bool IsShuttingDown() const { return shutdown_.load(); }

  private:
    bool Holds(int kind, ui::HWND hwnd) const;

    mutable std::mutex mutex_;
    std::map<int, std::vector<ui::HWND>> wndLists_;
    std::map<int, ui::HWND> singleWnds_;
    std::atomic<ui::HWND> mainWnd_{0};
    std::atomic<bool> shutdown_{false};
};

// Refresh requests that go to a delayed request handler (that of the process unless given).
class DelayReqRefresh : public RefreshRequests {
  public:
    DelayReqRefresh();
    explicit DelayReqRefresh(CDelayReqHandler& handler) : handler_(&handler) {}
    void RequestAll() override;
    void RequestFund() override;
    void RequestAfterApplication() override;
    void RequestAfterSpotOrder(int side) override;
    void RequestAfterSpotCancel(int side) override;
    void RequestAfterDeferOrder(int openClose) override;
    void RequestAfterDeferCancel(int openClose) override;
    void RequestAfterSpotMatch() override;
    void RequestAfterDeferMatch() override;

  private:
    CDelayReqHandler* handler_;
};

// The services a push handler calls outside the session's data.
struct PushServices {
    TradeSettings* settings = nullptr;
    RefreshRequests* refresh = nullptr;
    CondOrderTriggers* triggers = nullptr;
    StopPLService* stopPL = nullptr;
    CLogBaseEx* log = nullptr;  // the transaction log
};

// The session's stores and registries the handlers work on.
struct PushTargets {
    CSessionData* data = nullptr;
    CWindowRegistry* windows = nullptr;
    CCustDataStore* custData = nullptr;
    CWindVaneMgr* vanes = nullptr;
    CTradeTipQueue* tips = nullptr;
    CTradeEstimates* estimates = nullptr;
};

class CPushDispatch : public CPacketReceiver {
  public:
    using Handler = int (CPushDispatch::*)(CBroadcastPacket*);
    struct PushHandlerEntry {
        const char* name;
        Handler handler;
    };
    static constexpr int kPushTableRows = 51;
    static const PushHandlerEntry kPushTable[kPushTableRows];

    CPushDispatch(PushTargets targets, PushServices services);

    // Dispatches one pushed packet under the dispatch lock. Packets other than push packets
    // are refused (-1).
    int OnPush(CPacket& packet) override;
    // Pushes that arrive from now on are dropped.
    void Shutdown() { stopped_.store(true); }

    // ---- handlers of the push table ----
    int IgnorePush(CBroadcastPacket* packet);
    int onForceLogout(CBroadcastPacket* packet);
    int onNewBourseBulletin(CBroadcastPacket* packet);
    int onNewMemberBulletin(CBroadcastPacket* packet);
    int onRiskNotify(CBroadcastPacket* packet);
    int onSysInit(CBroadcastPacket* packet);
    int onSysStatChange(CBroadcastPacket* packet);
    int onCustRiskDegreeChange(CBroadcastPacket* packet);
    int onWindVane(CBroadcastPacket* packet);
    int onRecvSpotQuotation(CBroadcastPacket* packet);
    int onRecvForwardQuotation(CBroadcastPacket* packet);
    int onRecvDeferQuotation(CBroadcastPacket* packet);
    int onRecvDeferDeliveryQuotation(CBroadcastPacket* packet);
    int onRecvRtnSpotInstStateUpdate(CBroadcastPacket* packet);
    int onRecvRtnForwardInstStateUpdate(CBroadcastPacket* packet);
    int onRecvRtnDeferInstStateUpdate(CBroadcastPacket* packet);
    int ReqSpotOrder(CBroadcastPacket* packet);
    int onRecvRtnSpotOrder(CBroadcastPacket* packet);
    int onRecvRspSpotOrder(CBroadcastPacket* packet);
    int ReqDeferOrder(CBroadcastPacket* packet);
    int onRecvRtnDeferOrder(CBroadcastPacket* packet);
    int onRecvRspDeferOrder(CBroadcastPacket* packet);
    int ReqForwardOrder(CBroadcastPacket* packet);
    int onRecvRspForwardOrder(CBroadcastPacket* packet);
    int onRecvRtnForwardOrder(CBroadcastPacket* packet);
    int ReqDeferDeliveryAppOrder(CBroadcastPacket* packet);
    int onRecvRtnDeferDeliveryAppOrder(CBroadcastPacket* packet);
    int onRecvRspDeferDeliveryAppOrder(CBroadcastPacket* packet);
    int ReqMiddleAppOrder(CBroadcastPacket* packet);
    int onRecvRtnMiddleAppOrder(CBroadcastPacket* packet);
    int onRecvRtnSpotOrderCancel(CBroadcastPacket* packet);
    int onRecvRspSpotOrderCancel(CBroadcastPacket* packet);
    int onRecvRtnDeferOrderCancel(CBroadcastPacket* packet);
    int onRecvRspDeferOrderCancel(CBroadcastPacket* packet);
    int onRecvRtnForwardOrderCancel(CBroadcastPacket* packet);
    int onRecvRspForwardOrderCancel(CBroadcastPacket* packet);
    int onRecvRtnDeferDeliveryAppOrderCancel(CBroadcastPacket* packet);
    int onRecvRspDeferDeliveryAppOrderCancel(CBroadcastPacket* packet);
    int onRecvRtnMiddleAppOrderCancel(CBroadcastPacket* packet);
    int onRecvRspMiddleAppOrderCancel(CBroadcastPacket* packet);
    int onRecvRtnSpotMatch(CBroadcastPacket* packet);
    int onRecvRtnForwardMatch(CBroadcastPacket* packet);
    int onRecvRtnDeferMatch(CBroadcastPacket* packet);
    int onRecvRtnDeferDeliveryAppMatch(CBroadcastPacket* packet);

    // ---- bodies shared by the thin handlers ----
    int HandleSpotOrder(CBroadcastPacket* packet, int kind);
    int HandleForwardOrder(CBroadcastPacket* packet, int kind);
    int HandleDeferOrder(CBroadcastPacket* packet, int kind);
    int HandleDeferDeliveryAppOrder(CBroadcastPacket* packet, int kind);
    int HandleMiddleAppOrder(CBroadcastPacket* packet, int kind);
    int HandleSpotCancel(CBroadcastPacket* packet, int kind);
    int HandleForwardCancel(CBroadcastPacket* packet, int kind);
    int HandleDeferCancel(CBroadcastPacket* packet, int kind);
    int HandleDeferDeliveryAppCancel(CBroadcastPacket* packet, int kind);
    int HandleMiddleAppCancel(CBroadcastPacket* packet, int kind);
    int HandleQuotation(CBroadcastPacket* packet, int kind, bool deferred);
    int HandleInstState(CBroadcastPacket* packet, int kind);

  private:
    // The deal notice option and the order-flow list decide on a deal trade notice.
    bool WantsMatchNotice(const std::string& localOrderNo) const;

    PushTargets t_;
    PushServices s_;
    std::mutex pushLock_;
    std::atomic<bool> stopped_{false};
};

}  // namespace trading
