/*
 * Works out per-market display and trading rules: price units, decimals, hand sizes, index codes,
 * and the mapping between minute positions in the trading day and clock times. Most answers come
 * from the market's table entry first, and fixed rules by category, sub type or code prefix fill
 * in what it lacks. Functions that take a CodeInfo accept null and hand its market type on to the
 * functions for whole markets. Session times are minutes since midnight, and a session with -1 at
 * either end closes the list. Nothing is stored here.
 */
#include "common/market_rules.h"

#include <base/clock.h>
#include <base/text.h>

#include <cstring>

#include "common/stock_manager.h"
#include "le_bytes.h"

namespace {

// A text shorter than the prefix compares as different, because compare() cuts the count to what
// is there.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Loops must test this before they compute close - open, or the -1 would enter the sum.
bool IsEnd(const TradingSession& s) { return s.open == -1 || s.close == -1; }

// 0 means that the table gives no answer, and callers then go on to their own rules. A table value
// of 0 or less therefore counts as unset.
int EntryDecimals(uint16_t market) {
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    return entry != nullptr && entry->decimals > 0 ? entry->decimals : 0;
}

}  // namespace

// The result is at least 1, even for an unknown market, so GetRecordDecimals can divide by it.
int GetMarketPriceUnit(uint16_t market) {
    if (GetMarketBourseInfo(market) == nullptr) return 1;
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    // A unit below 1 would turn every price into nonsense.
    return entry == nullptr || entry->priceUnit <= 0 ? 1 : entry->priceUnit;
}

int GetStockPriceUnit(const CodeInfo* key) {
    return key == nullptr ? 1 : GetMarketPriceUnit(key->marketType);
}

// A positive table value wins over all the rules below. Within the stock category the test for 3
// decimals comes first, so a warrant market with sub type 4 gets 3, not 4.
int GetMarketDecimals(uint16_t market) {
    if (const int decimals = EntryDecimals(market)) return decimals;
    const int16_t sub = GetMarketSubType(market);
    switch (GetMarketCategory(market)) {
        case kCategoryStock:
            if (sub == 2 || IsWarrantMarket(market)) return 3;
            if (sub == 4 || sub == 8) return 4;
            return 2;
        case kCategoryFutures:
            return 0;
        case kCategoryFutures2:
            if (market == 0x5401) return 3;
            if (market == 0x5402 || market == 0x5403) return 4;
            if (market == 0x5900 || market == 0x5902) return 3;
            return 2;
        case kCategoryForex:
            return 4;
        case kCategoryHongKong:
            return 3;
        default:
            return 2;
    }
}

// Returns 3 on a match and -1 for no rule, so the caller can go on to the market's value. "500001"
// gives 3, "600000" gives -1.
int GetCodePrefixDecimals(const CodeInfo* key) {
    if (key == nullptr) return -1;
    const std::string code = key->GetCode();
    for (const char* prefix : {"13", "20", "18", "500", "58", "03"}) {
        if (StartsWith(code, prefix)) return 3;
    }
    return -1;
}

int GetRecordDecimals(const StockUserInfo* record) {
    if (record == nullptr) return 2;
    const CodeInfo& key = record->codeInfo;
    if (const int decimals = EntryDecimals(key.marketType)) return decimals;
    const int16_t category = GetMarketCategory(key.marketType);
    if (category == kCategoryForex) {
        // The previous close without its scale decides, so that about five significant digits are
        // shown. With a unit of 10000, 1523400 becomes 152 and gets 2 decimals; 15234 becomes 1
        // and gets 4. A close of 0 also ends at 4.
        const int v = record->prevClose / GetStockPriceUnit(&key);
        if (v >= 10000) return 0;
        if (v >= 1000) return 1;
        if (v >= 100) return 2;
        if (v >= 10) return 3;
        return 4;
    }
    if (category == kCategoryStock) {
        const int decimals = GetCodePrefixDecimals(&key);
        if (decimals != -1) return decimals;
    }
    return GetMarketDecimals(key.marketType);
}

