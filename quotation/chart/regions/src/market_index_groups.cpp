/*
 * Shows groups of intraday index charts, either trends in two rows of three or two trends each
 * with a volume pane below. A slot holds an index's instrument, minute data and figures, and
 * HandSlot passes the data on to the figures after each change. ResetData sizes the slots for the
 * trading day, an answer fills them from the first minute, and pushes then extend them. Volumes
 * arrive as running totals, which lastCumulative turns into amounts per minute. Zoom level and
 * cursor belong to the region and are applied to all its slots together.
 */
#include "regions/market_index_groups.h"
#include "index_cursor_keys.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/index_figures.h"
#include "figures/intraday_figures.h"
#include "figures/linear_scale.h"
#include "regions/market_index_trend.h"
#include "regions/splitters.h"
#include "ui/input.h"

namespace {

using regions_wire::Load;
using regions_wire::Store;

// kItemEnd is where the last field read ends, 48 + 4, and serves as the bound when a push entry is
// checked.
constexpr size_t kItemMinute = 8, kItemPrice = 44, kItemVolume = 48, kItemEnd = 52;
constexpr size_t kHandSizeField = 92;
constexpr int kSplitterSize = 5;
constexpr int kVolumeTitleHeight = 18;
constexpr int kColourRise = 9, kColourFall = 10, kColourLevel = 11, kColourName = 6;

template <typename Figure>
Figure* Attach(CCutRegion* region, std::unique_ptr<Figure> figure, CQXView* view,
               CQXBase* (CCutRegion::*add)(std::unique_ptr<CQXBase>)) {
    figure->SetView(view);
    // The pointer is read before the move empties the unique_ptr. From then on the region owns the
    // figure, and slots hold only this plain pointer.
    Figure* raw = figure.get();
    (region->*add)(std::move(figure));
    return raw;
}

int Share(int total, int part, int whole) {
    // Multiplying before dividing keeps the precision, and 64 bits keep the product from
    // overflowing: 600 pixels at 200 of 500 give 240. An empty whole gives 0.
    return whole > 0 ? int(int64_t(total) * part / whole) : 0;
}

void Place(CQXBase* splitter, const ui::Rect& r) {
    if (!splitter) return;
    splitter->MoveRect(r, nullptr);
    splitter->RecalcPosition();
}

// The index of a page kind when it is listed (the finder falls back to a default instrument).
const StockUserInfo* FindListedIndex(int kind) {
    const StockUserInfo* found = FindIndexStock(kind);
    const IndexCode wanted = IndexTypeToCode(kind);
    if (!found || wanted.code.empty()) return nullptr;
    std::string code = wanted.code;
    // Codes may be padded with blanks. If there is nothing but blanks, find_last_not_of answers
    // npos, which plus 1 is 0, and the whole text is erased.
    code.erase(code.find_last_not_of(' ') + 1);
    // The high byte of the market and the code, whatever its case, must both match; this is what
    // exposes a default instrument returned in place of the wanted one.
    const bool same = (found->codeInfo.marketType & 0xFF00) == (wanted.market & 0xFF00) &&
                      strcasecmp(found->GetCode().c_str(), code.c_str()) == 0;
    return same ? found : nullptr;
}

}  // namespace

// ---- shared ----

IndexGroupSlot* CIndexGroupRegion::SlotOf(const CodeInfo& code) {
    // Slots without a trend are passed over, so a caller can use the trend of whatever slot it
    // gets. A null answer means the index is not in this group.
    for (auto& slot : slots_)
        if (slot.trend && IsSameCode(&slot.instrument.codeInfo, &code)) return &slot;
    return nullptr;
}

