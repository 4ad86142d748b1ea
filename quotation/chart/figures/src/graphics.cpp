// The drawing toolkit's state, layout, paint pass, value conversion and primitives.
#include "figures/graphics.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_object.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/minute_figure.h"
#include "figures/tech_kline.h"

namespace {

// Default colour items of the seven slots.
constexpr int16_t kDefaultColourIds[CGraphics::kColourSlots] = {47, 20, 19, 21, 22, 24, 46};

ColorProperty* ColourItem(int16_t id) { return GetPublicData()->GetColorItem(id); }

int Trunc(double v) { return CGraphics::TruncPixel(v); }

}  // namespace

// One font description shared by all callers through the reference. CalcFontHeight rewrites its
// height and weight in place, so a caller gets whatever the last call left unless it sets the
// height first.
ui::LOGFONT& SharedLabelFont() {
    static ui::LOGFONT font = [] {
        ui::LOGFONT lf;
        lf.lfWeight = 400;
        lf.lfCharSet = 1;
        ui::SetFaceName(&lf, "宋体");
        return lf;
    }();
    return font;
}

// Turns a colour item into a pen. A style outside the solid to inside-frame range becomes solid,
// and a negative width becomes 0.
ui::Pen ItemPen(const ColorProperty& item) {
    // Items that only carry a colour (fills, texts) hold -1 as their pen style.
    const int style = item.penStyle >= ui::PS_SOLID && item.penStyle <= ui::PS_INSIDEFRAME
                          ? item.penStyle
                          : ui::PS_SOLID;
    return ui::Pen(style, std::max(0, item.penWidth), item.colour);
}

// Flips the 24 colour bits, so a white background gives black and a black one white.
ui::COLORREF InverseBackgroundColour() {
    return GetPublicData()->GetColor(kColorBackground) ^ 0x00FFFFFF;
}

// Coordinates are whole pixels, so "less than 2" accepts a point at most one pixel away on both
// axes.
bool IsNearEndpoint(ui::Point p1, ui::Point p2, ui::Point q) {
    auto near = [&](ui::Point p) { return std::abs(p.x - q.x) < 2 && std::abs(p.y - q.y) < 2; };
    return near(p1) || near(p2);
}

// Tests the endpoints first, then the vertical distance to the line. For a segment from (0,0) to
// (100,50) and x = 40 the line is at y = 20, so y = 27 hits and y = 28 misses. The points are
// copies, so swapping them leaves the caller's values alone.
bool IsNearSegment(ui::Point p1, ui::Point p2, ui::Point q) {
    if (IsNearEndpoint(p1, p2, q)) return true;
    if (p1.x > p2.x) std::swap(p1, p2);
    // A vertical segment has no slope, and the division below would be by zero. Here x must match
    // exactly.
    if (p1.x == p2.x) {
        const int top = std::min(p1.y, p2.y), bottom = std::max(p1.y, p2.y);
        return q.x == p1.x && top <= q.y && q.y <= bottom;
    }
    if (q.x < p1.x || q.x > p2.x) return false;
    const float slope = float(p2.y - p1.y) / float(p2.x - p1.x);
    const float y = float(p1.y) + slope * float(q.x - p1.x);
    return std::fabs(y - float(q.y)) < 8.0f;
}

// ---- construction and state ----

CGraphics::CGraphics(CQXMinuteFigure* owner) {
    Init();
    // Set after Init, which clears owner_.
    owner_ = owner;
}

CGraphics::~CGraphics() = default;

void CGraphics::Init() {
    siblings_ = nullptr;
    groups_ = nullptr;
    owner_ = nullptr;
    // Left and top at 0, right and bottom at 1: the inner rectangle fills the whole outer one.
    ratios_[0] = ratios_[1] = 0;
    ratios_[2] = ratios_[3] = 1;
    // These are pointers to the shared items, not copies, so a changed colour shows at the next
    // use.
    for (int i = 0; i < kColourSlots; ++i) colours_[i] = ColourItem(kDefaultColourIds[i]);
    printing_ = holdDc_ = 0;
    printScale_ = 8;
    scaleKind_ = kScaleNormal;
    xDivisions_ = yDivisions_ = 10;
    xMinorTicks_ = yMinorTicks_ = 50;
    plotLeft_ = plotRight_ = plotTop_ = plotBottom_ = plotWidth_ = plotHeight_ = 0;
    inner_ = ui::Rect();
    xTicksPerDivision_ = yTicksPerDivision_ = 5;
    // None of the arguments here is -1, so both calls write all of their fields and leave no old
    // value behind.
    SetXRange(0, 0, 1.0, 0, 1, 0, 0);
    SetValueRange(0, 0, 1.0, 0, 1, 0, 0);
    SetLabelGaps(3, 3, 3, 4);
    sides_[0] = {66, 45, 70};
    sides_[1] = {20, 20, 30};
    sides_[2] = {50, 35, 60};
    sides_[3] = {23, 20, 30};
    // Must be set before ApplyMargins, which gives a margin only to the sides whose style bit is
    // on.
    style_ = 0x50010;
    ApplyMargins(sides_[0].size, sides_[1].size, sides_[2].size, sides_[3].size);
    extra_ = ui::Rect();
    (void)SharedLabelFont();
}

