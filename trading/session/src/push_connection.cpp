/*
 * Holds a push connection to a server and speaks the push protocol over it. A connection point
 * creates a client, which tries its addresses in turn on the session's I/O thread; after the
 * connect an optional proxy tunnel runs, then the login and the heartbeat. Received bytes gather
 * in rx_, are cut into frames and go to the active process, which passes packets it does not
 * handle itself up through client and point to the manager. Deferred work checks alive_ to learn
 * whether the client still exists and serial_ to learn whether its connection is still the current
 * one. Init comes before Start, and Finish is final.
 */
#include "trading/push_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

#include "base/base64.h"
#include "net/address.h"
#include "net/async_socket.h"
#include "net/socket_error.h"
#include "trading/session_context.h"

namespace trading {

// ---- the socket ---------------------------------------------------------------------------

struct CProtocolCommClient::Link : public net::AsyncSocket {
    explicit Link(CProtocolCommClient* owner) : owner_(owner) {}
    std::string host;
    int port = 0;
    bool received = false;  // a packet arrived on this connection

  protected:
    // The owner may delete this socket inside any of these; nothing here runs after the call.
    void OnConnect(int error) override { owner_->OnLinkConnect(error); }
    void OnReceive(int) override { owner_->OnLinkReadable(); }
    void OnSend(int) override { owner_->OnLinkWritable(); }
    // The owner is copied to a local because OnLinkReadable may close the link and destroy this
    // object, after which owner_ can no longer be read. If that happened, serial_ has moved on,
    // say from 5 to 6, and the second CloseLink is skipped.
    void OnClose(int) override {
        CProtocolCommClient* owner = owner_;
        uint64_t serial = owner->serial_;
        owner->OnLinkReadable();  // what is left, then the end
        if (owner->serial_ == serial && owner->link_) owner->CloseLink(true);
    }

