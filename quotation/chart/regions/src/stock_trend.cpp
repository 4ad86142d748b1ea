/*
 * Runs a minute-by-minute chart of one instrument: it builds the panes, requests the data, folds
 * pushed quotes and ticks into per-minute arrays and hands those arrays to the figures that draw
 * them. points_ and six plain series share one index; capacity_ is their length and count_ the
 * filled part at the front. ChangeStock sets the instrument and clears the state through
 * ResetForStock, RequestData sends what MakeRequestPacket builds, and ApplyPush and ApplyTick
 * update one minute and end in HandSeriesToFigures. totalVolume_ and totalAmount_ carry over
 * between pushes, so the order of pushes matters. The figures must exist before an instrument is
 * set.
 */
#include "regions/stock_trend.h"
#include "compact_view.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/archive.h"
#include "base/live_objects.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/intraday_figures.h"
#include "figures/intraday_indicators.h"
#include "figures/linear_scale.h"
#include "regions/splitters.h"

namespace {

using regions_wire::Load;
using regions_wire::MakeRequestHead;
using regions_wire::Store;

constexpr char kHelpKey[] = "[分时走势]";
constexpr uint32_t kTrendScaleStyle = kScaleLeftMargin | kScaleRightMargin | kScaleBottomMargin |
                                      kScaleTopMargin | kScaleLeftLabels | kScaleRightLabels |
                                      kScaleFrame;
constexpr int kPaneTitleHeight = 18;
constexpr int kSendBatchFlags = 1;
constexpr int kSendMultiDayFlags = 2;
constexpr size_t kMultiDayRequestSize = 40;

// Only the top margin is replaced, to make room for the pane title; the margins are read first so
// that the other sides keep what the figure's constructor gave them.
void PrepareFigure(CDrawTechKLine* figure, CQXView* view) {
    figure->SetView(view);
    Margins m = figure->Scale()->GetMargins();
    m.top = kPaneTitleHeight;
    figure->Scale()->SetMargins(m);
}

// A request head with `slots` 8-byte slots, the first holding the instrument.
// The block pane's requests: the head before the words, the companion fields asked for and
// the most chosen ids one request carries.
constexpr size_t kBlockRequestHead = 20;
constexpr int kBlockCompanionWords = 4;
constexpr int kBlockMaxIds = 64;

}  // namespace

// Turns a yyyymmdd number into slashed text with the weekday, or gives an empty string for zero
// and negative dates. 20240315 splits into 2024, 03 and 15.
std::string DateText(int32_t date) {
    if (date <= 0) return std::string();
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 20240315 is stored as 124, 2 and 15.
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    // mktime is called for its side effect of filling in tm_wday. Noon keeps a one-hour
    // daylight-saving correction from moving the time into a neighbouring day.
    t.tm_hour = 12;
    std::mktime(&t);
    char text[48];
    // tm_wday runs from 0 for Sunday, while the weekday text is asked for from 1, so a Friday
    // passes 6.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %s", date / 10000, date / 100 % 100,
                  date % 100, GetWeekdayText(t.tm_wday + 1).c_str());
    return text;
}

// Sets the help key and creates no figures. ChangeStock uses the figure pointers without a check,
// so CreateFigures has to have run before an instrument is set.
CCutStockTrend::CCutStockTrend() { SetHelpKey(kHelpKey); }

// The date must be stored before the reset, because ResetForStock carries today_.date over for the
// historical and small styles and then builds the date text from it.
void CCutStockTrend::SetHistoryDate(int32_t date) {
    today_.date = date;
    dateText_ = DateText(date);
    ResetForStock();
}

CCutStockTrend::CCutStockTrend(const ui::Rect& rect, CQXView* view,
                               const StockUserInfo* instrument, uint32_t style, TrendPane pane)
    : CCutRegion(rect, view) {
    SetHelpKey(kHelpKey);
    AddStyle(style | 1);
    SetState(1);
    // The data tips follow the cursor; small and historical trends show none.
    SetWantsCursorTips(!(style & (kTrendStyleHistory | kTrendStyleSmall)));
    compact_ = (style & (kTrendStyleSmall | kTrendStyleMultiDay)) ? 1 : 0;
    const char p = char(pane);
    // The pane values are the characters '1' to '4'. Anything else, and any pane asked of a small
    // trend, falls back to the volume pane.
    pane_ = p >= '1' && p <= '4' && !IsSmall() ? pane : TrendPane::Volume;
    chosenBlocks_.AddSeries({kEtfSeriesDeal, kEtfSeriesIopv});
    companionBlocks_.AddSeries({kEtfSeriesCost1});
    // The figures come before ChangeStock, which passes the instrument and the price format
    // straight to them.
    CreateFigures(view);
    if (instrument) ChangeStock(instrument);
}

