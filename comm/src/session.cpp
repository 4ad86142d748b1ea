// The session and its connecting end: connecting, proxies, login and the send path. The receive
// path is in session_receive.cpp.
#include "comm/session.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/clock.h"
#include "base/event_loop.h"
#include "base/file.h"
#include "base/live_objects.h"
#include "base/profile.h"
#include "comm/communication.h"
#include "comm/compressed_envelope.h"
#include "comm/login_packets.h"
#include "common/run_log.h"
#include "net/socket_error.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr const char* kLogSection = "行情站点信息";
constexpr const char* kLogLevelKey = "写通信";
constexpr const char* kLogFileKey = "写通信文件";
constexpr const char* kDefaultLogFile = "CommData.dat";

// Frees the record that Close posts to the host window.
void ReleaseRecord(ui::LPARAM record) { delete ui::UnpackPtr<CommNotifyData>(record); }

}  // namespace

// --- CExSession: set-up and connecting ---

CExSession::CExSession(CSession* owner, CQXCommunication* library)
    : owner_(owner), library_(library) {
    // These are copies, so the owner must have its window, message and server kind set before it
    // creates this object. CSession::Open stores the kind first for that reason.
    notifyWindow_ = owner->notifyWindow;
    notifyMessage_ = owner->notifyMessage;
    serverKind_ = owner->serverKind;
    logLevel_ = base::ReadProfileInt(kLogSection, kLogLevelKey, 0, library->profilePath());
    logPath_ = base::ReadProfileText(kLogSection, kLogFileKey, "", library->profilePath());
    if (logPath_.empty()) logPath_ = kDefaultLogFile;
}

CExSession::~CExSession() {
    // Both timers capture this object, so they must be cancelled before it goes.
    StopNegotiationTimer();
    ReleaseSpares();
    // Closing here still posts kind 8: the host learns that the session went.
    if (socket_) Close();
}

void CExSession::StartNegotiationTimer() {
    StopNegotiationTimer();
    negotiationTimer_ =
        base::EventLoop::Current()->SingleShot(library_->negotiationTimeoutMs(), [this] {
            // The timer has fired, so its number is dropped first; otherwise StopNegotiationTimer
            // would cancel a timer that no longer exists. The state test below makes a timer that
            // fires after the session came online do nothing.
            negotiationTimer_ = 0;
            // A peer that took the connection but never answered: fail like a refused connect
            // instead of leaving the session (and its keeper) waiting for ever.
            if (socket_ && state_ == kSessionNegotiating) ConnectFailed();
        });
}

void CExSession::StopNegotiationTimer() {
    if (negotiationTimer_ != 0) base::EventLoop::Current()->CancelTimer(negotiationTimer_);
    negotiationTimer_ = 0;
}

bool CExSession::InTunnel() const { return proxy_ && comm::IsTunnelProxy(proxy_->type); }

