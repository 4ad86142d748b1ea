// The local store's dispatcher: packet and request checks, delivery, and the quote table
// answers built from the bourses' trend files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/stock_manager.h"
#include "qdata/qx_disk.h"
#include "qx_disk_fixture.h"

namespace qx_disk_test {
namespace {

// Builds a container: type word 0x8FFE, 14 zero bytes, the part count at offset 16, one length
// word per part from offset 18, then the parts end to end. Two 20-byte parts give 18 + 4 + 40 = 62
// bytes. A statedCount other than -1 replaces the real number of parts, so a stated count of -1
// itself cannot be built.
std::string Batch(const std::vector<std::string>& parts, int16_t statedCount = -1) {
    std::string b;
    Put16(b, 0x8FFE);
    b += std::string(14, '\0');
    Put16(b, static_cast<uint16_t>(statedCount == -1 ? parts.size() : statedCount));
    for (const std::string& p : parts) Put16(b, static_cast<uint16_t>(p.size()));
    for (const std::string& p : parts) b += p;
    return b;
}

// The answer head expected for `request`: its first 16 bytes with the flags byte 0.
std::string HeadOf(const std::string& request) {
    // Needs a request of at least 16 bytes. Request() writes 2 into byte 3, so an answer that
    // merely echoed the head would not match.
    std::string h = request.substr(0, 16);
    h[3] = 0;
    return h;
}

using DispatchTest = QxDiskTest;

TEST_F(DispatchTest, RequestLengthAndFlagChecks) {
    const std::string mass = Request(0x0606, gold_, 0);  // answered at once, 68 bytes
    // Each entry of a body takes 8 bytes after the 20 fixed ones, so count 2 needs 36 bytes and
    // the case with a 15-byte body, 35 in all, is refused.
    struct Case {
        std::string packet;
        int flag;
        int result;
        size_t answers;
    } cases[] = {
        {Request(0x0606, gold_, 1), 1, -2, 0},   // 20 bytes, count 1
        {mass, 1, 0, 1},                         // count 0 passes
        {Request(0x0606, gold_, -1), 1, -2, 0},  // negative: 28 needed
        {Request(0x0606, gold_, -1, std::string(8, '\0')), 1, 0, 1},
        {Request(0x0606, gold_, 2, std::string(15, '\0')), 1, -2, 0},
        {mass, 0, 0, 0},  // flag 0: not group 5
        {mass.substr(0, 10), 1, -2, 0},
        {Request(0x0A08, gold_, 0), 0, 0, 0},  // taken, no answer
        {Request(0x0E01, gold_, 0), 1, 0, 0},  // unknown group
    };
    for (const Case& c : cases) {
        // The window collects notices across calls, so they are cleared for each case.
        window_.notices.clear();
        EXPECT_EQ(
            disk_->DispatchLocalRequest(c.packet.data(), static_cast<int>(c.packet.size()), c.flag),
            c.result)
            << c.packet.size();
        // Result 0 covers answered and unanswered requests alike, which is why the answers are
        // counted as well. They are read with no message pump in between, so delivery has to
        // finish before the dispatcher returns.
        EXPECT_EQ(window_.Answers().size(), c.answers) << c.packet.size();
    }
}

TEST_F(DispatchTest, EmptyAnswerIsDeliveredAsTwoNotifications) {
    const std::string request = Request(0x0606, gold_, 0);
    EXPECT_EQ(disk_->DispatchPacket(request.data(), static_cast<int>(request.size()), 1), 1);
    ASSERT_EQ(window_.notices.size(), 2u);
    const Notice& first = window_.notices[0];
    const Notice& second = window_.notices[1];
    // Both records announce the same total, 16 head bytes + 52 zeros = 68; status and done tell
    // them apart.
    for (const Notice* n : {&first, &second}) {
        EXPECT_EQ(n->size, 36u);
        EXPECT_EQ(n->kind, 32u);
        EXPECT_EQ(n->session, disk_->handle());
        EXPECT_EQ(n->total, 68u);
        EXPECT_EQ(n->transport, 0);
    }
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.done, 0u);
    EXPECT_EQ(second.status, 4);
    EXPECT_EQ(second.done, 68u);
    EXPECT_EQ(second.bytes, HeadOf(request) + std::string(52, '\0'));
}

TEST_F(DispatchTest, BatchContainersAreCheckedAgainstTheirParts) {
    const std::string a = Request(0x0606, gold_, 0);
    const std::string b = Request(0x0606, silver_, 0);
    EXPECT_EQ(Ask(Batch({a, b})).size(), 2u);
    // Offset 8 of an answer holds the code of its request, so this shows that the second part was
    // answered second.
    EXPECT_EQ(window_.Answers()[1].substr(8, 8), CodeBytes(silver_));

    // One byte missing at the end rejects the whole container: the first part is intact and still
    // gets no answer.
    std::string shortBatch = Batch({a, b});
    shortBatch.pop_back();
    window_.notices.clear();
    EXPECT_EQ(disk_->DispatchPacket(shortBatch.data(), static_cast<int>(shortBatch.size()), 1), 0);
    EXPECT_TRUE(window_.notices.empty());

    // Lengths that claim more than there is, or a count whose length words do not fit.
    std::string lying = Batch({a});
    // Offset 18 is the first length word: 65535 bytes claimed for a 20-byte part.
    Set<uint16_t>(lying, 18, 0xFFFF);
    EXPECT_EQ(disk_->DispatchPacket(lying.data(), static_cast<int>(lying.size()), 1), 0);
    // 30000 length words would take 60000 bytes, while the packet has 18 + 2 + 20 = 40.
    const std::string tooMany = Batch({a}, 30000);
    EXPECT_EQ(disk_->DispatchPacket(tooMany.data(), static_cast<int>(tooMany.size()), 1), 0);
    EXPECT_TRUE(window_.notices.empty());

    const std::string none = Batch({}, 0);
    EXPECT_EQ(disk_->DispatchPacket(none.data(), static_cast<int>(none.size()), 1), 1);
    // The value is -3 because -1 means "not stated" to Batch. Read as unsigned it would be 65533
    // parts, which could not fit, so acceptance means the count is taken as signed.
    const std::string negative = Batch({}, -3);
    EXPECT_EQ(disk_->DispatchPacket(negative.data(), static_cast<int>(negative.size()), 1), 1);
    // A single request shorter than its head is taken all the same.
    EXPECT_EQ(disk_->DispatchPacket(a.data(), 12, 1), 1);
}

TEST_F(DispatchTest, RequestAndCodeChecks) {
    // Three entries of 8 bytes make a 24-byte body, 44 bytes in all. The third argument of the
    // check is the least body size wanted, the fourth the wanted type, where 0 leaves the type
    // open.
    const std::string r = Request(0x0202, gold_, 3, std::string(24, '\0'));
    EXPECT_TRUE(CQXDisk::IsRequestValid(r.data(), r.size(), 20, 0x0202));
    EXPECT_TRUE(CQXDisk::IsRequestValid(r.data(), r.size(), 20, 0));
    EXPECT_FALSE(CQXDisk::IsRequestValid(r.data(), r.size(), 20, 0x0203));
    EXPECT_FALSE(CQXDisk::IsRequestValid(r.data(), r.size(), 25, 0));  // 3 x 8 < 25
    EXPECT_FALSE(CQXDisk::IsRequestValid(nullptr, 0, 0, 0));
    // The declared body must also be present.
    EXPECT_FALSE(CQXDisk::IsRequestValid(r.data(), 30, 20, 0));
    const std::string zero = Request(0x0202, gold_, 0);
    EXPECT_TRUE(CQXDisk::IsRequestValid(zero.data(), zero.size(), 0, 0));
    // A negative count gives the body length in bytes directly: -12 means 12 bytes, enough for a
    // minimum of 12 and not for 13.
    const std::string negative = Request(0x0202, gold_, -12, std::string(12, '\0'));
    EXPECT_TRUE(CQXDisk::IsRequestValid(negative.data(), negative.size(), 12, 0));
    EXPECT_FALSE(CQXDisk::IsRequestValid(negative.data(), negative.size(), 13, 0));

    // The market decides as well as the text: 600000 passes under 0x1101 and fails under market 0,
    // and a three-character code passes under 0x4101 while two digits fail under 0x1101. Dots with
    // a backslash and an inner space are refused.
    struct CodeCase {
        uint16_t market;
        const char* code;
        bool valid;
    } codes[] = {
        {0x1101, "600000", true},  {0x6101, "AU9999", true},  {0x8100, "usd", true},
        {0x4101, "cu1", true},     {0x5101, "abc", true},     {0x2101, "00700", false},
        {0x1101, "60", false},     {0x1101, "..\\ab", false}, {0x1101, "60 000", false},
        {0x0000, "600000", false}, {0x1101, "", false},
    };
    for (const CodeCase& c : codes) {
        EXPECT_EQ(CQXDisk::IsValidCodeText(CodeInfo(c.market, c.code)), c.valid) << c.code;
    }
    char answer[20];
    // The nonzero fill makes a write to byte 16, just past the head, visible.
    std::memset(answer, 0x55, sizeof answer);
    CQXDisk::CopyAnswerHead(answer, r.data());
    EXPECT_EQ(std::string(answer, 16), HeadOf(r));
    EXPECT_EQ(answer[16], 0x55);  // the rest is the answer's own
}

TEST_F(DispatchTest, RealTimeRecords) {
    SetPosition(sh600000_, {1, 2, 3, 4, 5, 6}, RealTime({10, 11, 12, 13}));
    SetPosition(goldTd_, {7, 8}, RealTime({20, 21}, 164));
    // An unknown market drops its code without leaving a record, unlike noEntry, whose market is
    // known.
    const CodeInfo unknownMarket(0x1701, "123456");
    const CodeInfo noEntry(0x1101, "999999");
    const std::string codes = CodeBytes(sh600000_) + CodeBytes(unknownMarket) + CodeBytes(goldTd_) +
                              CodeBytes(noEntry) + CodeBytes(CodeInfo(0x1101, "6.")) +
                              CodeBytes(sh600004_);
    const std::string request = Request(0x0201, sh600000_, 6, codes);
    const auto answers = Ask(request);
    ASSERT_EQ(answers.size(), 1u);
    const std::string& a = answers[0];
    // The size allows 296 bytes for count + 1 places, 20 + 296 x 7 = 2092, although the records
    // are packed and shorter.
    ASSERT_EQ(a.size(), 20u + 296u * 7u);
    std::string expected = HeadOf(request);
    // The answer's count repeats the 6 codes asked for, not the 3 records written, so it does not
    // tell where the records end.
    Set<uint16_t>(expected, 16, 6);
    expected.resize(20);
    std::string other(24, '\0');
    for (int i = 0; i < 6; ++i) Set<int32_t>(other, 4 * i, i + 1);
    // Records follow each other without gaps: 600000 takes 8 + 24 + 112 = 144 bytes from offset
    // 20, AUTD 8 + 24 + 164 = 196 from 164, the code-only record 144 from 360, and zeros follow
    // from 504.
    expected += CodeBytes(sh600000_) + other + RealTime({10, 11, 12, 13});
    std::string goldOther(24, '\0');
    Set<int32_t>(goldOther, 0, 7);
    Set<int32_t>(goldOther, 4, 8);
    expected += CodeBytes(goldTd_) + goldOther + RealTime({20, 21}, 164);
    // No entry in the trend file: the code alone in a record of full length.
    expected += CodeBytes(noEntry) + std::string(24 + 112, '\0');
    // The invalid code ends the list, 600004 is not reached.
    expected.resize(a.size(), '\0');
    EXPECT_TRUE(SameBytes(a, expected));

    // For a count of 0, and likewise for flag 0, nothing at all is delivered, not even an empty
    // answer.
    EXPECT_TRUE(Ask(Request(0x0201, sh600000_, 0)).empty());
    EXPECT_TRUE(Ask(Request(0x0201, sh600000_, 1, CodeBytes(sh600000_)), 0).empty());
}

TEST_F(DispatchTest, FieldSelectedTable) {
    // 0x12345 needs more than 16 bits, so the cut to 0x2345 checked below can be seen.
    SetPosition(sh600000_, {0x12345, 2, 3, 4, 5, 6}, RealTime({100, 101, 102, 103, 104, 105, 106}));
    SetPosition(sh600004_, {9}, RealTime({200, 201, 202, 203, 204, 205, 206}));
    // The body is a 32-bit mask for the real-time fields, a second mask for the other-data block,
    // a selector word, the code count and the codes. With selector 0x0800 the listed codes are
    // used.
    std::string body;
    Put32(body, 0x41);  // R0 and R6
    Put32(body, 0);
    Put16(body, 0x0800);
    Put16(body, 3);
    body += CodeBytes(sh600000_) + CodeBytes(CodeInfo(0x1101, "999999")) + CodeBytes(sh600004_);
    const std::string request = Request(0x0202, sh600000_, 3, body);
    auto answers = Ask(request);
    ASSERT_EQ(answers.size(), 1u);
    std::string expected = HeadOf(request);
    Put32(expected, 0x41);
    Put32(expected, 0);
    // Byte length of the records that follow: 2 x (8 code bytes + two 4-byte fields) = 32. 999999
    // has no entry and is left out, without the empty record that 0x0201 gives it.
    Put32(expected, 32);
    expected += CodeBytes(sh600000_);
    Put32(expected, 100);
    Put32(expected, 106);
    expected += CodeBytes(sh600004_);
    Put32(expected, 200);
    Put32(expected, 206);
    EXPECT_TRUE(SameBytes(answers[0], expected));

    // Bits that carry 0, and the other-data block (its first field cut to 16 bits).
    Set<uint32_t>(body, 0, (1u << 12) | (1u << 26));
    // Mask 0x3 takes the first two other-data fields, which come after the real-time ones. The
    // first record starts at 28 and its code ends at 36; bits 12 and 26 lie at 36 and 40, the
    // other data at 44 and 48.
    Set<uint32_t>(body, 4, 0x3);
    const std::string second = Request(0x0202, sh600000_, 3, body);
    answers = Ask(second);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(At<uint32_t>(answers[0], 24), 2u * 24u);
    EXPECT_EQ(At<int32_t>(answers[0], 36), 0);
    EXPECT_EQ(At<int32_t>(answers[0], 40), 0);  // R26 of the record is 0
    EXPECT_EQ(At<int32_t>(answers[0], 44), 0x2345);
    EXPECT_EQ(At<int32_t>(answers[0], 48), 2);
}

TEST_F(DispatchTest, FieldTableOfAMarketTakesItsTrendFileEntries) {
    SetPosition(sh600006_, {}, RealTime({7}));
    std::string body;
    Put32(body, 1);
    Put32(body, 0);
    // A market in the selector word instead of 0x0800 asks for that market's instruments. No codes
    // are listed; the zeros fill the body up to the 24 bytes that a count of 3 declares.
    Put16(body, 0x1101);
    body += std::string(14, '\0');
    const auto answers = Ask(Request(0x0202, sh600000_, 3, body));
    ASSERT_EQ(answers.size(), 1u);
    const std::string& a = answers[0];
    ASSERT_EQ(At<uint32_t>(a, 24), 3u * 12u);  // the three shares of 0x1101, not the indices
    EXPECT_EQ(a.substr(28, 8), CodeBytes(sh600000_));
    // Records are 12 bytes here, the code plus one field, so the third starts at 28 + 2 x 12.
    EXPECT_EQ(a.substr(28 + 24, 8), CodeBytes(sh600006_));
    EXPECT_EQ(At<int32_t>(a, 28 + 24 + 8), 7);
}

TEST_F(DispatchTest, SortedReportPlacesAndOrder) {
    // Four instruments, listed three times each: 12 places. Column 10050 is the change against
    // the previous close (10500, 12000, 5000, 11000); 600006 has no price, so no value.
    const CodeInfo list[] = {sh600000_, sh600004_, sh600006_, sz000001_};
    // The price goes into R3. The changes are +100, +50, none and +300.
    const int32_t prices[] = {10600, 12050, 0, 11300};
    for (int i = 0; i < 4; ++i) {
        // The second other-data field gets a different number for each instrument, so a record can
        // be traced back to its owner.
        SetPosition(list[i], {0, 7 + i}, RealTime({1, 2, 3, prices[i]}));
    }
    auto otherOf = [&](const CodeInfo& c) {
        for (int i = 0; i < 4; ++i) {
            if (list[i] == c) return 7 + i;
        }
        return -1;
    };
    auto report = [&](int16_t start, int16_t count, bool descending, uint16_t column) {
        std::string body;
        Put16(body, 0x0800);
        Put16(body, static_cast<uint16_t>(start));
        Put16(body, static_cast<uint16_t>(count));
        body += descending ? '\1' : '\0';
        body += '\0';
        Put16(body, column);
        Put16(body, 0);
        Put16(body, 12);
        Put16(body, 0);
        for (int k = 0; k < 3; ++k) {
            for (const CodeInfo& c : list) body += CodeBytes(c);
        }
        // 16 bytes of parameters and 12 codes of 8 bytes make 112, the head's count of 14 x 8. The
        // head names 600006, not the code expected in the answer's head, so an echoed head would
        // be caught.
        return Request(0x0203, sh600006_, 14, body);
    };
    auto answers = Ask(report(5, 10, true, 10050));
    ASSERT_EQ(answers.size(), 1u);
    const std::string& a = answers[0];
    // Only places 5 to 11 remain of the 12, so 7 records come back although 10 were asked for; the
    // size again allows one place more.
    EXPECT_EQ(a.size(), 20u + 296u * 8u);
    EXPECT_EQ(At<uint16_t>(a, 16), 7u);
    EXPECT_EQ(a.substr(8, 8), CodeBytes(sh600000_));  // the first chosen instrument
    // Descending: 3 x 000001, 3 x 600000, 3 x 600004, then the three without a value.
    const CodeInfo expected[] = {sh600000_, sh600004_, sh600004_, sh600004_,
                                 sh600006_, sh600006_, sh600006_};
    size_t at = 20;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(a.substr(at, 8), CodeBytes(expected[i])) << i;
        if (i < 4) {
            // The second other-data field lies 8 + 4 bytes into the record, R3 at 32 + 12.
            EXPECT_EQ(At<int32_t>(a, at + 12), otherOf(expected[i]));
            EXPECT_EQ(At<int32_t>(a, at + 32 + 12), expected[i] == sh600000_ ? 10600 : 12050);
        } else {
            // 600006 has a stored position with 9 in its other data, yet without a sort value none
            // of it is copied.
            EXPECT_EQ(a.substr(at + 8, 24 + 112), std::string(136, '\0'));  // code only
        }
        at += 32 + 112;
    }
    EXPECT_EQ(a.substr(at), std::string(a.size() - at, '\0'));