// bottom and top are always stored; for the others -1 means "keep the current value". A reference
// equal to kNoValueDouble is also passed over, so the former reference stays.
void CGraphics::SetValueRange(double bottom, double top, double step, double reference, int unit,
                              int decimals, int spare) {
    bottom_ = bottom;
    top_ = top;
    if (step != -1.0) step_ = step;
    if (reference != -1.0 && reference != kNoValueDouble) reference_ = reference;
    if (unit != -1) unit_ = unit;
    if (decimals != -1) decimals_ = decimals;
    if (spare != -1) spare_ = spare;
}

// Keeps a table of the value at each pixel row, so that PlotY is not worked out again for every
// lookup. The table is rebuilt when the origin, the value per pixel or the plot's top or bottom
// has changed.
void CGraphics::MapPlotRows() {
    if (rowMapValid_ && rowMapY0_ == y0_ && rowMapPerPixel_ == yPerPixel_ && rowMapTop_ == plotTop_ &&
        rowMapBottom_ == plotBottom_)
        return;
    // Rows a little beyond the plot on both sides; others are worked out when asked for.
    rowMapFirst_ = -4;
    // With a plot height of 200 the rows run from -4 to 204, which makes 209 entries; row r is
    // stored at index r + 4. A negative height counts as 0.
    const int last = std::max(0, plotHeight_) + 4;
    rowMap_.resize(size_t(last - rowMapFirst_ + 1));
    for (int r = rowMapFirst_; r <= last; ++r) rowMap_[size_t(r - rowMapFirst_)] = PlotY(double(float(r)));
    rowMapY0_ = y0_;
    rowMapPerPixel_ = yPerPixel_;
    rowMapTop_ = plotTop_;
    rowMapBottom_ = plotBottom_;
    rowMapValid_ = true;
}

// Unlike SetValueRange, -1 keeps the current value for first and last as well, so neither end can
// be set to exactly -1 here.
void CGraphics::SetXRange(double first, double last, double spare, double base, int unit,
                          int decimals, int spareInt) {
    if (first != -1.0) xFirst_ = first;
    if (last != -1.0) xLast_ = last;
    if (spare != -1.0) xSpare_ = spare;
    if (base != -1.0) xBase_ = base;
    if (unit != -1) xUnit_ = unit;
    if (decimals != -1) xDecimals_ = decimals;
    if (spareInt != -1) xSpareInt_ = spareInt;
}

// Only the low byte selects the side, so 0x102 means side 2. The new sizes do not move the plot by
// themselves; margins change through ApplyMargins.
void CGraphics::SetSideSizes(int size, int second, int third, int side) {
    const int s = side & 0xFF;
    if (s < 0 || s > 3) return;
    sides_[s] = {size, second, third};
}

// Returns a pointer into this object, or null for a side outside 0 to 3. The side is not masked
// here as it is in SetSideSizes.
const SideSize* CGraphics::GetSideSizes(int side) const {
    return side >= 0 && side <= 3 ? &sides_[side] : nullptr;
}

// Stores the margins only. The plot edges follow at the next CalcInnerRect.
void CGraphics::ApplyMargins(int left, int top, int right, int bottom) {
    margins_.left = (style_ & kScaleLeftMargin) ? left : 0;
    margins_.top = (style_ & kScaleTopMargin) ? top : 0;
    margins_.right = (style_ & kScaleRightMargin) ? right : 0;
    margins_.bottom = (style_ & kScaleBottomMargin) ? bottom : 0;
}

// The gaps are held in bytes, so values must stay within 0 to 255; 300 would be kept as 44.
void CGraphics::SetLabelGaps(int left, int top, int right, int bottom) {
    labelGaps_[0] = uint8_t(left);
    labelGaps_[1] = uint8_t(top);
    labelGaps_[2] = uint8_t(right);
    labelGaps_[3] = uint8_t(bottom);
}

// All four are positions measured from the left or top edge, not widths. On an outer width of 200,
// a right ratio of 0.75 puts the inner right edge 50 pixels in from the outer right.
void CGraphics::SetMarginRatios(double left, double top, double right, double bottom) {
    ratios_[0] = left;
    ratios_[1] = top;
    ratios_[2] = right;
    ratios_[3] = bottom;
}

// Minor ticks are derived from the divisions: with 5 ticks per division, n = 8 gives 40.
void CGraphics::SetXTickCount(int n) {
    xMinorTicks_ = n * xTicksPerDivision_;
    xDivisions_ = n;
}

void CGraphics::SetYTickCount(int n) {
    yMinorTicks_ = n * yTicksPerDivision_;
    yDivisions_ = n;
}

// The lists are borrowed and never deleted here, so they must outlive their use by this object.
// Either may be null; the methods that walk them check.
void CGraphics::SetObjectLists(std::vector<CQXMinuteFigure*>* siblings,
                               std::vector<CDragObjManager*>* groups) {
    siblings_ = siblings;
    groups_ = groups;
}