// Builds one price pane and five candidates for the lower pane. AddFigure takes ownership of each
// figure, so the raw pointer has to be taken before the move; these pointers stay usable only as
// long as the region keeps its figures.
void CCutStockTrend::CreateFigures(CQXView* view) {
    auto price = std::make_unique<CDrawTStockTrend>(ui::Rect(), ui::Rect(), kTrendScaleStyle);
    price->SetIntradayRegion(this);
    PrepareFigure(price.get(), view);
    price_ = price.get();
    AddFigure(std::move(price));
    // The volume pane carries the time labels on top of the common scale style, which the price
    // pane above it does without.
    auto volume = std::make_unique<CDrawTVolume>(ui::Rect(), ui::Rect(),
                                                 kTrendScaleStyle | kScaleXLabels |
                                                     kScaleTimeLabels);
    PrepareFigure(volume.get(), view);
    volumeFigure_ = volume.get();
    AddFigure(std::move(volume));
    auto ratio = std::make_unique<CDrawTVolumeRatio>(ui::Rect(), ui::Rect());
    PrepareFigure(ratio.get(), view);
    ratioFigure_ = ratio.get();
    AddFigure(std::move(ratio));
    auto buySell = std::make_unique<CDrawTBuySellPower>(ui::Rect(), ui::Rect());
    PrepareFigure(buySell.get(), view);
    buySellFigure_ = buySell.get();
    AddFigure(std::move(buySell));
    auto holding = std::make_unique<CDrawTTotalHolding>(ui::Rect(), ui::Rect());
    PrepareFigure(holding.get(), view);
    holdingFigure_ = holding.get();
    AddFigure(std::move(holding));
    auto block = std::make_unique<CDrawTStockTrend>(ui::Rect(), ui::Rect(), kTrendScaleStyle);
    block->SetIntradayRegion(this);
    PrepareFigure(block.get(), view);
    blockFigure_ = block.get();
    AddFigure(std::move(block));
    // The lower panes share one place, so the region starts with volume showing and the other four
    // hidden. The casts give the list a single element type.
    for (CQXBase* f : {static_cast<CQXBase*>(ratioFigure_), static_cast<CQXBase*>(buySellFigure_),
                       static_cast<CQXBase*>(holdingFigure_), static_cast<CQXBase*>(blockFigure_)})
        f->ShowObject(false, nullptr);
    lower_ = volumeFigure_;
    auto upper = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
    // The fixed ids let the two splitters be told apart, since both are of the same class and
    // report to this region.
    upper->SetFixedId(kTrendUpperSplitterId, 1);
    AddHelper(std::move(upper));
    auto lowerSplitter = std::make_unique<CDrawYSplitter>(ui::Rect(), view, this);
    lowerSplitter->SetFixedId(kTrendLowerSplitterId, 1);
    AddHelper(std::move(lowerSplitter));
}

CCutStockTrend::~CCutStockTrend() {
    // The timer was identified by the requester key, so the same key has to be used to stop it, or
    // it would go on firing for a region that is gone.
    if (timerWindow_) ui::KillTimer(timerWindow_, GetRequesterKey());
    // The view refers to the overlay figures by pointer, so they are taken out of it before the
    // overlay entries are destroyed.
    for (auto& [code, overlay] : overlays_)
        if (view_) view_->RemoveObject(overlay.figure.get());
}

// ---- series ----

void CCutStockTrend::ResetPoints(int capacity) {
    // Drops every point and sizes the arrays afresh. The rest of the code indexes points_ and the
    // six series with one minute index below capacity_, so they must change length together.
    count_ = 0;
    // A negative capacity is treated as 0 and leaves empty arrays, for which HandSeriesToFigures
    // passes null pointers.
    capacity_ = std::max(capacity, 0);
    points_.assign(size_t(capacity_), MinuteEntry());
    for (auto* series : {&volume_, &average_, &ratio_, &buy_, &sell_, &holding_})
        series->assign(size_t(capacity_), 0);
    chosenBlocks_.ResizeAll(capacity_);
    companionBlocks_.ResizeAll(capacity_);
    // Figures that are not minute figures have no data count, hence the cast and the check.
    for (const auto& f : Figures())
        if (auto* pane = dynamic_cast<CQXMinuteFigure*>(f.get())) pane->SetDataCount(capacity_);
}

// An unchanged capacity keeps the data; a different one discards all points through ResetPoints.
// Use InsertPoints or DropFrontPoints to change the length and keep the data.
void CCutStockTrend::SetPointCount(int capacity) {
    if (capacity == capacity_) return;
    ResetPoints(capacity);
}

