// Title lines above a figure's plot and the labels of the visible range's extremes.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/graphics.h"
#include "figures/linear_scale.h"
#include "figures/minute_figure.h"
#include "formula/expression.h"
#include "formula/value.h"

namespace {

// "%f" of a value with its trailing zeros and point removed.
std::string TrimmedNumber(double v) { return CGraphics::FormatTrimmed(6, v); }

// The parameters of a formula: name and current value.
std::vector<std::pair<std::string, double>> FormulaParameters(CExpression* formula) {
    std::vector<std::pair<std::string, double>> params;
    // A null formula or a missing table gives an empty list, so the result of FindExpValue can be
    // passed straight in and labels then keep their names unchanged.
    if (!formula) return params;
    CMapVariabile* table = formula->GetParamTable();
    if (!table) return params;
    table->ForEach([&](const std::string& key, CValue* value) {
        if (value) params.emplace_back(key, value->GetValue(nullptr));
    });
    return params;
}

}  // namespace

// Lays the items out from left to right, with x as the running position, and returns the x after
// the last one. A value of 0 means the item has text only. The loop is left by break and not by
// return, because the old text colour and anchors are put back below it.
int CGraphics::DrawTitleItemArray(const std::vector<FigureTitleItem>& items) {
    if (!dc_) return 0;
    ScopedSelect font(dc_, GetFontByKind(11));
    const ui::Rect r = GetTitleRect();
    const int y = (plotTop_ + inner_.top) / 2 + 1;
    int x = plotLeft_ + 1;
    const int h = textH_, v = textV_;
    SetTextAnchors(0, 4);
    const ui::COLORREF oldColour = dc_->GetTextColor();
    for (const FigureTitleItem& item : items) {
        if (!item.text) continue;
        dc_->SetTextColor(item.colour);
        const ui::Size size = dc_->GetTextExtent(item.text);
        // The first text without 20 pixels to spare ends the whole line, so a shorter item after
        // it is not drawn either. With r.right 300, x 200 and a width of 90, the sum is 310 and
        // the loop stops.
        if (r.right < x + size.cx + 20) break;
        if (item.flags & 2)
            dc_->FillSolidRect(ui::Rect(x + inner_.left, inner_.top, x + inner_.left + size.cx + 4,
                                        inner_.top + size.cy),
                               GetPublicData()->GetColor(89));
        DrawTextAt(x, y, 0, item.text, 0);
        x += size.cx + 4;
        if (item.value != 0) {
            const std::string text = FormatNumber(item.decimals, item.value);
            const int w = dc_->GetTextExtent(text).cx;
            if (item.flags & 1) {
                ui::Brush brush(item.colour);
                ui::Pen pen(ui::PS_SOLID, 1, item.colour);
                ScopedSelect b(dc_, brush.GetSafeHandle());
                ScopedSelect p(dc_, pen.GetSafeHandle());
                DrawMarker(x + 4, y, text[0] == '-' ? kMarkFilledDownTriangle : kMarkFilledTriangle,
                           6, {});
                x += 12;
            }
            // The marker has already moved x by 12, so it counts against the room. A value that
            // does not fit leaves its text and marker standing.
            if (r.right < x + w + 20) break;
            DrawTextAt(x, y, 0, text, 0);
            x += w + 4;
        }
    }
    dc_->SetTextColor(oldColour);
    SetTextAnchors(h, v);
    return x;
}