  private:
    CProtocolCommClient* owner_;
};

// ---- CAppProcess and its clients ----------------------------------------------------------

int CAppProcess::SendData(const char* data, size_t count) {
    if (!client_) return -1;
    return client_->SendBytes(std::string(data, count));
}

int CAppProcess::CreateTimer(int period) {
    if (!client_) return -1;
    return client_->CreateTimer(this, period);
}

void CAppProcess::DestroyTimer() {
    if (client_) client_->DestroyTimer();
}

int CAppProcessClient::OnRecvPacket(CPacket& packet) {
    return client_ ? client_->OnRecvPacket(packet) : -1;
}

int CTcpAppProcessClient::Init(CConfig*) { return 0; }

void CTcpAppProcessClient::GetFlowStatics(uint32_t counters[4]) const {
    if (client_) {
        client_->GetFlowStatics(counters);
    } else {
        // Without a client the counters are still written, so the caller does not read
        // uninitialised values.
        for (int i = 0; i < 4; ++i) counters[i] = 0;
    }
}

void CTcpAppProcessClient::BeginTunnel(std::unique_ptr<ProxyTunnel> tunnel,
                                       std::function<void()> opened) {
    if (client_) client_->StartTunnel(std::move(tunnel), std::move(opened));
}

// ---- CProtocolCommClient ------------------------------------------------------------------

namespace {

// A copy of the section, so that the I/O thread never reads a configuration that the window
// thread changes or releases.
std::unique_ptr<CConfigImpl> CopySection(CConfig* section) {
    auto copy = std::make_unique<CConfigImpl>();
    for (const std::string& key : section->GetKeys()) {
        std::vector<std::string> values;
        section->GetProperty(key, values);
        // A single value is stored as a plain string and anything else, including an empty list,
        // as a list, so that both forms of GetProperty used below find their data.
        if (values.size() == 1) {
            copy->SetProperty(key, values.front());
        } else {
            copy->SetProperty(key, values);
        }
    }
    return copy;
}

// A missing or empty value gives def. Text that does not start with a number gives 0 through atoi,
// not def.
int SettingInt(CConfig* section, const char* key, int def) {
    std::string value;
    if (section->GetProperty(key, value) != 0 || value.empty()) return def;
    return std::atoi(value.c_str());
}

}  // namespace

CProtocolCommClient::CProtocolCommClient() : alive_(std::make_shared<std::atomic<bool>>(true)) {}

CProtocolCommClient::~CProtocolCommClient() { TearDown(); }

int CProtocolCommClient::Init(CConfig* section) {
    if (!section) return -1;
    std::unique_ptr<CConfigImpl> copy = CopySection(section);
    std::vector<std::string> hosts;
    std::vector<std::string> ports;
    copy->GetProperty("ip", hosts);
    copy->GetProperty("port", ports);
    addresses_.clear();
    // Addresses and ports are paired by position and the shorter list sets the count: three hosts
    // with two ports give two addresses.
    for (size_t i = 0; i < hosts.size() && i < ports.size(); ++i)
        addresses_.emplace_back(hosts[i], std::atoi(ports[i].c_str()));
    reconnectMs_ = SettingInt(copy.get(), "reconnect_ms", 3000);
    tunnelTimeoutMs_ = SettingInt(copy.get(), "tunnel_timeout_ms", 10000);
    section_ = std::move(copy);
    return 0;
}

CSelectorIo* CProtocolCommClient::GetSelector() {
    CSelectorIo& io = CurrentSession().io();
    return io.IsRunning() ? &io : nullptr;
}

// The state describes the TCP link, not the login: a connection that is still negotiating with the
// proxy already counts as connected.
int CProtocolCommClient::GetConnState() const {
    switch (phase_.load()) {
        case LinkPhase::kConnecting:
            return kConnConnecting;
        case LinkPhase::kTunnelling:
        case LinkPhase::kOpen:
            return kConnConnected;
        case LinkPhase::kIdle:
        case LinkPhase::kFinished:
            break;
    }
    return kConnClosed;
}

// Connecting is posted because the link belongs to the I/O thread. If a link already exists when
// the task runs, ConnectNext finds the phase not idle and does nothing. A finished client refuses
// to start.
int CProtocolCommClient::Start() {
    if (phase_ == LinkPhase::kFinished) return -1;
    stage_ = kStageRunning;
    CurrentSession().io().Start();
    auto alive = alive_;
    CurrentSession().io().Post([this, alive] {
        if (*alive) ConnectNext();
    });
    return 0;
}

// Unlike Finish, this leaves the client reusable: CloseLink returns the phase to idle and a later
// Start connects again. The stage changes first, so that the close does not lead to a reconnect.
int CProtocolCommClient::Stop() {
    stage_ = kStageStopped;
    if (!CurrentSession().io().IsRunning()) return 0;
    auto alive = alive_;
    CurrentSession().io().RunAndWait([this, alive] {
        if (!*alive) return;
        // A pending retry is cancelled and its id zeroed, because NotifyConnect takes a non-zero
        // id as a retry already under way.
        CurrentSession().io().Loop()->CancelTimer(reconnectTimer_);
        reconnectTimer_ = 0;
        CloseLink(true);
    });
    return 0;
}

int CProtocolCommClient::Finish() {
    TearDown();
    return 0;
}

// Shared by Finish and the destructor, so it must tolerate a second call, which returns at the
// alive_ check. Waiting for the I/O thread ensures that the sockets and timers are gone before the
// object's memory is; tasks still queued hold their own reference to the flag and find it false.
void CProtocolCommClient::TearDown() {
    stage_ = kStageStopped;
    if (!*alive_) return;
    auto alive = alive_;
    auto task = [this, alive] {
        if (!*alive) return;
        base::EventLoop* loop = CurrentSession().io().Loop();
        loop->CancelTimer(reconnectTimer_);
        loop->CancelTimer(tunnelTimer_);
        loop->CancelTimer(heartbeatTimer_);
        reconnectTimer_ = tunnelTimer_ = heartbeatTimer_ = 0;
        // No notification is wanted here, since it could ask for a reconnect while the client is
        // being taken apart.
        CloseLink(false);
        phase_ = LinkPhase::kFinished;
        *alive = false;
    };
    if (CurrentSession().io().IsRunning()) {
        CurrentSession().io().RunAndWait(task);
    } else {
        phase_ = LinkPhase::kFinished;
        *alive_ = false;
    }
}

// Requests a reconnect. The work is posted, so it is not done inside the close or connect
// notification that asked for it. A non-zero reconnectTimer_ means a retry is already scheduled,
// which merges several requests into one.
void CProtocolCommClient::NotifyConnect() {
    auto alive = alive_;
    CurrentSession().io().Post([this, alive] {
        if (!*alive || phase_ != LinkPhase::kIdle || GetStage() != kStageRunning ||
            reconnectTimer_) {
            return;
        }
        // A whole round of addresses that failed (or closed before a packet came) pauses.
        int64_t delay = 0;
        // With three addresses the first two failures retry at once; the third reaches the count,
        // resets it and waits reconnectMs_, 3000 ms unless configured. An empty list is excluded
        // because 0 >= 0 would also count as a failed round.
        if (!addresses_.empty() && failedInRow_ >= addresses_.size()) {
            failedInRow_ = 0;
            delay = reconnectMs_;
        }
        ScheduleConnect(delay);
    });
}

void CProtocolCommClient::ScheduleConnect(int64_t delayMs) {
    auto alive = alive_;
    reconnectTimer_ = CurrentSession().io().Loop()->SingleShot(delayMs, [this, alive] {
        if (!*alive) return;
        // The id is cleared before connecting, so that a failure inside ConnectNext can schedule
        // the next retry.
        reconnectTimer_ = 0;
        ConnectNext();
    });
}

// Runs on the I/O thread. An empty address list ends the attempts with a log entry, as no retry is
// requested.
void CProtocolCommClient::ConnectNext() {
    if (phase_ != LinkPhase::kIdle || GetStage() != kStageRunning) return;
    if (addresses_.empty()) {
        VORN_LOG(VORN_LOG_ERROR, "push connection without an address");
        return;
    }
    const auto& [host, port] = addresses_[next_ % addresses_.size()];
    // The position advances before the result is known, so the next attempt uses the following
    // address: with three entries the order is 0, 1, 2, 0. This also holds after a connection that
    // worked and was lost.
    next_ = (next_ + 1) % addresses_.size();
    link_ = std::make_unique<Link>(this);
    link_->host = host;
    link_->port = port;
    phase_ = LinkPhase::kConnecting;
    // A would-block error means the connect is in progress, and its result arrives later through
    // the link's OnConnect.
    bool started = port > 0 && port <= 65535 && link_->Create() &&
                   (link_->Connect(host, static_cast<uint16_t>(port)) ||
                    net::AsyncSocket::GetLastError() == net::kWsaEWouldBlock);
    if (!started) OnLinkConnect(net::AsyncSocket::GetLastError());
}

void CProtocolCommClient::OnLinkConnect(int error) {
    if (!link_) return;
    if (error != 0) {
        VORN_LOG(VORN_LOG_ERROR, "push connect to %s:%d failed (%d)", link_->host.c_str(),
                 link_->port, error);
        link_->Close();
        link_.reset();  // inside its own notification, as the socket allows
        phase_ = LinkPhase::kIdle;
        ++failedInRow_;
        NotifyConnect();
        return;
    }
    // A new serial separates this connection from work queued for an earlier one. Buffers and
    // counters start empty, so the flow figures describe the current connection only.
    ++serial_;
    rx_.clear();
    tx_.clear();
    for (auto& f : flow_) f = 0;
    // The phase must be open before OnConnect is called, because StartTunnel and SendBytes both
    // refuse to work in the connecting phase.
    phase_ = LinkPhase::kOpen;
    PeerInfo peer;
    peer.addr1 = link_->host;
    peer.port1 = link_->port;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(link_->Handle(), reinterpret_cast<sockaddr*>(&local), &len) == 0) {
        peer.addr2 = net::FormatIpv4(local.sin_addr.s_addr);
        peer.port2 = ntohs(local.sin_port);
    }
    OnConnect(link_->Handle(), peer, 0);
}

