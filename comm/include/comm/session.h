// A session of the communication library: CSession is what the host names by its handle;
// CExSession, its connecting end, owns the socket and does all the work: connecting, proxy
// negotiation or tunnel, login, the mutex-guarded send queue written in chunks of at most 1,024
// bytes, the receive path and the host notifications. Everything runs from socket events on the
// event loop of the thread that opened the session; nothing ever waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/data_socket.h"
#include "comm/frame_parser.h"
#include "comm/http_tunnel.h"
#include "comm/proxy_negotiation.h"
#include "comm/wire_bytes.h"
#include "common/comm_binding.h"
#include "common/connect_param.h"
#include "ui/types.h"

class CQXCommunication;
class CSession;

// SendData kinds.
inline constexpr int kSendNormal = 0;
inline constexpr int kSendRawLogin = 512;  // a login packet that goes out unframed
inline constexpr size_t kSendChunk = 1024;
// Chunks of one item offered to the socket in one write (a megabyte); each still gets its own
// progress record.
inline constexpr size_t kSendBurstChunks = 1024;
// Writes refused for longer than this break the session.
inline constexpr int64_t kWouldBlockLimitSeconds = 20;
// With the heartbeat on, a keep-alive request after this much silence reports a dead session.
inline constexpr int64_t kHeartbeatLimitSeconds = 50;

// Buffers of finished items of at least this size are kept for the next items, up to the total,
// so that a run of large packets does not have fresh memory mapped for each; they are given back
// once the session has sent nothing new for a while.
inline constexpr size_t kSpareBufferMinimum = 65536;
inline constexpr size_t kSpareBuffersTotal = 32u << 20;
inline constexpr int64_t kSpareBuffersKeepMs = 1000;

struct SendItem {
    std::shared_ptr<comm::Bytes> bytes;  // shared with the step that writes it
    size_t written = 0;
};

class CExSession final : public CDataSocketOwner {
  public:
    CExSession(CSession* owner, CQXCommunication* library);
    ~CExSession();
    CExSession(const CExSession&) = delete;
    CExSession& operator=(const CExSession&) = delete;

    // Starts the connection to the server or, with a proxy record, to the proxy. 1 = pending
    // (kind 1 has been reported), 0 = failed.
    int StartConnect(const std::string& address, uint16_t port, const std::string& user,
                     const std::string& password, uint16_t flags, const ProxyParam* proxy,
                     const tagConnectParam* record);
    // Queues the bytes (framed, packed when it pays, or raw); no data with length -1 is the
    // keep-alive request. 1 = queued, 0 = refused.
    int SendData(const void* data, int length, int kind);
    // Writes the queued chunks back to back while the socket takes them.
    void OnSend();
    // Closes now when idle (0), else at the end of the current event (1).
    int CloseNow();
    // Closes the socket and posts kind 8.
    void Close();
    int IsConnect();
    int state() const { return state_; }
    int ReadRecvData(void* buffer, int size) const;
    void SetLogMode(int mode);
    bool IsIdle() const { return nesting_ <= 0; }

    const std::string& address() const { return address_; }
    uint16_t port() const { return port_; }
    int logLevel() const { return logLevel_; }
    bool heartbeat() const { return heartbeat_; }
    size_t queuedItems();

  protected:
    void OnConnect(bool connected) override;
    void OnReceive() override;
    void OnSendData() override;
    void OnClose() override;

  private:
    // One write of the head item's next chunks; true when the socket took all it was offered.
    bool SendStep();
    void ReportChunks(const comm::Bytes& item, size_t start, size_t written);
    // A spare buffer of at least that capacity, or an empty one.
    comm::Bytes TakeSpare(size_t capacity);
    // Keeps the buffer of a finished item that nothing else holds.
    void KeepSpare(std::shared_ptr<comm::Bytes> item);
    void ReleaseSpares();
    void ConnectFailed();
    void StartLogin();
    void SendCookieLogin();
    void GoOnlineRaw();
    void Act(const comm::ProxyNegotiator::Step& step);
    void Dispatch(const uint8_t* data, size_t length);
    void ParseFrames(const uint8_t* data, size_t length);
    void ReceiveTunnel(const uint8_t* data, size_t length);
    void DeliverOnline(const uint8_t* data, size_t length, bool fromParser);
    // Judges the login answer; 0 when the session is being closed.
    int OnLoginReply(const uint8_t* data, size_t length);
    void OnCookieReply(const uint8_t* text, size_t length);
    void ReportError(int status, const char* text);
    void OnSocketError();
    void CloseIfDeferred();
    void RefreshHeartbeat();
    bool InTunnel() const;
    bool Receiving() const;
    void ExternalText(const std::string& text);
    void AppendExternalFile(const uint8_t* data, size_t length);

