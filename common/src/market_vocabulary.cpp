/*
 * Translates period numbers, trade changes, market types, prices and column ids into the names,
 * tick sizes and indexes used for them. The mappings are fixed tables and switches, except for
 * period entry 9, which is read from the application profile on each call. The one shared value is
 * the server option word, an atomic that threads can set and read without a lock. IsStandardPeriod
 * depends on it and answers false until a word with the right bit is set.
 */
#include "common/market_vocabulary.h"

#include <base/app_profile.h>
#include <base/text.h>

#include <atomic>

#include "common/app_directory.h"
#include "common/code_info.h"

namespace {

std::atomic<uint16_t> g_serverOptionWord{0};

// A period lasts `multiplier` units of `type`: five minutes times 12 is the 60 minute line.
struct PeriodEntry {
    unsigned short type;
    int multiplier;
    const char* name;
};

// Entries 1 to 10; entry 9 comes from the profile.
const PeriodEntry kPeriods[] = {
    {kPeriodMinute, 1, "1分钟"},
    {kPeriodFiveMinute, 1, "5分钟"},
    {kPeriodFiveMinute, 3, "15分钟"},
    {kPeriodFiveMinute, 6, "30分钟"},
    {kPeriodFiveMinute, 12, "60分钟"},
    {kPeriodDay, 1, "日线"},
    {kPeriodDay, 7, "周线"},
    {kPeriodDay, 30, "月线"},
    {0, 0, nullptr},
    {kPeriodFiveMinute, 36, "180分"},
};

}  // namespace

// Each output pointer may be null. On a bad entry only `multiplier` is written, as 1; `userKind`
// is written only for entry 9.
bool GetPeriodTypeInfo(int entry, int* multiplier, unsigned short* periodType, std::string* name,
                       int* userKind) {
    if (multiplier != nullptr) *multiplier = 1;
    if (entry < 1 || entry > 10) return false;
    unsigned short type;
    int mult;
    std::string text;
    if (entry == 9) {
        // Without an application object the defaults apply.
        const base::AppProfile* profile = GetApplicationProfile();
        auto read = [profile](const char* key, int def) {
            // The section has the same name as the key that holds the number of days.
            return profile != nullptr ? profile->GetProfileInt("多日线天数", key, def) : def;
        };
        const int kind = read("多周期类型", 0);
        // Kind 2 counts seconds and 1 counts minutes; other values, including the default 0, count
        // days.
        if (kind == 2) {
            type = kPeriodSecond;
            mult = read("多秒钟", 3);
            text = base::Format("%d秒钟线", mult);
        } else if (kind == 1) {
            type = kPeriodMinute;
            mult = read("多分钟", 3);
            text = base::Format("%d分钟线", mult);
        } else {
            type = kPeriodDay;
            mult = read("多日线天数", 10);
            text = base::Format("%d日线", mult);
        }
        if (userKind != nullptr) *userKind = kind;
    } else {
        // Entries start at 1, the array at 0. Entry 9 must not get here, because its null name
        // cannot be assigned to a string.
        const PeriodEntry& e = kPeriods[entry - 1];
        type = e.type;
        mult = e.multiplier;
        text = e.name;
    }
    if (periodType != nullptr) *periodType = type;
    if (multiplier != nullptr) *multiplier = mult;
    if (name != nullptr) *name = std::move(text);
    return true;
}

void SetServerOptionWord(uint16_t word) { g_serverOptionWord.store(word); }

uint16_t GetServerOptionWord() { return g_serverOptionWord.load(); }

// Without bit 0x4000 in the server's word no multiplier counts as standard, whatever its value.
bool IsStandardPeriod(int multiplier) {
    if ((GetServerOptionWord() & 0x4000) == 0) return false;
    switch (multiplier) {
        case 1:
        case 3:
        case 6:
        case 7:
        case 12:
        case 24:
        case 30:
        case 90:
        case 360:
            return true;
        default:
            return false;
    }
}

std::string GetOpenCloseText(int volume, int change, bool buyerInitiated) {
    // In 64 bits the sum below cannot overflow.
    const int64_t v = volume;
    const int64_t d = change;
    // The order decides ties: 0 and 0 gives 双平, not 双开. For volume 10, a change of -10 gives 双平,
    // 10 gives 双开, and 4 gives 多开 or 空开 by the side that started the trade.
    if (v + d == 0) return "双平";
    if (v == d) return "双开";
    if (d == 0) return buyerInitiated ? "空换" : "多换";
    if (d < 0) return buyerInitiated ? "空平" : "多平";
    return buyerInitiated ? "多开" : "空开";
}

std::string GetProductKindName(uint16_t marketType) {
    // As a signed 16-bit number 0x8000 is negative and would miss its case, hence the cast.
    switch (static_cast<uint16_t>(GetMarketCategory(marketType))) {
        case 0x4000:
        case 0x5000:
        case 0x6000:
            return "合约";
        case 0x8000:
            return "货币";
        default:
            return "股票";
    }
}

float GetPriceTick(float price, uint16_t marketType) {
    if (GetMarketSubType(marketType) == 3) return 0.05f;
    static const struct {
        float upTo;
        float step;
    } kSteps[] = {
        {0.25f, 0.001f}, {0.5f, 0.005f},  {2.0f, 0.01f},  {5.0f, 0.025f},  {30.0f, 0.05f},
        {50.0f, 0.1f},   {100.0f, 0.25f}, {200.0f, 0.5f}, {1000.0f, 1.0f}, {9995.0f, 2.5f},
    };
    // The limits rise and include their own value, so the first hit is the right band: 5.0 gives
    // 0.025, 5.01 gives 0.05.
    for (const auto& s : kSteps) {
        if (price <= s.upTo) return s.step;
    }
    return 0.001f;
}

// Several columns can share one index, and -1 means the column has none. The two runs at the end
// map in order: 10104 to 10111 give 8 to 15, 10114 to 10121 give 18 to 25.
int GetQuoteFieldIndex(int columnId) {
    switch (columnId) {
        case 10048:
            return 0;
        case 10053:
            return 1;
        case 10054:
            return 2;
        case 10049:
            return 3;
        case 10051:
            return 4;
        case 10067:
            return 5;
        case 10055:
        case 10061:
        case 10102:
            return 6;
        case 10062:
        case 10103:
            return 7;
        case 10056:
        case 10063:
        case 10112:
            return 16;
        case 10064:
        case 10113:
            return 17;
        case 10126:
        case 10127:
            return 27;
        default:
            break;
    }
    if (columnId >= 10104 && columnId <= 10111) return 8 + (columnId - 10104);
    if (columnId >= 10114 && columnId <= 10121) return 18 + (columnId - 10114);
    return -1;
}
