/*
 * Takes each record of the connections and leads it to its receivers. Login, error and disconnect
 * notices are handled at once; a complete data record is expanded if packed, checked by
 * AcceptAnswer, and kept by the local store if a server sent it. Login-group answers then go to
 * the installed handler alone, the others to the index strip, the page frames, the open dialogs
 * and the alarm window. The result is 1 when an answer was passed on, otherwise 0.
 */
#include "frame/answer_router.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "common/run_log.h"
#include "frame/answer_check.h"
#include "frame/answer_expand.h"
#include "frame/child_frame.h"
#include "frame/connection_events.h"
#include "frame/frame_windows.h"
#include "frame/index_strip.h"
#include "frame/quote_sender.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/types.h"

namespace {

constexpr uint8_t kLoginGroup = 0x01;
constexpr uint32_t kRecordWithData = 36;

InitAnswerHandler& InitHandler() {
    static InitAnswerHandler handler;
    return handler;
}

void LogBrokenEnvelopeOnce(uint32_t length) {
    static std::atomic<bool> logged{false};
    // exchange returns the old value, so only the first call logs, even with several threads.
    if (logged.exchange(true)) return;
    AppendRunLogLine("packed answer of " + std::to_string(length) + " bytes dropped: it does not expand");
}

}  // namespace

void SetInitAnswerHandler(InitAnswerHandler handler) { InitHandler() = std::move(handler); }

int RouteReceivedRecord(const CommNotifyData* record) {
    if (record && record->kind == kNotifyLoginAnswer) {
        OnLoginAnswer(*record);
        return 0;
    }
    if (record && record->kind == kNotifyError) {
        OnConnectionError(*record);
        return 0;
    }
    if (record && record->kind == kNotifyDisconnected) {
        RefreshConnectionStatus();
        return 0;
    }
    if (!record || record->size < kRecordWithData || record->kind != kNotifyReceived ||
        record->status != kProgressComplete)
        return 0;
    // A packed answer is read only in its expanded form, which lives until the routing ends.
    std::vector<uint8_t> expanded;
    // The caller's record is const, so the expanded data is put into a copy. From here `record`
    // may point at locals and is good only until this function returns.
    CommNotifyData unpacked = *record;
    switch (UncompressAnswer(record->data, record->total, &expanded)) {
        case ExpandResult::kPlain:
            break;
        case ExpandResult::kExpanded:
            unpacked.data = expanded.data();
            unpacked.total = uint32_t(expanded.size());
            unpacked.done = unpacked.total;
            record = &unpacked;
            break;
        case ExpandResult::kBroken:
            LogBrokenEnvelopeOnce(record->total);
            return 0;
    }
    if (!AcceptAnswer(record->data, record->total)) return 0;
    // LocalStoreHandle is 0 without a store; the test for 0 keeps a record without a session from
    // counting as local.
    const bool local = record->session != 0 && record->session == LocalStoreHandle();
    const CommData answer{record->data, int32_t(record->total), local};
    // A server's answer is kept by the local store; the store's own answers are not.
    if (!local) GetQuoteRoutes().StoreAnswer(record->data, answer.length);
    // Login-group answers end here, so the pages never see them.
    if ((record->data[1]) == kLoginGroup) {
        if (!InitHandler()) return 0;
        InitHandler()(answer, *record);
        return 1;
    }
    // The status bar's index strip takes its push before the pages see it.
    if (answer.length >= 2 && uint16_t(record->data[0] | (record->data[1] << 8)) == kIndexPushType)
        ApplyIndexPushAnswer(record->data, answer.length);
    // A view may close its frame while it is told: walk a copy and skip the gone.
    const std::vector<CQXChildFrame*> frames = CQXChildFrame::AllPageFrames();
    for (CQXChildFrame* frame : frames) {
        // The list is read again for each frame, and a frame that has gone is compared by address
        // only, never dereferenced.
        const auto& live = CQXChildFrame::AllPageFrames();
        if (std::find(live.begin(), live.end(), frame) == live.end()) continue;
        frame->DistributeAnswer(answer);
    }
    shell::BroadcastToOpenDialogs(shell::SuiteMessageId(shell::SuiteMessage::kCommData), 0,
                                  ui::PackPtr(record));
    PassAnswerToAlarmWindow(ui::PackPtr(record));
    return 1;
}