int CProtocolCommClient::OnConnect(int, const PeerInfo&, int) { return 0; }

// Called by CloseLink after the link is gone. A reconnect is requested only while running, so Stop
// and Finish are not undone by their own close.
void CProtocolCommClient::CloseProcess(CAppProcess*) {
    if (GetStage() == kStageRunning) NotifyConnect();
}

// Drains the socket until it would block, then cuts frames. The serial is compared on each round
// because a callback may close the link, or even replace it, while the loop runs.
void CProtocolCommClient::OnLinkReadable() {
    uint64_t serial = serial_;
    char buf[65536];
    while (link_ && serial == serial_) {
        int n = link_->Receive(buf, sizeof buf);
        if (n == 0) {
            CloseLink(true);
            return;
        }
        if (n < 0) {
            if (net::AsyncSocket::GetLastError() == net::kWsaEWouldBlock) break;
            CloseLink(true);
            return;
        }
        flow_[1] += static_cast<uint32_t>(n);
        std::string_view chunk(buf, static_cast<size_t>(n));
        // Outside the tunnel phase bytes belong to the push stream. They are only collected here
        // and are parsed once, after the socket is drained.
        if (phase_ != LinkPhase::kTunnelling) {
            rx_.append(chunk);
            continue;
        }
        std::string out;
        ProxyTunnel::Step step = tunnel_->Feed(chunk, &out);
        if (step == ProxyTunnel::Step::kSend) {
            WriteNow(serial, out);
        } else if (step == ProxyTunnel::Step::kDone) {
            CurrentSession().io().Loop()->CancelTimer(tunnelTimer_);
            tunnelTimer_ = 0;
            // What the proxy sent behind its answer is the start of the push stream, so it goes
            // into rx_ ahead of later reads. It is taken before tunnel_ is destroyed.
            rx_.append(tunnel_->leftover());
            tunnel_.reset();
            // The phase is set before the callback, since the login it sends would be refused
            // while tunnelling.
            phase_ = LinkPhase::kOpen;
            // The callback is moved to a local because it may close the link, and CloseLink clears
            // tunnelOpened_; the running function must not be destroyed beneath itself.
            auto opened = std::move(tunnelOpened_);
            tunnelOpened_ = nullptr;
            if (opened) opened();
        } else if (step == ProxyTunnel::Step::kFailed) {
            VORN_LOG(VORN_LOG_ERROR, "proxy tunnel failed: %s", tunnel_->error().c_str());
            CloseLink(true);
            return;
        }
    }
    DeliverFrames(serial);
}

