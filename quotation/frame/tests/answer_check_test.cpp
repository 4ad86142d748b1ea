/*
 * Tests the checks a received packet must pass: its type and length must agree with its head, and
 * an answer must belong to a live requester. AcceptAnswer is tested last, as the call that refuses
 * bad packets and logs them. The packets are built from a type, a length, a requester key and a
 * count, and then patched where a kind keeps its count elsewhere.
 */
#include "frame/answer_check.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file.h"
#include "chart/chart_object.h"
#include "common/run_log.h"
#include "frame_fixture.h"
#include "temp_program_folder.h"

using frametest::Packet;
using frametest::Put16;
using frametest::Put32;

namespace {

struct ShapeCase {
    const char* name;
    std::vector<uint8_t> packet;
    AnswerFault expected;
};

// Puts the 32-bit tick count at byte 28; the 24-byte ticks start at 32. A packet too short for the
// count is left without it, so the write stays inside the buffer.
std::vector<uint8_t> TickPush(uint32_t ticks, size_t length) {
    auto b = Packet(0x0A06, length, 0, 1);
    if (length >= 32) Put32(b, 28, ticks);
    return b;
}

// This kind has a 16-bit count at byte 204 and its ticks from 208, so 3 ticks need 280 bytes.
std::vector<uint8_t> TrendTicks(uint16_t ticks, size_t length) {
    auto b = Packet(0x0305, length, 0, 1);
    if (length >= 206) Put16(b, 204, ticks);
    return b;
}

TEST(AnswerShape, LengthAndTypeMustFitTheHead) {
    // The high byte of the type is its group. Sizes are tried at the edge: two ticks of 0x0601
    // need 20 + 2 * 24 = 68 bytes, and 67 is refused. For the wrapping count, 0xFFFFFFFF * 24 + 32
    // is 8 in 32-bit arithmetic, which would seem to fit the 56 bytes, so the size must be worked
    // out in a wider type or by division.
    const ShapeCase cases[] = {
        {"empty", {}, AnswerFault::kTooShort},
        {"shorter than the head", Packet(0x0201, 19), AnswerFault::kTooShort},
        {"group 0", Packet(0x0001, 20), AnswerFault::kUnknownType},
        {"group past the last", Packet(0x0B01, 40), AnswerFault::kUnknownType},
        {"unexpanded envelope", Packet(0x8001, 40), AnswerFault::kUnknownType},
        {"ticks fit", Packet(0x0601, 20 + 2 * 24, 0, 2), AnswerFault::kNone},
        {"one tick short", Packet(0x0601, 20 + 2 * 24 - 1, 0, 2), AnswerFault::kLengthMismatch},
        {"huge tick count", Packet(0x0603, 64, 0, 0xFFFF), AnswerFault::kLengthMismatch},
        {"trend head cut", Packet(0x0301, 43), AnswerFault::kLengthMismatch},
        {"trend ticks fit", TrendTicks(3, 208 + 3 * 24), AnswerFault::kNone},
        {"trend ticks past the end", TrendTicks(3, 208 + 2 * 24), AnswerFault::kLengthMismatch},
        {"index record cut", Packet(0x0702, 95), AnswerFault::kLengthMismatch},
        {"tick push fits", TickPush(2, 32 + 2 * 24), AnswerFault::kNone},
        {"tick push count wraps", TickPush(0xFFFFFFFF, 32 + 24), AnswerFault::kLengthMismatch},
        {"tick push without its count", TickPush(0, 30), AnswerFault::kLengthMismatch},
        {"quote answer", Packet(0x0201, 120, 0, 1), AnswerFault::kNone},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(CheckAnswerShape(c.packet.data(), c.packet.size()), c.expected) << c.name;
}

TEST(AnswerRequester, AnswersNeedALiveRequesterPushesDoNot) {
    uint32_t key;
    {
        // The inner scope ends the object's life while its key is kept, so the same answer can be
        // tried again without a requester.
        CQXBase object;
        key = object.GetRequesterKey();
        auto answer = Packet(0x0201, 40, key);
        EXPECT_EQ(CheckAnswer(answer.data(), answer.size()), AnswerFault::kNone);
    }
    auto late = Packet(0x0201, 40, key);
    EXPECT_EQ(CheckAnswer(late.data(), late.size()), AnswerFault::kNoRequester);
    auto unkeyed = Packet(0x0402, 40, 0);
    EXPECT_EQ(CheckAnswer(unkeyed.data(), unkeyed.size()), AnswerFault::kNoRequester);
    // Groups 0x0A and 0x01 pass with key 0, unlike the 0x0402 answer above.
    auto push = Packet(0x0A01, 40, 0);
    EXPECT_EQ(CheckAnswer(push.data(), push.size()), AnswerFault::kNone);
    auto login = Packet(0x0101, 40, 0);
    EXPECT_EQ(CheckAnswer(login.data(), login.size()), AnswerFault::kNone);
}

TEST(AnswerRequester, KindsOfTheirOwnAddALookup) {
    auto answer = Packet(0x0201, 40, 0x7E57);
    EXPECT_EQ(CheckAnswer(answer.data(), answer.size()), AnswerFault::kNoRequester);
    // The same packet is checked before and after, so only the added lookup can explain the
    // change.
    AddRequesterLookup([](uint32_t key) { return key == 0x7E57; });
    EXPECT_EQ(CheckAnswer(answer.data(), answer.size()), AnswerFault::kNone);
}

class AnswerLog : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        // Clears the memory of types already logged, so that faults met by earlier tests are
        // written again.
        ResetAnswerFaultLog();
    }
    int LoggedLines() {
        std::string bytes;
        base::ReadWholeFile(GetRunLogPath(), &bytes);
        int lines = 0;
        for (char c : bytes) lines += c == '\n';
        return lines;
    }
};

TEST_F(AnswerLog, EachFaultIsLoggedOnceForItsType) {
    auto cut = Packet(0x0601, 30, 0, 5);
    auto strange = Packet(0x3F00, 30);
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(AcceptAnswer(cut.data(), cut.size()));
        EXPECT_FALSE(AcceptAnswer(strange.data(), strange.size()));
    }
    // A hundred refusals leave two lines, one for 0x0601 and one for 0x3F00.
    EXPECT_EQ(LoggedLines(), 2);
    auto push = Packet(0x0A01, 40);
    EXPECT_TRUE(AcceptAnswer(push.data(), push.size()));
    EXPECT_EQ(LoggedLines(), 2);
}

}  // namespace
