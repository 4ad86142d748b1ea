// Single price bars in the chart kinds, the signal marks indicators attach to a bar, the event
// icons under a bar and the cells of the formula drawing commands.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "chart/chart_object.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/minute_figure.h"
#include "figures/star_field.h"

namespace {

// Saturates at the int limits and turns NaN and infinity into 0, because the plain cast is
// undefined for such values.
int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Draws with the pen already selected and leaves the inside untouched, so callers fill first and
// outline afterwards.
void Outline(ui::DC* dc, int left, int top, int right, int bottom) {
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->LineTo(left, top);
}

}  // namespace

// Draws the signals of the group's other indicators first, then the bar itself unless an indicator
// has coloured it, then the marks. Needs the device context, the run's state and the record;
// a.index is used unchecked against negative values.
int CQXLinear::DrawBarByKind(const BarDrawArgs& a) {
    if (!dc_ || !a.state || !a.record) return 0;
    // drawNormally is cleared as soon as a colour-bar indicator is present; coloured records that
    // such an indicator really had a signal on this bar. Both are needed to choose the pens at the
    // end.
    bool drawNormally = true;
    bool coloured = false;
    // The pens and brushes are parameters so that the same bar can be drawn in the chart's colours
    // or in an indicator line's colour.
    auto drawKind = [&](int kind, ui::HPEN upPen, ui::HBRUSH upBrush, ui::HPEN downPen,
                        ui::HBRUSH downBrush) {
        switch (kind) {
            case kChartCandle:
                DrawCandle(a.up, a.x, a.highY, a.lowY, a.body, upPen, upBrush, downPen, downBrush);
                break;
            case kChartCloseLine: DrawCloseLine(a.state, a.up, a.x, a.body, upPen, downPen); break;
            case kChartAmerican:
                DrawAmericanBar(a.up, a.x, a.highY, a.lowY, a.body, upPen, downPen);
                break;
            case kChartTower: DrawTowerBar(a.state, a.up, a.body, upPen, downPen); break;
            case kChartEquiVolume: case kChartNewPrice:
                DrawEquiVolumeBar(a.state, *a.record, a.up, a.x, a.highY, a.lowY, a.body, upPen,
                                  downPen);
                break;
            case kChartPointFigure:
                DrawPointFigure(a.up, a.x, a.highY, a.lowY, a.body, upPen, downPen);
                break;
            default: break;
        }
    };
    // Signals of the other indicators of the pane's group.
    if (a.group && a.group->MemberIds().size() >= 2) {
        CPublicData* data = GetPublicData();
        for (size_t m = 0; m < a.group->MemberIds().size(); ++m) {
            // Members of another class, or figures without an indicator, come out as null and are
            // skipped.
            auto* figure = dynamic_cast<CQXMinuteFigure*>(a.group->GetMemberAt(int(m)));
            CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
            if (!indicator || (indicator->GetFormulaType() & kFormulaTypeTech) ||
                indicator->GetFormulaType() == 0)
                continue;
            const int type = indicator->GetFormulaType();
            // This happens before the line values are read, so the indicator suppresses the normal
            // bar even where it has no signal.
            if (type & kFormulaTypeColourBar) drawNormally = false;
            for (const auto& line : indicator->GetLines()) {
                // A line can be shorter than the run of bars, so the index is checked against its
                // own count.
                if (!line->cells || !(line->style & kLineDrawn) || a.index >= line->count) continue;
                const double v = line->cells[a.index].value();
                // Zero means "no signal" here, just like the no-value marker.
                if (v == kNoValueDouble || v == 0) continue;
                // The types are tested in order, so a formula with several type flags gets the
                // first matching treatment: icon, then text, then coloured bar.
                if (type & kFormulaTypeSelection) {
                    if (data->imageList)
                        DrawIconItem(*data, data->imageList.get(), dc_, 22, a.x - 1, a.lowY + 1, 1,
                                     ui::Rect(a.x - 2, a.lowY, a.x + 9, a.lowY + 13));
                } else if (type & kFormulaTypeSystem) {
                    ScopedSelect font(dc_, GetFontByKind(12));
                    const ui::COLORREF old = dc_->SetTextColor(line->colour.colour);
                    // A line named EXITLONG, in upper or lower case, puts the sell sign above the
                    // high; the other lines of a system put the buy sign below the low.
                    if (!base::EqualsNoCase(line->name, "EXITLONG"))
                        dc_->TextOut(a.x - 6, a.lowY + 17, "买");
                    else
                        dc_->TextOut(a.x - 7, a.highY - 34, "卖");
                    dc_->SetTextColor(old);
                } else if (type & kFormulaTypeColourBar) {
                    // The pen and brush must outlive the drawKind call, which works with their
                    // bare handles.
                    ui::Pen pen = ItemPen(line->colour);
                    ui::Brush brush(line->colour.colour);
                    drawKind(a.state->chartKind == kChartEquiVolume ? kChartNewPrice
                                                                     : a.state->chartKind,
                             pen.GetSafeHandle(), brush.GetSafeHandle(), pen.GetSafeHandle(),
                             brush.GetSafeHandle());
                    coloured = true;
                }
            }
        }
    }
    if (drawNormally) {
        drawKind(a.state->chartKind, a.upPen, a.upBrush, a.downPen, a.downBrush);
    } else if (!coloured) {
        // A colour-bar indicator without a signal on this bar leads here. Point-and-figure keeps
        // its two pens; the other kinds use the down pen for both directions, so the bar stands
        // back from the coloured ones, while the brushes still differ.
        if (a.state->chartKind == kChartPointFigure)
            drawKind(a.state->chartKind, a.upPen, a.upBrush, a.downPen, a.downBrush);
        else
            drawKind(a.state->chartKind, a.downPen, a.upBrush, a.downPen, a.downBrush);
    }
    // A negative drawMarks switches the event icons off.
    if (a.state->drawMarks >= 0) DrawBarMarks(a.x, plotBottom_, *a.record);
    return 0;
}

