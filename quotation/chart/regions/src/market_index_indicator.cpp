/*
 * Runs a chart region for one stock index that stacks a per-minute price curve, a volume pane and
 * one breadth or power pane chosen by the page kind. The region owns the per-minute series, and
 * the figures get pointers into them through HandToFigures. ChangeStock sizes and clears the
 * series, RequestData asks for the day so far, TakeAnswer fills the series from the reply, and
 * ApplyPush then extends them with live updates. That order matters: TakeAnswer refuses data until
 * the series have a size, and pushes are dropped until at least one minute is loaded. The cursor
 * index and the count of loaded minutes are shared by drawing, keyboard handling and hit testing.
 */
#include "regions/market_index_indicator.h"
#include "index_cursor_keys.h"
#include "index_hit_search.h"
#include "index_cursor_line.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/index_figures.h"
#include "figures/intraday_figures.h"
#include "figures/intraday_indicators.h"
#include "figures/linear_scale.h"
#include "regions/market_index_trend.h"
#include "regions/splitters.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

using regions_wire::Load;
using regions_wire::Store;

constexpr char kHelpKey[] = "[大盘-分时走势]";
constexpr uint32_t kTimeAxis = 0x88080;
// Holds the bits of kTimeAxis plus 0x20000.
constexpr uint32_t kTimeAxisTop = 0xA8080;
constexpr uint32_t kUpperSplitterId = 0x10000;
constexpr uint32_t kLowerSplitterId = 0x10001;
constexpr int kSplitterHeight = 5;
constexpr int kTitleHeight = 18;
// Offsets of the index entry's own fields in a 0x0A01 push, from the entry's start.
constexpr size_t kItemBuy = 64, kItemSell = 68, kItemAdl = 92, kItemEnd = 96;

// Gives the bytes one minute takes in an answer of this type. Zero marks an unknown type, and
// TakeAnswer must reject it before dividing by the size.
size_t RecordSize(uint16_t type) {
    switch (type) {
    case kIndexTrendType: return 8;
    case kIndexAdlType: return 12;
    case kIndexLongShortType:
    case kIndexBuySellType: return 16;
    default: return 0;
    }
}

// Reads the margins first and changes only the top one, so the left, right and bottom margins stay
// as the scale had them.
void SetTitleRoom(CDrawTechKLine* figure) {
    Margins m = figure->Scale()->GetMargins();
    m.top = kTitleHeight;
    figure->Scale()->SetMargins(m);
}

}  // namespace

// Two page kinds lead to the same indicator. Any other number gives None, which leaves the region
// with price and volume panes only.
IndexIndicator IndicatorOfPageKind(int pageKind) {
    switch (pageKind) {
    case 21: case 30: return IndexIndicator::Adl;
    case 22: case 31: return IndexIndicator::LongShort;
    case 23: case 32: return IndexIndicator::BuySell;
    default: return IndexIndicator::None;
    }
}

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI() { SetHelpKey(kHelpKey); }

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI(CQXView* view, const StockUserInfo* instrument,
                                           int pageKind)
    : CCutRegion(ui::Rect(), view), pageKind_(pageKind) {
    SetHelpKey(kHelpKey);
    AddStyle(1);
    SetState(1);
    // Must run before ChangeStock, which returns at once while indicator_ is None and otherwise
    // uses the figure pointers set here.
    CreateFigures(view);
    ChangeStock(instrument);
}

