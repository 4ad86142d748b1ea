// The price-volume panel over damaged tick lists (0x0601, 0x0604), tick pushes (0x0A06) and
// common pushes (0x0A01): the first byte picks the instrument (deferred gold, whose records are
// the futures layout, or a Hong Kong share) and whether the panel follows the trend's day; the
// rest is the packet, made current. The panel must never read past the bytes given; a click
// and a key follow.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "forms/price_volume_panel.h"
#include "ui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CQXBaseMainFrame frame;
    static CQXView view;
    view.SetFrame(&frame);
    if (size < 1) return 0;
    StockUserInfo instrument;
    instrument.codeInfo = (data[0] & 2) ? CodeInfo(0x2001, "00005") : CodeInfo(0x6102, "AUTD");
    instrument.prevClose = 560000;
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet.size() > 2) packet[2] = uint8_t(NextRequestSequence(0));
    chart_forms::CDrawSpread panel(ui::Rect(0, 0, 240, 300), 60, 30, 30, 40);
    panel.SetView(&view);
    panel.AddSpreadStyle(chart_forms::kSpreadEmbedded);
    if (data[0] & 1) panel.AddStyle(chart_forms::kSpreadTrendBound);
    panel.SetStock(&instrument);
    const CommData answer{packet.data(), int32_t(packet.size())};
    panel.OnCommData(&answer, &view);
    // Without a code table the list answers are not recognised as the instrument's: their ticks
    // go through the booking directly.
    if (packet.size() >= 20) {
        uint16_t count;
        std::memcpy(&count, packet.data() + 16, sizeof count);
        panel.AddTicks({chart_forms::SpreadBatchKind::FullList,
                        chart_forms::DecodeSpreadTicks(packet.data() + 20, packet.size() - 20, count)},
                       &view, 0);
    }
    panel.HitTest(100, 150, &view, 1);
    panel.OnViewKeyDown(ui::VK_DOWN, 0, 0, &view);
    return 0;
}
