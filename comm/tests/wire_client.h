// A small client for the tests: the wire pieces put together on one data socket the way a session
// uses them (connect, proxy negotiation or tunnel, login, framed packets), so that the bytes can be
// checked against the test quote server and real proxies.
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "comm/compressed_envelope.h"
#include "comm/data_socket.h"
#include "comm/frame_parser.h"
#include "comm/http_tunnel.h"
#include "comm/login_answer.h"
#include "comm/login_packets.h"
#include "comm/proxy_negotiation.h"

namespace wire_test {

using comm::Bytes;

// Drives one socket through connect, optional proxy negotiation or tunnel, and login, then records
// what arrives for a test to inspect. Start opens the connection and the socket's callbacks do the
// rest: OnConnect begins the negotiation or the login, and OnReceive routes bytes by proxy type to
// the negotiator, the tunnel reassembler or the frame parser. Complete payloads meet in Deliver,
// which treats them as login answers until the state is kOnline and as packets afterwards.
// Outgoing bytes share one queue that Flush drains, holding everything back while the state is
// kConnecting.
class WireClient : public CDataSocketOwner {
  public:
    enum class Login { kRecord, kShort, kCookie, kNone };
    // kNegotiating covers both the proxy talk and the wait for the login answer; there is no
    // separate login state.
    enum class State { kClosed, kConnecting, kNegotiating, kOnline };
    struct Options {
        std::string server = "127.0.0.1";
        uint16_t port = 0;
        // Start connects to this host when it is set. A granted negotiation empties it, while a
        // tunnel proxy stays set for the whole connection.
        std::optional<ProxyParam> proxy;
        Login login = Login::kRecord;
        std::string user = "user";
        std::string password = "abc123";
        int32_t serverKind = 0x0102;
        uint16_t flags = 0;
        bool compress = true;
        bool externalHost = false;  // tunnel: whole bodies, no login
        Bytes cookie;
    };

    explicit WireClient(Options options) : options_(std::move(options)) {}
    // The socket holds a pointer to this object, and members declared after it would otherwise be
    // destroyed first, so it goes before any of them.
    ~WireClient() { socket_.reset(); }

    bool Start() {
        queue_.clear();
        // written_ is an offset into the queue's head, so it must be reset together with the
        // queue.
        written_ = 0;
        socket_ = std::make_unique<CDataSocket>(this);
        if (!socket_->Create()) return false;
        const std::string& host = options_.proxy ? options_.proxy->host : options_.server;
        uint16_t port =
            options_.proxy ? static_cast<uint16_t>(options_.proxy->port) : options_.port;
        // Only a connect left pending with 10035 counts as started; any other result returns false
        // before the state and attempts change.
        if (socket_->Connect(host, port) || net::AsyncSocket::GetLastError() != 10035) return false;
        state = State::kConnecting;
        ++attempts;
        return true;
    }

    // A request: framed (packed when it pays), or a tunnel request.
    void Send(const Bytes& payload) {
        // A tunnel request carries the payload without FrameOutgoing, so packing has to be done
        // here, on a copy, and only above kCompressThreshold.
        if (tunnel()) {
            Bytes p = payload;
            if (options_.compress && p.size() > kCompressThreshold) PackInPlace(&p);
            std::string request;
            BuildTunnelRequest(&request, options_.server, options_.port, p.data(), p.size(),
                               &*options_.proxy);
            Queue(comm::ToBytes(request));
        } else {
            Queue(comm::FrameOutgoing(payload.data(), payload.size(), options_.compress));
        }
    }
    void Queue(Bytes bytes) {
        queue_.push_back(std::move(bytes));
        Flush();
    }
    bool Online() const { return state == State::kOnline; }
    bool Closed() const { return state == State::kClosed; }

