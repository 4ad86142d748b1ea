// The exchange simulator as the client sees it: a socket client built from the client's own wire
// pieces (login record, outgoing frames packed when they pay, the frame parser, envelopes) asks
// for the code tables, quotes, reports, trends, ticks and bars, and the answers are decoded by the
// client's own readers: the code tables are built from the initialisation answer and the quote
// and trend answers are stored into the local store's trend files and read back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comm/compressed_envelope.h"
#include "comm/frame_parser.h"
#include "comm/login_answer.h"
#include "comm/login_packets.h"
#include "common/code_info.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/local_files.h"
#include "qx_disk_answer_util.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "quote_server/exchange_simulator.h"
#include "quote_server/quote_server.h"
#include "sample_folder.h"

namespace {

using quote_server::Bytes;

constexpr int32_t kDate = 20260105;

// Reads through memcpy, so the offset needs no alignment and the value comes in the machine's own
// byte order. A read that would pass the end gives a zero value instead of failing, so an empty
// answer from Ask shows up as a failed comparison with zero, not as a crash.
template <typename T>
T At(const Bytes& b, size_t offset) {
    T v{};
    if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}
// Grows the buffer with zeros when the value doesn't fit, so writing at the current size appends.
// Request and Batch build their lists this way: a code set at offset 20 of a 20-byte request lands
// right behind the head.
template <typename T>
void Set(Bytes* b, size_t offset, T v) {
    if (b->size() < offset + sizeof v) b->resize(offset + sizeof v, 0);
    std::memcpy(b->data() + offset, &v, sizeof v);
}

CodeInfo Code(uint16_t market, const char* text) { return CodeInfo(market, text); }

// A request: type, sequence 5, key 0x0A0B0C0D, the head's code, count, then `codes` codes and
// the body.
Bytes Request(uint16_t type, const CodeInfo& head, const std::vector<CodeInfo>& codes,
              const Bytes& body = {}, int16_t count = -1) {
    Bytes r(20, 0);
    Set<uint16_t>(&r, 0, type);
    r[2] = 5;
    r[3] = 1 << 2;
    Set<uint32_t>(&r, 4, 0x0A0B0C0D);
    Set<CodeInfo>(&r, 8, head);
    // The default of -1 counts the codes. A caller whose codes or parameters travel in the body
    // passes the count itself: a 16-byte body goes with 2, a 24-byte body with 3, and one code
    // followed by 8 bytes with 2, that is, units of eight bytes.
    Set<int16_t>(&r, 16, count >= 0 ? count : static_cast<int16_t>(codes.size()));
    for (const CodeInfo& c : codes) Set<CodeInfo>(&r, r.size(), c);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// Packs several requests into one packet: an 18-byte head with the number of parts at 16, then the
// 16-bit lengths of all parts, then the parts back to back. A part must stay below 65,536 bytes to
// fit its length field.
Bytes Batch(const std::vector<Bytes>& packets) {
    Bytes b(18, 0);
    Set<uint16_t>(&b, 0, 0x8FFE);
    Set<uint16_t>(&b, 16, static_cast<uint16_t>(packets.size()));
    // All lengths have to stand before the first part, hence two passes over the packets instead
    // of one.
    for (const Bytes& p : packets) Set<uint16_t>(&b, b.size(), static_cast<uint16_t>(p.size()));
    for (const Bytes& p : packets) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The client side of one connection, on a blocking socket.
class Client {
  public:
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connect(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(port);
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0;
    }
    // The assertion ends just this function when it fails, so the caller runs on and notices the
    // trouble by the missing answer. MSG_NOSIGNAL turns a connection closed by the server into an
    // error return; without it SIGPIPE would end the whole test program.
    void Send(const Bytes& payload) {
        const Bytes frame = comm::FrameOutgoing(payload.data(), payload.size(), true);
        ASSERT_EQ(::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }
    // Must come after Connect and before other requests, since it takes the very next packet as
    // the verdict, whatever its type.
    bool LogIn() {
        const LoginPacket login =
            MakeLoginRecord(0x0102, 0, "C001", "demo123", "quimbersolt");
        Send(login.bytes);
        std::optional<Bytes> answer = Next(5000);
        if (!answer) return false;
        return comm::JudgeLoginAnswer(answer->data(), answer->size()).kind ==
               comm::LoginAnswerVerdict::Kind::kAccepted;
    }
    // The next packet, expanded when it came as an envelope.
    std::optional<Bytes> Next(int timeoutMs) {
        // Fixed once on the steady clock, so that frames which yield no packet don't extend the
        // wait and a change of the system time has no effect.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            comm::FrameParser::Event e;
            // The parser is drained before the socket is touched, because one recv can bring
            // several frames. Packets left over stay in parser_ and are handed out by later calls
            // without waiting; polling first could stall although a packet is already here.
            while (parser_.Next(&e)) {
                if (e.kind != comm::FrameParser::EventKind::kPacket) continue;
                Bytes packet(e.data, e.data + e.length);
                if (LooksLikeEnvelope(packet.data(), packet.size())) {
                    Bytes expanded;
                    // A failed expansion returns empty, just as a timeout or a closed connection
                    // does; callers can't tell the three apart.
                    if (!UnpackEnvelope(packet.data(), packet.size(), &expanded)) return {};
                    packet = expanded;
                }
                return packet;
            }
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::steady_clock::now())
                                                  .count());
            // The cast drops fractions, so less than one millisecond left counts as expired. This
            // also keeps a negative value from reaching poll, where it would mean waiting without
            // limit.
            if (left <= 0) return {};
            pollfd p{fd_, POLLIN, 0};
            // A timeout and an interrupted poll both go back to the deadline check, which decides
            // whether to wait again.
            if (::poll(&p, 1, left) <= 0) continue;
            uint8_t buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return {};
            parser_.Feed(buf, static_cast<size_t>(n));
        }
    }
    // The next packet of that type; others are skipped.
    std::optional<Bytes> Await(uint16_t type, int timeoutMs = 5000) {
        // The deadline is looked at between packets, while each Next gets the full timeout again.
        // With 5000 ms, a packet of another type arriving after 4900 ms leaves room for a further
        // 5000 ms of waiting. Skipped packets are dropped and can't be awaited later.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<Bytes> p = Next(timeoutMs);
            if (!p) return {};
            if (p->size() >= 2 && At<uint16_t>(*p, 0) == type) return p;
        }
        return {};
    }
    // Takes the first packet of the answer's type, so when pushes of the same type are running,
    // one of them may be returned. Without an answer the result is empty, which At reads as zeros.
    Bytes Ask(const Bytes& request, uint16_t answerType) {
        Send(request);
        std::optional<Bytes> a = Await(answerType);
        return a ? *a : Bytes();
    }