// With clear set the list is emptied and value is ignored.
void CGraphics::AddTick(double value, bool clear) {
    if (clear)
        ticks_.clear();
    else
        ticks_.push_back(value);
}

// Returns a copy, and a default item when the slot has no colour, so callers need no null check.
ColorProperty CGraphics::GetColourItem(ColourSlot slot) const {
    return colours_[slot] ? *colours_[slot] : ColorProperty();
}

ui::HFONT CGraphics::GetFontByKind(int kind) {
    int16_t id = 2014;
    switch (kind) {
        case 4: id = 2010; break;
        case 5: case 6: case 8: case 9: id = 2011; break;
        case 10: id = 2012; break;
        case 11: id = 2013; break;
        default: break;
    }
    return GetPublicData()->GetFont(id);
}

// ---- layout ----

void CGraphics::SetRect(const ui::Rect& outer) {
    outer_ = outer;
    CalcInnerRect();
}

// Derives all the geometry in order: the ratios cut the inner rectangle from the outer one, the
// margins cut the plot from that, and the scales follow from the plot size. With an outer width of
// 1000 from 0, full ratios and margins of 66 left and 50 right, the plot runs from 66 to 950 and
// is 884 wide.
void CGraphics::CalcInnerRect() {
    const double w = outer_.Width(), h = outer_.Height();
    inner_.left = outer_.left + Trunc(w * ratios_[0]);
    inner_.top = outer_.top + Trunc(h * ratios_[1]);
    inner_.right = outer_.right - Trunc(w * (1 - ratios_[2]));
    inner_.bottom = outer_.bottom - Trunc(h * (1 - ratios_[3]));
    plotLeft_ = inner_.left + margins_.left;
    plotTop_ = inner_.top + margins_.top;
    plotRight_ = inner_.right - margins_.right;
    plotBottom_ = inner_.bottom - margins_.bottom;
    plotWidth_ = plotRight_ - plotLeft_;
    plotHeight_ = plotBottom_ - plotTop_;
    // The scales use x0_, x1_, y0_ and y1_ as they stand at this call. A plot without width or
    // height gets 0 instead of a division by zero.
    xPerPixel_ = plotWidth_ != 0 ? (x1_ - x0_) / plotWidth_ : 0;
    yPerPixel_ = plotHeight_ != 0 ? (y1_ - y0_) / plotHeight_ : 0;
    smallerExtent_ = std::min(plotHeight_, plotWidth_);
    // Only the vertical extent is renewed; left and right stay as SetExtraRect left them. It uses
    // the top side's size rather than its margin, so it holds even when the top margin is switched
    // off.
    extra_.top = inner_.top + 1;
    extra_.bottom = inner_.top + sides_[1].size - 1;
}

ui::Rect CGraphics::GetTitleRect() const {
    return ui::Rect(plotLeft_ + 1, inner_.top + 1, plotLeft_ + plotWidth_ + 1,
                    inner_.top + margins_.top - 1);
}

// The first matching flag wins, in the order left, top, right, bottom. A strip runs the full
// length of the inner rectangle, corners included; no flag gives an empty rectangle.
ui::Rect CGraphics::GetSideRect(uint32_t flags) const {
    ui::Rect r = inner_;
    if (flags & kScaleLeftMargin)
        r.right = plotLeft_;
    else if (flags & kScaleTopMargin)
        r.bottom = plotTop_;
    else if (flags & kScaleRightMargin)
        r.left = plotRight_;
    else if (flags & kScaleBottomMargin)
        r.top = plotBottom_;
    else
        r = ui::Rect();
    return r;
}

// Mode 2 changes nothing, mode 3 stores the rectangle without touching the style, and mode 1
// replaces it only if there already is one. Any other mode also switches the style bit on for a
// non-empty rectangle and resets the siblings, so that one figure at a time shows it.
void CGraphics::SetExtraRect(int left, int top, int right, int bottom, CQXMinuteFigure* owner,
                             int mode) {
    const ui::Rect r(left, top, right, bottom);
    switch (mode) {
        case 2: return;
        case 3: extra_ = r; return;
        case 1:
            if (!extra_.IsRectEmpty()) extra_ = r;
            return;
        default:
            extra_ = r;
            if (!r.IsRectEmpty()) style_ |= kScaleExtraRect;
            // owner is the figure to leave out of the reset. Without that test the rectangle just
            // stored could be cleared again.
            if (siblings_)
                for (CQXMinuteFigure* f : *siblings_)
                    if (f && f != owner && f->Scale()) f->Scale()->ResetExtraRect();
    }
}

void CGraphics::ResetExtraRect() {
    // A rectangle stored without the style bit, as by mode 3, is left alone.
    if (style_ & kScaleExtraRect) {
        style_ &= ~kScaleExtraRect;
        extra_ = ui::Rect();
    }
}

ui::Rect CGraphics::GetExtraRect() const {
    if (!(style_ & kScaleExtraRect)) return ui::Rect();
    return ui::Rect(extra_.left, extra_.top, extra_.left, extra_.bottom);
}

