/*
 * Turns a period into a history request, decodes the answer and folds its bars into the list a
 * caller holds, with a bar file as a second source. An answer passes through DecodeHistoryAnswer,
 * then PrepareReceivedBars, then MergeBars; preparation has to come before the merge, because it
 * corrects the dates and sets the local-store flag that the merge compares. JoinPeriodBars builds
 * longer bars from base bars with the same request fields. The functions keep no state between
 * calls, and the date helpers at the top serve both the validity checks and the search by date.
 */
#include "regions/bar_history.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/calendar.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "qdata/local_files.h"
#include "qdata/period_extract.h"
#include "qdata/qx_disk.h"

namespace {

using regions_wire::Load;
using regions_wire::Store;

// Two date forms share one 32-bit number. A value below this unit is a day, YYYYMMDD; from the
// unit upwards it is the years since 1990 times the unit, plus MMDDhhmm. So 3403150930 is 15 March
// 2024, 09:30.
constexpr uint32_t kMinuteYearUnit = 100000000u;
constexpr int kMinuteYearBase = 1990;
constexpr uint16_t kMarketClassForex = 0x8000;
constexpr uint16_t kMarketNoVolume = 0x6300;
constexpr uint16_t kMarketNight = 0x6100;
constexpr int16_t kMaxRequestCount = 32000;


bool IsDayForm(uint32_t date) { return date < kMinuteYearUnit; }

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Only takes the digits apart and checks no ranges, so a malformed date yields a month or day out
// of range. The hour and minute of a day date are 0.
DateParts Split(uint32_t date) {
    DateParts p;
    if (IsDayForm(date)) {
        p.year = int(date / 10000);
        p.month = int(date / 100 % 100);
        p.day = int(date % 100);
    } else {
        p.year = kMinuteYearBase + int(date / kMinuteYearUnit);
        const uint32_t rest = date % kMinuteYearUnit;
        p.month = int(rest / 1000000);
        p.day = int(rest / 10000 % 100);
        p.hour = int(rest / 100 % 100);
        p.minute = int(rest % 100);
    }
    return p;
}

// timegm reads the fields as UTC, so the difference between two dates does not depend on the
// machine's time zone or on daylight saving.
int64_t ToSeconds(uint32_t date) {
    const DateParts p = Split(date);
    std::tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    return int64_t(timegm(&t));
}

}  // namespace

// The month is checked before GetDaysInMonth is called, which takes it counted from 0.
bool IsValidDayDate(uint32_t date) {
    if (!IsDayForm(date)) return false;
    const DateParts p = Split(date);
    if (p.year < 1900 || p.year > 2100 || p.month < 1 || p.month > 12) return false;
    return p.day >= 1 && p.day <= GetDaysInMonth(p.year, p.month - 1);
}

bool IsValidMinuteDate(uint32_t date) {
    if (IsDayForm(date)) return false;
    const DateParts p = Split(date);
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > GetDaysInMonth(p.year, p.month - 1))
        return false;
    return p.hour <= 23 && p.minute <= 59;
}

bool IsValidBarDate(uint32_t date) { return IsValidDayDate(date) || IsValidMinuteDate(date); }

// Years 1991 to 2032 work: 1990 would give a number below the unit, which reads as a day date, and
// 2033 no longer fits 32 bits. The fields are not checked here.
uint32_t PackMinuteDate(int year, int month, int day, int hour, int minute) {
    return uint32_t(year - kMinuteYearBase) * kMinuteYearUnit + uint32_t(month) * 1000000u +
           uint32_t(day) * 10000u + uint32_t(hour) * 100u + uint32_t(minute);
}

// One missing price is enough to make a bar empty; zero volume or amount is not.
bool IsEmptyBar(const StockDay& bar) {
    return bar.date == 0 || bar.open <= 0 || bar.high <= 0 || bar.low <= 0 || bar.close <= 0;
}

// The distance is in seconds and also works between a day date and a minute date, the day counting
// as its midnight.
int64_t BarDateDistance(uint32_t a, uint32_t b) {
    const int64_t d = ToSeconds(a) - ToSeconds(b);
    return d < 0 ? -d : d;
}