  private:
    int fd_ = -1;
    comm::FrameParser parser_;
};

// One frozen moment of a fixed day, second 37,815 after midnight. The expected counts in the
// tests, such as 91 minutes or 61 index points, follow from it and must be worked out again if it
// changes.
quote_server::SimulatorSettings Settings(uint64_t seed) {
    quote_server::SimulatorSettings s;
    s.market.seed = seed;
    s.market.date = kDate;
    s.market.startSecond = 10 * 3600 + 30 * 60 + 15;  // 10:30:15
    // With the clock standing still, a test can compute a quote from the model after the answer
    // has arrived and still compare the two for equality.
    s.market.liveClock = false;
    s.market.historyDays = 60;
    s.pushIntervalMs = 200;
    return s;
}

// Five instruments from five market words. The first two share the bourse 0x6100 and differ in the
// low byte, the sub-type. Their records need not have the same length, so code that walks over
// several of them steps by ItemSize.
const CodeInfo kAu9999 = Code(0x6101, "AU9999");
const CodeInfo kAgtd = Code(0x6102, "AGTD");
const CodeInfo kIndex = Code(0x1100, "1A0001");
const CodeInfo kCopper = Code(0x4201, "CU2606");
const CodeInfo kGoldAbroad = Code(0x5201, "XAU");

// The real-time record length of the client's tables for an item.
size_t ItemSize(const CodeInfo& code) {
    // The 32 bytes in front of the real-time record are the 8-byte code and the 24-byte extra
    // record, whose low 16 bits begin with the minute slot.
    return 32 + static_cast<size_t>(qx_disk_detail::RealTimeRecordSize(code));
}

// Runs a server with the simulator and one logged-in client inside the test process. The client's
// code tables are global state and start empty; a test that looks up instruments or stores answers
// has to call BuildTables first.
class ExchangeSimulatorTest : public sample_test::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The tables outlive a single test, so leftovers of an earlier one are cleared before
        // anything is built.
        FreeAllBourses();
        simulator_ = std::make_unique<quote_server::ExchangeSimulator>(Settings(7));
        // Installed before Start, so that no client can connect while the server still lacks the
        // simulator.
        simulator_->Install(server_);
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(client_.Connect(server_.port()));
        ASSERT_TRUE(client_.LogIn());
    }
    void TearDown() override {
        // The server has to stop here: simulator_ is declared after server_ and is therefore
        // destroyed before it, which must not happen while the server is still serving.
        server_.Stop();
        FreeAllBourses();
        ProgramFolderTest::TearDown();
    }
    // The code tables from the initialisation answer, each rebuilt bourse with its trend file,
    // as the page frame builds them.
    void BuildTables() {
        const Bytes init = client_.Ask(Request(0x0101, CodeInfo(), {}), 0x0101);
        ASSERT_FALSE(init.empty());
        InitAnswerHooks hooks;
        // Storing an answer needs the trend file of the instrument's bourse, so it is opened as
        // soon as that bourse is rebuilt.
        hooks.trendFileSetUp = [](CQXBourseInfo& b) { CQXDisk::OpenMarketTrendFile(&b, true); };
        // The result is the number of markets built, and the simulator's model has four.
        ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(),
                                         &hooks),
                  4);
    }

    quote_server::QuoteServer server_;
    std::unique_ptr<quote_server::ExchangeSimulator> simulator_;
    Client client_;
    CQXDisk disk_;
};

TEST_F(ExchangeSimulatorTest, InitialisationAnswerBuildsTheCodeTablesOfEveryMarket) {
    BuildTables();
    const quote_server::ExchangeModel& model = simulator_->model();
    for (const quote_server::SimInstrument& s : model.instruments()) {
        const CodeInfo code(s.market, s.code.c_str());
        StockUserInfo* found = FindStock(&code, false);
        ASSERT_NE(found, nullptr) << s.code;
        EXPECT_EQ(found->GetName(), s.name) << s.code;
        EXPECT_EQ(found->prevClose, s.prevClose) << s.code;
        EXPECT_EQ(found->avgVolume, s.avgVolume) << s.code;
    }
    const MarketTypeInfo* spot = GetMarketTypeInfo(0x6101);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->priceUnit, 100);
    EXPECT_EQ(spot->totalMinutes, 270);
    // Session times are minutes after midnight, so 540 is 9:00.
    EXPECT_EQ(spot->sessions[0].open, 540);
    EXPECT_EQ(spot->sessions[2].open, -1);
    EXPECT_EQ(GetMarketTypeInfo(0x5201)->totalMinutes, 1440);
    ASSERT_NE(GetBourseInfo(0x6100), nullptr);
    EXPECT_EQ(int32_t{GetBourseInfo(0x6100)->image.tradeDate}, kDate);
}