ui::Rect CGraphics::GetCornerRect(int mode) const {
    // The right margin takes precedence when both are on. This rectangle has no width: the icon
    // methods work from its left edge and count 16 pixels per icon themselves.
    if (style_ & kScaleRightMargin)
        return ui::Rect(plotRight_, inner_.top, plotRight_, inner_.top + margins_.top);
    if (style_ & kScaleLeftMargin) {
        ui::Rect r(inner_.left, inner_.top, plotLeft_, inner_.top + margins_.top);
        if (mode == 1) r.left = r.right - plotLeft_;
        if (mode == 2) r.left = r.right = inner_.left + 1;
        return r;
    }
    return ui::Rect();
}

// ---- paint pass ----

void CGraphics::BeginDraw(ui::DC* dc) {
    if (printing_ || !holdDc_) {
        dc_ = dc;
        if (dc_) savedBkMode_ = dc_->SetBkMode(ui::TRANSPARENT);
    }
    // The background must come first, as its filled rectangle would cover the frame.
    FillBackground();
    if (colours_[kFrameLine]) DrawFrame(*colours_[kFrameLine], 0);
}

void CGraphics::EndDraw() {
    // The same condition as in BeginDraw, so the background mode is put back in the passes that
    // saved it. It is worked out before printing_ is cleared below.
    const bool release = printing_ || !holdDc_;
    if (dc_ && release) dc_->SetBkMode(savedBkMode_);
    if (release) {
        dc_ = nullptr;
        // Printing lasts for one pass, so it has to be switched on again before the next printed
        // one.
        printing_ = 0;
    }
}

void CGraphics::FillBackground() {
    if (!dc_ || !(style_ & kScaleFillBackground) || !colours_[kBackground]) return;
    ui::Brush brush(colours_[kBackground]->colour);
    // Declared after the brush and therefore destroyed before it, so the selection ends while the
    // brush still exists. The pens in this code follow the same order.
    ScopedSelect select(dc_, brush.GetSafeHandle());
    dc_->Rectangle(outer_);
}

void CGraphics::DrawFrame(const ColorProperty& item, int inset) {
    if (!dc_ || !(style_ & kScaleFrame)) return;
    // The inset is in screen pixels; with the print scale of 8 set by Init, an inset of 2 becomes
    // 16 on paper.
    const int d = printing_ ? inset * printScale_ : inset;
    ui::Pen pen = ItemPen(item);
    ScopedSelect select(dc_, pen.GetSafeHandle());
    DrawFrameRect(inner_.left + d, inner_.top + d, inner_.right - d, inner_.bottom - d);
}

// Draws the axes in one of three ways: intraday figures, figures with a right margin, and the
// rest. Lines passed without an item use the frame pen selected here, so the selection must stay
// in force until the end.
void CGraphics::DrawAxisLines() {
    if (!dc_ || !owner_) return;
    ui::Pen pen = ItemPen(GetFrameColor());
    ScopedSelect select(dc_, pen.GetSafeHandle());
    const bool intraday = (owner_->GetFigureKind() & kFigureIntraday) != 0;
    if (intraday) {
        if (style_ & kScaleFixedDivisions) {
            DrawFrameRect(plotLeft_, plotTop_, plotRight_, plotBottom_);
            return;
        }
        // Both side lines start at the inner top rather than the plot top, so they also border the
        // title strip above the plot.
        DrawLine(plotLeft_, inner_.top, plotLeft_, plotBottom_, 0, nullptr);
        DrawLine(plotLeft_, plotTop_, plotRight_, plotTop_, 0, nullptr);
        DrawLine(plotRight_, inner_.top, plotRight_, plotBottom_, 0, nullptr);
        DrawLine(inner_.left, plotBottom_, inner_.right + 2, plotBottom_, 0, nullptr);
        return;
    }
    if (style_ & kScaleRightMargin) {
        // A dotted line, one pixel in three. DrawLine draws nothing if item 40 does not exist.
        DrawLine(plotLeft_, plotTop_, plotRight_, plotTop_, 3, ColourItem(40));
        DrawLine(plotRight_, inner_.top, plotRight_, plotBottom_, 0, nullptr);
        DrawLine(plotLeft_, plotBottom_, inner_.right + 2, plotBottom_, 0, nullptr);
        return;
    }
    const ColorProperty grid = GetVGridColor();
    DrawLine(plotLeft_, plotTop_, plotRight_, plotTop_, 0, &grid);
    DrawLine(plotLeft_, inner_.top, plotLeft_, plotBottom_, 0, nullptr);
    DrawLine(inner_.left, plotBottom_, inner_.right + 2, plotBottom_, 0, nullptr);
}

