#include "regions/stock_trend.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_view.h"
#include "base/live_objects.h"
#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "figures/intraday_figures.h"
#include "figures/linear_scale.h"
#include "regions/splitters.h"

namespace {

using regions_wire::Load;
using regions_wire::kPushEntryMinute;
using regions_wire::kPushEntryQuote;

constexpr char kHelpKey[] = "[分时走势]";
constexpr uint32_t kTrendScaleStyle = kScaleLeftMargin | kScaleRightMargin | kScaleBottomMargin |
                                      kScaleTopMargin | kScaleLeftLabels | kScaleRightLabels |
                                      kScaleFrame;
constexpr int kPaneTitleHeight = 18;
constexpr int kSplitterHeight = 5;
constexpr int kPushQuoteFields = 5;
constexpr int kSendBatchFlags = 1;


void PrepareFigure(CDrawTechKLine* figure, CQXView* view) {
    figure->SetView(view);
    Margins m = figure->Scale()->GetMargins();
    m.top = kPaneTitleHeight;
    figure->Scale()->SetMargins(m);
}

}  // namespace

CCutStockTrend::CCutStockTrend() { SetHelpKey(kHelpKey); }

CCutStockTrend::CCutStockTrend(const ui::Rect& rect, CQXView* view,
                               const StockUserInfo* instrument, uint32_t style)
    : CCutRegion(rect, view) {
    SetHelpKey(kHelpKey);
    AddStyle(style | 1);
    SetState(1);
    auto price = std::make_unique<CDrawTStockTrend>(ui::Rect(), ui::Rect(), kTrendScaleStyle);
    price->SetIntradayRegion(this);
    PrepareFigure(price.get(), view);
    price_ = price.get();
    AddFigure(std::move(price));
    auto volume = std::make_unique<CDrawTVolume>(ui::Rect(), ui::Rect(),
                                                 kTrendScaleStyle | kScaleXLabels |
                                                     kScaleTimeLabels);
    PrepareFigure(volume.get(), view);
    volumeFigure_ = volume.get();
    AddFigure(std::move(volume));
    auto splitter = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
    splitter->SetFixedId(kTrendUpperSplitterId, 1);
    AddHelper(std::move(splitter));
    if (instrument) ChangeStock(instrument);
}

CCutStockTrend::~CCutStockTrend() {
    if (timerWindow_) ui::KillTimer(timerWindow_, GetRequesterKey());
}

int CCutStockTrend::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    rect_ = r;
    // The price pane takes two thirds; the volume pane the rest below the splitter.
    const int split = r.top + (r.Height() * 2) / 3;
    CQXBase* splitter = Helpers().empty() ? nullptr : Helpers()[0].get();
    price_->MoveRect(ui::Rect(r.left, r.top, r.right, split), nullptr);
    volumeFigure_->MoveRect(ui::Rect(r.left, split + 1, r.right, r.bottom), nullptr);
    if (splitter) {
        splitter->ClearSplitLinks();
        splitter->AddVertLinkBefore(price_);
        splitter->AddVertLinkAfter(volumeFigure_);
        splitter->MoveRect(ui::Rect(r.left, split, r.right, split + kSplitterHeight), nullptr);
        splitter->RecalcPosition();
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

void CCutStockTrend::SetPointCount(int capacity) {
    if (capacity == capacity_) return;
    count_ = 0;
    capacity_ = std::max(capacity, 0);
    points_.assign(size_t(capacity_), MinuteEntry());
    volume_.assign(size_t(capacity_), 0);
    average_.assign(size_t(capacity_), 0);
    price_->SetDataCount(capacity_);
    volumeFigure_->SetDataCount(capacity_);
}

void CCutStockTrend::ResetForStock() {
    const StockUserInfo* instrument = GetStock();
    if (!instrument) return;
    const MarketTypeInfo* type = GetMarketTypeInfo(instrument->codeInfo.marketType);
    dayPoints_ = type && type->totalMinutes > 0 ? type->totalMinutes + 1 : 241;
    prevClose_ = instrument->prevClose;
    if (GetMarketBourseInfo(instrument->codeInfo.marketType)) {
        capacity_ = -1;  // sized anew even for an equal count
        SetPointCount(type && type->totalMinutes > 0 ? type->totalMinutes + 1 : 1);
    }
    count_ = 0;
    reference_ = 0;
    totalVolume_ = totalAmount_ = 0;
    dayHigh_ = dayLow_ = 0;
    HandSeriesToFigures(0, 0, 0);
}

int CCutStockTrend::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    SetStock(instrument);
    if (view_) view_->SetCurrentStock(GetStock());
    price_->SetStock(instrument);
    volumeFigure_->SetStock(instrument);
    if (const MarketTypeInfo* type = GetMarketTypeInfo(instrument->codeInfo.marketType)) {
        const int unit = type->priceUnit > 0 ? type->priceUnit : 1;
        const int decimals = type->decimals > 0 ? type->decimals : 2;
        price_->SetPriceFormat(unit, decimals, 0);
        volumeFigure_->SetPriceFormat(1, 0, 0);
    }
    price_->SetCaption(instrument->GetName() + " 分时走势");
    ResetForStock();
    return 1;
}

