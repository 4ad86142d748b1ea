// A quote server for the tests, written from the wire the client speaks: framed sessions, the
// login records with their DES token, login answers, keep-alives, pushes, and the HTTP side of the
// GET tunnel. It listens on 127.0.0.1 only. Each accepted connection runs the test's script on a
// thread of its own; every byte received is recorded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quote_server {

using Bytes = std::vector<uint8_t>;

// One message of the client, as it arrived.
struct Message {
    enum class Kind {
        kFrame,   // "2010", length, payload
        kCookie,  // the raw cookie login packet
        kQuery,   // the raw query-string login packet
        kTunnel,  // one GET request of the tunnel; payload decoded from its query
        kJunk,    // a byte that starts nothing the server knows
    };
    Kind kind = Kind::kFrame;
    Bytes wire;
    Bytes payload;  // expanded when it came as a compressed envelope
    bool wasEnvelope = false;
    std::string requestLine;  // tunnel: the GET line as received
};

// What a login record must hold. The token is recomputed from the password and the key word.
struct LoginCheck {
    int32_t serverKind = -1;  // -1: any
    std::string user;
    std::string password;
    std::string keyWord = "quimbersolt";
    uint16_t flags = 0;  // the flags word at offset 18
};

// The outcome of the check of one login message.
struct LoginResult {
    bool seen = false;
    bool ok = false;
    bool shortLogin = false;
    int32_t serverKind = 0;
    std::string user;
    std::string failure;  // why the check failed
};

enum class LoginReply {
    kAccept,
    kAcceptHeartbeat,  // flags bit 0x0200: the client switches its heartbeat on
    kRefuse,           // error code and text at 24
    kRefuse0104,       // answer type 0x0104 with the text at 20
    kBroken,           // the bytes given as they stand
    kSilent,           // no answer at all
};

class Connection;

struct Push {
    Bytes wire;                  // sent as it stands (frames, junk, ...)
    std::vector<size_t> pieces;  // written in pieces of these sizes (the rest in one write)
    int pauseMs = 20;            // between pieces, so that they arrive in separate reads
};

// The instrument list of the initialisation answer (request type 0x0101): markets (bourses) of
// sub-types of instruments. Positions are counted from the bourse's first instrument in the order
// given.
struct InitInstrument {
    std::string name;
    std::string code;
    int32_t prevClose = 0;
    int32_t avgVolume = 0;
};
// One trading session in minutes since midnight.
struct InitSession {
    int16_t open = 0;
    int16_t close = 0;
};
struct InitSubType {
    std::string name;
    uint16_t market = 0;  // bourse plus sub-type
    int16_t priceUnit = 1000;
    int16_t decimals = 0;
    std::vector<InitInstrument> instruments;
    // At most 10; empty: 9:30-11:30 and 13:00-15:00.
    std::vector<InitSession> sessions;
};
struct InitMarket {
    std::string name;
    uint16_t market = 0;  // the bourse
    int32_t date = 0;     // yyyymmdd
    uint32_t crc = 0;
    std::vector<InitSubType> types;
};
inline constexpr uint16_t kInitRequestType = 0x0101;

// The answer: a 20-byte head (type 0x0101, the market count at 16) and one market block per
// market (name, bourse, type count, date, check value, 80-byte sub-type records with the trading
// sessions 9:30-11:30 and 13:00-15:00, the instrument count and 32-byte instrument records).
Bytes InitAnswer(const std::vector<InitMarket>& markets);
// 9:30-11:30 and 13:00-15:00.
std::vector<InitSession> DefaultSessions();
// A small list: Shanghai (indices and A shares) and the gold exchange.
std::vector<InitMarket> SampleMarkets(int32_t date = 20240305);

