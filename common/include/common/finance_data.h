// The latest finance figures and the ex-rights events of every instrument, kept process-wide by
// code text and filled from Setting\curfinance.fin and Setting\default.PWR, and the ex-rights
// adjustment of daily and minute bars.
//
// Ex-rights events are held by shared ownership: a chart that took an instrument's events keeps
// them valid until it looks the instrument up again, even when a load or an import replaced the
// map meanwhile. The map's own contents and the file layouts are as the files give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/formula_cell.h"

class ChainArray;
struct ChainNode;

// The invalid number of the finance and quote value functions.
inline constexpr double kInvalidNumber = -2147483648.0;

#pragma pack(push, 1)
// The finance figures of one instrument; value k belongs to report column 11151 + k for k = 0 to
// 8 and to column 11163 + k for k = 9 to 36.
struct HisFinanceData {
    int32_t flag;     // 1 for every record read
    char carried[8];  // taken from the file, not interpreted
    float values[37];
};

// One ex-rights event; only events with flag 1 adjust prices.
struct ChuQuanData {
    uint8_t flag;
    uint8_t reserved[3];
    int32_t date;       // yyyymmdd, local calendar date
    float factor;       // 1 + bonus ratio + rights ratio (1 when that is 0)
    float cashTerm;     // rights price x rights ratio - dividend
    float bonusRatio;   // bonus shares per share
    float rightsRatio;  // rights shares per share
    float rightsPrice;  // price per rights share
    float dividend;     // cash dividend per share
};
#pragma pack(pop)
static_assert(sizeof(HisFinanceData) == 160);
static_assert(sizeof(ChuQuanData) == 32);

using ExRightsEvent = std::shared_ptr<ChuQuanData>;
using ExRightsArray = std::vector<ExRightsEvent>;

// A bar of the local data store as the adjustment sees it. The stored form is 40 bytes with the
// chain in its last word; in memory the chain is a real pointer (the pool owns the chain).
struct StockDay {
    uint32_t date = 0;  // yyyymmdd, or for minute bars (year - 1990) x 100000000 + mmddhhmm
    int32_t open = 0;   // stored price units
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t amount = 0;          // byte 20
    uint32_t volume = 0;         // byte 24
    int32_t price28 = 0;         // price-like value at byte 28, adjusted forward like a price
    uint16_t flags = 0;          // 0x80 ex-rights day, 0x2000 information attached
    ChainNode* chain = nullptr;  // attached information; node GetNth(1) refers to the event
};
inline constexpr uint16_t kBarExRightsDay = 0x80;
inline constexpr uint16_t kBarInfoAttached = 0x2000;

// Adjustment modes.
inline constexpr int kExRightsForward = 0x20000;
inline constexpr int kExRightsBackward = 0x40000;

// A path equal (ignoring case) to the standard file saves the map there and returns 0. Any other
// path loads: an empty path the standard file; another path imports that file, and only when it
// gives at least one code are the map and the standard file (a copy of the import) replaced.
// Returns the number of codes loaded (0 for a failed import, which changes nothing).
int LoadCurrentFinanceFile(const std::string& path);
int LoadExRightsFile(const std::string& path);

std::string GetStandardFinancePath();   // Setting\curfinance.fin
std::string GetStandardExRightsPath();  // Setting\default.PWR

// The finance record of the key's code, or null (also without the map). Valid until the next
// load or free of the finance map.
const HisFinanceData* FindFinanceData(const CodeInfo* key, int unused = -1);
// Delete every value and empty the map; with deleteMap also the map itself. Return 0.
int FreeFinanceDataMap(bool deleteMap);
int FreeExRightsMap(bool deleteMap);
// Empties *out; 0 without key or map; else the code's events (an empty array is registered for a
// code that has none) and their number.
int GetExRightsData(const CodeInfo* key, ExRightsArray* out);
// The code's event array (made empty and registered when missing); null without key or map.
std::shared_ptr<ExRightsArray> FindExRightsData(const CodeInfo* key);

// Adjusts `count` bars in place by the events of the key's code; -1 without bars, key or mode,
// or without the event map; else count. Mode 1 means forward.
int AdjustBarsForExRights(StockDay* bars, int count, const CodeInfo* key, int mode);
// Adjusts one bar; with a chain pool also marks (or unmarks) the bar as an ex-rights day.
void AdjustBarForExRights(StockDay* bar, const ExRightsArray& events, int mode, int priceUnit,
                          ChainArray* chainPool);

// The value of a finance column (11151-11159, 11172-11199), or the invalid number.
FormulaValueCell GetFinanceValue(const HisFinanceData* record, int column);
// The share base: column 11155 ("B股") for sub-type 2, 0 for an index, else 11157 ("流通A股");
// a valid value times 100.
FormulaValueCell GetShareBase(const HisFinanceData* record, const CodeInfo* key);
