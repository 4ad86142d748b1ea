/*
 * Turns transaction requests into packets on the right server connection and brings the replies
 * back, while pushes from the same connections are handed to the dispatcher. A send stamps the
 * shared header with a code and a fresh serial number, looks up the connection slot for the code,
 * then either talks to the server or reads a prepared reply. LoadNetSettings fills the header and
 * registers for pushes, and BindTranCodes fills the slot map, so both belong before the first
 * send. The header and serial counter share headLock_, the slot map has tranLock_, and shutdown is
 * a flag checked at the entry of a push.
 */
#include "trading/session_manager.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "base/path.h"
#include "trading/code_lookup.h"
#include "trading/log_writer.h"
#include "trading/notice_queue.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/session_env.h"
#include "trading/simulated_replies.h"

namespace trading {

// The second column selects the server in BindTranCodes: 0 authentication, 1 transaction, 2 query,
// 3 risk. For example "6002" has kind 2 and goes to kQueryPoint, while "3099" has kind 3 and goes
// to kRiskPoint. A code without a row here gets no slot from BindTranCodes.
const TranCodeEntry kTranCodeTable[kTranCodeCount] = {
    {"1001", 1, 0}, {"1002", 1, 0}, {"1004", 1, 0}, {"1005", 1, 0}, {"1006", 1, 0}, {"1007", 1, 0},
    {"1020", 1, 0}, {"2022", 1, 0}, {"2040", 1, 0}, {"2201", 1, 0}, {"2202", 0, 0}, {"2021", 1, 0},
    {"3010", 1, 0}, {"3021", 1, 0}, {"3301", 1, 0}, {"3024", 1, 0}, {"3064", 3, 0}, {"3069", 3, 0},
    {"3099", 3, 0}, {"3101", 1, 0}, {"4001", 1, 0}, {"4011", 1, 0}, {"4012", 1, 0}, {"4021", 1, 0},
    {"4022", 1, 0}, {"4041", 1, 0}, {"4042", 1, 0}, {"4043", 1, 0}, {"4044", 1, 0}, {"4045", 1, 0},
    {"4046", 1, 0}, {"4047", 1, 0}, {"4048", 1, 0}, {"4061", 1, 0}, {"4071", 1, 0}, {"5041", 1, 0},
    {"5101", 1, 0}, {"5103", 1, 0}, {"6001", 2, 0}, {"6002", 2, 0}, {"6005", 1, 0}, {"6007", 1, 0},
    {"8001", 1, 0}, {"8006", 0, 0}, {"8007", 1, 0}, {"8031", 1, 0}, {"9010", 1, 0}, {"9030", 1, 0},
    {"4074", 1, 0}, {"3201", 1, 0}, {"8002", 1, 0}, {"9096", 1, 0},
    // The exchange bulletin is answered where the member bulletins are.
    {"8030", 1, 0},
};

// The generator is shared by all threads and changes with every draw, so the lock covers the whole
// loop. A count of zero or less gives an empty text.
std::string RandomHexText(int digits) {
    static std::mutex lock;
    static std::mt19937 generator(static_cast<uint32_t>(std::time(nullptr)));
    static const char* kDigits = "0123456789abcdef";
    std::lock_guard<std::mutex> guard(lock);
    std::string text;
    for (int i = 0; i < digits; ++i) {
        // The first digit is never "f": the counter keeps room below the largest value.
        const uint32_t range = i == 0 ? 15 : 16;
        // Modulo 15 yields 0 to 14, so the first digit ends at "e". With eight digits the largest
        // start is efffffff, which leaves 0x10000000 increments before the counter needs a ninth
        // digit.
        text.push_back(kDigits[generator() % range]);
    }
    return text;
}

// Reads the digits from left to right, so "1f" becomes 1 * 16 + 15 = 31. An empty text gives 0.
// Any other character gives all bits set, the same value as sixteen "f" digits, and beyond sixteen
// digits the high bits drop out.
uint64_t ParseHex64(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return ~uint64_t(0);
        }
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
}

namespace {

// Collects what the transaction calls need in one context. It owns nothing: the stores, the log
// and the manager are passed as pointers and must outlive the calls that use them.
TranContext MakeContext(CTraderCpMgr* self, const SessionManagerServices& s, CWindowRegistry* w,
                        CCustDataStore* cust, CReferenceData* refs, CLogBaseEx* log,
                        CSessionData* data) {
    TranContext c;
    c.sender = self;
    c.prompts = s.prompts;
    c.settings = s.settings;
    c.tips = &CurrentSession().tips();
    c.windows = w;
    c.custData = cust;
    c.refs = refs;
    c.log = log;
    c.data = data;
    return c;
}

}  // namespace