// The client reaches a sub-type's entry, range and instruments through its market word alone; the
// answer must file each sub-type at the entry the word names.
void ExpectEverySubTypeFoundByItsWord(const std::vector<quote_server::InitMarket>& markets) {
    for (const quote_server::InitMarket& m : markets) {
        for (const quote_server::InitSubType& t : m.types) {
            // Adds the market word in hexadecimal to each failure inside this scope; without it a
            // failing check in the loop would not tell which sub-type it concerns.
            SCOPED_TRACE(testing::Message() << std::hex << t.market);
            const MarketTypeInfo* info = GetMarketTypeInfo(t.market);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->marketType, t.market);
            EXPECT_EQ(info->name, t.name);
            // Fatal, because the loop below takes the count as the length of the sub-type's run in
            // the bourse.
            ASSERT_EQ(GetMarketStockCount(t.market), static_cast<int>(t.instruments.size()));
            CQXBourseInfo* bourse = GetMarketBourseInfo(t.market);
            ASSERT_NE(bourse, nullptr);
            // The instruments of a sub-type lie in one unbroken run in their bourse, in the order
            // of the answer. Instrument i is therefore at first + i, and a wrong first position
            // would show the codes of a neighbouring sub-type.
            const int first = GetMarketFirstPos(t.market);
            for (size_t i = 0; i < t.instruments.size(); ++i) {
                StockUserInfo* s = bourse->GetStockAt(first + static_cast<int>(i));
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->codeInfo.marketType, t.market);
                EXPECT_EQ(s->GetCode(), t.instruments[i].code);
            }
        }
    }
}

TEST_F(ExchangeSimulatorTest, EverySubTypeIsFoundByItsMarketWord) {
    BuildTables();
    ExpectEverySubTypeFoundByItsWord(simulator_->model().markets());
    // Paging stays inside the sub-type: the spot list after AU9999, the deferred list after AUTN2.
    const StockUserInfo* next = GetNextStock("AU9999", 0x6101, kFindByCode);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetCode(), "AU9995");
    ASSERT_NE(GetPrevStock("AU9999", 0x6101, kFindByCode), nullptr);
    EXPECT_EQ(GetPrevStock("AU9999", 0x6101, kFindByCode)->GetCode(), "PT9995");
    ASSERT_NE(GetNextStock("AUTN2", 0x6102, kFindByCode), nullptr);
    EXPECT_EQ(GetNextStock("AUTN2", 0x6102, kFindByCode)->GetCode(), "AUTD");
    EXPECT_EQ(GetNextStock("AL2606", 0x4201, kFindByCode)->GetCode(), "AU2606");
    EXPECT_EQ(GetNextStock("XAU", 0x5201, kFindByCode)->GetCode(), "XAG");
}

// Builds the tables straight from the model's answer, without server or fixture, so it clears the
// global tables itself before and after. The large count is needed to fill the forward sub-types:
// 0x6103 takes 9,000 and the remainder spills into other bourses.
TEST(ExchangeSimulatorDataTest, ForwardSubTypesAreFoundByTheirMarketWords) {
    FreeAllBourses();
    quote_server::SimOptions options = Settings(1).market;
    options.instruments = 20000;
    const quote_server::ExchangeModel model(options);
    const Bytes init = quote_server::InitAnswer(model.markets());
    // No hooks are passed, so no trend files are opened; the lookups checked here don't need them.
    ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(),
                                     nullptr),
              4);
    ExpectEverySubTypeFoundByItsWord(model.markets());
    EXPECT_EQ(GetMarketStockCount(0x6103), 9000);
    FreeAllBourses();
}

TEST_F(ExchangeSimulatorTest, QuoteAnswersFitTheRecordSizesOfTheirMarketsAndAreStored) {
    BuildTables();
    const std::vector<CodeInfo> codes = {kAu9999, kAgtd, kIndex, kCopper, kGoldAbroad};
    const Bytes a = client_.Ask(Request(0x0201, kAu9999, codes), 0x0201);
    ASSERT_EQ(At<int16_t>(a, 16), 5);
    EXPECT_EQ(a[2], 5);  // the request's sequence and key come back
    EXPECT_EQ(At<uint32_t>(a, 4), 0x0A0B0C0Du);
    size_t at = 20;
    // The items have no length field. Finding the next code exactly where the client's record size
    // puts it proves the size of the item before, and the comparison with the end of the answer
    // proves the last one.
    for (const CodeInfo& c : codes) {
        ASSERT_EQ(At<CodeInfo>(a, at), c);
        at += ItemSize(c);
    }
    EXPECT_EQ(at, a.size());
    EXPECT_EQ(disk_.WriteAnswer(reinterpret_cast<const char*>(a.data()), static_cast<int>(a.size()), 0),
              1);
    const quote_server::ExchangeModel& model = simulator_->model();
    for (const CodeInfo& c : codes) {
        int32_t other[6];
        unsigned char realTime[164];
        ASSERT_TRUE(ReadInstrumentPosition(c, other, realTime)) << c.GetCode();
        const quote_server::SimInstrument* s =
            model.Find(reinterpret_cast<const uint8_t*>(&c));
        // Computed anew for the same frozen second, so it must match what went through the answer
        // and the trend file.
        const quote_server::SimQuote q = model.QuoteAt(*s, model.NowSecond());
        int32_t open, high, low, last;
        // The real-time record starts with open, high, low and last as 32-bit values. They are
        // copied out because the byte buffer guarantees no alignment for them.
        std::memcpy(&open, realTime, 4);
        std::memcpy(&high, realTime + 4, 4);
        std::memcpy(&low, realTime + 8, 4);
        std::memcpy(&last, realTime + 12, 4);
        EXPECT_EQ(last, q.last) << c.GetCode();
        EXPECT_GT(last, 0);
        EXPECT_LE(low, last);
        EXPECT_LE(low, open);
        EXPECT_GE(high, last);
        EXPECT_GE(high, open);
        // Within 10% of the previous close, and the minute slot of 10:30 in the extra record.
        EXPECT_NEAR(last, s->prevClose, s->prevClose / 10) << c.GetCode();
        // The slot counts from zero at the market's own opening, so the same moment gives
        // different slots: 90 for a market that opens at 9:00 and 60 for the index, which opens at
        // 9:30.
        EXPECT_EQ(other[0] & 0xFFFF, model.SlotAt(*s, model.NowSecond()));
    }
}