RequestPacket CCutStockTrend::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                int16_t* length, int, std::vector<StockUserInfo*>*,
                                                std::vector<RequestPacket>*,
                                                std::vector<int16_t>*) {
    if (length) *length = 0;
    StockUserInfo* subject = instrument && *instrument ? *instrument : GetStock();
    if (!subject) return nullptr;
    RequestPacket p(new uint8_t[kTrendRequestSize]());
    const uint16_t type = kTrendRequestType;
    std::memcpy(p.get(), &type, 2);
    p[2] = uint8_t(kind);
    const uint32_t key = GetRequesterKey();
    std::memcpy(p.get() + 4, &key, 4);
    std::memcpy(p.get() + 8, &subject->codeInfo, sizeof(CodeInfo));
    const int16_t one = 1;
    std::memcpy(p.get() + 16, &one, 2);
    std::memcpy(p.get() + 20, &subject->codeInfo, sizeof(CodeInfo));
    if (length) *length = int16_t(kTrendRequestSize);
    return p;
}

void CCutStockTrend::RequestData() {
    StockUserInfo* instrument = GetStock();
    if (!view_ || !instrument) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    RequestPacket own = MakeRequestPacket(&instrument, seq, &length, 0, &list, &packets, &lengths);
    if (!own) return;
    packets.insert(packets.begin(), std::move(own));
    lengths.insert(lengths.begin(), length);
    SendDataRequests(seq, packets, lengths, list, kSendBatchFlags);
}

int CCutStockTrend::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    constexpr unsigned kPageUp = 33, kPageDown = 34;
    if (key != kPageUp && key != kPageDown) return 0;
    StockUserInfo* held = GetStock();
    if (!held) return 1;
    CQXView* v = view ? view : view_;
    StockUserInfo* next = nullptr;
    if (v && v->GetPageStockList() && !v->GetPageStockList()->empty()) {
        next = v->GetNextPageStock(held, key == kPageDown);
    } else {
        const std::string code = held->GetCode();
        const uint16_t market = held->codeInfo.marketType;
        next = key == kPageDown ? GetNextStock(code.c_str(), market, kFindByCode)
                                : GetPrevStock(code.c_str(), market, kFindByCode);
    }
    if (!next) return 1;
    const StockUserInfo copy = *next;
    ChangeStock(&copy);
    // Keys held down page quickly: only the instrument they rest on is asked for.
    const ui::HWND window = v ? v->GetSafeHwnd() : 0;
    if (!window) {
        RequestData();
        return 1;
    }
    if (timerWindow_) ui::KillTimer(timerWindow_, GetRequesterKey());
    timerWindow_ = window;
    ui::SetTimer(window, GetRequesterKey(), kTrendRefreshDelayMs, &OnRefreshTimer);
    return 1;
}

void CCutStockTrend::OnRefreshTimer(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    ui::KillTimer(hwnd, id);
    // The timer carries the region's live key: a region gone since is not found.
    if (auto* region = dynamic_cast<CCutStockTrend*>(base::LookupLive<CQXBase>(uint32_t(id)))) {
        region->timerWindow_ = 0;
        region->RequestData();
    }
}

int32_t CCutStockTrend::AverageNow() const {
    return totalVolume_ > 0 ? int32_t(totalAmount_ / totalVolume_ + 0.5) : prevClose_;
}