// Name, parameters and then a label and value per line all advance the same x, which is returned
// at the end. A result of 0 means there was no context, no indicator, or neither lines nor a name.
int CGraphics::DrawIndicatorTitle(const TitleRequest& req) {
    if (!dc_ || !req.indicator) return 0;
    const IndicatorLineInfo& info = *req.indicator;
    const bool noLines = !req.lines || req.lines->empty();
    if (noLines && info.name.empty()) return 0;
    CPublicData* data = GetPublicData();
    ScopedSelect font(dc_, GetFontByKind(11));
    const int hAnchor = textH_, vAnchor = textV_;
    SetTextAnchors(0, 4);
    const ui::COLORREF oldColour = dc_->GetTextColor();
    const int y = (plotTop_ + inner_.top) / 2;
    int x = plotLeft_ + 1 + req.xOffset;
    bool continued = false;
    if (req.figure) {
        // Continues where the found object's title ends. That end is an absolute position and x
        // already contains plotLeft_, so it is subtracted: with plotLeft_ 50, xOffset 0 and an end
        // of 180, x becomes 51 + 130 = 181.
        if (CQXMinuteFigure* before = FindNextVisibleObject(req.figure, false)) {
            x += before->GetTitleEndX() - plotLeft_;
            continued = true;
        }
    }
    ui::Rect r = GetTitleRect();
    // Taken before x moves on, because r is handed to SetExtraRect at the end as the extent of
    // this title alone.
    r.left = x - 1;
    dc_->SetTextColor(info.colour.colour);
    x += 1;
    bool iconDrawn = false;
    auto icon = [&] {
        // Only a title that continues another gets an icon, and iconDrawn keeps it to one although
        // both blocks below call this. Because both call it, a hidden name still leaves the icon
        // in front of the parameters.
        if (!continued || iconDrawn || !data->imageList) return;
        int n = 12;
        if (req.figure && req.figure->TestStyle(0x40000))
            n = 6;
        else if (req.iconFlags == 2)
            n = 22;
        else if (req.iconFlags == 4)
            n = 24;
        else if (req.iconFlags == 8)
            n = 21;
        DrawIconItem(*data, data->imageList.get(), dc_, n, x, inner_.top, 1, ui::Rect());
        x += 16;
        iconDrawn = true;
    };
    if (!(info.flags & 0x100)) {
        icon();
        const std::string& name = (info.flags & kCaptionHasDescription) ? info.description : info.name;
        const int w = dc_->GetTextExtent(name).cx;
        // A name that does not fit is skipped without moving x, and the parameters and lines are
        // still tried.
        if (r.right >= w + x + 10) {
            DrawTextAt(x, y, 0, name, 0);
            x += w;
        }
    }
    if (!(info.flags & 0x200)) {
        icon();
        if (!info.paramText.empty()) {
            const int w = dc_->GetTextExtent(info.paramText).cx;
            if (r.right >= w + x + 10) {
                DrawTextAt(x, y, 0, info.paramText, 0);
                x += w + 4;
            }
        }
    }
    // The low four bits of the flags select the formula type, and 0 there falls back to type 1.
    const auto params =
        FormulaParameters(data->FindExpValue(info.name, info.flags & 0xF ? info.flags & 0xF : 1));
    bool stopped = false;
    if (req.lines) {
        const size_t count = req.lines->size();
        for (size_t li = 0; li < count && !stopped; ++li) {
            const CLineProperty& line = *(*req.lines)[li];
            if (!(line.style & kLineDrawn) || (line.style & 0x20000)) continue;
            dc_->SetTextColor(line.colour.colour);
            if (!line.name.empty()) {
                std::string label = line.name;
                for (const auto& [param, value] : params) {
                    // A label ending in a parameter's name shows the value instead: line MAN1 with
                    // N1 at 5 becomes "MA5:". Case is ignored, and the first match in table order
                    // ends the search, so one suffix at most is replaced.
                    if (label.size() >= param.size() &&
                        base::EqualsNoCase(std::string_view(label).substr(label.size() - param.size()), param)) {
                        label = label.substr(0, label.size() - param.size()) + TrimmedNumber(value);
                        break;
                    }
                }
                label += ":";
                const int w = dc_->GetTextExtent(label).cx;
                if (r.right < x + w + 10) break;
                DrawTextAt(x, y, 0, label, 0);
                x += w;
            }
            // A line without cells, or a recordIndex outside them, keeps its label but shows no
            // value; so does a cell holding kNoValueDouble.
            if (line.cells && req.recordIndex >= 0 && req.recordIndex < line.count) {
                const double value = line.cells[req.recordIndex].value();
                if (value != kNoValueDouble) {
                    const std::string text = FormatNumber(req.decimals, value);
                    if (req.valueMarks & 1) {
                        if (r.right < x + 4) break;
                        ui::Pen pen = ItemPen(line.colour);
                        ui::Brush brush(line.colour.colour);
                        ScopedSelect p(dc_, pen.GetSafeHandle());
                        ScopedSelect b(dc_, brush.GetSafeHandle());
                        DrawMarker(x + 4, y, text[0] == '-' ? kMarkFilledDownTriangle : kMarkFilledTriangle,
                                   6, {});
                        x += 12;
                    }
                    const int w = dc_->GetTextExtent(text).cx;
                    if (r.right < x + w + 16) {
                        stopped = true;
                        break;
                    }
                    DrawTextAt(x, y, 0, text, 0);
                    x += w;
                }
            }
            if (li + 1 < count) x += 8;
        }
    }
    if ((req.frameFlags & 0x800) && data->imageList) {
        ColorProperty* frame = data->GetColorItem(21);
        const ui::COLORREF c = frame ? frame->colour : 0;
        if (data->chartOptions & 0x100000)
            dc_->Draw3dRect(ui::Rect(plotRight_ + 1, inner_.top, inner_.right + 2, plotBottom_), c, c);
        else
            dc_->Draw3dRect(ui::Rect(plotLeft_ - 1, inner_.top, inner_.left + 1, plotBottom_), c, c);
    }
    if (!noLines && req.figure && req.figure->GetId() != 0x20000)
        SetExtraRect(r.left, r.top, x, r.bottom, req.figure, 1);
    dc_->SetTextColor(oldColour);
    SetTextAnchors(hAnchor, vAnchor);
    return x;
}

