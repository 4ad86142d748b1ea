// The records the formula library's alarm manager and the quotation client's alarm monitor hand
// each other: the calculation table (one record per alarm condition) that "Compile Data" 25
// carries to the host, and the hit report that comes back with "Compile Data" 27 and 0. Both
// sides are built from this header, so the layouts agree.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "formula/select_calc_param.h"

class StockUserInfo;

// One record of the calculation table. The monitor thread writes `active`, `cycleCount` and the
// group range while it runs; the manager touches the table only while the monitor is idle.
struct AlarmCalcData {
    // Flags kJobAlarm, the condition's single and combined condition (borrowed), the end date
    // (the calculation day) and in `beginDate` the number of bars before it (0: all).
    std::unique_ptr<SelectCalcParam> request;
    std::vector<StockUserInfo*> instruments;  // the host's records, borrowed
    std::atomic<int32_t> active{0};           // 0: not watched (the host clears it after a hit)
    std::atomic<int32_t> cycleCount{0};       // of the first record: finished rounds
    int32_t firstGroup = 0;                   // the monitor's groups of this record
    int32_t endGroup = 1;
    int32_t period = 5;                       // seconds between rounds (first record)
    std::string soundFile;
};
using AlarmCalcTable = std::vector<std::unique_ptr<AlarmCalcData>>;

// Bit 0 of a hit's flags: the user has not seen it yet.
inline constexpr uint16_t kAlarmHitNew = 0x0001;

// One alarm hit: the host's report, and the manager's stored record.
struct AlarmDisplayData {
    int32_t time = 0;  // ((month * 100 + day) * 100 + hour) * 100 + minute, local time
    CodeInfo code;
    std::string description;
    std::string conditionName;
    std::vector<double> values;
    int32_t conditionIndex = -1;
    uint16_t flags = kAlarmHitNew;
    AlarmCalcData* calc = nullptr;  // borrowed while the report is sent; 0 in stored records
};

// The time number of a local time.
inline int32_t MakeAlarmTime(int month, int day, int hour, int minute) {
    return ((month * 100 + day) * 100 + hour) * 100 + minute;
}