// Starts one attempt and returns 1 while the connect is pending, or 0 if it could not be started.
// Act calls it again on the same object for the retry on port 443, so everything left from an
// earlier attempt is reset here.
int CExSession::StartConnect(const std::string& address, uint16_t port, const std::string& user,
                             const std::string& password, uint16_t flags, const ProxyParam* proxy,
                             const tagConnectParam* record) {
    flags_ = flags;
    user_ = user;
    password_ = password;
    address_ = address;
    port_ = port;
    wouldBlock_ = false;
    if (record != nullptr && record->cookieLength > 0) {
        // The host's cookie is taken now: the record's pointer word is only a key.
        if (auto* bytes = static_cast<const uint8_t*>(
                base::LookupLiveObject(record->cookiePointer, kCookieSourceKind))) {
            cookie_.assign(bytes, bytes + record->cookieLength);
        }
    }
    if (proxy != nullptr) {
        ProxyParam given = *proxy;
        if (!proxy_) proxy_.emplace();
        // Copied field by field without the encoded credentials, which BuildTunnelRequest fills in
        // when the first request needs them.
        proxy_->user = given.user;
        proxy_->password = given.password;
        proxy_->host = given.host;
        proxy_->port = given.port;
        proxy_->type = given.type;
    }
    // Fresh parsers for each attempt: half an answer from the previous connection would otherwise
    // be read as the start of this one.
    negotiator_ = comm::ProxyNegotiator();
    parser_ = comm::FrameParser();
    storedSeen_ = 0;
    tunnel_ = comm::TunnelReassembler((flags_ & kFlagExternalHost) != 0);
    // With a proxy the socket goes to the proxy, while address_ and port_ keep naming the real
    // server for the negotiation and the tunnel requests.
    const std::string& host = proxy_ ? proxy_->host : address_;
    const int targetPort = proxy_ ? proxy_->port : port_;
    // Checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (targetPort <= 0 || targetPort > 65535) return 0;

    auto socket = std::make_unique<CDataSocket>(this);
    if (!socket->Create(net::AsyncSocket::kFdAll)) return 0;
    // The attempt goes on while the connect is pending; its result arrives later in OnConnect.
    if (socket->Connect(host, static_cast<uint16_t>(targetPort)) ||
        net::AsyncSocket::GetLastError() != net::kWsaEWouldBlock) {
        socket->Close();
        return 0;
    }
    // Stored only now, so a failed start leaves no socket behind and Close has no disconnection to
    // report.
    socket_ = std::move(socket);
    state_ = kSessionConnecting;
    CommNotifyData started;
    started.size = 16;
    started.session = owner_->handle();
    started.kind = kNotifyConnecting;
    started.serverKind = serverKind_;
    NotifyHost(started);
    return 1;
}

// Receives the result of the pending connect. A close asked for in the meantime comes first, then
// a failure, and only then does the negotiation or the login begin.
void CExSession::OnConnect(bool connected) {
    if (deferredClose_ && IsIdle()) {
        Close();
        return;
    }
    if (!connected) {
        ConnectFailed();
        return;
    }
    if (state_ != kSessionConnecting || !socket_) return;
    state_ = kSessionNegotiating;
    StartNegotiationTimer();
    if (library_->noDelay()) {
        // Small requests and answers: every chunk goes out at once instead of waiting for the
        // acknowledgement of the previous one.
        int one = 1;
        ::setsockopt(socket_->Handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    if (proxy_) {
        FillProxyUser(&*proxy_);
        // A tunnel needs no negotiation, since each packet is an HTTP request of its own, so the
        // login record goes out at once.
        if (comm::IsTunnelProxy(proxy_->type)) {
            if (flags_ & kFlagExternalHost) {
                GoOnlineRaw();
            } else {
                LoginPacket packet =
                    MakeLoginRecord(serverKind_, flags_, user_, password_,
                                    ReadLoginSettings(library_->profilePath()).keyWord);
                if (packet.bytes.empty()) {
                    ReportError(1, nullptr);
                    CloseNow();
                    return;
                }
                owner_->SendDataNoResult(packet.bytes.data(),
                                         static_cast<int>(packet.bytes.size()));
            }
            return;
        }
        Act(negotiator_.Start(*proxy_, address_, port_));
        return;
    }
    StartLogin();
}

// The reason goes out before the close, so the host has the error text by the time it learns of
// the disconnection.
void CExSession::ConnectFailed() {
    const char* text = proxy_ ? kProxyConnectFailedText : kSiteConnectFailedText;
    if (flags_ & kFlagExternalHost) ExternalText(text);
    ReportError(0, text);
    state_ = kSessionClosed;
    CloseNow();
}

// The first flag that matches decides the kind of login, so the order of these tests matters when
// several are set. Without any of them the session logs in by cookie or login record.
void CExSession::StartLogin() {
    if (flags_ & kFlagShortLogin) {
        LoginPacket packet = MakeShortLoginRecord(user_, password_);
        SendData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), kSendNormal);
        return;
    }
    if (flags_ & kFlagRaw) {
        GoOnlineRaw();
        return;
    }
    // The close is marked as wanted and then tried; if the session is busy, a later step finishes
    // it.
    if (flags_ & kFlagProbe) {
        // A reachability probe: the connection (and any proxy) stands, that is all it wanted.
        closeStatus_ = 0;
        deferredClose_ = true;
        CloseIfDeferred();
        return;
    }
    if (flags_ & kFlagQueryLogin) {
        LoginSettings settings = ReadLoginSettings(library_->profilePath());
        LoginPacket packet = MakeQueryLoginPacket(settings.querySerial, settings.queryPassword);
        // Sent as a raw login because this packet carries its own head and must not be framed.
        SendData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), kSendRawLogin);
        return;
    }
    SendCookieLogin();
}

