/*
 * Resolves a frame's first page view, the active frame's market type and whether one bourse's
 * second session has yet to close, and compares a page's market category with that of a wizard
 * record. When a frame, view, instrument or market table is absent, each lookup falls back to a
 * fixed answer.
 */
#include "frame/frame_lookups.h"

#include <mutex>

#include "base/clock.h"
#include "common/code_info.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "ui/window.h"

namespace {

constexpr uint16_t kCloseBourse = 0x1100;
constexpr int kSecondPeriod = 1;

// The view's instrument, as the view names it when asked for its instruments only.
StockUserInfo* InstrumentOf(PageView* view) {
    if (!view) return nullptr;
    // Stays null unless the view writes it, so callers test the result.
    StockUserInfo* instrument = nullptr;
    int16_t length = 0;
    std::vector<StockUserInfo*> list;
    view->MakeRequestPacket(&instrument, -1, &length, &list, nullptr, nullptr);
    return instrument;
}

}  // namespace

PageView* FindFrameBaseView(CQXChildFrame* frame) {
    if (!frame || frame->PageViews().empty()) return nullptr;
    return frame->PageViews().front();
}

int GetCurrentMarketType() {
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    StockUserInfo* instrument = frame ? frame->GetCurrentStock() : nullptr;
    return instrument ? instrument->codeInfo.marketType : kNoCutPageMarket;
}

bool IsBeforeMarketClose(int minuteOfDay) {
    // The mutex is not recursive, so a caller must not already hold it here.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    const MarketTypeInfo* market = GetMarketTypeInfo(kCloseBourse);
    if (!market) return false;
    const TradingSession& period = market->sessions[kSecondPeriod];
    // A negative open or close gives the same answer as an unknown market.
    if (period.open < 0 || period.close < 0) return false;
    // With a close of 900, minute 899 counts as before it and 900 does not.
    return minuteOfDay < period.close;
}

bool IsBeforeMarketClose() {
    const base::LocalTime now = base::LocalTimeNow();
    return IsBeforeMarketClose(now.hour * 60 + now.minute);
}

bool IsSameMarketClassAsWizard(PageView* view, int code, const WizardResultData* record) {
    // Categories are compared only when code is kNoCutPageMarket and there is a record; otherwise
    // the answer is true.
    if (code != kNoCutPageMarket || !record) return true;
    const StockUserInfo* instrument = InstrumentOf(view);
    if (!instrument) return false;
    return GetMarketCategory(instrument->codeInfo.marketType) == GetMarketCategory(record->code.marketType);
}