// The wick is drawn over the full range first, the fill then covers the part inside the body, and
// the outline goes on top. Another order would leave the wick visible across the body. The body
// must have its top above its bottom.
void CQXLinear::DrawCandle(int up, int x, int highY, int lowY, const ui::Rect& body,
                           ui::HPEN upPen, ui::HBRUSH upBrush, ui::HPEN downPen,
                           ui::HBRUSH downBrush) {
    ScopedSelect pen(dc_, up ? upPen : downPen);
    dc_->MoveTo(x, highY);
    dc_->LineTo(x, lowY);
    // The fill starts one pixel inside the outline, and its right and bottom edges are taken as
    // exclusive. A body with equal open and close has no height to fill, so it shows as the
    // outline's horizontal line.
    const ui::Rect fill(body.left + 1, body.top + 1, body.right, body.bottom);
    if (fill.Width() > 0 && fill.Height() > 0) dc_->FillRect(fill, up ? upBrush : downBrush);
    Outline(dc_, body.left, body.top, body.right, body.bottom);
}

void CQXLinear::DrawCloseLine(BarKindState* s, int up, int x, const ui::Rect& body,
                              ui::HPEN upPen, ui::HPEN downPen) {
    // The close is the upper edge of a rising bar and the lower edge of a falling one.
    const int closeRow = up ? body.top : body.bottom;
    // Two values of -1 mark the start of a run: the first bar sets the starting point and draws
    // nothing.
    if (s->lastCloseX == -1 && s->lastCloseY == -1) {
        s->lastCloseX = x;
        s->lastCloseY = closeRow;
        dc_->MoveTo(x, closeRow);
        return;
    }
    // lastCloseX keeps the column of the first bar. Meeting it again puts the pen back at the
    // start, so a repeated pass does not draw a line back from the last bar.
    if (x == s->lastCloseX) {
        dc_->MoveTo(x, s->lastCloseY);
        return;
    }
    ScopedSelect pen(dc_, up ? upPen : downPen);
    // The line begins at the device context's current position, left by the previous bar. Anything
    // that moves that position between two bars shifts the start of this segment.
    dc_->LineTo(x, closeRow);
}