void CGraphics::DrawHighLowMarks(int x, int lowY, int highY, const HighLowMark* high,
                                 const HighLowMark* low) {
    if (!dc_ || (owner_ && owner_->TestStyle(0x40000))) return;
    CPublicData* data = GetPublicData();
    ScopedSelect font(dc_, GetFontByKind(12));
    const int hAnchor = textH_, vAnchor = textV_;
    SetTextAnchors(0, 4);
    const bool highlight = data->chartOptions & 0x1;
    const ui::COLORREF inverse = InverseBackgroundColour();
    const ui::COLORREF old = dc_->SetTextColor(highlight ? 0xFFFFFF : inverse);
    ColorProperty bg;
    if (ColorProperty* b = data->GetColorItem(kColorBackground)) bg = *b;
    ui::Pen pen(bg.penStyle, bg.penWidth, inverse);
    ScopedSelect selectPen(dc_, pen.GetSafeHandle());
    const ui::Rect s = GetScaleRect();
    int l = x;
    auto mark = [&](const HighLowMark* m, int ym, bool second) {
        const double shown = unit_ != 0 ? m->value / unit_ : m->value;
        const std::string text = FormatNumber(decimals_, shown);
        const ui::Size size = dc_->GetTextExtent(text);
        int ty = ym;
        // Keeps the label's centre half a text height inside the scale while the marker stays at
        // ym. With s.top 10 and a text height of 12, a point at 15 gets its label at 16, and the
        // connecting line slopes to it.
        if (ym < s.top + size.cy) ty = std::max(ty, s.top + size.cy / 2);
        if (ty > s.bottom - size.cy) ty = std::min(ty, s.bottom - size.cy / 2);
        if (!second) {
            // l outlives the call: the first label sets it from x, and the second can only move it
            // further left. With s.right 300 and widths 40 and 50, x 280 gives 255 for the first
            // and 245 for the second.
            l = x > s.right - size.cx ? s.right - size.cx - 5 : x;
        } else if (s.right - size.cx - 5 < l) {
            l = s.right - size.cx - 5;
        }
        dc_->MoveTo(x, ym);
        dc_->LineTo(l + 5, ty);
        DrawMarker(x, ym, kMarkPlus, 2, {});
        int tx = l + 5;
        // A label that would reach the right edge goes to the left of the line's end. With l 255,
        // width 40 and s.right 300, tx drops from 260 to 220.
        if (tx + size.cx >= s.right) tx -= size.cx;
        if (highlight)
            dc_->FillSolidRect(ui::Rect(tx, ty - size.cy / 2, tx + size.cx, ty - size.cy / 2 + size.cy),
                               data->GetColor(89));
        DrawTextAt(tx, ty, 0, text, 0);
    };
    if (high) mark(high, highY, false);
    // Without a high mark the low one counts as the first and has to set l itself.
    if (low) mark(low, lowY, high != nullptr);
    dc_->SetTextColor(old);
    SetTextAnchors(hAnchor, vAnchor);
}
