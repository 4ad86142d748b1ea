// Display names and small services of the display settings.
#include "chart/display_names.h"

#include <ctime>

#include "base/text.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "chart/text_format.h"
#include "chart/window_styles.h"
#include "common/broker_table.h"
#include "common/finance_data.h"
#include "common/stock_manager.h"

namespace {
// Null until SetDiskStoreReleaser is called; FreeSharedDataStores then leaves that step out.
DiskStoreReleaser gDiskStoreReleaser = nullptr;
}  // namespace

// Replaces any earlier releaser. Passing null switches the step off again.
void SetDiskStoreReleaser(DiskStoreReleaser releaser) { gDiskStoreReleaser = releaser; }

// Searches the market types of one bourse for the first whose sub type index equals the given
// index and returns its trimmed name. Without a settings host, a known bourse or a match the
// result is empty.
std::string GetSubMarketName(uint16_t bourseWord, int index) {
    if (!GetSettingsHost()) return std::string();
    const CQXBourseInfo* bourse = GetMarketBourseInfo(bourseWord);
    if (!bourse) return std::string();
    for (int i = 0; i < kMaxMarketTypes; ++i) {
        const MarketTypeInfo& type = bourse->image.types[i];
        // A slot counts as unused only if it has no stocks and a zero type; type 0 with stocks is
        // still compared.
        if (type.stockCount <= 0 && type.marketType == 0) continue;
        if (GetMarketSubTypeIndex(type.marketType) != index) continue;
        const char* name = bourse->image.typeNames[i];
        // strnlen stops at the field size, so a name that fills the whole field without a
        // terminator is not read past its end.
        return base::TrimText(std::string(name, strnlen(name, sizeof bourse->image.typeNames[i])));
    }
    return std::string();
}

// Words 0x1140 to 0x114F are answered from the fixed names alone: 0x1145 gives an empty string and
// never reaches the bourse lookup. Other words are split into market and sub type for
// GetSubMarketName.
std::string GetMarketBlockName(uint16_t word) {
    if ((word & 0xFFF0) == 0x1140) {
        switch (word) {
            case 0x1140: return "所有指数";
            case 0x1141: return "所有A股";
            case 0x1142: return "所有B股";
            case 0x1143: return "所有债券";
            case 0x1144: return "所有基金";
            case 0x114A: return "所有权证";
            default: return std::string();
        }
    }
    return GetSubMarketName(static_cast<uint16_t>(GetMarketType(word)),
                            GetMarketSubTypeIndex(word));
}

// Cuts the code to its first six characters, then lets GetContractDisplayName change that copy in
// place. A null stock gives an empty string.
std::string GetStockDisplayCode(const StockUserInfo* stock) {
    if (!stock) return std::string();
    std::string code = stock->GetCode().substr(0, 6);
    GetContractDisplayName(&code);
    return code;
}

int CPublicData::GetMarketOfCommand(int command) const { return GetMarketOfCommandId(command); }

int CPublicData::GetCommandOfMarket(uint16_t bourse, uint16_t subMarket) const {
    return GetCommandIdOfMarket(bourse, subMarket);
}

// Fills the cache on first use and returns the count from GetBlockNameList; later calls return the
// cached size. If the cache stays empty, the next call asks for the list again.
int CPublicData::GetBlockNameCount() {
    if (!blockNameCache) blockNameCache = std::make_unique<std::vector<std::string>>();
    if (blockNameCache->empty())
        return GetBlockNameList(kBlockListSystem, blockNameCache.get(), nullptr, "");
    return static_cast<int>(blockNameCache->size());
}

// Only reads the cache, so GetBlockNameCount has to run first. Before that, or with a position out
// of range, the result is empty.
std::string CPublicData::GetBlockNameAt(int position) const {
    if (!blockNameCache || position < 0 ||
        static_cast<size_t>(position) >= blockNameCache->size())
        return std::string();
    return (*blockNameCache)[position];
}

// Splits the value at semicolons and appends the numbers without clearing the vector: "5;10" adds
// 5 and 10. A part that doesn't start with a number is added as 0. The result is 1 whenever the
// key was read, even if numbers is null.
int CPublicData::ReadIniNumberList(std::string_view section, std::string_view key,
                                   std::vector<int>* numbers) const {
    std::string value;
    if (!ReadIniString(section, key, &value, "", "")) return 0;
    for (const std::string& part : base::Tokenize(value, ";"))
        if (numbers) numbers->push_back(std::atoi(part.c_str()));
    return 1;
}