void CQXLinear::DrawAmericanBar(int up, int x, int highY, int lowY, const ui::Rect& body,
                                ui::HPEN upPen, ui::HPEN downPen) {
    ScopedSelect pen(dc_, up ? upPen : downPen);
    dc_->MoveTo(x, highY);
    dc_->LineTo(x, lowY);
    // The open tick points left and the close tick right. A rising bar closes at body.top, a
    // falling one at body.bottom, so the two branches swap the rows.
    if (up) {
        dc_->MoveTo(x, body.top);
        dc_->LineTo(body.right, body.top);
        dc_->MoveTo(body.left, body.bottom);
        dc_->LineTo(x, body.bottom);
    } else {
        dc_->MoveTo(body.left, body.top);
        dc_->LineTo(x, body.top);
        dc_->MoveTo(x, body.bottom);
        dc_->LineTo(body.right, body.bottom);
    }
}

// Draws a bar relative to the tower before it, kept in s: towerDirection is 1 for rising, 0 for
// falling and -1 before the first bar. Bars must come in order, because each result depends on the
// state the last one left.
void CQXLinear::DrawTowerBar(BarKindState* s, int up, const ui::Rect& body, ui::HPEN upPen,
                             ui::HPEN downPen) {
    auto outline = [&](int top, int bottom, ui::HPEN pen) {
        ScopedSelect select(dc_, pen);
        Outline(dc_, body.left, top, body.right, bottom);
    };
    // The first bar sets the state without drawing.
    if (s->towerDirection == -1) {
        s->towerDirection = up ? 1 : 0;
        s->towerTop = body.top;
        s->towerBottom = body.bottom;
        return;
    }
    // A bar in the tower's direction is drawn whole and becomes the new tower.
    if ((s->towerDirection == 1) == (up != 0)) {
        outline(body.top, body.bottom, up ? upPen : downPen);
        s->towerTop = body.top;
        s->towerBottom = body.bottom;
        return;
    }
    if (s->towerDirection == 1) {
        if (body.bottom == s->towerBottom) return;
        // Rows grow downwards, so a smaller bottom means the fall stays above the tower's base.
        // With a tower on rows 100 to 140 and a bottom of 120, rows 100 to 120 are drawn in the up
        // pen and the tower still counts as rising.
        if (body.bottom < s->towerBottom) {
            outline(s->towerTop, body.bottom, upPen);
        } else {
            // The fall goes through the base, so the bar is split there. With the same tower and a
            // bottom of 160, rows 100 to 140 take the up pen, rows 141 to 160 the down pen, and
            // the direction turns.
            outline(s->towerTop, s->towerBottom, upPen);
            outline(s->towerBottom + 1, body.bottom, downPen);
            s->towerDirection = 0;
        }
        s->towerBottom = body.bottom;
        // Keeps towerTop from lying below towerBottom when the bar closes above the old top.
        if (s->towerTop >= body.bottom) s->towerTop = body.bottom;
        return;
    }
    if (body.top == s->towerTop) return;
    // Mirror image for a rise in a falling tower. On rows 100 to 140, a top of 120 draws 120 to
    // 140 in the down pen; a top of 80 draws 100 to 140 down, then 80 to 99 up, and turns the
    // direction.
    if (body.top > s->towerTop) {
        outline(body.top, s->towerBottom, downPen);
    } else {
        outline(s->towerTop, s->towerBottom, downPen);
        outline(body.top, s->towerTop - 1, upPen);
        s->towerDirection = 1;
    }
    // Normally the new top replaces the old one. If it lies at or below the base the two rows
    // trade roles, so 150 against a base of 140 gives a tower from 140 to 150.
    if (s->towerBottom > body.top) {
        s->towerTop = body.top;
    } else {
        s->towerTop = s->towerBottom;
        s->towerBottom = body.top;
    }
}