    ui::LRESULT NotifyHost(const CommNotifyData& record);
    // To the host only while online (the status window would get it in any state).
    void NotifyOnline(const CommNotifyData& record);
    void NotifyRaw(ui::WPARAM first, ui::LPARAM second);
    // The proxy type for the send records, 0 without a proxy.
    int32_t Transport() const;
    CommNotifyData Progress(uint32_t kind, int32_t sub, size_t total, size_t done,
                            const uint8_t* data, int32_t transport = 0) const;

    CSession* owner_;
    CQXCommunication* library_;
    ui::HWND notifyWindow_ = 0;
    ui::UINT notifyMessage_ = 0;
    int32_t serverKind_ = 0;

    std::unique_ptr<CDataSocket> socket_;
    std::mutex mutex_;  // guards queue_, sending_ and the spare buffers
    std::deque<SendItem> queue_;
    std::vector<comm::Bytes> spares_;
    size_t spareBytes_ = 0;
    uint64_t spareTimer_ = 0;
    bool sending_ = false;
    bool inSendStep_ = false;
    bool wouldBlock_ = false;
    int64_t wouldBlockTime_ = 0;

    int state_ = kSessionClosed;
    // Ends a negotiation (proxy, login) that the peer never answers.
    void StartNegotiationTimer();
    void StopNegotiationTimer();
    uint64_t negotiationTimer_ = 0;
    uint16_t flags_ = 0;
    std::string user_;
    std::string password_;
    std::string address_;
    uint16_t port_ = 0;
    std::optional<ProxyParam> proxy_;
    comm::ProxyNegotiator negotiator_;
    comm::Bytes cookie_;

    int nesting_ = 0;
    bool deferredClose_ = false;
    int closeStatus_ = 0;

    comm::FrameParser parser_;
    uint64_t storedSeen_ = 0;
    comm::TunnelReassembler tunnel_;
    comm::Bytes receiveBuffer_;  // raw, query-string and external-host data; error texts
    comm::Bytes answerBuffer_;   // external host in the tunnel
    bool cookieSent_ = false;
    bool heartbeat_ = false;
    int64_t heartbeatTime_ = 0;
    int logLevel_ = 0;
    std::string logPath_;
    std::vector<uint8_t> readArea_;
};

class CSession {
  public:
    CSession(CQXCommunication* library, ui::HWND notifyWindow, ui::UINT notifyMessage);
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    TavHandle handle() const { return handle_; }

    // Stores the connection and makes the connecting end; none when it could not start.
    CExSession* Open(const std::string& address, uint16_t port, const std::string& user,
                     const std::string& password, uint16_t flags, const ProxyParam* proxy,
                     int32_t serverKind, const tagConnectParam* record);
    CExSession* CreateExSession(const ProxyParam* proxy, const tagConnectParam* record);
    // With flag 0x0002 the data is queued and the result is 0.
    int SendData(const void* data, int length);
    void SendDataNoResult(const void* data, int length);
    int CloseNow();
    int IsConnect();
    int GetConnectStatus(int query);
    int ReadRecvData(void* buffer, int size);
    void SetLogMode(int mode);
    bool IsIdle() const { return !exSession_ || exSession_->IsIdle(); }
    CExSession* exSession() const { return exSession_.get(); }

    // External hosts: the bytes sent once online (flag 0x0040) and the file named by them
    // (flag 0x0020).
    void SetInitialData(const uint8_t* data, int length);
    bool hasInitialData() const { return hasInitialData_; }
    const comm::Bytes& initialData() const { return initialData_; }
    const std::string& initialDataFile() const { return initialDataFile_; }

    ui::HWND notifyWindow = 0;
    ui::UINT notifyMessage = 0;
    uint16_t flags = 0;
    int32_t serverKind = 0;
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
    // Deleted by the host while a notification of it was running: it goes once idle.
    bool deletePending = false;

  private:
    CQXCommunication* library_;
    TavHandle handle_ = 0;
    std::unique_ptr<CExSession> exSession_;
    bool hasInitialData_ = false;
    comm::Bytes initialData_;
    std::string initialDataFile_;
};
