/*
 * Checks how request packets are gathered into containers and sent, and how answers find the
 * object that asked. SendDataRequests takes the packets over and either sends them at once or
 * holds them as a pending batch until a timer fires, adding push requests for the instruments of
 * the open pages. A recording frame receives the containers, which Slots takes apart again.
 * Pending batches, the timing switch and the record size function outlive a test, so they are
 * reset at its end. The answer tests build their bytes by hand and check that searches stay within
 * the given length.
 */
#include "chart/data_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "ui/test_driver.h"

namespace {

// A page frame that records what it sends and names the instruments of its pages.
class RecordingHost : public CQXBaseMainFrame {
  public:
    int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int kind) override {
        // The bytes are copied, since the tests read them long after the sender's buffer may have
        // gone.
        sent.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
        sentFlags.push_back(flags);
        kinds.push_back(kind);
        return 1;
    }
    int BroadcastViewRequests(std::vector<StockUserInfo*>* instruments, int kind,
                              std::vector<RequestPacket>*, std::vector<int16_t>*) override {
        EXPECT_EQ(kind, -1);
        for (StockUserInfo* s : pageStocks) instruments->push_back(s);
        return int(instruments->size());
    }
    std::vector<std::string> sent;
    std::vector<uint32_t> sentFlags;
    std::vector<int> kinds;
    std::vector<StockUserInfo*> pageStocks;
};

uint16_t U16(const std::string& s, size_t at) {
    // Low byte first. The casts to uint8_t keep a char of 0x80 or more from being sign-extended
    // into the high byte.
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The packets of a container, by slot.
std::vector<std::string> Slots(const std::string& container) {
    // A container has the number of packets at offset 16, a table of two-byte lengths from 18, and
    // then the packets themselves. With two packets of 28 bytes they start at 22 and end at 78.
    std::vector<std::string> out;
    const uint16_t n = U16(container, 16);
    size_t at = 18 + 2 * size_t(n);
    for (uint16_t i = 0; i < n; ++i) {
        const uint16_t len = U16(container, 18 + 2 * size_t(i));
        out.push_back(container.substr(at, len));
        at += len;
    }
    // The lengths must add up to the container's end, with no bytes left over.
    EXPECT_EQ(at, container.size());
    return out;
}

RequestPacket MakeRequest(uint16_t type, uint32_t key, uint8_t option, int16_t* length) {
    // A 28-byte request: type at 0 with the low byte first, option at 3, requester key at 4,
    // number of codes at 16 and one 8-byte code at 20. The parentheses zero the bytes that are not
    // set.
    RequestPacket p(new uint8_t[28]());
    p[0] = uint8_t(type);
    p[1] = uint8_t(type >> 8);
    p[3] = option;
    std::memcpy(p.get() + 4, &key, 4);
    p[16] = 1;
    // The literal is split because the A of AUTD is a hex digit and would otherwise be read as
    // part of the escape \x61.
    std::memcpy(p.get() + 20, "\x01\x61" "AUTD\0\0", 8);
    *length = 28;
    return p;
}

std::unique_ptr<StockUserInfo> Stock(uint16_t market, const char* code) {
    auto s = std::make_unique<StockUserInfo>();
    s->codeInfo = CodeInfo(market, code);
    return s;
}

class DataRequestsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override { host = std::make_unique<RecordingHost>(); }
    void TearDown() override {
        // Comes before the frame is destroyed, so that no batch is left whose timer would fire
        // without its frame.
        CancelPendingBatches();
        host.reset();
        LineTimingSwitch() = 0;
    }
    // Sends one request and checks that the packet was taken over: its entry is null and its
    // length 0 afterwards. Without kSendAtOnce in flags the batch stays pending.
    int Send(uint32_t key, uint32_t flags, int sequence = 5, uint8_t option = 0) {
        std::vector<RequestPacket> packets(1);
        std::vector<int16_t> lengths(1);
        packets[0] = MakeRequest(0x0201, key, option, &lengths[0]);
        const int r = SendDataRequests(sequence, packets, lengths, {}, flags);
        EXPECT_EQ(packets[0], nullptr);  // taken
        EXPECT_EQ(lengths[0], 0);
        return r;
    }
    std::unique_ptr<RecordingHost> host;
};

