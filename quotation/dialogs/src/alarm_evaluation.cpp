// The check that turns a real-time quote into alarm hits: each record of a quote answer or an
// alarm push is tested against the alarm instrument of its code and the switched-on kinds.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "dialogs/alarm_settings.h"
#include "dialogs/code_validity.h"
#include "qdata/init_packet_worker.h"

namespace {

// Bytes before the first record of an answer; the 16-bit record count sits inside this head at
// kCountOffset.
constexpr size_t kAnswerHead = 20;
constexpr size_t kRecordHead = 32;
constexpr size_t kCountOffset = 16;
// Fields of a quote record (its 32-byte head, then the real-time block).
constexpr size_t kMinuteIndex = 8;
constexpr size_t kTradeVolume = 12;
constexpr size_t kOpen = 32;
constexpr size_t kLow = 40;
constexpr size_t kLast = 44;
constexpr size_t kTotalVolume = 48;
constexpr size_t kAmount = 52;
// Bid and ask volumes each take five slots 8 bytes apart: bids at 60, 68, 76, 84 and 92, asks from
// 100 to 132, which ends just before the lot size at 136.
constexpr size_t kBidVolumes = 60;
constexpr size_t kAskVolumes = 100;
constexpr size_t kLevelStep = 8;
constexpr size_t kLevels = 5;
constexpr size_t kLotSize = 136;
constexpr uint32_t kDefaultLot = 100;

constexpr const char* kReasonHalted = "停板预警";
constexpr const char* kReasonAboveBreak = "冲破上破价预警";
constexpr const char* kReasonBelowBreak = "冲破下破价预警";
constexpr const char* kReasonBigTradeLimit = "大笔限值预警";
constexpr const char* kReasonBigTradeShare = "大笔份额预警";
constexpr const char* kReasonBigTradeMove = "单笔升跌预警";
constexpr const char* kReasonOrderDifference = "委差预警";
constexpr const char* kReasonOrderRatio = "委比预警";
constexpr const char* kReasonVolumeRatio = "量比预警";
constexpr const char* kReasonRise = "涨幅预警";
constexpr const char* kReasonFall = "跌幅预警";
constexpr const char* kReasonNewHigh = "创新高预警";
constexpr const char* kReasonNewLow = "创新低预警";

// A record's fields; a field that lies beyond the record (the short foreign-exchange and index
// blocks) reads as 0.
class RecordView {
  public:
    RecordView(const uint8_t* data, size_t length) : data_(data), length_(length) {}
    template <typename T>
    T At(size_t offset) const {
        T v{};
        // Copied bytewise because a record can start at any address in the packet; the bound is
        // the record's own length, so a short record never reads into the next one.
        if (offset + sizeof(T) <= length_) std::memcpy(&v, data_ + offset, sizeof(T));
        return v;
    }

  private:
    const uint8_t* data_;
    size_t length_;
};

StockUserInfo* LookUp(const CodeInfo& code) {
    // The mutex is held for the table search only.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&code, false);
}

void AddReason(std::string* reason, const char* text) {
    if (!reason->empty()) *reason += "|";
    *reason += text;
}

}  // namespace

