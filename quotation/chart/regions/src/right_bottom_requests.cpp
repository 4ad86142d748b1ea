// Requests of the right-bottom panels: the current panel's, the quote form's alongside, the
// tick lists' (today's last ticks or a past day's), sent with the page's other requests.
#include "regions/right_panels.h"
#include "compact_view.h"
#include "right_bottom_rules.h"
#include "wire_fields.h"

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "figures/tick_list.h"
#include "regions/stock_trend.h"

namespace {

using regions_wire::MakeRequestHead;
using regions_wire::Store;

// PanelRequest sends each of these ids to mainForm_, so the stock, futures and foreign forms share
// one path.
bool IsQuoteFormOnly(int id) {
    return id == kPanelQuoteForm || id == kPanelFuturesForm || id == kPanelForeignForm ||
           id == kPanelFirstSideWindow || id == kPanelQuoteFormOnly;
}

// Panels whose request another panel's selection may ask for: the quote forms' and tables'.
bool IsQuoteRequestPanel(int id) {
    return IsQuoteFormOnly(id) || id == kPanelHongKongQuote || id == kPanelHongKongQuote2 ||
           id == kPanelFuturesTotal;
}

}  // namespace


RequestPacket CCutRBottom::TickRequest(int sequence, int16_t* length,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths) {
    // The qualified call skips the override, which answers with the delegate's instrument while a
    // panel such as the index trend is selected.
    const StockUserInfo* s = CCutRegion::GetStock();
    if (!tickPanel_ || !s) return nullptr;
    const CodeInfo& code = s->codeInfo;
    const uint32_t key = tickPanel_->GetRequesterKey();
    if (IsHistoryPage(view_)) {
        // The ticks of the past day the page's trend shows.
        RequestPacket p = MakeRequestHead(kPastTickRequestSize, kPastTickRequestType, sequence, key, code, 3);
        Store<int16_t>(p.get() + 28, -1);
        // IsHistoryPage has already found a historical CCutStockTrend as the page object, so the
        // cast below succeeds and the zero is replaced.
        int32_t day = 0;
        if (auto* trend = dynamic_cast<CCutStockTrend*>(view_->GetPageObject()))
            day = trend->GetShownDate();
        Store<int32_t>(p.get() + 32, day);
        if (length) *length = int16_t(kPastTickRequestSize);
        return p;
    }
    RequestPacket p = MakeRequestHead(kTickRequestSize, kTickRequestType, sequence, key, code, 2);
    Store<int16_t>(p.get() + 28, int16_t(kTickRequestCount));
    // The high four bits are the market class: 0x2100 & 0xF000 gives 0x2000. This class also needs
    // a push registration, which is a head with no fields after it. It goes straight into the
    // vectors, ahead of the tick request the caller adds, and both vectors must be present so that
    // they stay parallel.
    if ((code.marketType & 0xF000) == 0x2000 && packets && lengths) {
        packets->push_back(MakeRequestHead(kTickPushRegistrationSize, kTickPushType, sequence, key, code, 1));
        lengths->push_back(int16_t(kTickPushRegistrationSize));
    }
    if (length) *length = int16_t(kTickRequestSize);
    return p;
}

RequestPacket CCutRBottom::PanelRequest(int id, int sequence, int16_t* length,
                                        std::vector<StockUserInfo*>* list,
                                        std::vector<RequestPacket>* packets,
                                        std::vector<int16_t>* lengths) {
    // Cleared before the switch, since TickRequest and the null-object exit below return without
    // touching it.
    if (length) *length = 0;
    CQXBase* object = nullptr;
    switch (id) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: return TickRequest(sequence, length, packets, lengths);
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelSmallTrend: object = smallTrend_; break;
    case kPanelIndexTrend: object = indexTrend_; break;
    case kPanelFuturesValue: object = futuresValue_; break;
    case kPanelFuturesTotal: object = futuresTotal_; break;
    default:
        if (IsQuoteFormOnly(id))
            object = mainForm_;
        else if (id >= kPanelFirstHongKong && id <= kPanelLastHongKong)
            object = hongKongTables_[id - kPanelFirstHongKong];
        break;
    }
    // A panel that has not been built yet simply has no request.
    if (!object) return nullptr;
    return object->MakeRequestPacket(nullptr, sequence, length, 0, list, packets, lengths);
}

RequestPacket CCutRBottom::MakeRequestPacket(StockUserInfo**, int kind, int16_t* length,
                                             int panel, std::vector<StockUserInfo*>* list,
                                             std::vector<RequestPacket>* packets,
                                             std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    // When the asked-for panel is itself current, or is no quote panel at all, control falls to
    // the last line and the current panel's request is returned.
    if (IsQuoteRequestPanel(panel) && panel != current_) {
        // Another panel is current: the form's request goes with the others.
        int16_t n = 0;
        // The local length leaves the caller's at zero. The packet travels through the vectors and
        // null is returned, so a caller that collects the return value does not add it twice.
        RequestPacket p = PanelRequest(panel, kind, &n, list, packets, lengths);
        if (p && n > 0 && packets && lengths) {
            packets->push_back(std::move(p));
            lengths->push_back(n);
        }
        return nullptr;
    }
    return PanelRequest(current_, kind, length, list, packets, lengths);
}

namespace {

void SendPanelRequests(CQXView* view, int sequence, std::vector<RequestPacket>& packets,
                       std::vector<int16_t>& lengths, std::vector<StockUserInfo*>& list) {
    if (packets.empty()) return;
    // On a past-day page the frame is not asked for the view's other requests.
    if (!IsHistoryPage(view))
        if (CQXBaseMainFrame* frame = GetBaseMainFrame(view))
            frame->CollectViewRequests(&list, -1, nullptr, nullptr);
    SendDataRequests(sequence, packets, lengths, list, kPanelSendFlags);
}

void Collect(RequestPacket p, int16_t length, std::vector<RequestPacket>& packets,
             std::vector<int16_t>& lengths) {
    // Packets and lengths are matched by index, so a null packet or an empty length adds to
    // neither.
    if (!p || length <= 0) return;
    packets.push_back(std::move(p));
    lengths.push_back(length);
}

}  // namespace

void CCutRBottom::RequestMainForm() { SendRequests(false); }

void CCutRBottom::RequestData() { SendRequests(true); }

void CCutRBottom::SendRequests(bool withCurrentPanel) {
    StockUserInfo* instrument = CCutRegion::GetStock();
    if (!view_ || !instrument || IsCompactView(view_)) return;
    // One sequence number is shared by all the packets of this send.
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    // Skipped when the current panel is a quote panel, since the next block then asks for that
    // request. With the ticks current, the form's packet enters the vectors inside
    // MakeRequestPacket, Collect ignores the null it returns, and the tick packet follows.
    if (!withCurrentPanel || !IsQuoteRequestPanel(current_)) {
        // The quote form's request, built as the current panel's or beside it.
        RequestPacket form = MakeRequestPacket(nullptr, seq, &length, kPanelQuoteForm, &list,
                                               &packets, &lengths);
        Collect(std::move(form), length, packets, lengths);
    }
    if (withCurrentPanel) {
        // Reusing length is fine here because MakeRequestPacket resets it on entry.
        RequestPacket own = MakeRequestPacket(nullptr, seq, &length, current_, &list, &packets, &lengths);
        Collect(std::move(own), length, packets, lengths);
    }
    SendPanelRequests(view_, seq, packets, lengths, list);
}

void CCutRBottom::OnCommData(const CommData* data, CQXView* view) {
    // Data reaches the panels built last first.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) (*it)->OnCommData(data, view);
}