TEST_F(DataRequestsTest, AtOnceSendsAPushResetThenTheContainer) {
    auto gold = Stock(0x6101, "AUTD");
    auto stock = Stock(0x1101, "600000");
    // Gold is listed twice, so the two codes expected in the real-time push show that duplicates
    // are dropped.
    host->pageStocks = {gold.get(), stock.get(), gold.get()};
    ASSERT_EQ(Send(77, kSendAtOnce, 5, 0x0A), 1);
    EXPECT_EQ(PendingBatchCount(), 0);
    ASSERT_EQ(host->sent.size(), 2u);

    // The reset: two push packets without codes.
    const std::vector<std::string> reset = Slots(host->sent[0]);
    ASSERT_EQ(reset.size(), 2u);
    EXPECT_EQ(U16(reset[0], 0), kPushRealTimeType);
    EXPECT_EQ(U16(reset[1], 0), kPushDeferredType);
    EXPECT_EQ(reset[0].size(), 28u);

    const std::string& c = host->sent[1];
    EXPECT_EQ(U16(c, 0), kBatchPacketType);
    // 0x0A is binary 1010, so its two-bit fields read 10. As a signed two-bit number that is -2,
    // which is 0xFE in a byte.
    EXPECT_EQ(uint8_t(c[3]), 0xFE);  // the packet's two-bit option 2, sign-extended
    const std::vector<std::string> slots = Slots(c);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(U16(slots[0], 0), 0x0201);
    EXPECT_EQ(uint8_t(slots[0][3]), 0xFE);
    EXPECT_EQ(U32(slots[0], 4), 77u);
    // Pushes for the distinct instruments of the open pages, the deferred one for gold only.
    EXPECT_EQ(U16(slots[1], 0), kPushRealTimeType);
    EXPECT_EQ(U16(slots[1], 16), 2);
    // Each instrument adds 8 bytes to the 28 of a push without codes, so two make 44.
    EXPECT_EQ(slots[1].size(), 28u + 16u);
    EXPECT_EQ(uint8_t(slots[1][3]), 4);  // server kind 1
    EXPECT_EQ(U16(slots[2], 0), kPushDeferredType);
    EXPECT_EQ(U16(slots[2], 16), 1);
    EXPECT_EQ(host->kinds.back(), 1);
    EXPECT_EQ(host->sentFlags.back(), kSendAtOnce);
}

TEST_F(DataRequestsTest, ReplyOptionAndPushFlags) {
    // kSendNoPushReset leaves out the reset and the pushes too, while kSendNoPushes below still
    // sends the reset. kSendReplyOptionOne puts 1 into the container's option in place of the 0xFE
    // that 0x0A would give.
    Send(1, kSendAtOnce | kSendReplyOptionOne | kSendNoPushReset, 5, 0x0A);
    ASSERT_EQ(host->sent.size(), 1u);  // no reset
    EXPECT_EQ(uint8_t(host->sent[0][3]), 1);
    EXPECT_EQ(Slots(host->sent[0]).size(), 1u);  // no pushes either
    host->sent.clear();
    Send(1, kSendAtOnce | kSendNoPushes);
    ASSERT_EQ(host->sent.size(), 2u);
    EXPECT_EQ(Slots(host->sent[1]).size(), 1u);
}

TEST_F(DataRequestsTest, NewerBatchOfTheSameRequesterReplacesThePendingOne) {
    // The second batch for key 42 takes the place of the first, and the one for 43 is added, which
    // leaves two pending.
    Send(42, kSendNoPushReset, 1);
    Send(42, kSendNoPushReset, 2);
    Send(43, kSendNoPushReset, 3);  // another requester: the batch of 42 (seq 2) stays
    EXPECT_EQ(PendingBatchCount(), 2);
    EXPECT_TRUE(host->sent.empty());
    // Pending batches go out from a timer, so messages have to be pumped for them to be sent; 2000
    // is the longest wait.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return PendingBatchCount() == 0; }, 2000));
    ASSERT_EQ(host->sent.size(), 2u);
    std::vector<uint32_t> keys;
    for (const std::string& c : host->sent) keys.push_back(U32(Slots(c)[0], 4));
    // Sorted because the test does not depend on which of the two timers fires first.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<uint32_t>{42, 43}));
}

