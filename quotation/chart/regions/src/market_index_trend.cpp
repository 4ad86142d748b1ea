/*
 * Shows one index's trading day as two stacked figures, prices above and volumes below, with a
 * splitter between them and a cursor across both. Choosing an instrument empties the per-minute
 * arrays, a trend answer then fills them from the start, and later pushes change or extend them;
 * all three end by handing the arrays to the figures. Entries from count_ on hold nothing valid,
 * and pushes are ignored until an answer has supplied at least one minute. Leading pages add two
 * more series beside the price and keep their index fixed.
 */
#include "regions/market_index_trend.h"
#include "index_cursor_keys.h"
#include "index_hit_search.h"
#include "index_cursor_line.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/index_figures.h"
#include "figures/intraday_figures.h"
#include "figures/linear_scale.h"
#include "regions/index_codes.h"
#include "regions/splitters.h"
#include "regions/stock_trend.h"
#include "regions/view_messages.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

using regions_wire::Load;
using regions_wire::Store;

constexpr char kHelpKey[] = "[大盘-分时走势]";
constexpr uint32_t kTrendFigureStyle = 64;
constexpr uint32_t kVolumeFigureStyle = 0x88080;
constexpr uint32_t kLeadingScaleBit = 0x20000;
// Includes kLeadingScaleBit: 0x20020 is 0x20000 with 0x20. Setting or removing one of the two
// styles on the trend scale therefore also touches the other.
constexpr uint32_t kScaleModeBits = 0x20020;
constexpr uint32_t kSplitterId = 0x10000;
constexpr int kSplitterHeight = 5;
constexpr int kVolumeTitleHeight = 18;
constexpr size_t kPlainRecord = 8;
constexpr size_t kLeadingRecord = 16;
// Offsets of the index entry's own fields in a 0x0A01 push, from the entry's start.
constexpr size_t kItemLeading = 74, kItemValueA = 76, kItemValueB = 78, kItemEnd = 80;

}  // namespace

CCutMajorIndexTrend::CCutMajorIndexTrend() { SetHelpKey(kHelpKey); }

CCutMajorIndexTrend::CCutMajorIndexTrend(CQXView* view, const StockUserInfo* instrument,
                                         int pageKind)
    : CCutRegion(ui::Rect(), view), pageKind_(pageKind) {
    SetHelpKey(kHelpKey);
    AddStyle(1);
    SetState(1);
    CreateFigures(view);
    if (instrument) ChangeStock(instrument);
    invalid_ = rect_;
}

CCutMajorIndexTrend::~CCutMajorIndexTrend() = default;

// trend_ and volume_ are plain pointers to figures that the base region owns after AddFigure, so
// each is taken before the move. Deleting a figure through the base would leave its pointer here
// dangling.
void CCutMajorIndexTrend::CreateFigures(CQXView* view) {
    auto trend = std::make_unique<CDrawTMajorIndexTrend>(ui::Rect(), ui::Rect(), kTrendFigureStyle);
    trend->SetView(view);
    trend_ = trend.get();
    AddFigure(std::move(trend));
    auto volume = std::make_unique<CDrawTVolume>(ui::Rect(), ui::Rect(), kVolumeFigureStyle);
    volume->SetView(view);
    // Room for the volume title under the index's lowest label.
    Margins m = volume->Scale()->GetMargins();
    m.top = kVolumeTitleHeight;
    volume->Scale()->SetMargins(m);
    volume_ = volume.get();
    AddFigure(std::move(volume));
    auto splitter = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
    splitter->SetFixedId(kSplitterId, 1);
    AddHelper(std::move(splitter));
}

// Makes room for the whole day at once, so that a minute number indexes the arrays directly. An
// empty difference_ or leading_ means that no leading answer has come yet and stays empty here;
// HandToFigures relies on that.
void CCutMajorIndexTrend::SizeDay() {
    capacity_ = kIndexTrendPoints;
    entries_.assign(size_t(capacity_), MinuteEntry());
    volumes_.assign(size_t(capacity_), 0);
    if (!difference_.empty()) difference_.assign(size_t(capacity_), 0);
    if (!leading_.empty()) leading_.assign(size_t(capacity_), 0);
    trend_->SetDataCount(capacity_);
    volume_->SetDataCount(capacity_);
}