// Tests one record, whose first bytes are its CodeInfo. It returns 1 and fills `out` on a hit;
// otherwise it returns 0 and leaves `out` untouched. It also changes the alarm instrument it
// finds: the high and low references and the last volume carry over to the next quote, so feeding
// the same record twice can give different results.
int HqAlarmSetting::EvaluateAlarm(const uint8_t* data, size_t length, HqAlarmData* out) {
    if (!data || !out || length < sizeof(CodeInfo)) return 0;
    const RecordView r(data, length);
    CodeInfo code;
    std::memcpy(&code, data, sizeof code);
    HqAlarmStockPriData* stock = FindAlarmStock(code);
    if (!stock) return 0;
    // A code the tables do not know has no previous close or volume base of its own: it is
    // skipped rather than measured against another instrument's.
    StockUserInfo* instrument = LookUp(code);
    if (!instrument) return 0;

    const int32_t open = r.At<int32_t>(kOpen);
    const int32_t low = r.At<int32_t>(kLow);
    const int32_t last = r.At<int32_t>(kLast);
    const uint32_t totalVolume = r.At<uint32_t>(kTotalVolume);
    const float amount = r.At<float>(kAmount);
    const uint16_t minuteIndex = r.At<uint16_t>(kMinuteIndex);
    const uint16_t market = code.marketType;

    std::string reason;
    bool hit = false;
    // An all-zero quote counts as halted and skips the other tests, which would otherwise measure
    // a price of 0.
    if ((kindMask & kAlarmHalted) && amount == 0.0f && totalVolume == 0 && low == 0 && last == 0 && open == 0) {
        reason = kReasonHalted;
        hit = true;
    } else {
        const int32_t lotField = r.At<int32_t>(kLotSize);
        // A missing, zero or negative lot size becomes 100, so the divisions below never divide by
        // zero.
        const uint32_t lot = lotField > 0 ? uint32_t(lotField) : kDefaultLot;
        // Whole lots only: a trade of 1250 with a lot of 100 counts as 12.
        const int32_t tradeLots = int32_t(r.At<uint32_t>(kTradeVolume) / lot);
        const int32_t totalLots = int32_t(totalVolume / lot);
        const double scale = GetPriceScale(market);
        // Trade value in units of 10,000: 500 lots of 100 at last = 1234 with a price scale of 100
        // give 500 * 1234 / 100 / 10000 * 100 = 61.7.
        const double bigTradeAmount = tradeLots <= 0 ? 0.0 : double(tradeLots) * last / scale / 10000.0 * lot;
        // Percent of the total volume so far: 50 lots out of 2000 give 2.5.
        const double bigTradeShare = tradeLots > 0 && totalLots > 0 ? tradeLots * 100.0 / totalLots : 0.0;
        int64_t volumeValue = 0;
        if (const uint32_t base = uint32_t(instrument->avgVolume); base != 0) {
            const int16_t points = int16_t(GetTrendPointCount(market));
            // Volume pace in percent, with the base spread evenly over the trend points. Base
            // 1000000, 240 points, minute index 59 and a total of 500000 give 200, twice the usual
            // pace. The + 1 keeps the divisor above zero at index 0; a zero base leaves the value
            // at 0.
            volumeValue = int64_t(totalVolume * 100.0 * points / (double(base) * (minuteIndex + 1.0)));
        }
        int64_t bids = 0, asks = 0;
        for (size_t k = 0; k < kLevels; ++k) {
            bids += r.At<int32_t>(kBidVolumes + k * kLevelStep);
            asks += r.At<int32_t>(kAskVolumes + k * kLevelStep);
        }
        // Signed, in lots, rounded toward zero: 250 more on the ask side with a lot of 100 gives
        // -2.
        const int64_t orderDifference = (bids - asks) / int64_t(lot);
        // Percent of both sides together: bids 3000 and asks 1000 give 50. An empty book gives 0.
        const double orderRatio = bids + asks > 0 ? double(bids - asks) * 100.0 / double(bids + asks) : 0.0;
        const int32_t close = int32_t(GetPrevClose(code, false));
        const double price = last * 1.0 / scale;
        const AlarmThresholds& t = thresholds;

        auto mark = [&](const char* text) {
            AddReason(&reason, text);
            hit = true;
        };
        // The break prices are compared in real price units, not in the quote's scaled integers,
        // and do not depend on kindMask. Touching a break price exactly is no hit.
        if (price > stock->upperBreak)
            mark(kReasonAboveBreak);
        else if (price < stock->lowerBreak)
            mark(kReasonBelowBreak);
        if ((kindMask & kAlarmBigTradeLimit) && t.bigTradeLimit < bigTradeAmount) mark(kReasonBigTradeLimit);
        if ((kindMask & kAlarmBigTradeShare) && t.bigTradeShare < bigTradeShare) mark(kReasonBigTradeShare);
        if ((kindMask & kAlarmBigTradeMove) && t.bigTradeLimit < bigTradeAmount && t.bigTradeMove < double(volumeValue))
            mark(kReasonBigTradeMove);
        if ((kindMask & kAlarmOrderDifference) && t.orderDifference < double(orderDifference))
            mark(kReasonOrderDifference);
        if ((kindMask & kAlarmOrderRatio) && t.orderRatio < orderRatio) mark(kReasonOrderRatio);
        if ((kindMask & kAlarmVolumeRatio) && t.volumeRatio < double(volumeValue)) mark(kReasonVolumeRatio);
        // Without a previous close there is no change to measure.
        if (close > 0) {
            // An unchanged price counts as rising with a change of 0. The change itself is
            // unsigned, so the fall threshold is also a positive percentage: close 1000 and last
            // 950 give 5.
            const bool rising = int64_t(last) - close >= 0;
            const double change = std::fabs(double(last) - close) * 100.0 / close;
            if ((kindMask & kAlarmRise) && rising && t.rise < change) mark(kReasonRise);
            if ((kindMask & kAlarmFall) && !rising && t.fall < change) mark(kReasonFall);
        }
        if ((kindMask & kAlarmNewHigh) && last > stock->highReference) {
            // Moving the reference to the new price means the next alarm needs a still higher one;
            // a repeated quote at the same price stays silent. The low reference works the same
            // way downwards.
            stock->highReference = last;
            mark(kReasonNewHigh);
        } else if ((kindMask & kAlarmNewLow) && last <= stock->highReference && last < stock->lowReference) {
            stock->lowReference = last;
            mark(kReasonNewLow);
        }
    }
    if (hit) {
        out->reason = reason;
        out->price = last * 1.0 / GetPriceScale(market);
        out->lots = int32_t(r.At<uint32_t>(kTradeVolume) /
                            (r.At<int32_t>(kLotSize) > 0 ? uint32_t(r.At<int32_t>(kLotSize)) : kDefaultLot));
        int flag = 0;
        const int16_t minutes = int16_t(MinuteIndexToTime(market, minuteIndex, &flag));
        // Minutes since midnight become an hhmm number: 575 gives 9 * 100 + 35 = 935.
        out->time = (minutes / 60) * 100 + minutes % 60;
        out->code = code;
    }
    // Stored whether or not there was a hit, once both lookups have succeeded.
    stock->lastVolume = int32_t(totalVolume);
    return hit ? 1 : 0;
}

