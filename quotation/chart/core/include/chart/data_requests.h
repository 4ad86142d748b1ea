// Chart data requests and answers: the rolling request sequence, the batch container 0x8FFE that
// carries a set of request packets together with the push subscriptions of the open pages, sent
// at once or behind a 150 ms timer that a newer batch of the same requester replaces, and the
// predicates and walks with which objects recognise their answers.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart_object.h"
#include "common/code_info.h"
#include "qdata/qx_disk.h"  // the request head size and the container type

class StockUserInfo;

// Wire constants.
inline constexpr uint16_t kPushRealTimeType = 0x0A01;
inline constexpr uint16_t kPushIndexType = 0x0A02;
inline constexpr uint16_t kTickPushType = 0x0A06;
inline constexpr uint16_t kPushDeferredType = 0x0A0A;
inline constexpr uint16_t kTimingRecordType = 0x0904;
inline constexpr size_t kContainerHeadSize = 18;
inline constexpr size_t kTimingRecordSize = 16;
inline constexpr size_t kCodeSize = 8;
inline constexpr int kBatchDelayMs = 150;

// Flag word of SendDataRequests.
inline constexpr uint32_t kSendAlsoFromStore = 0x0001;
inline constexpr uint32_t kSendFlag2 = 0x0002;
inline constexpr uint32_t kSendStoreOnly = 0x0008;
inline constexpr uint32_t kSendNoPushes = 0x0100;
inline constexpr uint32_t kSendReplyOptionOne = 0x0200;
inline constexpr uint32_t kSendCheckConnection = 0x0400;
inline constexpr uint32_t kSendNoPushReset = 0x0800;
inline constexpr uint32_t kSendAtOnce = 0x1000;
inline constexpr uint32_t kSendDropSameSequence = 0x2000;

// Adds step (modulo 256) to the process-wide sequence and answers the new value.
int8_t NextRequestSequence(int step);

// Takes every present packet (non-null, positive length): copies it into a batch and clears the
// caller's entry. Always answers 1.
int SendDataRequests(int sequence, std::vector<RequestPacket>& packets,
                     std::vector<int16_t>& lengths, const std::vector<StockUserInfo*>& instruments,
                     uint32_t flags);

// A container built instead of sent.
struct ContainerResult {
    RequestPacket data;
    int32_t length = 0;
};
// Packs the packets (plus the push packets when withPushes) into one container and sends it
// through the frame's packet sender, or hands it back through result. 0 when there is nothing.
int SendRequestContainer(int sequence, std::vector<RequestPacket>& packets,
                         std::vector<int16_t>& lengths,
                         const std::vector<StockUserInfo*>& instruments, bool withPushes,
                         uint32_t flags, int serverKind, int replyOption, ContainerResult* result);

RequestPacket BuildPushRequest(const std::vector<StockUserInfo*>& instruments, int sequence,
                               int16_t* length, int serverKind);
RequestPacket BuildPushRequestA02(const std::vector<StockUserInfo*>& instruments, int sequence,
                                  int16_t* length, int serverKind);
RequestPacket BuildDeferredPushRequest(const std::vector<StockUserInfo*>& instruments,
                                       int sequence, int16_t* length, int serverKind);

// The switch that the communication layer sets while it times the line: every packet of a
// container then gets a timing record.
uint8_t& LineTimingSwitch();

// Batches waiting on their timer.
int PendingBatchCount();
// Ends every pending batch without sending it (shutdown, tests).
void CancelPendingBatches();

// ---- answers ----
bool IsPushAnswer(const CommData* answer);
bool IsTickPushAnswer(const CommData* answer);
bool IsAnswerOfType(const CommData* answer, uint16_t type);
bool IsCurrentAnswer(const CommData* answer);
// The live object whose requester key the answer carries, null when none is alive (the answer
// is then dropped).
CQXBase* FindAnswerRequester(const CommData& answer);
// Hands an answer to the object that asked for it; false (dropped) when that object is gone or
// the answer is too short for its head.
bool DeliverAnswer(const CommData& answer, CQXView* view);

bool IsSameCode(const CodeInfo* a, const CodeInfo* b);
int16_t GetCodeMarketClass(uint16_t market);
bool IsSameMarketClass(uint16_t a, uint16_t b);
bool IsDeferredGoldCode(uint16_t market, const char* code);
bool IsDeferredPushCode(uint16_t market, const char* code);

// The size of an instrument's real-time record in a quote answer (0: its market has none); a
// few spot contracts of the futures and gold classes differ from their market. The quote
// dialogs install the real table; without it no real-time block is recognised.
using RealTimeSizeFunction = int (*)(const CodeInfo& code);
void SetRealTimeSizeFunction(RealTimeSizeFunction f);
// The installed size of the instrument's real-time record; 0 without a table.
int RealTimeRecordSize(const CodeInfo& code);