// Follows the same order as GetRecordDecimals, but starts from the code alone. Forex needs a
// price, so the record is looked up; when there is none, the category's fixed 4 from
// GetMarketDecimals applies.
int GetStockDecimals(const CodeInfo* key) {
    if (key == nullptr) return 2;
    if (const int decimals = EntryDecimals(key->marketType)) return decimals;
    const int16_t category = GetMarketCategory(key->marketType);
    if (category == kCategoryForex) {
        if (const StockUserInfo* record = FindStock(key, false)) return GetRecordDecimals(record);
    }
    if (category == kCategoryStock) {
        const int decimals = GetCodePrefixDecimals(key);
        if (decimals != -1) return decimals;
    }
    return GetMarketDecimals(key->marketType);
}

int GetMarketHandSize(uint16_t market, int given) {
    // Only a positive value in signed 16-bit range overrides the rules below. 0 means not known,
    // and 40000 turns negative here and is also passed over.
    const int16_t value = static_cast<int16_t>(given);
    if (value > 0) return value;
    switch (GetMarketCategory(market)) {
        case kCategoryFutures:
        case kCategoryFutures2:
        case kCategoryGold:
        case kCategoryForex:
            return 1;
        case kCategoryStock:
            if (GetMarketSubType(market) == 3 || IsIndexMarket(market)) return 1;
            return 100;
        default:
            return IsIndexMarket(market) ? 1 : 100;
    }
}

// The two cases that return 1 come before GetMarketHandSize, so a positive `given` has no effect
// on them.
int GetStockHandSize(const CodeInfo* key, int given) {
    if (key == nullptr) return 1;
    const uint16_t market = key->marketType;
    if (GetMarketBourse(market) == kBourseShanghai && GetMarketLowNibble(market) == 10) return 1;
    if (GetMarketCategory(market) == kCategoryHongKong) return 1;
    return GetMarketHandSize(market, given);
}

int GetQuoteHandSize(const CodeInfo* key, const void* realTimeRecord, size_t size) {
    if (key == nullptr || realTimeRecord == nullptr) return GetStockHandSize(key, 0);
    const char* record = static_cast<const char*>(realTimeRecord);
    // A field that does not fit into `size` reads as 0, which makes GetMarketHandSize use its
    // category default. With a 60 byte record, offset 52 is read, but offset 104 gives 0.
    auto field = [&](size_t offset) { return offset + 4 <= size ? le::I32(record + offset) : 0; };
    const uint16_t market = key->marketType;
    int given = 0;
    switch (GetMarketCategory(market)) {
        case kCategoryStock:
            if (GetMarketBourse(market) == kBourseShanghai && GetMarketLowNibble(market) == 10) {
                return 1;
            }
            // The position of the hand size depends on the record's layout: index markets have it
            // at another offset than other stocks.
            given = field(IsIndexMarket(market) ? 76 : 104);
            break;
        case kCategoryHongKong:
        case kCategoryForex:
            // A positive value is returned as it is, so this keeps Hong Kong at 1, as in
            // GetStockHandSize, instead of the default of 100.
            given = 1;
            break;
        case kCategoryFutures:
        case kCategoryFutures2:
            given = field(52);
            break;
        default:
            break;
    }
    return GetMarketHandSize(market, given);
}

int GetGoldContractUnit(const CodeInfo* key) {
    if (key == nullptr || GetMarketBourse(key->marketType) != kBourseGoldExchange) return 1;
    struct Row {
        const char* prefix;
        int unit;
    };
    // The first matching prefix wins, so a longer prefix must stand before a shorter one with
    // another unit. "AG9999" gives 15 only because its row comes before "AG999" with 1000.
    static const Row kRows[] = {
        {"AU100", 100},   {"AU9999", 100}, {"AU50", 50},     {"AG9999", 15},   {"AGTD", 1000},
        {"AU9995", 1000}, {"AUTD", 1000},  {"AUTN1", 1000},  {"AUTN2", 1000},  {"PT9995", 1000},
        {"AUT5", 1000},   {"AG999", 1000}, {"AUTN12", 1000}, {"AUTN06", 1000}, {"PGC30G", 1000},
    };
    const std::string code = key->GetCode();
    for (const Row& row : kRows) {
        if (StartsWith(code, row.prefix)) return row.unit;
    }
    return 1;
}