// Empties the slots and fits them to the length of their market's trading day. It has to run after
// the instruments are set, because format, length and reference price come from them.
void CIndexGroupRegion::ResetData() {
    for (auto& slot : slots_) {
        const MarketTypeInfo* type = GetMarketTypeInfo(slot.instrument.codeInfo.marketType);
        // The loop ends at the first slot that lacks a market type or a trend, and the slots after
        // it are left as they were.
        if (!type || !slot.trend) break;
        slot.prevClose = slot.instrument.prevClose;
        slot.trend->SetPriceFormat(std::max(1, GetStockPriceUnit(&slot.instrument.codeInfo)),
                                   GetStockDecimals(&slot.instrument.codeInfo), 0);
        // One point more than the day's minutes: a day of 240 gives 241 entries, numbered 0 to
        // 240.
        const int points = type->totalMinutes + 1;
        slot.trend->SetDataCount(points);
        if (slot.volume) slot.volume->SetDataCount(points);
        // The arrays are allocated again only when the length changes. Otherwise the old values
        // stay in place, hidden by the count of 0 set below.
        if (slot.capacity != points) {
            slot.entries.assign(size_t(points), MinuteEntry());
            if (KeepsVolumes()) slot.volumes.assign(size_t(points), 0);
            slot.capacity = points;
        }
        slot.count = 0;
        slot.lastCumulative = 0;
        slot.trend->SetReferencePrice(slot.prevClose);
        HandSlot(slot, 0);
    }
}

// Passes the slot's series to its figures, with firstNew as the first index they should treat as
// changed. The figures receive addresses inside the slot's arrays, so the slot must be handed over
// again whenever these are reassigned, as ResetData does.
void CIndexGroupRegion::HandSlot(IndexGroupSlot& slot, int firstNew) {
    const int32_t* prices = slot.entries.empty() ? nullptr : &slot.entries[0].price;
    const int32_t* trendSeries[] = {prices};
    slot.trend->OnUpdate(IntradaySeriesBlock{slot.count, firstNew, slot.prevClose, 0, 0, 1,
                                             trendSeries},
                         view_);
    if (slot.volume) {
        // The volume figure gets two series, its volumes first and the prices second, in the order
        // the block lists them.
        const int32_t* volumeSeries[] = {slot.volumes.empty() ? nullptr : slot.volumes.data(),
                                         prices};
        slot.volume->UpdateData(
            IntradaySeriesBlock{slot.count, firstNew, 0, 0, 0, 2, volumeSeries}, view_);
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

RequestPacket CIndexGroupRegion::MakeRequestPacket(StockUserInfo**, int kind, int16_t* length,
                                                   int, std::vector<StockUserInfo*>* list,
                                                   std::vector<RequestPacket>* packets,
                                                   std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    // The results go out through the vectors alone; the return value is null and the length 0 in
    // every case, so without both vectors there is nothing to do.
    if (!packets || !lengths) return nullptr;
    // The page frame hands an answer to the object whose key it carries: every index is asked
    // for under the region's key and its answer found by its code.
    for (auto& slot : slots_) {
        if (!slot.trend || slot.instrument.codeInfo.IsEmpty()) continue;
        // The trailing parentheses fill the packet with zeros, so bytes not written below are sent
        // as 0.
        RequestPacket p(new uint8_t[kIndexTrendRequestSize]());
        Store<uint16_t>(p.get(), kIndexTrendType);
        p[2] = uint8_t(kind);
        Store<uint32_t>(p.get() + 4, GetRequesterKey());
        std::memcpy(p.get() + 8, &slot.instrument.codeInfo, sizeof(CodeInfo));
        Store<uint16_t>(p.get() + 16, 1);
        std::memcpy(p.get() + 20, &slot.instrument.codeInfo, sizeof(CodeInfo));
        packets->push_back(std::move(p));
        lengths->push_back(int16_t(kIndexTrendRequestSize));
        // The three vectors grow together, one element per slot asked for. The list holds pointers
        // into slots_, which must not be resized while the list is in use.
        if (list) list->push_back(&slot.instrument);
    }
    return nullptr;
}

void CIndexGroupRegion::RequestData() {
    // Nothing is sent until a view is attached and the instruments are known.
    if (!view_ || !loaded_) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list;
    int16_t length = 0;
    MakeRequestPacket(nullptr, seq, &length, 0, &list, &packets, &lengths);
    if (packets.empty()) return;
    SendDataRequests(seq, packets, lengths, list, 1);
}

// Replaces a slot's day with a full answer. A wrong type, a short buffer, an index outside the
// group or a slot not yet sized gives false and leaves the slots untouched.
bool CIndexGroupRegion::TakeAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kIndexTrendAnswerPoints || Load<uint16_t>(data) != kIndexTrendType)
        return false;
    CodeInfo code;
    std::memcpy(&code, data + 8, sizeof code);
    IndexGroupSlot* slot = SlotOf(code);
    if (!slot || slot->entries.empty()) return false;
    const int stated = Load<int16_t>(data + kIndexTrendAnswerCount);
    const int present = int((length - kIndexTrendAnswerPoints) / 8);
    // The count stated in the answer is held to what the buffer really carries and to what the
    // slot can store: 241 stated with 800 bytes of points gives 100. A negative count becomes 0.
    const int n = std::min({std::max(stated, 0), present, slot->capacity});
    if (slot->volume)
        slot->volume->SetPriceFormat(
            std::max(1, GetStockHandSize(&slot->instrument.codeInfo,
                                         Load<int16_t>(data + kHandSizeField))),
            0, 0);
    // The answer starts from the first minute, so the running total must too; the loss of an
    // earlier base is intended.
    slot->lastCumulative = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kIndexTrendAnswerPoints + size_t(i) * 8;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        int32_t v = 0;
        // Volumes are differences of running totals: 100, 250, 250 become 100, 150, 0. A total of
        // 0 means no figure for that minute and leaves the base alone, so the next real total is
        // still counted from the last one.
        if (KeepsVolumes() && cumulative != 0) {
            v = cumulative > slot->lastCumulative ? int32_t(cumulative - slot->lastCumulative) : 0;
            slot->lastCumulative = std::max(slot->lastCumulative, cumulative);
        }
        // A minute with neither price nor volume repeats the entry before it, and the first minute
        // takes the previous close. Stored as it came, a price of 0 would pull the line down to
        // the bottom.
        if (price > 0 || v > 0)
            slot->entries[size_t(i)] = MinuteEntry{price, 0, 0};
        else
            slot->entries[size_t(i)] =
                i == 0 ? MinuteEntry{slot->prevClose, 0, 0} : slot->entries[size_t(i - 1)];
        slot->entries[size_t(i)].flags = 0;
        if (KeepsVolumes()) slot->volumes[size_t(i)] = v;
    }
    slot->count = n;
    HandSlot(*slot, 0);
    return true;
}