// Switches to another index and drops the data of the last one. It sends no request, so a caller
// has to follow it with RequestData, as the page keys do. A null instrument changes nothing and
// returns 0.
int CCutMajorIndexTrend::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return 0;
    SetStock(instrument);
    TranslateIndexCode(&instrument->codeInfo, &translated_.codeInfo);
    std::memcpy(translated_.name, instrument->name, sizeof translated_.name);
    translated_.prevClose = instrument->prevClose;
    if (IsLeadingPage()) {
        trend_->Scale()->AddStyle(kLeadingScaleBit);
        title_ = pageKind_ == kPageLeadingShanghai ? "上证领先" : "深证领先";
    } else {
        trend_->Scale()->RemoveStyle(kLeadingScaleBit);
        title_ = instrument->GetName();
    }
    if (view_) view_->SetCurrentStock(GetStock());
    const int unit = std::max(1, GetStockPriceUnit(&instrument->codeInfo));
    trend_->SetPriceFormat(unit, GetStockDecimals(&instrument->codeInfo), 0);
    volume_->SetPriceFormat(1, 0, 0);
    volume_->SetStock(instrument);
    SizeDay();
    prevClose_ = instrument->prevClose;
    trend_->SetReferencePrice(prevClose_);
    count_ = 0;
    cursor_ = -1;
    lastCumulative_ = turnover_ = 0;
    marks_.clear();
    infoReceived_ = false;
    HandToFigures(0, 0, 0);
    return 1;
}

// Builds the trend request and, until an information list has been taken, lets the view add
// packets for that list to the caller's vectors. *length is 0 whenever null is returned. A missing
// *instrument falls back to the region's own, which the information request uses in either case.
RequestPacket CCutMajorIndexTrend::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                     int16_t* length, int,
                                                     std::vector<StockUserInfo*>* list,
                                                     std::vector<RequestPacket>* packets,
                                                     std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    StockUserInfo* subject = instrument && *instrument ? *instrument : GetStock();
    if (!subject) return nullptr;
    // The index's information list, once per instrument; pages that serve none add nothing.
    if (!infoReceived_ && list && packets && lengths && view_ && GetStock()) {
        InfoIndexRequestRecord record;
        record.kind = kInfoKindTrend;
        record.instrument = *GetStock();
        record.instrument.codeInfo = translated_.codeInfo;
        record.packets = packets;
        record.lengths = lengths;
        view_->SendViewMessage(kViewMessageInfoIndexRequest, &record);
    }
    RequestPacket p(new uint8_t[kIndexTrendRequestSize]());
    Store<uint16_t>(p.get(), IsLeadingPage() ? kIndexLeadingTrendType : kIndexTrendType);
    p[2] = uint8_t(kind);
    Store<uint32_t>(p.get() + 4, GetRequesterKey());
    std::memcpy(p.get() + 8, &subject->codeInfo, sizeof(CodeInfo));
    Store<uint16_t>(p.get() + 16, 1);
    std::memcpy(p.get() + 20, &subject->codeInfo, sizeof(CodeInfo));
    if (length) *length = int16_t(kIndexTrendRequestSize);
    return p;
}

void CCutMajorIndexTrend::RequestData() {
    StockUserInfo* instrument = GetStock();
    if (!view_ || !instrument) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    RequestPacket own = MakeRequestPacket(&instrument, seq, &length, 0, &list, &packets, &lengths);
    if (!own) return;
    // The trend packet goes ahead of any information packets collected while it was built. Both
    // vectors change together, because entry i of lengths belongs to entry i of packets.
    packets.insert(packets.begin(), std::move(own));
    lengths.insert(lengths.begin(), length);
    SendDataRequests(seq, packets, lengths, list, 1);
}