// Runs in two rounds when the cookie switch is on: the first call sends the cookie and the second,
// finding cookieSent_ set, sends the login record. Clearing the mark there lets a later login
// start with the cookie again.
void CExSession::SendCookieLogin() {
    if (library_->cookieSwitch() && !cookieSent_) {
        // The switch demands a cookie, so a session without one ends as after a socket error, with
        // status 1.
        if (cookie_.empty()) {
            OnSocketError();
            return;
        }
        LoginPacket packet = MakeCookieLoginPacket(cookie_.data(), cookie_.size());
        SendData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), kSendRawLogin);
        cookieSent_ = true;
        return;
    }
    cookieSent_ = false;
    LoginPacket packet = MakeLoginRecord(serverKind_, flags_, user_, password_,
                                         ReadLoginSettings(library_->profilePath()).keyWord);
    if (packet.bytes.empty()) {
        // No token can be made: a login that cannot be sent must not leave the session hanging.
        ReportError(1, nullptr);
        CloseNow();
        return;
    }
    owner_->SendDataNoResult(packet.bytes.data(), static_cast<int>(packet.bytes.size()));
}

void CExSession::GoOnlineRaw() {
    // Set before anything is sent, because NotifyOnline drops progress records of a session that
    // is not online.
    state_ = kSessionOnline;
    if ((flags_ & kFlagSendInitialData) && owner_->hasInitialData() &&
        !owner_->initialData().empty()) {
        const comm::Bytes data = owner_->initialData();
        SendData(data.data(), static_cast<int>(data.size()), kSendNormal);
    }
    NotifyRaw(notifyMessage_, 0);
}

void CExSession::Act(const comm::ProxyNegotiator::Step& step) {
    using Outcome = comm::ProxyNegotiator::Outcome;
    // The proxy's next bytes go out before the outcome is looked at. As proxy_ is still set,
    // SendData leaves them unframed.
    if (!step.send.empty()) {
        SendData(step.send.data(), static_cast<int>(step.send.size()), kSendNormal);
    }
    switch (step.outcome) {
        case Outcome::kWaiting:
            break;
        case Outcome::kGranted: {
            // From now on the connection is the server's: packets are framed.
            proxy_.reset();
            StartLogin();
            // Bytes that came in behind the proxy's grant already belong to the server. The socket
            // is tested again because StartLogin may have closed it, as a probe does.
            if (!step.leftover.empty() && socket_)
                Dispatch(step.leftover.data(), step.leftover.size());
            break;
        }
        case Outcome::kRetryOn443: {
            ProxyParam proxy = *proxy_;
            tagConnectParam* none = nullptr;
            CloseNow();
            // This call stores 443 as the port, which is what keeps the negotiator from asking for
            // another retry.
            if (!StartConnect(address_, 443, user_, password_, flags_, &proxy, none)) {
                ReportError(0, kProxyConnectFailedText);
                state_ = kSessionClosed;
            }
            break;
        }
        case Outcome::kRefused:
            proxy_.reset();
            if (flags_ & kFlagExternalHost) ExternalText(step.refusal);
            ReportError(1, step.refusal.c_str());
            CloseNow();
            break;
    }
}

// --- CExSession: sending ---

