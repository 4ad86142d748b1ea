// Other instruments overlaid on the intraday trend's price pane: at most three, each with its
// own figure on the shared percentage scale, filled from its 0x0302 answer and the pushes.
#include "regions/stock_trend.h"
#include "compact_view.h"
#include "overlay_colours.h"
#include "trend_text.h"
#include "wire_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "figures/intraday_figures.h"
#include "figures/linear_scale.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/graphics.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace {

using regions_wire::Load;
using regions_wire::kPushEntryMinute;
using regions_wire::kPushEntryQuote;

constexpr uint32_t kOverlayScaleStyle = 0x40;
constexpr int16_t kColourAverageLine = 32;
constexpr int kLegendGap = 8;
constexpr char kDeleteOverlayText[] = "删除叠加\t(Del键删除所有叠加)";

// The overlay at `index` (from 0) in its overlay colour, else the first colour item.
const ColorProperty* OverlayColour(int index) {
    // The colour table counts from 1 while overlay numbers count from 0. The result can be null
    // when there are no settings, so callers that read the colour check it.
    if (const ColorProperty* c = OverlayColourOf(index + 1)) return c;
    CPublicData* settings = GetPublicData();
    return settings ? settings->FindColorProperty(0) : nullptr;
}

}  // namespace

// Overlays are keyed by code alone; the market is not compared. Null comes back for a null
// instrument or one that is not overlaid.
CDrawTStockTrendAdd* CCutStockTrend::FindOverlay(const StockUserInfo* instrument) const {
    if (!instrument) return nullptr;
    auto it = overlays_.find(instrument->GetCode());
    return it == overlays_.end() ? nullptr : it->second.figure.get();
}

// Returns the overlay's figure, new or already present, so a repeated call does not create a
// second one. Null means the instrument is missing, is the region's own, or exceeds the limit.
CDrawTStockTrendAdd* CCutStockTrend::AddOverlay(const StockUserInfo* instrument, CQXView* view) {
    if (!instrument || !GetStock() || instrument->codeInfo == GetStock()->codeInfo) return nullptr;
    if (CDrawTStockTrendAdd* existing = FindOverlay(instrument)) return existing;
    // A pending overlay keeps a place reserved. With a limit of three, others are refused once two
    // are present, while the pending instrument itself skips the test and can take the reserved
    // place.
    const bool pending = pendingOverlay_ && pendingOverlay_->codeInfo == instrument->codeInfo;
    const int limit = pendingOverlay_ ? kTrendMaxOverlays - 1 : kTrendMaxOverlays;
    if (!pending && int(overlays_.size()) >= limit) {
        ui::MessageBox(0, "超出最大叠加支数，不能再叠加！", "叠加提示",
                       ui::MB_OK | ui::MB_ICONWARNING);
        return nullptr;
    }
    // Overlays share the percentage scale; a 10 % scale gives way to it.
    SetTrendScaleMode(&sharedValue_, &sharedMode_, sharedMode_ == 2 ? 0 : 1);
    // Whatever non-zero mode the call leaves is brought to 1, so the 10 % mode 2 does not survive
    // the adding of an overlay.
    if (sharedMode_ != 0) sharedMode_ = 1;
    sharedValue_ = 0;
    CQXView* v = view ? view : view_;
    OverlaySeries series;
    series.index = int(overlays_.size());
    series.figure = std::make_unique<CDrawTStockTrendAdd>(price_->GetRect(), ui::Rect(), 0);
    // The plain pointer stays valid after the series is moved into the map, because moving a
    // unique_ptr does not move the object it owns.
    CDrawTStockTrendAdd* figure = series.figure.get();
    figure->SetParentCut(this);
    figure->SetIntradayRegion(this);
    figure->Scale()->AddStyle(kOverlayScaleStyle);
    figure->SetView(v);
    figure->SetStock(instrument);
    // The map does not hold the new entry yet, so its size is the next free number: 0 for the
    // first overlay, 1 for the second. Colour, number and series.index must use the same value.
    figure->SetColourItem(OverlayColour(int(overlays_.size())));
    figure->SetOverlayIndex(int(overlays_.size()));
    figure->SetDataCount(capacity_);
    figure->MoveRect(price_->GetRect(), nullptr);
    // children_ and the view only refer to the figure; overlays_ owns it. DeleteOverlays therefore
    // has to undo both registrations before erasing the entry.
    children_.push_back(figure);
    if (v) v->AddObject(figure);
    overlays_.emplace(instrument->GetCode(), std::move(series));
    AddStyle(kTrendStyleOverlaid);
    zoomLevel_ = -1;
    ScrollZoom(0);
    return figure;
}