// ORs together the request bits of all given columns. Columns 10051 and 10052 together give fields
// 0x4000010 and extra 0x2. Old contents of masks are discarded, unknown columns add nothing, and
// the result is false if no bit was set.
bool GetFieldRequestMasks(FieldRequestMasks* masks, std::initializer_list<int> columns) {
    if (!masks) return false;
    *masks = FieldRequestMasks();
    for (int column : columns) {
        // A zero ends the list; columns after it are ignored.
        if (column == 0) break;
        uint32_t first = 0, second = 0;
        switch (column) {
            case 10048: first = 0x1; break;
            case 10049: case 10050: case 10057: case 10124: first = 0x8; break;
            case 10051: first = 0x4000010; break;
            case 10052: first = 0x4000000; second = 0x2; break;
            case 10053: first = 0x2; break;
            case 10054: first = 0x4; break;
            case 10055: case 10061: case 10102: first = 0x40; break;
            case 10056: case 10063: case 10112: first = 0x10000; break;
            case 10060: case 10122: first = 0x10; break;
            case 10062: case 10103: first = 0x4000080; break;
            case 10064: case 10113: first = 0x4020000; break;
            case 10065: first = 0x4000000; second = 0x8; break;
            case 10066: first = 0x4000000; second = 0x4; break;
            case 10067: first = 0x20; break;
            case 10069: first = 0x30; break;
            case 10070: first = 0x6; break;
            case 10071: first = 0x2AAAA80; break;
            // This is exactly the union of the masks of 10062, 10064, 10105, 10107, 10109, 10111,
            // 10115, 10117, 10119 and 10121; 10071 is the same without the shared bit 0x4000000. A
            // change to one of those masks has to be made here too.
            case 10072: first = 0x6AAAA80; break;
            case 10104: first = 0x100; break;
            case 10105: first = 0x4000200; break;
            case 10106: first = 0x400; break;
            case 10107: first = 0x4000800; break;
            case 10108: first = 0x1000; break;
            case 10109: first = 0x4002000; break;
            case 10110: first = 0x4000; break;
            case 10111: first = 0x4008000; break;
            case 10114: first = 0x40000; break;
            case 10115: first = 0x4080000; break;
            case 10116: first = 0x100000; break;
            case 10117: first = 0x4200000; break;
            case 10118: first = 0x400000; break;
            case 10119: first = 0x4800000; break;
            case 10120: first = 0x1000000; break;
            case 10121: first = 0x6000000; break;
            default: break;
        }
        masks->fields |= first;
        masks->extra |= second;
    }
    return masks->fields != 0 || masks->extra != 0;
}

// Turns a decimal-packed local time into seconds since the epoch, or -1 if it isn't valid. The
// number of digits and the leading part select one of three layouts. Zero ends up with month 0 and
// gives -1.
int64_t DecodePackedTime(uint32_t packed) {
    const uint64_t value = packed;
    int digits = 1;
    for (uint64_t v = value; v >= 10; v /= 10) ++digits;
    int64_t year, month, day, hour = 0, minute = 0;
    // Nine or ten digits hold years since 1990, month, day, hour and minute: 3401021530 is
    // 2024-01-02 15:30.
    if (digits > 8) {
        year = static_cast<int64_t>(value / 100000000) + 1990;
        month = static_cast<int64_t>(value % 100000000 / 1000000);
        day = static_cast<int64_t>(value % 1000000 / 10000);
        hour = static_cast<int64_t>(value % 10000 / 100);
        minute = static_cast<int64_t>(value % 100);
    } else if (value / 10000 >= 1900) {
        // Eight digits as a full date, at midnight: 20240102 gives 2024, 1 and 2. This can't clash
        // with the layout below, whose largest valid month and day make only 1231, well under
        // 1900.
        year = static_cast<int64_t>(value / 10000);
        month = static_cast<int64_t>(value % 10000 / 100);
        day = static_cast<int64_t>(value % 100);
    } else {
        // Month, day, hour and minute without a year: 1021530 is January 2, 15:30, and the year
        // comes from today's local date.
        month = static_cast<int64_t>(value / 1000000);
        day = static_cast<int64_t>(value / 10000 % 100);
        hour = static_cast<int64_t>(value % 10000 / 100);
        minute = static_cast<int64_t>(value % 100);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    // Hour and minute need no lower check, as they come from an unsigned value.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59) return -1;
    std::tm t{};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = static_cast<int>(month - 1);
    t.tm_mday = static_cast<int>(day);
    t.tm_hour = static_cast<int>(hour);
    t.tm_min = static_cast<int>(minute);
    // Lets mktime decide whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&t);
    return seconds == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(seconds);
}

// Repeats three marks: 0 gives '~', 1 gives '`', 2 gives '^', and 3 starts again. A negative n
// that isn't a multiple of 3 has a negative remainder and gives '^'.
char GetCycleMarkChar(int n) {
    const int r = n % 3;
    return r == 0 ? '~' : r == 1 ? '`' : '^';
}

// Releases the shared stores in a fixed order; the disk store step runs only if a releaser was
// registered.
void FreeSharedDataStores() {
    FreeAllBourses();
    if (gDiskStoreReleaser) gDiskStoreReleaser();
    FreeFinanceDataMap(true);
    FreeExRightsMap(true);
    FreeBrokerTable(true);
}
