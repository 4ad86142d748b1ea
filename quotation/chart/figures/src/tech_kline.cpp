// The technical pane's model: construction, the K-line zoom, the layout of bar slots and
// divisions, the visible range, the free scale and the arrival of data.
#include "figures/tech_kline.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "figures/linear_scale.h"
#include "formula/expression.h"
#include "ui/dc.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace {

// Both tables give the bar width in pixels for a zoom level and rise from left to right. Their
// last entry also serves as the upper limit for RequestZoom and ZoomByWidthDelta, so an entry
// added at the end raises that limit too.
constexpr float kNormalWidths[kZoomLevelCount] = {0.01f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                   20, 40, 50, 60, 70, 80};
constexpr float kWideWidths[kZoomLevelCount] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                                                 123, 140, 150, 160, 170, 180};
constexpr float kFitAll = 0.01f;

// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2. Casting a double that does not fit an int
// is undefined in C++, so NaN and infinities become 0 and large values stop at the int limits.
int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

// A level outside the table is pulled to its nearest end: -3 reads entry 0 and a level past the
// end reads the last entry.
float GetKLineZoomWidth(int level, bool wide) {
    level = std::clamp(level, 0, kZoomLevelCount - 1);
    return wide ? kWideWidths[level] : kNormalWidths[level];
}

// The caller must provide room for count bytes in out. Bars are numbered from first, and without
// holder_ each byte is 0.
void CDrawTechKLine::FillRisingRecords(int first, int count, uint8_t* out) const {
    for (int i = 0; i < count; ++i) out[i] = holder_ && holder_->IsRisingBar(first + i) ? 1 : 0;
}

// ---- construction ----

CDrawTechKLine::CDrawTechKLine() : CQXMinuteFigure(ui::Rect(), ui::Rect()) {
    // This constructor does not go through InitFigure, so the pane starts with no analysis object
    // of its own. The top margin has to be taken from plot_ before SetZoomLevel, which hands plot_
    // to the scale.
    figureKind_ = kFigureCostDistribution;
    dataCount_ = 0;
    high_ = kEmptyMaxDouble;
    low_ = kNoValueDouble;
    divisionHeight_ = 36;
    plot_.top += 14;
    SetZoomLevel(0, nullptr, nullptr, -1);
}

CDrawTechKLine::CDrawTechKLine(const ui::Rect& rect, const ui::Rect& margins,
                               std::string_view name, int level, CDrawTechKLine* templatePane,
                               const CExpression* formula)
    : CQXMinuteFigure(rect, margins) {
    // The kind must be set before InitFigure, which decides by it whether to create an analysis
    // object.
    figureKind_ = kFigureTechnical;
    InitFigure(name, level, templatePane, formula);
}

CDrawTechKLine::CDrawTechKLine(const ui::Rect& rect, const ui::Rect& margins, int kind, int level)
    : CQXMinuteFigure(rect, margins) {
    figureKind_ = kind == -1 ? kFigureIntraday : kFigureTechnical;
    InitFigure({}, level, nullptr, nullptr);
}

CDrawTechKLine::~CDrawTechKLine() = default;

// Puts the pane into its state before any data arrives. SetZoomLevel has to come last: it runs the
// whole layout, which reads plot_, cursor_, the division settings and analysis_. An intraday pane
// gets no analysis object here and its level is forced to 0.
void CDrawTechKLine::InitFigure(std::string_view name, int level, CDrawTechKLine* templatePane,
                                const CExpression* formula) {
    records_ = nullptr;
    dataCount_ = 0;
    high_ = kEmptyMaxDouble;
    low_ = kNoValueDouble;
    divisionCount_ = 0;
    valueStep_ = 0;
    fixedDivision_ = 0;
    if (figureKind_ & kFigureIntraday) {
        level = 0;
    } else {
        divisionHeight_ = 54;
        analysis_ = CreateAnalysisObject(formula ? std::string_view() : name, false);
        analysis_->SetOwnerPane(this);
        if (formula)
            analysis_->BindToEntry(formula);
        else
            analysis_->BindFormula(name, 1);
        // These bounds come from the newly bound formula with no bar calculated yet. They are
        // starting values until TakeVisibleRange replaces them.
        FormulaValueCell low, high;
        analysis_->GetBounds(&low, &high);
        low_ = low;
        high_ = high;
    }
    plot_.top += 14;
    if (templatePane) {
        cursor_ = templatePane->cursor_;
        previousCursor_ = templatePane->previousCursor_;
        // The template's scroll position is parked and not applied, because with dataCount_ at 0
        // SetFirstVisible would clamp it to 0. SetDayData applies it once enough records have
        // arrived.
        pendingFirstVisible_ = templatePane->firstVisible_;
    } else {
        firstVisible_ = 0;
        pendingFirstVisible_ = -1;
    }
    holder_ = nullptr;
    frozen_ = 0;
    titleOffset_ = 0;
    SetZoomLevel(level, nullptr, templatePane, -1);
}

FigureScale* CDrawTechKLine::GetScale() { return Scale(); }

void CDrawTechKLine::ScrollTo(CQXView* view, intptr_t argument, FigureScrollCommand command) {
    const uint8_t code = uint8_t(command);
    // A null command means a plain scroll to the index. The pointer to the local code is valid
    // just for the duration of this call.
    ScrollTo(view, argument, command == FigureScrollCommand::None ? nullptr : &code);
}

uint64_t CDrawTechKLine::ChartOptions() const { return GetPublicData()->chartOptions; }

bool CDrawTechKLine::UsesWideZoomTable() const {
    return Region() && Region()->GetDisplayMode() == 1;
}

// The end is exclusive, so the shown records are firstVisible_ up to end - 1. With 100 records,
// first 90 and 30 slots the end is 100, not 120.
int CDrawTechKLine::GetVisibleEnd() const {
    return std::min(dataCount_, firstVisible_ + visibleCount_);
}

// ---- operations over the pane's slots ----

int CDrawTechKLine::MoveRect(const ui::Rect& rect, CQXView* view) {
    const int moved = CQXMinuteFigure::MoveRect(rect, view);
    OnRectChanged(rect);
    return moved;
}