// Passes the arrays to both figures and asks for a repaint. The order of the series matters:
// price, leading and difference for the trend, volume and price for the volume figure. The two
// leading series go along only on a leading page whose answer has filled them; otherwise the trend
// gets the price alone.
void CCutMajorIndexTrend::HandToFigures(int firstNew, int32_t high, int32_t low) {
    const bool leading = IsLeadingPage() && !leading_.empty();
    const int32_t* trendSeries[] = {entries_.empty() ? nullptr : &entries_[0].price,
                                    leading ? leading_.data() : nullptr,
                                    leading ? difference_.data() : nullptr};
    trend_->OnUpdate(IntradaySeriesBlock{count_, firstNew, prevClose_, high, low, leading ? 3 : 1,
                                         trendSeries},
                     view_);
    const int32_t* volumeSeries[] = {volumes_.empty() ? nullptr : volumes_.data(),
                                     entries_.empty() ? nullptr : &entries_[0].price};
    volume_->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 2, volumeSeries}, view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// change is in ten-thousandths of the previous close, and the fraction of the result is cut off.
// With a previous close of 320000, a change of 625 gives 1.0625 * 320000 = 340000, and a change of
// 0 gives the previous close.
int32_t CCutMajorIndexTrend::LeadingValue(int16_t change) const {
    return int32_t((double(change) / 10000.0 + 1.0) * prevClose_);
}

// Replaces the day with the minutes of one answer. A short header or an unknown type alters
// nothing. The record size follows the type of the answer, not the kind of page.
bool CCutMajorIndexTrend::TakeTrendAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kIndexTrendAnswerPoints || !GetStock()) return false;
    const uint16_t type = Load<uint16_t>(data);
    if (type != kIndexTrendType && type != kIndexLeadingTrendType) return false;
    const bool extended = type == kIndexLeadingTrendType;
    const size_t record = extended ? kLeadingRecord : kPlainRecord;
    const int stated = Load<int16_t>(data + kIndexTrendAnswerCount);
    const int present = int((length - kIndexTrendAnswerPoints) / record);
    // The smallest bound wins: the stated count with negatives taken as 0, the whole records that
    // arrived, or the room in the arrays. If 5 records of 16 bytes are stated but 50 bytes follow
    // the header, 50 / 16 makes n 3.
    const int n = std::min({std::max(stated, 0), present, capacity_});
    const int32_t fallback = Load<int32_t>(data + 16);
    if (extended) {
        difference_.assign(size_t(capacity_), 0);
        leading_.assign(size_t(capacity_), 0);
    }
    lastCumulative_ = turnover_ = 0;
    int16_t lastChange = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kIndexTrendAnswerPoints + size_t(i) * record;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        // A total that went back counts no volume.
        int32_t v = 0;
        // A total of 0 adds no volume and leaves the running maximum alone. Totals of 100, 250, 0,
        // 240 and 300 give volumes of 100, 150, 0, 0 and 50, since both 240 and 300 are measured
        // against 250.
        if (cumulative != 0) {
            v = cumulative > lastCumulative_ ? int32_t(cumulative - lastCumulative_) : 0;
            lastCumulative_ = std::max(lastCumulative_, double(cumulative));
        }
        // A record with neither price nor volume would draw a drop to zero. It repeats the minute
        // before instead; the first minute takes the price at offset 16 or, if that is not
        // positive, the previous close.
        if (v > 0 || price > 0) {
            entries_[size_t(i)] = MinuteEntry{price, 0, 0};
        } else if (i == 0) {
            entries_[0] = MinuteEntry{fallback > 0 ? fallback : prevClose_, 0, 0};
        } else {
            entries_[size_t(i)] = entries_[size_t(i - 1)];
        }
        volumes_[size_t(i)] = v;
        if (extended) {
            int16_t change = Load<int16_t>(at + 8);
            // A zero change after the first minute repeats the last one, so the leading line runs
            // level instead of falling back to the previous close.
            if (change == 0 && i > 0) change = lastChange;
            lastChange = change;
            leading_[size_t(i)] = LeadingValue(change);
            difference_[size_t(i)] = int32_t(Load<int16_t>(at + 10)) - Load<int16_t>(at + 12);
        }
    }
    count_ = n;
    ApplyMarks();
    if (GetStock()->prevClose != 0) prevClose_ = GetStock()->prevClose;
    HandToFigures(0, Load<int32_t>(data + 20), Load<int32_t>(data + 24));
    return true;
}

