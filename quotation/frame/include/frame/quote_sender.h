// The one packet sender of the quotation client: every request of a page, a table or a dialog
// leaves through SendQuotePacket, to the quote connection of its server kind and, where asked or
// where no server can take it, to the local disk store.
#pragma once

#include <cstdint>
#include <memory>

#include "common/comm_binding.h"

class CQXDiskCommunication;

// Flags of SendQuotePacket.
inline constexpr uint32_t kQuoteAlsoLocal = 0x0001;   // also to the local store
inline constexpr uint32_t kQuoteFlag2 = 0x0002;       // passed through, no effect
inline constexpr uint32_t kQuoteLocalOnly = 0x0008;   // never to a server
inline constexpr uint32_t kQuoteCheckState = 0x0400;  // only on a connection that is up

// Where packets go. The default routes over the connection keepers and the local store that
// the quote-service start opens; tests put doubles in.
class QuoteRoutes {
  public:
    virtual ~QuoteRoutes() = default;
    // The active connection of the kind (or another that serves it): the connection's result,
    // 0 when there is none or (with checkState) it is not up.
    virtual int SendToServer(int kind, const uint8_t* data, int length, bool checkState) = 0;
    virtual bool AnyServerConnected() = 0;
    virtual bool LocalStoreOpen() = 0;
    // The local store answers the request; dispatchFlag as CQXDisk::DispatchPacket's.
    virtual int SendToLocalStore(const uint8_t* data, int length, int dispatchFlag) = 0;
    // The dispatch flag of setting 26209 used while a server connection is up.
    virtual int ServerUpDispatchFlag() { return 0; }
    // A server's answer kept by the local store, so that it can answer off line.
    virtual void StoreAnswer(const uint8_t* /*data*/, int /*length*/) {}
};

// The routes over GetCommDataManager() and the local connection given by SetLocalStoreLink.
std::unique_ptr<QuoteRoutes> MakeDefaultQuoteRoutes();
void SetQuoteRoutes(std::unique_ptr<QuoteRoutes> routes);  // null restores the default
QuoteRoutes& GetQuoteRoutes();

// The local disk connection that the quote-service start opened (null: none).
void SetLocalStoreLink(CQXDiskCommunication* store, TavHandle handle);
// Its session handle, 0 without one.
TavHandle LocalStoreHandle();

// Set once the quote service is started; nothing is sent before.
void SetQuoteServiceReady(bool ready);
bool IsQuoteServiceReady();

// Sends a request packet (the caller keeps it). serverKind 0 takes the kind from the head.
// Answers the server's result, else the local store's, else 0 (nothing sent: off the
// user-interface thread, before the service is ready, while sending is switched off, or for a
// kind that cannot be told).
int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int serverKind);