// Puts one pushed price into its minute. A push is ignored until an answer has supplied at least
// one minute, since filling a gap needs an entry to copy from, and also when its minute lies
// beyond the slot.
void CIndexGroupRegion::ApplyPush(IndexGroupSlot& slot, int minute, int32_t price,
                                  uint32_t cumulative) {
    if (slot.entries.empty() || slot.count < 1 || minute < 0 || minute >= slot.capacity) return;
    const int c = slot.count;
    // A total that went back adds nothing.
    const int32_t v = cumulative > slot.lastCumulative ? int32_t(cumulative - slot.lastCumulative) : 0;
    if (KeepsVolumes()) slot.lastCumulative = std::max(slot.lastCumulative, cumulative);
    if (minute >= c) {
        // Minutes skipped since the last one repeat its price with no volume. With a count of 10
        // and a push for minute 12, entries 10 and 11 copy entry 9 and the count becomes 13.
        for (int k = c; k < minute; ++k) {
            slot.entries[size_t(k)] = slot.entries[size_t(k - 1)];
            if (KeepsVolumes()) slot.volumes[size_t(k)] = 0;
        }
        // The volume is added to below, so a minute just opened must be cleared of what an earlier
        // day may have left there.
        if (KeepsVolumes()) slot.volumes[size_t(minute)] = 0;
        slot.count = minute + 1;
    }
    slot.entries[size_t(minute)].price = price;
    if (KeepsVolumes()) slot.volumes[size_t(minute)] += v;
    // The update begins at the minute that was last before the push, because a push may change
    // that one as well as add new ones.
    HandSlot(slot, std::max(0, c - 1));
}