TEST_F(ExchangeSimulatorTest, FieldTableAndSortedReportCoverTheSelectedMarket) {
    // Field table of the spot contracts: open, high, low, last (bits 0-3) and the current lot.
    Bytes body(16, 0);
    // The first mask picks price fields and the second the current lot. Each set bit adds a 4-byte
    // column to the record, so a change of the masks changes the record length below.
    Set<uint32_t>(&body, 0, 0xF);
    Set<uint32_t>(&body, 4, 0x2);
    Set<uint16_t>(&body, 8, 0x6101);
    const Bytes table = client_.Ask(Request(0x0202, kAu9999, {}, body, 2), 0x0202);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(At<uint32_t>(table, 16), 0xFu);
    // The code, four prices and the current lot make 8 + 16 + 4 = 28 bytes. Six contracts give 168
    // bytes of records and, with the 28-byte head, an answer of 196 bytes. Within a record, high
    // is at 12, low at 16 and last at 20.
    const size_t record = 8 + 4 * 4 + 4;
    EXPECT_EQ(At<uint32_t>(table, 24), 6 * record);
    EXPECT_EQ(table.size(), 28 + 6 * record);
    for (size_t i = 0; i < 6; ++i) {
        const size_t r = 28 + i * record;
        EXPECT_EQ(At<uint16_t>(table, r), 0x6101);
        EXPECT_LE(At<int32_t>(table, r + 16), At<int32_t>(table, r + 20));  // low <= last
        EXPECT_GE(At<int32_t>(table, r + 12), At<int32_t>(table, r + 20));  // high >= last
    }

    // Sorted report of the whole gold exchange by change in percent, places 2 to 5, descending.
    Bytes sort(24, 0);
    // A market word whose low byte is zero selects the whole bourse, here spot and deferred
    // contracts together.
    Set<uint16_t>(&sort, 0, 0x6100);
    // The first place wanted and the number of places: 2 and 4 give places 2 to 5.
    Set<int16_t>(&sort, 2, 2);
    Set<int16_t>(&sort, 4, 4);
    sort[6] = 1;
    Set<uint16_t>(&sort, 8, 10057);
    const Bytes report = client_.Ask(Request(0x0203, CodeInfo(), {}, sort, 3), 0x0203);
    ASSERT_EQ(At<int16_t>(report, 16), 4);
    EXPECT_EQ(At<uint16_t>(report, 18), 11);  // spot and deferred contracts listed
    // Larger than any possible change, so the first row passes the descending check.
    double previous = 1e18;
    size_t at = 20;
    for (int i = 0; i < 4; ++i) {
        const CodeInfo c = At<CodeInfo>(report, at);
        // Last is the fourth value of the real-time record, 12 bytes in, and that record begins 32
        // bytes after the start of the item.
        const int32_t last = At<int32_t>(report, at + 32 + 12);
        EXPECT_EQ(c.marketType & 0xFF00, 0x6100);
        const quote_server::SimInstrument* s =
            simulator_->model().Find(reinterpret_cast<const uint8_t*>(&c));
        ASSERT_NE(s, nullptr);
        // Change in hundredths of a percent, worked out from the model's previous close and not
        // taken from the answer: a rise from 50,000 to 50,500 gives 100. Equal neighbours are
        // allowed in the order.
        const double change = (last - s->prevClose) * 10000.0 / s->prevClose;
        EXPECT_LE(change, previous);
        previous = change;
        at += ItemSize(c);
    }
    EXPECT_EQ(at, report.size());
    // The tables are needed from here on, since the report is now stored into the trend files; the
    // checks above read the raw answers.
    BuildTables();
    EXPECT_EQ(disk_.WriteAnswer(reinterpret_cast<const char*>(report.data()),
                                static_cast<int>(report.size()), 0),
              1);
}