// An exact date wins at once; otherwise the nearest bar is taken, and of two equally near ones the
// later in the list. With bars on the 2nd and the 4th, the 3rd finds the 4th. The list need not be
// sorted, and an empty one gives -1.
int FindBarByDate(const std::vector<StockDay>& bars, uint32_t date) {
    int best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].date == date) return int(i);
        const int64_t d = BarDateDistance(bars[i].date, date);
        if (best < 0 || d <= bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// The multi-day period is tested first because it has a fixed name here; an id outside 1 to 10 or
// a failed lookup falls back to the name of the day period.
std::string GetPeriodName(int period) {
    if (period == kPeriodMulti) return "多日线";
    std::string name;
    if (period < 1 || period > 10 || !GetPeriodTypeInfo(period, nullptr, nullptr, &name))
        return "日线";
    return name;
}

// The user kind is passed on for the multi-day period alone and is 0 for the others.
std::optional<PeriodEntry> LookupPeriod(int period) {
    int multiplier = 1;
    unsigned short kind = 0;
    int userKind = 0;
    if (!GetPeriodTypeInfo(period, &multiplier, &kind, nullptr, &userKind)) return std::nullopt;
    PeriodEntry e;
    e.multiplier = int16_t(multiplier);
    e.baseKind = kind;
    e.multiKind = period == kPeriodMulti ? userKind : 0;
    return e;
}

std::vector<StoredStockDay> ToStoredBars(const std::vector<StockDay>& bars) {
    std::vector<StoredStockDay> stored(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const StockDay& b = bars[i];
        stored[i] = StoredStockDay{b.date,   b.open,   b.high,    b.low, b.close,
                                   b.amount, b.volume, b.price28, b.flags, 0};
    }
    return stored;
}

// A multiplier of 1 or less means the base bars already are the period's bars, so they come back
// as they are.
std::vector<StockDay> JoinPeriodBars(const std::vector<StockDay>& base,
                                     const HistoryRequestBody& body) {
    if (body.multiplier <= 1 || base.empty()) return base;
    const std::vector<StoredStockDay> stored = ToStoredBars(base);
    // The request body as the period extraction reads it.
    char request[20] = {};
    // These offsets match the body that BuildHistoryPacket writes from byte 20: multiplier at 0,
    // base kind at 10, code at 12. The fields between them stay zero. The code has to fit the
    // eight bytes that are left.
    std::memcpy(request, &body.multiplier, 2);
    std::memcpy(request + 10, &body.baseKind, 2);
    std::memcpy(request + 12, &body.code, sizeof(CodeInfo));
    const std::vector<StoredStockDay> joined =
        ExtractPeriodBars(stored.data(), int(stored.size()), request, sizeof request,
                          GetServerOptionWord(), GetMarketTypeInfo(body.code.marketType));
    std::vector<StockDay> out;
    out.reserve(joined.size());
    for (const StoredStockDay& s : joined) out.push_back(ToStockDay(s));
    return out;
}

bool IsMinutePeriod(int period) { return period >= kPeriod1Min && period <= kPeriod60Min; }

// Counts base bars, not bars of the period: 200 bars at multiplier 12 ask for 2400. Fewer than 30
// bars are taken as 80, and a product that would not fit 16 bits, such as 3000 times 12, becomes
// 32000.
int16_t HistoryRequestCount(int bars, int multiplier) {
    if (bars < 30) bars = 80;
    const int64_t count = int64_t(bars) * std::max(multiplier, 1);
    return count > 32767 ? kMaxRequestCount : int16_t(count);
}

// Asks for 100 bars of the period or half of what was already received, whichever is more, so the
// steps grow with the history. For 60 minutes the floor is 1200; with 4000 received the result is
// 2000.
int ExtraHistoryCount(int period, int received, int multiDays) {
    int m = 1;
    switch (period) {
    case kPeriod15Min: m = 3; break;
    case kPeriod30Min: m = 6; break;
    case kPeriod60Min: m = 12; break;
    case kPeriod180Min: m = 36; break;
    case kPeriodWeek: m = 5; break;
    case kPeriodMonth: m = 30; break;
    case kPeriodMulti: m = multiDays < 1 ? 10 : multiDays; break;
    default: break;
    }
    const int64_t count = std::max<int64_t>(100 * int64_t(m), received / 2);
    return count > 32767 ? kMaxRequestCount : int(count);
}

// The code is written twice, at byte 8 for the head and at byte 32 for the body, because the bar
// file functions pass the body on separately. Bytes not set here stay zero.
std::vector<uint8_t> BuildHistoryPacket(const HistoryRequestBody& body, uint8_t sequence,
                                        uint32_t requester) {
    std::vector<uint8_t> p(kHistoryRequestSize, 0);
    Store<uint16_t>(&p[0], kHistoryRequestType);
    p[2] = sequence;
    Store<uint32_t>(&p[4], requester);
    std::memcpy(&p[8], &body.code, sizeof(CodeInfo));
    Store<uint16_t>(&p[16], 3);
    Store<int16_t>(&p[20], body.multiplier);
    Store<int16_t>(&p[22], body.held);
    Store<int32_t>(&p[24], body.received);
    Store<int16_t>(&p[28], body.count);
    Store<uint16_t>(&p[30], body.baseKind);
    std::memcpy(&p[32], &body.code, sizeof(CodeInfo));
    return p;
}

// Gives nothing for null data, a short head or an unknown type; a valid head with no bars is still
// an answer, with an empty list.
std::optional<HistoryAnswer> DecodeHistoryAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kHistoryHeadSize) return std::nullopt;
    HistoryAnswer a;
    a.type = Load<uint16_t>(data);
    if (a.type != kHistoryAnswerType && a.type != kHistoryRequestType &&
        a.type != kHistoryTotalAnswerType)
        return std::nullopt;
    std::memcpy(&a.code, data + 8, sizeof(CodeInfo));
    size_t first = kHistoryHeadSize;
    if (a.type == kHistoryTotalAnswerType) {
        // Without this check the total would be read past the end, and the subtraction for the
        // present bars could wrap around.
        if (length < kHistoryHeadSize + 4) return std::nullopt;
        a.total = Load<int32_t>(data + 20);
        first += 4;
    }
    const int32_t stated = Load<int32_t>(data + 16);
    const size_t present = (length - first) / kWireBarSize;
    // The stated count is limited to the whole records that arrived: 100 stated with bytes for 60
    // gives 60. A trailing partial record is ignored, and a negative count means none.
    const size_t count = stated <= 0 ? 0 : std::min(size_t(stated), present);
    a.bars.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + first + i * kWireBarSize;
        StockDay& b = a.bars[i];
        b.date = Load<uint32_t>(r);
        b.open = Load<int32_t>(r + 4);
        b.high = Load<int32_t>(r + 8);
        b.low = Load<int32_t>(r + 12);
        b.close = Load<int32_t>(r + 16);
        b.amount = Load<int32_t>(r + 20);
        b.volume = Load<uint32_t>(r + 24);
        b.price28 = Load<int32_t>(r + 28);
    }
    return a;
}