// Opens n empty slots in the point arrays without discarding the others. With 241 points,
// inserting 241 at 0 moves the old ones to 241 through 481 and makes the capacity 482.
void CCutStockTrend::InsertPoints(int n, int at) {
    if (n < 1) return;
    // A negative position means append, and one past the end is pulled back to the end, so the
    // insert iterators stay in range.
    const size_t where = at < 0 ? size_t(capacity_) : size_t(std::min(at, capacity_));
    points_.insert(points_.begin() + long(where), size_t(n), MinuteEntry());
    for (auto* series : {&volume_, &average_, &ratio_, &buy_, &sell_, &holding_})
        series->insert(series->begin() + long(where), size_t(n), 0);
    capacity_ += n;
    chosenBlocks_.ResizeAll(capacity_);
    companionBlocks_.ResizeAll(capacity_);
    for (const auto& f : Figures())
        if (auto* pane = dynamic_cast<CQXMinuteFigure*>(f.get())) pane->SetDataCount(capacity_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Removes the oldest n points and shifts the rest down. A request for more than the capacity is
// ignored as a whole, not cut to fit.
void CCutStockTrend::DropFrontPoints(int n) {
    if (n < 1 || n > capacity_) return;
    points_.erase(points_.begin(), points_.begin() + n);
    for (auto* series : {&volume_, &average_, &ratio_, &buy_, &sell_, &holding_})
        series->erase(series->begin(), series->begin() + n);
    capacity_ -= n;
    // With 300 filled points, dropping 241 leaves 59; dropping more than were filled leaves 0.
    count_ = std::max(0, count_ - n);
    for (const auto& f : Figures())
        if (auto* pane = dynamic_cast<CQXMinuteFigure*>(f.get())) pane->SetDataCount(capacity_);
}

// Returns everything tied to the instrument to its starting state and shows empty panes. It reads
// the instrument from GetStock, so SetStock has to come first; with no instrument it changes
// nothing.
void CCutStockTrend::ResetForStock() {
    const StockUserInfo* instrument = GetStock();
    if (!instrument) return;
    const uint16_t market = instrument->codeInfo.marketType;
    const MarketTypeInfo* type = GetMarketTypeInfo(market);
    // A day has one point more than it has minutes, because both ends count: 240 minutes give 241
    // points. 241 is also the fallback for a market without a known length.
    dayPoints_ = type && type->totalMinutes > 0 ? type->totalMinutes + 1 : 241;
    prevClose_ = instrument->prevClose;
    // The unit is kept at 1 or more, so the price format never receives zero or a negative unit.
    const int unit = std::max(1, GetStockPriceUnit(&instrument->codeInfo));
    const int decimals = GetStockDecimals(&instrument->codeInfo);
    price_->SetPriceFormat(unit, int16_t(decimals), 0);
    blockFigure_->SetPriceFormat(unit, int16_t(decimals), 0);
    volumeFigure_->SetPriceFormat(1, 0, 0);
    // The arrays are resized only when the market has bourse data; otherwise they keep their
    // length. A market without a known number of minutes gets a single point.
    if (GetMarketBourseInfo(market))
        ResetPoints(type && type->totalMinutes > 0 ? type->totalMinutes + 1 : 1);
    cursor_ = -1;
    // The embedded and historical trends keep their day; the others show the current one.
    const int32_t shown = TestStyle(kTrendStyleHistory | kTrendStyleSmall) ? today_.date : 0;
    // Clearing the whole day head also clears its date, which is why the date to keep was set
    // aside just before.
    today_ = TrendDayHead();
    today_.date = shown;
    // This test is wider than the one above: a trend with only the small-title style had its date
    // set to 0 there and takes the trade date of the bourse here.
    if (TestStyle(kTrendStyleHistory | kTrendStyleSmallTitle | kTrendStyleSmall)) {
        if (today_.date <= 0) {
            CQXBourseInfo* bourse = GetMarketBourseInfo(market);
            if (bourse) today_.date = int32_t(bourse->image.tradeDate);
        }
        dateText_ = DateText(today_.date);
    }
    count_ = 0;
    reference_ = prevClose_;
    totalVolume_ = totalAmount_ = 0;
    dayHigh_ = dayLow_ = 0;
    chosenBlocks_.AddSeries({kEtfSeriesDeal, kEtfSeriesIopv});
    companionBlocks_.AddSeries({kEtfSeriesCost1});
    // A negative entry ends the list when MakeRequestPacket writes it, so two fields are asked for
    // here.
    companionBlocks_.SetFieldList({0, 26, -1, -1});
    chosenBlocks_.ClearAll();
    companionBlocks_.ClearAll();
    // With count_ at 0 this tells the figures that there is nothing to draw, so the previous
    // instrument's curve does not stay on screen.
    HandSeriesToFigures(0, 0, 0);
    UpdateCaption();
    wantBuySell_ = wantHolding_ = false;
    zoomLevel_ = -1;
    ScrollZoom(0);
}

bool CCutStockTrend::IsSpotContract() const {
    const StockUserInfo* s = GetStock();
    if (!s) return false;
    const char* code = s->codeInfo.code;
    // The length decides how strict a match is. AG999 counts its closing zero and so matches only
    // that exact code, not AG9999, while a shorter length such as the 4 of AU50 compares just the
    // beginning of the code.
    static constexpr struct {
        const char* text;
        size_t length;
    } kSpot[] = {{"AG999\0", 6}, {"AG9999", 6}, {"AU100", 5}, {"AU50", 4},
                 {"AU9995", 6},  {"AU9999", 6}, {"PT9995", 6}};
    for (const auto& spot : kSpot)
        if (std::memcmp(code, spot.text, spot.length) == 0) return true;
    return false;
}

// Tells whether a record brings anything new. The previous close and average volume count as well
// as the identity, because the reference line and the volume ratio are computed from them, so a
// change in either leads to a full reset.
static bool SameRecord(const StockUserInfo& a, const StockUserInfo& b) {
    return a.codeInfo == b.codeInfo && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
           std::memcmp(a.pinyin, b.pinyin, sizeof a.pinyin) == 0 && a.prevClose == b.prevClose &&
           a.avgVolume == b.avgVolume;
}

// Returns -1 for no instrument, 0 when the record is the one already shown and 1 after a switch.
// In the 0 case the loaded points stay and only the view is told which instrument is current.
int CCutStockTrend::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument) return -1;
    if (GetStock() && SameRecord(*GetStock(), *instrument)) {
        if (view_) view_->SetCurrentStock(GetStock());
        return 0;
    }
    // Another instrument shows today's trend only.
    if (IsMultiDay() || !history_.empty()) {
        daysBack_ = 0;
        ClearHistory();
        RemoveStyle(kTrendStyleMultiDay);
    }
    // Working on a copy means the caller's record may go away during the steps below, for example
    // when it belongs to the overlay that is about to be deleted.
    const StockUserInfo copy = *instrument;
    // The new main instrument must not remain as an overlay too, or it would be in the chart
    // twice.
    if (CDrawTStockTrendAdd* overlaid = FindOverlay(&copy)) {
        (void)overlaid;
        DeleteOverlays(&copy, false);
    }
    SetStock(&copy);
    marks_.clear();
    prevSettlement_ = 0;
    lastReferenceReport_.clear();
    if (view_) view_->SetCurrentStock(GetStock());
    price_->SetStock(&copy);
    volumeFigure_->SetStock(&copy);
    // This comes last because it reads the instrument set above and sends the emptied series to
    // the figures.
    ResetForStock();
    return 1;
}

