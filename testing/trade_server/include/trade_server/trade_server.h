// A trading server for the tests, written from the wire the trading client speaks (see
// trading/session/PACKETS.md): the authentication, transaction, query and risk ports (one request
// and one reply per connection) and the push port (login, heartbeat, pushes). It listens on
// 127.0.0.1 only. Transactions are scripted per code; every request and every packet a push
// client sends is recorded. It has its own packet codec so that a fault of the client's codec
// cannot hide behind the same fault here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trade_server {

using Params = std::vector<std::pair<std::string, std::string>>;

enum class Port { kAuth = 0, kTrans = 1, kQuery = 2, kRisk = 3, kPush = 4 };

// How the transaction, query and risk ports answer (the authentication port always uses RSA).
enum class ReplyForm { kPlain, kGzip, kDesKeyA, kDesKeyB };

struct Keys {
    std::string serverKeyPem;   // private key of server.crt: decrypts authentication requests
    std::string clientCertPem;  // certificate of the client's key: encrypts authentication replies
    std::string desKey = "815093361758024691357086";  // requests of the transaction/risk ports
    std::string desIv = "90817263";
    std::string replyKeyA = "815093361758024691357086";  // replies with flag 2
    std::string replyKeyB = "815093361758024691357086";  // replies with flag 3
    std::string riskReplyKey = "815093361758024691357086";
    std::string riskSessionId = "3377715260";
};

struct Request {
    Port port = Port::kTrans;
    std::string code;
    std::string serial;
    std::string userId;
    std::string branchId;
    std::string kind27;
    std::string kind30;
    Params params;
    std::string sessionId;  // after the flag of a Triple DES request
    bool encrypted = false;
    std::string wire;   // as received
    std::string plain;  // the packet encoding
    // When the whole request was in.
    std::chrono::steady_clock::time_point received;
    std::string Param(const std::string& key) const;
    bool Has(const std::string& key) const;
};

struct Reply {
    std::string rspCode = "00000000";
    std::string rspMsg;
    Params params;
    Reply& Add(const std::string& key, const std::string& value) {
        params.emplace_back(key, value);
        return *this;
    }
};

enum class Fault {
    kCloseWithoutReply,
    kTimeout,   // holds the connection without a reply, then closes it
    kWrongKey,  // encrypts the reply with a key the client does not have
    kRefuse,    // answers with a refusal code
    kGarbage,   // answers with bytes that are no packet
};

struct FaultDesc {
    Fault fault = Fault::kCloseWithoutReply;
    int times = 1;  // how many requests it hits; -1 for all
    std::string rspCode = "EXC00001";
    std::string rspMsg = "交易被拒绝";
    int holdMs = 3000;
};

// Reports the server pushes after it accepted an order transaction (4011 to 4048) or a cancel
// (4061), as an exchange does: the order report, then for `matchLots` > 0 a deal of that many lots
// (at most the order's) with the order report after it, and after a cancel of an open order the
// cancel report of its rest. Exchange order numbers are "E00000001" on, deal numbers "M00000001"
// on; an accepted order whose reply names no "local_order_no" is given "L00000001" on.
struct OrderPushes {
    bool enabled = false;
    int matchLots = 0;
};

using Handler = std::function<Reply(const Request&)>;
using Row = std::map<std::string, std::string>;

// What a push client sent.
struct PushMessage {
    std::string apiName;  // empty for the login
    Params params;
    std::string Param(const std::string& key) const;
};

// One instrument of the demonstration exchange (order_book.cpp).
struct DemoInstrument {
    std::string code;
    std::string name;
    std::string marketId;  // "00" spot, "01" forward, "02" deferred
    std::string varietyId;
    double tick = 0.01;
    double measureUnit = 1000;
};
// The account the demonstration exchange keeps: its opening balance, the margin rate of a
// deferred position and the instruments it lists.
struct DemoAccount {
    double balance = 1000000.0;
    double marginRate = 0.1;
    std::vector<DemoInstrument> instruments;
};

// Texts of the client's list and table forms and its body form.
std::string TableText(const std::vector<Row>& rows);
std::string ListText(const std::vector<std::vector<std::string>>& rows);
// The compact quotation form: (field number, value) pairs, base64.
std::string CompactQuotation(const std::vector<std::pair<int, uint64_t>>& fields);

class TradeServer {
  public:
    explicit TradeServer(Keys keys);
    ~TradeServer();
    TradeServer(const TradeServer&) = delete;
    TradeServer& operator=(const TradeServer&) = delete;

    bool Start(std::string* error);
    void Stop();
    uint16_t port(Port p) const { return ports_[static_cast<int>(p)]; }

    // Scripted transactions; 8006 and 8001 have defaults.
    void On(const std::string& code, Handler handler);
    void SetReplyForm(Port port, ReplyForm form);
    // code "*" hits every code.
    void InjectFault(const std::string& code, FaultDesc fault);
    void ClearFaults();