    State state = State::kClosed;
    std::string refusal;  // a proxy's or the server's refusal text
    bool peerClosed = false;
    bool heartbeat = false;
    // Counts connects that got as far as pending: a retry on 443 that starts makes it 2.
    int attempts = 0;
    int heartbeatAnswers = 0;
    std::vector<Bytes> packets;  // complete packets after the login (expanded)
    std::vector<std::string> events;

  protected:
    void OnConnect(bool connected) override {
        if (!connected) {
            refusal = options_.proxy ? kProxyConnectFailedText : kSiteConnectFailedText;
            Close();
            return;
        }
        // Must come before anything is queued below, because Flush sends nothing in kConnecting.
        state = State::kNegotiating;
        if (options_.proxy && comm::IsNegotiatedProxy(options_.proxy->type)) {
            FillProxyUser(&*options_.proxy);
            Act(negotiator_.Start(*options_.proxy, options_.server, options_.port));
            return;
        }
        StartLogin();
    }

    void OnReceive() override {
        uint8_t buf[kMaxReadSize];
        int n = socket_->Receive(buf, sizeof buf);
        if (n <= 0) {
            // 10035 means there is nothing to read yet and is ignored; zero or any other error
            // ends the connection and sets peerClosed.
            if (n == 0 || net::AsyncSocket::GetLastError() != 10035) {
                peerClosed = true;
                Close();
            }
            return;
        }
        // Stops matching once Act has cleared the proxy, so later reads fall through to Parse.
        if (options_.proxy && comm::IsNegotiatedProxy(options_.proxy->type)) {
            Act(negotiator_.Feed(buf, static_cast<size_t>(n)));
            return;
        }
        if (tunnel()) {
            tunnelIn_.Feed(buf, static_cast<size_t>(n));
            Bytes payload;
            // One read may complete several bodies; the state is checked each round because
            // Deliver closes on a refused login.
            while (state != State::kClosed && tunnelIn_.Next(&payload))
                Deliver(payload.data(), payload.size());
            return;
        }
        Parse(buf, static_cast<size_t>(n));
    }

    void OnSendData() override { Flush(); }
    void OnClose() override {
        peerClosed = true;
        Close();
    }

  private:
    bool tunnel() const { return options_.proxy && comm::IsTunnelProxy(options_.proxy->type); }

    void Act(const comm::ProxyNegotiator::Step& step) {
        using Outcome = comm::ProxyNegotiator::Outcome;
        // Queued before the outcome is handled, so the negotiator's bytes precede the login
        // packet.
        if (!step.send.empty()) Queue(step.send);
        switch (step.outcome) {
            case Outcome::kWaiting:
                break;
            case Outcome::kGranted:
                events.push_back("granted");
                options_.proxy.reset();  // from now on the connection is the server's
                StartLogin();
                // Bytes that followed the proxy's answer in the same read already belong to the
                // server. They are parsed after StartLogin, which has by then set the state or
                // awaitingCookie_ that decides how they are read.
                if (!step.leftover.empty()) Parse(step.leftover.data(), step.leftover.size());
                break;
            case Outcome::kRetryOn443:
                events.push_back("retry 443");
                socket_.reset();
                // Changes the server port the negotiator asks for; Start still connects to the
                // proxy on the proxy's own port.
                options_.port = 443;
                Start();
                break;
            case Outcome::kRefused:
                refusal = step.refusal;
                Close();
                break;
        }
    }

    void StartLogin() {
        LoginPacket packet;
        switch (options_.login) {
            case Login::kNone:
                state = State::kOnline;
                return;
            case Login::kShort:
                packet = MakeShortLoginRecord(options_.user, options_.password);
                break;
            case Login::kCookie:
                // The cookie login passes here twice: the first call sends the cookie and returns,
                // and Parse calls again after a good reply to send the login record.
                if (!awaitingCookie_) {
                    // Raw, not framed; the login record follows a good cookie answer.
                    awaitingCookie_ = true;
                    Queue(MakeCookieLoginPacket(options_.cookie.data(), options_.cookie.size())
                              .bytes);
                    return;
                }
                awaitingCookie_ = false;
                packet = MakeLoginRecord(options_.serverKind, options_.flags, options_.user,
                                         options_.password, kDefaultLoginKeyWord);
                break;
            case Login::kRecord:
                packet = MakeLoginRecord(options_.serverKind, options_.flags, options_.user,
                                         options_.password, kDefaultLoginKeyWord);
                break;
        }
        if (options_.externalHost) {
            state = State::kOnline;
            return;
        }
        Send(packet.bytes);
    }

