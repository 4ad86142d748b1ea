// The alarm conditions and hits of the alarm manager, their two files in the settings folder
// ("AlarmCondition.dat", "AlarmInfo.dat"), the text export of hits and the calculation table
// built from the conditions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formula/alarm_calc_table.h"

namespace base {
class Archive;
}
class StockUserInfo;
class SingleSelCondition;
class UnionSelCondition;

// Condition flags.
enum AlarmConditionFlag : uint16_t {
    kAlarmWatchBlock = 0x0001,   // "监控板块"
    kAlarmSound = 0x0002,        // "发出声音"
    kAlarmPopUp = 0x0004,        // "弹出预警框"
    kAlarmKeepWatching = 0x0008, // "预警后保持监控"
    kAlarmDefaultBit = 0x0040,
    kAlarmActivated = 0x4000,    // "激活"; cleared: "屏闭"
    kAlarmArmed = 0x8000,        // watched in the current run
};
inline constexpr uint16_t kAlarmDefaultFlags = 0xC04E;

// The calculation period in seconds: one value for the whole library.
inline constexpr int32_t kAlarmPeriodMin = 1;
inline constexpr int32_t kAlarmPeriodMax = 86400;
inline constexpr int32_t kAlarmPeriodDefault = 5;
int32_t GetAlarmPeriod();
// A period below 1 is taken as 1 (a period of 0 would make the host's loop spin).
void SetAlarmPeriod(int32_t seconds);

// The manager's options word.
enum AlarmOption : uint16_t {
    kAlarmKeepHits = 0x0001,    // "保存预警结果数据"
    kAlarmSharedSound = 0x0002, // "声音文件共享"
};
inline constexpr uint16_t kAlarmDefaultOptions = 3;

// Looks an instrument key up in the host's tables; null when the host does not know it.
using InstrumentLookup = std::function<StockUserInfo*(const CodeInfo&)>;

// One alarm condition.
class CAdvancedAlarmData {
  public:
    enum Kind : int32_t { kCombined = 0, kSingle = 1 };

    CAdvancedAlarmData();
    ~CAdvancedAlarmData();
    CAdvancedAlarmData(const CAdvancedAlarmData&) = delete;
    CAdvancedAlarmData& operator=(const CAdvancedAlarmData&) = delete;

    // Replace the condition objects; null is refused with false.
    bool SetSingleCondition(std::unique_ptr<SingleSelCondition> condition);
    bool SetCombinedCondition(std::unique_ptr<UnionSelCondition> condition);
    // Replaces the instruments by a copy of `other`; null is refused with false.
    bool SetInstruments(const std::vector<StockUserInfo*>* other);
    void CopyInstruments(std::vector<StockUserInfo*>* out) const;

    // One record of "AlarmCondition.dat". Reading needs `lookup`; instruments the host does not
    // know are dropped. A damaged record throws base::ArchiveException.
    void Serialize(base::Archive& ar, const InstrumentLookup& lookup);

    // The text of the type column: the formula's name, "组合条件" or "不可知的类型".
    std::string TypeText() const;
    // The text of a combined condition as a hit description and the notes show it.
    std::string CombinedText() const;

    bool Is(uint16_t bits) const { return (flags & bits) != 0; }

    std::string name;
    std::vector<StockUserInfo*> instruments;  // the host's records, never freed here
    std::string blockName;
    uint16_t flags = kAlarmDefaultFlags;
    int32_t fireCount = 0;
    std::string soundFile;
    std::unique_ptr<UnionSelCondition> combined;
    std::unique_ptr<SingleSelCondition> single;
    int32_t kind = kSingle;
};

// The default sound: "AlarmSound.wav" in the settings folder.
std::string DefaultAlarmSoundFile();

// The text of a combined condition: numbered members with their numbered items.
std::string DescribeCombinedCondition(const UnionSelCondition& condition);

// A new hit record: now, condition index -1, flags "new".
AlarmDisplayData MakeEmptyAlarmHit();
// One record of "AlarmInfo.dat"; storing clears the record's "new" bit.
void SerializeAlarmHit(base::Archive& ar, AlarmDisplayData& hit);
// "01-03 09:05" of a time number.
std::string AlarmTimeText(int32_t time);

using AlarmConditions = std::vector<std::unique_ptr<CAdvancedAlarmData>>;
using AlarmHits = std::vector<std::unique_ptr<AlarmDisplayData>>;

enum class AlarmFileResult { kOk, kMissing, kDamaged, kWriteFailed };

// "AlarmCondition.dat": the conditions replace `out`; the period of the last record becomes the
// library-wide period. A damaged file keeps the records read before the damage.
AlarmFileResult ReadAlarmConditions(const std::string& path, const InstrumentLookup& lookup,
                                    AlarmConditions* out);
AlarmFileResult ReadAlarmConditionBytes(std::string_view bytes, const InstrumentLookup& lookup,
                                        AlarmConditions* out);
// Written to a temporary file first and renamed over the old one.
AlarmFileResult WriteAlarmConditions(const std::string& path, const AlarmConditions& conditions);

// "AlarmInfo.dat": the options word, and the hits when its bit 0 is set. Hits read back count as
// seen.
AlarmFileResult ReadAlarmHits(const std::string& path, uint16_t* options, AlarmHits* out);
AlarmFileResult ReadAlarmHitBytes(std::string_view bytes, uint16_t* options, AlarmHits* out);
AlarmFileResult WriteAlarmHits(const std::string& path, uint16_t options, AlarmHits& hits);

// The export text: the header line and one line per hit, in the given order.
std::string AlarmExportHeader();
std::string AlarmExportLine(const AlarmDisplayData& hit);

// Rebuilds the calculation table from the conditions: every activated condition is armed and its
// record active, every other one disarmed. `today` is yyyymmdd.
void BuildAlarmCalcTable(AlarmConditions& conditions, AlarmCalcTable* table, int32_t today);