TEST_F(ExchangeSimulatorTest, TrendAnswerIsStoredAsTheMinutesOfTheDaySoFar) {
    BuildTables();
    const Bytes a = client_.Ask(Request(0x0301, kAgtd, {kAgtd}), 0x0301);
    // 10:30:15 is the 91st minute of a day that opens at 9:00.
    const int16_t n = At<int16_t>(a, 16);
    ASSERT_EQ(n, 91);
    // The head holds the extra record at 20 and the real-time record at 44, and the minutes begin
    // at 208. Each minute takes 8 bytes, price and then volume, so 91 minutes make 208 + 728 = 936
    // bytes.
    ASSERT_EQ(a.size(), 208 + 8u * n);
    EXPECT_EQ(At<uint16_t>(a, 20), 90);  // minute slot in the extra record
    const int32_t last = At<int32_t>(a, 44 + 12);
    // The running minute isn't finished, so its price must be the last price of the quote in the
    // same answer.
    EXPECT_EQ(At<int32_t>(a, 208 + 8 * (n - 1)), last);
    uint32_t cumulative = 0;
    for (int i = 0; i < n; ++i) {
        // The volume of a minute is the day's total up to then, not the trade of that minute. It
        // therefore can't fall, and the final value has to equal the volume in the real-time
        // record, at 44 + 16.
        const uint32_t v = At<uint32_t>(a, 208 + 8 * static_cast<size_t>(i) + 4);
        EXPECT_GE(v, cumulative);
        cumulative = v;
    }
    EXPECT_EQ(At<uint32_t>(a, 44 + 16), cumulative);
    // The previous settlement of a deferred contract at 68.
    EXPECT_EQ(At<int32_t>(a, 68), FindStock(&kAgtd, false)->prevClose);

    ASSERT_EQ(disk_.WriteAnswer(reinterpret_cast<const char*>(a.data()), static_cast<int>(a.size()), 0),
              1);
    std::string stored;
    ASSERT_EQ(GetReadyTrendFile(0x6102)->ReadTrendRecord(kAgtd, &stored, nullptr, 0), 1);
    // A stored record has its own layout: 432 bytes before the minutes and 36 bytes per minute
    // with the price first. For 91 minutes that is at least 3,708 bytes, which the reads below
    // rely on.
    ASSERT_GE(stored.size(), 432u + 36u * n);
    for (int i = 0; i < n; ++i) {
        int32_t price;
        std::memcpy(&price, stored.data() + 432 + 36 * i, 4);
        EXPECT_EQ(price, At<int32_t>(a, 208 + 8 * static_cast<size_t>(i))) << i;
    }

    // Buy and sell volumes and the open interest come for the same minutes.
    const Bytes buySell = client_.Ask(Request(0x0303, kAgtd, {kAgtd}), 0x0303);
    EXPECT_EQ(At<int16_t>(buySell, 16), n);
    // Two 4-byte volumes per minute here, 20 + 728 = 748 bytes, and a single 4-byte value per
    // minute for the open interest, 20 + 364 = 384 bytes.
    EXPECT_EQ(buySell.size(), 20 + 8u * n);
    const Bytes interest = client_.Ask(Request(0x060B, kAgtd, {kAgtd}), 0x060B);
    EXPECT_EQ(interest.size(), 20 + 4u * n);
    EXPECT_GT(At<int32_t>(interest, 20), 0);
}

TEST_F(ExchangeSimulatorTest, TicksAndPastDaysComeAsTheirLayoutsSay) {
    const Bytes chart = client_.Ask(Request(0x0305, kAu9999, {kAu9999}), 0x0305);
    // The number of ticks is at 204 and 24-byte ticks follow from 208. The model gives one tick
    // for each minute so far, so the last of the 91 carries slot 90.
    const uint32_t ticks = At<uint32_t>(chart, 204);
    ASSERT_EQ(ticks, 91u);
    ASSERT_EQ(chart.size(), 208 + 24u * ticks);
    EXPECT_EQ(At<int16_t>(chart, 208 + 24 * (ticks - 1)), 90);
    // In this answer the real-time record begins at 40, not at 44 as in the trend answer. The
    // newest tick must show the same last price as that record.
    EXPECT_EQ(At<int32_t>(chart, 208 + 24 * (ticks - 1) + 4), At<int32_t>(chart, 40 + 12));

    Bytes count(8, 0);
    // Asks for more than the answer carries, so the limit of 18 is what gets tested; the size then
    // is 20 + 432 = 452 bytes.
    Set<int16_t>(&count, 0, 30);
    const Bytes last = client_.Ask(Request(0x0603, kAu9999, {kAu9999}, count), 0x0603);
    EXPECT_EQ(At<int16_t>(last, 16), 18);  // at most 18
    EXPECT_EQ(last.size(), 20 + 18u * 24);

    // The whole previous trading day: 270 minutes, prices that close near the previous close.
    const int32_t yesterday = quote_server::ExchangeModel::PreviousTradingDay(kDate);
    Bytes past(8, 0);
    // Here -1 in place of a number asks for the whole day, and the date follows at offset 4.
    Set<int16_t>(&past, 0, -1);
    Set<int32_t>(&past, 4, yesterday);
    const Bytes pastTicks = client_.Ask(Request(0x0604, kAu9999, {kAu9999}, past, 2), 0x0604);
    EXPECT_EQ(At<uint32_t>(pastTicks, 16), 270u);
    Bytes day(8, 0);
    Set<int32_t>(&day, 0, yesterday);
    const Bytes trendDay = client_.Ask(Request(0x0304, kAu9999, {kAu9999}, day, 2), 0x0304);
    EXPECT_EQ(At<int32_t>(trendDay, 16), yesterday);
    EXPECT_EQ(At<int16_t>(trendDay, 188), 270);
    // Each minute of a past day takes 20 bytes behind a head of 192, so 270 minutes give 5,592
    // bytes and the closing minute has index 269.
    ASSERT_EQ(trendDay.size(), 192 + 20u * 270);
    const int32_t close = At<int32_t>(trendDay, 192 + 20 * 269);
    // The previous trading day closes at the previous close of the code tables.
    EXPECT_EQ(close, simulator_->model().Find(reinterpret_cast<const uint8_t*>(&kAu9999))->prevClose);

    // The index's trend with its rising and falling counts.
    const Bytes index = client_.Ask(Request(0x0702, kIndex, {kIndex}), 0x0702);
    const uint32_t points = At<uint32_t>(index, 96);
    EXPECT_EQ(points, 61u);  // 9:30 to 10:30:15
    EXPECT_EQ(index.size(), 100 + 16u * points);
}