void CCutMajorIndexADLBBI::CreateFigures(CQXView* view) {
    auto trend = std::make_unique<CDrawTMajorIndexTrend>(ui::Rect(), ui::Rect(), 64);
    trend->SetView(view);
    // The raw pointer is taken before the unique_ptr is moved into AddFigure. The region's figure
    // list then owns the object, and trend_, volume_ and indicatorFigure_ are plain references
    // that must not be deleted.
    trend_ = trend.get();
    AddFigure(std::move(trend));
    auto volume = std::make_unique<CDrawTVolume>(ui::Rect(), ui::Rect(), kTimeAxis);
    volume->SetView(view);
    volume->Scale()->RemoveStyle(kTimeAxis);
    SetTitleRoom(volume.get());
    volume_ = volume.get();
    AddFigure(std::move(volume));
    indicator_ = IndicatorOfPageKind(pageKind_);
    std::unique_ptr<CDrawTechKLine> figure;
    switch (indicator_) {
    case IndexIndicator::Adl:
        figure = std::make_unique<CDrawTMajorIndexADL>(ui::Rect(), ui::Rect());
        requestType_ = kIndexAdlType;
        break;
    case IndexIndicator::LongShort:
        figure = std::make_unique<CDrawTBBI>(ui::Rect(), ui::Rect());
        requestType_ = kIndexLongShortType;
        break;
    case IndexIndicator::BuySell:
        figure = std::make_unique<CDrawTBuySellPower>(ui::Rect(), ui::Rect());
        requestType_ = kIndexBuySellType;
        break;
    case IndexIndicator::None:
        return;  // trend and volume only, no data
    }
    figure->SetView(view);
    figure->Scale()->AddStyle(kTimeAxisTop);
    SetTitleRoom(figure.get());
    indicatorFigure_ = figure.get();
    AddFigure(std::move(figure));
    // Fixed ids let RecalcLayout find the two splitters again through FindChildById, so no
    // pointers to them are kept.
    for (uint32_t id : {kUpperSplitterId, kLowerSplitterId}) {
        auto splitter = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
        splitter->SetFixedId(id, 1);
        AddHelper(std::move(splitter));
    }
}

void CCutMajorIndexADLBBI::Serialize(base::Archive& ar) {
    // The base part goes first in both directions. The page kind is written as a 32-bit integer,
    // so storing and loading must keep the same width and order.
    CCutRegion::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(pageKind_);
    } else {
        int32_t kind = 0;
        ar >> kind;
        pageKind_ = kind;
    }
}

int CCutMajorIndexADLBBI::ChangeStock(const StockUserInfo* instrument) {
    // Returns 0 when nothing was changed. The None case has to leave here, because
    // indicatorFigure_ is used below without a check.
    if (!instrument || indicator_ == IndexIndicator::None) return 0;
    SetStock(instrument);
    prevClose_ = instrument->prevClose;
    if (view_) view_->SetCurrentStock(GetStock());
    trend_->SetPriceFormat(std::max(1, GetStockPriceUnit(&instrument->codeInfo)),
                           GetStockDecimals(&instrument->codeInfo), 0);
    volume_->SetPriceFormat(1, 0, 0);
    volume_->SetStock(instrument);
    // The server's breadth values are whole numbers; buy and sell power comes in hundreds.
    indicatorFigure_->SetPriceFormat(indicator_ == IndexIndicator::BuySell ? 100 : 1, 0, 0);
    if (GetMarketBourseInfo(instrument->codeInfo.marketType)) {
        const MarketTypeInfo* type = GetMarketTypeInfo(instrument->codeInfo.marketType);
        // One slot more than the trading minutes, so that both the first and the last minute have
        // a place: 240 minutes give 241 slots. When the length is unknown, the previous capacity
        // stays, and only a capacity below 1 falls back to kIndexTrendPoints.
        const int points = type && type->totalMinutes > 0 ? type->totalMinutes + 1 : 0;
        if (points > 0) capacity_ = points;
        if (capacity_ < 1) capacity_ = kIndexTrendPoints;
        entries_.assign(size_t(capacity_), MinuteEntry());
        volumes_.assign(size_t(capacity_), 0);
        values_.assign(size_t(capacity_), 0);
        // sell_ has slots only for buy and sell power. For the other indicators it stays empty,
        // which HandToFigures turns into a null series.
        sell_.assign(indicator_ == IndexIndicator::BuySell ? size_t(capacity_) : 0, 0);
        for (const auto& f : Figures())
            if (auto* pane = dynamic_cast<CQXMinuteFigure*>(f.get())) pane->SetDataCount(capacity_);
        cursor_ = -1;
        count_ = 0;
        lastCumulative_ = 0;
        SetInteractMode(0);
        // With count_ at 0 this tells the figures that the new instrument has no minutes yet.
        HandToFigures(0, 0, 0);
    }
    trend_->SetReferencePrice(prevClose_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return 1;
}

// Builds the request for the given instrument, or for the region's own when none is given. On
// failure it returns null and leaves the length at 0. The other parameters are ignored.
RequestPacket CCutMajorIndexADLBBI::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                      int16_t* length, int,
                                                      std::vector<StockUserInfo*>*,
                                                      std::vector<RequestPacket>*,
                                                      std::vector<int16_t>*) {
    if (length) *length = 0;
    StockUserInfo* subject = instrument && *instrument ? *instrument : GetStock();
    if (!subject || requestType_ == 0) return nullptr;
    // The trailing parentheses zero the buffer, so the bytes not written below go out as 0.
    RequestPacket p(new uint8_t[kIndexTrendRequestSize]());
    Store<uint16_t>(p.get(), requestType_);
    // Only the low 8 bits fit. RequestData passes its sequence number here, so 258 would be sent
    // as 2.
    p[2] = uint8_t(kind);
    Store<uint32_t>(p.get() + 4, GetRequesterKey());
    std::memcpy(p.get() + 8, &subject->codeInfo, sizeof(CodeInfo));
    Store<uint16_t>(p.get() + 16, 1);
    std::memcpy(p.get() + 20, &subject->codeInfo, sizeof(CodeInfo));
    if (length) *length = int16_t(kIndexTrendRequestSize);
    return p;
}