// Sizes the result lines of the analysis for the new count, so it must run before ComputeIndicator
// fills them. A count of 0 also drops the cursor and recalculates the value range over an empty
// run.
void CDrawTechKLine::SetDataCount(int count) {
    CQXMinuteFigure::SetDataCount(count);
    if (count == 0) cursor_ = -1;
    if (analysis_) {
        analysis_->CreateLineResults(count);
        if (count == 0) analysis_->CalcValueRange(this, 0, 0, 1);
    }
}

void CDrawTechKLine::SetCaption(std::string_view text) {
    if (!analysis_) {
        CQXMinuteFigure::SetCaption(text);
        return;
    }
    // An analysis that holds no prices keeps its caption and the text is dropped. For one that
    // holds prices an empty text falls back to the instrument's name; without holder_ the old name
    // stays.
    if (analysis_->HoldsPrices()) {
        analysis_->Caption().flags = 0x500;
        if (!text.empty()) {
            analysis_->Caption().name = text;
        } else if (holder_) {
            analysis_->Caption().name = holder_->code.FindStock()->GetName();
        }
    }
}

// ---- zoom ----

int CDrawTechKLine::SetZoomLevel(int level, CQXView* view, CDrawTechKLine* templatePane,
                                 int wanted) {
    // A negative level is accepted with a template, because a K-line pane then copies the
    // template's widths and does not read the level.
    if (level < 0 && !templatePane) return 0;
    if (figureKind_ & kFigureIntraday) {
        // Intraday widths do not come from the zoom table. RecalAxisScalePos derives them from the
        // record count, so the values set here last just until that call.
        barWidth_ = 0;
        zoomLevel_ = level;
        visibleCount_ = wanted;
        bodyWidth_ = 0;
    } else if (templatePane) {
        barWidth_ = templatePane->barWidth_;
        bodyWidth_ = templatePane->bodyWidth_;
    } else {
        level = std::clamp(level, 0, kZoomLevelCount - 1);
        const bool wide = UsesWideZoomTable();
        barWidth_ = GetKLineZoomWidth(level, wide);
        if (wide) {
            bodyWidth_ = std::max(1.0f, 0.75f * barWidth_);
        } else if (bodyWidth_ > 3) {
            bodyWidth_ = std::max(1.0f, 0.75f * barWidth_);
        } else {
            bodyWidth_ = level == 0 ? kFitAll : barWidth_ - 1;
        }
    }
    // The layout must be redone before the return value is formed, since visibleCount_ depends on
    // the new width.
    RecalAxisScalePos();
    if (view) view->InvalidateObject(this);
    const int period = analysis_ ? analysis_->GetMaxPeriod() : 0;
    // A positive result is the number of records lacking to fill the slots plus the run-up of the
    // longest period: 100 slots, a period of 60 and 120 records give 40. Zero or less means there
    // are enough.
    return visibleCount_ + period - dataCount_;
}

// Levels other than 0 are accepted at once. Level 0 needs at least as many records as the present
// layout has slots. The question has a side effect: for a pane without prices it may change
// divisionHeight_.
bool CDrawTechKLine::CanApplyZoomLevel(int level) {
    level = std::clamp(level, 0, kZoomLevelCount - 1);
    if (level != 0) return true;
    MarginRequest request;
    if (Scale()) {
        Scale()->RecalcMargins(&request, false, nullptr);
        if (!(analysis_ && analysis_->HoldsPrices()) && request.labelHeight > 0)
            divisionHeight_ = request.labelHeight;
    }
    return dataCount_ >= visibleCount_;
}

// Because the call is synchronous, the block may live on the caller's stack, as the reset block in
// RequestZoom does. Without a window the region is called directly, and without a view or region
// the request is dropped.
void CDrawTechKLine::SendZoomRequest(ZoomRequestBlock* block, unsigned key) {
    CQXView* view = GetOwnView();
    if (!view) return;
    // Sent, not posted: the region has applied the block before the call returns.
    if (ui::HWND hwnd = view->GetSafeHwnd())
        ui::SendMessage(hwnd, ui::WM_KEYDOWN, key, ui::PackPtr(block));
    else if (TechRegionServices* region = Region())
        region->OnZoomRequest(key, block);
}

// Serves two gestures. For codes 9, 10 and 18 delta is a drag distance in pixels; for the others
// delta and x2 are the two x positions of a selection. The method changes no width itself but
// sends a request, and the width changes in the handlers behind ApplyZoomRecord.
int CDrawTechKLine::RequestZoom(int delta, int, int x2, int, const uint8_t* command) {
    CQXView* view = GetOwnView();
    const uint8_t code = command ? *command : 0;
    const float lastWidth = UsesWideZoomTable() ? kWideWidths[kZoomLevelCount - 1]
                                                : kNormalWidths[kZoomLevelCount - 1];
    if (code == 9 || code == 10 || code == 18) {
        const bool fromRight = ChartOptions() & kOptionZoomFromRight;
        // A negative delta narrows the bars and so calls for more of them. It is refused when the
        // side that would supply them is used up: the first record when zooming from the right,
        // the last one otherwise.
        if (fromRight ? (firstVisible_ == 0 && delta < 0) : (GetVisibleEnd() == dataCount_ && delta < 0))
            return 0;
        if (code == 10) {
            ZoomRequestBlock reset;
            reset.kind = 5;
            SendZoomRequest(&reset, kZoomKeyDrag);
            return 0;
        }
        if (barWidth_ == 0 || delta == 0) return 0;
        if (!history_) history_ = std::make_unique<ZoomHistoryRecord>();
        zoom_.kind = 3;
        // The delta travels as total pixels, which ZoomByWidthDelta spreads over the shown bars.
        // The history keeps the present width under kind 4, for which that method takes the value
        // as an absolute width.
        zoom_.first = float(delta);
        zoom_.second = float(GetVisibleEnd());
        *history_ = ZoomHistoryRecord{4, barWidth_, float(GetVisibleEnd())};
        zoom_.history = history_.get();
        SendZoomRequest(&zoom_, kZoomKeyDrag);
        return 1;
    }
    if (barWidth_ >= lastWidth) {
        if (view) view->InvalidateObject(this);
        return 0;
    }
    const BarSlot* slots = GetBarSlots();
    int x1 = delta;
    int a = PosToIndex(slots, barWidth_, &x1);
    // One is subtracted on the left so that b - a counts the bar under the left edge. With
    // firstVisible_ 100, a selection from slot 10 to slot 19 gives a = 109 and b = 119, a
    // difference of 10 for bars 110 to 119. A left position that hits no slot gives -1, a right
    // one falls back to the last shown record.
    a = a >= 0 ? a + firstVisible_ - 1 : -1;
    int b = PosToIndex(slots, barWidth_, &x2);
    b = b >= 0 ? b + firstVisible_ : GetVisibleEnd() - 1;
    if (a > b) std::swap(a, b);
    const int difference = b - a;
    if (difference <= 1) {
        if (view) view->InvalidateObject(this);
        return 0;
    }
    // A selection of two to four bars returns 1 but builds no request; smaller ones have already
    // returned 0 above.
    if (difference >= 5) {
        const bool hadHistory = history_ != nullptr;
        if (!history_) history_ = std::make_unique<ZoomHistoryRecord>();
        // Kind 1 carries the bar count in first and the last selected record in second, which
        // ZoomToBarCount makes the cursor. The history gets kind 2 the first time and 4 later; the
        // handlers for both take the value as a width.
        zoom_.kind = 1;
        zoom_.first = float(difference);
        zoom_.second = float(b);
        *history_ = ZoomHistoryRecord{uint8_t(hadHistory ? 4 : 2), barWidth_, float(cursor_)};
        zoom_.history = history_.get();
        if (code == 12 || code == 13 || code == 0) SendZoomRequest(&zoom_, kZoomKeySelection);
    }
    return 1;
}

