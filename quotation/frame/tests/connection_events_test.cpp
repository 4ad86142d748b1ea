// What the page frame takes from the login answers of the servers and from connection errors.
#include "frame/connection_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/comm_manager.h"
#include "frame/refresh_chain.h"
#include "frame_fixture.h"
#include "shell/process_values.h"

namespace {

CommNotifyData LoginRecord(const std::vector<uint8_t>& answer, int32_t serverCode) {
    CommNotifyData record;
    record.size = 36;
    record.kind = kNotifyLoginAnswer;
    record.serverKind = serverCode;
    record.pointer = answer.data();
    record.length = uint32_t(answer.size());
    return record;
}

TEST(ConnectionEvents, LoginAnswersGiveTheirFlagsAndTheHongKongDelay) {
    std::vector<uint8_t> answer = frametest::Packet(0x0102, 32);
    frametest::Put16(answer, kLoginFlagsOffset, 0x4000);
    ASSERT_TRUE(OnLoginAnswer(LoginRecord(answer, ServerCodeOfType(kServerQuote))));
    EXPECT_EQ(shell::ServerFlagsWord(), 0x4000);
    EXPECT_TRUE(shell::ServerHasStandardPeriods());
    EXPECT_EQ(GetServerFlagsStatus(kServerQuote), 0x4000);
    EXPECT_TRUE(IsRefreshChainRunning());
    StopRefreshChain();

    // The Hong Kong server: bit 0x100 gives 10 x the signed byte at 3, at least 1.
    frametest::Put16(answer, kLoginFlagsOffset, 0x0100);
    answer[3] = 3;
    ASSERT_TRUE(OnLoginAnswer(LoginRecord(answer, ServerCodeOfType(kServerHongKong))));
    EXPECT_EQ(shell::HKQuoteDelay(), 30);
    EXPECT_EQ(shell::ServerFlagsWord(), 0x4000);  // the quote server's word stays
    answer[3] = uint8_t(-2);
    OnLoginAnswer(LoginRecord(answer, ServerCodeOfType(kServerHongKong)));
    EXPECT_EQ(shell::HKQuoteDelay(), 1);
    frametest::Put16(answer, kLoginFlagsOffset, 0);
    OnLoginAnswer(LoginRecord(answer, ServerCodeOfType(kServerHongKong)));
    EXPECT_EQ(shell::HKQuoteDelay(), 0);

    // Too short for its flags: nothing taken.
    const std::vector<uint8_t> cut(11, 0);
    EXPECT_FALSE(OnLoginAnswer(LoginRecord(cut, ServerCodeOfType(kServerQuote))));
    shell::SetServerFlagsWord(0);
    SetServerFlagsStatus(-1, 0);
}

}  // namespace