void CCutMajorIndexADLBBI::RequestData() {
    StockUserInfo* instrument = GetStock();
    if (!view_ || !instrument || requestType_ == 0) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    RequestPacket own = MakeRequestPacket(&instrument, seq, &length, 0, &list, &packets, &lengths);
    if (!own) return;
    // The packet and its length go to the front of their own lists, so that both lists stay
    // matched by index.
    packets.insert(packets.begin(), std::move(own));
    lengths.insert(lengths.begin(), length);
    SendDataRequests(seq, packets, lengths, list, 1);
}

void CCutMajorIndexADLBBI::HandToFigures(int firstNew, int32_t high, int32_t low) {
    // Points at the price inside the first entry, so successive prices lie sizeof(MinuteEntry)
    // apart, while volumes and values are packed 32-bit integers. Changing the layout of
    // MinuteEntry affects the figures that read this series.
    const int32_t* prices = entries_.empty() ? nullptr : &entries_[0].price;
    // The pointer arrays are locals, so a block built on them is valid only until this method
    // returns.
    const int32_t* trendSeries[] = {prices};
    trend_->OnUpdate(IntradaySeriesBlock{count_, firstNew, prevClose_, high, low, 1, trendSeries},
                     view_);
    const int32_t* volumeSeries[] = {volumes_.empty() ? nullptr : volumes_.data(), prices};
    volume_->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 2, volumeSeries}, view_);
    const int32_t* values[] = {values_.empty() ? nullptr : values_.data(),
                               sell_.empty() ? nullptr : sell_.data()};
    if (auto* power = dynamic_cast<CDrawTBuySellPower*>(indicatorFigure_))
        power->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 2, values}, view_);
    else if (auto* breadth = dynamic_cast<CDrawTBreadth*>(indicatorFigure_))
        breadth->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 1, values}, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Replaces the loaded minutes with those of a full answer. It returns false, with nothing changed,
