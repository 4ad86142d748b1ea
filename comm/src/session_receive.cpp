// The receive path of a session: one read per read event, cut into frames (or tunnel answers,
// or handed on raw), the login answer judged, packets delivered to the host.
#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "comm/communication.h"
#include "comm/compressed_envelope.h"
#include "comm/login_answer.h"
#include "comm/login_packets.h"
#include "comm/session.h"
#include "net/socket_error.h"

// Handles at most one chunk of kMaxReadSize bytes per call. CloseIfDeferred comes last, after
// Dispatch has finished with readArea_, and it also runs when the state allows no reading, so a
// pending close is not held up.
void CExSession::OnReceive() {
    if (!socket_ || (state_ != kSessionNegotiating && state_ != kSessionOnline)) {
        CloseIfDeferred();
        return;
    }
    if (readArea_.empty()) readArea_.resize(kMaxReadSize);
    const int n = socket_->Receive(readArea_.data(), kMaxReadSize);
    // Zero bytes means the peer has closed the connection. A negative result with "would block"
    // only means there was nothing to read, so it falls through to CloseIfDeferred and the session
    // lives on.
    if (n == 0 || (n < 0 && net::LastSocketError() != net::kWsaEWouldBlock)) {
        OnSocketError();
        return;
    }
    if (n > 0) Dispatch(readArea_.data(), static_cast<size_t>(n));
    CloseIfDeferred();
}

// The order of the tests decides who gets the bytes. An external host outside a tunnel comes
// first, so its data never reaches the frame parser or the login check. Proxy negotiation comes
// before the tunnel and the login, since bytes arriving while it runs belong to the proxy.
void CExSession::Dispatch(const uint8_t* data, size_t length) {
    if ((flags_ & kFlagExternalHost) && !InTunnel()) {
        if (proxy_) {
            receiveBuffer_.assign(data, data + length);
            Act(negotiator_.Feed(data, length));
            return;
        }
        if (!owner_->hasInitialData()) return;
        // The raw notification carries only the length, so the bytes must be in receiveBuffer_
        // before it is sent.
        receiveBuffer_.assign(data, data + length);
        AppendExternalFile(data, length);
        NotifyRaw(notifyMessage_ + 1, static_cast<ui::LPARAM>(length));
        return;
    }
    if (proxy_ && comm::IsNegotiatedProxy(proxy_->type)) {
        Act(negotiator_.Feed(data, length));
        return;
    }
    if (InTunnel()) {
        ReceiveTunnel(data, length);
        return;
    }
    // A query login has no framing: the bytes of one read are taken as the whole answer.
    if (flags_ & kFlagQueryLogin) {
        receiveBuffer_.assign(data, data + length);
        OnLoginReply(receiveBuffer_.data(), receiveBuffer_.size());
        return;
    }
    ParseFrames(data, length);
}

// The receive loops ask this before taking each item, because handling the previous one may have
// ended the session.
bool CExSession::Receiving() const {
    // A session the host has deleted from inside a notification gets nothing more.
    return socket_ && state_ != kSessionClosed && !owner_->deletePending;
}

// A change in the parser's stored byte count is a sign of life, so a large packet that arrives
// slowly keeps the heartbeat time fresh before it is complete.
void CExSession::RefreshHeartbeat() {
    if (parser_.storedBytes() != storedSeen_) {
        storedSeen_ = parser_.storedBytes();
        heartbeatTime_ = base::UnixTime();
    }
}

void CExSession::ParseFrames(const uint8_t* data, size_t length) {
    using Kind = comm::FrameParser::EventKind;
    parser_.Feed(data, length);
    comm::FrameParser::Event e;
    // cookieSent_ is read again on each pass because OnCookieReply can clear it in the middle of a
    // read.
    while (Receiving() && parser_.Next(&e, cookieSent_)) {
        RefreshHeartbeat();
        switch (e.kind) {
            case Kind::kRestart:
                NotifyOnline(Progress(kNotifyReceived, kProgressRestart, e.total, e.done, e.data));
                break;
            case Kind::kHeader:
                NotifyOnline(Progress(kNotifyReceived, kProgressHeader, e.total, 0, e.data));
                break;
            case Kind::kPacket:
                // The state is tested per packet, not per read. If one read holds the login answer
                // and a data packet, the first goes to OnLoginReply, which sets the session
                // online, and the second to DeliverOnline.
                if (state_ == kSessionOnline) {
                    DeliverOnline(e.data, e.length, true);
                } else if (!OnLoginReply(e.data, e.length)) {
                    parser_.DropRest();
                    return;
                }
                break;
            case Kind::kCookieReply:
                OnCookieReply(e.data, e.length);
                break;
        }
    }
    RefreshHeartbeat();
    // What remains is an unfinished packet. With 1460 of 5000 bytes here, the host is told total
    // 5000, done 1460.
    if (socket_ && state_ == kSessionOnline && parser_.InProgress()) {
        NotifyHost(Progress(kNotifyReceived, kProgressPart, parser_.expected(), parser_.received(),
                            parser_.bufferData()));
    }
}

