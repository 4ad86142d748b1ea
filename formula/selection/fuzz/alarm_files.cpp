// The alarm manager's files: "AlarmCondition.dat" (first byte even) and "AlarmInfo.dat" (odd),
// read, then written again from what was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/archive.h"
#include "common/stock_user_info.h"
#include "selection/alarm_records.h"

// The lowest bit of the first byte picks the format and the parser gets the rest: 0x02 leads to
// conditions, 0x03 to hits. A one-byte input tests an empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static StockUserInfo known;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string out;
    base::Archive ar(&out);
    if ((data[0] & 1) == 0) {
        AlarmConditions conditions;
        // Codes starting with 'A' resolve to the one shared record and others to null, so input
        // can reach both outcomes of the lookup.
        ReadAlarmConditionBytes(bytes, [](const CodeInfo& key) { return key.code[0] == 'A' ? &known : nullptr; },
                                &conditions);
        for (auto& condition : conditions) {
            condition->TypeText();
            condition->CombinedText();
            condition->Serialize(ar, nullptr);
        }
    } else {
        uint16_t options = 0;
        AlarmHits hits;
        ReadAlarmHitBytes(bytes, &options, &hits);
        for (auto& hit : hits) {
            // The returned texts are dropped; the calls just run the formatting on whatever values
            // were parsed.
            AlarmTimeText(hit->time);
            AlarmExportLine(*hit);
            SerializeAlarmHit(ar, *hit);
        }
    }
    ar.Close();
    return 0;
}