void CGraphics::DrawFrameAndAxes() {
    if (!dc_) return;
    DrawAxisLines();
    ui::Pen tick = ItemPen(GetTickColor());
    // Selected only after the axis lines, which bring their own pen, so that the label methods
    // start with the tick pen.
    ScopedSelect select(dc_, tick.GetSafeHandle());
    const ui::COLORREF oldText = dc_->SetTextColor(GetTextColorItem().colour);
    if (style_ & kScaleXLabels) {
        // The anchors steer DrawTextAt: 1 centres and 2 right-aligns horizontally, 4 centres
        // vertically, and 0 leaves the point at the left or top of the text. Each label group sets
        // its own because the previous group's would still apply.
        SetTextAnchors(1, 0);
        DrawXLabels();
    }
    if (style_ & kScaleLeftLabels) {
        SetTextAnchors(2, 4);
        if (style_ & kScaleFixedDivisions)
            DrawLeftFixedLabels();
        else
            DrawLeftLabels();
    }
    if (!noRightLabels_ && (style_ & kScaleRightLabels)) {
        if (style_ & kScaleFixedDivisions) {
            SetTextAnchors(0, 4);
            DrawRightFixedLabels();
        } else if (owner_ && !(owner_->GetFigureKind() & kFigureIntraday)) {
            // Reached only without fixed divisions, and intraday figures are left out, so those
            // get no right labels in that case.
            SetTextAnchors(2, 4);
            DrawRightLabels();
        }
    }
    dc_->SetTextColor(oldText);
}

// ---- values ----

int CGraphics::OtherValueToOffset(double v) const {
    const double h = plotHeight_;
    const double r = top_ - bottom_;
    if (scaleKind_ == kScaleGeometric || scaleKind_ == kScaleLogarithm) {
        // No logarithm of a value or bound at or below zero: such values sit on the bottom.
        if (v <= 0 || bottom_ <= 0 || top_ <= 0) return 0;
        auto lg = [&](double x) { return scaleKind_ == kScaleGeometric ? std::log10(x) : std::log(x); };
        // The share of the logarithmic span times the plot height. On the geometric scale from 10
        // to 1000 with height 200, the value 100 gives (2 - 1) * 200 / 2 = 100, the middle of the
        // plot.
        if (r != 0) {
            const double span = lg(top_) - lg(bottom_);
            return span != 0 ? Trunc((lg(v) - lg(bottom_)) * h / span) : 0;
        }
        // With top equal to bottom there is no span to divide by, so one unit of the logarithm
        // takes the full plot height.
        if (bottom_ == kNoValueDouble) return Trunc(lg(v) * h + 0.5);
        return Trunc((lg(v) - lg(bottom_)) * h + 0.5);
    }
    if (bottom_ == kNoValueDouble) return Trunc(h * v + 0.5);
    return Trunc((v - bottom_) * h + 0.5);
}

ui::Point CGraphics::ValueToPoint(double x, double y) { return PlotPoint(x, y); }

const HighLowMark* CGraphics::GetHighLowMark(int which) const {
    if (!owner_) return nullptr;
    // Only a K-line analysis has these marks, so any other kind, or no analysis at all, gives
    // null.
    auto* price = dynamic_cast<CTechAnalysisKLine*>(owner_->GetAnalysisObj());
    if (!price) return nullptr;
    return which == 0 ? price->GetHighMark() : price->GetLowMark();
}

int CGraphics::IsUpBar(int index) const { return owner_ && owner_->IsRisingRecord(index) ? 1 : 0; }

// Returns one byte per record in a buffer owned by this object; the next call refills it and may
// move it, so the pointer must not be kept. Without an owner all bytes are 0, and a count of 0 or
// less gives an empty buffer that must not be read.
const uint8_t* CGraphics::UpBars(int first, int count) {
    upBars_.assign(size_t(std::max(0, count)), 0);
    if (owner_ && count > 0) owner_->FillRisingRecords(first, count, upBars_.data());
    return upBars_.data();
}

// ---- primitives ----

void CGraphics::DrawLine(int x1, int y1, int x2, int y2, int step, const ColorProperty* item) {
    if (!dc_) return;
    if (step <= 0) {
        if (!item) {
            dc_->MoveTo(x1, y1);
            dc_->LineTo(x2, y2);
            return;
        }
        ui::Pen pen = ItemPen(*item);
        ScopedSelect select(dc_, pen.GetSafeHandle());
        dc_->MoveTo(x1, y1);
        dc_->LineTo(x2, y2);
        return;
    }
    if (!item) return;
    if (y1 == y2) {
        for (int x = x1; x <= x2; x += step) dc_->SetPixelV(x, y1, item->colour);
    } else {
        for (int y = y1; y <= y2; y += step) dc_->SetPixelV(x1, y, item->colour);
    }
}

// Built from lines so that the inside stays untouched; Rectangle would fill it with the selected
// brush.
void CGraphics::DrawFrameRect(int left, int top, int right, int bottom) {
    if (!dc_) return;
    dc_->MoveTo(left, top);
    dc_->LineTo(right, top);
    dc_->LineTo(right, bottom);
    dc_->LineTo(left, bottom);
    dc_->LineTo(left, top);
}

void CGraphics::DrawCircle(int x, int y, int r) {
    if (!dc_) return;
    // Ellipse fills with the selected brush, so an empty one is needed for a bare outline.
    // FillCircle leaves the brush to its caller.
    ScopedSelect hollow(dc_, ui::GetStockObject(ui::NULL_BRUSH));
    dc_->Ellipse(x - r, y - r, x + r, y + r);
}

void CGraphics::FillCircle(int x, int y, int r) {
    if (dc_) dc_->Ellipse(x - r, y - r, x + r, y + r);
}