// Passes on complete frames in order of arrival. A frame is the length field plus as many bytes as
// it states, so a stated length of 50 with 30 bytes received waits for 20 more. The loop condition
// is tested again after each packet, because its handler may have closed the connection.
void CProtocolCommClient::DeliverFrames(uint64_t serial) {
    while (serial == serial_ && phase_ == LinkPhase::kOpen && rx_.size() >= kLengthFieldWidth) {
        size_t length = 0;
        // The upper bound is checked before waiting for the body, so a wrong length cannot make
        // rx_ grow without end. After a bad field the next frame boundary is unknown, which is why
        // the connection is given up.
        if (!ParseLengthField(rx_, &length) || length > kMaxPacketLength) {
            VORN_LOG(VORN_LOG_ERROR, "push stream with a bad length field, connection closed");
            CloseLink(true);
            return;
        }
        if (rx_.size() < kLengthFieldWidth + length) break;
        // The frame is copied out and removed before it is handed over, because a handler that
        // closes the link also clears rx_.
        std::string frame = rx_.substr(0, kLengthFieldWidth + length);
        rx_.erase(0, kLengthFieldWidth + length);
        ++flow_[0];
        // A complete frame, not a mere connect, marks the address as working. Otherwise a server
        // that accepts and then drops connections would be retried without a pause.
        link_->received = true;
        failedInRow_ = 0;
        if (CAppProcess* p = ActiveProcess()) p->OnPacket(frame.data(), frame.size());
    }
}

void CProtocolCommClient::OnLinkWritable() {
    if (!link_ || tx_.empty()) return;
    int n = link_->Send(tx_.data(), static_cast<int>(tx_.size()));
    if (n > 0) {
        // Only the part the socket accepted is removed; the rest waits in tx_ for the next
        // notification.
        tx_.erase(0, static_cast<size_t>(n));
    } else if (net::AsyncSocket::GetLastError() != net::kWsaEWouldBlock) {
        CloseLink(true);
    }
}