void CQXLinear::DrawEquiVolumeBar(BarKindState* s, const StockDay& record, int up, int x,
                                  int highY, int lowY, ui::Rect body, ui::HPEN upPen,
                                  ui::HPEN downPen) {
    // Without any volume in the run there is no width to share out.
    if (s->volumeSum <= 0) return;
    // Both volumes are converted first, as whole-number division would give 0 for a bar that is
    // only part of the sum.
    const double share = double(record.volume) / double(s->volumeSum);
    // The body is centred on x and as wide as the bar's share of the volume: a share of 0.02 in a
    // plot 600 wide gives 12 pixels, so x = 100 runs from 94 to 106. The body is a copy, so the
    // caller's rectangle is unchanged.
    body.left = Trunc(x - plotWidth_ * share / 2);
    body.right = Trunc(x + plotWidth_ * share / 2);
    ScopedSelect pen(dc_, up ? upPen : downPen);
    // The wicks stop at the body, which is outlined but not filled.
    dc_->MoveTo(x, highY);
    dc_->LineTo(x, body.top);
    dc_->MoveTo(x, lowY);
    dc_->LineTo(x, body.bottom);
    Outline(dc_, body.left, body.top, body.right, body.bottom);
}

void CQXLinear::DrawPointFigure(int up, int x, int highY, int lowY, const ui::Rect& body,
                                ui::HPEN upPen, ui::HPEN downPen) {
    ScopedSelect pen(dc_, up ? upPen : downPen);
    const int box = body.right - body.left;
    // Boxes this narrow cannot show a mark, and a width of 0 would divide by zero below, so a
    // plain line stands in.
    if (box <= 1) {
        dc_->MoveTo(x, highY);
        dc_->LineTo(x, lowY);
        return;
    }
    // The box is as high as the body is wide. A range of 35 rows with boxes of 10 gives 4 marks,
    // centred 5, 15, 25 and 35 rows below highY. Rising bars get crosses, falling ones circles.
    const int count = std::abs(lowY - highY) / box + 1;
    const int half = box / 2;
    for (int j = 0; j < count; ++j) {
        const ui::Point c(x, highY + half + j * box);
        if (up)
            DrawCrossMark(c, half);
        else
            DrawCircle(c.x, c.y, half);
    }
}

// The flags are tested independently, so one bar can carry several icons: one at the top of the
// plot, the rest near its bottom.
void CQXLinear::DrawBarMarks(int x, int plotBottom, const StockDay& record) {
    CPublicData* data = GetPublicData();
    if (!data->imageList) return;
    auto icon = [&](int n, int ix, int iy) {
        DrawIconItem(*data, data->imageList.get(), dc_, n, ix, iy, 1, ui::Rect());
    };
    const uint16_t f = record.flags;
    if (f & 0x1) icon(56, x - 8, plotTop_ + 1);
    if (f & 0x100) icon(22, x - 4, plotBottom - 17);
    if (f & 0x400) icon(42, x - 8, plotBottom - 33);
    if (f & kBarExRightsDay) {
        // Option 0x80000 wins when both options are set. Icon 11 is drawn on an ex-rights day
        // whatever the options say.
        if (data->chartOptions & 0x80000)
            icon(97, x + 3, plotBottom - 16);
        else if (data->chartOptions & 0x40000)
            icon(98, x - 18, plotBottom - 16);
        icon(11, x - 8, plotBottom - 17);
    }
}

// ---- point icons ----