// A block whose first is 0 is ignored without even a repaint. Kinds 1 to 4 return 1 if the handler
// accepted the new width; other kinds run the layout again, repaint and return 0.
int CDrawTechKLine::ApplyZoomRecord(const ZoomRequestBlock* record) {
    if (!record || record->first == 0) return 0;
    switch (record->kind) {
        case 1: case 2: return ZoomToBarCount(record);
        case 3: case 4: return ZoomByWidthDelta(record);
        default:
            RecalAxisScalePos();
            if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
            return 0;
    }
}

// Fills slots_ with the x of each bar slot plus one closing entry. The closing entry's index holds
// the pixel of the right edge, not a slot number, so loops over the slots must stop at
// visibleCount_.
void CDrawTechKLine::LayoutSlots(float width) {
    const ui::Rect inner = Scale()->GetScaleRect();
    const int innerWidth = inner.Width();
    visibleCount_ = width > 0 ? Trunc(double(innerWidth - 2) / width + 1e-3) : 0;
    // Narrower than a pixel, a bar slot is only worth keeping for a bar of the data.
    visibleCount_ = std::min(visibleCount_, std::max(dataCount_, innerWidth));
    slots_.assign(size_t(std::max(0, visibleCount_)) + 1, BarSlot{});
    if (visibleCount_ <= 0) return;
    if (ChartOptions() & kOptionZoomFromRight) {
        // Slots are measured back from the right edge: with the edge at 600 and a width of 5 the
        // last slot lies at 595 and the one before it at 590. A remainder narrower than a bar is
        // left on the left side.
        slots_[size_t(visibleCount_)].x = float(inner.right);
        for (int i = visibleCount_ - 1; i >= 0; --i) {
            slots_[size_t(i)].x = slots_[size_t(i) + 1].x - width;
            slots_[size_t(i)].index = i;
        }
    } else {
        // The first bar starts half a body plus two pixels inside the left edge, so its body is
        // not cut off there.
        slots_[0].x = float(Trunc(bodyWidth_ / 2)) + float(inner.left) + 2;
        for (int i = 1; i < visibleCount_; ++i) {
            slots_[size_t(i)].x = slots_[size_t(i) - 1].x + width;
            slots_[size_t(i)].index = i;
        }
    }
    slots_[size_t(visibleCount_)].index = inner.right;
}

int CDrawTechKLine::ZoomToBarCount(const ZoomRequestBlock* record) {
    if (record->first <= 0) return 0;
    const ui::Rect inner = Scale()->GetScaleRect();
    // Kind 2 gives the width directly, kind 1 a number of bars. For an inner width of 602 and 50
    // bars the width is 12; the body is first 11, then 8 by the three-quarter rule, and
    // RecalAxisScalePos makes it an odd 7.
    float width = record->kind == 2 ? record->first : float(inner.Width() - 2) / record->first;
    if (width <= 0) return 0;
    barWidth_ = width;
    bodyWidth_ = width - 1;
    if (bodyWidth_ > 3) bodyWidth_ = float(Trunc(0.75 * (width - 1)));
    // Needed here for visibleCount_, from which the scroll position below is worked out, although
    // RecalAxisScalePos lays the slots out again.
    LayoutSlots(width);
    // The cursor must be set before RecalAxisScalePos, which scrolls until it is in view. Zooming
    // from the right to record 120 with 50 slots gives a first index of 70, which the layout then
    // moves to 71 so that record 120 fills the last slot.
    cursor_ = int(record->second);
    if (ChartOptions() & kOptionZoomFromRight)
        firstVisible_ = std::clamp(int(record->second) - visibleCount_, 0, std::max(0, dataCount_ - 1));
    RecalAxisScalePos();
    return 1;
}

int CDrawTechKLine::ZoomByWidthDelta(const ZoomRequestBlock* record) {
    const int shown = std::min(visibleCount_, dataCount_ - firstVisible_);
    if (shown <= 0) return 0;
    const float lastWidth = UsesWideZoomTable() ? kWideWidths[kZoomLevelCount - 1]
                                                : kNormalWidths[kZoomLevelCount - 1];
    // Kind 4 carries an absolute width, kind 3 a total of pixels shared by the shown bars: 50
    // pixels over 100 bars of width 10 give 10.5. A width that is not positive, unchanged or above
    // the table's last entry is refused and the layout stays as it was.
    const float width = record->kind == 4 ? record->first : barWidth_ + record->first / float(shown);
    if (width <= 0 || width > lastWidth || width == barWidth_) return 0;
    barWidth_ = width;
    bodyWidth_ = width - 1;
    if (bodyWidth_ > 3) bodyWidth_ = float(Trunc(0.75 * (width - 1)));
    LayoutSlots(width);
    RecalAxisScalePos();
    return 1;
}