// Runs on the I/O thread. A return value equal to the size means the bytes were accepted, though
// part of them may still wait in tx_. A stale serial gives -1, so data meant for an old connection
// does not reach the new one.
int CProtocolCommClient::WriteNow(uint64_t serial, const std::string& bytes) {
    if (serial != serial_ || !link_) return -1;
    if (tx_.empty()) {
        int n = link_->Send(bytes.data(), static_cast<int>(bytes.size()));
        if (n < 0) {
            if (net::AsyncSocket::GetLastError() != net::kWsaEWouldBlock) {
                // Closed from the loop, not inside the caller's own work.
                auto alive = alive_;
                uint64_t s = serial_;
                CurrentSession().io().Loop()->SingleShot(0, [this, alive, s] {
                    if (*alive && s == serial_) CloseLink(true);
                });
                return -1;
            }
            n = 0;
        }
        // If the socket takes 60 of 100 bytes, the last 40 are kept. After a would-block error n
        // is 0 and the whole text is kept.
        if (static_cast<size_t>(n) < bytes.size()) tx_.append(bytes, static_cast<size_t>(n));
    } else {
        // While older bytes wait, new ones must queue behind them; sending directly would mix up
        // the stream.
        tx_.append(bytes);
    }
    ++flow_[2];
    flow_[3] += static_cast<uint32_t>(bytes.size());
    return static_cast<int>(bytes.size());
}

// From another thread the result only says that the bytes were queued. The serial is taken now and
// checked on the I/O thread, where the write is dropped if the connection has changed or is not
// open.
int CProtocolCommClient::SendBytes(std::string bytes) {
    const LinkPhase phase = phase_;
    if (phase != LinkPhase::kTunnelling && phase != LinkPhase::kOpen) return -1;
    CSelectorIo& io = CurrentSession().io();
    if (io.IsIoThread()) {
        // Nothing but the tunnel's own steps before it is open.
        if (phase == LinkPhase::kTunnelling) return -1;
        return WriteNow(serial_, bytes);
    }
    int size = static_cast<int>(bytes.size());
    uint64_t serial = serial_;
    auto alive = alive_;
    io.Post([this, alive, serial, bytes = std::move(bytes)] {
        if (*alive && phase_ == LinkPhase::kOpen) WriteNow(serial, bytes);
    });
    return size;
}

// Starts the heartbeat on the I/O thread and replaces an earlier one. The period counts ticks: 30
// with a tick of 1000 ms would fire every 30000 ms. The process is held as a plain pointer, so it
// must exist as long as this connection uses the timer.
int CProtocolCommClient::CreateTimer(CAppProcess* process, int period) {
    CSelectorIo& io = CurrentSession().io();
    if (!io.IsIoThread()) {
        auto alive = alive_;
        io.Post([this, alive, process, period] {
            if (*alive) CreateTimer(process, period);
        });
        return 0;
    }
    io.Loop()->CancelTimer(heartbeatTimer_);
    auto alive = alive_;
    uint64_t serial = serial_;
    int64_t ms = static_cast<int64_t>(period) * TimerManager().TickMs();
    heartbeatTimer_ = io.Loop()->Repeating(ms, [this, alive, process, period, serial] {
        if (!*alive || serial != serial_ || !link_) return;
        int p = period;
        if (process->OnTimer(&p) < 0) {
            VORN_LOG(VORN_LOG_ERROR, "heartbeat could not be written, connection closed");
            CloseLink(true);
            return;
        }
        // OnTimer may change the period through its argument; a new positive value restarts the
        // timer. This is the last statement because CreateTimer cancels the timer whose callback
        // is running.
        if (p != period && p > 0) CreateTimer(process, p);
    });
    return 0;
}

void CProtocolCommClient::DestroyTimer() {
    CSelectorIo& io = CurrentSession().io();
    if (!io.IsRunning()) return;
    if (io.IsIoThread()) {
        io.Loop()->CancelTimer(heartbeatTimer_);
        heartbeatTimer_ = 0;
        return;
    }
    auto alive = alive_;
    io.Post([this, alive] {
        if (!*alive) return;
        CurrentSession().io().Loop()->CancelTimer(heartbeatTimer_);
        heartbeatTimer_ = 0;
    });
}