int CGraphics::DrawPointIcons(const StarFieldItem* points, int first, int count, const ColorProperty& pen,
                              int icon) {
    CPublicData* data = GetPublicData();
    if (!points || count < 1 || first < 0 || !dc_) return 0;
    // A span of practically zero counts as 1, so points that share one coordinate do not cause a
    // division by zero.
    auto range = [](double r) { return r > -0.000005 && r < 0.00005 ? 1.0 : r; };
    const double yRange = range(top_ - bottom_), xRange = range(xLast_ - xFirst_);
    ui::Pen itemPen = ItemPen(pen);
    ScopedSelect selected(dc_, itemPen.GetSafeHandle());
    if (!data->imageList) return 0;
    for (int i = 0; i < count; ++i) {
        const StarFieldItem& p = points[i];
        // Both coordinates must be valid, or the point has no place in the plot.
        if (!IsValidDouble(p.x) || !IsValidDouble(p.y)) continue;
        // This is the icon's centre. Scaling by 16 less than the height and moving up 8 keeps a
        // 16-pixel icon inside: with a plot 216 high and its bottom at 300, a value halfway up
        // gives 300 - 100 - 8 = 192.
        const int y = std::max(plotTop_, plotBottom_ - Trunc((plotHeight_ - 16) * (p.y - bottom_) / yRange) - 8);
        const int x = std::max(plotLeft_, Trunc((plotWidth_ - 16) * (p.x - xFirst_) / xRange) + plotLeft_ + 8);
        // The centre is held to the right and bottom edges first; subtracting 8 then turns it into
        // the icon's upper left corner.
        DrawIconItem(*data, data->imageList.get(), dc_, icon, std::min(plotRight_, x) - 8,
                     std::min(plotBottom_, y) - 8, 1, ui::Rect());
    }
    return 1;
}

// ---- drawing commands ----