void CCutStockTrend::ClearHistory() { history_.clear(); }

// An id already chosen keeps its record and values. A new one starts with capacity_ zeros, so it
// can be indexed by minute like the other series.
void CCutStockTrend::AddChosenBlock(uint16_t id) {
    if (chosenBlocks_.Lookup(id)) return;
    auto record = std::make_unique<ETFData>();
    record->values.assign(size_t(std::max(capacity_, 0)), 0);
    record->colour = GetEtfSeriesColour(id);
    chosenBlocks_.LookupOrAdd(id, std::move(record));
}

// Only the ids of the chosen series are saved, as a 32-bit count followed by 16-bit ids. Their
// values are not stored; each loaded id starts from zeros, and one that is already present is
// skipped.
void CCutStockTrend::Serialize(base::Archive& ar) {
    CCutRegion::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint32_t(chosenBlocks_.size());
        for (const auto& [id, series] : chosenBlocks_.Entries()) ar << id;
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // A damaged page file must not make the region allocate for ids it does not hold.
    ar.CheckCount(count, sizeof(uint16_t));
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        ar >> id;
        AddChosenBlock(id);
    }
}

// Two index kinds use their own day type; everything else, including a region with no instrument,
// uses the ordinary one.
uint16_t CCutStockTrend::GetDayTrendType() const {
    const StockUserInfo* s = GetStock();
    const int kind = s ? GetStockIndexType(&s->codeInfo) : 0;
    return kind == 18 || kind == 27 ? kTrendIndexDayType : kTrendDayType;
}

// ---- requests ----