// Takes the open link over for the proxy exchange. The phase changes before the first bytes leave,
// so that the answers go to the tunnel and not into rx_.
void CProtocolCommClient::StartTunnel(std::unique_ptr<ProxyTunnel> tunnel,
                                      std::function<void()> opened) {
    if (phase_ != LinkPhase::kOpen) return;
    tunnel_ = std::move(tunnel);
    phase_ = LinkPhase::kTunnelling;
    tunnelOpened_ = std::move(opened);
    std::string out;
    uint64_t serial = serial_;
    auto alive = alive_;
    base::EventLoop* loop = CurrentSession().io().Loop();
    if (tunnel_->Begin(&out) != ProxyTunnel::Step::kSend) {
        VORN_LOG(VORN_LOG_ERROR, "proxy tunnel failed: %s", tunnel_->error().c_str());
        // The close is deferred to the loop because this runs inside the process's OnConnect,
        // which still has to return.
        loop->SingleShot(0, [this, alive, serial] {
            if (*alive && serial == serial_) CloseLink(true);
        });
        return;
    }
    WriteNow(serial, out);
    // One time limit covers the whole exchange, not each answer. It is cancelled when the tunnel
    // opens or the link closes.
    tunnelTimer_ = loop->SingleShot(tunnelTimeoutMs_, [this, alive, serial] {
        if (!*alive || serial != serial_ || phase_ != LinkPhase::kTunnelling) return;
        tunnelTimer_ = 0;
        VORN_LOG(VORN_LOG_ERROR, "proxy did not answer, connection closed");
        CloseLink(true);
    });
}

// The single way to drop an established link; a call without a link does nothing. State is reset
// in full before anyone is notified, so a callback finds the client idle and able to connect
// again.
void CProtocolCommClient::CloseLink(bool notify) {
    if (!link_) return;
    base::EventLoop* loop = CurrentSession().io().Loop();
    loop->CancelTimer(heartbeatTimer_);
    loop->CancelTimer(tunnelTimer_);
    heartbeatTimer_ = tunnelTimer_ = 0;
    // Read before the link is destroyed. A connection that brought no packet counts as a failed
    // attempt, just like a refused connect.
    if (!link_->received) ++failedInRow_;
    link_->Close();
    link_.reset();
    ++serial_;  // writes of the old connection are dropped
    phase_ = LinkPhase::kIdle;
    tunnel_.reset();
    tunnelOpened_ = nullptr;
    rx_.clear();
    tx_.clear();
    if (notify) {
        if (CAppProcess* p = ActiveProcess()) {
            CloseProcess(p);
        } else if (GetStage() == kStageRunning) {
            NotifyConnect();
        }
    }
}

int CProtocolCommClient::OnRecvPacket(CPacket& packet) {
    return point_ ? point_->OnRecvPacket(packet) : -1;
}

// The four counters are frames received, bytes received, writes accepted and bytes accepted. Proxy
// traffic is included in the byte counts and the writes.
void CProtocolCommClient::GetFlowStatics(uint32_t counters[4]) const {
    for (int i = 0; i < 4; ++i) counters[i] = flow_[i].load();
}

// ---- connection points --------------------------------------------------------------------

CProtocolConnectPoint::~CProtocolConnectPoint() { Finish(); }

int CProtocolConnectPoint::Init(CConfig* section) {
    if (!section) return -1;
    section_ = section;
    client_ = CreateComm();
    if (!client_) return -1;
    // Bound before Init and Start, so that packets have a way up from the first connection
    // onwards.
    client_->Bind(this);
    client_->Init(section);
    return 0;
}

int CProtocolConnectPoint::Start() { return client_ ? client_->Start() : -1; }

int CProtocolConnectPoint::Stop() { return client_ ? client_->Stop() : -1; }

// The client is finished first, which waits for the I/O thread when it runs, and only then
// destroyed. A second call finds no client and returns 0.
int CProtocolConnectPoint::Finish() {
    if (client_) {
        client_->Finish();
        client_.reset();
    }
    return 0;
}

int CProtocolConnectPoint::OnRecvPacket(CPacket& packet) {
    if (!manager_) return -1;
    ++received_;
    return manager_->Forward(packet, &pointId_);
}

int CProtocolConnectPoint::SendPacket(CPacket& packet) {
    if (!client_) return -1;
    ++sent_;
    return client_->SendPacket(packet);
}

// Accepts only a manager of the protocol kind; with another kind the pointer stays null and
// OnRecvPacket answers -1. The id is copied, with -1 standing for a missing one.
void CProtocolConnectPoint::Bind(CConnectPointManager* manager, const int* pointId) {
    manager_ = dynamic_cast<CProtocolCpMgr*>(manager);
    if (!manager_) VORN_LOG(VORN_LOG_ERROR, "cast null");
    pointId_ = pointId ? *pointId : -1;
}

