// The tick list: its columns by list kind, per-tick rows from cumulative volumes, the index list
// and the answers and pushes that fill them.
#include "figures/tick_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "figures/stock_form.h"
#include "qdata/qx_disk.h"
#include "ui/keys.h"

namespace {

constexpr uint16_t kQuoteAnswer = 0x0201;
constexpr uint16_t kTickChartAnswer = 0x0305;
constexpr uint16_t kTicksAnswer = 0x0601;
constexpr uint16_t kLastTicksAnswer = 0x0603;
constexpr uint16_t kPastTicksAnswer = 0x0604;
constexpr size_t kTickChartCountAt = 204;  // behind the 164-byte quote area from 40
constexpr size_t kTickChartTicksAt = 208;
constexpr size_t kTickChartShown = 18;
constexpr size_t kIndexRecordSize = 80;
constexpr size_t kFuturesRecordSize = 164;

template <typename T>
T Read(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

struct ColumnDesc {
    const char* label;
    uint16_t flags;
    int16_t colour;
};

std::vector<ColumnDesc> ColumnsOf(TickListKind kind) {
    switch (kind) {
        case TickListKind::TicksWithCounts:
            return {{"时间", 0x8A00, 15}, {"最新", 0x300, 0}, {"    手", 0x1A00, 13}, {"   笔", 0x8A00, 0}};
        case TickListKind::Futures:
            return {{"    时间  ", 0x8200, 15}, {" 最新价", 0x200, 0}, {"手数", 0x1200, 0},
                    {"增仓", 0x8200, 0}, {"开平仓", 0x8300, 0}};
        case TickListKind::WithChange:
            return {{"  时间 ", 0x8300, 15}, {"最新价", 0xA00, 0}, {"涨跌", 0x1A00, 13}};
        case TickListKind::TimeAndPrice:
            return {{"时间", 0x8A00, 15}, {"最新价", 0xA00, 13}};
        case TickListKind::Indices:
            return {{"  名称", 0x8300, 15}, {"最新价", 0xA00, 0}, {"  涨跌", 0x1A00, 13}};
        default:
            return {{"时间", 0x8A00, 15}, {"最新价", 0x300, 0}, {" 手数", 0x1A00, 13}};
    }
}

// The change against 0; no value for a price below 1 or a change that reads below 0.001.
std::string ChangeText(int32_t price, int32_t reference, int unit, int16_t decimals) {
    const int32_t change = price - reference;
    if (price < 1 || std::abs(double(change) / std::max(1, unit)) < 0.001) return GetNoValueText();
    return FormatValueText(change, 0, unit, decimals, 0);
}

std::string CountText(uint32_t v) {
    if (v < 1000) return base::Format(" %u", v);
    if (v < 1000000) return base::Format(" %uK", v / 1000);
    return base::Format(" %uM", v / 1000000);
}

}  // namespace

bool DecodeFormTick(const uint8_t* p, size_t length, FormTick* out) {
    if (!p || !out || length < kFormTickSize) return false;
    out->minute = Read<int16_t>(p, 0);
    out->side = p[2];
    out->second = p[3];
    out->price = Read<int32_t>(p, 4);
    out->volume = Read<uint32_t>(p, 8);
    out->bid = Read<int32_t>(p, 12);
    out->ask = Read<int32_t>(p, 16);
    out->holding = Read<int32_t>(p, 20);
    return true;
}

CDrawRStockTick::CDrawRStockTick(const ui::Rect& rect) : CDrawRTable(rect) {
    AddStyle(kTableHeader | kStyleTitleHidden);
    if (!GetPublicData()->TestStyleFlag(0x2)) RemoveStyle(kTableFrameTop);
    SetHelpKey("[个股-右小图明]");
}

bool CDrawRStockTick::IsHongKong() const {
    const StockUserInfo* own = GetStock();
    return own && GetMarketCategory(own->codeInfo.marketType) == 0x2000;
}

int CDrawRStockTick::SetListKind(CQXView* view, TickListKind kind) {
    if (kind == kind_) return 0;
    kind_ = kind;
    CGridLineArray columns;
    for (const ColumnDesc& c : ColumnsOf(kind)) {
        const bool isTime = (c.flags & 0xFF00) == 0x8A00 || std::string_view(c.label).find("时间") != std::string_view::npos;
        columns.Add(GridLine(0, c.label, c.flags, uint16_t(isTime && c.colour == 15 ? 0 : 2), TableColour(5),
                             c.colour ? TableColour(c.colour) : nullptr));
    }
    CGridLineArray rows;
    rows.Add(GridLine(0, "", 0, 2, nullptr, nullptr));
    ApplyStandardLayout(0xFFFF, columns.GetSize(), 1, 1, 2003, columns, rows, view);
    return 1;
}

void CDrawRStockTick::SetStocks(const StockUserInfo* records, int count, CQXView* view) {
    CDrawRTable::SetStocks(records, count, view);
    if (!records || count < 1) return;
    rowsInUse_ = 0;
    priceUnit_ = std::max(1, GetStockPriceUnit(&records[0].codeInfo));
    decimals_ = int16_t(GetStockDecimals(&records[0].codeInfo));
    Restart(nullptr);
}

void CDrawRStockTick::Restart(const FormTick* first) {
    rowsInUse_ = 0;
    lastVolume_ = 0;
    lastHolding_ = 0;
    lastPrice_ = 0;
    lastBid_ = first ? first->bid : 0;
    lastAsk_ = first ? first->ask : 0;
    lastMinute_ = lastSecond_ = -1;
    // Rows beyond one panel were grown for earlier ticks.
    cells_.assign(size_t(rowsPerPanel_) * size_t(std::max(0, columns_)), std::string());
}

int CDrawRStockTick::MoveRect(const ui::Rect& rect, CQXView* view) {
    const int placed = CDrawRTable::MoveRect(rect, view);
    scrollCol_ = 0;
    scrollRow_ = std::max(0, rowsInUse_ - rowsPerPanel_);
    return placed;
}

int CDrawRStockTick::OnMouseWheel(unsigned, short delta, ui::Point point) {
    if (!rect_.PtInRect(point)) return 0;
    for (int turns = std::abs(delta) / 120; turns > 0; --turns)
        OnViewKeyDown(delta > 0 ? ui::VK_UP : ui::VK_DOWN, 1, 0, GetOwnView());
    return 1;
}

int CDrawRStockTick::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (cells_.empty() || rowsInUse_ <= 0 || scrollRow_ < 0) return 0;
    int row = scrollRow_;
    switch (key) {
        case ui::VK_UP:
            if (row == 0) return 0;
            --row;
            break;
        case ui::VK_DOWN:
            if (row + rowsPerPanel_ >= rowsInUse_) return 0;
            ++row;
            break;
        case ui::VK_LEFT:
            if (panels_ < 2) return 0;
            row = std::max(0, row - rowsPerPanel_);
            break;
        case ui::VK_RIGHT:
            if (panels_ < 2) return 0;
            row += rowsPerPanel_;
            if (row > rowsInUse_) row %= rowsPerPanel_;
            break;
        default:
            return 0;
    }
    SetScrollOrigin(view, 0, row);
    return 1;
}