// Sorts incoming data by type. A push is searched once for each slot, as one block can hold
// entries for several indices; other data must carry this region's key before TakeAnswer reads it.
void CIndexGroupRegion::OnCommData(const CommData* data, CQXView*) {
    if (!data || !data->data || data->length < 20 || !IsCurrentAnswer(data)) return;
    if (Load<uint16_t>(data->data) == kPushRealTimeType) {
        for (auto& slot : slots_) {
            const uint8_t* entry = nullptr;
            if (FindStockRealTime(*data, &entry, &slot.instrument, nullptr) < 0 || !entry) continue;
            // The entry must lie in the buffer up to its last field. One cut short skips only this
            // slot, and the others are still looked up.
            if (size_t(entry - data->data) + kItemEnd > size_t(data->length)) continue;
            ApplyPush(slot, Load<uint16_t>(entry + kItemMinute), Load<int32_t>(entry + kItemPrice),
                      Load<uint32_t>(entry + kItemVolume));
        }
        return;
    }
    if (IsMyAnswer(*data)) TakeAnswer(data->data, size_t(data->length));
}

std::string CIndexGroupRegion::GetSlotTitle(int i) const {
    if (i < 0 || i >= int(slots_.size())) return std::string();
    const IndexGroupSlot& slot = slots_[size_t(i)];
    std::string title = slot.instrument.GetName();
    if (slot.count < 1) return title;
    // Prices are kept in thousandths, so 3012450 is shown as 3012.45. The change is printed
    // without a sign; GetSlotTitleColour gives its direction.
    const int32_t last = slot.entries[size_t(slot.count - 1)].price;
    char text[64];
    std::snprintf(text, sizeof text, " %.2f %.2f", last / 1000.0,
                  std::abs(last - slot.prevClose) / 1000.0);
    return title + text;
}

int CIndexGroupRegion::GetSlotTitleColour(int i) const {
    if (i < 0 || i >= int(slots_.size()) || slots_[size_t(i)].count < 1) return kColourName;
    const IndexGroupSlot& slot = slots_[size_t(i)];
    const int32_t last = slot.entries[size_t(slot.count - 1)].price;
    // The last price is compared with the previous close. Without any minute there is nothing to
    // compare, and the name's colour is used.
    return last < slot.prevClose ? kColourFall : last == slot.prevClose ? kColourLevel : kColourRise;
}

void CIndexGroupRegion::Draw(ui::DC* dc, const ui::Rect&) {
    CPublicData* colours = GetPublicData();
    if (!dc || !colours) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const IndexGroupSlot& slot = slots_[i];
        CQXLinear* scale = slot.trend ? slot.trend->Scale() : nullptr;
        // A hidden trend gets no title, and neither does a slot whose figure or scale is absent.
        if (!scale || !slot.trend->IsVisible()) continue;
        const std::string name = slot.instrument.GetName();
        std::vector<FigureTitleItem> items(1);
        items[0].text = name.c_str();
        items[0].colour = colours->GetColor(kColourName);
        char last[32] = {}, change[32] = {};
        // Before the first data only the name is drawn. Later the price and the change follow as
        // separate items, so that they can differ from the name in colour.
        if (slot.count > 0) {
            const int32_t price = slot.entries[size_t(slot.count - 1)].price;
            std::snprintf(last, sizeof last, "%.2f", price / 1000.0);
            std::snprintf(change, sizeof change, "%.2f", std::abs(price - slot.prevClose) / 1000.0);
            const ui::COLORREF moved = colours->GetColor(int16_t(GetSlotTitleColour(int(i))));
            for (const char* text : {last, change}) {
                FigureTitleItem item;
                item.text = text;
                item.colour = moved;
                items.push_back(item);
            }
        }
        scale->BeginDraw(dc);
        scale->DrawTitleItemArray(items);
        scale->EndDraw();
    }
}

int CIndexGroupRegion::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (key != ui::VK_UP && key != ui::VK_DOWN) return 0;
    CQXView* v = view ? view : view_;
    // A level below 0 counts as 0 before the step, and the result stays between 0 and the highest
    // level.
    const int level = std::clamp(std::max(zoomLevel_, 0) + (key == ui::VK_UP ? 1 : -1), 0,
                                 kIndexZoomLevels - 1);
    // At either end the key changes nothing but is still reported as handled.
    if (level == zoomLevel_) return 1;
    zoomLevel_ = level;
    for (auto& slot : slots_) {
        // Each level takes off an equal part of the day. With six levels, say, level 3 of 241
        // points shows 241 - 120 = 121; at least one point remains.
        const int shown = std::max(1, slot.capacity - slot.capacity * level / kIndexZoomLevels);
        if (slot.trend) slot.trend->SetZoomLevel(level, v, nullptr, shown);
        if (slot.volume) slot.volume->SetZoomLevel(level, v, nullptr, shown);
    }
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
    return 1;
}