// ---- the push protocol --------------------------------------------------------------------

int CBase64CodingEx::Encode(const std::string& input, std::string& output) {
    output = base::Base64Encode(input);
    return 1;
}

// Builds a number from its units digit upwards: the draws 4, 0, 7 give 4 + 0 + 700 = "704".
// Leading zeros are lost, so 7, 0, 0 gives "7" and the text can be shorter than count. Nine digits
// fit in uint32_t, ten may not.
std::string RandomDigits(int16_t count) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    uint32_t sum = 0;
    uint32_t scale = 1;
    for (int i = 0; i < count; ++i) {
        sum += static_cast<uint32_t>(std::rand() % 10) * scale;
        scale *= 10;
    }
    return std::to_string(sum);
}

namespace {

// The push-login values are read at the first initialisation in the process and kept.
std::mutex g_loginMutex;
bool g_loginRead = false;
std::string g_userType;
std::string g_userId;

}  // namespace

void CProcessInterfaceYC::ResetLoginValuesForTest() {
    std::lock_guard<std::mutex> lock(g_loginMutex);
    g_loginRead = false;
    g_userType.clear();
    g_userId.clear();
}

int CProcessInterfaceYC::Init(CConfig* section) {
    CTcpAppProcessClient::Init(section);
    {
        std::lock_guard<std::mutex> lock(g_loginMutex);
        // A null section leaves the flag unset, so a later Init can still read the values. Once
        // they are read, other sections no longer change them.
        if (!g_loginRead && section) {
            section->GetProperty("user_type", g_userType);
            section->GetProperty("user_id", g_userId);
            g_loginRead = true;
        }
    }
    section_ = section;
    auto [host, port] = SessionEnv().PushTargetThroughProxy();
    targetHost_ = host;
    targetPort_ = port;
    // Proxy and target are fixed at this point; a reconnect uses the same values until Init runs
    // again.
    ProxySettings proxy = SessionEnv().Proxy();
    proxyType_ = proxy.type;
    if (proxyType_ != ProxyType::kNone) {
        proxyHost_ = proxy.host;
        proxyPort_ = proxy.port;
        proxyUser_ = proxy.user;
        proxyPassword_ = proxy.password;
        credentials_ = !proxyUser_.empty();
    }
    return 0;
}

int CProcessInterfaceYC::OnConnect() {
    PeerInfo peer;
    GetPeerInfo(&peer);
    VORN_LOG(VORN_LOG_DEBUG, "YC OnConnect socket (%d) %s:%d", SocketID(), peer.addr1.c_str(),
             peer.port1);
    if (IsTunnelProxy(proxyType_)) {
        // An empty user name makes the tunnel request go out without credentials. The login must
        // wait for the callback, as the proxy would take its bytes for part of the negotiation.
        BeginTunnel(std::make_unique<ProxyTunnel>(proxyType_, targetHost_, targetPort_,
                                                  credentials_ ? proxyUser_ : std::string(),
                                                  proxyPassword_),
                    [this] { AfterTunnel(); });
        return 0;
    }
    AfterTunnel();
    return 0;
}

// Reached directly or once the tunnel is open. The login is the first thing sent on the stream;
// the heartbeat and the state change to 1 follow it.
void CProcessInterfaceYC::AfterTunnel() {
    SendLogin();
    CreateTimer(kHeartbeatPeriod);
    if (SessionNotifier* n = Notifier()) n->OnPushConnectionState(1);
}

int CProcessInterfaceYC::SendLogin() {
    CBroadcastPacket packet;
    std::string userType;
    std::string userId;
    {
        // The values are copied so that the lock is released before any encoding or sending; the
        // login lock and writeMutex_ are not held together.
        std::lock_guard<std::mutex> lock(g_loginMutex);
        userType = g_userType;
        userId = g_userId;
    }
    packet.AddParameter("user_key", RandomDigits(9));
    packet.AddParameter("user_type", userType);
    packet.AddParameter("user_id", userId);
    packet.AddParameter("again_flag", "0");
    packet.AddParameter("is_zip", "1");
    std::string bytes = packet.Encode();
    int rc;
    {
        CVornGuard guard(writeMutex_);
        rc = SendData(bytes.data(), bytes.size());
    }
    VORN_LOG(VORN_LOG_DEBUG, "与服务器连接成功,发送认证报文,%s", packet.Print("#", "=").c_str());
    return rc < 0 ? -1 : 0;
}

