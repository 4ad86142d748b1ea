// The records the technical-analysis region hands its page view through
// `CQXView::SendViewMessage`: the data window of F1 and F2, the data tip, and the request for
// the after-hours information index of its instrument that a page may add to a batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "common/finance_data.h"
#include "common/stock_user_info.h"
#include "ui/types.h"

// The data window on a region's bars (F1 and F2).
inline constexpr int kViewMessageDataWindow = 101;
inline constexpr int kDataWindowDayBars = 101;
struct DataWindowRecord {
    int32_t kind = kDataWindowDayBars;
    const StockDay* bars = nullptr;
    int32_t count = 0;
    const StockUserInfo* instrument = nullptr;
};

// The data tip at a point of the view.
inline constexpr int kViewMessageDataTip = 30021;
struct RegionDataTip {
    std::string title;
    std::string text;
    ui::Point at;
};

// The information index of an instrument (kind 105: after-hours information) for the batch the
// region sends; the page appends its packets. Pages that do not serve information add none.
inline constexpr int kViewMessageInfoIndexRequest = 30105;
inline constexpr int kInfoKindAfterHours = 105;
// The index answers of the information.
inline constexpr uint16_t kInfoIndexAnswerType = 0x0501;
inline constexpr uint16_t kInfoIndexNextAnswerType = 0x0502;
struct InfoIndexRequestRecord {
    int32_t kind = kInfoKindAfterHours;
    StockUserInfo instrument;
    std::vector<RequestPacket>* packets = nullptr;
    std::vector<int16_t>* lengths = nullptr;
};