// when the data is too short, the type is unknown or the series have no size yet.
bool CCutMajorIndexADLBBI::TakeAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kIndexTrendAnswerPoints || entries_.empty()) return false;
    const uint16_t type = Load<uint16_t>(data);
    const size_t record = RecordSize(type);
    if (record == 0) return false;
    const int stated = Load<int16_t>(data + kIndexTrendAnswerCount);
    const int present = int((length - kIndexTrendAnswerPoints) / record);
    // The count stated in the answer is limited by the whole records that really arrived and by
    // the slots available. A negative count becomes 0. For example, 241 stated with 200 present
    // loads 200.
    const int n = std::min({std::max(stated, 0), present, capacity_});
    const int32_t fallback = Load<int32_t>(data + 16);
    lastCumulative_ = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kIndexTrendAnswerPoints + size_t(i) * record;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        // A total that went back counts no volume.
        int32_t v = 0;
        // Records carry a running total, and the minute's volume is the rise over the highest
        // total so far. Totals 100, 250, 240, 300 give volumes 100, 150, 0, 50. A total of 0
        // leaves the highest one untouched. The final value stays in lastCumulative_, from which
        // ApplyPush continues.
        if (cumulative > 0) {
            v = cumulative > lastCumulative_ ? int32_t(cumulative - lastCumulative_) : 0;
            lastCumulative_ = std::max(lastCumulative_, cumulative);
        }
        // A minute with neither new volume nor a positive price repeats the previous minute's
        // entry. The first minute has no predecessor, so it takes the price from the answer's
        // header, or the previous close if that is not positive.
        if (v > 0 || price > 0)
            entries_[size_t(i)] = MinuteEntry{price, 0, 0};
        else if (i == 0)
            entries_[0] = MinuteEntry{fallback > 0 ? fallback : prevClose_, 0, 0};
        else
            entries_[size_t(i)] = entries_[size_t(i - 1)];
        entries_[size_t(i)].flags = 0;
        volumes_[size_t(i)] = v;
        // Zero counts as "no value" here and repeats the previous minute: 5, 0, 7 becomes 5, 5, 7.
        // A zero in the first minute stays, as there is nothing to repeat.
        auto carried = [&](std::vector<int32_t>& series, int32_t value) {
            if (series.empty()) return;
            series[size_t(i)] = value == 0 && i > 0 ? series[size_t(i - 1)] : value;
        };
        // The third field is read only when the answer's type matches the indicator shown.
        // Otherwise prices and volumes are still taken and values_ is left alone.
        if (type == kIndexAdlType && indicator_ == IndexIndicator::Adl) {
            carried(values_, Load<int32_t>(at + 8));
        } else if (type == kIndexLongShortType && indicator_ == IndexIndicator::LongShort) {
            // The two 16-bit counts are widened before subtracting, so the difference cannot
            // overflow: 900 and 1200 give -300. Zero is a real result here, which is why it is not
            // carried over.
            values_[size_t(i)] = int32_t(Load<int16_t>(at + 10)) - Load<int16_t>(at + 12);
        } else if (type == kIndexBuySellType && indicator_ == IndexIndicator::BuySell) {
            carried(values_, Load<int32_t>(at + 8));
            carried(sell_, Load<int32_t>(at + 12));
        }
    }
    count_ = n;
    if (GetStock() && GetStock()->prevClose != 0) prevClose_ = GetStock()->prevClose;
    HandToFigures(0, Load<int32_t>(data + 20), Load<int32_t>(data + 24));
    return true;
}

// Merges one live update into the series. At least one loaded minute is required, because filling
// a gap reads the minute before it, and the minute must lie within the capacity.
void CCutMajorIndexADLBBI::ApplyPush(const IndexIndicatorPush& item) {
    if (count_ < 1 || entries_.empty() || item.minute < 0 || item.minute >= capacity_) return;
    const int c = count_;
    const size_t m = size_t(item.minute);
    // A total that went back adds nothing and is not taken.
    const int32_t v = item.cumulative > lastCumulative_ ? int32_t(item.cumulative - lastCumulative_) : 0;
    lastCumulative_ = std::max(lastCumulative_, item.cumulative);
    if (item.minute >= c) {
        // Minutes without a push repeat the last price and have no volume. With 10 minutes loaded
        // and a push for minute 13, slots 10 to 12 are filled from slot 9, the count becomes 14,
        // and the whole rise in the total goes to minute 13.
        for (int k = c; k < item.minute; ++k) {
            entries_[size_t(k)] = entries_[size_t(k - 1)];
            volumes_[size_t(k)] = 0;
            if (indicator_ == IndexIndicator::LongShort) values_[size_t(k)] = 0;
            if (indicator_ == IndexIndicator::BuySell) values_[size_t(k)] = sell_[size_t(k)] = 0;
            if (indicator_ == IndexIndicator::Adl) values_[size_t(k)] = values_[size_t(k - 1)];
        }
        // The slot may still hold a figure from an earlier, longer load, so it is cleared before
        // the volume is added below.
        volumes_[m] = 0;
        count_ = item.minute + 1;
    }
    entries_[m].price = item.price;
    // Added rather than assigned, because several pushes can fall into the same minute, each
    // bringing only its rise in the total.
    volumes_[m] += v;
    if (indicator_ == IndexIndicator::BuySell) {
        values_[m] = item.buy;
        sell_[m] = item.sell;
    } else if (indicator_ == IndexIndicator::Adl) {
        values_[m] = item.adl;
    } else if (indicator_ == IndexIndicator::LongShort && item.minute >= c) {
        // The push carries no long/short value: the minute keeps the last one known.
        values_[m] = m > 0 ? values_[m - 1] : 0;
    }
    // Starts one before the old end, since the last loaded minute may be the one this push
    // changed.
    HandToFigures(std::max(0, c - 1), item.high, item.low);
}