TEST_F(DataRequestsTest, ExpiryOfAnOlderBatchKeepsTheNewestReplaceable) {
    Send(50, kSendNoPushReset, 1);
    Send(51, kSendNoPushReset, 2);  // the latest
    // Both fire; then two batches of 51 in a row must still replace each other.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return PendingBatchCount() == 0; }, 2000));
    // Forgets the first two containers, so the single one counted at the end is the batch with
    // sequence 4 that replaced sequence 3.
    host->sent.clear();
    Send(51, kSendNoPushReset, 3);
    Send(51, kSendNoPushReset, 4);
    EXPECT_EQ(PendingBatchCount(), 1);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return PendingBatchCount() == 0; }, 2000));
    EXPECT_EQ(host->sent.size(), 1u);
}

TEST_F(DataRequestsTest, SameSequenceIsDroppedWhenAsked) {
    Send(60, kSendNoPushReset, 9);
    // The keys 60 and 61 differ, so replacement by requester cannot explain the single batch left;
    // the shared sequence 9 does.
    Send(61, kSendNoPushReset | kSendDropSameSequence, 9);
    EXPECT_EQ(PendingBatchCount(), 1);
}

TEST_F(DataRequestsTest, NoPacketButInstrumentsSendsPushesAtOnce) {
    auto gold = Stock(0x6200, "AU100");
    // A null packet with length 0 counts as no packet. The pushes then go out at once although
    // flags does not ask for it, with no reset before them.
    std::vector<RequestPacket> packets(1);
    std::vector<int16_t> lengths(1, 0);
    SendDataRequests(3, packets, lengths, {gold.get()}, 0);
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(Slots(host->sent[0]).size(), 2u);
    EXPECT_EQ(PendingBatchCount(), 0);
}

TEST_F(DataRequestsTest, TimingModePrecedesEveryPacketWithItsRecord) {
    LineTimingSwitch() = 1;
    Send(70, kSendAtOnce | kSendNoPushReset, 5, 0x0A);
    ASSERT_EQ(host->sent.size(), 1u);
    const std::string& c = host->sent[0];
    // In timing mode the container's option is 0, not the 0xFE taken from the packet otherwise.
    EXPECT_EQ(uint8_t(c[3]), 0);
    const std::vector<std::string> slots = Slots(c);
    ASSERT_EQ(slots.size(), 1u);
    // The record and its packet share one slot: 16 bytes of record, with the packet's length 28 at
    // offset 4, and then the packet from offset 16.
    ASSERT_EQ(slots[0].size(), 16u + 28u);
    EXPECT_EQ(U16(slots[0], 0), kTimingRecordType);
    EXPECT_EQ(U32(slots[0], 4), 28u);
    EXPECT_EQ(U16(slots[0], 16), 0x0201);
}

TEST(PushRequests, ThreeInstrumentsMakeFiftyTwoBytes) {
    auto a = Stock(0x1101, "600000");
    auto b = Stock(0x1101, "600001");
    // A second object with the code of b: duplicates are recognised by code and not by pointer.
    // Three codes remain, and 28 + 3 * 8 = 52.
    auto b2 = Stock(0x1101, "600001");
    auto c = Stock(0x6101, "agtd");
    int16_t length = 0;
    RequestPacket p = BuildPushRequest({a.get(), b.get(), b2.get(), c.get()}, 7, &length, 1);
    EXPECT_EQ(length, 52);
    EXPECT_EQ(p[16], 3);
    EXPECT_EQ(p[2], 7);
    p = BuildPushRequestA02({a.get()}, 0, &length, 2);
    EXPECT_EQ(p[0] | (p[1] << 8), kPushIndexType);
    // Server kind 2 gives 8 as kind 1 gives 4, so the kind sits two bits up in the option byte.
    EXPECT_EQ(p[3], 8);
}