bool CCutStockTrend::TakeTrendAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kTrendAnswerPoints) return false;
    const int stated = Load<int16_t>(data + 16);
    SetPointCount(dayPoints_);
    const size_t present = (length - kTrendAnswerPoints) / kTrendPointSize;
    const int n = std::min({std::max(stated, 0), int(present), capacity_});
    const int32_t open = Load<int32_t>(data + kTrendAnswerQuote);
    dayHigh_ = Load<int32_t>(data + kTrendAnswerQuote + 4);
    dayLow_ = Load<int32_t>(data + kTrendAnswerQuote + 8);
    totalVolume_ = totalAmount_ = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kTrendAnswerPoints + size_t(i) * kTrendPointSize;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        MinuteEntry& point = points_[size_t(i)];
        if (i > 0 && cumulative < totalVolume_) {
            // A cumulative volume that went back: the previous minute is taken back.
            totalVolume_ -= volume_[size_t(i - 1)];
            totalAmount_ -= double(points_[size_t(i - 1)].price) * volume_[size_t(i - 1)];
            volume_[size_t(i - 1)] = 0;
        }
        if (price < 1) {
            point = i == 0 ? MinuteEntry{open >= 1 ? open : prevClose_, 0, 0} : points_[size_t(i - 1)];
        } else {
            point = MinuteEntry{price, 0, 0};
        }
        int32_t v = 0;
        if (cumulative != 0) {
            v = cumulative > totalVolume_ ? int32_t(cumulative - totalVolume_) : 0;
            totalVolume_ = std::max(totalVolume_, double(cumulative));
        }
        volume_[size_t(i)] = v;
        totalAmount_ += double(point.price) * v;
        if (totalVolume_ > 0) {
            average_[size_t(i)] = AverageNow();
        } else {
            if (open > 0) point.price = open;
            average_[size_t(i)] = point.price;
        }
    }
    count_ = n;
    reference_ = prevClose_;
    if (reference_ != 0) HandSeriesToFigures(0, dayHigh_, dayLow_);
    return true;
}

int32_t CCutStockTrend::TakeCumulative(uint32_t cumulative) {
    // A cumulative volume that went back counts 0 and the total keeps the larger value.
    const int32_t v = cumulative > totalVolume_ ? int32_t(cumulative - totalVolume_) : 0;
    totalVolume_ = std::max(totalVolume_, double(cumulative));
    return v;
}

void CCutStockTrend::FillGap(int index) {
    while (count_ > 0 && count_ < index) {
        points_[size_t(count_)] = points_[size_t(count_ - 1)];
        volume_[size_t(count_)] = 0;
        average_[size_t(count_)] = average_[size_t(count_ - 1)];
        ++count_;
    }
}

void CCutStockTrend::ApplyPush(int minuteIndex, const int32_t* q) {
    if (!q || count_ < 1 || minuteIndex < 0 || minuteIndex >= capacity_) return;
    const int c = count_;
    const int idx = minuteIndex;
    const int32_t last = q[3];
    if (idx < c) {
        if (last > 0) {
            points_[size_t(idx)] = MinuteEntry{last, 0, 0};
            const int32_t v = TakeCumulative(uint32_t(q[4]));
            totalAmount_ += double(last) * v;
            volume_[size_t(idx)] += v;
        }
    } else {
        FillGap(idx);
        if (last > 0) {
            points_[size_t(idx)] = MinuteEntry{last, 0, 0};
            const int32_t v = TakeCumulative(uint32_t(q[4]));
            totalAmount_ += double(last) * v;
            volume_[size_t(idx)] = v;
        } else {
            points_[size_t(idx)] = points_[size_t(idx - 1)];
            volume_[size_t(idx)] = 0;
        }
        ++count_;
    }
    average_[size_t(idx)] = AverageNow();
    if (q[1] > 0) dayHigh_ = q[1];
    if (q[2] > 0) dayLow_ = q[2];
    if (prevClose_ != 0) reference_ = prevClose_;
    HandSeriesToFigures(std::max(0, c - 1), dayHigh_, dayLow_);
}