// ---- layout ----

void CDrawTechKLine::LayoutDivisions(int innerHeight, int innerBottom, int innerTop) {
    // With fixedDivision_ the count is given and the height follows; otherwise the height is given
    // and the count follows, so 300 pixels at 54 each make 5 divisions. A height of 0 gives one
    // division.
    if (fixedDivision_ && divisionCount_) {
        divisionHeight_ = innerHeight / divisionCount_;
    } else {
        divisionCount_ = divisionHeight_ ? innerHeight / divisionHeight_ : 1;
    }
    // An odd count is lowered by one, for example 5 to 4, because an even number of equal
    // divisions puts a grid line exactly halfway up.
    if ((figureKind_ & kFigureIntraday) && evenDivision_ == 2 && divisionCount_ % 2 == 1 &&
        divisionCount_ > 1) {
        --divisionCount_;
        if (fixedDivision_) divisionHeight_ = innerHeight / divisionCount_;
    }
    yGrid_.assign(size_t(std::max(0, divisionCount_)) + 1, 0);
    if (divisionCount_ <= 0) return;
    // The grid runs from the bottom up. Each line is rounded from the exact step, so errors do not
    // add up: 100 pixels in 3 divisions from bottom 200 give 200, 167, 133 and 100. The two outer
    // lines are taken from the edges themselves.
    yGrid_[0] = innerBottom;
    const double step = double(innerHeight) / divisionCount_;
    for (int i = 1; i < divisionCount_; ++i) yGrid_[size_t(i)] = int(std::lround(innerBottom - i * step));
    yGrid_[size_t(divisionCount_)] = innerTop;
}

// Hands the finished layout to the scale. RecalAxisScalePos calls it on its early returns for
// empty layouts too, so that the scale does not keep the size and counts of an earlier one.
void CDrawTechKLine::HandScaleState(int innerWidth, int innerHeight) {
    CQXLinear* scale = Scale();
    scale->SetHoldDC(false);
    scale->SetPrinting(false);
    scale->SetRange(0, 0, innerWidth, innerHeight);
    scale->SetXTickCount(vDivisionCount_);
    scale->SetYTickCount(divisionCount_);
    if (!(figureKind_ & kFigureIntraday)) {
        if (const SideSize* top = scale->GetSideSizes(1))
            scale->SetSideSizes(top->size, top->size, top->size, 1);
        CPublicData* data = GetPublicData();
        scale->SetColourItem(CGraphics::kVGrid, data->GetColorItem(88));
        scale->SetColourItem(CGraphics::kHGrid, data->GetColorItem(87));
    } else {
        scale->SetXRange(-1, -1, -1, firstVisible_, Region() ? Region()->GetMinutesPerDivision() : 30,
                         -1, -1);
    }
}

// Must run after a change to plot_, the widths or the record count. The order matters: margins fix
// the inner rectangle, that fixes the slots and divisions, and these are needed to choose the
// first visible record and its value range.
void CDrawTechKLine::RecalAxisScalePos() {
    CQXLinear* scale = Scale();
    if (!scale) return;
    slots_.clear();
    xGrid_.clear();
    const bool intraday = figureKind_ & kFigureIntraday;
    if (!intraday) {
        // The mask covers the style bits of both axis sides, so changing the option cannot leave
        // an axis on each side.
        scale->RemoveStyle(0x50050);
        if (figureKind_ & kFigureTechnical)
            scale->AddStyle((ChartOptions() & kOptionAxisRight) ? 0x40040 : 0x10010);
    }
    if (frozen_) {
        // A snapshot keeps the margins as they are.
    } else {
        MarginRequest request;
        CQXView* view = GetOwnView();
        std::unique_ptr<ui::ClientDC> client;
        if (view && view->GetSafeHwnd()) {
            client = std::make_unique<ui::ClientDC>(view->GetSafeHwnd());
            view->PrepareDC(client.get(), nullptr);
            request.market = view->GetCurrentPageSource().code.marketType;
        }
        scale->RecalcMargins(&request, intraday, client.get());
        if (view && !(analysis_ && analysis_->HoldsPrices()) && request.labelHeight > 0)
            divisionHeight_ = request.labelHeight;
    }
    // The inner rectangle is read after the margins and the outer rectangle are set, because it
    // results from both.
    scale->SetRect(plot_);
    const ui::Rect inner = scale->GetScaleRect();
    const int innerWidth = inner.Width(), innerHeight = inner.Height();
    if (intraday) {
        if (dataCount_ <= 0) {
            visibleCount_ = 0;
            barWidth_ = 0;
            HandScaleState(innerWidth, innerHeight);
            return;
        }
        visibleCount_ = dataCount_;
        // Intraday points sit at both ends of the plot, so n records span n - 1 gaps: an inner
        // width of 242 with 241 records gives exactly 1 pixel. A single record divides by 1 and
        // not by 0.
        barWidth_ = float(innerWidth - 2) / float(dataCount_ > 1 ? dataCount_ - 1 : 1);
        slots_.assign(size_t(dataCount_) + 1, BarSlot{});
        for (int i = 0; i < dataCount_; ++i)
            slots_[size_t(i)] = BarSlot{float(inner.left + 1) + i * barWidth_ + 0.5f, i};
        slots_[size_t(dataCount_)].index = inner.right;
        const int k = Region() ? Region()->GetMinutesPerDivision() : 30;
        // A single leftover record opens no new division: 241 records at 30 per division give 8,
        // while 242 leave a remainder of 2 and give 9.
        vDivisionCount_ = k > 0 ? dataCount_ / k + (dataCount_ % k > 1 ? 1 : 0) : 1;
        if (vDivisionCount_ < 1) vDivisionCount_ = 1;
        const int perDivision = dataCount_ / vDivisionCount_;
        xGrid_.push_back(float(inner.left));
        for (int i = 1; i < vDivisionCount_; ++i)
            xGrid_.push_back(slots_[size_t(std::min(dataCount_ - 1, i * perDivision))].x);
        xGrid_.push_back(float(inner.right));
        cursor_ = 0;
    } else {
        // Fits the whole holder into the plot: 500 records in an inner width of 1002 get 2 pixels
        // each. The marker in bodyWidth_ is overwritten, so later layouts keep this width instead
        // of fitting again. Without holder_ the marker stays and the fit waits.
        if (bodyWidth_ == kFitAll && holder_) {
            barWidth_ = holder_->count > 0 ? float(innerWidth - 2) / float(holder_->count) : 2.0f;
            bodyWidth_ = barWidth_ - 1;
        }
        // A width of w / n must give n slots, not n - 1 by a float's last bit.
        visibleCount_ = barWidth_ > 0 ? Trunc(double(innerWidth - 2) / barWidth_ + 1e-3) : 0;
        if (visibleCount_ <= 0) {
            visibleCount_ = 0;
            HandScaleState(innerWidth, innerHeight);
            return;
        }
        // An odd body width has a middle pixel for the centre line of the bar: a body of 8 becomes
        // 7.
        if (bodyWidth_ > 1 && Trunc(bodyWidth_) % 2 == 0) bodyWidth_ -= 1;
        LayoutSlots(barWidth_);
    }
    // The divisions come before SetFirstVisible because TakeVisibleRange divides the value span by
    // divisionCount_.
    LayoutDivisions(innerHeight, inner.bottom, inner.top);
    if (!frozen_) {
        // A cursor past the right edge is brought into the last slot. Otherwise empty slots after
        // the last record are filled by scrolling back: 100 records, 30 slots and first 80 give
        // 70. A negative result is clamped to 0 by SetFirstVisible.
        int first = firstVisible_;
        if (cursor_ >= firstVisible_ + visibleCount_)
            first = cursor_ - visibleCount_ + 1;
        else if (dataCount_ - firstVisible_ < visibleCount_)
            first = dataCount_ - visibleCount_;
        SetFirstVisible(nullptr, first);
    }
    HandScaleState(innerWidth, innerHeight);
}