void CDrawRStockTick::ScrollToLast(CQXView* view) {
    if (rowsInUse_ - scrollRow_ <= rowsPerPanel_) {
        invalid_ = rect_;
        if (view) view->InvalidateObject(this);
        return;
    }
    selCol_ = 0;
    selRow_ = rowsInUse_ - rowsPerPanel_;
    SetScrollOrigin(view, 0, rowsInUse_ - rowsPerPanel_);
}

bool CDrawRStockTick::AddTickRow(const FormTick& t, int row, int32_t reference) {
    const StockUserInfo* own = GetStock();
    if (!own || t.price <= 0) return false;
    const CodeInfo& code = own->codeInfo;
    const uint16_t marketClass = uint16_t(code.marketType & 0xF000);
    const bool hongKong = marketClass == 0x2000;
    const bool futuresLike = kind_ == TickListKind::Futures || kind_ == TickListKind::WithChange ||
                             kind_ == TickListKind::TimeAndPrice;
    if (!futuresLike && t.volume == 0 && (code.marketType & 0xFF00) != 0x2300) return false;
    if (kind_ == TickListKind::WithChange || kind_ == TickListKind::TimeAndPrice) {
        if (t.minute == lastMinute_ && t.second == lastSecond_ && t.price == lastPrice_) return false;
        // Out of order within the hour of the last tick.
        if (lastMinute_ >= 0 && t.minute / 60 == lastMinute_ / 60 &&
            (t.minute < lastMinute_ || (t.minute == lastMinute_ && t.second < lastSecond_)))
            return false;
        lastPrice_ = t.price;
    }
    handSize_ = GetStockHandSize(&code, 0);
    if (handSize_ == 0) handSize_ = 1;
    if (!hongKong && kind_ != TickListKind::TimeAndPrice) {
        if (t.volume == lastVolume_ && lastVolume_ != 0) return false;
        if (marketClass == 0x1000 && t.volume > lastVolume_ && t.volume - lastVolume_ < uint32_t(handSize_) &&
            lastVolume_ != 0)
            return false;
        if (t.volume < lastVolume_) {
            // A falling cumulative volume restarts the count.
            lastVolume_ = t.volume;
            lastHolding_ = t.holding;
            lastBid_ = t.bid;
            lastAsk_ = t.ask;
            lastPrice_ = t.price;
            return false;
        }
    }
    if (row < 0) row = rowsInUse_;
    if (ColRowToCellIndex(0, row) < 0) GrowRows(row + 1 - int(cells_.size()) / std::max(1, columns_));
    ++rowsInUse_;
    // Without a page frame the row is counted, not written.
    if (!GetBaseMainFrame(GetOwnView())) return true;
    const int32_t ref = reference > 0 ? reference : own->prevClose;
    auto set = [&](int column, const std::string& text) { SetCellText(column, row, text, nullptr); };

    const char tradeType = char(t.holding & 0xFF);
    if (hongKong && tradeType != 'A' && tradeType != 0) {
        int flag = 0;
        const int hm = MinuteIndexToTime(code.marketType, t.minute, &flag);
        set(0, base::Format("%02d:%02d%c", hm / 60, hm % 60, tradeType));
    } else {
        int64_t when = 0;
        if (MinuteToTimeValue(&when, code.marketType, t.minute, false)) {
            const std::time_t tt = std::time_t(when);
            std::tm tm{};
            localtime_r(&tt, &tm);
            set(0, base::Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, int(t.second)));
        }
    }
    set(1, FormatValueText(t.price, ref, priceUnit_, decimals_, 0));
    if (kind_ == TickListKind::WithChange) {
        set(2, ChangeText(t.price, ref, priceUnit_, decimals_));
        return true;
    }
    if (kind_ != TickListKind::TimeAndPrice) {
        const char* sign = " ";
        std::string volume;
        if (hongKong) {
            if (!lastBid_) lastBid_ = t.bid;
            if (!lastAsk_) lastAsk_ = t.ask;
            sign = t.price >= lastAsk_ ? "+" : t.price <= lastBid_ ? "-" : " ";
            volume = CountText(t.volume).substr(1);
        } else if ((marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) &&
                   lastVolume_ == 0) {
            sign = "";
            volume = GetNoValueText();
        } else {
            uint32_t hands;
            if (rowsInUse_ == 1 && t.volume == lastVolume_) {
                hands = t.volume / uint32_t(handSize_);
            } else {
                hands = (t.volume - lastVolume_) / uint32_t(handSize_);
                sign = t.price < lastPrice_ ? "-" : t.price > lastPrice_ && lastPrice_ ? "+" : " ";
            }
            volume = base::Format("%u", hands);
        }
        set(2, sign + volume);
        if (kind_ == TickListKind::TicksWithCounts) {
            set(3, base::Format(" %d", std::max(0, t.holding - lastHolding_)));
        } else if (kind_ == TickListKind::Futures) {
            const int32_t change = lastHolding_ ? t.holding - lastHolding_ : 0;
            set(3, FormatValueText(change, 0, 1, 0, 0));
            const int added = int(t.volume - lastVolume_);
            const char* lead = t.price < ref ? "-" : t.price > ref ? "+" : " ";
            set(4, std::string(lead) + " " + GetOpenCloseText(added, change, t.side == 1));
        }
    }
    if (kind_ != TickListKind::WithChange && kind_ != TickListKind::TimeAndPrice) {
        lastHolding_ = t.holding;
        lastVolume_ = t.volume;
        lastBid_ = t.bid;
        lastAsk_ = t.ask;
    }
    if (kind_ != TickListKind::WithChange) {
        lastPrice_ = t.price;
        lastMinute_ = t.minute;
        lastSecond_ = int16_t(t.second);
    }
    return true;
}