TEST_F(ExchangeSimulatorTest, HistoryBarsOfEveryPeriodKind) {
    // The expected counts follow from a trading day of 270 minutes, of which 91 have begun. For
    // kind 0x0030 a day has 54 bars of five minutes; 91 minutes give 18 full bars and an open one,
    // so ten days and today make 559. Kind 0x00C0 has a bar per minute over two days and today,
    // 631. Both stay below the 2,000 asked for, so it is the history's reach that limits them.
    struct Case {
        uint16_t kind;
        uint16_t multiplier;
        uint16_t count;
        size_t expected;
    } cases[] = {
        {0x0010, 1, 1000, 61},  // 60 history days and today
        {0x0010, 1, 20, 20},    // the most recent only
        {0x0010, 7, 35, 35},    // weeks: base bars, the client joins them
        {0x0030, 1, 2000, 10 * 54 + 19},  // today's last bar still open
        {0x00C0, 1, 2000, 2 * 270 + 91},
    };
    for (const Case& c : cases) {
        Bytes body(24, 0);
        Set<uint16_t>(&body, 0, c.multiplier);
        Set<uint16_t>(&body, 8, c.count);
        Set<uint16_t>(&body, 10, c.kind);
        // The code travels inside the body, at 12, and the list of codes stays empty; the 24-byte
        // body goes with a count of 3.
        Set<CodeInfo>(&body, 12, kAu9999);
        const Bytes a = client_.Ask(Request(0x0402, kAu9999, {}, body, 3), 0x0402);
        const uint32_t n = At<uint32_t>(a, 16);
        ASSERT_EQ(a.size(), 20 + 32u * n);
        EXPECT_EQ(n, c.expected) << c.kind << " x" << c.multiplier;
        uint32_t previous = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t r = 20 + 32 * i;
            const uint32_t date = At<uint32_t>(a, r);
            const int32_t open = At<int32_t>(a, r + 4), high = At<int32_t>(a, r + 8),
                          low = At<int32_t>(a, r + 12), close = At<int32_t>(a, r + 16);
            // Strictly rising, so no bar comes twice. For the minute kinds this means that the
            // first word must also rise within a day, so it can't be the bare date there.
            EXPECT_GT(date, previous);
            EXPECT_GE(high, std::max(open, close));
            EXPECT_LE(low, std::min(open, close));
            EXPECT_GT(low, 0);
            previous = date;
        }
        // The plain date is compared just for the daily kind, whose last bar is today's.
        if (c.kind == 0x0010 && n > 0) {
            EXPECT_EQ(At<uint32_t>(a, 20 + 32 * (n - 1)), static_cast<uint32_t>(kDate));
        }
    }
    // Bars the client holds already are skipped at the recent end.
    Bytes body(24, 0);
    Set<uint16_t>(&body, 0, 1);
    // One bar is held already, today's. The five returned then end with the previous trading day,
    // which is the bar at index 4.
    Set<uint16_t>(&body, 2, 1);
    Set<uint16_t>(&body, 8, 5);
    Set<uint16_t>(&body, 10, 0x0010);
    Set<CodeInfo>(&body, 12, kAu9999);
    const Bytes older = client_.Ask(Request(0x0402, kAu9999, {}, body, 3), 0x0402);
    ASSERT_EQ(At<uint32_t>(older, 16), 5u);
    EXPECT_EQ(At<uint32_t>(older, 20 + 32 * 4),
              static_cast<uint32_t>(quote_server::ExchangeModel::PreviousTradingDay(kDate)));
}