// ---- visible range ----

void CDrawTechKLine::TakeVisibleRange() {
    // CalcValueRange must come first, since GetBounds reads out what it has worked out for the
    // visible records.
    if (!analysis_) return;
    analysis_->CalcValueRange(this, firstVisible_, GetVisibleEnd(), 1);
    FormulaValueCell low, high;
    analysis_->GetBounds(&low, &high);
    low_ = low;
    high_ = high;
    const int span = Trunc(high_.value() - low_.value());
    // Here valueStep_ is half a division's value: a span of 600 over 6 divisions gives 50.
    // SetFreeScale puts the value of one pixel into the same field, so its meaning depends on
    // which of the two ran last.
    if (divisionCount_) valueStep_ = double(span) / divisionCount_ * 0.5;
    high_ = low_.value() + span;
}

void CDrawTechKLine::SetFirstVisible(CQXView* view, int index) {
    CQXView* own = GetOwnView();
    if (!own && !view) {
        // Without a view the pane still keeps the index its layout gave.
        firstVisible_ = std::clamp(index, 0, std::max(0, dataCount_ - 1));
        if (Scale()) Scale()->SetXRange(-1, -1, -1, firstVisible_, -1, -1, -1);
        if (!(figureKind_ & kFigureIntraday)) TakeVisibleRange();
        return;
    }
    CQXView* v = view ? view : own;
    firstVisible_ = std::clamp(index, 0, std::max(0, dataCount_ - 1));
    if (Scale()) Scale()->SetXRange(-1, -1, -1, firstVisible_, -1, -1, -1);
    // With this page style the pane uses the free scale. The range of the visible records is
    // saved, then the analysis is recalculated over the whole data, which replaces its combined
    // range. SetFreeScale needs both: the first sets the value per pixel, the second the full
    // height to scroll through.
    if (v->PageObjectTestStyle(0x8000)) {
        if (analysis_) {
            analysis_->CalcValueRange(this, firstVisible_, GetVisibleEnd(), 1);
            const FormulaValueCell low = analysis_->GetCombinedLow(), high = analysis_->GetCombinedHigh();
            if (dataCount_ > 0) analysis_->CalcValueRange(this, 0, dataCount_, 1);
            SetFreeScale(low, high);
        }
        return;
    }
    if (!(figureKind_ & kFigureIntraday)) TakeVisibleRange();
    if (view) view->InvalidateObject(this);
}

// The index is not clamped here and may be negative, so calculations over the records start at
// max(0, firstVisible_).
void CDrawTechKLine::SetFirstVisibleFree(int index) {
    if (!analysis_) return;
    firstVisible_ = index;
    if (Scale()) Scale()->SetXRange(-1, -1, -1, index, -1, -1, -1);
    analysis_->CalcValueRange(this, std::max(0, firstVisible_), GetVisibleEnd(), 1);
    const FormulaValueCell low = analysis_->GetCombinedLow(), high = analysis_->GetCombinedHigh();
    SetFreeScale(low, high);
    analysis_->PrepareData(this, std::max(0, firstVisible_), GetVisibleEnd());
}

// Maps the range low to high onto the plot height. For 200 to 600 on 200 pixels one pixel is worth
// 2; a combined range of 0 to 1000 then makes freeSpan_ 500, the top shift 100 and the bottom
// shift 300. Command 11 returns before anything is changed, which keeps the shifts made by earlier
// drags.
int CDrawTechKLine::SetFreeScale(FormulaValueCell low, FormulaValueCell high,
                                 const uint8_t* command) {
    if (!analysis_ || !Scale() || Scale()->PlotHeight() == 0) return 0;
    if (command && *command == 11) return 1;
    freeSpan_ = 0;
    freeTopShift_ = freeBottomShift_ = freeOffset_ = 0;
    const double perPixel = (high.value() - low.value()) / Scale()->PlotHeight();
    if (perPixel == 0) return 0;
    valueStep_ = perPixel;
    const double combined = analysis_->GetCombinedHigh().value() - analysis_->GetCombinedLow().value();
    freeSpan_ = Trunc(combined / perPixel);
    // A freeSpan_ of 0 marks the free scale as not in use; ScrollTo then treats codes 8 and 11 as
    // plain scrolls.
    if (freeSpan_ == 0) return 0;
    freeTopShift_ = float(low.value() / perPixel);
    freeBottomShift_ = float(Scale()->PlotHeight() + freeTopShift_);
    freeOffset_ = float(((ChartOptions() & kOptionZoomFromBottom) ? GetTopShift() : GetBottomShift()) *
                        perPixel);
    return 1;
}