int CExSession::SendData(const void* data, int length, int kind) {
    try {
        // Null data with length -1 asks for a keep-alive. Packets still waiting in the queue make
        // one needless, so that case reports success at once.
        if (data == nullptr && length == -1) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!queue_.empty()) return 1;
            }
            if (heartbeat_) {
                const int64_t now = base::UnixTime();
                // The first keep-alive starts the clock, so a session that has heard nothing yet
                // still gets the full limit.
                if (heartbeatTime_ == 0) heartbeatTime_ = now;
                // Nothing heard for too long: the host takes the session for dead.
                if (now - heartbeatTime_ > kHeartbeatLimitSeconds) return 0;
            }
            const comm::Bytes packet = comm::MakeKeepAlivePacket(heartbeat_);
            SendData(packet.data(), static_cast<int>(packet.size()), kSendNormal);
            return 1;
        }

        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // A negative length counts as zero and is turned away below.
        size_t count = length > 0 ? static_cast<size_t>(length) : 0;
        comm::Bytes packed;
        std::string request;
        if (InTunnel()) {
            // Packing comes before the request is built, because the encoding doubles every byte.
            // If packing fails, the original bytes are sent.
            if (bytes != nullptr && count > kCompressThreshold &&
                !(flags_ & (kFlagNoCompress | kFlagExternalHost))) {
                packed.assign(bytes, bytes + count);
                if (PackInPlace(&packed)) {
                    bytes = packed.data();
                    count = packed.size();
                }
            }
            if (!BuildTunnelRequest(&request, address_, port_, bytes, count, &*proxy_)) return 0;
            bytes = reinterpret_cast<const uint8_t*>(request.data());
            count = request.size();
        }
        if (owner_ == nullptr || bytes == nullptr || count < 1) return 0;

        // Raw bytes go out as given: while a proxy is set, for a raw login, or for a raw session.
        // All other data gets a frame head.
        const bool raw = proxy_.has_value() || kind == kSendRawLogin || (flags_ & kFlagRaw);
        comm::Bytes buffer = TakeSpare(raw ? count : kFrameHeadSize + count);
        if (raw) {
            buffer.assign(bytes, bytes + count);
        } else {
            comm::FrameOutgoingInto(bytes, count, !(flags_ & kFlagNoCompress), &buffer);
        }
        SendItem item;
        item.bytes = std::make_shared<comm::Bytes>(std::move(buffer));
        // A second owner keeps the bytes alive for the progress record, even if the item is sent
        // and leaves the queue in the meantime.
        std::shared_ptr<const comm::Bytes> queued = item.bytes;
        bool runNow = raw;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(item));
            if (!raw) {
                // A framed packet starts the sending only when none is under way; otherwise the
                // running one reaches it in the queue. Raw data tries to send every time.
                runNow = !sending_;
                sending_ = true;
            }
        }
        NotifyOnline(Progress(kNotifySent, kProgressHeader, queued->size(), queued->size(),
                              queued->data(), Transport()));
        queued.reset();  // the step that finishes the item keeps its buffer for the next
        if (runNow) OnSend();
        return 1;
    } catch (const std::bad_alloc&) {
        // Out of memory counts as an ordinary failed send.
        return 0;
    }
}

void CExSession::OnSendData() { OnSend(); }

void CExSession::OnSend() {
    // A host that queues from inside a progress record of this step is served by the loop below.
    if (inSendStep_) return;
    inSendStep_ = true;
    while (SendStep()) {
    }
    inSendStep_ = false;
}