void CCutMajorIndexADLBBI::OnCommData(const CommData* data, CQXView*) {
    if (!data || !data->data || data->length < 20 || !IsCurrentAnswer(data) || !GetStock()) return;
    const uint16_t type = Load<uint16_t>(data->data);
    // Pushes are handled before the IsMyAnswer check, which is applied only to other message
    // types.
    if (type == kPushRealTimeType) {
        if (count_ < 1) return;
        IndexIndicatorPush item;
        // The remaining fields of the item, such as minute, price and running total, come from
        // this call. Only the three indicator values are read here, at offsets from the entry's
        // start.
        const uint8_t* entry = FindIndexPushEntry(*this, *data, kItemEnd, &item);
        if (!entry) return;
        item.buy = Load<int32_t>(entry + kItemBuy);
        item.sell = Load<int32_t>(entry + kItemSell);
        item.adl = Load<int32_t>(entry + kItemAdl);
        ApplyPush(item);
        return;
    }
    if (!IsMyAnswer(*data)) return;
    TakeAnswer(data->data, size_t(data->length));
}

// Splits the height among the panes, either by their former shares or by the default of a half, a
// quarter and the rest. A nonzero result from the base class means the layout is already done.
int CCutMajorIndexADLBBI::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    const ui::Rect oldTrend = trend_->GetRect(), oldVolume = volume_->GetRect();
    // Without an indicator pane this is 0, which turns off keeping proportions and also prevents a
    // division by zero below.
    const int united = indicatorFigure_ ? indicatorFigure_->GetRect().bottom - oldTrend.top : 0;
    const bool keep = keepProportions && !oldTrend.IsRectEmpty() && united > 0;
    rect_ = r;
    const int h = r.Height();
    // The product is formed in 64 bits to avoid overflow. With a former trend height of 300 out of
    // 600 and a new height of 400, the trend gets 200. By default, 400 splits into 200 and 100,
    // with about 100 left for the indicator.
    const int trendBottom = r.top + (keep ? int(int64_t(h) * oldTrend.Height() / united) : h / 2);
    const int volumeBottom =
        trendBottom + (keep ? int(int64_t(h) * oldVolume.Height() / united) : h / 4);
    trend_->MoveRect(ui::Rect(r.left, r.top, r.right, trendBottom), nullptr);
    if (!indicatorFigure_) {
        volume_->MoveRect(ui::Rect(r.left, trendBottom + 1, r.right, r.bottom), nullptr);
    } else {
        volume_->MoveRect(ui::Rect(r.left, trendBottom + 1, r.right, volumeBottom), nullptr);
        indicatorFigure_->MoveRect(ui::Rect(r.left, volumeBottom + 1, r.right, r.bottom), nullptr);
    }
    const struct {
        uint32_t id;
        int at;
        CQXBase* above;
        CQXBase* below;
    } splits[] = {{kUpperSplitterId, trendBottom, trend_, volume_},
                  {kLowerSplitterId, volumeBottom, volume_, indicatorFigure_}};
    for (const auto& s : splits) {
        CQXBase* splitter = FindChildById(s.id);
        if (!splitter || !s.below) continue;
        // Layout runs repeatedly, so the links of the previous run are cleared before the
        // neighbours are linked again.
        splitter->ClearSplitLinks();
        splitter->AddVertLinkBefore(s.above);
        splitter->AddVertLinkAfter(s.below);
        splitter->MoveRect(ui::Rect(r.left, s.at, r.right, s.at + kSplitterHeight), nullptr);
        splitter->RecalcPosition();
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

void CCutMajorIndexADLBBI::Draw(ui::DC* dc, const ui::Rect&) {
    if (cursor_ < 0 || !trend_ || !indicatorFigure_) return;
    // One line crosses the three panes, from below the trend's top margin to above the indicator's
    // bottom margin.
    index_cursor::DrawLine(dc, trend_, cursor_, rect_.top + trend_->Scale()->GetMargins().top,
                           rect_.bottom - indicatorFigure_->Scale()->GetMargins().bottom);
}

void CCutMajorIndexADLBBI::MoveCursorTo(int index, int, CQXView* view) {
    if (index == cursor_) return;
    CQXView* v = view ? view : view_;
    // An index past the loaded minutes hides the cursor instead of stopping at the last one. The
    // figures are told only about a visible position.
    cursor_ = index < count_ ? index : -1;
    SetInteractMode(cursor_ >= 0 ? 1 : 0);
    if (cursor_ >= 0) {
        if (auto* m = dynamic_cast<CDrawTMinuteIndicator*>(indicatorFigure_))
            m->SetCursorMinute(cursor_, v, nullptr);
        trend_->SetCursorIndex(cursor_, v, nullptr);
        volume_->SetCursorIndex(cursor_, v, nullptr);
    }
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
}

int CCutMajorIndexADLBBI::OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) {
    // The figure last hit gets the key first, and a nonzero result ends the handling.
    if (hit_)
        if (const int taken = hit_->OnViewKeyDown(key, repeat, flags, view)) return taken;
    const int first = std::max(0, trend_->GetFirstVisible());
    // StepCursor reports the target here, and it is used only when the result is Move.
    int to = -1;
    switch (index_keys::StepCursor(key, ui::GetKeyState(ui::VK_CONTROL) < 0, cursor_, first,
                                   trend_->GetVisibleEnd() - first, count_, &to)) {
    case index_keys::CursorKey::NotHandled: return 0;
    case index_keys::CursorKey::Handled: return 1;
    case index_keys::CursorKey::Move: break;
    }
    MoveCursorTo(to, 0, view);
    return 1;
}