// Each command combines the helpers below: the plain scroll of records, the range of the visible
// run and the free scale. The argument is a record index for plain scrolls, but pixels for codes 8
// and 11 with a free scale and for the zoom drags 9, 10 and 18.
void CDrawTechKLine::ScrollTo(CQXView* view, intptr_t argument, const uint8_t* command) {
    if (!analysis_) return;
    const int code = command ? *command : -1;
    auto keepAndFree = [&] {
        const FormulaValueCell low = analysis_->GetCombinedLow(), high = analysis_->GetCombinedHigh();
        if (dataCount_ > 0) analysis_->CalcValueRange(this, 0, dataCount_, 1);
        SetFreeScale(low, high);
    };
    auto visibleRange = [&] {
        // A run that ends at or before its start is skipped, which leaves the previous range in
        // place.
        if (GetVisibleEnd() > std::max(0, firstVisible_))
            analysis_->CalcValueRange(this, std::max(0, firstVisible_), GetVisibleEnd(), 1);
    };
    auto plain = [&] {
        if (Scale()) Scale()->SetXRange(-1, -1, -1, double(argument), -1, -1, -1);
        firstVisible_ = std::clamp(int(argument), 0, std::max(0, dataCount_ - 1));
    };
    switch (code) {
        case -1: plain(); TakeVisibleRange(); break;
        case 5: keepAndFree(); break;
        case 6: visibleRange(); break;
        case 7: visibleRange(); keepAndFree(); break;
        case 8:
            // Both shifts move by the same number of pixels, so the picture slides without
            // changing its height. Code 11 moves just one of them and so stretches or shrinks it.
            if (freeSpan_) {
                freeTopShift_ -= float(argument);
                freeBottomShift_ -= float(argument);
                freeOffset_ = float(((ChartOptions() & kOptionZoomFromBottom) ? GetTopShift() : GetBottomShift()) *
                                    valueStep_);
            } else {
                plain();
                TakeVisibleRange();
            }
            break;
        case 9: case 10: case 18:
            if (argument != 0) {
                // The sign is turned for zooming from the left, so the same drag direction widens
                // the bars in one mode and narrows them in the other.
                const int delta = (ChartOptions() & kOptionZoomFromRight) ? int(argument) : -int(argument);
                const uint8_t c = uint8_t(code);
                RequestZoom(delta, 0, 0, 0, &c);
            }
            break;
        case 11:
            if (freeSpan_) {
                if (ChartOptions() & kOptionZoomFromBottom)
                    freeBottomShift_ -= float(argument);
                else
                    freeTopShift_ -= float(argument);
            } else {
                plain();
                TakeVisibleRange();
            }
            break;
        case 17: plain(); TakeVisibleRange(); break;
        default:
            plain();
            TakeVisibleRange();
            if (IsOverlayFigure()) {
                visibleRange();
                keepAndFree();
            }
            break;
    }
    // The prepared data must match the new visible run, so this follows the switch. Codes 5 to 11
    // then return without the repaint below.
    analysis_->PrepareData(this, std::max(0, firstVisible_), GetVisibleEnd());
    if (code >= 5 && code <= 11) return;
    if (view) view->InvalidateObject(this);
}

// ---- data ----

void CDrawTechKLine::SetDayData(const DayDataBlock& block, CQXView* view, int keep) {
    // An empty block or one without records changes nothing, and the previous data stays on show.
    if (block.count < 1 || !block.records) return;
    if (cursor_ >= block.count) cursor_ = -1;
    // Set ahead of the calculations below, because ComputeIndicator reads the records through this
    // member.
    records_ = block.records;
    const bool pushed = block.kind == kDayDataPushed;
    const bool newCount = block.count != dataCount_;
    if (newCount) {
        SetDataCount(block.count);
        if (pushed && analysis_) {
            if (keep)
                ComputeIndicator(std::max(0, firstVisible_), GetVisibleEnd(), nullptr);
            else
                ComputeIndicator(std::clamp(block.firstNew, 0, dataCount_ - 1), dataCount_, nullptr);
        }
    }
    // The clamp keeps the starting record inside the data, even if firstNew lies at or past the
    // end.
    if (analysis_)
        ComputeIndicator(std::clamp(block.firstNew, 0, dataCount_ - 1), dataCount_, nullptr);
    if (pushed) {
        // TakeVisibleRange overwrites the bounds, so the old ones are saved. On a push the scale
        // may grow but not shrink: 100 to 200 with a new range of 120 to 210 becomes 100 to 210,
        // and with 120 to 190 it stays, so the axis does not jump with each update.
        const double oldHigh = high_.value(), oldLow = low_.value();
        TakeVisibleRange();
        if (high_.value() > oldHigh || low_.value() < oldLow) {
            high_ = std::max(high_.value(), oldHigh);
            low_ = std::min(low_.value(), oldLow);
            if (view) view->InvalidateObject(this);
        } else {
            high_ = oldHigh;
            low_ = oldLow;
            // This counts the records from the first visible one to the end. With 100 slots, 102
            // or more means the view is scrolled back and stays put; 101 means the newest record
            // has just left the right edge and the view follows, leaving five slots free;
            // otherwise the last two bars are marked for repainting.
            const int e = dataCount_ - firstVisible_;
            if (e - 2 >= visibleCount_) {
                // The new record lies beyond the shown run.
            } else if (e > visibleCount_) {
                SetFirstVisible(view, dataCount_ - visibleCount_ + 5);
            } else if (view) {
                ui::Rect r;
                GetRangeRect(std::max(0, e - 2), e, &r);
                r.left -= Trunc(bodyWidth_);
                r.right += Trunc(bodyWidth_);
                invalid_ = r;
                view->InvalidateObject(this);
            }
        }
        return;
    }
    if (block.firstNew == 0 && newCount) {
        const int tail = dataCount_ - visibleCount_;
        // The parked position is used once, and only if a full screen of records follows it. If
        // there are too few it stays parked for a later load. With nothing parked the last screen
        // is shown: 500 records in 120 slots start at 380.
        if (pendingFirstVisible_ >= 0 && tail >= pendingFirstVisible_) {
            const int index = pendingFirstVisible_;
            pendingFirstVisible_ = -1;
            SetFirstVisible(view, index);
        } else if (pendingFirstVisible_ >= 0) {
            SetFirstVisible(view, firstVisible_);
        } else {
            SetFirstVisible(view, tail);
        }
    } else {
        TakeVisibleRange();
    }
}