int CIndexGroupRegion::OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags,
                                     CQXView* view) {
    // The first slot speaks for the group: its visible range and its count set the limits of the
    // cursor for all the others.
    if (slots_.empty() || !slots_[0].trend) return 0;
    CDrawTMajorIndexTrend* first = slots_[0].trend;
    // The first trend takes keys first.
    if (const int taken = first->OnViewKeyDown(key, repeat, flags, view)) return taken;
    const int start = std::max(0, first->GetFirstVisible());
    int to = -1;
    const auto step = index_keys::StepCursor(key, ui::GetKeyState(ui::VK_CONTROL) < 0, cursor_,
                                             start, first->GetVisibleEnd() - start,
                                             slots_[0].count, &to);
    if (step == index_keys::CursorKey::NotHandled) return 0;
    // Handled means the key was used up without a move, so the cursor stays and no redraw is asked
    // for.
    if (step == index_keys::CursorKey::Handled) return 1;
    MoveCursorTo(to, 0, view);
    // Escape takes the cursor away but leaves the key to others.
    return key == ui::VK_ESCAPE ? 0 : 1;
}

// Gives every trend and volume pane the same minute, so that the charts of the group can be read
// against each other.
void CIndexGroupRegion::MoveCursorTo(int index, int, CQXView* view) {
    CQXView* v = view ? view : view_;
    cursor_ = index;
    for (auto& slot : slots_) {
        if (!slot.trend || index < 0) continue;
        slot.trend->SetCursorIndex(index, v, nullptr);
        if (slot.volume) slot.volume->SetCursorIndex(index, v, nullptr);
    }
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
}

// ---- classified indices ----

CCutMulIndex::CCutMulIndex() { SetHelpKey("[大盘-分类指数走势]"); }

CCutMulIndex::CCutMulIndex(CQXView* view, const StockUserInfo* instrument)
    : CIndexGroupRegion(view) {
    SetHelpKey("[大盘-分类指数走势]");
    AddStyle(1);
    SetState(1);
    // The order counts: CreateFigures sizes slots_, ChooseInstruments writes into those slots, and
    // ResetData needs both figures and instruments.
    CreateFigures(view);
    ChooseInstruments(instrument);
    loaded_ = true;
    ResetData();
}

void CCutMulIndex::CreateFigures(CQXView* view) {
    slots_.resize(kClassifiedIndexCount);
    for (int i = 0; i < kClassifiedIndexCount; ++i) {
        auto trend = std::make_unique<CDrawTMajorIndexTrend>(ui::Rect(), ui::Rect(),
                                                             i < 3 ? 0u : 0x80000u);
        trend->Scale()->RemoveStyle(0x40040);
        trend->Scale()->AddStyle(0x20000);
        slots_[size_t(i)].trend = Attach(this, std::move(trend), view, &CCutMulIndex::AddFigure);
    }
    auto rows = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
    // RecalcLayout finds the splitters again by these fixed ids, so the ids here and there must
    // agree.
    rows->SetFixedId(0x10000, 1);
    AddHelper(std::move(rows));
    for (uint32_t id : {0x11000u, 0x11001u}) {
        auto column = std::make_unique<CDrawXSplitter>(ui::Rect(), view, this);
        column->SetFixedId(id, 1);
        AddHelper(std::move(column));
    }
}

// Fills the slots from the market's own listing, beginning three places after its first position.
// Entries without a name and the code 2D01 are passed over.
void CCutMulIndex::ChooseInstruments(const StockUserInfo* instrument) {
    if (!instrument) return;
    const uint16_t market = instrument->codeInfo.marketType;
    CQXBourseInfo* bourse = GetBourseInfo(market);
    if (!bourse) return;
    int taken = 0;
    for (int pos = GetMarketFirstPos(market) + 3;
         pos < bourse->GetStockCount() && taken < kClassifiedIndexCount; ++pos) {
        const StockUserInfo* s = bourse->GetStockAt(pos);
        if (!s || s->GetName().empty() || strcasecmp(s->GetCode().c_str(), "2D01") == 0) continue;
        // The slot number advances only for an accepted instrument, so the slots fill without
        // holes. A short listing leaves the last ones empty, and no request is made for those.
        slots_[size_t(taken++)].instrument.CopyFrom(s);
    }
}