    // Ascending: the instruments without a value still come last.
    answers = Ask(report(0, 12, false, 10050));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(At<uint16_t>(answers[0], 16), 12u);
    EXPECT_EQ(answers[0].substr(20, 8), CodeBytes(sh600004_));
    // The changes 50, 100 and 300 fill places 0 to 8 in threes, so the last 000001 is at 8 and the
    // last 600006 at 11.
    EXPECT_EQ(answers[0].substr(20 + 144 * 8, 8), CodeBytes(sz000001_));
    EXPECT_EQ(answers[0].substr(20 + 144 * 11, 8), CodeBytes(sh600006_));

    EXPECT_TRUE(Ask(report(12, 10, true, 10050)).empty());  // nothing from start 12
    EXPECT_TRUE(Ask(report(0, 10, true, 12345)).empty());   // no key rule
    EXPECT_TRUE(Ask(report(-1, 10, true, 10050)).empty());
}

TEST_F(DispatchTest, SortKeysOfComputedColumns) {
    // Change against the previous close (P): 600000 closed at 10500, 600004 at 12000.
    SetPosition(sh600000_, {}, RealTime({0, 0, 0, 11550}));
    SetPosition(sh600004_, {}, RealTime({0, 0, 0, 11400}));
    std::string body;
    Put16(body, 0x0800);
    Put16(body, 0);
    Put16(body, 2);
    body += '\1';
    body += '\0';
    // (11550 - 10500) / 10500 = 0.1 gives +1000 and (11400 - 12000) / 12000 = -0.05 gives -500.
    Put16(body, 10057);  // change in per ten thousand: +1000 and -500
    Put16(body, 0);
    Put16(body, 2);
    Put16(body, 0);
    // The falling share is listed first, so a table left in request order fails.
    body += CodeBytes(sh600004_) + CodeBytes(sh600000_);
    const auto answers = Ask(Request(0x0203, sh600000_, 3, body));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(20, 8), CodeBytes(sh600000_));
    EXPECT_EQ(answers[0].substr(20 + 144, 8), CodeBytes(sh600004_));
}