// Walks the records of an answer and passes each to EvaluateAlarm. Returns 1 when at least one hit
// was added, 0 when none was, and -1 when memory for a record runs out; records added before that
// stay added.
int HqAlarmSetting::EvaluateAnswer(const uint8_t* packet, size_t length) {
    if (!packet || length < kAnswerHead) return 0;
    HqAlarmData scratch;
    uint16_t count = 0;
    std::memcpy(&count, packet + kCountOffset, sizeof count);
    int result = 0;
    size_t at = kAnswerHead;
    for (uint16_t i = 0; i < count; ++i) {
        // The subtraction cannot wrap: `at` starts within the checked length and only advances by
        // a size already known to fit.
        if (length - at < sizeof(CodeInfo)) break;
        CodeInfo code;
        std::memcpy(&code, packet + at, sizeof code);
        // The record length depends on its code, so after a bad code the start of the next record
        // is unknown and the walk has to end.
        if (!IsValidCode(code)) break;
        const int block = GetRealTimeSize(&code, 0);
        if (block <= 0) break;
        // A record that the packet does not hold in full ends the walk.
        const size_t size = kRecordHead + size_t(block);
        if (length - at < size) break;
        if (EvaluateAlarm(packet + at, size, &scratch)) {
            // The hit is copied to its own heap record because AddAlarmRecord takes ownership,
            // while scratch is reused for the next record.
            std::unique_ptr<HqAlarmData> record(new (std::nothrow) HqAlarmData(scratch));
            if (!record) return -1;
            if (AddAlarmRecord(std::move(record))) result = 1;
        }
        at += size;
    }
    return result;
}