void CDrawRStockTick::SetIndexRow(const StockUserInfo& index, int32_t last) {
    std::string name = index.GetName();
    if (name.empty()) name = index.GetCode();
    if (name.size() > 8) name.resize(8);
    int row = -1;
    for (int r = 0; r < rowsInUse_ && row < 0; ++r) {
        std::string text;
        if (GetCellTextAt(0, r, &text) && strcasecmp(text.c_str(), name.c_str()) == 0) row = r;
    }
    if (row < 0) {
        row = rowsInUse_++;
        if (ColRowToCellIndex(0, row) < 0) GrowRows(1);
    }
    const int unit = std::max(1, GetStockPriceUnit(&index.codeInfo));
    const int16_t decimals = int16_t(GetStockDecimals(&index.codeInfo));
    SetCellText(0, row, name, nullptr);
    SetCellText(1, row, FormatValueText(last, index.prevClose, priceUnit_, decimals_, 0), nullptr);
    SetCellText(2, row, last <= 0 ? GetNoValueText() : ChangeText(last, index.prevClose, unit, decimals), nullptr);
    if (kind_ == TickListKind::TicksWithCounts) SetCellText(3, row, " ", nullptr);
}

RequestPacket CDrawRStockTick::MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length, int,
                                                 std::vector<StockUserInfo*>* list, std::vector<RequestPacket>*,
                                                 std::vector<int16_t>*) {
    StockUserInfo* own = GetStock();
    CQXBaseMainFrame* frame = GetBaseMainFrame(GetOwnView());
    if (!own || !frame || !IsIndexMarket(own->codeInfo.marketType)) return nullptr;
    StockSourceItem source;
    source.kind = StockSourceItem::kKindMarket;
    source.code = own->codeInfo;
    source.markets[0] = own->codeInfo.marketType;
    std::vector<StockUserInfo*> market;
    int count = 0;
    frame->GetStockList(&source, &count, &market, nullptr);
    std::vector<CodeInfo> codes;
    // The market list leads with the market's own entry; indices 6 to 18 of the 0x1200 market
    // are not asked for.
    const bool skipMiddle = own->codeInfo.marketType == 0x1200;
    for (size_t i = 1; i < market.size() && codes.size() < size_t(kIndexListCodes); ++i) {
        if (!market[i] || !IsValidStock(market[i])) continue;
        if (skipMiddle && i >= 6 && i <= 18) continue;
        codes.push_back(market[i]->codeInfo);
        if (list) list->push_back(market[i]);
    }
    if (codes.empty()) return nullptr;
    QuoteRequestHead head;
    head.type = kQuoteAnswer;
    head.index = uint8_t(kind);
    head.key = GetRequesterKey();
    head.code = own->codeInfo;
    head.count = uint16_t(codes.size());
    const size_t size = sizeof head + sizeof(CodeInfo) * codes.size();
    RequestPacket packet(new uint8_t[size]);
    std::memcpy(packet.get(), &head, sizeof head);
    std::memcpy(packet.get() + sizeof head, codes.data(), sizeof(CodeInfo) * codes.size());
    if (instrument) *instrument = own;
    if (length) *length = int16_t(size);
    return packet;
}