// Services left null fall back to the ones of the current session, or to the transaction log. The
// settings have no fallback and are dereferenced here, so the caller must supply them.
CTraderCpMgr::CTraderCpMgr(SessionManagerServices services)
    : s_(services),
      comm_(services.comm ? services.comm : &CurrentSession().comm()),
      log_(services.log ? services.log : &TransactionLog()),
      delay_(services.delayHandler ? services.delayHandler : &CurrentSession().delayHandler()),
      delayRefresh_(*delay_),
      custData_(refs_, data_, windows_),
      estimates_(data_, refs_, *services.settings, *this),
      calls_(MakeContext(this, services, &windows_, &custData_, &refs_, log_, &data_)),
      dispatch_(
          PushTargets{&data_, &windows_, &custData_, &CurrentSession().windVanes(),
                      &CurrentSession().tips(), &estimates_},
          PushServices{services.settings, services.refresh ? services.refresh : &delayRefresh_,
                       services.triggers, services.stopPL, log_}),
      serverConfig_(std::make_unique<CConfigImpl>()) {
    // The handler keeps a lambda that holds this object's address, which is why the destructor
    // takes the function away again before anything else.
    delay_->SetQueryFunction([this](const CustInfoRefresh& r) { RefreshCustInfo(r); });
}

// The order matters: first the source of refreshes is cut, then pushes are refused, then the
// shared lookups are detached, and the receiver is unregistered while the members still exist.
// Members are destroyed only after this body ends, so a push still running until then finds them
// alive.
CTraderCpMgr::~CTraderCpMgr() {
    // Waits for a refresh that is running: none reaches this object afterwards.
    delay_->SetQueryFunction(nullptr);
    BeginShutdown();
    // The process-wide lookups must not keep pointing at this object's stores.
    if (boundLookups_.load()) {
        CurrentSession().positions().Bind(nullptr);
        CurrentSession().quotePrices().SetQuoteMap(nullptr);
    }
    serverConfig_.reset();
    // Waits until no push is inside this object any more.
    comm_->UnregisterReceiver(this);
}

// The flag goes up first so that new pushes are turned away before the windows and the dispatcher
// begin to close. The destructor calls this too, so it can run a second time after an explicit
// call.
void CTraderCpMgr::BeginShutdown() {
    shutdown_.store(true);
    windows_.BeginShutdown();
    dispatch_.Shutdown();
}

// Returns -1 without touching the packet once shutdown has begun. A push that passed this check
// just before the flag was set still runs on; the destructor waits for it when it unregisters.
int CTraderCpMgr::OnPush(CPacket& packet) {
    if (shutdown_.load()) return -1;
    return dispatch_.OnPush(packet);
}

// Masking covers the text only, so a title must not carry anything confidential.
void CTraderCpMgr::Log(const std::string& title, const std::string& text) {
    log_->WriteTitled(title, MaskSecretsInLine(text));
}

// Runs for the delay handler. The flags say which parts of the customer data to ask for, and the
// answer reaches the store inside QueryCustInfo, so the local response is simply dropped. The last
// argument sends it through the default transaction point instead of the slot map.
void CTraderCpMgr::RefreshCustInfo(const CustInfoRefresh& refresh) {
    Req1020CustInfo request;
    request.qry_fund = refresh.qry_fund;
    request.qry_defer = refresh.qry_defer;
    request.qry_storage = refresh.qry_storage;
    request.qry_cust_info = refresh.qry_cust_info;
    request.qry_surplus = refresh.qry_surplus;
    request.qry_forward = refresh.qry_forward;
    request.qry_large = refresh.qry_large;
    Rsp1020CustInfo response;
    // A failed refresh is not repeated: the next push asks again.
    calls_.QueryCustInfo(response, request, true);
}

bool CTraderCpMgr::PrintSwitch() const { return SessionEnv().PrintPackets(); }

