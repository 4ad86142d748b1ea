/*
 * Sends request packets to a server connection and falls back to the local store when the server
 * takes nothing. SendQuotePacket is the gate: it refuses calls off the UI thread or before the
 * service is ready, settles the server kind, then tries the routes. The default routes use the
 * active connections and the store set by SetLocalStoreLink; SetQuoteRoutes can replace them.
 */
#include "frame/quote_sender.h"

#include <atomic>
#include <utility>

#include "base/sync.h"
#include "common/comm_manager.h"
#include "qdata/qx_disk_comm.h"
#include "shell/process_values.h"

namespace {

constexpr int kQuoteServerKind = 1;
constexpr int kLastServerKind = 8;
constexpr int kDispatchNoServer = 1;

// Borrowed, not owned: nothing here deletes the store, so the link has to be cleared before the
// store goes away.
CQXDiskCommunication* gLocalStore = nullptr;
TavHandle gLocalHandle = 0;
std::atomic<bool> gServiceReady{false};

class DefaultQuoteRoutes : public QuoteRoutes {
  public:
    int SendToServer(int kind, const uint8_t* data, int length, bool checkState) override {
        CommConnection* connection = GetCommDataManager().GetActiveConnection(kind);
        if (!connection || !connection->HasHandle()) return 0;
        // Without checkState a connection that has a handle is tried even if it does not report
        // itself connected.
        if (checkState && !connection->IsConnected()) return 0;
        return connection->Send(data, length);
    }
    bool AnyServerConnected() override {
        for (int kind = kQuoteServerKind; kind <= kLastServerKind; ++kind)
            if (GetConnectedStatus(kind) != 0) return true;
        return false;
    }
    bool LocalStoreOpen() override {
        return gLocalStore && gLocalHandle != 0 && gLocalStore->IsConnect(gLocalHandle);
    }
    // Uses the store without a check, so LocalStoreOpen must have returned true first, as
    // SendQuotePacket ensures. The block points at the caller's bytes, which must stay valid
    // during the call.
    int SendToLocalStore(const uint8_t* data, int length, int dispatchFlag) override {
        DiskSendBlock block;
        block.code = kDiskAnswerRequest;
        block.length = length;
        block.packet = reinterpret_cast<const char*>(data);
        block.secondWord = dispatchFlag;
        return gLocalStore->SendData(gLocalHandle, &block, sizeof block);
    }
    void StoreAnswer(const uint8_t* data, int length) override {
        if (!LocalStoreOpen()) return;
        DiskSendBlock block;
        block.code = kDiskStoreAnswer;
        block.length = length;
        block.packet = reinterpret_cast<const char*>(data);
        // The second word repeats the length here, whereas SendToLocalStore puts the dispatch flag
        // in it.
        block.secondWord = length;
        gLocalStore->SendData(gLocalHandle, &block, sizeof block);
    }
};

std::unique_ptr<QuoteRoutes>& Routes() {
    static std::unique_ptr<QuoteRoutes> routes = MakeDefaultQuoteRoutes();
    return routes;
}

// 0 when the kind cannot be told.
int ResolveServerKind(const uint8_t* data, int length, int serverKind) {
    // A kind given by the caller wins unchecked. Otherwise the packet head decides: -1 becomes the
    // quote server, 1 to 8 stand, and a 0 or 9 gives 0, which makes the sender refuse the packet.
    if (serverKind != 0) return serverKind;
    const int derived = GetHeadServerType(data, size_t(length));
    if (derived == -1) return kQuoteServerKind;  // containers and short heads
    if (derived < kQuoteServerKind || derived > kLastServerKind) return 0;
    return derived;
}

}  // namespace

std::unique_ptr<QuoteRoutes> MakeDefaultQuoteRoutes() {
    return std::make_unique<DefaultQuoteRoutes>();
}

void SetQuoteRoutes(std::unique_ptr<QuoteRoutes> routes) {
    // Null brings the default routes back, so GetQuoteRoutes has an object to return.
    Routes() = routes ? std::move(routes) : MakeDefaultQuoteRoutes();
}

QuoteRoutes& GetQuoteRoutes() { return *Routes(); }

void SetLocalStoreLink(CQXDiskCommunication* store, TavHandle handle) {
    gLocalStore = store;
    // Without a store the handle is forced to 0, so the pair cannot name a connection of no store.
    gLocalHandle = store ? handle : 0;
}

TavHandle LocalStoreHandle() { return gLocalHandle; }

void SetQuoteServiceReady(bool ready) { gServiceReady = ready; }
bool IsQuoteServiceReady() { return gServiceReady; }

int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int serverKind) {
    if (!data || length <= 0) return 0;
    if (!base::IsUiThread() || !IsQuoteServiceReady() || !shell::IsRequestSendingEnabled())
        return 0;
    const int kind = ResolveServerKind(data, length, serverKind);
    if (kind == 0) return 0;

    QuoteRoutes& routes = GetQuoteRoutes();
    int result = 0;
    if (!(flags & kQuoteLocalOnly))
        result = routes.SendToServer(kind, data, length, (flags & kQuoteCheckState) != 0);
    const bool sentToServer = result > 0;
    // The store gets the packet when the server took nothing, which includes kQuoteLocalOnly, or
    // as an extra copy with kQuoteAlsoLocal. If the server returns 40 and the copy is asked for,
    // the result stays 40; if it returns 0, the store's result counts.
    if (routes.LocalStoreOpen() && (!sentToServer || (flags & kQuoteAlsoLocal))) {
        const int dispatchFlag =
            routes.AnyServerConnected() ? routes.ServerUpDispatchFlag() : kDispatchNoServer;
        const int local = routes.SendToLocalStore(data, length, dispatchFlag);
        if (!sentToServer) result = local;
    }
    return result;
}