TEST(CodePredicates, DeferredCodesAndMarketClasses) {
    EXPECT_TRUE(IsDeferredGoldCode(0x6101, "AGTD\0\0"));
    // One more letter is enough to fail, so the code is not matched by its beginning. In market
    // 0x6200 the code does not matter, while 0x6300 is refused even with a gold code.
    EXPECT_FALSE(IsDeferredGoldCode(0x6101, "AGTDX\0"));
    EXPECT_TRUE(IsDeferredGoldCode(0x6200, "ANY\0\0\0"));
    EXPECT_FALSE(IsDeferredGoldCode(0x6300, "AUTD\0\0"));
    EXPECT_LT(GetCodeMarketClass(0x8101), 0);
    EXPECT_TRUE(IsSameMarketClass(0x1101, 0x1206));
    // Codes are compared without regard to case, but the differing market 0x1201 makes z another
    // instrument.
    CodeInfo x(0x1101, "ab0001"), y(0x1101, "AB0001"), z(0x1201, "AB0001");
    EXPECT_TRUE(IsSameCode(&x, &y));
    EXPECT_FALSE(IsSameCode(&x, &z));
    EXPECT_FALSE(IsSameCode(&x, nullptr));
}

TEST(AnswerPredicates, PushAndCurrent) {
    // Type 0x0A06 with sequence 99. A push counts as current whatever its sequence, while the
    // plain answer must carry the latest one in byte 2.
    uint8_t push[20] = {0x06, 0x0A, 99};
    uint8_t plain[20] = {0x01, 0x02};
    CommData p{push, 20}, q{plain, 20};
    EXPECT_TRUE(IsPushAnswer(&p));
    EXPECT_TRUE(IsTickPushAnswer(&p));
    EXPECT_TRUE(IsCurrentAnswer(&p));
    plain[2] = uint8_t(NextRequestSequence(1));
    EXPECT_TRUE(IsCurrentAnswer(&q));
    // The cast wraps 255 to 0, so the byte differs from the current sequence in that case too.
    plain[2] = uint8_t(plain[2] + 1);
    EXPECT_FALSE(IsCurrentAnswer(&q));
    EXPECT_FALSE(IsCurrentAnswer(nullptr));
    EXPECT_TRUE(IsAnswerOfType(&q, 0x0201));
    // Type 0 does not act as a wildcard.
    EXPECT_FALSE(IsAnswerOfType(&q, 0));
}

// ---- answers to objects ----

class Asker : public CQXBase {
  public:
    void OnCommData(const CommData*, CQXView*) override { ++answers; }
    StockUserInfo* GetStock() const override { return stock; }
    int answers = 0;
    StockUserInfo* stock = nullptr;
};

std::string AnswerFor(uint32_t key) {
    // The header of an answer is 20 bytes, with type 0x0201 at 0 and the requester's key at 4.
    std::string a(20, '\0');
    a[0] = 0x01;
    a[1] = 0x02;
    std::memcpy(a.data() + 4, &key, 4);
    return a;
}

TEST(Answers, AnAnswerForADeadRequesterIsDropped) {
    auto asker = std::make_unique<Asker>();
    const std::string answer = AnswerFor(asker->GetRequesterKey());
    CommData data{reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size())};
    EXPECT_EQ(asker->IsMyAnswer(data), 1);
    EXPECT_TRUE(DeliverAnswer(data, nullptr));
    EXPECT_EQ(asker->answers, 1);
    asker.reset();
    // The new object may get the memory of the one just deleted. The answer must still not reach
    // it, so keys cannot simply be addresses.
    auto other = std::make_unique<Asker>();
    EXPECT_FALSE(DeliverAnswer(data, nullptr));
    EXPECT_EQ(other->answers, 0);
    // The key fills bytes 4 to 7, so an answer of 7 bytes is too short to hold it.
    CommData shortAnswer{data.data, 7};
    EXPECT_FALSE(DeliverAnswer(shortAnswer, nullptr));
    EXPECT_EQ(other->IsMyAnswer(data), 0);
}