// Writes one burst from the front of the queue and returns true if the socket took all of it,
// which tells OnSend to go on. The lock is held from the look at the queue until the item is
// updated or removed.
bool CExSession::SendStep() {
    if (deferredClose_ && IsIdle()) {
        Close();
        return false;
    }
    // Packets stay queued while the connection is not up yet.
    if (!socket_ || state_ == kSessionConnecting || state_ == kSessionClosed) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty()) {
        sending_ = false;
        return false;
    }
    sending_ = true;
    SendItem& head = queue_.front();
    const comm::Bytes& bytes = *head.bytes;
    const size_t start = head.written;
    // One write offers at most kSendBurstChunks chunks, and near the end of an item only what is
    // left.
    const size_t offered = std::min(kSendChunk * kSendBurstChunks, bytes.size() - start);
    const int n = socket_->Send(bytes.data() + start, static_cast<int>(offered));
    if (n <= 0) {
        sending_ = false;
        const int error = net::LastSocketError();
        bool broken = false;
        const int64_t now = base::UnixTime();
        // The first blocked write starts a clock, and later failures only compare against it. The
        // connection counts as broken once it has stayed blocked beyond the limit; any successful
        // write clears the state.
        if (wouldBlock_) {
            broken = now - wouldBlockTime_ > kWouldBlockLimitSeconds;
        } else if (error == net::kWsaEWouldBlock) {
            wouldBlock_ = true;
            wouldBlockTime_ = now;
        } else {
            broken = true;
        }
        if (broken) {
            queue_.clear();
            deferredClose_ = true;
            // Close locks the same mutex in ReleaseSpares, so holding it here would deadlock.
            lock.unlock();
            CloseIfDeferred();
        }
        return false;
    }
    head.written += static_cast<size_t>(n);
    wouldBlock_ = false;
    // Taken out before pop_front, after which `head` refers to nothing.
    std::shared_ptr<comm::Bytes> item = head.bytes;
    const size_t written = head.written;
    const bool finished = written == item->size();
    if (finished) {
        queue_.pop_front();
        if (queue_.empty()) sending_ = false;
    }
    // Released before the log and the reports: a host may send from inside a progress record, and
    // SendData needs this mutex.
    lock.unlock();

    if (finished && logLevel_ > 0) {
        library_->log().Packet(true, item->data(), item->size(), logLevel_, logPath_);
    }
    ReportChunks(*item, start, written);
    if (finished) KeepSpare(std::move(item));
    // A write the socket took only in part ends the burst; its write event brings the next.
    return static_cast<size_t>(n) == offered;
}

void CExSession::ReportChunks(const comm::Bytes& item, size_t start, size_t written) {
    // One record per chunk, as if every chunk had been a write of its own.
    const int32_t transport = Transport();
    // The loop stops short of the last position, which the record after it reports with the right
    // status. A write from 0 to two and a half chunks gives records at one, two and two and a half
    // chunks; exactly two chunks give two records.
    for (size_t done = start + kSendChunk; done < written; done += kSendChunk) {
        NotifyOnline(Progress(kNotifySent, kProgressPart, item.size(), done, item.data(), transport));
    }
    const bool finished = written == item.size();
    NotifyOnline(Progress(kNotifySent, finished ? kProgressComplete : kProgressPart, item.size(),
                          written, item.data(), transport));
}

// Picks the smallest spare that is large enough: of 4000, 9000 and 20000 bytes, a request for 8000
// takes the 9000. The buffer may still hold old bytes, so the caller must replace its contents; an
// empty one comes back when none fits.
comm::Bytes CExSession::TakeSpare(size_t capacity) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto best = spares_.end();
    for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if (it->capacity() >= capacity &&
            (best == spares_.end() || it->capacity() < best->capacity())) {
            best = it;
        }
    }
    if (best == spares_.end()) return {};
    comm::Bytes taken = std::move(*best);
    spares_.erase(best);
    spareBytes_ -= taken.capacity();
    return taken;
}

void CExSession::KeepSpare(std::shared_ptr<comm::Bytes> item) {
    // Only a buffer without other owners may be reused, as someone could still be reading it.
    // Small ones are not worth keeping.
    if (!item || item.use_count() != 1 || item->capacity() < kSpareBufferMinimum) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spareBytes_ + item->capacity() > kSpareBuffersTotal) return;
        // Counted before the move, which takes the capacity away from the item.
        spareBytes_ += item->capacity();
        spares_.push_back(std::move(*item));
    }
    // The timer runs from the first spare and is not restarted by later ones, so a busy session
    // also lets its spares go from time to time.
    if (spareTimer_ == 0) {
        spareTimer_ = base::EventLoop::Current()->SingleShot(kSpareBuffersKeepMs, [this] {
            spareTimer_ = 0;
            ReleaseSpares();
        });
    }
}