TEST_F(DispatchTest, IndexPushOfTheInitRequest) {
    // Index type 18 is 1A0001 of Shanghai, type 27 2A01 of Shenzhen.
    std::string rt(80, '\0');
    Set<int32_t>(rt, 12, 111);
    Set<int32_t>(rt, 16, 222);
    Set<float>(rt, 20, 1.5f);
    Set<int16_t>(rt, 24, 1);
    Set<int16_t>(rt, 26, 2);
    Set<int16_t>(rt, 42, 3);
    Set<int16_t>(rt, 44, 4);
    Set<int16_t>(rt, 46, 5);
    Set<int16_t>(rt, 58, 6);
    SetPosition(shIndex_, {}, rt);
    window_.notices.clear();
    // No request is passed, so the expected head is zero apart from its type and count.
    disk_->AnswerInitRequest(nullptr, 0);
    auto answers = window_.Answers();
    ASSERT_EQ(answers.size(), 1u);
    std::string expected(20, '\0');
    Set<uint16_t>(expected, 0, 0x0A02);
    Set<uint16_t>(expected, 16, 2);
    // An index record is 32 bytes: the code, two 32-bit values, the float and six 16-bit words
    // gathered from separate offsets of the stored record.
    expected += CodeBytes(shIndex_);
    Put32(expected, 111);
    Put32(expected, 222);
    expected += rt.substr(20, 4);
    for (int16_t v : {1, 2, 3, 4, 5, 6}) Put16(expected, static_cast<uint16_t>(v));
    // No position was written for the Shenzhen index; it still keeps its place, with zero values.
    expected += CodeBytes(szIndex_) + std::string(24, '\0');
    EXPECT_TRUE(SameBytes(answers[0], expected));

    // Through the dispatcher as 0x0101 the same.
    EXPECT_EQ(Ask(Request(0x0101, shIndex_, 0)), answers);
    // Without the bourse of an index nothing is sent.
    RemoveBourseInfo(0x1200);
    // Shanghai is still loaded, yet its index is not sent alone: the push needs both.
    EXPECT_TRUE(Ask(Request(0x0101, shIndex_, 0)).empty());
}