// Changes the bars in place. Local bars only get their flag and keep their dates and volumes, so
// the market corrections below apply to received bars alone.
void PrepareReceivedBars(std::vector<StockDay>* bars, uint16_t market, bool local, int period,
                         int tradeDate) {
    for (StockDay& b : *bars) {
        if (local) {
            b.flags |= kBarFromLocalStore;
            continue;
        }
        if ((market & 0xFF00) == kMarketNoVolume || (market & 0xF000) == kMarketClassForex)
            b.volume = 0;
        if (!IsMinutePeriod(period) || (market & 0xFF00) != kMarketNight || IsDayForm(b.date))
            continue;
        DateParts p = Split(b.date);
        const int yearDigits = int(b.date / kMinuteYearUnit);
        // Minutes since midnight, so bars after 20:00 move and 20:00 itself does not.
        if (p.hour * 60 + p.minute > 1200) {
            // An evening bar belongs to the session that opened that evening: the day before.
            std::tm t{};
            t.tm_year = tradeDate / 10000 - 1900;
            t.tm_mon = p.month - 1;
            t.tm_mday = p.day - 1;
            t.tm_hour = 12;
            // Called for its side effect: it normalizes the fields in t. Day 0 of March becomes
            // the last day of February, and the trade date's year decides whether that is the 28th
            // or the 29th.
            timegm(&t);
            p.month = t.tm_mon + 1;
            p.day = t.tm_mday;
        } else if (p.hour == 13 && p.minute == 30) {
            // The minute stays 30, so the bar at 13:30 is stored as 11:30.
            p.hour = 11;
        }
        b.date = uint32_t(yearDigits) * kMinuteYearUnit + uint32_t(p.month) * 1000000u +
                 uint32_t(p.day) * 10000u + uint32_t(p.hour) * 100u + uint32_t(p.minute);
    }
}