// The bars are passed to the data source before the calculation starts. The analysis object must
// exist; the callers here test for it first. The range from - to excludes to.
int CDrawTechKLine::ComputeIndicator(int from, int to, int* status) {
    if (holder_ && holder_->region) holder_->region->PassBarsToDataSource(holder_);
    return analysis_->Compute(records_, from, to, status);
}

// Takes ownership of the object; a null one leaves the present analysis in place.
int CDrawTechKLine::SetAnalysisObj(std::unique_ptr<CTechAnalysisObj> object, CQXView* view) {
    if (!object) return 0;
    analysis_ = std::move(object);
    // Calls the base class directly, because this class's own SetCaption would write to the
    // analysis object and not to the pane.
    CQXMinuteFigure::SetCaption(analysis_->GetCaption().name);
    analysis_->SetOwnerPane(this);
    // The count is unchanged, but the new object has to have its result lines created before
    // ComputeIndicator fills them.
    SetDataCount(dataCount_);
    if (dataCount_ > 0) {
        ComputeIndicator(0, dataCount_, nullptr);
        analysis_->CalcValueRange(this, std::max(0, firstVisible_), dataCount_, 1);
    }
    TakeVisibleRange();
    if (view) view->InvalidateObject(this);
    return 1;
}

void CDrawTechKLine::SetParamName(std::string_view name) {
    if (analysis_) analysis_->LoadParams(name);
    // The pane keeps at most the first 19 characters, while LoadParams above receives the full
    // name.
    paramName_ = std::string(name.substr(0, 19));
}

