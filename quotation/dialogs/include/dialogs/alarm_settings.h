// The quote alarm's settings: the alarm instruments with their break prices and running
// high/low references, the kinds that are switched on, the eight thresholds, and the alarm
// records of the current run. Kept in Setting\HqAlarm.Dat (little-endian, written through a
// temporary file); the alarm records live only in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"

// One bit per alarm kind of the kind mask. The break-price kinds have none: they are always
// tested.
enum AlarmKindBit : uint32_t {
    kAlarmNewHigh = 0x1,          // "创新高预警"
    kAlarmNewLow = 0x2,           // "创新低预警"
    kAlarmHalted = 0x4,           // "停板预警"
    kAlarmRise = 0x8,             // "涨幅预警"
    kAlarmVolumeRatio = 0x10,     // "量比预警"
    kAlarmBigTradeMove = 0x20,    // "单笔升跌预警"
    kAlarmBigTradeLimit = 0x40,   // "大笔限值预警"
    kAlarmBigTradeShare = 0x80,   // "大笔份额预警"
    kAlarmOrderDifference = 0x100,  // "委差预警"
    kAlarmFall = 0x200,           // "跌幅预警"
    kAlarmOrderRatio = 0x400,     // "委比预警"
};
// Every kind but "停板预警".
inline constexpr uint32_t kDefaultAlarmKinds = 2043;

// The eight thresholds, in the order of the file and of the defaults.
struct AlarmThresholds {
    double rise = 5.0;             // percent
    double fall = 5.0;             // percent
    double volumeRatio = 5.0;
    double bigTradeMove = 0.1;
    double bigTradeLimit = 50.0;   // ten-thousands of currency
    double bigTradeShare = 0.1;    // percent of the day's volume
    double orderRatio = 50.0;      // percent
    double orderDifference = 500.0;  // lots
};

// One alarm instrument.
struct HqAlarmStockPriData {
    CodeInfo code;
    double upperBreak = 0;  // currency units: a price above it hits "冲破上破价预警"
    double lowerBreak = 0;  // a price below it hits "冲破下破价预警"
    int32_t highReference = 0;  // integer prices in the market's scale
    int32_t lowReference = 0;
    int32_t lastVolume = -1;  // the day's total volume of the last evaluated quote
    int32_t marker = -1;      // not stored (0 after loading)

    // A new alarm instrument: break prices 5 % around the previous close, both references at
    // the stored integer previous close (the evaluation's scale). False when the instrument is
    // not in the tables.
    bool Init(const CodeInfo& key);
};

// One alarm record (a hit).
struct HqAlarmData {
    CodeInfo code;
    int32_t time = 0;  // HHMM
    double price = 0;  // currency units
    int32_t lots = 0;  // of the last trade
    std::string reason;  // the reason texts joined by "|"

    bool IsSame(const HqAlarmData& other) const;
    // "hh:mm" with leading zeros.
    std::string GetTimeText() const;
};

// The alarm's running state, process-wide: 1 running, -1 stopped (the start of every run).
int GetAlarmRunningState();
void SetAlarmRunningState(int state);
// Whether a new alarm shows the alarm list window (1) or only blinks the status icon (0); the
// last integer of the alarm file.
int GetAlarmPopupOnTrigger();
void SetAlarmPopupOnTrigger(int flag);

// The program folder's "Setting\HqAlarm.Dat".
std::string GetAlarmFilePath();

class HqAlarmSetting {
  public:
    // The defaults, then the file at `path` (the program's alarm file when empty).
    explicit HqAlarmSetting(std::string path = {});
    // Saves to the same file.
    ~HqAlarmSetting();
    HqAlarmSetting(const HqAlarmSetting&) = delete;
    HqAlarmSetting& operator=(const HqAlarmSetting&) = delete;

    // 1 loaded, 0 not. A damaged or short file is deleted; what was read before the damage
    // stays.
    int LoadFile(const std::string& path);
    // The same from bytes in memory (1 whole, 0 damaged).
    int LoadBytes(std::string_view bytes);
    // False when the file cannot be written; the old file then stays as it was.
    bool SaveFile(const std::string& path) const;
    // Saves to the file the object was loaded from.
    bool Save() const { return SaveFile(path_); }
    std::string Bytes() const;
    const std::string& Path() const { return path_; }

    HqAlarmStockPriData* FindAlarmStock(const CodeInfo& code);
    // Keeps the record unless the same record is there already: 1 kept, 0 dropped.
    int AddAlarmRecord(std::unique_ptr<HqAlarmData> record);
    void ClearAlarmRecords() { records_.clear(); }
    // While the alarm runs: the alarm instruments (not copies), their count; else 0.
    int CopyAlarmStocks(std::vector<HqAlarmStockPriData*>* out);

    // Walks a 0x0201 answer or a 0x0A03 push of `length` bytes: 1 when a new alarm record was
    // kept, 0 when none, -1 when one could not be made.
    int EvaluateAnswer(const uint8_t* packet, size_t length);
    // One quote record of `length` bytes (fields beyond it read as 0): 1 when a kind hit, with
    // `out` filled.
    int EvaluateAlarm(const uint8_t* record, size_t length, HqAlarmData* out);

    std::vector<std::unique_ptr<HqAlarmStockPriData>>& Stocks() { return stocks_; }
    const std::vector<std::unique_ptr<HqAlarmStockPriData>>& Stocks() const { return stocks_; }
    const std::vector<std::unique_ptr<HqAlarmData>>& Records() const { return records_; }

    uint32_t kindMask = kDefaultAlarmKinds;
    AlarmThresholds thresholds;

  private:
    std::string path_;
    std::vector<std::unique_ptr<HqAlarmStockPriData>> stocks_;
    std::vector<std::unique_ptr<HqAlarmData>> records_;
};

// Decimals of a market's prices: how often its price unit divides by 10 (3 without a frame).
int GetPriceDecimals(uint16_t market);
// 10 raised to the decimals.
int GetPriceScale(uint16_t market);
// The instrument's previous close, in currency units when `scaled`; -1.0 when the instrument is
// not in the tables (never another instrument's).
double GetPrevClose(const CodeInfo& code, bool scaled);
// The instrument's 16-character name, "___" when it is not in the tables.
std::string GetStockNameText(const CodeInfo& code);
// Digits, at most one '.', a '-' only in front; an empty text passes.
bool IsNumberText(std::string_view text);