void CGraphics::DrawCentreLine(int x1, int y1, int x2, int y2, int penWidth, int penStyle) {
    if (!dc_) return;
    // Works on a copy, because ColourItem returns the shared item and setting width and style
    // there would change it for all its users. If item 31 is missing, the default colour is used.
    ColorProperty item;
    if (ColorProperty* c = ColourItem(31)) item = *c;
    item.penWidth = penWidth;
    item.penStyle = penStyle;
    DrawLine(x1, y1, x2, y2, 0, &item);
}

// Most shapes reach size pixels from the centre, so they are about twice size across. In print,
// size 4 becomes 32 at a print scale of 8. Outlines use the selected pen and filled shapes the
// selected brush, both chosen by the caller.
void CGraphics::DrawMarker(int x, int y, int shape, int size, std::string_view text) {
    if (!dc_) return;
    const int w = printing_ ? size * printScale_ : size;
    const int b = w / 2;
    const double r3 = std::sqrt(3.0);
    auto line = [&](double ax, double ay, double bx, double by) {
        dc_->MoveTo(Trunc(ax), Trunc(ay));
        dc_->LineTo(Trunc(bx), Trunc(by));
    };
    auto polygon = [&](std::initializer_list<ui::Point> pts, bool filled) {
        std::vector<ui::Point> v(pts);
        if (filled) {
            dc_->Polygon(v.data(), int(v.size()));
        } else {
            // Polyline does not close the figure as Polygon does, so the first point is added
            // again at the end.
            v.push_back(v.front());
            dc_->Polyline(v.data(), int(v.size()));
        }
    };
    // An equilateral triangle with side 2w whose centre of gravity is at (x, y). For w = 6 the
    // apex lies 6.9 above y and the base 3.5 below, before Trunc.
    const ui::Point upApex(x, Trunc(y - 2 * w * r3 / 3));
    const ui::Point upLeft(x - w, Trunc(y + r3 * w / 3)), upRight(x + w, Trunc(y + r3 * w / 3));
    switch (shape) {
        case kMarkPlus:
            line(x - w, y, x + w, y);
            line(x, y - w, x, y + w);
            break;
        case kMarkCross: {
            // Each diagonal arm has length w, the same as the arms of the plus: for w = 10 the
            // offset is 7.07 on both axes.
            const double f = std::sqrt(2.0) * w / 2;
            line(x + f, y - f, x - f, y + f);
            line(x - f, y - f, x + f, y + f);
            break;
        }
        case kMarkStar: {
            const double f = r3 * w / 2;
            line(x - w, y, x + w, y);
            line(x - b, y + f, x + b, y - f);
            line(x - b, y - f, x + b, y + f);
            break;
        }
        case kMarkCircle: DrawCircle(x, y, w); break;
        case kMarkTriangle: polygon({upLeft, upRight, upApex}, false); break;
        case kMarkDiamond:
            polygon({{x - w, y}, {x, y + w}, {x + w, y}, {x, y - w}}, false);
            break;
        case kMarkSquare: DrawFrameRect(x - w, y - w, x + w, y + w); break;
        case kMarkFilledCircle: FillCircle(x, y, w); break;
        case kMarkFilledTriangle: polygon({upLeft, upRight, upApex}, true); break;
        case kMarkFilledDiamond:
            polygon({{x - w, y}, {x, y + w}, {x + w, y}, {x, y - w}}, true);
            break;
        case kMarkFilledSquare: dc_->Rectangle(x - w, y - w, x + w, y + w); break;
        // Inverting the same square a second time restores the pixels. The square is w wide, half
        // the width of the other squares.
        case kMarkInvert: dc_->InvertRect(ui::Rect(x - b, y - b, x - b + w, y - b + w)); break;
        case kMarkFilledDownTriangle:
            polygon({{x, Trunc(y + r3 * w / 3)},
                     {x - w, Trunc(y - 2 * w * r3 / 3)},
                     {x + w, Trunc(y - 2 * w * r3 / 3)}},
                    true);
            break;
        case kMarkIcon: {
            CPublicData* data = GetPublicData();
            // The icon hangs at the top of the plot whatever y is, and nothing is drawn without an
            // image list.
            if (data->imageList)
                DrawIconItem(*data, data->imageList.get(), dc_, 56, x - 12, plotTop_, 1,
                             ui::Rect());
            break;
        }
        case kMarkText: dc_->TextOut(x - b, y - b, text); break;
        default: break;
    }
}

// Moves the point according to the anchors before drawing. For a text 40 wide at x = 100, the
// centre anchor starts it at 80 and the right anchor at 60. Flag 2 adds a frame in the frame
// colour, with its lower edge 3 pixels above the bottom of the text extent.
void CGraphics::DrawTextAt(int x, int y, int /*angle*/, std::string_view text, uint32_t flags) {
    if (!dc_ || text.empty()) return;
    const ui::Size size = dc_->GetTextExtent(text);
    if (textH_ == 1) x -= size.cx / 2;
    if (textH_ == 2) x -= size.cx;
    if (textV_ == 4) y -= size.cy / 2;
    if (textV_ == 8) y -= size.cy;
    if (flags & 2) {
        ui::Pen pen = ItemPen(GetFrameColor());
        ScopedSelect select(dc_, pen.GetSafeHandle());
        dc_->MoveTo(x, y);
        dc_->LineTo(x + size.cx, y);
        dc_->LineTo(x + size.cx, y + size.cy - 3);
        dc_->LineTo(x, y + size.cy - 3);
        dc_->LineTo(x, y);
    }
    dc_->TextOut(x, y, text);
}