void CExSession::ReleaseSpares() {
    if (spareTimer_ != 0) base::EventLoop::Current()->CancelTimer(spareTimer_);
    spareTimer_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    spares_.clear();
    spareBytes_ = 0;
}

size_t CExSession::queuedItems() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

// --- CExSession: closing and state ---

int CExSession::CloseNow() {
    // Status 0 marks a close that was asked for, where OnSocketError sets 1. The result is 0 if
    // the session closed at once and 1 if it must wait until it is idle.
    closeStatus_ = 0;
    deferredClose_ = false;
    if (IsIdle()) {
        Close();
        return 0;
    }
    deferredClose_ = true;
    return 1;
}

void CExSession::OnSocketError() {
    closeStatus_ = 1;
    if (IsIdle()) {
        Close();
    } else {
        deferredClose_ = true;
    }
}

void CExSession::OnClose() { OnSocketError(); }

void CExSession::CloseIfDeferred() {
    // The second half of a postponed close; OnConnect and SendStep make the same test when they
    // start.
    if (deferredClose_ && IsIdle()) Close();
}

void CExSession::Close() {
    StopNegotiationTimer();
    ReleaseSpares();
    deferredClose_ = false;
    // Remembered because only a session that had a socket reports its end; a second Close
    // therefore stays silent.
    const bool hadSocket = socket_ != nullptr;
    if (socket_) {
        socket_->Close();
        socket_.reset();
    }
    state_ = kSessionClosed;
    if (!hadSocket) return;
    if (flags_ & kFlagExternalHost) NotifyRaw(notifyMessage_ + 3, 0);
    // The status monitor is told even when kFlagStatusOnly keeps the record from the host.
    if (CommStatusMonitor& monitor = library_->statusMonitor(); monitor.active()) {
        CommNotifyData gone;
        gone.size = 20;
        gone.session = owner_->handle();
        gone.kind = kNotifyDisconnected;
        gone.serverKind = serverKind_;
        gone.status = closeStatus_;
        monitor.Record(gone, true, address_, port_);
    }
    if (!(flags_ & kFlagStatusOnly) && ui::IsWindow(notifyWindow_)) {
        // Posted, not sent: the session may be gone when the host reads it, so the message owns
        // its own copy.
        auto* record = new CommNotifyData;
        record->size = 20;
        record->session = owner_->handle();
        record->kind = kNotifyDisconnected;
        record->serverKind = serverKind_;
        record->status = closeStatus_;
        ui::PostMessageOwned(notifyWindow_, notifyMessage_, 0, ui::PackPtr(record), &ReleaseRecord);
    }
}

int CExSession::IsConnect() {
    if (!socket_) return 0;
    // Online is the only state that counts as connected, so a session still logging in gives 0. A
    // socket object without a valid descriptor is treated as a lost connection.
    if (socket_->Handle() >= 0) return state_ == kSessionOnline ? 1 : 0;
    AppendRunLogLine("BOOL CExSession::IsConnect()");
    OnSocketError();
    return 0;
}

int CExSession::ReadRecvData(void* buffer, int size) const {
    // Copies from the front of whichever buffer holds the current data and returns the number of
    // bytes copied. Nothing is consumed, so a second call gives the same bytes, and a buffer that
    // is too small gets only the beginning.
    if (buffer == nullptr || size <= 0) return 0;
    const uint8_t* source = nullptr;
    size_t length = 0;
    if (InTunnel()) {
        source = answerBuffer_.data();
        length = answerBuffer_.size();
    } else if ((flags_ & (kFlagExternalHost | kFlagQueryLogin)) || !receiveBuffer_.empty()) {
        source = receiveBuffer_.data();
        length = receiveBuffer_.size();
    } else if (parser_.hasBuffer()) {
        source = parser_.bufferData();
        length = parser_.bufferLength();
    }
    const size_t n = std::min(static_cast<size_t>(size), length);
    if (n > 0) std::memcpy(buffer, source, n);
    return static_cast<int>(n);
}