// Compares the first six characters without trailing blanks, so the padded "2A01  " finds "2A01"
// and gives 27. Returns -1 for other codes.
int IndexCodeToType(const std::string& code) {
    const std::string text = base::TrimRightText(code.substr(0, 6));
    struct Row {
        const char* code;
        int type;
    };
    static const Row kRows[] = {{"1A0001", 18}, {"1A0002", 19}, {"1A0003", 20}, {"2C01", 25},
                                {"2A01", 27},   {"2A02", 28},   {"2A03", 29}};
    for (const Row& row : kRows) {
        if (base::EqualsNoCase(text, row.code)) return row.type;
    }
    return -1;
}

// 96 stands for a key that is null or no index, 40 for an index without a type of its own.
int GetStockIndexType(const CodeInfo* key) {
    if (key == nullptr || !IsIndexMarket(key->marketType)) return 96;
    const int type = IndexCodeToType(key->GetCode());
    return type == -1 ? 40 : type;
}

// Not a strict inverse of IndexCodeToType: 17, 18 and 21 all lead to "1A0001", which maps back to
// 18. Codes of four characters are padded with blanks to six. An empty code with market -1 means
// an unknown type.
IndexCode IndexTypeToCode(int type) {
    switch (type) {
        case 16:
            return {"1B0007", kBourseShanghai};
        case 17:
        case 18:
        case 21:
        case 22:
        case 23:
        case 34:
            return {"1A0001", kBourseShanghai};
        case 19:
            return {"1A0002", kBourseShanghai};
        case 20:
            return {"1A0003", kBourseShanghai};
        case 24:
            return {"1B0001", kBourseShanghai};
        case 25:
            return {"2C01  ", kBourseShenzhen};
        case 26:
        case 27:
        case 30:
        case 31:
        case 32:
        case 33:
            return {"2A01  ", kBourseShenzhen};
        case 28:
            return {"2A02  ", kBourseShenzhen};
        case 29:
            return {"2A03  ", kBourseShenzhen};
        default:
            return {std::string(), -1};
    }
}

StockUserInfo* FindIndexStock(int type) {
    const IndexCode index = IndexTypeToCode(type);
    // Must come before the lookup, because the market of -1 would become 65535 in the cast.
    if (index.code.empty()) return nullptr;
    return FindStockByCode(index.code.c_str(), static_cast<uint16_t>(index.market), kFindByCode,
                           true);
}

// The result points into the market's table entry, so the caller must not free it. Null when there
// is no entry.
const TradingSession* GetTradingSessions(uint16_t market) {
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    return entry != nullptr ? entry->sessions : nullptr;
}

int GetTrendPointCount(uint16_t market) {
    if (market == 0 || GetMarketBourseInfo(market) == nullptr) return 0;
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    // Both ends of the day count: 240 minutes have 241 points.
    return entry != nullptr ? entry->totalMinutes + 1 : 0;
}

int GetElapsedMinutes(uint16_t market) {
    if (GetMarketBourseInfo(market) == nullptr) return 0;
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    return entry != nullptr ? entry->elapsedMinutes : 0;
}

// Takes each session's length off the index until the rest fits. With sessions 570-690 and
// 780-900, index 130 leaves 10 and gives 790. Index 120 already gives 780, the next open. An index
// past the end gives the last close, and `flag` is only cleared.
int SessionMinuteToTime(int minuteIndex, int* flag, const MarketTypeInfo* entry) {
    if (flag != nullptr) *flag = 0;
    if (entry == nullptr) return 0;
    int t = minuteIndex;
    int lastClose = 0;
    for (const TradingSession& s : entry->sessions) {
        if (IsEnd(s)) break;
        const int length = s.close - s.open;
        lastClose = s.close;
        if (t < length) return s.open + t;
        t -= length;
    }
    return lastClose;
}