void CGraphics::DrawAxisCaption(std::string_view text, bool atBottom) {
    // The caption is one division high, so a division count of 0 would divide by zero below.
    if (!dc_ || yDivisions_ == 0) return;
    ScopedSelect font(dc_, GetFontByKind(5));
    const ui::COLORREF oldColour = dc_->SetTextColor(GetTextColorItem().colour);
    ui::Rect r(plotLeft_ - margins_.left + 8, 0, plotLeft_ - 4, 0);
    if (atBottom) {
        r.top = plotBottom_ - plotHeight_ / yDivisions_;
        r.bottom = plotBottom_ - 1;
        dc_->DrawText(text, &r, ui::DT_WORDBREAK | ui::DT_BOTTOM);
    } else {
        r.top = plotTop_;
        r.bottom = plotTop_ + plotHeight_ / yDivisions_;
        dc_->DrawText(text, &r, ui::DT_WORDBREAK);
    }
    dc_->SetTextColor(oldColour);
}

// Sets the shared font for one kind of text and returns its height. Heights are negative, which in
// a LOGFONT means character height, so "at least 15" is -15 or lower: for a smaller extent of 600
// kind 3 gives -24, while for 200 the computed -8 becomes -15. An unknown kind returns the height
// left by the previous call.
int CGraphics::CalcFontHeight(int kind) {
    ui::LOGFONT& lf = SharedLabelFont();
    const int e = smallerExtent_;
    auto atLeast15 = [](int h) { return h > -15 ? -15 : h; };
    switch (kind) {
        case 0: lf.lfHeight = atLeast15(e / -15); lf.lfWeight = 700; break;
        case 1: case 2: lf.lfHeight = atLeast15(e / -20); lf.lfWeight = 700; break;
        case 3: lf.lfHeight = atLeast15(e / -25); lf.lfWeight = 500; break;
        case 4: {
            int h = atLeast15(e / -25);
            const int room = margins_.bottom - labelGaps_[3] - 1;
            // The room in the bottom margin overrides the minimum of 15. With margin 23 and gap 4
            // the room is 18, so -24 becomes -18.
            if (-h > room) h = -room;
            lf.lfHeight = h;
            lf.lfWeight = 500;
            break;
        }
        case 5: lf.lfHeight = -15; lf.lfWeight = 500; break;
        // Leaves the weight as the previous call set it.
        case 10: lf.lfHeight = -12; break;
        case 11: case 12: {
            int h = atLeast15(e / -10);
            const int room = margins_.top - labelGaps_[1] - 2;
            // The same limit for the top margin: with margin 20 and gap 3 the room is 15, so -60
            // becomes -15.
            if (-h > room) h = -room;
            lf.lfHeight = h;
            lf.lfWeight = kind == 11 ? 0 : 700;
            break;
        }
        default: break;
    }
    return lf.lfHeight;
}

void CGraphics::DrawLegend(ui::COLORREF colour, int lineIndex, std::string_view text) {
    if (!dc_) return;
    // Must run before the font is created and before y is computed, as both read the height it
    // stores.
    CalcFontHeight(3);
    ui::Font font;
    if (!font.CreateFontIndirect(SharedLabelFont())) return;
    // Horizontal unit that grows with the right margin. A margin of 50 gives 3, so the sample line
    // runs from 6 to 18 pixels right of the plot and the text starts at 21.
    const int e = (inner_.right - plotRight_) / 20 + 1;
    const int y = plotTop_ + lineIndex * 3 * std::abs(SharedLabelFont().lfHeight) / 2;
    dc_->MoveTo(plotRight_ + 2 * e, y);
    dc_->LineTo(plotRight_ + 6 * e, y);
    ScopedSelect select(dc_, font.GetSafeHandle());
    const ui::COLORREF old = dc_->SetTextColor(colour);
    // The anchors are shared state, so they are saved here and put back after the text.
    const int h = textH_, v = textV_;
    SetTextAnchors(0, 4);
    DrawTextAt(plotRight_ + 7 * e, y, 0, text, 0);
    SetTextAnchors(h, v);
    dc_->SetTextColor(old);
}