    void Parse(const uint8_t* data, size_t length) {
        parser_.Feed(data, length);
        comm::FrameParser::Event e;
        // The flag is read afresh each round: if a read holds a cookie reply and then a frame,
        // StartLogin clears the flag after the reply and the frame is parsed as a packet.
        while (state != State::kClosed && parser_.Next(&e, awaitingCookie_)) {
            if (e.kind == comm::FrameParser::EventKind::kPacket) Deliver(e.data, e.length);
            if (e.kind == comm::FrameParser::EventKind::kCookieReply) {
                if (CookieReplyAllowsLogin(ParseCookieReply(e.data, e.length))) {
                    StartLogin();
                } else {
                    refusal = "cookie refused";
                    Close();
                }
            }
        }
    }

    void Deliver(const uint8_t* data, size_t length) {
        if (state == State::kOnline) {
            // Unpacking changes the buffer, so it works on a copy and leaves the caller's data
            // alone. Login answers below are judged as they arrived.
            Bytes packet(data, data + length);
            if (!options_.externalHost) UnpackInPlace(&packet);
            if (comm::IsHeartbeatAnswer(packet.data(), packet.size())) ++heartbeatAnswers;
            packets.push_back(std::move(packet));
            return;
        }
        comm::LoginAnswerVerdict v = comm::JudgeLoginAnswer(data, length);
        switch (v.kind) {
            // The state stays kNegotiating, so the next payload is judged as a login answer too.
            case comm::LoginAnswerVerdict::Kind::kIgnored:
                break;
            case comm::LoginAnswerVerdict::Kind::kRefused:
                refusal = v.hasText ? v.text : "(no text)";
                parser_.DropRest();
                Close();
                break;
            case comm::LoginAnswerVerdict::Kind::kAccepted:
                heartbeat = v.heartbeat;
                state = State::kOnline;
                events.push_back("online");
                break;
        }
    }

    void Flush() {
        while (socket_ && state != State::kConnecting && !queue_.empty()) {
            Bytes& head = queue_.front();
            // Sends at most 1024 bytes at a time: a 2500-byte buffer goes out as 1024, 1024 and
            // 452 if each send is taken whole. After a partial send, written_ marks where the next
            // one resumes.
            int chunk = static_cast<int>(std::min<size_t>(1024, head.size() - written_));
            int n = socket_->Send(head.data() + written_, chunk);
            if (n <= 0) return;  // would block: OnSendData follows
            written_ += static_cast<size_t>(n);
            if (written_ == head.size()) {
                queue_.pop_front();
                written_ = 0;
            }
        }
    }

    void Close() {
        if (socket_) socket_->Close();
        state = State::kClosed;
    }

    Options options_;
    std::unique_ptr<CDataSocket> socket_;
    comm::ProxyNegotiator negotiator_;
    comm::FrameParser parser_;
    // Initialised from options_, which must therefore stay declared above it.
    comm::TunnelReassembler tunnelIn_{options_.externalHost};
    std::deque<Bytes> queue_;
    size_t written_ = 0;
    bool awaitingCookie_ = false;
};

// Runs the calling thread's loop until `done` or the time-out.
template <typename F>
bool RunUntil(F done, int timeoutMs = 5000) {
    return base::EventLoop::Current()->RunUntil(done, timeoutMs);
}

}  // namespace wire_test