RequestPacket CCutStockTrend::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                int16_t* length, int type,
                                                std::vector<StockUserInfo*>*,
                                                std::vector<RequestPacket>* packets,
                                                std::vector<int16_t>* lengths) {
    // The first case that fits decides: block pane, tick chart, several days, small or historical,
    // an explicit type, then the plain trend. The main request is returned and side requests are
    // appended to packets and lengths, which must grow in step. A null result can still mean that
    // requests were appended, as for several days.
    if (length) *length = 0;
    StockUserInfo* subject = instrument && *instrument ? *instrument : GetStock();
    if (!subject) return nullptr;
    const CodeInfo& code = subject->codeInfo;
    const uint32_t key = GetRequesterKey();
    // Side requests are dropped silently when the caller passes no lists, which is how RequestData
    // asks for an overlay alone.
    auto extra = [&](uint16_t extraType) {
        if (!packets || !lengths) return;
        packets->push_back(MakeRequestHead(kTrendRequestSize, extraType, kind, key, code, 1));
        lengths->push_back(int16_t(kTrendRequestSize));
    };
    auto done = [&](RequestPacket p, size_t size) {
        if (length) *length = int16_t(size);
        return p;
    };
    if (pane_ == TrendPane::Block) {
        // The block pane asks for the chosen series and the companion fields; the block
        // figure reads what arrives from the series maps.
        auto sized = [](int words, size_t* size) {
            // The bytes after the head are 8 for the instrument, 2 for the word count and 2 for
            // each word, divided into 8-byte slots. The +1 covers the remainder: 4 words need 18
            // bytes, so 3 slots and 44 bytes in total. An exact fit gets one spare slot.
            const int units = ((2 * words + 10) >> 3) + 1;
            *size = kBlockRequestHead + 8 * size_t(units);
            return int16_t(units);
        };
        if (packets && lengths) {
            size_t size = 0;
            const int16_t units = sized(kBlockCompanionWords, &size);
            RequestPacket p = MakeRequestHead(size, kTrendCompanionType, kind, key, code, units);
            int written = 0;
            for (int16_t field : companionBlocks_.GetFieldList()) {
                if (field < 0) break;
                Store<int16_t>(p.get() + 30 + 2 * written++, field);
            }
            // The count is written after the loop because a negative field may end the list early.
            // The size stays that of kBlockCompanionWords words, so the field list must not hold
            // more than that.
            Store<int16_t>(p.get() + 28, int16_t(written));
            packets->push_back(std::move(p));
            lengths->push_back(int16_t(size));
        }
        uint16_t ids[kBlockMaxIds];
        const int k = chosenBlocks_.GetSeriesIds(ids, kBlockMaxIds);
        size_t size = 0;
        const int16_t units = sized(k + 2, &size);
        RequestPacket p = MakeRequestHead(size, kTrendBlockType, kind, key, code, units);
        // The count includes the two fixed words in front of the ids. Three chosen ids give 5,
        // with the ids at offsets 34, 36 and 38.
        Store<uint16_t>(p.get() + 28, uint16_t(k + 2));
        Store<uint16_t>(p.get() + 30, 1);
        Store<uint16_t>(p.get() + 32, 0);
        for (int i = 0; i < k; ++i) Store<uint16_t>(p.get() + 34 + 2 * i, ids[i]);
        return done(std::move(p), size);
    }
    if (IsTickChart()) return done(MakeRequestHead(kTrendRequestSize, kTrendTickType, kind, key, code, 1),
                                   kTrendRequestSize);
    const uint16_t dayType = GetDayTrendType();
    if (IsMultiDay()) {
        if (!packets || !lengths) return nullptr;
        auto day = [&](int32_t offset) {
            RequestPacket p = MakeRequestHead(kMultiDayRequestSize, dayType, kind, key, code, 2);
            Store<int32_t>(p.get() + 28, offset);
            packets->push_back(std::move(p));
            lengths->push_back(int16_t(kMultiDayRequestSize));
        };
        // Offset 0 stands for the current day and is asked for only when the region came from the
        // tick chart; the loop below covers earlier days.
        if (cameFromTicks_) day(0);
        // Days beyond the wanted range are cut first, so the loop asks only for those still
        // lacking. With one day held and daysBack_ at 4 it sends offsets -2, -3 and -4.
        if (int(history_.size()) > daysBack_) history_.resize(size_t(std::max(daysBack_, 0)));
        for (int i = int(history_.size()); i < daysBack_; ++i) day(-(i + 1));
        return nullptr;
    }
    if (IsSmall() || IsHistorical()) {
        RequestPacket p = MakeRequestHead(kTrendDayRequestSize, dayType, kind, key, code, 2);
        // A historical trend names its day; a small one sends 0.
        Store<int32_t>(p.get() + 28, IsHistorical() ? today_.date : 0);
        return done(std::move(p), kTrendDayRequestSize);
    }
    if (type == kTrendBuySellType || type == kTrendHoldingType || type == kTrendRequestType)
        return done(MakeRequestHead(kTrendRequestSize, uint16_t(type), kind, key, code, 1),
                    kTrendRequestSize);
    if (type == kTrendOtherType) {
        // The page frame hands an answer to the object whose key it carries: the region asks
        // for its overlays itself and tells their answers apart by the instrument.
        if (!FindOverlay(subject) && pane_ == TrendPane::Holding) extra(kTrendHoldingType);
        return done(MakeRequestHead(kTrendRequestSize, kTrendOtherType, kind, key, code, 1),
                    kTrendRequestSize);
    }
    if (pane_ == TrendPane::BuySell) extra(kTrendBuySellType);
    if (pane_ == TrendPane::Holding) extra(kTrendHoldingType);
    return done(MakeRequestHead(kTrendRequestSize, kTrendRequestType, kind, key, code, 1),
                kTrendRequestSize);
}

