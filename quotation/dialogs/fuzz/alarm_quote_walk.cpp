// A quote answer or alarm push of any shape through the alarm's evaluation, with the gold
// contracts watched: the walk reads only inside the packet and keeps each hit once.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "../tests/gold_market.h"
#include "chart/frame_host.h"
#include "dialogs/alarm_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    static const bool market = [] {
        alarmtest::RegisterGoldMarket({{CodeInfo(0x6101, "AU9999"), "黄金9999", 56000, 18000},
                                       {CodeInfo(0x6102, "AUTD"), "黄金延期", 0, 0}});
        static CQXBaseMainFrame host;
        return true;
    }();
    (void)market;
    HqAlarmSetting settings(GetAlarmFilePath() + ".fuzz");
    settings.Stocks().clear();
    for (const char* code : {"AU9999", "AUTD", "USDCNY"}) {
        auto stock = std::make_unique<HqAlarmStockPriData>();
        stock->code = CodeInfo(code[0] == 'U' ? 0x8101 : 0x6101, code);
        stock->upperBreak = 1;
        settings.Stocks().push_back(std::move(stock));
    }
    settings.kindMask = 0xFFFFFFFFu;
    SetAlarmRunningState(1);
    const int first = settings.EvaluateAnswer(data, size);
    const size_t kept = settings.Records().size();
    if (first < -1 || first > 1) std::abort();
    settings.EvaluateAnswer(data, size);
    // The same packet again can move references but never keeps more hits than records it holds.
    if (settings.Records().size() > 2 * kept + size / 32) std::abort();
    return 0;
}