// Replaces the stretch of held bars that the received ones span, then sorts and removes empty,
// invalid and duplicate bars. The received bars should run from oldest to newest, since their
// first and last dates are taken as the span. False means that nothing usable came out.
bool MergeBars(std::vector<StockDay>* raw, const std::vector<StockDay>& received,
               MergeRule rule) {
    if (!raw || received.empty()) return false;
    auto usable = [rule](const StockDay& b) {
        return !IsEmptyBar(b) &&
               (rule == MergeRule::Minute ? IsValidMinuteDate(b.date) : IsValidBarDate(b.date));
    };
    if (raw->empty()) {
        std::vector<StockDay> first;
        std::copy_if(received.begin(), received.end(), std::back_inserter(first), usable);
        if (rule == MergeRule::Day) {
            // The first day answer stays in the order the server sent it.
            if (first.empty()) return false;
            *raw = std::move(first);
            return true;
        }
        *raw = std::move(first);
    }
    const uint32_t from = received.front().date;
    const uint32_t to = received.back().date;
    std::vector<StockDay> list;
    list.reserve(raw->size() + received.size());
    // Held bars inside the span go even when the answer has no bar for their date: held days 1 to
    // 5 with received days 3 and 5 leave 1, 2, 3 and 5.
    for (const StockDay& b : *raw)
        if (b.date < from || b.date > to) list.push_back(b);
    const auto at = std::find_if(list.begin(), list.end(),
                                 [from](const StockDay& b) { return b.date > from; });
    list.insert(at, received.begin(), received.end());
    // The sort has to be stable, because the duplicate rule below depends on which of two equal
    // dates came first in the list.
    std::stable_sort(list.begin(), list.end(),
                     [](const StockDay& a, const StockDay& b) { return a.date < b.date; });

    std::vector<StockDay> result;
    result.reserve(list.size());
    for (const StockDay& b : list) {
        if (!IsEmptyBar(b) && IsValidBarDate(b.date)) {
            if (!result.empty() && result.back().date == b.date) {
                // For equal dates the first bar stays, except under the minute rule, where a later
                // one replaces it unless that later bar came from the local store.
                if (rule == MergeRule::Minute && !(b.flags & kBarFromLocalStore))
                    result.back() = b;
                continue;
            }
            result.push_back(b);
        }
    }
    if (result.empty()) return false;
    *raw = std::move(result);
    return true;
}

// The joined minute periods take a local answer only if their multiplier is a standard period;
// other periods take it regardless.
bool TakesLocalAnswer(int period, int multiplier) {
    const bool joined = period == kPeriod15Min || period == kPeriod30Min || period == kPeriod60Min;
    return !joined || IsStandardPeriod(multiplier);
}

// The sequence and requester lie in the head, which is not passed on, so zeros serve for both.
bool SaveBarsToBarFile(const HistoryRequestBody& body, const std::vector<StockDay>& bars) {
    // The file is named by the request's body: the packet's bytes after its head.
    const std::vector<uint8_t> packet = BuildHistoryPacket(body, 0, 0);
    const std::vector<StoredStockDay> stored = ToStoredBars(bars);
    return SaveAfterCloseData(reinterpret_cast<const char*>(packet.data()) + kHistoryHeadSize,
                              kHistoryBodySize, stored.data(), int(stored.size()),
                              GetServerOptionWord());
}

// Rebuilds the packet as SaveBarsToBarFile does, so equal body fields give the same bytes on both
// sides. A null disk gives an empty list.
std::vector<StockDay> ReadBarsFromBarFile(CQXDisk* disk, const HistoryRequestBody& body) {
    std::vector<StockDay> bars;
    if (!disk) return bars;
    const std::vector<uint8_t> packet = BuildHistoryPacket(body, 0, 0);
    const char* bytes = reinterpret_cast<const char*>(packet.data());
    const std::vector<StoredStockDay> stored =
        disk->ReadBarFile(bytes, packet.size(), bytes + kHistoryHeadSize,
                          packet.size() - kHistoryHeadSize, 1, 0);
    bars.reserve(stored.size());
    for (const StoredStockDay& s : stored) {
        StockDay bar = ToStockDay(s);
        // Lets MergeBars tell these bars from received ones, so that under the minute rule they do
        // not replace a bar already kept for their date.
        bar.flags |= kBarFromLocalStore;
        bars.push_back(bar);
    }
    return bars;
}