TEST_F(DispatchTest, InstrumentSnapshotFromThePosition) {
    SetPosition(sh600000_, {1, 2, 3, 4, 5, 6}, RealTime({10, 11, 12, 13}));
    const InstrumentSnapshot* s = CQXDisk::GetInstrumentSnapshot(sh600000_);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::memcmp(s->stockRecord + 4, &sh600000_, 8), 0);
    EXPECT_EQ(s->otherData[5], 6);
    EXPECT_EQ(At<int32_t>(std::string(reinterpret_cast<const char*>(s->realTime), 112), 12), 13);
    // The 240 trading minutes set by MakeType plus one point.
    EXPECT_EQ(s->trendPointCount, 241);
    const double shareBase = s->shareBase;  // a packed field: read by value
    EXPECT_EQ(shareBase, 0.0);              // no finance record
    EXPECT_EQ(CQXDisk::GetInstrumentSnapshot(CodeInfo(0x1101, "999999")), nullptr);
}

// Every request type at every length up to its full size, in a buffer of exactly that size: no
// read past the end (the sanitizer build checks), no crash.
TEST_F(DispatchTest, TruncatedAndOversizedRequestsAreSafe) {
    SetPosition(sh600000_, {1}, RealTime({1, 2, 3, 4}));
    std::string codes;
    for (int i = 0; i < 8; ++i) codes += CodeBytes(sh600000_);
    const uint16_t types[] = {0x0101, 0x0201, 0x0202, 0x0203, 0x0205, 0x0301, 0x0302,
                              0x0303, 0x0304, 0x0305, 0x0402, 0x0501, 0x0504, 0x0601,
                              0x0602, 0x0603, 0x0604, 0x0605, 0x0606, 0x060B, 0x0702,
                              0x0703, 0x0704, 0x0705, 0x0706, 0x0802, 0x0901, 0x0A08};
    for (uint16_t type : types) {
        // The full request is 84 bytes. A count of 8 fits its body exactly, while -200 and 32767
        // claim more than is there.
        for (int16_t count : {int16_t{0}, int16_t{1}, int16_t{8}, int16_t{-200}, int16_t{32767}}) {
            std::string full = Request(type, sh600000_, count, codes);
            // Huge inner counts and lengths.
            for (size_t off = 28; off + 2 <= full.size(); off += 4)
                Set<uint16_t>(full, off, 0x7FFF);
            // Lengths 0 to 84 for 28 types and 5 counts make 11900 packets. The return values are
            // not compared, since they differ by type and length.
            for (size_t n = 0; n <= full.size(); ++n) {
                std::unique_ptr<char[]> exact(new char[n > 0 ? n : 1]);
                std::memcpy(exact.get(), full.data(), n);
                disk_->DispatchPacket(exact.get(), static_cast<int>(n), 1);
            }
        }
    }
    // The mass data request with a kind count beyond the packet.
    std::string mass = Request(0x0901, sh600000_, 18, std::string(144, '\0'));
    // Offset 152 is 132 bytes into the body. The head's count agrees with the body, 18 x 8 = 144,
    // so it is the kind count that has to be refused.
    Set<uint32_t>(mass, 152, 0xFFFFFFFF);
    EXPECT_TRUE(Ask(mass).empty());
}

}  // namespace
}  // namespace qx_disk_test