// Returns -1 when the configuration file does not load. By then the login flag is cleared and the
// serial number restarted, but the session settings, the header and the previous server
// configuration are untouched.
int CTraderCpMgr::LoadNetSettings() {
    loggedIn_.store(false);
    {
        CVornGuard guard(headLock_);
        // Eight random hex digits give the counter a new starting point at each load, so numbering
        // does not begin at the same value every time.
        serial_ = ParseHex64(RandomHexText(8));
    }
    const std::string config = SessionEnv().ConfigIniPath();
    auto loaded = std::make_unique<CConfigImpl>();
    if (loaded->Load(config) != 0) return -1;

    // Starts from the current session values so that fields not read here survive. The three login
    // fields are cleared first, because a file without a LOGIN section must not leave the old ones
    // in force.
    SessionValues values = s_.settings->Session();
    values.netAgent.clear();
    values.bankNo.clear();
    values.netEnvironment.clear();
    if (CConfig* login = loaded->GetProperties("LOGIN")) {
        login->GetProperty("net_agent", values.netAgent);
        login->GetProperty("bank_no", values.bankNo);
        login->GetProperty("net_envionment", values.netEnvironment);
    }
    s_.settings->SetSession(values);
    serverConfig_ = std::move(loaded);

    {
        CVornGuard guard(headLock_);
        // Wipes everything the previous session left, including the user id and the transaction
        // code, before the fixed fields are written. Code and serial number follow with each
        // request in WriteHeadFields.
        head_ = tagReqHead{};
        WriteHeadField(head_.flag18, "1");
        WriteHeadField(head_.flag25, "1");
        WriteHeadField(head_.kind27, "01");
        WriteHeadField(head_.kind30, "1");
        WriteHeadField(head_.spare44, "    ");
        WriteHeadField(head_.branch_id, "            ");
        WriteHeadField(head_.spare62, "          ");
        WriteHeadField(head_.spare73, "          ");
    }
    comm_->LoadConfig(config);
    // Pushes can arrive from here on, so registration waits until the settings and the header are
    // complete.
    comm_->RegisterReceiver(this);
    registered_.store(true);
    return 0;
}

// With advance false this only reads the current number and does not use one up. The text is
// padded to eight hex digits: 0x1a2b becomes "00001a2b".
std::string CTraderCpMgr::NextSerialNo(bool advance) {
    CVornGuard guard(headLock_);
    if (advance) ++serial_;
    char text[24];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(serial_));
    return text;
}

// Translates the table's kinds into connection slots, which GetTranPoint and SendQuery then look
// up. Calling it again writes the same entries and does no harm to the map.
int CTraderCpMgr::BindTranCodes() {
    std::lock_guard<std::mutex> guard(tranLock_);
    for (const TranCodeEntry& row : kTranCodeTable) {
        switch (row.kind) {
            case 0:
                tranMap_[row.code] = kAuthPoint;
                break;
            case 1:
                tranMap_[row.code] = kTransPoint;
                break;
            case 2:
                tranMap_[row.code] = kQueryPoint;
                break;
            case 3:
                tranMap_[row.code] = kRiskPoint;
                break;
            // No row uses another kind at present. One that did would lose its slot, and requests
            // with its code would end with -2.
            default:
                tranMap_.erase(row.code);
                break;
        }
    }
    return 0;
}

// Gives null for a code without a slot. The lock covers only the map lookup and is released before
// the communication object is asked for the point.
std::shared_ptr<CConnectPointSync> CTraderCpMgr::GetTranPoint(const std::string& code) const {
    int slot;
    {
        std::lock_guard<std::mutex> guard(tranLock_);
        auto it = tranMap_.find(code);
        if (it == tranMap_.end()) return nullptr;
        slot = it->second;
    }
    return comm_->GetPoint(slot);
}

// Code, serial number and the copy into the packet happen under one lock. Otherwise two sending
// threads could mix one request's code with the other's number, or send the same number twice.
void CTraderCpMgr::WriteHeadFields(const std::string& code, CTradePacket& packet,
                                   const std::string& kind27) {
    CVornGuard guard(headLock_);
    // An empty code keeps the previous request's code in the header.
    if (!code.empty()) WriteHeadField(head_.tran_code, std::string_view(code).substr(0, 4));
    ++serial_;
    char text[24];
    std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(serial_));
    WriteHeadField(head_.serial_no, std::string_view(text).substr(0, 8));
    if (kind27.empty()) {
        packet.SetHeader(head_);
        return;
    }
    // Only this request's copy carries the other kind; the shared header keeps its own.
    tagReqHead copy = head_;
    WriteHeadField(copy.kind27, std::string_view(kind27).substr(0, 2));
    packet.SetHeader(copy);
}

int CTraderCpMgr::SendPacket(CTradePacket& request, CTradePacket& response, const std::string& code,
                             int timeout, bool useDefaultPoint) {
    return SendPacketOfKind(request, response, code, timeout, useDefaultPoint, std::string());
}