// Returns 0 for a miss and 1 for a hit. The first group of flags answers 2 without looking at the
// point.
int CGraphics::HitTest(uint32_t flags, ui::Point point, ui::Rect rect, int index) {
    if (flags & (0x10 | 0x20 | 0x40)) return 2;
    rect.NormalizeRect();
    // For an indicator the target may be a strip 16 pixels high beside the rectangle, chosen by
    // the formula type. Types with bit 2 or 8 use the strip below. With bit 4 and three lines,
    // index 2 uses the strip above, index 1 the one below, and index 0 the rectangle itself.
    if (flags & 0x40000) {
        CTechAnalysisObj* indicator = owner_ ? owner_->GetAnalysisObj() : nullptr;
        if (!indicator) return 0;
        const int type = indicator->GetFormulaType();
        const int lines = indicator->GetLineCount();
        ui::Rect band = rect;
        auto under = [&] {
            band.top = rect.bottom;
            band.bottom = rect.bottom + 16;
        };
        if (type & 2) {
            under();
        } else if (type & 4) {
            if (index == lines - 1) {
                band.bottom = rect.top;
                band.top = rect.top - 16;
            } else if (index == lines - 2) {
                under();
            }
        } else if (type & 8) {
            under();
        } else {
            return 0;
        }
        // All four edges count as inside here, whereas PtInRect leaves out the right and bottom
        // ones.
        return point.x >= band.left && point.x <= band.right && point.y >= band.top &&
                       point.y <= band.bottom
                   ? 1
                   : 0;
    }
    if (flags & (0x4 | 0x80 | 0x200)) return rect.PtInRect(point) ? 1 : 0;
    return IsNearSegment(rect.TopLeft(), rect.BottomRight(), point) ? 1 : 0;
}

// Draws the icons from left to right, 16 pixels each, with no gap for an absent one. The order of
// the flags, and which one wins in each pair, must match HitTestCornerIcons, or clicks would
// answer for the wrong icon.
void CGraphics::DrawCornerIcons(uint32_t flags) {
    CPublicData* data = GetPublicData();
    if (!dc_ || !data->imageList) return;
    const ui::Rect r = GetCornerRect(1);
    // All zeros is how GetCornerRect reports that there is neither a right nor a left margin.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return;
    if (flags & 0x800) {
        const ui::COLORREF c = InverseBackgroundColour();
        dc_->Draw3dRect(r, c, c);
    }
    int x = r.left;
    const int y = r.top - 1;
    auto icon = [&](int n) {
        DrawIconItem(*data, data->imageList.get(), dc_, n, x, y, 1, ui::Rect());
        x += 16;
    };
    if (flags & 0x20) icon(12);
    if (flags & 0x100)
        icon(9);
    else if (flags & 0x200)
        icon(70);
    // One place with two looks: the icon follows bit 0x80 of the chart options. This flag takes
    // precedence over 0x40.
    if (flags & 0x80)
        icon((data->chartOptions & 0x80) ? 66 : 67);
    else if (flags & 0x40)
        icon(49);
}

// Returns the flag value of the icon under the point, or -1 for none. With flags 0x20 and 0x80
// set, the first 16 pixels answer 32 and the next 16 answer 128.
int CGraphics::HitTestCornerIcons(int x, int y, uint32_t flags) const {
    ui::Rect r = GetCornerRect(2);
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return -1;
    r.right = r.left + 16;
    auto hit = [&](int answer) -> int {
        const bool in = r.PtInRect(ui::Point(x, y));
        // Moves on to the next icon's place even after a miss. hit is called only for icons that
        // are shown, so the places stay in step with the drawing.
        r.OffsetRect(16, 0);
        return in ? answer : 0;
    };
    if (flags & 0x20)
        if (int a = hit(32)) return a;
    if (flags & 0x100) {
        if (int a = hit(256)) return a;
    } else if (flags & 0x200) {
        if (int a = hit(512)) return a;
    }
    if (flags & 0x80) {
        if (int a = hit(128)) return a;
    } else if (flags & 0x40) {
        if (int a = hit(64)) return a;
    }
    return -1;
}

// ---- object lists ----

CDragObjManager* CGraphics::FindListObjectOf(const CQXMinuteFigure* figure) const {
    const CQXMinuteFigure* f = figure ? figure : owner_;
    if (!groups_ || groups_->empty() || !f) return nullptr;
    for (CDragObjManager* g : *groups_)
        if (g && g->IsMember(f->GetId())) return g;
    return nullptr;
}

// Looks through the members after or before the figure in its group, skipping hidden ones and
// without wrapping round at the end. If the group has no visible member on that side, the search
// goes on to any later group that also contains the figure.
CQXMinuteFigure* CGraphics::FindNextVisibleObject(const CQXMinuteFigure* figure,
                                                  bool forward) const {
    if (!groups_ || !figure) return nullptr;
    for (CDragObjManager* g : *groups_) {
        int position = 0;
        if (!g || !g->FindMemberIndex(figure->GetId(), &position)) continue;
        const int count = int(g->MemberIds().size());
        for (int i = forward ? position + 1 : position - 1; forward ? i < count : i >= 0;
             i += forward ? 1 : -1) {
            CQXBase* member = g->GetMemberAt(i);
            // The first visible member settles the search: if it is not a minute figure the cast
            // gives null and nothing further is tried.
            if (member && member->IsVisible()) return dynamic_cast<CQXMinuteFigure*>(member);
        }
    }
    return nullptr;
}

bool CGraphics::IsOwnerInFirstObject() const {
    // front() may only be called on a list that is not empty, so the order of these tests matters.
    if (!groups_ || groups_->empty() || !owner_ || !groups_->front()) return false;
    return groups_->front()->IsMember(owner_->GetId());
}