// Turns a running total into the volume since the last one. A lower total is first raised to the
// last, so the subtraction cannot go below zero: after 500, a total of 480 gives 0 and a following
// 530 gives 30.
int32_t CCutMajorIndexTrend::TakeCumulative(uint32_t* cumulative) {
    if (*cumulative < lastCumulative_) *cumulative = uint32_t(lastCumulative_);
    const int32_t v = int32_t(*cumulative - lastCumulative_);
    lastCumulative_ = *cumulative;
    return v;
}

// Puts one push into the day, changing a counted minute or adding one at the end. At least one
// minute must be counted already, because a gap is filled by copying the minute before it.
void CCutMajorIndexTrend::ApplyPush(const IndexPushItem& item) {
    if (count_ < 1 || item.minute < 0 || item.minute >= capacity_) return;
    const int c = count_;
    const size_t m = size_t(item.minute);
    uint32_t cumulative = item.cumulative;
    // A leading change of 0 leaves the value of a counted minute as it is. A new minute then takes
    // the value of the one before, which the gap loop has already filled.
    auto extras = [&](size_t at) {
        if (!difference_.empty()) difference_[at] = int32_t(item.valueA) - item.valueB;
        if (!leading_.empty()) {
            if (item.leadingChange != 0)
                leading_[at] = LeadingValue(item.leadingChange);
            else if (at > 0 && int(at) >= c)
                leading_[at] = leading_[at - 1];
        }
    };
    if (item.minute < c) {
        entries_[m].price = item.price;
        const int32_t v = TakeCumulative(&cumulative);
        turnover_ += double(v) * item.price;
        volumes_[m] += v;
        extras(m);
    } else {
        // Minutes without a push repeat the last price with no volume. With 10 minutes counted and
        // a push for minute 12, minutes 10 and 11 copy minute 9, minute 12 takes the push and
        // count_ becomes 13.
        for (int k = c; k < item.minute; ++k) {
            entries_[size_t(k)] = entries_[size_t(k - 1)];
            volumes_[size_t(k)] = 0;
            if (!difference_.empty()) difference_[size_t(k)] = 0;
            if (!leading_.empty()) leading_[size_t(k)] = leading_[size_t(k - 1)];
        }
        entries_[m] = MinuteEntry{item.price, 0, 0};
        const int32_t v = TakeCumulative(&cumulative);
        volumes_[m] = v;
        turnover_ += double(v) * item.price;
        extras(m);
        count_ = item.minute + 1;
    }
    turnover_ = std::max(0.0, turnover_);
    // Copied minutes brought the mark flag of their neighbour along and a new minute starts
    // without one, so the flags are set again from marks_.
    ApplyMarks();
    HandToFigures(std::max(0, c - 1), item.high, item.low);
}

// Sorts incoming data by type. Information answers and pushes are handled before IsMyAnswer is
// asked, so that test applies to trend answers alone. Those may name the index by its own code or
// by the translated one.
void CCutMajorIndexTrend::OnCommData(const CommData* data, CQXView*) {
    if (!data || !data->data || data->length < 20 || !IsCurrentAnswer(data) || !GetStock()) return;
    const uint16_t type = Load<uint16_t>(data->data);
    if (type == kInfoIndexAnswerType || type == kInfoIndexNextAnswerType) {
        TakeInfoAnswer(data->data, size_t(data->length));
        return;
    }
    if (type == kPushRealTimeType) {
        if (count_ < 1) return;
        IndexPushItem item;
        const uint8_t* entry = FindIndexPushEntry(*this, *data, kItemEnd, &item);
        if (!entry) return;
        item.leadingChange = Load<int16_t>(entry + kItemLeading);
        item.valueA = Load<int16_t>(entry + kItemValueA);
        item.valueB = Load<int16_t>(entry + kItemValueB);
        ApplyPush(item);
        return;
    }
    if (!IsMyAnswer(*data)) return;
    CodeInfo code;
    std::memcpy(&code, data->data + 8, sizeof code);
    if (!IsSameCode(&code, &GetStock()->codeInfo) && !IsSameCode(&code, &translated_.codeInfo))
        return;
    TakeTrendAnswer(data->data, size_t(data->length));
}

