/*
 * Fills two small futures tables built on CDrawRTable, one with seven average and extreme prices,
 * the other with fourteen volume and open interest figures. The build methods lay out the labels,
 * and the fill methods later write values by row number, so the two orders must agree. Answers
 * arrive in OnCommData, which returns early on those it does not take, fills the cells when the
 * table's own data came, and marks the whole rectangle for repainting. In the price table, the
 * arrow keys and the wheel also move the selected row.
 */
#include "forms/futures_tables.h"

#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "ui/keys.h"

namespace chart_forms {

namespace {

// The averages answer: the reference at 28, then the seven prices from 52.
constexpr size_t kAveragesReferenceAt = 28;
constexpr size_t kAveragesFirstAt = 52;
// Seven 4-byte prices from 52 end at 80, so an answer of this length covers the reads in
// FillFuturesValueAverages.
constexpr size_t kAveragesSize = 80;
constexpr uint32_t kPassedThrough = 0x4000000;
constexpr int kWheelStep = 120;

template <typename T>
T At(const uint8_t* p, size_t offset) {
    // Copying the bytes keeps a read at an unaligned offset well defined. The caller must have
    // checked that sizeof(T) bytes are there.
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Reads v as unsigned, so a count past 2147483647 that arrives as a negative number still divides
// properly: -294967296 is taken as 4000000000 and with u = 10 gives 400000000. A divisor of zero
// or less counts as 1.
std::string Int(int32_t v, int32_t u) {
    return FormatValueText(int32_t(uint32_t(v) / uint32_t(std::max(1, u))), 0, 1, 0, 0);
}

GridLine Label(const char* text, uint16_t flags, bool separator) {
    GridLine line(0, text, flags, 2, TableColour(5), nullptr);
    if (separator) {
        line.penStyle = 6;
        line.hLineColour = TableColour(17);
        line.vLineColour = TableColour(18);
    }
    return line;
}

}  // namespace

// ---- the value table ----

CDrawRFuturesValue::CDrawRFuturesValue(const ui::Rect& rect) : CDrawRTable(rect) {
    RemoveStyle(0x0F00);
    AddStyle(kPassedThrough);
}

// Label i here receives price i in FillFuturesValueAverages, so a label may not be moved or added
// without changing that method and the answer layout it reads. With style flag 4 set, the labels
// are indented and split into two panels.
int CDrawRFuturesValue::BuildFuturesValueRows(CQXView* view) {
    const bool twoGroups = GetPublicData()->TestStyleFlag(4) != 0;
    static const char* const kLabels[] = {"10天均价", "20天均价", "50天均价", "月最高",
                                          "月最低",   "52周最高", "52周最低"};
    CGridLineArray rows;
    for (const char* label : kLabels)
        rows.Add(Label(twoGroups ? (std::string("  ") + label).c_str() : label, 0x0A00, false));
    CGridLineArray columns;
    columns.Add(GridLine(0, "", 0x300, 2, TableColour(5), nullptr));
    const int count = rows.GetSize();
    // Seven labels in two groups take four rows each.
    const int laid = twoGroups ? ApplyStandardLayout(0, 1, (count + 1) / 2, 2, 2003, columns, rows, view)
                               : ApplyStandardLayout(0, 1, count, 1, 2003, columns, rows, view);
    // Two groups of four leave eight places for seven labels, so the number in use is set apart
    // from the layout.
    SetRowsInUse(count);
    return laid;
}

// Writes the seven prices, each formatted against the reference at 28. The fourth label, i = 3,
// takes its price from 52 + 12 = 64. A short answer, no instrument or no main frame leaves the
// cells as they were.
void CDrawRFuturesValue::FillFuturesValueAverages(const uint8_t* a, size_t length, ui::DC* dc) {
    const StockUserInfo* own = GetStock();
    if (!a || length < kAveragesSize || !own || !GetBaseMainFrame(GetOwnView())) return;
    const int32_t U = std::max(1, GetStockPriceUnit(&own->codeInfo));
    const int D = GetStockDecimals(&own->codeInfo);
    const int32_t R = At<int32_t>(a, kAveragesReferenceAt);
    for (int i = 0; i < 7; ++i)
        SetCellText(0, i, FormatValueText(At<int32_t>(a, kAveragesFirstAt + 4 * size_t(i)), R, U,
                                          int16_t(D), 0),
                    dc);
}

// The base class builds the packet and its length, and only the leading 16-bit type is replaced
// here. The instrument and the list are served in this method and passed on as null, so the base
// cannot enter the instrument in the list a second time.
RequestPacket CDrawRFuturesValue::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                    int16_t* length, int flag,
                                                    std::vector<StockUserInfo*>* list,
                                                    std::vector<RequestPacket>* packets,
                                                    std::vector<int16_t>* lengths) {
    // Cleared before the first return, so that a null packet goes with length 0.
    if (length) *length = 0;
    StockUserInfo* own = GetStock();
    if (instrument) *instrument = own;
    if (!own) return nullptr;
    if (list) list->push_back(own);
    RequestPacket packet = CDrawRTable::MakeRequestPacket(nullptr, kind, length, flag, nullptr,
                                                          packets, lengths);
    if (packet) {
        const uint16_t type = kFuturesAveragesType;
        std::memcpy(packet.get(), &type, sizeof type);
    }
    return packet;
}

// Fills the cells from an averages answer for this instrument; other accepted answers lead just to
// a repaint. With kTableHistoryDay set, pushes are dropped and averages are not written.
void CDrawRFuturesValue::OnCommData(const CommData* answer, CQXView* view) {
    const StockUserInfo* own = GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool trendBound = TestStyle(kTableHistoryDay);
    if (IsPushAnswer(answer)) {
        // Its own values come from its answer: a push for the instrument only repaints.
        if (trendBound || At<uint16_t>(a, 0) != kPushRealTimeType ||
            FindFormItem(a, length, own->codeInfo) < 0)
            return;
    } else {
        if (!IsAnswerForStock(*answer, nullptr)) return;
        if (At<uint16_t>(a, 0) == kFuturesAveragesType && !trendBound)
            FillFuturesValueAverages(a, length, nullptr);
    }
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

// Moves the selected row through the labels. Up on the first row and Down on the last return 0, as
// do Left and Right when there is a single panel.
int CDrawRFuturesValue::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    const int labels = LabelCount();
    const int rows = GetRowsPerPanel();
    if (cells_.empty() || labels <= 0 || rows <= 0 || scrollRow_ < 0 || scrollRow_ >= labels)
        return 0;
    ui::Rect first;
    if (GetCellRect(scrollCol_, 0, &first)) {
        invalid_ = first;
        if (view) view->InvalidateObject(this);
    }
    int row = scrollRow_;
    switch (int(key)) {
        case ui::VK_UP:
            if (row == 0) return 0;
            --row;
            break;
        case ui::VK_DOWN:
            if (row + 1 >= labels) return 0;
            ++row;
            break;
        case ui::VK_LEFT:
            if (GetPanels() < 2) return 0;
            // In the first panel Left keeps the row, yet the key still counts as handled.
            if (row - rows >= 0) row -= rows;
            break;
        case ui::VK_RIGHT:
            if (GetPanels() < 2) return 0;
            row += rows;
            // Past the last label the row returns to the same line of the first panel. With 7
            // labels in panels of 4, row 1 goes to 5, and from there 9 % 4 = 1. Row 3 has no
            // partner, as 7 is past the end, and 7 % 4 = 3 keeps it in place.
            if (row >= labels) row %= rows;
            break;
        default:
            return 0;
    }
    SetScrollOrigin(view, scrollCol_, row);
    if (view) view->InvalidateObject(this);
    return 1;
}

// Turns each full 120 of delta into one arrow key: 240 gives two Ups, -300 gives two Downs and the
// remaining 60 is dropped. Inside the rectangle the result is 1 even if the row could not move.
int CDrawRFuturesValue::OnMouseWheel(unsigned, short delta, ui::Point point) {
    if (!GetRect().PtInRect(point)) return 0;
    CQXView* view = GetOwnView();
    for (int turn = delta; turn >= kWheelStep; turn -= kWheelStep) OnViewKeyDown(ui::VK_UP, 0, 0, view);
    for (int turn = delta; turn <= -kWheelStep; turn += kWheelStep) OnViewKeyDown(ui::VK_DOWN, 0, 0, view);
    return 1;
}

// ---- the statistics table ----

CDrawRFuturesTotalTable::CDrawRFuturesTotalTable(const ui::Rect& rect) : CDrawRTable(rect) {
    RemoveStyle(0x0F00);
    AddStyle(kPassedThrough | kTableRowLabels | kTableRowsGiven);
    SetHelpKey("[期货-右小图基本信息]");
}

// Fourteen labels make two panels of seven, each closed by a separator row. Their order must match
// the order of the set calls in FillFuturesStatistics. The leading blank in the second panel is
// part of the label text.
int CDrawRFuturesTotalTable::BuildFuturesStatisticsRows(CQXView* view) {
    CGridLineArray rows;
    const struct {
        const char* label;
        uint16_t flags;
        bool separator;
    } labels[] = {{"总量", 0x0A00, false},     {"持仓", 0x0A00, false},     {"现结", 0x8A00, false},
                  {"今开仓", 0x0A00, false},   {"多头开仓", 0x0A00, false}, {"空头开仓", 0x0A00, false},
                  {"外盘", 0x0A00, true},      {" 现手", 0x0A00, false},    {" 增仓", 0x0A00, false},
                  {" 日增", 0x0A00, false},    {" 今平仓", 0x0A00, false},  {" 多头平仓", 0x0A00, false},
                  {" 空头平仓", 0x0A00, false}, {" 内盘", 0x0A00, true}};
    for (const auto& l : labels) rows.Add(Label(l.label, l.flags, l.separator));
    CGridLineArray columns;
    columns.Add(GridLine(0, "12345", 0x300, 1, TableColour(5), nullptr));
    const int laid = ApplyStandardLayout(0, 1, rows.GetSize() / 2, 2, 2003, columns, rows, view);
    SetRowsInUse(rows.GetSize());
    return laid;
}

void CDrawRFuturesTotalTable::SetStocks(const StockUserInfo* records, int count, CQXView* view) {
    // The last open interest seen belongs to the previous instrument; without the reset the first
    // change shown would be the difference between two contracts.
    seenOpenInterest_ = 0;
    CDrawRTable::SetStocks(records, count, view);
}

// Finds a value by its exact label, including a leading blank such as the one in the second panel.
// Without a match the text stays empty.
std::string CDrawRFuturesTotalTable::ValueOf(std::string_view label) const {
    std::string text;
    for (int i = 0; i < RowLines().GetSize(); ++i)
        if (RowLines().At(i).text == label) GetCellTextAt(0, i, &text);
    return text;
}

// Writes one value per label from top to bottom. Most quantities are divided by the hand size H,
// while the settlement row is a price and uses the price unit and decimals.
void CDrawRFuturesTotalTable::FillFuturesStatistics(const FuturesQuoteRecord& r,
                                                    const QuoteExtraBlock& block, ui::DC* dc) {
    const StockUserInfo* own = GetStock();
    if (!own || !GetBaseMainFrame(GetOwnView())) return;
    const CodeInfo& code = own->codeInfo;
    const int32_t U = std::max(1, GetStockPriceUnit(&code));
    const int D = GetStockDecimals(&code);
    int32_t H = GetMarketHandSize(code.marketType, r.lotSize);
    // H is used as a divisor, so a size of zero or less becomes 1.
    if (H <= 0) H = 1;
    auto fmt = [&](int32_t v, int32_t u) { return FormatValueText(v, 0, u, 0, 0); };
    int row = 0;
    // The row advances with each call, so leaving out or swapping one call shifts the values that
    // follow against their labels.
    auto set = [&](const std::string& text) { SetCellText(0, row++, text, dc); };
    set(Int(r.volume, H));
    set(fmt(r.openInterest, H));
    set(FormatValueText(r.average, r.prevSettlement, U, int16_t(D), 0));
    set(Int(block.openedToday, H));
    set(fmt(r.longOpened, H));
    set(fmt(r.shortOpened, H));
    set(Int(block.outerVolume, H));
    set(Int(block.currentVolume, H));
    set(fmt(seenOpenInterest_ > 0 ? Clamp32(int64_t(r.openInterest) - seenOpenInterest_) : 0, H));
    // Stored after the change row has used the old value. With 1000 seen and 1200 arriving, that
    // row gets 200 and 1200 is kept for the next record. A stored 0 means nothing seen yet and
    // shows a change of 0.
    seenOpenInterest_ = r.openInterest;
    set(fmt(Clamp32(int64_t(r.openInterest) - r.prevOpenInterest), 1));
    set(Int(block.closedToday, H));
    set(fmt(r.longClosed, H));
    set(fmt(r.shortClosed, H));
    set(Int(block.innerVolume, H));
}

void CDrawRFuturesTotalTable::OnCommData(const CommData* answer, CQXView* view) {
    FuturesQuoteRecord record;
    QuoteExtraBlock block;
    const FuturesAnswer taken = ReadFuturesAnswer(*this, answer, &record, &block);
    if (taken == FuturesAnswer::Ignored) return;
    // Other answers that are not ignored carry no record to fill in and just repaint the table.
    if (taken == FuturesAnswer::Record) FillFuturesStatistics(record, block, nullptr);
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

}  // namespace chart_forms
