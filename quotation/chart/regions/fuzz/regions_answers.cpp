// The regions' answer readers over damaged answers: history answers of bars (merged into raw
// bars as minute and as day bars) and intraday trend answers and pushes. Counts come from the
// bytes; the readers use only what they received. Every offset of the bytes is also read as a
// quote push's entry, short and longer records alike.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/data_requests.h"
#include "common/stock_user_info.h"
#include "regions/bar_history.h"
#include "regions/live_bar.h"
#include "regions/stock_trend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the answer is caught.
    std::vector<uint8_t> answer(data, data + size);
    if (std::optional<HistoryAnswer> history = DecodeHistoryAnswer(answer.data(), answer.size())) {
        PrepareReceivedBars(&history->bars, 0x6100, false, kPeriod5Min, 20260105);
        std::vector<StockDay> minutes, days;
        MergeBars(&minutes, history->bars, MergeRule::Minute);
        MergeBars(&minutes, history->bars, MergeRule::Minute);
        MergeBars(&days, history->bars, MergeRule::Day);
        MergeBars(&days, history->bars, MergeRule::Day);
    }
    for (size_t entry = 0; entry <= answer.size(); ++entry)
        (void)DecodePushedQuote(answer.data(), answer.size(), entry);
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    gold.prevClose = 45000;
    CCutStockTrend trend(ui::Rect(0, 0, 600, 400), nullptr, &gold, 0);
    trend.TakeTrendAnswer(answer.data(), answer.size());
    // Pushes reach a trend that has points.
    std::vector<uint8_t> day(kTrendAnswerPoints + 3 * kTrendPointSize, 0);
    day[16] = 3;
    for (size_t i = 0; i < 3; ++i) {
        const int32_t point[2] = {45000 + int32_t(i), 100 * int32_t(i + 1)};
        std::memcpy(day.data() + kTrendAnswerPoints + i * kTrendPointSize, point, sizeof point);
    }
    trend.TakeTrendAnswer(day.data(), day.size());
    if (answer.size() > 2) answer[2] = uint8_t(NextRequestSequence(0));
    const CommData comm{answer.empty() ? nullptr : answer.data(), int32_t(answer.size())};
    trend.OnCommData(&comm, nullptr);
    return 0;
}