    // The session the default 8006 hands out and 8001 checks.
    std::string sessionId() const;
    std::string sessionKey() const;
    void SetSession(const std::string& sessionId, const std::string& sessionKey);
    // A server row naming this server's ports, as the 8006 reply lists it.
    Row OwnServerRow(const std::string& name) const;
    // The rows of the default 8006 reply (default: this server alone).
    void SetServerList(std::vector<Row> rows);
    // The one account the default 8006 accepts: the user id and the MD5 digest (32 lower-case
    // hexadecimal digits) of its password; others are refused with "EXC00010" "用户名或密码错误".
    // Unset: every account is accepted.
    void SetAccount(const std::string& userId, const std::string& passwordDigest);
    // The default 8001 tells the client that this server keeps conditional orders of its own
    // (off unless set).
    void SetServerPreOrders(bool on);
    // The trading date and the one before (yyyymmdd) of the default 8001 (20240102 and
    // 20231229 unless set).
    void SetTradingDate(const std::string& date, const std::string& previous);

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsOf(const std::string& code) const;
    bool WaitForRequests(size_t count, int timeoutMs) const;
    // Until `count` requests of the code were seen; false when the time ran out first.
    bool WaitForRequestsOf(const std::string& code, size_t count, int timeoutMs) const;
    void ClearRequests();

    // Push side.
    void SetPushLoginCode(const std::string& code);
    void SetAnswerHeartbeat(bool answer);
    bool WaitForPushLogins(size_t count, int timeoutMs) const;
    std::vector<PushMessage> PushReceived() const;
    size_t CountPushReceived(const std::string& apiName) const;
    bool WaitForPushReceived(const std::string& apiName, size_t count, int timeoutMs) const;
    size_t PushConnections() const;
    size_t PushConnectionsAccepted() const { return pushAccepted_.load(); }
    // Sends a push to every logged-in push connection; the number of connections reached.
    size_t Push(const std::string& apiName, const Params& params);
    size_t PushQuotation(const std::string& apiName, const std::string& instId,
                         const std::vector<std::pair<int, uint64_t>>& fields);
    void SendConnectTest();
    void DropPushConnections();
    void SetOrderPushes(OrderPushes pushes);
    // An exchange that keeps the account (order_book.cpp): the instruments and code names of the
    // reference transactions, the funds, storage and positions of 1020 following every deal, and
    // the server-side conditional orders of 4074 (add, query, cancel). Turns the order pushes on
    // with `matchLots` per deal.
    void KeepDemoAccount(DemoAccount account, int matchLots);
    // The server-side conditional orders kept (the fields of their 4074 requests).
    std::vector<Row> ServerPreOrders() const;
    // The transactions of a login and of the account dialogs answered with success and no data;
    // the whole-account query (1020) names the demonstration customer.
    void AnswerDemoTransactions();
    // The queries, statements, bulletins, transfers and take-delivery transactions answered from
    // generated account data (report_answers.cpp): every paged query holds `queryRows` rows, the
    // monthly statement `monthTrades` trades.
    void AnswerReportTransactions(int queryRows = 23, int monthTrades = 100);

    // The push name and parameters that each push above needs.
    using PushList = std::vector<std::pair<std::string, Params>>;

  private:
    struct PushConn;
    void AcceptLoop();
    void ServeShort(Port port, int fd);
    void ServePush(std::shared_ptr<PushConn> conn);
    bool HandleRequest(Port port, int fd, const std::string& wire);
    bool TakeFault(const std::string& code, FaultDesc* fault);
    std::string EncodeReply(Port port, const Request& request, const Reply& reply,
                            bool wrongKey) const;
    Reply DefaultAuth(const Request& request) const;
    Reply DefaultLogin(const Request& request) const;
    // With mutex_ held: the order's local number added to the reply, the pushes listed.
    void AcceptOrder(const Request& request, Reply* reply, PushList* pushes);
    void AcceptCancel(const Request& request, PushList* pushes);
    bool Sleep(int ms) const;

    Keys keys_;
    int listeners_[5] = {-1, -1, -1, -1, -1};
    uint16_t ports_[5] = {0, 0, 0, 0, 0};
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, FaultDesc> faults_;
    ReplyForm forms_[4] = {ReplyForm::kPlain, ReplyForm::kDesKeyA, ReplyForm::kPlain,
                           ReplyForm::kDesKeyA};
    std::string sessionId_ = "SID20240102";
    std::string sessionKey_ = "KEY9F8E7D6C";
    std::vector<Row> serverList_;
    std::string accountUser_;
    std::string accountDigest_;
    bool ownListOnly_ = true;
    std::atomic<bool> serverPreOrders_{false};
    std::string tradingDate_ = "20240102";
    std::string previousTradingDate_ = "20231229";
    std::pair<std::string, std::string> TradingDates() const;
    std::vector<Request> requests_;
    std::string pushLoginCode_ = "0000";
    bool answerHeartbeat_ = true;
    std::vector<PushMessage> pushReceived_;
    size_t pushLogins_ = 0;
    std::vector<std::shared_ptr<PushConn>> pushConns_;
    std::atomic<size_t> pushAccepted_{0};
    struct BookedOrder {
        std::string code, orderNo, localNo, instId, bs, offset, orderType, clientId;
        std::string price;
        int amount = 0;
        int remain = 0;
    };
    // With mutex_ held: the deal moves the kept account (order_book.cpp).
    struct AccountBook;
    void BookDeal(const BookedOrder& order, int lots);
    std::shared_ptr<AccountBook> book_;
    OrderPushes orderPushes_;
    std::vector<BookedOrder> booked_;
    unsigned orderSerial_ = 0;
    unsigned matchSerial_ = 0;
    unsigned localSerial_ = 0;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void Spawn(std::function<void()> body);  // with mutex_ held
    std::vector<Worker> workers_;
};

}  // namespace trade_server
