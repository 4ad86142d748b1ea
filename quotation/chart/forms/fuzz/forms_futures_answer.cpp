// The futures quote form over damaged answers and pushes: the types, counts, codes, blocks and
// records of quote answers (0x0201), trend and tick answers (0x0301, 0x0305), past-day trends
// (0x0304, 0x0309) and common pushes (0x0A01) come from the input; the form must never read past
// the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "figures/quote_table.h"
#include "forms/futures_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CQXBaseMainFrame frame;
    static CQXView view;
    view.SetFrame(&frame);
    StockUserInfo deferred;
    deferred.codeInfo = CodeInfo(0x6102, "AUTD");
    deferred.prevClose = 560000;
    deferred.avgVolume = 40000;
    // The first byte picks the mode; the rest is the packet, made current.
    if (size < 1) return 0;
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet.size() > 2) packet[2] = uint8_t(NextRequestSequence(0));
    for (bool trendBound : {false, true}) {
        chart_forms::CDrawRFuturesForm form(ui::Rect(0, 0, 240, 480));
        form.SetView(&view);
        form.BuildFuturesQuoteRows(&view, &deferred);
        form.SetStocks(&deferred, 1, &view);
        if (trendBound || (data[0] & 1)) form.AddStyle(kTableHistoryDay);
        const CommData answer{packet.data(), int32_t(packet.size())};
        form.OnCommData(&answer, &view);
    }
    return 0;
}