void CExSession::SetLogMode(int mode) {
    // Mode 5 opens the status window (without a test-packet switch), 0 closes it.
    if (mode == 5) {
        library_->OpenStatusWindow(owner_->handle(), nullptr);
        return;
    }
    if (mode == 0) library_->CloseStatusWindow();
    logLevel_ = mode;
}

// --- CExSession: notifications ---

int32_t CExSession::Transport() const {
    // Becomes 0 once a negotiated proxy has granted the connection, since Act drops proxy_ then.
    return proxy_ ? static_cast<int32_t>(proxy_->type) : 0;
}

CommNotifyData CExSession::Progress(uint32_t kind, int32_t sub, size_t total, size_t done,
                                    const uint8_t* data, int32_t transport) const {
    CommNotifyData r;
    // The size depends on the kind: 36 for progress, 16 for connecting, 20 for disconnected and 24
    // for errors.
    r.size = 36;
    r.session = owner_->handle();
    r.kind = kind;
    r.serverKind = serverKind_;
    r.status = sub;
    r.transport = transport;
    r.total = static_cast<uint32_t>(total);
    r.done = static_cast<uint32_t>(done);
    r.data = data;
    return r;
}

ui::LRESULT CExSession::NotifyHost(const CommNotifyData& record) {
    // Every chunk brings a record: the send itself passes over a window that is gone, without a
    // look-up of the window of its own first.
    ui::LRESULT result = 0;
    CommStatusMonitor& monitor = library_->statusMonitor();
    if (monitor.active()) monitor.Record(record, true, address_, port_);
    // Counts the host calls under way, because a host may ask to delete the session from inside
    // one. The library is told only when the outermost call has returned.
    ++nesting_;
    if (!(flags_ & kFlagStatusOnly)) {
        // SendMessage returns after the host has handled the record, so a pointer to the caller's
        // local record is enough. A host that needs it longer must copy it.
        result = ui::SendMessage(notifyWindow_, notifyMessage_, 0, ui::PackPtr(&record));
    }
    --nesting_;
    // Nothing of this object is used after SessionIdle, just the local result.
    if (nesting_ == 0 && owner_->deletePending) library_->SessionIdle(owner_);
    return result;
}

void CExSession::NotifyOnline(const CommNotifyData& record) {
    if (state_ == kSessionOnline) NotifyHost(record);
}

void CExSession::NotifyRaw(ui::WPARAM first, ui::LPARAM second) {
    // The codes above notifyMessage_ are for external hosts; other sessions send only the plain
    // one.
    if (!(flags_ & kFlagExternalHost) && first != notifyMessage_) return;
    if (!ui::IsWindow(notifyWindow_)) return;
    ++nesting_;
    ui::SendMessage(notifyWindow_, notifyMessage_, first, second);
    --nesting_;
    if (nesting_ == 0 && owner_->deletePending) library_->SessionIdle(owner_);
}

void CExSession::ReportError(int status, const char* text) {
    CommNotifyData r;
    r.size = 24;
    r.session = owner_->handle();
    r.kind = kNotifyError;
    r.serverKind = serverKind_;
    r.status = status;
    // The text is lent for the duration of the call and not copied.
    r.pointer = text;
    r.length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
    NotifyHost(r);
}

void CExSession::ExternalText(const std::string& text) {
    // Filled into both buffers because ReadRecvData reads one in a tunnel and the other outside
    // it. This must happen before the message, which gives the host only the length to fetch.
    receiveBuffer_.assign(text.begin(), text.end());
    answerBuffer_ = receiveBuffer_;
    AppendExternalFile(receiveBuffer_.data(), receiveBuffer_.size());
    NotifyRaw(notifyMessage_ + 2, static_cast<ui::LPARAM>(text.size()));
}