// Sends the region's own requests and those for its overlays as one batch under a single sequence
// number. Does nothing without a view or an instrument.
void CCutStockTrend::RequestData() {
    StockUserInfo* instrument = GetStock();
    if (!view_ || !instrument) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list{instrument};
    int16_t length = 0;
    RequestPacket own = MakeRequestPacket(&instrument, seq, &length, 0, &list, &packets, &lengths);
    if (own) {
        // The region's own request goes to the front, ahead of the side requests queued while it
        // was built; its length moves with it so that both lists still match.
        packets.insert(packets.begin(), std::move(own));
        lengths.insert(lengths.begin(), length);
    }
    // This happens when several days are shown and all of them are already held.
    if (packets.empty()) return;
    // Overlays are requested only for the plain trend; the other modes send just the region's own
    // requests.
    if (!IsTickChart() && !IsMultiDay() && !IsSmall() && !IsHistorical()) {
        for (const auto& [code, overlay] : overlays_) {
            StockUserInfo* other = overlay.figure->GetStock();
            if (!other) continue;
            int16_t n = 0;
            RequestPacket p = MakeRequestPacket(&other, seq, &n, kTrendOtherType, &list, nullptr,
                                                nullptr);
            if (!p) continue;
            packets.push_back(std::move(p));
            lengths.push_back(n);
            list.push_back(other);
        }
    }
    SendDataRequests(seq, packets, lengths, list,
                     IsMultiDay() && overlays_.empty() ? kSendMultiDayFlags : kSendBatchFlags);
}

// ---- pushes ----

int32_t CCutStockTrend::AverageNow() const {
    // Average price weighted by volume, with 0.5 added to round: 100 at 1000 and 300 at 1010 give
    // 403000 / 400 = 1007.5, so 1008. Before any volume it is the previous close, which also
    // avoids dividing by zero.
    return totalVolume_ > 0 ? int32_t(totalAmount_ / totalVolume_ + 0.5) : prevClose_;
}

// Compares the volume per minute so far with avgVolume spread over the day, in hundredths. With
// capacity 241, index 59, a total of 50000 and avgVolume 100000 the result is 240 * 50000 * 100 /
// (60 * 100000) = 200, twice the usual pace.
int32_t CCutStockTrend::RatioAt(int index) const {
    const StockUserInfo* s = GetStock();
    if (!s || s->avgVolume == 0) return 0;
    return int32_t(double(capacity_ - 1) * totalVolume_ * 100.0 /
                   (double(index + 1) * double(s->avgVolume)));
}

// Turns a running total into the part added since the last push and moves totalVolume_ forward, so
// it must be called once per push. Totals of 500, 480 and 530 give 500, 0 and 30.
int32_t CCutStockTrend::TakeCumulative(uint32_t cumulative) {
    // A cumulative volume that went back counts 0 and the total keeps the larger value.
    // A jump past what a minute's volume holds is capped there.
    const int32_t v = cumulative > totalVolume_
                          ? int32_t(std::min<double>(cumulative - totalVolume_, INT32_MAX))
                          : 0;
    totalVolume_ = std::max(totalVolume_, double(cumulative));
    return v;
}

void CCutStockTrend::FillGap(int index) {
    // Fills the minutes without data before index, so that the curve has no holes. Price, average
    // and holding repeat the previous point, volume and power are 0, and the ratio is recomputed
    // because it falls as minutes pass without trades. With no point yet there is nothing to
    // repeat, and the loop does not run.
    while (count_ > 0 && count_ < index) {
        const size_t at = size_t(count_);
        points_[at] = points_[at - 1];
        volume_[at] = 0;
        ratio_[at] = RatioAt(count_);
        average_[at] = average_[at - 1];
        holding_[at] = holding_[at - 1];
        buy_[at] = sell_[at] = 0;
        ++count_;
    }
}