void CDrawTechKLine::SetLineSelected(int state) {
    if (!analysis_) return;
    const bool was = analysis_->GetLineSelected() != 0;
    analysis_->SetLineSelected(state);
    // Repaints just when the selection is gained or lost; a change from one non-zero state to
    // another is stored without a repaint.
    if (was != (state != 0))
        if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

// ---- record helpers ----

double CDrawTechKLine::GetReferencePrice() const {
    // The reference is the open of the first visible record that has a valid date, open and close
    // and a positive open. It therefore changes as the pane is scrolled, and the per cent values
    // measured from it change too.
    if (!records_) return kNoValueDouble;
    for (int i = std::max(0, firstVisible_); i < GetVisibleEnd(); ++i) {
        const StockDay& r = records_[i];
        if (AllIntsValid(int64_t(r.date), r.open, r.close) && r.open > 0) return r.open;
    }
    return kNoValueDouble;
}

float CDrawTechKLine::GetBarX(int index) const {
    const int slot = index - firstVisible_;
    // A bar outside the visible run has no position and gives -1.
    if (slot < 0 || slot >= visibleCount_ || size_t(slot) >= slots_.size()) return -1.0f;
    return slots_[size_t(slot)].x;
}

double CDrawTechKLine::GetVisibleHighLow(int from, int to, double* low) const {
    double high = 0;
    if (low) *low = 0;
    if (!records_) return 0;
    // The first usable record sets both values. Starting from 0 instead would leave the low at 0
    // for positive prices. Records with invalid fields or date 0 are skipped, and if none is
    // usable both results are 0.
    bool any = false;
    for (int i = std::max(0, from); i < to && i < dataCount_; ++i) {
        const StockDay& r = records_[i];
        if (!AllIntsValid(int64_t(r.date), r.high, r.low) || r.date == 0) continue;
        if (!any) {
            high = r.high;
            if (low) *low = r.low;
            any = true;
            continue;
        }
        high = std::max<double>(high, r.high);
        if (low) *low = std::min<double>(*low, r.low);
    }
    return high;
}

void CDrawTechKLine::GetRangeExtremes(int from, int to, HighLowMark* lowest,
                                      HighLowMark* highest) const {
    if (lowest) *lowest = HighLowMark{};
    if (highest) *highest = HighLowMark{};
    if (!records_) return;
    for (int i = std::max(0, from); i < to && i < dataCount_; ++i) {
        const StockDay& r = records_[i];
        if (!AllIntsValid(int64_t(r.date), r.high, r.low) || r.date == 0) continue;
        // The strict comparisons keep the earliest record when several share the same extreme.
        if (highest && (highest->index < 0 || r.high > highest->value)) *highest = {i, double(r.high)};
        if (lowest && (lowest->index < 0 || r.low < lowest->value)) *lowest = {i, double(r.low)};
    }
}

// Binary search, so the holder's records must rise by date. Returns the index, -1 if the date is
// absent and -2 if there is no data. For dates 10, 20 and 30 a search for 25 sets nearest to 1,
// the last record before it; a search for 5 sets it to -1.
int CDrawTechKLine::FindDateIndex(uint32_t date, int* nearest) const {
    if (!holder_ || !holder_->records || holder_->count <= 0) return -2;
    int lo = 0, hi = holder_->count - 1, probe = 0;
    while (lo <= hi) {
        probe = (lo + hi) / 2;
        const uint32_t d = holder_->records[probe].date;
        if (d == date) return probe;
        if (date < d)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    if (nearest) *nearest = date < holder_->records[probe].date ? hi : probe;
    return -1;
}

int CDrawTechKLine::GetPercentRange(double* top, double* bottom) const {
    const double ref = GetReferencePrice();
    if (top) *top = 0;
    if (bottom) *bottom = 0;
    // A missing reference or one close to zero cannot serve as a divisor, so both outputs stay 0
    // and the result is 0. With a reference of 200, a high of 210 and a low of 190 the range is 5
    // to -5.
    if (ref == kNoValueDouble || std::fabs(ref) <= 0.001) return 0;
    double low = 0;
    const double high = GetVisibleHighLow(firstVisible_, GetVisibleEnd(), &low);
    if (top) *top = (high - ref) * 100 / ref;
    if (bottom) *bottom = (low - ref) * 100 / ref;
    return 1;
}

FormulaValueCell CDrawTechKLine::GetLowValue() const {
    if (!analysis_) return 0.0;
    // Formulas of these types take the scale of the main pane. The comparison with this keeps the
    // main pane from calling itself without end. GetHighValue must choose its source in the same
    // order, or low and high would belong to different scales.
    if ((analysis_->GetFormulaType() & (2 | 4 | 8)) && Region() && Region()->GetMainPane() &&
        Region()->GetMainPane() != this)
        if (auto* main = dynamic_cast<CDrawTechKLine*>(Region()->GetMainPane()))
            return main->GetLowValue();
    if (TechRegionServices* region = PercentScaleRegion())
        return analysis_->GetPercentLow(const_cast<CDrawTechKLine*>(this), region->GetPercentBottom());
    return analysis_->GetCombinedLow();
}

FormulaValueCell CDrawTechKLine::GetHighValue() const {
    if (!analysis_) return 0.0;
    if ((analysis_->GetFormulaType() & (2 | 4 | 8)) && Region() && Region()->GetMainPane() &&
        Region()->GetMainPane() != this)
        if (auto* main = dynamic_cast<CDrawTechKLine*>(Region()->GetMainPane()))
            return main->GetHighValue();
    if (TechRegionServices* region = PercentScaleRegion())
        return analysis_->GetPercentHigh(const_cast<CDrawTechKLine*>(this), region->GetPercentTop());
    return analysis_->GetCombinedHigh();
}

TechRegionServices* CDrawTechKLine::PercentScaleRegion() const {
    // In per cent each chart of the first pane spans the same per cents around its own
    // reference: instruments far apart in price share the pane (the absolute range of one
    // would put the others outside it).
    TechRegionServices* region = Region();
    const CQXLinear* scale = Scale();
    if (!region || !scale || (scale->GetStyle() & kScalePlainLabels) || !scale->IsOwnerInFirstObject())
        return nullptr;
    // The region's per cent bounds are read after this calculation has succeeded, not before.
    if (!region->CalcPercentScale()) return nullptr;
    // Below -100 % no price is left: no chart gave a range.
    const double top = region->GetPercentTop(), bottom = region->GetPercentBottom();
    return bottom > -100.0 && top >= bottom ? region : nullptr;
}

// ---- coordinates ----

int CDrawTechKLine::HitTestValue(int x, int y, int exact) {
    if (slots_.empty()) return -1;
    if (exact) {
        if (figureKind_ & kFigureIntraday) {
            for (int i = 0; i < visibleCount_; ++i) {
                const float left = i == 0 ? slots_[0].x - bodyWidth_ / 2 : slots_[size_t(i)].x;
                // An intraday record owns the strip from its own x to that of the next one, and
                // the last strip runs to the plot's right edge. The first strip also begins half a
                // body earlier.
                const float right = i + 1 < visibleCount_ ? slots_[size_t(i) + 1].x : float(plot_.right);
                if (x >= left && x < right && y >= plot_.top && y < plot_.bottom) return firstVisible_ + i;
            }
            return -1;
        }
        const int slot = PosToIndex(slots_.data(), barWidth_, &x);
        if (slot < 0) return -1;
        // Slots to the right of the data answer with the last record.
        return std::min(firstVisible_ + slot, dataCount_ - 1);
    }
    if (barWidth_ <= 0) return -1;
    const int offset = Trunc(x - slots_[0].x + barWidth_ / 2);
    double q = offset / barWidth_;
    if (offset < 0) q -= 1;
    return Trunc(q + firstVisible_);
}

ui::Point CDrawTechKLine::ValueToPoint(const CDoublePoint& p) {
    // An empty range would divide by zero below, so the point (-1, -1) is returned instead.
    if (low_.value() == high_.value()) return ui::Point(-1, -1);
    const ui::Rect s = Scale()->GetScaleRect();
    const double span = high_.value() - low_.value();
    ui::Point out;
    // Screen y grows downwards, so the value's share of the height is taken off the bottom: with a
    // range of 100 to 300, a height of 200 and bottom 220, the value 150 lies at 170.
    out.y = Trunc(span) == 0 ? 0 : ClampScreen(double(s.bottom) - Trunc((p.y - low_.value()) * s.Height() / span));
    if (slots_.empty()) {
        out.x = -1;
    } else if (p.x > 0 && p.x <= firstVisible_) {
        out.x = ClampScreen(p.x - firstVisible_);
    } else {
        out.x = ClampScreen((double(Trunc(p.x)) - firstVisible_) * barWidth_ + slots_[0].x);
    }
    return out;
}

int CDrawTechKLine::OnMouseMove(unsigned, int x, int y, CQXView*) {
    ui::Rect r;
    GetTitleRect(&r);
    return r.PtInRect(ui::Point(x, y)) ? 1 : 0;
}

void CDrawTechKLine::SetCursorIndex(int index, CQXView* view, ui::DC* dc) {
    cursor_ = index;
    // Scrolls just far enough to show the cursor: a record left of the view becomes the first, one
    // to the right takes the last slot. With 30 slots, index 100 gives a first record of 71.
    if (index >= 0 && index < firstVisible_)
        SetFirstVisible(view, index);
    else if (index >= 0 && index >= GetVisibleEnd() && visibleCount_ > 0)
        SetFirstVisible(view, index - visibleCount_ + 1);
    if (rect_.Width() > 0 && dc) DrawTitleLine(dc, 0);
    if (analysis_ && records_ && dataCount_ > 0) {
        // Outputs in screen coordinates follow the cursor; the others are left as they are.
        int status = 1;
        ComputeIndicator(0, dataCount_, &status);
        // The status goes in as 1, and -1 on return calls for a repaint of the pane.
        if (status == -1 && view) view->InvalidateObject(this);
    }
}