// The script every connection runs unless the test gives its own.
struct Scenario {
    LoginCheck check;
    bool checkLogin = true;
    LoginReply reply = LoginReply::kAccept;
    uint16_t refuseCode = 1;
    std::string refuseText;
    bool packAnswer = false;  // send the login answer as a compressed envelope
    Bytes brokenAnswer;       // kBroken: the answer payload
    bool answerKeepAlives = true;
    bool echo = true;          // answer every other request with its payload
    std::vector<Push> pushes;  // sent right after the login answer
    bool dropAfterLogin = false;
    // Requests other than keep-alives go here first; true when it answered them (the place for
    // request types with answers of their own).
    std::function<bool(Connection&, const Message&)> onRequest;
    // When not empty, every 0x0101 request is answered with InitAnswer(initMarkets).
    std::vector<InitMarket> initMarkets;
    // Expect the cookie packet first and answer it with this text ("errno=0\n" lets the login
    // go on); empty: no cookie exchange.
    std::string cookieReplyText;
    Bytes expectedCookie;
};

// Builds packets the way the server side writes them.
Bytes Frame(const Bytes& payload);
Bytes PackEnvelope(const Bytes& payload);  // zlib one call, default level
Bytes LoginAnswer(int32_t type, bool heartbeat);
Bytes RefuseAnswer(int32_t type, uint16_t code, const std::string& text);
Bytes Refuse0104Answer(const std::string& text);
// The 32-character token the client must send for the password.
std::string LoginToken(const std::string& password, const std::string& keyWord);
// The cookie answer: u16 7611, u32 length of what follows the first 8 bytes, the text at 32.
Bytes CookieAnswer(const std::string& text);

class QuoteServer;

class Connection {
  public:
    Connection(QuoteServer* server, int fd, size_t index);
    ~Connection();

    // The next message, waiting up to timeoutMs; false when the client closed, the time ran out
    // or the server stops.
    bool ReadMessage(Message* message, int timeoutMs = 5000);
    bool Send(const Bytes& bytes);
    bool SendPush(const Push& push);
    // A frame of the payload; on a tunnel connection the HTTP answer carrying it.
    bool SendFrame(const Bytes& payload);
    // Closes the connection at once.
    void Drop();

    // Reads the login message and checks it; the result goes into the record too.
    bool ExpectLogin(const LoginCheck& check, bool checkToken, LoginResult* result,
                     int timeoutMs = 5000);
    // Reads the cookie packet, checks its cookie and sends the cookie answer.
    bool ExpectCookie(const Bytes& cookie, const std::string& replyText, int timeoutMs = 5000);
    // Sends the answer the scenario asks for (nothing for kSilent).
    bool SendLoginAnswer(const Scenario& scenario, int32_t serverKind);
    // Answers keep-alives (0x0905 with the heartbeat answer) and echoes requests until the
    // client closes or the server stops.
    void Serve(const Scenario& scenario);

    bool tunnel() const { return tunnel_; }
    size_t index() const { return index_; }
    // The client closed the connection.
    bool closed() const { return closed_; }
    // The server is stopping.
    bool stopping() const;

  private:
    bool Fill(size_t needed, int timeoutMs);
    bool ReadTunnelRequest(Message* message, int timeoutMs);

    QuoteServer* server_;
    int fd_;
    size_t index_;
    Bytes pending_;
    bool tunnel_ = false;
    bool closed_ = false;
};

// What one connection did, for the test to look at.
struct ConnectionRecord {
    Bytes received;
    std::vector<Message> messages;
    LoginResult login;
    bool cookieOk = false;
    bool closed = false;
};

class QuoteServer {
  public:
    using Script = std::function<void(Connection&)>;

    QuoteServer();
    ~QuoteServer();
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and accepts on a thread of its own.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t port() const { return port_; }

    void SetScenario(const Scenario& scenario);
    void SetScript(Script script);
    // Closes every open connection.
    void DropAll();

    size_t connectionCount() const;
    ConnectionRecord record(size_t index) const;
    // Waits until `done` holds for the records (checked at every change) or the time runs out.
    bool WaitFor(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                 int timeoutMs = 5000);

    bool stopping() const { return stopping_; }
    // Wakes the connection threads' waits (the write end of the wake pipe stays readable).
    int wakeFd() const { return wake_[0]; }

  private:
    friend class Connection;
    void AcceptLoop();
    void Changed(const std::function<void(ConnectionRecord&)>& change, size_t index);

    uint16_t port_ = 0;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Script script_;
    std::vector<ConnectionRecord> records_;
    std::vector<int> openFds_;
    std::vector<std::thread> threads_;
};

}  // namespace quote_server