// Closes the gap a removal leaves: of 0, 1 and 2 without 1, the remaining two become 0 and 1.
// Numbers follow the map's order, not the order of adding, so an overlay's colour can change.
void CCutStockTrend::RenumberOverlays() {
    int k = 0;
    for (auto& [code, overlay] : overlays_) {
        overlay.index = k;
        overlay.figure->SetOverlayIndex(k);
        overlay.figure->SetColourItem(OverlayColour(k));
        ++k;
    }
}

// A null instrument removes every overlay and also cancels the pending one; a given instrument
// leaves the pending one alone, which OnOverlayInstrumentChange relies on.
void CCutStockTrend::DeleteOverlays(const StockUserInfo* instrument, bool request) {
    if (!instrument) pendingOverlay_ = nullptr;
    // With nothing overlaid only the scale mode is reset; neither a repaint nor a request follows,
    // whatever `request` says.
    if (overlays_.empty()) {
        SetTrendScaleMode(&sharedValue_, &sharedMode_, 0);
        return;
    }
    for (auto it = overlays_.begin(); it != overlays_.end();) {
        CDrawTStockTrendAdd* figure = it->second.figure.get();
        const bool remove = !instrument || it->first == instrument->GetCode();
        if (!remove) {
            ++it;
            continue;
        }
        // hit_, the legends, children_ and the view all hold plain pointers to the figure. Each is
        // cleared before the erase below destroys it.
        if (hit_ == figure) hit_ = nullptr;
        // The drawn legends keep pointing at their overlays until the next paint: a removed
        // overlay's legend goes with it, so a click before that paint never reaches it.
        legends_.erase(std::remove_if(legends_.begin(), legends_.end(),
                                      [figure](const TitleLegend& l) { return l.overlay == figure; }),
                       legends_.end());
        children_.erase(std::remove(children_.begin(), children_.end(), figure), children_.end());
        if (view_) view_->RemoveObject(figure);
        // The figure dies here, so `instrument` must not point into it: callers pass a copy, as
        // the loop still compares codes afterwards.
        it = overlays_.erase(it);
    }
    RenumberOverlays();
    if (overlays_.empty()) {
        RemoveStyle(kTrendStyleOverlaid);
        // The percentage scale is given up only when the last overlay has gone; the others still
        // need it.
        SetTrendScaleMode(&sharedValue_, &sharedMode_, 0);
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    if (request && !IsTickChart() && !IsMultiDay()) RequestData();
}

// Empties the view and attaches everything again. AttachView adds the overlays after the region's
// own objects, which sets their place in the view's order.
void CCutStockTrend::ReattachForOverlay() {
    if (!view_) return;
    view_->RemoveAllObjects();
    AttachView(view_, 1);
}

int CCutStockTrend::OnViewMessage(int code, void* data) {
    // Overlays and block formulas belong to the plain single-day trend; in the other styles both
    // messages answer 0.
    if (TestStyle(kTrendStyleTicks | kTrendStyleHistory | kTrendStyleMultiDay | kTrendStyleSmall))
        return 0;
    if (code == kTrendViewBlockFormula) return TakeBlockFormula(static_cast<const CExpression*>(data));
    if (code != kTrendViewOverlay || !data) return 0;
    StockUserInfo* instrument = FindStockOrCurrent(static_cast<const CodeInfo*>(data), 0);
    // An instrument already overlaid passes this test too, so choosing it again attaches and
    // requests anew without adding a figure.
    if (!instrument || !AddOverlay(instrument, view_)) return 0;
    ReattachForOverlay();
    RequestData();
    return 1;
}

// First half of exchanging an overlaid instrument: the old overlay is removed and its successor is
// remembered in pendingOverlay_. ApplyPendingOverlay does the second half.
void CCutStockTrend::OnOverlayInstrumentChange(StockUserInfo* instrument) {
    if (!view_ || !instrument || !FindOverlay(instrument)) return;
    const std::string code = instrument->GetCode();
    StockUserInfo* found =
        FindStockByCode(code.c_str(), instrument->codeInfo.marketType, kFindByCode, false);
    pendingOverlay_ = found ? found : instrument;
    // The deletion works from a copy because the passed record may be the one the doomed figure
    // holds. No request is sent, as the replacement is still to be added.
    const StockUserInfo gone = *instrument;
    DeleteOverlays(&gone, false);
}

void CCutStockTrend::ApplyPendingOverlay() {
    if (!pendingOverlay_) return;
    // The region's own instrument is blanked for the moment so that the pending one is not
    // refused as the region's own.
    StockUserInfo* own = GetStock();
    // Only codeInfo is blanked, and it is put back straight after AddOverlay, before anything else
    // uses the region's instrument.
    const CodeInfo kept = own ? own->codeInfo : CodeInfo();
    if (own) own->codeInfo = CodeInfo();
    CDrawTStockTrendAdd* made = own ? AddOverlay(pendingOverlay_, view_) : nullptr;
    if (own) own->codeInfo = kept;
    // Cleared only after AddOverlay, which reads it to let this instrument past the limit. It is
    // cleared even if no overlay was made, so a failed exchange is not tried again.
    pendingOverlay_ = nullptr;
    if (made) ReattachForOverlay();
}

int CCutStockTrend::AttachView(CQXView* view, int addSelf) {
    const int done = CCutRegion::AttachView(view, addSelf);
    // The overlays come after the base class has attached the region. A null view skips them and
    // leaves the figures' own view unchanged.
    if (view)
        for (auto& [code, overlay] : overlays_) {
            overlay.figure->SetView(view);
            view->AddObject(overlay.figure.get());
        }
    return done;
}

void CCutStockTrend::HandOverlaySeries(OverlaySeries& overlay, int high, int low) {
    const StockUserInfo* other = overlay.figure->GetStock();
    // The vectors are usually longer than the filled part, since they are sized for the whole
    // capacity; only the first n entries are handed over, as copies.
    const int n = std::min(overlay.count, int(overlay.points.size()));
    overlay.figure->SetOverlayData(
        std::vector<MinuteEntry>(overlay.points.begin(), overlay.points.begin() + n),
        std::vector<int32_t>(overlay.average.begin(), overlay.average.begin() + n),
        other ? other->prevClose : 0, high, low);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Rebuilds one overlay's series from a whole answer. The three vectors are sized alike, which
// HandOverlaySeries and the push handling count on when they index them together.
bool CCutStockTrend::TakeOverlayAnswer(CDrawTStockTrendAdd* figure, const uint8_t* data,
                                       size_t length) {
    if (!figure || !data || length < kTrendAnswerPoints) return false;
    auto it = overlays_.find(figure->GetStock() ? figure->GetStock()->GetCode() : std::string());
    if (it == overlays_.end()) return false;
    OverlaySeries& o = it->second;
    const int stated = std::max<int>(Load<int16_t>(data + 16), 0);
    const int present = int((length - kTrendAnswerPoints) / kTrendPointSize);
    // At least capacity_ entries are made even for a short answer, so that later pushes can extend
    // the series in place.
    const int size = std::max(capacity_, std::min(stated, present));
    o.points.assign(size_t(size), MinuteEntry());
    o.volume.assign(size_t(size), 0);
    o.average.assign(size_t(size), 0);
    o.lastCumulative = 0;
    o.amount = 0;
    figure->SetDataCount(size);
    const int32_t open = Load<int32_t>(data + kTrendAnswerQuote);
    const int32_t prevClose = figure->GetStock()->prevClose;
    const int32_t fallback = open > 0 ? open : prevClose;
    // The count stated in the answer is not enough by itself: with 241 stated, 100 actually
    // present and a capacity of 240, only 100 points are read.
    const int n = std::min({stated, present, capacity_});
    for (int i = 0; i < n; ++i) {
        const uint8_t* at = data + kTrendAnswerPoints + size_t(i) * kTrendPointSize;
        const int32_t price = Load<int32_t>(at);
        const uint32_t cumulative = Load<uint32_t>(at + 4);
        int32_t v = 0;
        // The wire carries running totals, so a minute's volume is a difference: 100, 150, 140,
        // 170 gives 100, 50, 0 and 20. The highest total is kept, which is why the last step
        // counts from 150. A zero total leaves the volume at 0.
        if (cumulative != 0) {
            // A total that went back adds nothing.
            v = cumulative > o.lastCumulative ? int32_t(cumulative - o.lastCumulative) : 0;
            o.lastCumulative = std::max(o.lastCumulative, cumulative);
        }
        if (price > 0) {
            o.points[size_t(i)] = MinuteEntry{price, 0, 0};
        } else {
            // A point without a price repeats the one before it; the first takes the opening
            // price, or the previous close if there is no opening.
            o.points[size_t(i)] = i == 0 ? MinuteEntry{fallback, 0, 0} : o.points[size_t(i - 1)];
        }
        o.volume[size_t(i)] = v;
        o.amount += double(o.points[size_t(i)].price) * v;
        // The average is turnover over volume, rounded: 100 at 1000 and 50 at 1010 make 150500 /
        // 150 = 1003.33, stored as 1003. Before any volume the fallback stands in and the division
        // by zero is avoided.
        o.average[size_t(i)] =
            o.lastCumulative == 0 ? fallback : int32_t(o.amount / o.lastCumulative + 0.5);
    }
    o.count = n;
    HandOverlaySeries(o, Load<int32_t>(data + kTrendAnswerQuote + 4),
                      Load<int32_t>(data + kTrendAnswerQuote + 8));
    return true;
}

// Extends each overlay from a real-time push, continuing the running total and turnover left by
// TakeOverlayAnswer or the previous push.
void CCutStockTrend::TakeOverlayPush(const CommData& data) {
    for (auto& [code, o] : overlays_) {
        // An instrument the tables no longer hold is passed over; the others still follow.
        const StockUserInfo* held = o.figure->GetStock();
        StockUserInfo* other =
            held ? FindStockByCode(code.c_str(), held->codeInfo.marketType, kFindByCode, false) : nullptr;
        if (!other) continue;
        if (o.count < 1) break;
        const uint8_t* entry = nullptr;
        if (FindStockRealTime(data, &entry, other, nullptr) < 0 || !entry) return;
        const size_t offset = size_t(entry - data.data);
        // The fields read below span 20 bytes from the quote: high at 4, low at 8, last at 12 and
        // the total at 16, each four bytes wide. An entry cut short is left unread.
        if (offset + kPushEntryQuote + 20 > size_t(data.length)) return;
        const int idx = Load<uint16_t>(entry + kPushEntryMinute);
        if (idx >= capacity_ || idx >= int(o.points.size())) continue;
        const uint8_t* q = entry + kPushEntryQuote;
        const int32_t last = Load<int32_t>(q + 12);
        const uint32_t cumulative = Load<uint32_t>(q + 16);
        auto take = [&](size_t at) {
            // A push without a last price changes neither the point nor the running totals.
            if (last == 0) return;
            o.points[at] = MinuteEntry{last, 0, 0};
            const int32_t v =
                cumulative > o.lastCumulative ? int32_t(cumulative - o.lastCumulative) : 0;
            o.lastCumulative = std::max(o.lastCumulative, cumulative);
            o.amount += double(last) * v;
            o.volume[at] += v;
        };
        size_t at = 0;
        if (idx < o.count) {
            // A minute already covered goes into the newest point: with 50 points, a push for
            // minute 49 lands on index 49, and so does one for minute 30.
            at = size_t(o.count - 1);
            take(at);
        } else {
            // Minutes without a push are filled flat. With 50 points and a push for minute 53,
            // points 50 to 52 repeat point 49 with no volume, then 53 is written and the count
            // becomes 54.
            while (o.count < idx) {
                o.points[size_t(o.count)] = o.points[size_t(o.count - 1)];
                o.volume[size_t(o.count)] = 0;
                o.average[size_t(o.count)] = o.average[size_t(o.count - 1)];
                ++o.count;
            }
            at = size_t(idx);
            // The new point starts as a copy of the last one, so it still has a price if `take`
            // finds none in the push.
            o.points[at] = o.points[at - 1];
            o.volume[at] = 0;
            take(at);
            ++o.count;
        }
        o.average[at] = o.lastCumulative == 0 ? other->prevClose
                                              : int32_t(o.amount / o.lastCumulative + 0.5);
        HandOverlaySeries(o, Load<int32_t>(q + 4), Load<int32_t>(q + 8));
    }
}

// ---- legends ----

void CCutStockTrend::DrawTitleLegends(ui::DC* dc) {
    // Emptied before the early return, so a chart that draws no legends has none left to click
    // either.
    legends_.clear();
    const StockUserInfo* s = GetStock();
    CQXLinear* scale = price_ ? price_->Scale() : nullptr;
    if (!dc || !s || !scale || !price_->IsVisible() || IsSmall()) return;
    // A compact page shows the quote in the title; the others the lines' legends.
    if (IsCompactView(view_) && !IsHistorical())
        legends_ = CompactTitleItems();
    else if (HasAverageLine())
        legends_.push_back({"均线", GetPublicData()->GetColor(kColourAverageLine)});
    // In the overlays' numbers, each in the colour of its line.
    std::vector<const OverlaySeries*> numbered;
    for (const auto& [code, overlay] : overlays_) numbered.push_back(&overlay);
    // The map is not kept in number order after an overlay is added, hence the separate sorted
    // list of pointers.
    std::sort(numbered.begin(), numbered.end(),
              [](const OverlaySeries* a, const OverlaySeries* b) { return a->index < b->index; });
    for (const OverlaySeries* overlay : numbered) {
        if (IsCompactView(view_)) break;
        const StockUserInfo* other = overlay->figure->GetStock();
        const ColorProperty* colour = OverlayColour(overlay->index);
        legends_.push_back({other ? other->GetName() : std::string(), colour ? colour->colour : 0,
                            0, 0, overlay->figure.get()});
    }
    if (legends_.empty()) return;
    const ui::Rect title = scale->GetTitleRect();
    ScopedSelect font(dc, CGraphics::GetFontByKind(11));
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldColour = dc->GetTextColor();
    // Legends start to the right of whatever the pane has already written in its title.
    int x = std::max(price_->GetTitleEndX(), title.left) + kLegendGap;
    for (TitleLegend& legend : legends_) {
        const ui::Size size = dc->GetTextExtent(legend.text);
        if (x + size.cx > title.right) {
            legend.width = 0;  // no room: not shown, not hit
            // The loop goes on, so a shorter legend further along can still use the remaining
            // room.
            continue;
        }
        legend.left = x;
        legend.width = size.cx;
        const int y = title.top + (title.Height() - size.cy) / 2;
        if (legend.overlay && legend.overlay->IsSelected()) {
            // The selected overlay's legend is framed in its colour.
            ui::Brush frame(legend.colour);
            dc->FrameRect(ui::Rect(x - 2, y - 1, x + size.cx + 2, y + size.cy + 1), frame);
        }
        dc->SetTextColor(legend.colour);
        dc->TextOut(x, y, legend.text);
        x += size.cx + kLegendGap;
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

// Builds the compact page's title as separate pieces in one common colour, chosen by comparing the
// latest price with the previous close.
std::vector<CCutStockTrend::TitleLegend> CCutStockTrend::CompactTitleItems() const {
    const StockUserInfo* s = GetStock();
    if (!s) return {};
    CPublicData* settings = GetPublicData();
    const int32_t latest = today_.latest;
    const ui::COLORREF colour = settings->GetColor(latest > prevClose_   ? kColorRise
                                                   : latest < prevClose_ ? kColorFall
                                                                         : kColorFlat);
    // Without a latest price every value shows as a dash, so no change is computed from zero.
    if (latest <= 0)
        return {{" 价:", colour}, {"-", colour}, {" 现手:-", colour}, {" -%", colour}, {" -", colour}};
    const int unit = std::max(1, GetStockPriceUnit(&s->codeInfo));
    const int decimals = GetStockDecimals(&s->codeInfo);
    // A value that rounds to nothing at the price unit shows as "-".
    auto value = [&](double v, const std::string& text) {
        // The test is on the number rather than its text, so a change of 0 gives "-" both for the
        // change and for its percentage.
        return std::fabs(v / unit) <= 0.0001 ? std::string("-") : text;
    };
    // Widened to 64 bits before subtracting, so the difference cannot overflow. From 1000 to 1050
    // it is 50, and the percentage below reads 5.00%.
    const int64_t change = int64_t(latest) - prevClose_;
    char percent[32] = "-";
    if (prevClose_ != 0) std::snprintf(percent, sizeof percent, "%.2f%%", double(change) * 100.0 / prevClose_);
    return {{" 价:", colour},
            {value(latest, FixedText(latest, unit, decimals)), colour},
            {value(double(change), FixedText(change, unit, decimals)), colour},
            {prevClose_ != 0 ? value(double(change), percent) : std::string("-"), colour},
            {" 现手:" + std::to_string(today_.handVolume / std::max(1, handSize_)), colour}};
}

CDrawTStockTrendAdd* CCutStockTrend::SelectOverlayLegend(int x, int y) {
    for (const TitleLegend& legend : legends_) {
        // Legends without an overlay, such as the average line's, and those that found no room are
        // passed over.
        if (!legend.overlay || legend.width <= 0) continue;
        // Left edge in the low 16 bits, width in the high 16: left 100 and width 40 pack to
        // 0x00280064.
        const uint32_t packed = uint32_t(uint16_t(legend.left)) | (uint32_t(uint16_t(legend.width)) << 16);
        if (legend.overlay->HitTestLegend(packed, x, y)) {
            invalid_ = rect_;
            if (view_) view_->InvalidateObject(this);
            return legend.overlay;
        }
    }
    return nullptr;
}

// Opens the delete menu for the overlay whose legend lies under the mouse. Without such a legend
// it answers 0; once one is hit it answers 1, even if the menu is dismissed.
int CCutStockTrend::OnRButtonUp(unsigned, int x, int y, CQXView* view) {
    if (TestStyle(kTrendStyleSmall | kTrendStyleHistory | kTrendStyleMultiDay) || !hit_) return 0;
    if (!SelectOverlayLegend(x, y)) return 0;
    const ui::HMENU menu = ui::CreatePopupMenu();
    if (!menu) return 1;
    ui::AppendMenu(menu, ui::MF_STRING, kCmdTrendDeleteOverlays, kDeleteOverlayText);
    CQXView* v = view ? view : view_;
    ui::Point at(x, y);
    // The point goes from the view's logical units to device units and then to the screen, the
    // coordinates the popup menu expects.
    if (v) v->LogicalToDevicePoint(&at);
    if (v && v->GetSafeHwnd()) ui::ClientToScreen(v->GetSafeHwnd(), &at);
    const unsigned chosen = unsigned(ui::TrackPopupMenu(
        menu, ui::TPM_RETURNCMD | ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, at.x, at.y,
        v ? v->GetSafeHwnd() : 0));
    ui::DestroyMenu(menu);
    // The command removes the overlays that are selected at that moment, not one named by the
    // click.
    if (chosen == kCmdTrendDeleteOverlays) OnCommand(kCmdTrendDeleteOverlays, nullptr);
    return 1;
}
