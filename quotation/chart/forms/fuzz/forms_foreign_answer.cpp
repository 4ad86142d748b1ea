// The foreign-market quote form over damaged answers and pushes of a forex instrument (24-byte
// records), an instrument of market type 0x6300 (the stock layout) and a foreign metal (the
// futures layout): the first byte picks the instrument and whether the form follows the trend's
// day, the rest is the packet, made current. The form must never read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "figures/quote_table.h"
#include "forms/foreign_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CQXBaseMainFrame frame;
    static CQXView view;
    view.SetFrame(&frame);
    if (size < 1) return 0;
    static const CodeInfo kCodes[] = {CodeInfo(0x8101, "USDJPY"), CodeInfo(0x6301, "HSI"),
                                      CodeInfo(0x5201, "XAU")};
    StockUserInfo instrument;
    instrument.codeInfo = kCodes[(data[0] >> 1) % 3];
    instrument.prevClose = 235000;
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet.size() > 2) packet[2] = uint8_t(NextRequestSequence(0));
    chart_forms::CDrawRForeignForm form(ui::Rect(0, 0, 200, 230));
    form.SetView(&view);
    form.SetSettlementMode((instrument.codeInfo.marketType & 0xFF00) == 0x6300);
    form.BuildRows(&view, 0);
    form.SetStocks(&instrument, 1, &view);
    if (data[0] & 1) form.AddStyle(kTableHistoryDay);
    const CommData answer{packet.data(), int32_t(packet.size())};
    form.OnCommData(&answer, &view);
    return 0;
}