// Returns 0 when a reply arrived, -2 when there is no connection point, and another nonzero value
// when the transport failed. A 0 says nothing about acceptance: the server may still have refused,
// so callers check the response code. A timeout of 0 stands for defaultTimeout_.
int CTraderCpMgr::SendPacketOfKind(CTradePacket& request, CTradePacket& response,
                                   const std::string& code, int timeout, bool useDefaultPoint,
                                   const std::string& kind27) {
    if (timeout == 0) timeout = defaultTimeout_;
    WriteHeadFields(code, request, kind27);
    // The default point skips the slot map, so it also works for a code that is not in it. The
    // header was stamped before this, so a request that ends here with -2 has used up a serial
    // number.
    std::shared_ptr<CConnectPointSync> point =
        useDefaultPoint ? comm_->GetTransPoint() : GetTranPoint(code);
    if (!point) return -2;
    const bool print = PrintSwitch();
    Log(code, print ? request.Print("#", "=") : std::string("发送报文"));

    // Simulation replaces only the transport. The point lookup above still has to succeed, so the
    // codes must be bound in simulation too.
    if (s_.settings->IsSimulate()) {
        SimulateResponse(response, request, code);
    } else {
        int result = point->Send(request, response, timeout);
        if (result != 0) {
            Log(code, kRspCodeNoConnection);
            // The failed request is not sent again here; switching only prepares the connection
            // for later ones. A failed 3099 leaves the current server in place.
            if (code != "3099") comm_->SwitchToNextServer(-1);
            // -2 means "no connection point" to every caller; a transport that failed to
            // receive must not read as that.
            if (result == -2) result = -1;
            return result;
        }
    }
    Log(code, print ? response.Print("#", "=") : response.GetRspCode());
    return 0;
}

std::string CTraderCpMgr::HeaderBranchId() const {
    CVornGuard guard(headLock_);
    return ReadHeadField(head_.branch_id);
}

std::string CTraderCpMgr::HeaderUserId() const {
    CVornGuard guard(headLock_);
    return ReadHeadField(head_.user_id);
}

// Hands out a copy taken under the lock, so the caller can read or change it without affecting
// later requests.
tagReqHead CTraderCpMgr::Header() const {
    CVornGuard guard(headLock_);
    return head_;
}

// Sends a 6002 query with the caller's header instead of the shared one; only the serial counter
// is shared with other requests. The reply header and response are filled only when 0 is returned.
// Unlike in SendPacketOfKind, a timeout of 0 is passed on as it is.
int CTraderCpMgr::SendQuery(const tagReqHead& head, const Req6002Query& request,
                            tagRspHead& rspHead, Rsp6002Query& response,
                            const std::vector<std::pair<std::string, std::string>>& extra,
                            int timeout) {
    CTradePacket packet;
    {
        tagReqHead copy = head;
        WriteHeadField(copy.tran_code, "6002");
        const std::string serial = NextSerialNo(true);
        WriteHeadField(copy.serial_no, std::string_view(serial).substr(0, 8));
        packet.SetHeader(copy);
    }
    EncodeRequest(request, packet);
    for (const auto& [key, value] : extra) packet.AddParameter(key, value);

    const std::string code = packet.GetCmdID();
    int slot;
    {
        std::lock_guard<std::mutex> guard(tranLock_);
        auto it = tranMap_.find(code);
        if (it == tranMap_.end()) return -2;
        slot = it->second;
    }
    std::shared_ptr<CConnectPointSync> point = comm_->GetPoint(slot);
    if (!point) return -2;
    const bool print = PrintSwitch();
    Log(code, print ? packet.Print("#", "=") : std::string("发送报文"));

    CTradePacket reply;
    int result = point->Send(packet, reply, timeout);
    if (result != 0) {
        point.reset();  // the retry makes fresh points
        // The retry gets the slot number rather than a point, and the same packet with the serial
        // number it already carries.
        result = comm_->SendWithRetry(slot, packet, reply, timeout);
        if (result != 0) {
            Log(code, "连接服务器失败！");
            return result;
        }
    }
    reply.GetHeader(rspHead);
    response.rsp_code = reply.GetRspCode();
    DecodeResponse(response, reply);
    Log(code, print ? reply.Print("#", "=") : ReadHeadField(rspHead.rsp_code));
    return 0;
}

bool CTraderCpMgr::CheckRspCode(const std::string& code, const std::string& message, bool show) {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function with its fourth parameter.
    return trading::CheckRspCode(code, message, show, s_.prompts);
}

void CTraderCpMgr::SwitchServer() { comm_->SwitchToNextServer(-1); }

// The transaction code names the section of the data file, so "1020" reads section [1020]. All
// 6002 queries share one code and are told apart by their query_id parameter instead.
int CTraderCpMgr::SimulateResponse(CTradePacket& response, const CTradePacket& request,
                                   const std::string& code) {
    std::string file = base::ProgramFolder() + "Simulate//data.ini";
    if (file.size() > 255) file.resize(255);
    std::string section = code;
    if (code == "6002") {
        // Cleared first so that the code itself does not stay behind as the section name when the
        // request has no query_id.
        section.clear();
        request.GetParameterVal("query_id", section);
    }
    ReadSimulatedReply(file, section, response);
    return 0;
}

}  // namespace trading