int CGraphics::DrawDrawingCommand(const ColorProperty& item, ui::Point p, ui::Point q,
                                  double value, FormulaCellBuffer* cmd, int index, int size,
                                  float x) {
    if (!dc_) return -1;
    // Selected for the whole call, so shapes drawn below with the current brush, such as the
    // rectangle of kind 5, take the item's colour.
    ui::Brush brush(item.colour);
    ScopedSelect selectBrush(dc_, brush.GetSafeHandle());
    CPublicData* data = GetPublicData();
    // A missing command becomes kind 0, which has no case and returns -1 without drawing.
    const int kind = cmd ? cmd->kind : 0;
    auto clampRow = [&](int y) { return std::clamp(y, plotTop_, plotBottom_); };
    auto squares = [&](ui::Point a, ui::Point b) {
        DrawMarker(a.x, a.y, kMarkFilledSquare, 2, {});
        DrawMarker(b.x, b.y, kMarkFilledSquare, 2, {});
    };
    switch (kind) {
        case 1: {
            if (index < 1) return -1;
            if (!data->imageList) return -3;
            // Room for 16 pixels around p is required on each side, and the return value tells
            // which side lacks it: -30 top, -31 bottom, -32 left, -33 right.
            if (p.y - 16 < plotTop_) return -30;
            if (p.y + 16 > plotBottom_) return -31;
            if (p.x - 16 < plotLeft_) return -32;
            if (p.x + 16 > plotRight_) return -33;
            // Values outside 1 to 15 are pulled to the nearest end, so the icon numbers stay
            // between 105 and 119.
            const int n = std::clamp(int(cmd->a), 1, 15);
            DrawIconItem(*data, data->imageList.get(), dc_, 104 + n, q.x, q.y, 1, ui::Rect());
            return -1;
        }
        case 2: {
            dc_->MoveTo(p);
            dc_->LineTo(q);
            squares(p, q);
            // A vertical segment has no slope to extend along.
            if (cmd->c == 0 || q.x == p.x) return -1;
            const double slope = double(q.y - p.y) / double(q.x - p.x);
            const double mx = (p.x + q.x) / 2.0, my = (p.y + q.y) / 2.0;
            // Finds where the extended line ends at column ex. If its row leaves the plot, the end
            // moves back along the line to the edge crossed: from a midpoint of (100, 100) with
            // slope 2 and a bottom of 200, column 200 would give row 300, so the end becomes (150,
            // 200).
            auto endAt = [&](int ex) {
                int ey = Trunc(my + slope * (ex - mx));
                if (ey < plotTop_ || ey > plotBottom_) {
                    const int row = ey < plotTop_ ? plotTop_ : plotBottom_;
                    // A horizontal line meets no other row, so it keeps its column and just takes
                    // the edge row.
                    if (slope != 0) ex = Trunc(mx + (row - my) / slope);
                    ey = row;
                }
                return ui::Point(ex, ey);
            };
            // Sorts the ends from left to right, so that bit 1 of c extends the left end and bit 2
            // the right one whichever way the segment was given.
            ui::Point from = p.x < q.x ? p : q, to = p.x < q.x ? q : p;
            if (cmd->c & 1) from = endAt(plotLeft_);
            if (cmd->c & 2) to = endAt(plotRight_);
            dc_->MoveTo(from);
            dc_->LineTo(to);
            return -1;
        }
        case 3: {
            if (!cmd->text || cmd->text->empty()) return -1;
            ScopedSelect font(dc_, GetFontByKind(12));
            const bool highlight = data->chartOptions & 0x1;
            const ui::COLORREF old = dc_->SetTextColor(highlight ? 0xFFFFFF : item.colour);
            const ui::Size size = dc_->GetTextExtent(*cmd->text);
            // std::clamp needs a lower bound not above the upper one. The inner max guarantees
            // that when the plot is too low for the text.
            int y = std::clamp(q.y, plotTop_ + size.cy, std::max(plotTop_ + size.cy, plotBottom_ - size.cy));
            int tx = q.x;
            // Together with the 5 pixels added when drawing, this makes the text end exactly at
            // plotRight_.
            if (q.x + size.cx > plotRight_) tx = plotRight_ - size.cx - 5;
            if (highlight)
                dc_->FillSolidRect(ui::Rect(tx + 5, y - size.cy / 2, tx + size.cx + 5,
                                            y - size.cy / 2 + size.cy),
                                   data->GetColor(89));
            DrawMarker(q.x, q.y, kMarkFilledSquare, 2, {});
            // The text anchors belong to the graphics object, so the old ones are saved and put
            // back for whatever is drawn next.
            const int h = textH_, v = textV_;
            SetTextAnchors(0, 4);
            DrawTextAt(tx + 5, y, 0, *cmd->text, 0);
            SetTextAnchors(h, v);
            dc_->SetTextColor(old);
            return -1;
        }
        case 4:
            // Builds a polyline over several calls: a nonzero a starts it, zero continues from the
            // current position. Nothing may move that position in between.
            if (cmd->a)
                dc_->MoveTo(p);
            else
                dc_->LineTo(p);
            return -1;
        case 5: {
            // 255 takes the width from size; other values are the width in pixels, so 10 gives 5
            // to each side of p.
            const int half = cmd->a == 255 ? size / 2 : cmd->a / 2;
            ui::Rect r(p.x - half, p.y, p.x + half, q.y);
            // q may lie above p, so the corners are put in order before drawing.
            r.NormalizeRect();
            if (cmd->b)
                DrawFrameRect(r.left, r.top, r.right, r.bottom);
            else
                dc_->Rectangle(r);
            return -1;
        }
        case 6: {
            ColorProperty c;
            // If the colour item is missing, the default ColorProperty is used.
            if (ColorProperty* i = data->GetColorItem(cmd->a == 1 ? kColorRise : kColorFlat)) c = *i;
            ui::Pen pen = ItemPen(c);
            ScopedSelect select(dc_, pen.GetSafeHandle());
            dc_->MoveTo(p);
            dc_->LineTo(q);
            DrawMarker(p.x, p.y, kMarkCircle, size, {});
            return -1;
        }
        case 7: {
            if (cmd->a != 1) return -1;
            ColorProperty rise;
            if (ColorProperty* i = data->GetColorItem(kColorRise)) rise = *i;
            ui::Pen penA(rise.penStyle, 2, 0x00DBDB), penB(ui::PS_DASHDOT, 0, 0x00DBDB);
            // The text stands one and a half sizes to the left: with size 10 and p.x = 100 it goes
            // to column 85, where the line to q also begins.
            const int bx = Trunc(p.x - 1.5 * size);
            if (cmd->c == 1) {
                const ui::COLORREF old = dc_->SetTextColor(data->GetColor(kColorRise));
                DrawMarker(bx, p.y, kMarkText, size, "B");
                {
                    // The inner block gives the first pen back before the second is selected, so
                    // the selections are undone in the right order.
                    ScopedSelect select(dc_, penA.GetSafeHandle());
                    dc_->MoveTo(bx, p.y);
                    dc_->LineTo(q);
                }
                ScopedSelect select(dc_, penB.GetSafeHandle());
                DrawMarker(bx, p.y - 5, kMarkFilledTriangle, 4, {});
                dc_->SetTextColor(old);
            } else if (cmd->c == 2) {
                const ui::COLORREF old = dc_->SetTextColor(data->GetColor(kColorFall));
                DrawMarker(p.x, p.y, kMarkText, size, "S");
                ScopedSelect select(dc_, penB.GetSafeHandle());
                DrawMarker(p.x, p.y - 5, kMarkFilledTriangle, 4, {});
                dc_->SetTextColor(old);
            } else {
                ScopedSelect select(dc_, penA.GetSafeHandle());
                dc_->MoveTo(p);
                dc_->LineTo(q);
            }
            return -1;
        }
        case 8: {
            const double slope = cmd->number;
            auto draw = [&](ui::Point end) {
                // A slope of 0 keeps the row passed in with the end. Otherwise the row follows the
                // slope and is held to the plot, while the column stays.
                if (slope != 0) end.y = clampRow(Trunc(slope * (end.x - p.x) + p.y));
                dc_->MoveTo(p);
                dc_->LineTo(end);
                squares(p, end);
            };
            // Mirrors q's column about p: with p at 100 and q at 160 the left end is 40. A c of 1
            // draws the left ray, 2 both, and other values the right one.
            if (cmd->c == 1 || cmd->c == 2) draw(ui::Point(2 * p.x - q.x, q.y));
            if (cmd->c != 1) draw(q);
            return -1;
        }
        case 10: {
            // The ray belongs to the line as a whole, so it is drawn for index 0 and skipped for
            // the rest.
            if (index != 0) return -1;
            const double slope = cmd->number;
            int n = 0;
            if (slope != 0) {
                // Pull the end back along the ray, at most to the anchor's own column.
                const int limit = std::max(0, q.x - p.x);
                q.y = Trunc(slope * (q.x - p.x) + p.y);
                // Rows grow downwards, so a positive slope can leave at the bottom and a negative
                // one at the top. The end moves left a pixel at a time until it is inside or the
                // limit is reached.
                while (n < limit && (slope > 0 ? q.y > plotBottom_ : q.y < plotTop_)) {
                    q.y = Trunc(slope * (q.x - n - p.x) + p.y);
                    ++n;
                }
            }
            dc_->MoveTo(p);
            dc_->LineTo(q.x - n, q.y);
            return -1;
        }
        case 11: {
            // The cells hold open, high and low in that order; the close comes in as value.
            if (cmd->count < 3 || !cmd->cells) return -1;
            const double open = cmd->cells[0].value(), high = cmd->cells[1].value(),
                         low = cmd->cells[2].value();
            // ValueToPoint takes a distance from the plot's left edge, hence the subtraction from
            // the absolute x.
            const ui::Point o = ValueToPoint(x - plotLeft_, ValueToOffset(open));
            const ui::Point c = ValueToPoint(x - plotLeft_, ValueToOffset(value));
            const ui::Point h = ValueToPoint(x - plotLeft_, ValueToOffset(high));
            const ui::Point l = ValueToPoint(x - plotLeft_, ValueToOffset(low));
            ui::Rect body(o.x - size / 2, o.y, o.x + size / 2, c.y);
            // A rising bar closes above its open, which puts the close row first; DrawCandle
            // expects top before bottom.
            body.NormalizeRect();
            auto item4 = [&](int16_t id) {
                ColorProperty* i = data->GetColorItem(id);
                return i ? *i : ColorProperty();
            };
            ui::Pen upPen = ItemPen(item4(41)), downPen = ItemPen(item4(42));
            ui::Brush upBrush(item4(43).colour), downBrush(item4(44).colour);
            // The cast is unchecked, so this kind requires the object to be a CQXLinear.
            static_cast<CQXLinear*>(this)->DrawCandle(value >= open, o.x, h.y, l.y, body,
                                                      upPen.GetSafeHandle(), upBrush.GetSafeHandle(),
                                                      downPen.GetSafeHandle(),
                                                      downBrush.GetSafeHandle());
            return -1;
        }
        default: return -1;
    }
}