void CExSession::DeliverOnline(const uint8_t* data, size_t length, bool fromParser) {
    // Logged before expansion, so the log shows the packet as it came over the line.
    if (logLevel_ > 0) library_->log().Packet(false, data, length, logLevel_, logPath_);
    comm::Bytes expanded;
    // A packet that looks like an envelope but fails to unpack is delivered unchanged.
    if ((flags_ & kFlagExpand) && LooksLikeEnvelope(data, length) &&
        UnpackEnvelope(data, length, &expanded)) {
        if (fromParser) {
            // The expanded bytes move into the parser, so its buffer and the pointer given to the
            // host agree. A tunnel payload has no such home: its pointer refers to the local
            // expanded and is valid only until this method returns.
            parser_.ReplacePacket(std::move(expanded));
            data = parser_.bufferData();
            length = parser_.bufferLength();
        } else {
            data = expanded.data();
            length = expanded.size();
        }
    }
    if (comm::IsHeartbeatAnswer(data, length)) heartbeatTime_ = base::UnixTime();
    NotifyHost(Progress(kNotifyReceived, kProgressComplete, length, length, data));
}

void CExSession::ReceiveTunnel(const uint8_t* data, size_t length) {
    tunnel_.Feed(data, length);
    comm::Bytes payload;
    while (Receiving() && tunnel_.Next(&payload)) {
        if (flags_ & kFlagExternalHost) {
            answerBuffer_ = payload;
            if (owner_->hasInitialData()) {
                NotifyRaw(notifyMessage_ + 1, static_cast<ui::LPARAM>(answerBuffer_.size()));
            }
            continue;
        }
        heartbeatTime_ = base::UnixTime();
        if (state_ == kSessionOnline) {
            DeliverOnline(payload.data(), payload.size(), false);
        } else if (!OnLoginReply(payload.data(), payload.size())) {
            // The login was refused and the session closed, so answers still queued are discarded.
            tunnel_.Clear();
            return;
        }
    }
}

// Returns 1 if the caller may go on with further packets and 0 once the session has been closed.
// An ignored answer also returns 1 but leaves the state alone, so the next packet is judged as a
// login answer again.
int CExSession::OnLoginReply(const uint8_t* data, size_t length) {
    if (flags_ & kFlagQueryLogin) {
        // Whatever the server says is the answer.
        state_ = kSessionOnline;
        CommNotifyData r;
        r.size = 24;
        r.session = owner_->handle();
        r.kind = kNotifyLoginAnswer;
        r.serverKind = serverKind_;
        r.pointer = data;
        r.length = static_cast<uint32_t>(length);
        NotifyHost(r);
        return 1;
    }
    comm::LoginAnswerVerdict verdict = comm::JudgeLoginAnswer(data, length);
    switch (verdict.kind) {
        case comm::LoginAnswerVerdict::Kind::kIgnored:
            return 1;
        case comm::LoginAnswerVerdict::Kind::kRefused:
            ReportError(1, verdict.hasText ? verdict.text.c_str() : nullptr);
            CloseNow();
            return 0;
        case comm::LoginAnswerVerdict::Kind::kAccepted:
            break;
    }
    if (verdict.heartbeat) heartbeat_ = true;
    // Set before the host is notified, so a call it makes from the notification finds the session
    // online.
    state_ = kSessionOnline;
    CommNotifyData r;
    r.size = 24;
    r.session = owner_->handle();
    r.kind = kNotifyLoginAnswer;
    r.serverKind = serverKind_;
    r.pointer = verdict.answer.data();
    r.length = static_cast<uint32_t>(verdict.answer.size());
    // The host has the last word: -1 turns an accepted login into an error and a close.
    if (NotifyHost(r) == -1) {
        ReportError(1, kBadLoginAnswerText);
        CloseNow();
        return 0;
    }
    return 1;
}

void CExSession::OnCookieReply(const uint8_t* text, size_t length) {
    if (CookieReplyAllowsLogin(ParseCookieReply(text, length))) {
        SendCookieLogin();  // the cookie is accepted: now the login record
        return;
    }
    // Refused: report it and close instead of waiting for ever without a login.
    cookieSent_ = false;
    ReportError(1, nullptr);
    CloseNow();
}