// Divides the height between the two figures. When the base call has given the area to a zoomed
// child, nothing more is done. A first layout, with the trend still empty, gives the trend about
// two thirds.
int CCutMajorIndexTrend::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    const ui::Rect oldTrend = trend_->GetRect(), oldVolume = volume_->GetRect();
    rect_ = r;
    const int h = r.Height();
    int split = r.top + (h / 3) * 2;
    const int united = oldTrend.Height() + oldVolume.Height();
    // Scales the present split: heights of 200 and 100 in a new height of 450 put it 450 * 200 /
    // 300 = 300 below the top. The product is formed in 64 bits so that it cannot overflow.
    if (keepProportions && !oldTrend.IsRectEmpty() && united > 0)
        split = r.top + int(int64_t(h) * oldTrend.Height() / united);
    trend_->MoveRect(ui::Rect(r.left, r.top, r.right, split), nullptr);
    volume_->MoveRect(ui::Rect(r.left, split + 1, r.right, r.bottom), nullptr);
    if (CQXBase* splitter = FindChildById(kSplitterId)) {
        splitter->ClearSplitLinks();
        splitter->AddVertLinkBefore(trend_);
        splitter->AddVertLinkAfter(volume_);
        splitter->MoveRect(ui::Rect(r.left, split, r.right, split + kSplitterHeight), nullptr);
        splitter->RecalcPosition();
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

// Leading pages keep their own scale and ignore the call. Asking for the mode already in force
// does nothing, except that -1 goes through each time.
void CCutMajorIndexTrend::SetScaleMode(int mode) {
    if (IsLeadingPage() || (mode == scaleMode_ && scaleMode_ != -1)) return;
    scaleMode_ = mode;
    SetStoredScaleMode(mode);
    if (mode != 0)
        trend_->Scale()->AddStyle(kScaleModeBits);
    else
        trend_->Scale()->RemoveStyle(kScaleModeBits);
    RecalcLayout(rect_, view_, 1);
}

void CCutMajorIndexTrend::SetInteractMode(int mode) {
    CCutRegion::SetInteractMode(mode);
    if (!mode) PlaceTitleBox(false, ui::Rect());
}

void CCutMajorIndexTrend::OnCompileUpdate(CQXView* view, int code, intptr_t data) {
    CCutRegion::OnCompileUpdate(view, code, data);
    CQXView* v = view ? view : view_;
    if (!trend_ || !trend_->Scale()) return;
    CQXLinear* scale = trend_->Scale();
    if (v && v->IsSplitPage() && v->IsInSplitter()) {
        const ui::Rect r = scale->GetScaleRect();
        scale->SetExtraRect(r.left - 1, r.top, r.right, r.bottom, trend_, 0);
    } else {
        scale->ResetExtraRect();
    }
}

// An index past the counted minutes turns the cursor off, as a negative one does. That also ends
// the interactive mode, which hides the title box. The figures are not told when the cursor goes,
// so drawing has to test cursor_.
void CCutMajorIndexTrend::MoveCursorTo(int index, int, CQXView* view) {
    if (index == cursor_) return;
    CQXView* v = view ? view : view_;
    cursor_ = index < count_ ? index : -1;
    SetInteractMode(cursor_ >= 0 ? 1 : 0);
    if (cursor_ >= 0) {
        trend_->SetCursorIndex(cursor_, v, nullptr);
        volume_->SetCursorIndex(cursor_, v, nullptr);
    }
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
}

namespace {
constexpr int16_t kColourBackground = 4, kColourTrendLine = 30, kColourAverageLine = 32,
                  kColourLeading = 9;
}  // namespace

void CCutMajorIndexTrend::Draw(ui::DC* dc, const ui::Rect&) {
    CPublicData* colours = GetPublicData();
    if (!dc || !trend_ || !volume_ || !colours) return;
    // The legend of the lines on the trend's title line.
    auto item = [&](const char* text, ui::COLORREF colour) {
        FigureTitleItem i;
        i.text = text;
        i.colour = colour;
        return i;
    };
    // The title takes the inverse of the background colour to stand out from it: black, 0, gives
    // 0xFFFFFF. The mask drops the top byte, which the inversion would otherwise set.
    std::vector<FigureTitleItem> legend = {
        item(title_.c_str(), ~colours->GetColor(kColourBackground) & 0xFFFFFF),
        item("分时", colours->GetColor(kColourTrendLine))};
    if (IsLeadingPage()) {
        legend.push_back(item("均线", colours->GetColor(kColourAverageLine)));
        legend.push_back(item("领先", colours->GetColor(kColourLeading)));
    }
    CQXLinear* scale = trend_->Scale();
    scale->BeginDraw(dc);
    scale->DrawTitleItemArray(legend);
    scale->EndDraw();
    DrawMarks(dc);
    if (cursor_ < 0) return;
    index_cursor::DrawLine(dc, trend_, cursor_, rect_.top + trend_->Scale()->GetMargins().top,
                           rect_.bottom - volume_->Scale()->GetMargins().bottom);
}

// An active hit object gets the key first, and a non-zero answer from it ends the handling.
// Otherwise the cursor steps within the visible minutes.
int CCutMajorIndexTrend::OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) {
    if (hit_)
        if (const int taken = hit_->OnViewKeyDown(key, repeat, flags, view)) return taken;
    if (key == ui::VK_RETURN) return index_hit::EnterKey(view ? view : view_);
    const int first = std::max(0, trend_->GetFirstVisible());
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

// Up and Down zoom both figures alike, and the page keys change the index. These keys return 1
// even when nothing changes, as at the last zoom level or when no neighbour is found.
int CCutMajorIndexTrend::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    CQXView* v = view ? view : view_;
    if (key == ui::VK_UP || key == ui::VK_DOWN) {
        const int level = std::clamp(std::max(zoomLevel_, 0) + (key == ui::VK_UP ? 1 : -1), 0,
                                     kIndexZoomLevels - 1);
        if (level != zoomLevel_) {
            zoomLevel_ = level;
            // Level 0 shows the whole day, and each further level takes off an equal share. With a
            // capacity of 240 and 6 levels, for instance, level 2 would show 240 - 80 = 160
            // minutes.
            const int shown = std::max(1, capacity_ - capacity_ * level / kIndexZoomLevels);
            trend_->SetZoomLevel(level, v, nullptr, shown);
            volume_->SetZoomLevel(level, v, nullptr, shown);
            invalid_ = rect_;
            if (v) v->InvalidateObject(this);
        }
        return 1;
    }
    if (key != ui::VK_PRIOR && key != ui::VK_NEXT) return 0;
    if (IsLeadingPage() || !GetStock() || !v) return 1;
    StockUserInfo* next = v->GetNextPageStock(GetStock(), key == ui::VK_NEXT);
    if (!next) {
        const std::string code = GetStock()->GetCode();
        const uint16_t market = GetStock()->codeInfo.marketType;
        next = key == ui::VK_NEXT ? GetNextStock(code.c_str(), market, kFindByCode)
                                  : GetPrevStock(code.c_str(), market, kFindByCode);
    }
    if (!next) return 1;
    // The copy keeps ChangeStock's argument apart from the stored instruments while the current
    // one is being replaced.
    const StockUserInfo copy = *next;
    ChangeStock(&copy);
    RequestData();
    return 1;
}

int CCutMajorIndexTrend::HitTest(int x, int y, CQXView* view, int select) {
    // Kept for ShowInfoMine, which receives no coordinates of its own.
    lastPoint_ = ui::Point(x, y);
    return index_hit::Search(*this, &hit_, x, y, view ? view : view_, select, count_);
}

void CCutMajorIndexTrend::MoveHandleTo(int handle, int x, int y, CQXView* view) {
    index_hit::MoveHandle(*this, &hit_, handle, x, y, view ? view : view_, count_);
}

int CCutMajorIndexTrend::GetHandleCursor(int handle) const { return index_hit::HandleCursor(hit_, handle); }