// Handles the commands drawn once for the whole pane, kinds 9 and 10. It returns 1 when the line
// is dealt with or has nothing usable, and 0 when it holds no such command, which lets the caller
// go on.
int CGraphics::DrawPaneCommand(const ColorProperty& /*item*/, const BarSlot* slots,
                               const FormulaValueCell* values, int count,
                               const CLineProperty* line) {
    if (!values || count < 1 || values[0].value() == kNoValueDouble || !line || !line->cells ||
        line->count < 1)
        return 1;
    // The command is read from the line's last cell.
    FormulaCellBuffer* cmd = line->cells[line->count - 1].buffer();
    if (!cmd) return 0;
    if (cmd->kind == 10) {
        const int y0 = ValueToOffset(values[0].value());
        // Without slots the ray starts at the plot's left edge.
        const ui::Point p = ValueToPoint((slots ? slots[0].x : plotLeft_) - plotLeft_, y0);
        const ui::Point r = ValueToPoint(plotWidth_, y0);
        int endY = p.y, n = 0;
        if (cmd->number != 0) {
            const int limit = std::max(0, r.x - p.x);
            endY = Trunc(p.y + cmd->number * (r.x - p.x));
            // The limit stops the end from moving left past the starting column when the ray stays
            // outside the plot.
            while (n < limit && (endY > plotBottom_ || endY < plotTop_)) {
                endY = Trunc(p.y + cmd->number * (r.x - n - p.x));
                ++n;
            }
        }
        if (dc_) {
            dc_->MoveTo(p);
            dc_->LineTo(r.x - n, endY);
        }
        return 1;
    }
    if (cmd->kind == 9) {
        if (cmd->cells && cmd->count > 0 && cmd->number != 0 && dc_) {
            // Each cell fills one pixel row from the top down, so cells beyond the plot's height
            // are dropped.
            const int rows = std::min(cmd->count, plotHeight_);
            for (int i = 0; i < rows; ++i) {
                const int y = plotTop_ + i;
                // number is the value that reaches the full length, a third of the plot. In a plot
                // 600 wide, a cell of half that value gives a bar of 100 pixels.
                const int w = Trunc((plotWidth_ / 3) * cmd->cells[i].value() / cmd->number);
                // A nonzero a lets the bars grow leftwards from the right edge, zero rightwards
                // from the left edge.
                if (cmd->a) {
                    dc_->MoveTo(plotRight_ - w, y);
                    dc_->LineTo(plotRight_, y);
                } else {
                    dc_->MoveTo(plotLeft_ + w, y);
                    dc_->LineTo(plotLeft_, y);
                }
            }
        }
        return 1;
    }
    return 0;
}