// Folds one quote into its minute. From q it uses the high at 1, the low at 2, the last price at
// 3, the cumulative volume at 4 and the holding at 5. It needs at least one point already loaded,
// and historical trends ignore it.
void CCutStockTrend::ApplyPush(int minuteIndex, const int32_t* q, const int16_t* indexRate) {
    if (!q || count_ < 1 || IsHistorical()) return;
    // Today's minutes follow the earlier days of the multi-day trend.
    const int offset = IsMultiDay() ? std::max(0, capacity_ - dayPoints_) : 0;
    // With three days of 241 points the capacity is 723 and today starts at 482, so minute 10
    // lands at 492.
    const int idx = minuteIndex + offset;
    if (minuteIndex < 0 || idx >= capacity_) return;
    const uint16_t market = GetStock()->codeInfo.marketType;
    const bool forex = (market & 0xF000) == 0x8000;
    // The old count is kept because FillGap and the increment below change count_, while the
    // figures must be told where new data begins.
    const int c = count_;
    const int32_t last = q[3];
    // Foreign exchange has no volume: a minute counts its price changes.
    auto take = [&](bool newMinute) {
        // The old price is read before the point is overwritten; the foreign exchange count
        // depends on comparing the two.
        const int32_t before = points_[size_t(idx)].price;
        points_[size_t(idx)] = MinuteEntry{last, 0, 0};
        if (forex) {
            if (newMinute)
                volume_[size_t(idx)] = 1;
            else if (last != before)
                ++volume_[size_t(idx)];
            return;
        }
        const int32_t v = TakeCumulative(uint32_t(q[4]));
        // The amount is built from the volume just added at the current price, which is what
        // AverageNow later divides by the total volume.
        totalAmount_ += double(last) * v;
        if (newMinute)
            volume_[size_t(idx)] = v;
        else
            volume_[size_t(idx)] =
                int32_t(std::min<int64_t>(int64_t(volume_[size_t(idx)]) + v, INT32_MAX));
    };
    if (idx < c) {
        if (last > 0) take(false);
    } else {
        // After the gap is filled count_ equals idx, so the increment further down makes this
        // minute the last filled one.
        FillGap(idx);
        if (last > 0) {
            take(true);
        } else {
            points_[size_t(idx)] = points_[size_t(idx - 1)];
            volume_[size_t(idx)] = 0;
        }
        ++count_;
    }
    // The rate is in ten-thousandths of the previous close: 1250 on 200000 gives 1.125 * 200000 =
    // 225000. Without a rate, foreign exchange uses the previous close, as it has no volume to
    // weight by.
    if (indexRate)
        average_[size_t(idx)] = int32_t((double(*indexRate) / 10000.0 + 1.0) * prevClose_);
    else
        average_[size_t(idx)] = forex ? prevClose_ : AverageNow();
    ratio_[size_t(idx)] = RatioAt(idx);
    const uint16_t marketClass = market & 0xF000;
    if ((marketClass == 0x4000 || marketClass == 0x6000) && !IsSpotContract() &&
        (market & 0xFF00) != 0x6300) {
        const int32_t held = q[5];
        // A zero holding is taken as not supplied, and the previous minute's value is carried on
        // instead of dropping the line to 0.
        holding_[size_t(idx)] = held != 0 ? held : (idx > 0 ? holding_[size_t(idx - 1)] : 0);
    }
    // Zero or negative extremes leave the known high and low in place.
    if (q[1] > 0) dayHigh_ = q[1];
    if (q[2] > 0) dayLow_ = q[2];
    if (prevClose_ != 0) reference_ = prevClose_;
    if (daysBack_ == 0 || !IsMultiDay()) FeedBlockPane(std::max(0, c - 1));
    // Starting one point before the old end has the formerly last point drawn again, since it may
    // have changed and the new segment joins onto it.
    HandSeriesToFigures(std::max(0, c - 1), dayHigh_, dayLow_);
    if (idx == cursor_) ShowCursorTitle(idx);
}

void CCutStockTrend::FeedBlockPane(int first) {
    // The source is fed even when no formula is shown; the record pointer is taken only
    // afterwards, when the records are in their final place.
    FeedFormulaSource(first);
    // The records may have moved: the block pane's formula reads them again.
    if (!blockFigure_->GetAnalysisObj() || formulaRecords_.empty()) return;
    DayDataBlock block;
    block.count = int32_t(formulaRecords_.size());
    block.records = formulaRecords_.data();
    block.firstNew = first;
    blockFigure_->SetDayData(block, view_, 0);
}

// Folds one tick into its minute on a single-day trend. Some markets push a running volume total
// and others the volume of the tick itself; minuteVolume turns both into the amount to add and
// updates totalVolume_, so it may run only once per tick.
void CCutStockTrend::ApplyTick(int m, int32_t price, uint32_t pushed) {
    if (m < 0 || m >= capacity_ || !GetStock() || IsMultiDay() || IsTickChart()) return;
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
        // Adding works for a new minute as well, because slots past count_ start at 0.
        volume_[size_t(at)] += v;
    } else if (m >= c && at > 0) {
        points_[size_t(at)] = points_[size_t(at - 1)];
    }
    if (totalVolume_ > 0)
        average_[size_t(at)] = int32_t(totalAmount_ / totalVolume_ + 0.5);
    else
        average_[size_t(at)] = at > 0 && m < c ? average_[size_t(at - 1)] : prevClose_;
    if (m >= c) ++count_;
    // prevClose_ can change after the reset. The difference is reported once and then adopted, so
    // the next tick does not report it again.
    if (prevClose_ != 0 && reference_ != prevClose_) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "收到昨收更新数据旧m_lRefPrice=%d，新m_pStock->m_lPrevClose=%d", reference_,
                      prevClose_);
        ReportReference(text, 1080);
        reference_ = prevClose_;
    }
    HandSeriesToFigures(std::max(0, c - 1), dayHigh_, dayLow_);
    if (m == cursor_) ShowCursorTitle(m);
}