// Uses the first two sessions only. Unlike in SessionMinuteToTime, the first close still belongs
// to the first session: with 570-690 and 780-900, index 120 gives 690 and 121 gives 781.
int MinuteIndexToTime(uint16_t market, int minuteIndex, int* flag) {
    if (GetMarketBourseInfo(market) == nullptr) return 0;
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    if (entry == nullptr) return 0;
    const TradingSession& first = entry->sessions[0];
    const TradingSession& second = entry->sessions[1];
    int t = first.open + minuteIndex;
    if (t > first.close) {
        if (IsEnd(second)) {
            t = first.close;  // no second session to continue in
        } else {
            t = t - first.close + second.open;
            if (t > second.close) t = second.close;
        }
        // `flag` is written only when the index runs past a first session that closes at midnight,
        // so the caller must set it beforehand.
        if (first.close == 1440 && flag != nullptr) *flag = 1;
    }
    return t;
}

// Returns 1 and writes `out` on success. Returns 0 and leaves `out` alone when the market is
// unknown or the index lies past the day's end.
int MinuteToTimeValue(int64_t* out, uint16_t market, int minuteIndex, bool snap) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    const MarketTypeInfo* entry = GetMarketTypeInfo(market);
    if (out == nullptr || bourse == nullptr || entry == nullptr) return 0;
    int index = minuteIndex;
    // With 240 minutes in total, 231 and above become 240, while 230 stays.
    if (snap && index > entry->totalMinutes - 10) index = entry->totalMinutes;

    const int date = bourse->image.tradeDate;
    auto make = [&](int minutes) {
        *out = MakeSafeTime(date / 10000, date / 100 % 100, date % 100, minutes / 60, minutes % 60,
                            0, -1);
        return 1;
    };
    int acc = 0;
    const TradingSession* last = nullptr;
    for (int i = 0; i < 11; ++i) {
        const TradingSession& s = entry->sessions[i];
        if (IsEnd(s)) break;
        const int length = s.close - s.open;
        // `acc` holds the minutes of the sessions before this one. An index on a boundary belongs
        // to the next open, so 120 gives 780 with sessions 570-690 and 780-900.
        if ((i == 0 && index == 0) || index < acc + length) return make(index - acc + s.open);
        acc += length;
        last = &s;
    }
    // The end of the day is the close of the last session.
    if (last != nullptr && index == acc) return make(last->close);
    return 0;
}

// The reverse direction: with sessions 570-690 and 780-900, 1310 is minute 790 and gives 120 + 10
// = 130. Both ends of a session count, so 1130 and 1300 both give 120. A time outside the sessions
// gives 0, the same as the first open.
int TimeToMinuteIndex(uint16_t market, int hhmm) {
    const TradingSession* sessions = GetTradingSessions(market);
    if (sessions == nullptr) return 0;
    const int t = hhmm % 2459;
    const int m = (t / 100) * 60 + t % 100;
    int acc = 0;
    for (int i = 0; i < 11; ++i) {
        const TradingSession& s = sessions[i];
        if (IsEnd(s)) break;
        if (s.open <= m && m <= s.close) return acc + m - s.open;
        acc += s.close - s.open;
    }
    return 0;
}

// Replaces a day or month out of range by 1 and a year out of range by the current one. Hour 24,
// which a session close of 1440 produces, becomes hour 0 of the same date. The result is 0 when no
// time can be made.
int64_t MakeSafeTime(int year, int month, int day, int hour, int minute, int second,
                     int /*daylight*/) {
    if (day < 1 || day > 31) day = 1;
    if (month < 1 || month > 12) month = 1;
    if (year < 1970 || year > 2038) year = base::LocalTimeNow().year;
    if (hour == 24) hour = 0;
    return base::MakeLocalTime(year, month, day, hour, minute, second).value_or(0);
}