// The instrument passed in is not used: the indices of this group stay as chosen, and only their
// data is cleared.
int CCutMulIndex::ChangeStock(const StockUserInfo*) {
    ResetData();
    return 1;
}

void CCutMulIndex::Serialize(base::Archive& ar) {
    CCutRegion::Serialize(ar);
    // When reading, the slots must exist before the loop below can load instruments into them.
    // Their number and order are the stream format, for no count is stored.
    if (!ar.IsStoring() && slots_.empty()) CreateFigures(view_);
    for (auto& slot : slots_) slot.instrument.Serialize(ar);
    if (!ar.IsStoring()) {
        loaded_ = true;
        ResetData();
    }
}

// Lays the trends out in two rows of three, by even shares or by the old ones. If the base class
// has already handled the layout, nothing is done here.
int CCutMulIndex::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    rect_ = r;
    // The opposite corners of the grid are read before any trend moves, as the old shares are
    // measured against the rectangle they span.
    const ui::Rect first = slots_[0].trend->GetRect(), last = slots_[5].trend->GetRect();
    const ui::Rect united(first.left, first.top, last.right, last.bottom);
    const bool keep = keepProportions && !first.IsRectEmpty() && !united.IsRectEmpty();
    const int w = r.Width(), h = r.Height();
    int x1 = r.left + w / 3, x2 = x1 + w / 3, y = r.top + h / 2;
    if (keep) {
        // A first column 300 wide in a grid of 900 becomes 400 when the region is 1200 wide. The
        // last column has no share of its own and takes what is left, rounding included.
        x1 = r.left + Share(w, first.Width(), united.Width());
        x2 = x1 + Share(w, slots_[1].trend->GetRect().Width(), united.Width());
        y = r.top + Share(h, first.Height(), united.Height());
    }
    const int xs[4] = {r.left, x1, x2, r.right - 2};
    for (int i = 0; i < kClassifiedIndexCount; ++i) {
        const int col = i % 3;
        slots_[size_t(i)].trend->MoveRect(
            ui::Rect(xs[col], i < 3 ? r.top : y, xs[col + 1], i < 3 ? y : r.bottom), nullptr);
    }
    if (CQXBase* rows = FindChildById(0x10000)) {
        // The layout runs many times over the life of the splitter, so the old links are dropped
        // first; they would pile up otherwise.
        rows->ClearSplitLinks();
        for (int i = 0; i < 3; ++i) rows->AddVertLinkBefore(slots_[size_t(i)].trend);
        for (int i = 3; i < 6; ++i) rows->AddVertLinkAfter(slots_[size_t(i)].trend);
        Place(rows, ui::Rect(r.left, y, r.right, y + kSplitterSize));
    }
    for (int k = 0; k < 2; ++k) {
        CQXBase* column = FindChildById(0x11000u + uint32_t(k));
        if (!column) continue;
        column->ClearSplitLinks();
        // Column splitter k separates columns k and k + 1 in both rows: for k = 0, trends 0 and 3
        // lie before it and 1 and 4 after it.
        column->AddHorzLinkBefore(slots_[size_t(k)].trend);
        column->AddHorzLinkBefore(slots_[size_t(k + 3)].trend);
        column->AddHorzLinkAfter(slots_[size_t(k + 1)].trend);
        column->AddHorzLinkAfter(slots_[size_t(k + 4)].trend);
        Place(column, ui::Rect(xs[k + 1], r.top, xs[k + 1] + kSplitterSize, r.bottom));
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

// ---- composite indices ----

CCutSHSZIndex::CCutSHSZIndex() { SetHelpKey("[大盘-上证深证走势]"); }

CCutSHSZIndex::CCutSHSZIndex(CQXView* view) : CIndexGroupRegion(view) {
    SetHelpKey("[大盘-上证深证走势]");
    AddStyle(1);
    SetState(1);
    CreateFigures(view);
    const StockUserInfo* shanghai = FindListedIndex(kCompositeShanghaiKind);
    const StockUserInfo* shenzhen = FindListedIndex(kCompositeShenzhenKind);
    // Both indices must be listed. If either is not found, neither is copied and RequestData stays
    // silent.
    loaded_ = shanghai && shenzhen;
    if (loaded_) {
        slots_[0].instrument.CopyFrom(shanghai);
        slots_[1].instrument.CopyFrom(shenzhen);
    }
    ResetData();
}

void CCutSHSZIndex::CreateFigures(CQXView* view) {
    slots_.resize(kCompositeIndexCount);
    for (auto& slot : slots_) {
        auto trend = std::make_unique<CDrawTMajorIndexTrend>(ui::Rect(), ui::Rect(), 64);
        trend->Scale()->AddStyle(0x20000);
        // Each trend is attached just before its own volume pane, which gives the same
        // top-to-bottom order that RecalcLayout uses.
        slot.trend = Attach(this, std::move(trend), view, &CCutSHSZIndex::AddFigure);
        auto volume = std::make_unique<CDrawTVolume>(ui::Rect(), ui::Rect(), 0);
        // Room for the volume title under the index's lowest label.
        Margins m = volume->Scale()->GetMargins();
        m.top = kVolumeTitleHeight;
        volume->Scale()->SetMargins(m);
        slot.volume = Attach(this, std::move(volume), view, &CCutSHSZIndex::AddFigure);
    }
    // Three splitters for four panes, numbered from the top; RecalcLayout looks for them under the
    // same ids.
    for (uint32_t id : {0x10000u, 0x10001u, 0x10002u}) {
        auto splitter = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
        splitter->SetFixedId(id, 1);
        AddHelper(std::move(splitter));
    }
}

void CCutSHSZIndex::Serialize(base::Archive& ar) {
    // Only the two instruments: the page view builds the figures when it makes the region.
    if (slots_.empty()) slots_.resize(kCompositeIndexCount);
    for (auto& slot : slots_) slot.instrument.Serialize(ar);
}

int CCutSHSZIndex::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (CCutRegion::RecalcLayout(r, view, keepProportions)) return 1;
    // Slots made by Serialize hold instruments but no figures, and then there is nothing to place.
    if (!slots_[0].trend) return 1;
    rect_ = r;
    CQXBase* panes[4] = {slots_[0].trend, slots_[0].volume, slots_[1].trend, slots_[1].volume};
    const ui::Rect first = panes[0]->GetRect(), last = panes[3]->GetRect();
    const int united = last.bottom - first.top;
    const bool keep = keepProportions && !first.IsRectEmpty() && united > 0;
    // By default each trend gets two sixths of the height and the first volume one. In a height of
    // 605, s is 100 and the panes take 200, 100, 200 and the remaining 105.
    const int s = r.Height() / 6;
    const int heights[3] = {keep ? Share(r.Height(), first.Height(), united) : 2 * s,
                            keep ? Share(r.Height(), panes[1]->GetRect().Height(), united) : s,
                            keep ? Share(r.Height(), panes[2]->GetRect().Height(), united) : 2 * s};
    int top = r.top;
    for (int i = 0; i < 4; ++i) {
        // The last pane runs to the region's bottom edge, so pixels lost to rounding do not leave
        // a strip uncovered.
        const int bottom = i < 3 ? top + heights[i] : r.bottom;
        panes[i]->MoveRect(ui::Rect(r.left, top, r.right, bottom), nullptr);
        if (i < 3) {
            if (CQXBase* splitter = FindChildById(0x10000u + uint32_t(i))) {
                splitter->ClearSplitLinks();
                splitter->AddVertLinkBefore(panes[i]);
                splitter->AddVertLinkAfter(panes[i + 1]);
                Place(splitter, ui::Rect(r.left, bottom, r.right, bottom + kSplitterSize));
            }
        }
        top = bottom;
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

int CDrawRBasicInfo::AttachView(CQXView* view, int) {
    // Without a view nothing is registered and the answer is 0. Otherwise the object knows its
    // view before the view lists it.
    if (!view) return 0;
    SetView(view);
    view->AddObject(this);
    return 1;
}