// Sorts a frame by command. Login answers and heartbeat traffic end here, and other commands go up
// to the connection point. An undecodable frame is logged and dropped without closing the
// connection, and it does not count as a sign of life.
int CProcessInterfaceYC::OnPacket(const char* bytes, size_t length) {
    CBroadcastPacket packet;
    if (packet.Decode(std::string_view(bytes, length)) != 0) {
        VORN_LOG(VORN_LOG_ERROR, "YC packet of %zu bytes does not decode", length);
        return 0;
    }
    {
        CVornGuard guard(writeMutex_);
        idleTicks_ = 0;
    }
    std::string cmd = packet.GetCmdID();
    if (cmd == "RspLogin") {
        OnRspLogin(packet);
    } else if (cmd == "ConnectTest") {
        return SendConnectTestRsp();
    } else if (cmd == "ConnectTestRsp") {
        // the server's answer to our heartbeat: receiving it was the point
    } else {
        VORN_LOG(VORN_LOG_DEBUG, "YC %s", packet.Print("#", "=").c_str());
        OnRecvPacket(packet);
    }
    return 0;
}

int CProcessInterfaceYC::OnRspLogin(CBroadcastPacket& packet) {
    char code[128] = "";
    char message[128] = "";
    packet.GetParameterVal("RspCode", code);
    packet.GetParameterVal("RspMsg", message);
    // Only the exact text "0000" counts as success; "0" does not.
    loggedIn_ = std::strcmp(code, "0000") == 0;
    VORN_LOG(VORN_LOG_DEBUG, "TS认证应答:%s,%s", code, message);
    return 0;
}

int CProcessInterfaceYC::SendConnectTest() {
    std::string bytes = CBroadcastPacket("ConnectTest").Encode();
    CVornGuard guard(writeMutex_);
    return SendData(bytes.data(), bytes.size()) < 0 ? -1 : 0;
}

int CProcessInterfaceYC::SendConnectTestRsp() {
    std::string bytes = CBroadcastPacket("ConnectTestRsp").Encode();
    CVornGuard guard(writeMutex_);
    return SendData(bytes.data(), bytes.size()) < 0 ? -1 : 0;
}

// A tick after recent traffic sends nothing. If a packet resets the count to 0, the next tick only
// raises it to 1, and the one after that sends ConnectTest. A failed send returns -1, on which the
// timer's callback closes the connection. SendConnectTest takes writeMutex_ again, so the lock
// must allow re-entry by its holder.
int CProcessInterfaceYC::OnTimer(int* period) {
    CVornGuard guard(writeMutex_);
    int rc = 0;
    if (idleTicks_ == 0) {
        *period = kHeartbeatPeriod;
    } else {
        rc = SendConnectTest();
    }
    ++idleTicks_;
    return rc < 0 ? -1 : 0;
}

void CProcessInterfaceYC::OnClose() {
    loggedIn_ = false;
    PeerInfo peer;
    GetPeerInfo(&peer);
    VORN_LOG(VORN_LOG_DEBUG, "YC OnClose socket (%d) %s:%d", SocketID(), peer.addr1.c_str(),
             peer.port1);
    DestroyTimer();
    if (SessionNotifier* n = Notifier()) n->OnPushConnectionState(2);
}

// Only broadcast packets can be encoded for this stream, so another type gives -1. Exceptions from
// encoding or sending are turned into -1 as well and do not reach the caller.
int CProcessInterfaceYC::SendPacket(CPacket& packet) {
    auto* push = dynamic_cast<CBroadcastPacket*>(&packet);
    if (!push) {
        VORN_LOG(VORN_LOG_ERROR, "packet error!");
        return -1;
    }
    try {
        std::string bytes = push->Encode();
        CVornGuard guard(writeMutex_);
        if (SendData(bytes.data(), bytes.size()) < 0) return -1;
    } catch (const std::exception& e) {
        VORN_LOG(VORN_LOG_ERROR, "exception:%s!", e.what());
        return -1;
    } catch (...) {
        VORN_LOG(VORN_LOG_ERROR, "Unknown exception!");
        return -1;
    }
    return 0;
}

}  // namespace trading