// Finds this instrument's block in a tick push. The block count is at offset 16 and the blocks
// start at 20, each with a 12-byte head followed by its ticks; blocks of other instruments are
// skipped by their size.
void CCutStockTrend::TakeTickPush(const uint8_t* data, size_t length) {
    constexpr size_t kBlockHead = 12;  // code and tick count
    if (!GetStock() || length < 20) return;
    const int blocks = Load<int16_t>(data + 16);
    size_t at = 20;
    for (int i = 0; i < blocks && at + kBlockHead <= length; ++i) {
        CodeInfo code;
        std::memcpy(&code, data + at, sizeof code);
        const int32_t ticks = Load<int32_t>(data + at + 8);
        // The tick count comes from the data, so it is checked before it moves the position. The
        // product is taken in 64 bits so that it cannot wrap, and the loop condition keeps the
        // subtraction from going below zero.
        if (ticks < 0 || uint64_t(ticks) * kTrendTickSize > length - at - kBlockHead) return;
        if (code == GetStock()->codeInfo) {
            if (ticks < 1) return;
            const uint8_t* tick = data + at + kBlockHead;
            // A tick holds the minute index at offset 0, the price at 4 and the volume at 8.
            ApplyTick(Load<int16_t>(tick), Load<int32_t>(tick + 4), Load<uint32_t>(tick + 8));
            return;
        }
        at += kBlockHead + size_t(ticks) * kTrendTickSize;
    }
}

// Passes the current arrays to the figures. The pointer tables are local and the arrays move when
// they are resized, so after a change of length this has to run again before the figures draw from
// them.
void CCutStockTrend::HandSeriesToFigures(int firstNew, int high, int low) {
    ApplyMarks();
    // This points at the price inside the first MinuteEntry, so successive prices lie a whole
    // entry apart, unlike the plain int32_t series passed beside it.
    const int32_t* prices = points_.empty() ? nullptr : &points_[0].price;
    const int32_t* trendSeries[] = {prices, average_.empty() ? nullptr : average_.data()};
    const IntradaySeriesBlock trend{count_, firstNew, reference_, high, low, HasAverageLine() ? 2 : 1,
                                    trendSeries};
    price_->UpdateData(trend, &sharedValue_, view_);
    // With several days shown, the lower panes are updated only when the data is handed over from
    // the first point; a push for a later minute refreshes just the price pane.
    if (!IsMultiDay() || firstNew == 0) {
        const int32_t* volumeSeries[] = {volume_.empty() ? nullptr : volume_.data(), prices};
        volumeFigure_->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 2, volumeSeries},
                                  view_);
        const int32_t* ratioSeries[] = {ratio_.empty() ? nullptr : ratio_.data()};
        ratioFigure_->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 1, ratioSeries},
                                 view_);
        const int32_t* holdingSeries[] = {holding_.empty() ? nullptr : holding_.data()};
        const IntradaySeriesBlock held{count_, firstNew, 0, 0, 0, 1, holdingSeries};
        holdingFigure_->UpdateData(&held, view_);
        const int32_t* powerSeries[] = {buy_.empty() ? nullptr : buy_.data(),
                                        sell_.empty() ? nullptr : sell_.data()};
        buySellFigure_->UpdateData(IntradaySeriesBlock{count_, firstNew, 0, 0, 0, 2, powerSeries},
                                   view_);
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// The markets left out here get one series instead of two in HandSeriesToFigures, so their average
// values are kept but not drawn.
bool CCutStockTrend::HasAverageLine() const {
    const StockUserInfo* s = GetStock();
    if (!s) return true;
    const uint16_t market = s->codeInfo.marketType;
    return (market & 0xF000) != 0x8000 && (market & 0xFF00) != 0x6300;
}

// The tick chart is tested first and so wins over several days. The current day counts too:
// daysBack_ of 4 gives a title of 5 days.
std::string CCutStockTrend::GetModeTitle() const {
    if (IsTickChart()) return "分笔图";
    if (IsMultiDay()) {
        char text[32];
        std::snprintf(text, sizeof text, "最近%d日分时", daysBack_ + 1);
        return text;
    }
    return "分时";
}

void CCutStockTrend::UpdateCaption() {
    const StockUserInfo* s = GetStock();
    // An embedded trend is titled with its day, or with the instrument when it asks for that;
    // on a page styled compact it shows no title of its own.
    if (IsSmall() && !IsHistorical()) {
        // The instrument's code and name replace the date in dateText_, so the caption below needs
        // no second case.
        if (TestStyle(kTrendStyleSmallTitle))
            dateText_ = s ? s->GetCode() + "-" + s->GetName() : std::string();
        const bool plain = view_ && view_->PageObjectTestStyle(kPageStyleCompactBits);
        price_->SetCaption(plain ? std::string() : dateText_);
        return;
    }
    price_->SetCaption(s ? s->GetName() + " " + GetModeTitle() : GetModeTitle());
}