void CExSession::AppendExternalFile(const uint8_t* data, size_t length) {
    if (!(flags_ & kFlagExternalFile) || owner_->initialDataFile().empty() || length == 0) return;
    base::File file;
    // The file is created if missing and otherwise kept, and the text is added at its end.
    if (!file.Open(owner_->initialDataFile(), base::File::modeWrite | base::File::modeCreate |
                                                  base::File::modeNoTruncate |
                                                  base::File::shareDenyNone)) {
        return;
    }
    try {
        file.SeekToEnd();
        file.Write(data, length);
        file.Close();
    } catch (const base::FileException&) {
        // A failed write is dropped and the session goes on without it.
        file.Abort();
    }
}

// --- CSession ---

CSession::CSession(CQXCommunication* library, ui::HWND window, ui::UINT message)
    : notifyWindow(window), notifyMessage(message), library_(library) {
    handle_ = base::RegisterLiveObject(this, "CSession");
}

CSession::~CSession() {
    // The connecting end goes first: its destructor may still report a disconnection, and for that
    // the handle must be registered.
    exSession_.reset();
    base::RevokeLiveObject(handle_);
}

// Reads `flags` to decide whether the data is also a file name, so the connect flags must be set
// before this call. Null data marks the session as having none.
void CSession::SetInitialData(const uint8_t* data, int length) {
    hasInitialData_ = data != nullptr;
    if (data == nullptr) return;
    if (length > 0) initialData_.assign(data, data + length);
    if (flags & kFlagExternalFile) {
        // A file name: bounded like any path, whatever the host handed over.
        const char* name = reinterpret_cast<const char*>(data);
        initialDataFile_.assign(name, strnlen(name, 4096));
    }
}

CExSession* CSession::Open(const std::string& addr, uint16_t prt, const std::string& usr,
                           const std::string& pwd, uint16_t connectFlags, const ProxyParam* proxy,
                           int32_t kind, const tagConnectParam* record) {
    // Everything is stored before the connecting end is created, because that object and
    // StartConnect take their values from here.
    flags = connectFlags;
    serverKind = kind;
    address = addr;
    port = prt;
    user = usr;
    password = pwd;
    return CreateExSession(proxy, record);
}

CExSession* CSession::CreateExSession(const ProxyParam* proxy, const tagConnectParam* record) {
    // An existing connecting end is returned as it is, without a new connect.
    if (exSession_) return exSession_.get();
    exSession_ = std::make_unique<CExSession>(this, library_);
    if (!exSession_->StartConnect(address, port, user, password, flags, proxy, record)) {
        // A failed start leaves no half-made end behind, so later calls find none and give their
        // defaults.
        exSession_.reset();
        return nullptr;
    }
    return exSession_.get();
}

int CSession::SendData(const void* data, int length) {
    // With this flag the data is still sent, but the result is 0 whatever happens.
    if (flags & kFlagNoSendResult) {
        SendDataNoResult(data, length);
        return 0;
    }
    return exSession_ ? exSession_->SendData(data, length, kSendNormal) : 0;
}

void CSession::SendDataNoResult(const void* data, int length) {
    if (exSession_) exSession_->SendData(data, length, kSendNormal);
}

int CSession::CloseNow() { return exSession_ ? exSession_->CloseNow() : 0; }
int CSession::IsConnect() { return exSession_ ? exSession_->IsConnect() : 0; }
// Gives the state itself, or -1 without a connecting end; the query argument is not used.
int CSession::GetConnectStatus(int) { return exSession_ ? exSession_->state() : -1; }
int CSession::ReadRecvData(void* buffer, int size) {
    return exSession_ ? exSession_->ReadRecvData(buffer, size) : 0;
}
void CSession::SetLogMode(int mode) {
    if (exSession_) exSession_->SetLogMode(mode);
}