TEST_F(ExchangeSimulatorTest, BatchesAreAnsweredPartByPartAndPushesFollowTheSubscription) {
    // The subscription goes last in the batch, and AU9999 is named twice in it to show that a
    // repeated code is pushed once.
    client_.Send(Batch({Request(0x0201, kAu9999, {kAu9999}), Request(0x0301, kAu9999, {kAu9999}),
                        Request(0x0A01, CodeInfo(), {kAu9999, kAgtd, kAu9999})}));
    // Next instead of Await, because the order is under test: the answers must come in the order
    // of the parts, ahead of any push.
    std::optional<Bytes> quotes = client_.Next(3000);
    ASSERT_TRUE(quotes);
    EXPECT_EQ(At<uint16_t>(*quotes, 0), 0x0201);
    std::optional<Bytes> trend = client_.Next(3000);
    ASSERT_TRUE(trend);
    EXPECT_EQ(At<uint16_t>(*trend, 0), 0x0301);

    std::optional<Bytes> push = client_.Await(0x0A01, 3000);
    ASSERT_TRUE(push);
    ASSERT_EQ(At<int16_t>(*push, 16), 2);  // each instrument once
    EXPECT_EQ(At<CodeInfo>(*push, 20), kAu9999);
    // The second item starts after the first one's full length, which depends on the first one's
    // market.
    EXPECT_EQ(At<CodeInfo>(*push, 20 + ItemSize(kAu9999)), kAgtd);
    EXPECT_EQ(push->size(), 20 + ItemSize(kAu9999) + ItemSize(kAgtd));
    std::optional<Bytes> ticks = client_.Await(0x0A06, 3000);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(At<int16_t>(*ticks, 16), 2);
    // Ticks of the subscribed instruments come as a push of their own: for each the 8-byte code, 4
    // bytes and one 24-byte tick, 92 bytes in total.
    EXPECT_EQ(ticks->size(), 20 + 2 * (8 + 4 + 24u));

    // The index push of the status bar: answered at once and then pushed as well.
    const Bytes index = client_.Ask(Request(0x0A02, CodeInfo(), {kIndex}), 0x0A02);
    ASSERT_EQ(index.size(), 84u);
    EXPECT_EQ(At<int16_t>(index, 16), 2);
    EXPECT_EQ(At<CodeInfo>(index, 20), kIndex);
    EXPECT_GT(At<int32_t>(index, 28), 0);
    // Ask has already consumed the direct answer, so a second packet of this type can only be a
    // push.
    EXPECT_TRUE(client_.Await(0x0A02, 3000));

    // A subscription without codes ends the pushes of instruments; the index push goes on.
    client_.Send(Request(0x0A01, CodeInfo(), {}));
    // Gathers the types of all packets that arrive within the time. The short wait of 100 ms in
    // Next lets the loop get back to its own end time when the line is quiet.
    auto typesWithin = [&](int ms) {
        std::set<uint16_t> types;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (std::optional<Bytes> p = client_.Next(100)) types.insert(At<uint16_t>(*p, 0));
        }
        return types;
    };
    // Pushes sent before the server handled the empty subscription may still arrive. Two push
    // intervals of 200 ms are read and thrown away so that they don't spoil the check below.
    typesWithin(400);  // what was on its way
    // Four further intervals. Comparing the whole set catches both a push of instruments that goes
    // on and an index push that has stopped.
    EXPECT_EQ(typesWithin(800), std::set<uint16_t>{0x0A02});
}

TEST(ExchangeSimulatorDataTest, TheSameSeedGivesTheSameAnswersAndAnotherSeedOthers) {
    // Builds a fresh model on every call, so equal results can't come from state kept between the
    // two runs. Model and answers are used directly, without a server.
    auto answers = [](uint64_t seed) {
        quote_server::ExchangeModel model(Settings(seed).market);
        quote_server::ExchangeAnswers answers(model);
        Bytes bars(24, 0);
        Set<uint16_t>(&bars, 0, 1);
        Set<uint16_t>(&bars, 8, 100);
        Set<uint16_t>(&bars, 10, 0x0010);
        Set<CodeInfo>(&bars, 12, kAgtd);
        const Bytes batch = Batch({Request(0x0101, CodeInfo(), {}),
                                   Request(0x0201, kAu9999, {kAu9999, kAgtd, kIndex}),
                                   Request(0x0301, kAgtd, {kAgtd}),
                                   Request(0x0402, kAgtd, {}, bars, 3)});
        return answers.Answer(batch, model.NowSecond(), nullptr);
    };
    const std::vector<Bytes> first = answers(11);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first, answers(11));
    const std::vector<Bytes> other = answers(12);
    // Starts at 1 to leave out the initialisation answer, which isn't required to differ between
    // seeds.
    for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], other[i]) << i;
}

TEST(ExchangeSimulatorDataTest, TheInstrumentCountGrowsByForwardContracts) {
    quote_server::SimOptions options = Settings(1).market;
    options.instruments = 500;
    quote_server::ExchangeModel model(options);
    EXPECT_EQ(model.instruments().size(), 500u);
    // Twenty instruments exist at any count; the forward contracts fill up the rest.
    EXPECT_EQ(model.Select(0x6103).size(), 500u - 20u);
    EXPECT_EQ(model.markets().size(), 4u);
    // Beyond 9,000 the next bourses take the rest.
    options.instruments = 20000;
    quote_server::ExchangeModel large(options);
    EXPECT_EQ(large.instruments().size(), 20000u);
    EXPECT_EQ(large.Select(0x6103).size(), 9000u);
    EXPECT_EQ(large.Select(0x4202).size(), 9000u);
    // What remains after the 20 basic instruments and two full sub-types of 9,000: 20,000 - 18,020
    // = 1,980, which is also the number in the code looked up below.
    EXPECT_EQ(large.Select(0x5202).size(), 20000u - 18020u);
    uint8_t code[8];
    quote_server::PutCode(code, 0x5202, "XF1980");
    ASSERT_NE(large.Find(code), nullptr);
    EXPECT_EQ(large.Find(code)->name, "国际远期1980");
    options.instruments = 0;
    // A count below the basic set doesn't shrink it.
    EXPECT_EQ(quote_server::ExchangeModel(options).instruments().size(), 20u);
}

