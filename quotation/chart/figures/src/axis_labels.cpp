// Axis labels, grid lines, label band sizes and number formats of the drawing toolkit.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "chart/chart_object.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "figures/graphics.h"
#include "figures/minute_figure.h"

namespace {

// A plain cast of a double outside the int range is undefined, so this one pins such values to the
// nearest int limit and turns NaN and infinities into 0. Within the range it cuts towards zero:
// 76.4 gives 76 and -0.5 gives 0.
int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

uint64_t ChartOptions() { return GetPublicData()->chartOptions; }

// A null owner counts as not K-line, so callers may pass owner_ unchecked. Every owner whose kind
// lacks the intraday bit counts as K-line.
bool IsKLineOwner(const CQXMinuteFigure* owner) {
    return owner && !(owner->GetFigureKind() & kFigureIntraday);
}

}  // namespace

std::string CGraphics::FormatNumber(int decimals, double value) {
    const std::string format = base::Format("%%.%df", std::clamp(decimals, 0, 12));
    std::string text = base::FormatDynamic(format.c_str(), value);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Prints with the given decimals and then drops the zeros that carry nothing: 2.50 becomes "2.5"
// and 3.00 becomes "3".
std::string CGraphics::FormatTrimmed(int decimals, double value) {
    std::string text = base::Format("%.*f", std::clamp(decimals, 0, 12), value);
    // The test for a point protects whole numbers. Without it "100", printed with no decimals,
    // would be cut down to "1". With a point in the text the loop stops there at the latest.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Only the powers of ten from 10 to 10^9 have a name. Any other divisor, 1 included, gives the
// out-of-table text, so the callers here ask only when their divisor is above 1.
std::string CGraphics::UnitText(int64_t divisor) {
    switch (divisor) {
        case 10: return "x10";
        case 100: return "x百";
        case 1000: return "x千";
        case 10000: return "x万";
        case 100000: return "x10万";
        case 1000000: return "x百万";
        case 10000000: return "x仟万";
        case 100000000: return "x亿";
        case 1000000000: return "x10亿";
        default: return "越界";
    }
}

// With divide set, the value is first taken in units of unit_, and a unit of 0 leaves it as it is.
// Results above 1000 lose their decimals to keep labels short: 250000 with a unit of 100 shows as
// "2500", while 25000 shows as 250 with decimals_ places.
std::string CGraphics::ShownValue(double value, bool divide) const {
    double shown = value;
    if (divide && unit_ != 0) shown = value / unit_;
    return FormatNumber(shown > 1000 ? 0 : decimals_, shown);
}

// Measures the label of the scale's upper limit. It returns -1 when there is no dc, no owner or an
// upper limit of 0. In length mode the result packs two numbers, the byte count in the high 16
// bits and the pixel width in the low 16: 8 bytes and 56 pixels give 524344. UnitDivisor unpacks
// them in the same layout, so change both together.
int CGraphics::MeasureTopLabel(ui::DC* dc, bool lengthMode) const {
    if (!dc || top_ == 0 || !owner_) return -1;
    ScopedSelect font(dc, GetFontByKind(6));
    const std::string text = ShownValue(top_, true);
    const int width = dc->GetTextExtent(text).cx;
    if (lengthMode) {
        if (text.empty()) return 8;
        return int((uint32_t(text.size()) << 16) | (uint32_t(width) & 0xFFFF));
    }
    return labelGaps_[0] + width;
}

// Finds the power of ten by which values must shrink for the top label to fit into room pixels.
// The overhang is turned into a number of characters, and each one costs a factor of ten. A label
// 56 pixels wide with 8 characters takes 7 per character; with 40 pixels of room the overhang is
// 16, which rounds up to 3 characters and gives 1000. Owners that aren't K-line, failed
// measurements and labels that fit give 1.
int64_t CGraphics::UnitDivisor(int room) const {
    if (!IsKLineOwner(owner_)) return 1;
    const int m = MeasureTopLabel(dc_, true);
    if (m < 0) return 1;
    const int length = (m >> 16) & 0xFFFF;
    if (length < 1) return 1;
    const int width = m & 0xFFFF;
    const int excess = width - room;
    const double charWidth = double(width) / length;
    if (charWidth <= 0 || excess < 1) return 1;
    const int p = int(std::ceil(excess / charWidth));
    // Powers beyond the unit table still divide; the label then shows that it is off the table.
    int64_t divisor = 1;
    // The bound stops the product at 10^18, which still fits into 64 bits, however many characters
    // are over.
    for (int i = 0; i < p && divisor < (int64_t(1) << 60) / 10; ++i) divisor *= 10;
    return divisor;
}

// Turns a mouse row back into the text of the value there. It returns 1 with the text set, or 0
// with out cleared when the point has no value on the scale.
int CGraphics::ValueTextAtY(std::string* out, ui::Point point) const {
    if (out) out->clear();
    if (plotHeight_ == 0 || unit_ == 0 || !out || point.y > plotBottom_) return 0;
    double top = top_, bottom = bottom_;
    // The divisor depends on the margin that holds the labels, so the side has to be picked from
    // the same style bit that puts them on the left.
    const int64_t divisor =
        UnitDivisor((style_ & kScaleLeftLabels) ? margins_.left : margins_.right);
    if (divisor > 1) {
        top /= double(divisor);
        bottom /= double(divisor);
    }
    double value;
    // On the geometric scale each pixel row divides the value by the same ratio; on the others
    // each row takes off the same amount. With limits 100 and 10 over 200 rows, row 100 reads 31.6
    // on the geometric scale and 55 on a linear one. Logarithms need positive limits, so other
    // ranges fall back to the linear formula.
    if (scaleKind_ == kScaleGeometric && top > 0 && bottom > 0) {
        const double ratio = std::pow(10.0, (std::log10(top) - std::log10(bottom)) / plotHeight_);
        value = top / std::pow(ratio, point.y - plotTop_);
    } else {
        value = top - (point.y - plotTop_) * (top - bottom) / plotHeight_;
    }
    // Rows below the plot were refused at the start; a row above it gives a value over the upper
    // limit and is refused here.
    if (value < bottom || value > top) return 0;
    *out = ShownValue(value, true);
    return 1;
}

// Without an owner or a parent region the function leaves out untouched, so the caller should pass
// an empty string, as DrawXLabels does.
void CGraphics::TimeText(int index, std::string* out, bool last) const {
    if (!owner_ || !out) return;
    CCutBase* region = owner_->GetParentCut();
    if (!region) return;
    const uint32_t regionStyle = region->GetStyle();
    int mode = (regionStyle & (0x400000 | 0x200000)) ? 2 : 3;
    if (mode == 3 && last) mode = 4;
    // Regions with this style bit get no text at the last division.
    if ((regionStyle & 0x200000) && last) {
        out->clear();
        return;
    }
    (void)mode;
    *out = region->GetTimeText(index);
    // The index one xUnit_ back is that of the label before, as DrawXLabels moves by xUnit_ per
    // label. If both read the same, this one is blanked, so a run of equal times is labelled only
    // at its first.
    if (regionStyle & 0x200000) {
        if (region->GetTimeText(index - xUnit_) == *out) out->clear();
    }
}

// Sizes the four label bands from sample texts. Entries 0 to 3 of sides_ are the left, top, right
// and bottom band: widths for the left and right, heights for the other two. Without a dc the
// earlier sizes and margins stay in force.
void CGraphics::MeasureLabelSizes(ui::DC* dc) {
    if (!dc) return;
    ui::Size value, tip;
    {
        ScopedSelect font(dc, GetFontByKind(5));
        value = dc->GetTextExtent("999999.99");
    }
    {
        ScopedSelect font(dc, GetPublicData()->GetFont(2015));
        tip = dc->GetTextExtent("+19990909 ");
    }
    // The left band must hold both the widest sample value and the date tip, hence the larger of
    // the two plus 4 pixels. The second number is the label height with a third added: a text 12
    // high gives 16.
    sides_[0].size = std::max(value.cx, tip.cx) + 4;
    sides_[0].second = value.cy + value.cy / 3;
    {
        ScopedSelect font(dc, GetFontByKind(5));
        sides_[2].size = dc->GetTextExtent("999.99%").cx;
    }
    {
        ScopedSelect font(dc, GetFontByKind(11));
        sides_[1].size = dc->GetTextExtent("测").cy + 4;
    }
    {
        ScopedSelect font(dc, GetFontByKind(4));
        sides_[3].size = dc->GetTextExtent("测").cy + 4;
    }
    ApplyMargins(sides_[0].size, sides_[1].size, sides_[2].size, sides_[3].size);
}

// Turns the measured band sizes into margins, with 0 for a band whose style bit is off. Pass a dc
// to measure afresh; with null the sizes of the last MeasureLabelSizes call are used, so one must
// have run before.
Margins CGraphics::RecalcMargins(MarginRequest* request, bool intraday, ui::DC* dc) {
    if (dc) MeasureLabelSizes(dc);
    margins_.left = (style_ & kScaleLeftMargin) ? sides_[0].size : 0;
    if (request) request->labelHeight = sides_[0].second + (intraday ? 1 : 3);
    // With the top margin style set, margins_.top is left as it was. Otherwise it only has to make
    // room for the first label; on intraday charts that is half a label height plus 5, so a height
    // of 16 gives 13.
    if (!(style_ & kScaleTopMargin)) {
        if (style_ & kScaleFirstLabel)
            margins_.top = intraday ? sides_[0].second / 2 + 5 : sides_[1].size;
        else
            margins_.top = 0;
    }
    margins_.right = (style_ & kScaleRightMargin) ? (intraday ? sides_[2].size : 50) : 0;
    margins_.bottom = (style_ & kScaleBottomMargin) ? sides_[3].size + (intraday ? 3 : 1) : 0;
    return margins_;
}

// The null dc passed to RecalcMargins keeps it from measuring a second time. The label height in
// the local request is dropped; what counts is the change to margins_.
void CGraphics::RecalcMarginsDefault(ui::DC* dc) {
    MeasureLabelSizes(dc);
    MarginRequest request;
    RecalcMargins(&request, false, nullptr);
}

void CGraphics::DrawCornerText(std::string_view text, int horizontalAnchor) {
    if (!dc_) return;
    ScopedSelect font(dc_, GetFontByKind(4));
    // The text anchors are drawing state shared by the label methods, so they are kept here and
    // put back at the end. Otherwise the labels drawn next would be aligned like the corner text.
    const int h = textH_, v = textV_;
    SetTextAnchors(horizontalAnchor, 4);
    const int x = horizontalAnchor == 2 ? plotRight_ - 8 : plotLeft_ + 8;
    // In the axis texts' colour, as the labels beside it.
    const ui::COLORREF old = dc_->SetTextColor(GetTextColorItem().colour);
    DrawTextAt(x, margins_.bottom / 2 + plotBottom_ + 1, 0, text, 0);
    dc_->SetTextColor(old);
    SetTextAnchors(h, v);
}

// A negative colour means the text colour already set in the dc. The parameter is 64 bits wide so
// that -1 stays apart from every 32-bit colour. There is no check of dc_, so callers must have
// made sure of it.
void CGraphics::DrawLabelText(int x, int y, std::string_view text, int64_t colour) {
    ui::COLORREF old = 0;
    if (colour >= 0) old = dc_->SetTextColor(ui::COLORREF(colour));
    DrawTextAt(x, y, 0, text, 0);
    if (colour >= 0) dc_->SetTextColor(old);
}

// ---- grid ----

void CGraphics::DrawGrid() {
    if (!dc_) return;
    const int left = plotLeft_, right = plotRight_, top = plotTop_, bottom = plotBottom_;
    const int h = plotHeight_;
    const uint64_t options = ChartOptions();
    const ColorProperty vgrid = GetVGridColor();
    if ((options & 0x8) && xDivisions_ > 0) {
        ColorProperty centre;
        if (ColorProperty* c = GetPublicData()->GetColorItem(31)) centre = *c;
        // The loop leaves out 0 and xDivisions_, so no line falls on the plot's edges.
        for (int j = 1; j < xDivisions_; ++j) {
            const int x = left + Trunc(double(right - left) * j / xDivisions_);
            // Only an axis of exactly 20 divisions has these two lines, drawn in the style of
            // colour item 31. On a plot 400 wide they lie 220 and 320 from the left edge.
            if (xDivisions_ == 20 && (j == 11 || j == 16)) {
                DrawCentreLine(x, top + 1, x, bottom - 1, centre.penWidth, centre.penStyle);
            } else {
                const int step = ((style_ & kScaleDenseGrid) && j % 2 == 0) ? 1 : 3;
                DrawLine(x, top + 1, x, bottom - 1, step, &vgrid);
            }
        }
    }
    const int m = yDivisions_;
    // Where tick values are set, DrawRightLabels draws a line at each of them itself, so the even
    // horizontal lines are left out. The list is emptied on this path and at the end, so labels
    // that need it must be drawn before the grid.
    if (!ticks_.empty() || m == 0) {
        ticks_.clear();
        return;
    }
    const ColorProperty hgrid = GetColourItem(kHGrid);
    const bool kline = IsKLineOwner(owner_);
    const double range = top_ - bottom_;
    // The index is compared with middle to find the centre line, and on K-line charts it also
    // gives the power of the ratio. It starts at 0 for the fraction and logarithm scales and at 1
    // for the rest.
    struct GridLine {
        int index;
        int y;
    };
    std::vector<GridLine> lines;
    int middle = m / 2;
    double ratio = 1;
    auto addFractions = [&](std::initializer_list<double> fractions) {
        int j = 0;
        for (double f : fractions) lines.push_back({j++, top + Trunc(h * f)});
    };
    if (scaleKind_ == kScaleQuarters) {
        addFractions({0.25, 0.5, 0.75});
        middle = 1;
    } else if (scaleKind_ == kScaleGolden) {
        addFractions({0.191, 0.382, 0.5, 0.618, 0.809});
        middle = 2;
    } else if (scaleKind_ == kScaleLogarithm) {
        if (top_ > 0 && bottom_ > 0) ratio = std::exp((std::log(top_) - std::log(bottom_)) / m);
        // These rows are evenly spaced and provisional for K-line charts, where the loop below
        // moves them to their values. An empty range puts them all on the top row instead of
        // dividing by zero.
        for (int j = 1; j < m; ++j)
            lines.push_back({j - 1, range != 0 ? top + Trunc(h * (j * range / m) / range) : top});
    } else {
        if (scaleKind_ == kScaleGeometric && top_ > 0 && bottom_ > 0)
            ratio = std::pow(10.0, (std::log10(top_) - std::log10(bottom_)) / m);
        for (int j = 1; j < m; ++j) lines.push_back({j, top + Trunc(double(h) * j / m)});
    }
    for (GridLine line : lines) {
        // The centre line replaces the ordinary one and is drawn whatever the grid options say.
        if ((style_ & kScaleFixedDivisions) && line.index == middle) {
            DrawCentreLine(left, line.y, right - 1, line.y, 1, ui::PS_SOLID);
            continue;
        }
        if (kline) {
            if (scaleKind_ == kScaleGeometric || scaleKind_ == kScaleLogarithm) {
                // Logarithm indexes start one lower than geometric ones, so one is added to make j
                // run from 1 to m - 1 on both.
                const int j = scaleKind_ == kScaleLogarithm ? line.index + 1 : line.index;
                // Each division is ratio times the one below. With limits 160 and 10 and four
                // divisions the ratio is 2, so j = 1 gives 160 / 2^3 = 20 and j = 3 gives 80. The
                // row is then taken from the value, so the line agrees with everything else placed
                // by ValueToOffset.
                const double value = top_ / std::pow(ratio, m - j);
                line.y = ValueToPoint(0, ValueToOffset(value)).y;
            }
            if (options & 0x2) DrawLine(left + 1, line.y, right - 1, line.y, 3, &hgrid);
        } else if (options & 0x10) {
            DrawLine(left, line.y, right, line.y, 0, &hgrid);
        }
    }
    // A zero line across a range that spans zero (indicator panes such as MACD).
    if ((style_ & kScaleZeroLine) && bottom_ < 0 && top_ > 0) {
        // ValueToOffset counts upwards from the plot's bottom, while rows grow downwards, hence
        // the subtraction.
        const int y = bottom - ValueToOffset(0);
        DrawCentreLine(left + 1, y, right - 1, y, 1, ui::PS_SOLID);
    }
    ticks_.clear();
}

// ---- value labels ----

void CGraphics::DrawLeftLabels() {
    // Two zero limits mean a scale that hasn't been set, so there is nothing to label.
    if (!dc_ || (top_ == 0 && bottom_ == 0)) return;
    const int64_t divisor = UnitDivisor(sides_[0].size);
    const double top = top_ / double(divisor), bottom = bottom_ / double(divisor);
    ScopedSelect font(dc_, GetFontByKind(5));
    const int left = plotLeft_, gap = labelGaps_[0];
    const int h = plotHeight_;
    // In this form the label is the signed difference from reference_ and not a percentage: 9.80
    // against a reference of 10 shows "-0.20" in the falling colour.
    const bool percent = !(style_ & kScalePlainLabels) && IsOwnerInFirstObject();
    auto label = [&](int y, double value) {
        if (percent) {
            const double d = value - reference_;
            // The minus sign is part of the format and the number goes in as its absolute value,
            // so the sign appears just once.
            const std::string format = base::Format(d < 0 ? "-%%.%df" : "%%.%df", 2);
            const int16_t item = d < 0 ? kColorFall : d > 0 ? kColorRise : kColorFlat;
            DrawLabelText(left - gap, y, base::FormatDynamic(format.c_str(), std::fabs(d)),
                          GetPublicData()->GetColor(item));
        } else {
            DrawLabelText(left - gap, y, ShownValue(value * double(divisor), true), -1);
        }
    };
    if (scaleKind_ == kScaleGolden || scaleKind_ == kScaleQuarters) {
        const std::vector<double> fractions =
            scaleKind_ == kScaleGolden ? std::vector<double>{0.191, 0.382, 0.5, 0.618, 0.809}
                                       : std::vector<double>{0.25, 0.5, 0.75};
        for (double f : fractions) ticks_.push_back(f);
        // A label at fraction f lies f of the range below the upper limit: limits 20 and 10 with
        // 0.382 give 16.18. The row is cut the same way as in DrawGrid, so label and grid line
        // meet.
        for (double f : fractions) {
            const int y = plotTop_ + Trunc(h * f);
            label(y, top - (top - bottom) * f);
            dc_->MoveTo(left - gap, y);
            dc_->LineTo(left, y);
        }
        ticks_.clear();
        return;
    }
    // n counts the small steps over the plot height and k the steps per labelled one; with n = 20
    // and k = 5, steps 0, 5, 10, 15 and 20 are labelled. k is kept at 1 or more because it is used
    // as a divisor, and n = 0 leaves before it would be one.
    const int n = yMinorTicks_, k = std::max(1, yTicksPerDivision_);
    if (n == 0) return;
    double ratio = 1;
    const bool logKind = scaleKind_ == kScaleGeometric || scaleKind_ == kScaleLogarithm;
    if (logKind && yDivisions_ > 0 && top > 0 && bottom > 0) {
        const double span = scaleKind_ == kScaleGeometric ? std::log10(top) - std::log10(bottom)
                                                          : std::log(top) - std::log(bottom);
        ratio = scaleKind_ == kScaleGeometric ? std::pow(10.0, span / yDivisions_)
                                              : std::exp(span / yDivisions_);
    }
    for (int i = 0; i <= n; ++i) {
        int y = Trunc(double(i) * h / n + plotTop_);
        if (i % k != 0) {
            if (i > 0 && i < n) {
                dc_->MoveTo(left - 1, y);
                dc_->LineTo(left, y);
            }
            continue;
        }
        if (i == 0 && !(style_ & kScaleFirstLabel)) continue;
        // This holds for the last labelled step only. When its label is switched off, its place
        // goes to the unit mark, if the values are divided at all.
        if (i / k == n / k && !(style_ & kScaleLastLabel)) {
            if (divisor > 1) {
                ScopedSelect unitFont(dc_, GetFontByKind(10));
                DrawLabelText(left - gap, y - 2 * labelGaps_[3], UnitText(divisor),
                              InverseBackgroundColour());
            }
            continue;
        }
        double value = top - i * (top - bottom) / n;
        // On the two ratio scales the value comes from a power of the ratio, and the row is then
        // recomputed from it, so the evenly spaced row above no longer applies. An upper limit of
        // 160, four divisions and a ratio of 2 give 160 / 2^2 = 40 at i / k = 1. ValueToOffset
        // works on undivided values, hence the multiplication by the divisor.
        if (logKind) {
            value = top / std::pow(ratio, yDivisions_ - i / k - 1);
            y = ValueToPoint(0, ValueToOffset(value * double(divisor))).y;
        }
        label(y, value);
        if (i > 0 && i < n) {
            dc_->MoveTo(left - gap, y);
            dc_->LineTo(left, y);
        }
    }
}

void CGraphics::DrawRightLabels() {
    if (!dc_ || (top_ == 0 && bottom_ == 0)) return;
    ScopedSelect font(dc_, GetFontByKind(5));
    const int right = plotRight_, gap = labelGaps_[2];
    const ColorProperty hgrid = GetColourItem(kHGrid);
    // Explicit tick values replace the even steps altogether. They are labelled undivided, and
    // each gets its own grid line, since DrawGrid draws no horizontal ones in that case. The list
    // isn't cleared here.
    if (!ticks_.empty()) {
        for (double t : ticks_) {
            if (t == bottom_) continue;
            const int y = plotBottom_ - ValueToOffset(t);
            dc_->MoveTo(right + gap, y);
            dc_->LineTo(right, y);
            DrawLabelText(inner_.right, y, ShownValue(t, false), -1);
            DrawLine(plotLeft_ + 1, y, right - 1, y, 3, &hgrid);
        }
        return;
    }
    const int64_t divisor = UnitDivisor(margins_.right);
    const double top = top_ / double(divisor), bottom = bottom_ / double(divisor);
    const int n = yMinorTicks_, k = std::max(1, yTicksPerDivision_);
    const int h = plotHeight_;
    const bool percent = !(style_ & kScalePlainLabels) && IsOwnerInFirstObject();
    // The test of n inside the condition keeps a scale without steps from reaching the divisions
    // by n.
    for (int i = 0; i <= n && n > 0; ++i) {
        const int y = Trunc(double(i) * h / n + plotTop_);
        if (i % k != 0) {
            if (i > 0 && i < n) {
                dc_->MoveTo(right + 1, y);
                dc_->LineTo(right, y);
            }
            continue;
        }
        if (i == 0 && !(style_ & kScaleFirstLabel)) continue;
        if (i / k == n / k && !(style_ & kScaleLastLabel)) {
            if (divisor > 1) {
                ScopedSelect unitFont(dc_, GetFontByKind(10));
                DrawLabelText(inner_.right, y - labelGaps_[3] - 1, UnitText(divisor),
                              InverseBackgroundColour());
            }
            continue;
        }
        const double v = top - i * (top - bottom) / n;
        if (percent) {
            // v is already divided, so the reference must be divided as well before the two are
            // compared.
            const double ref = reference_ / double(divisor);
            // The text carries only the size of the change and the colour its direction: 9.5
            // against 10 shows "5.00%" in the falling colour. A reference of 0 gives 0 instead of
            // a division by zero.
            const double pct = ref != 0 ? std::fabs((v - ref) / ref) * 100 : 0;
            const int16_t item = v < ref ? kColorFall : v > ref ? kColorRise : kColorFlat;
            DrawLabelText(inner_.right - 2, y, base::Format("%.2f%%", pct),
                          GetPublicData()->GetColor(item));
        } else {
            DrawLabelText(inner_.right - 2, y, ShownValue(v * double(divisor), true), -1);
        }
        if (i > 0 && i < n) {
            dc_->MoveTo(right + gap, y);
            dc_->LineTo(right, y);
        }
    }
}

// Unlike DrawLeftLabels this uses no unit divisor and no ratio scale, and it colours by position:
// labels above the middle rise, those below fall.
void CGraphics::DrawLeftFixedLabels() {
    if (!dc_ || (top_ == 0 && bottom_ == 0)) return;
    ScopedSelect font(dc_, GetFontByKind(6));
    const int n = yMinorTicks_, k = std::max(1, yTicksPerDivision_);
    const int left = plotLeft_, gap = labelGaps_[0];
    for (int i = 0; i <= n && n > 0; ++i) {
        const int y = Trunc(double(i) * plotHeight_ / n + plotTop_);
        const bool major = i % k == 0;
        if (i > 0 && i < n) {
            dc_->MoveTo(major ? left - gap : left - 1, y);
            dc_->LineTo(left, y);
        }
        if (!major) continue;
        if (i == 0 && !(style_ & kScaleFirstLabel)) continue;
        if (i / k == n / k && !(style_ & kScaleLastLabel)) continue;
        const double v = top_ - i * (top_ - bottom_) / n;
        const int half2 = n / k;  // compare i/k with half of n/k without rounding
        // With four divisions, label 1 compares 2 with 4 and rises, label 2 is equal and flat, and
        // label 3 falls. With five there is no flat label, as twice a whole number can't be 5.
        const int16_t item = 2 * (i / k) > half2 ? kColorFall
                             : 2 * (i / k) < half2 ? kColorRise
                                                   : kColorFlat;
        DrawLabelText(left - gap, y, ShownValue(v, true), GetPublicData()->GetColor(item));
    }
}

void CGraphics::DrawRightFixedLabels() {
    // The labels are evenly spaced in value, which fits only these two scale kinds.
    if (!dc_ || (scaleKind_ != kScaleNormal && scaleKind_ != kScalePercent)) return;
    ScopedSelect font(dc_, GetFontByKind(9));
    const int n = yMinorTicks_, k = std::max(1, yTicksPerDivision_);
    const int right = plotRight_, gap = labelGaps_[2];
    for (int i = 0; i <= n && n > 0; ++i) {
        const int y = Trunc(double(i) * plotHeight_ / n + plotTop_);
        const bool major = i % k == 0;
        if (i > 0 && i < n) {
            dc_->MoveTo(right, y);
            dc_->LineTo(major ? right + gap : right + 2, y);
        }
        if (!major) continue;
        if (i == 0 && !(style_ & kScaleFirstLabel)) continue;
        if (i / k == n / k && !(style_ & kScaleLastLabel)) continue;
        const double v = top_ - i * (top_ - bottom_) / n;
        const int half2 = n / k;
        const int16_t item = 2 * (i / k) > half2 ? kColorFall
                             : 2 * (i / k) < half2 ? kColorRise
                                                   : kColorFlat;
        std::string text;
        // Plain style prints the value itself; otherwise the text is its distance from reference_
        // in per cent, without a sign. A limit of 11 over a reference of 10 gives "10.00%".
        if (style_ & kScalePlainLabels) {
            text = ShownValue(v, true);
        } else {
            const double pct = reference_ != 0 ? std::fabs((v - reference_) / reference_) * 100 : 0;
            text = base::Format("%.2f%%", pct);
        }
        DrawLabelText(right + gap, y, text, GetPublicData()->GetColor(item));
    }
}

void CGraphics::DrawXLabels() {
    if (!dc_) return;
    const int n = xMinorTicks_, k = std::max(1, xTicksPerDivision_);
    if (n == 0) return;
    ScopedSelect font(dc_, GetFontByKind(4));
    const int bottom = plotBottom_, gap = labelGaps_[3];
    bool drawn = false;
    int px = 0;
    for (int j = 0; j <= n; ++j) {
        if (j == 0 && (style_ & kScaleNoFirstXLabel)) continue;
        if (j == n && (style_ & kScaleNoLastXLabel)) continue;
        const int x = Trunc(double(j) * plotWidth_ / n + plotLeft_);
        if (j % k != 0) {
            if (j > 0 && j < n) {
                dc_->MoveTo(x, bottom);
                dc_->LineTo(x, bottom + 2);
            }
            continue;
        }
        std::string text;
        if (style_ & kScaleTimeLabels) {
            // Labels advance by xUnit_ records from xBase_: with a unit of 30 and a base of 100,
            // the third label (j / k = 2) asks for record 160.
            TimeText(int((j / k) * xUnit_ + xBase_), &text, j == n);
        } else {
            double v = j * (xLast_ - xFirst_) / n + xFirst_;
            if (xUnit_ != 0) v /= xUnit_;
            text = FormatNumber(xDecimals_, v);
        }
        // A blank text, such as a repeated time, drops the tick along with the label and doesn't
        // count as drawn for the spacing test below.
        if (text.empty()) continue;
        const int width = dc_->GetTextExtent(text).cx;
        // px is the place of the last label really drawn, so a skipped one doesn't push the next
        // further away. With labels 30 wide and one at 100, a label at 125 is skipped and one at
        // 150 is drawn.
        if (drawn && x - px < width + 1) continue;
        DrawTextAt(x, bottom + gap, 0, text, 0);
        drawn = true;
        px = x;
        if (j > 0 && j < n) {
            dc_->MoveTo(x, bottom);
            dc_->LineTo(x, bottom + gap);
        }
    }
}