// An answer of blocks A: code, u32 n, n records of 24 bytes.
std::string BlocksA(const std::vector<std::pair<const char*, uint32_t>>& blocks, uint32_t count) {
    std::string a = AnswerFor(0);
    // The stated count is separate from the blocks really appended, so a test can claim more than
    // there are.
    std::memcpy(a.data() + 16, &count, 4);
    for (auto [code, n] : blocks) {
        CodeInfo c(0x1101, code);
        a.append(reinterpret_cast<const char*>(&c), 8);
        a.append(reinterpret_cast<const char*>(&n), 4);
        a.append(size_t(n) * 24, '\x11');
    }
    return a;
}

TEST(Answers, BlockWalksStopAtTheAnswersLength) {
    auto stock = Stock(0x1101, "600003");
    Asker asker;
    asker.stock = stock.get();
    const std::string a = BlocksA({{"600001", 2}, {"600002", 0}, {"600003", 1}}, 3);
    CommData data{reinterpret_cast<const uint8_t*>(a.data()), int32_t(a.size())};
    // Offsets count from the end of the 20-byte header. The first block takes 12 + 2 * 24 = 60
    // bytes and the empty second one 12, so the third starts at 72. With null the asker's own
    // instrument is searched.
    EXPECT_EQ(asker.FindStockBlockA(data, nullptr), (12 + 48) + 12);
    auto first = Stock(0x1101, "600001");
    // 0 is a valid result, the first block; failure is -1.
    EXPECT_EQ(asker.FindStockBlockA(data, first.get()), 0);
    // A count beyond the blocks, and a block whose record count runs past the end.
    const std::string lying = BlocksA({{"600001", 1}}, 1000);
    CommData l{reinterpret_cast<const uint8_t*>(lying.data()), int32_t(lying.size())};
    EXPECT_EQ(asker.FindStockBlockA(l, nullptr), -1);
    // The last block keeps its code but has 23 of its 24 record bytes, and must not be reported as
    // found.
    std::string cut = a.substr(0, a.size() - 1);
    CommData c{reinterpret_cast<const uint8_t*>(cut.data()), int32_t(cut.size())};
    EXPECT_EQ(asker.FindStockBlockA(c, nullptr), -1);
    Asker none;
    EXPECT_EQ(none.FindStockBlockA(data, nullptr), -1);
    EXPECT_EQ(none.FindStockBlockB(data, nullptr), -1);
}

TEST(Answers, RealTimeBlocksNeedARecordSize) {
    // The record size depends on the instrument and comes from this function. With 16 for market
    // 0x1101 a block is 48 bytes long.
    SetRealTimeSizeFunction([](const CodeInfo& code) { return code.marketType == 0x1101 ? 16 : 0; });
    auto stock = Stock(0x1101, "600002");
    Asker asker;
    asker.stock = stock.get();
    std::string a = AnswerFor(0);
    const uint32_t count = 3;
    std::memcpy(a.data() + 16, &count, 4);
    for (const char* code : {"600001", "600002", "600002"}) {
        std::string block(48, '\0');
        CodeInfo c(0x1101, code);
        std::memcpy(block.data(), &c, 8);
        a += block;
    }
    CommData data{reinterpret_cast<const uint8_t*>(a.data()), int32_t(a.size())};
    const uint8_t* found = nullptr;
    EXPECT_EQ(asker.FindStockRealTime(data, &found, nullptr, nullptr), 1);
    // The first match wins: one block of 48 bytes lies between the header and it.
    EXPECT_EQ(found, data.data + 20 + 48);
    std::vector<const uint8_t*> list;
    // Given a list, the search goes on past the first match, and the result is the number of
    // blocks found.
    EXPECT_EQ(asker.FindStockRealTime(data, nullptr, nullptr, &list), 2);
    CommData cut{data.data, int32_t(a.size() - 1)};
    list.clear();
    // The last block lacks one byte and is left out, while the complete match before it still
    // counts.
    EXPECT_EQ(asker.FindStockRealTime(cut, nullptr, nullptr, &list), 1);
    // The function is shared by the whole process, so it is removed here. Without it the block
    // length is unknown and the search gives -1.
    SetRealTimeSizeFunction(nullptr);
    EXPECT_EQ(asker.FindStockRealTime(data, &found, nullptr, nullptr), -1);
}

}  // namespace