// The program as scripts/run.sh starts it: it prints its port, serves a client and ends when its
// input closes.
TEST(ExchangeSimulatorProgramTest, PrintsItsPortServesAndEndsWithItsInput) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the writing end of its own input. While any copy of it is open, the
    // end of input never arrives and the program would go on running after the test closes its
    // end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {QUOTE_SERVER_PROGRAM, "--seed", "3", "--frozen-clock", "--start", "10:00",
                          nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, QUOTE_SERVER_PROGRAM, &actions, nullptr,
                          const_cast<char* const*>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    // Reads byte by byte to stop exactly at the line's end. The loop also gives up after five
    // seconds of silence, or when the program ends and read returns 0, so a failed start can't
    // hang the test.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1)
        line += c;
    unsigned port = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "port %u", &port), 1) << line;
    {
        // The inner scope closes the client's connection before the program's input is closed.
        Client client;
        ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
        ASSERT_TRUE(client.LogIn());
        const Bytes init = client.Ask(Request(0x0101, CodeInfo(), {}), 0x0101);
        EXPECT_EQ(At<uint16_t>(init, 16), 4);  // markets
    }
    ::close(in[1]);
    // The starting value of -1 doesn't count as a normal exit, so a program still running after
    // the loop fails the check.
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the program runs. A hundred rounds of 50 ms give it
    // about five seconds to end.
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(50000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(out[0]);
}

TEST(ExchangeSimulatorDataTest, CommandLine) {
    quote_server::SimulatorSettings s;
    uint16_t port = 0;
    std::string error;
    ASSERT_TRUE(quote_server::ParseSimulatorArguments(
        {"--port", "7709", "--seed", "42", "--instruments", "300", "--push-ms", "500", "--date",
         "20260310", "--start", "13:45", "--frozen-clock"},
        &s, &port, &error))
        << error;
    EXPECT_EQ(port, 7709);
    EXPECT_EQ(s.market.seed, 42u);
    EXPECT_EQ(s.market.instruments, 300);
    EXPECT_EQ(s.pushIntervalMs, 500);
    EXPECT_EQ(s.market.date, 20260310);
    // Start times are kept as seconds after midnight, 49,500 for 13:45.
    EXPECT_EQ(s.market.startSecond, 13 * 3600 + 45 * 60);
    EXPECT_FALSE(s.market.liveClock);
    // One case per kind of refusal: a port beyond 16 bits, an option without its value, an hour
    // that doesn't exist, a seed that isn't a number and an unknown option.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--port", "70000"}, {"--push-ms"}, {"--start", "25:00"},
                                               {"--seed", "x"}, {"--bogus"}}) {
        EXPECT_FALSE(quote_server::ParseSimulatorArguments(bad, &s, &port, &error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace

namespace {

TEST_F(ExchangeSimulatorTest, AlarmPushesBrokerQueuesAndTheTakenRequests) {
    // The alarm's subscription is pushed under its own type, beside the pages' pushes.
    client_.Send(Request(0x0A03, CodeInfo(), {kAu9999, kAu9999}));
    std::optional<Bytes> alarm = client_.Await(0x0A03, 3000);
    ASSERT_TRUE(alarm);
    EXPECT_EQ(At<int16_t>(*alarm, 16), 1);
    EXPECT_EQ(At<CodeInfo>(*alarm, 20), kAu9999);
    EXPECT_EQ(alarm->size(), 20 + ItemSize(kAu9999));

    // Broker queues: per seat asked its entry, the same for the same seat.
    Bytes request(28, 0);
    // Written by hand because the list holds seats of four characters, not codes: two of them from
    // offset 20, without separator or terminator.
    Set<uint16_t>(&request, 0, 0x0805);
    Set<uint32_t>(&request, 4, 77);
    Set<uint16_t>(&request, 16, 2);
    std::memcpy(request.data() + 20, "10011002", 8);
    const Bytes queues = client_.Ask(request, 0x0805);
    EXPECT_EQ(At<uint32_t>(queues, 4), 77u) << "the requester's key comes back";
    ASSERT_EQ(At<int16_t>(queues, 16), 2);
    size_t at = 20;
    for (const char* seat : {"1001", "1002"}) {
        // Checked before the iterators are formed, which must not go beyond the end of the answer.
        ASSERT_LE(at + 8, queues.size());
        EXPECT_EQ(std::string(queues.begin() + long(at), queues.begin() + long(at + 4)), seat);
        const int32_t m = At<int32_t>(queues, at + 4);
        EXPECT_GE(m, 1);
        // An entry is the 4-character seat, a 32-bit number m and m rows of 12 bytes, so three
        // rows make 44 bytes. The entries carry no other length, so a wrong m would misplace the
        // next seat or the end.
        at += 8 + 12 * size_t(m);
    }
    EXPECT_EQ(at, queues.size());
    // The whole answer is compared, key included, so the queues must depend on the request and the
    // frozen model alone and not on how often they are asked for.
    EXPECT_EQ(client_.Ask(request, 0x0805), queues);

    // Feedback and bar uploads are taken without an answer; the connection serves on.
    Bytes feedback(28, 0);
    Set<uint16_t>(&feedback, 0, 0x0C14);
    Set<uint32_t>(&feedback, 4, 8);
    Set<uint16_t>(&feedback, 16, 1);
    std::memcpy(feedback.data() + 20, "1234567", 7);
    client_.Send(feedback);
    Bytes upload(68, 0);
    Set<uint16_t>(&upload, 0, 0x0403);
    Set<uint16_t>(&upload, 16, 298);
    client_.Send(upload);
    // This answer proves that the two uploads didn't cost the connection. Had the server closed
    // it, Ask would return nothing and the type would read as 0.
    const Bytes quotes = client_.Ask(Request(0x0201, kAu9999, {kAu9999}), 0x0201);
    EXPECT_EQ(At<uint16_t>(quotes, 0), 0x0201);
}

}  // namespace