int CCutMajorIndexADLBBI::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (key != ui::VK_UP && key != ui::VK_DOWN) return 0;
    CQXView* v = view ? view : view_;
    // A negative level counts as 0 before the step, and the result is kept between 0 and
    // kIndexZoomLevels - 1. Up zooms in and Down zooms out.
    const int level = std::clamp(std::max(zoomLevel_, 0) + (key == ui::VK_UP ? 1 : -1), 0,
                                 kIndexZoomLevels - 1);
    // At either end of the range nothing changes, but the key still counts as handled.
    if (level == zoomLevel_) return 1;
    zoomLevel_ = level;
    // Higher levels show fewer minutes. With a capacity of 240 and, for example, 4 levels, level 1
    // shows 180 and level 3 shows 60. At least one minute is shown.
    const int shown = std::max(1, capacity_ - capacity_ * level / kIndexZoomLevels);
    for (const auto& f : Figures())
        if (auto* pane = dynamic_cast<CDrawTechKLine*>(f.get())) pane->SetZoomLevel(level, v, nullptr, shown);
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
    return 1;
}

int CCutMajorIndexADLBBI::HitTest(int x, int y, CQXView* view, int select) {
    // The search receives the address of hit_, which the key, handle and help methods use
    // afterwards.
    return index_hit::Search(*this, &hit_, x, y, view ? view : view_, select, count_);
}

void CCutMajorIndexADLBBI::MoveHandleTo(int handle, int x, int y, CQXView* view) {
    index_hit::MoveHandle(*this, &hit_, handle, x, y, view ? view : view_, count_);
}

int CCutMajorIndexADLBBI::GetHandleCursor(int handle) const { return index_hit::HandleCursor(hit_, handle); }

std::string CCutMajorIndexADLBBI::GetHelpKey() const {
    // The help key of the hit figure wins. The region's own key is used when there is no such
    // figure or its key is empty.
    std::string key = hit_ ? hit_->GetHelpKey() : std::string();
    return key.empty() ? CCutRegion::GetHelpKey() : key;
}