void CDrawRStockTick::OnCommData(const CommData* answer, CQXView* view) {
    const StockUserInfo* own = GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool historyDay = TestStyle(kTableHistoryDay);
    const bool index = IsIndexMarket(own->codeInfo.marketType);
    const uint16_t marketClass = uint16_t(own->codeInfo.marketType & 0xF000);
    const uint16_t type = Read<uint16_t>(a, 0);
    // Every tick of a block, each only when it lies inside the answer.
    auto addTicks = [&](size_t at, size_t count, bool all, int32_t reference) {
        for (size_t i = 0; i < count; ++i) {
            FormTick t;
            if (at > length || !DecodeFormTick(a + at, length - at, &t)) break;
            at += kFormTickSize;
            if (all || t.volume != 0) AddTickRow(t, -1, reference);
        }
    };

    if (type == kPushRealTimeType) {
        if (historyDay || IsHongKong()) return;
        if (index) {
            const int count = Read<int16_t>(a, 16);
            size_t at = 20;
            for (int i = 0; i < count && length - at >= kFormItemHeadSize; ++i) {
                CodeInfo c;
                std::memcpy(&c, a + at, sizeof c);
                const int size = CQXDisk::IsValidCodeText(c) ? CQXDisk::RealTimeRecordSize(c) : 0;
                if (size <= 0 || length - at - kFormItemHeadSize < size_t(size)) break;
                const StockUserInfo* found = FindStock(&c, false);
                if (found && size_t(size) == kIndexRecordSize && found->codeInfo.marketType == own->codeInfo.marketType &&
                    !found->GetName().empty())
                    SetIndexRow(*found, Read<int32_t>(a, at + kFormItemHeadSize + 12));
                at += kFormItemHeadSize + size_t(size);
            }
        } else {
            const int64_t found = FindFormItem(a, length, own->codeInfo);
            if (found < 0) return;
            const size_t at = size_t(found);
            FormQuote q;
            if (!DecodeFormQuote(a + at + kFormItemHeadSize, length - at - kFormItemHeadSize, own->codeInfo, &q))
                return;
            FormTick t;
            t.minute = int16_t(Read<uint16_t>(a, at + kFormItemCodeSize));
            t.second = a[at + kFormItemCodeSize + 2];
            t.price = q.last;
            t.volume = q.volume;
            t.bid = q.bids[0].price;
            t.ask = q.asks[0].price;
            if (CQXDisk::RealTimeRecordSize(own->codeInfo) == int(kFuturesRecordSize))
                t.holding = Read<int32_t>(a, at + kFormItemHeadSize + 20);
            t.side = t.ask && t.price >= t.ask ? 1 : 0;
            AddTickRow(t, -1, 0);
        }
        ScrollToLast(view);
        return;
    }
    if (type == kTickPushType) {
        if (historyDay) return;
        const int at = FindStockBlockA(*answer, nullptr);
        if (at < 0) return;
        const size_t block = kRequestHeadSize + size_t(at);
        const uint32_t count = Read<uint32_t>(a, block + 8);
        const bool all = marketClass == 0x8000 || marketClass == 0x5000 || marketClass == 0x6000 ||
                         marketClass == 0x2000 || (own->codeInfo.marketType & 0xFF00) == 0x2300;
        addTicks(block + 12, count, all, 0);
        ScrollToLast(view);
        return;
    }
    if (!IsAnswerForStock(*answer, nullptr)) return;
    const bool allTicks = marketClass == 0x8000 || (own->codeInfo.marketType & 0xFF00) == 0x2300;
    switch (type) {
        case kQuoteAnswer: {
            if (historyDay || !index) return;
            const int before = rowsInUse_;
            rowsInUse_ = 0;
            const int count = Read<int16_t>(a, 16);
            size_t at = 20;
            for (int i = 0; i < count && length - at >= kFormItemHeadSize; ++i) {
                CodeInfo c;
                std::memcpy(&c, a + at, sizeof c);
                const int size = CQXDisk::IsValidCodeText(c) ? CQXDisk::RealTimeRecordSize(c) : 0;
                if (size <= 0 || length - at - kFormItemHeadSize < size_t(size)) break;
                const StockUserInfo* found = FindStock(&c, false);
                const int32_t last = Read<int32_t>(a, at + kFormItemHeadSize + 12);
                if (found && !found->GetName().empty() && last >= 1) SetIndexRow(*found, last);
                at += kFormItemHeadSize + size_t(size);
            }
            if (rowsInUse_ == 0) rowsInUse_ = before;
            break;
        }
        case kTickChartAnswer:
        case kTicksAnswer:
        case kLastTicksAnswer: {
            if (historyDay) return;
            size_t at = 20;
            size_t count = 0;
            if (type == kTickChartAnswer) {
                if (length < kTickChartTicksAt) return;
                count = Read<uint32_t>(a, kTickChartCountAt);
                at = kTickChartTicksAt;
                if (count > kTickChartShown) {
                    at += (count - kTickChartShown) * kFormTickSize;
                    count = kTickChartShown;
                }
            } else {
                count = Read<uint32_t>(a, 16);
            }
            FormTick first;
            if (at > length || !DecodeFormTick(a + at, length - at, &first)) return;
            Restart(&first);
            addTicks(at, count, allTicks, 0);
            SetScrollOrigin(view, 0, std::max(0, rowsInUse_ - rowsPerPanel_ + 1));
            break;
        }
        case kPastTicksAnswer: {
            if (!historyDay) return;
            const uint32_t count = Read<uint32_t>(a, 16);
            FormTick first;
            if (count < 1 || !DecodeFormTick(a + 20, length - 20, &first)) return;
            Restart(&first);
            FormTick lastOne;
            const size_t lastAt = 20 + (count - 1) * kFormTickSize;
            if (count <= (length - 20) / kFormTickSize && DecodeFormTick(a + lastAt, length - lastAt, &lastOne) &&
                lastOne.volume)
                lastVolume_ = first.volume;
            lastHolding_ = first.holding;
            addTicks(20, count, marketClass == 0x8000, CDrawRStockForm::GetLastHistoryClose());
            break;
        }
        default:
            return;
    }
    ScrollToLast(view);
}