void CCutStockTrend::ApplyTick(int m, int32_t price, uint32_t pushed) {
    if (m < 0 || m >= capacity_ || !GetStock()) return;
    const uint16_t marketClass = GetStock()->codeInfo.marketType & 0xF000;
    const bool cumulative = marketClass == 0x5000 || marketClass == 0x6000;
    auto minuteVolume = [&]() -> int32_t {
        if (!cumulative) {
            totalVolume_ += pushed;
            return int32_t(pushed);
        }
        return pushed != 0 ? TakeCumulative(pushed) : 0;
    };
    const int c = count_;
    // A tick of a minute already shown goes to the last point.
    const int at = m < c ? c - 1 : m;
    if (m >= c) FillGap(m);
    if (price > 0) {
        const int32_t v = minuteVolume();
        points_[size_t(at)] = MinuteEntry{price, 0, 0};
        totalAmount_ += double(price) * v;
        volume_[size_t(at)] += v;
    } else if (m >= c && at > 0) {
        points_[size_t(at)] = points_[size_t(at - 1)];
    }
    if (totalVolume_ > 0)
        average_[size_t(at)] = int32_t(totalAmount_ / totalVolume_ + 0.5);
    else
        average_[size_t(at)] = at > 0 && m < c ? average_[size_t(at - 1)] : prevClose_;
    if (m >= c) ++count_;
    if (prevClose_ != 0) reference_ = prevClose_;
    HandSeriesToFigures(std::max(0, c - 1), dayHigh_, dayLow_);
}

void CCutStockTrend::TakeTickPush(const uint8_t* data, size_t length) {
    constexpr size_t kBlockHead = 12;  // code and tick count
    constexpr size_t kTickSize = 24;
    if (!GetStock() || length < 20) return;
    const int blocks = Load<int16_t>(data + 16);
    size_t at = 20;
    for (int i = 0; i < blocks && at + kBlockHead <= length; ++i) {
        CodeInfo code;
        std::memcpy(&code, data + at, sizeof code);
        const int32_t ticks = Load<int32_t>(data + at + 8);
        if (ticks < 0 || uint64_t(ticks) * kTickSize > length - at - kBlockHead) return;
        if (code == GetStock()->codeInfo) {
            if (ticks < 1) return;
            const uint8_t* tick = data + at + kBlockHead;
            ApplyTick(Load<int16_t>(tick), Load<int32_t>(tick + 4), Load<uint32_t>(tick + 8));
            return;
        }
        at += kBlockHead + size_t(ticks) * kTickSize;
    }
}

void CCutStockTrend::HandSeriesToFigures(int firstNew, int high, int low) {
    const int32_t* trendSeries[] = {points_.empty() ? nullptr : &points_[0].price,
                                    average_.empty() ? nullptr : average_.data()};
    const IntradaySeriesBlock trend{count_, firstNew, reference_, high, low, 2, trendSeries};
    price_->UpdateData(trend, &sharedValue_, view_);
    const int32_t* volumeSeries[] = {volume_.empty() ? nullptr : volume_.data(),
                                     points_.empty() ? nullptr : &points_[0].price};
    const IntradaySeriesBlock volume{count_, firstNew, 0, 0, 0, 2, volumeSeries};
    volumeFigure_->UpdateData(volume, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

void CCutStockTrend::OnCommData(const CommData* data, CQXView*) {
    if (!data || !data->data || data->length < 20 || !IsCurrentAnswer(data)) return;
    const uint16_t type = Load<uint16_t>(data->data);
    if (type == kTickPushType) {
        if (count_ > 0) TakeTickPush(data->data, size_t(data->length));
        return;
    }
    if (type == kPushRealTimeType) {
        const uint8_t* entry = nullptr;
        if (FindStockRealTime(*data, &entry, GetStock(), nullptr) < 0 || !entry) return;
        const size_t offset = size_t(entry - data->data);
        if (offset + kPushEntryQuote + 4 * kPushQuoteFields > size_t(data->length)) return;
        int32_t quote[kPushQuoteFields];
        std::memcpy(quote, entry + kPushEntryQuote, sizeof quote);
        ApplyPush(Load<uint16_t>(entry + kPushEntryMinute), quote);
        return;
    }
    if (type != kTrendRequestType || !IsMyAnswer(*data)) return;
    CodeInfo code;
    std::memcpy(&code, data->data + 8, sizeof code);
    if (!GetStock() || !(code == GetStock()->codeInfo)) return;
    TakeTrendAnswer(data->data, size_t(data->length));
}
