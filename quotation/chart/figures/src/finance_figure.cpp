// The finance bar figure: columns of reporting dates with three-dimensional bars.
#include "figures/finance_figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/graphics.h"
#include "ui/window.h"

namespace {

// Shows one column per reporting date, each with a value, a shaded bar with top and side faces,
// and a date. Rows become items, and the unit for the texts is chosen from the smallest non-zero
// value, so the unit descriptor and the rows have to be set before the title, which takes the unit
// into its text. Draw fixes the title height first, and the column rectangles used for painting,
// hit tests and tips all depend on it. Bars share one scale, taken from the largest magnitude of
// all items.
constexpr ui::COLORREF kNoColour = 0xFF000000;

// Takes each channel to 80 percent, rounded down: 200 becomes 160 and 255 becomes 204. The top
// byte is dropped.
ui::COLORREF Shade(ui::COLORREF c) {
    auto part = [&](int shift) { return ((c >> shift) & 0xFF) * 8 / 10; };
    return ui::COLORREF(part(0) | (part(8) << 8) | (part(16) << 16));
}

ui::COLORREF Inverted(ui::COLORREF c) { return c ^ 0x00FFFFFF; }

}  // namespace

CQXGraphicFinanceFigure::CQXGraphicFinanceFigure(ui::HWND window)
    : valueFont_(CPublicData::MakeFont("FixedSys", 12, 0)),
      titleFont_(CPublicData::MakeFont("FixedSys", 12, 0)),
      window_(window) {}

CQXGraphicFinanceFigure::~CQXGraphicFinanceFigure() = default;

// Storing writes the count and one zero word per item. Loading has to read just as many words to
// leave the archive at the next object, and ends with no items.
void CQXGraphicFinanceFigure::Serialize(base::Archive& ar) {
    CQXDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(uint32_t(items_.size()));
        for (size_t i = 0; i < items_.size(); ++i) ar << int32_t(0);
        return;
    }
    // The words carry nothing: the view fills a loaded figure with its rows.
    const uint32_t count = ar.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t word = 0;
        ar >> word;
    }
    items_.clear();
}

int CQXGraphicFinanceFigure::MoveRect(const ui::Rect& rect, CQXView* view) {
    if (!CQXDrawObj::MoveRect(rect, view)) return 0;
    // Drawing and hit tests work from this copy, so it changes only when the base class accepts
    // the move.
    rectCopy_ = rect;
    return 1;
}

void CQXGraphicFinanceFigure::SetUnitDescriptor(const FinanceUnitDescriptor* d) {
    if (!d) return;
    unitKind_ = d->unit;
    baseUnit_ = d->unit;
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly. unitName_ stays as given for the tips, while unitText_ may be replaced by
    // ChooseDisplayUnit.
    unitName_ = std::string(d->name, strnlen(d->name, sizeof d->name));
    unitText_ = unitName_;
}

// A row is a 4-byte date followed by 4-byte floats; column_ = 2 reads the float at byte 12. A null
// row ends the list, and the rows after it are not read. The items are new objects, so colours set
// earlier with SetItemColors have to be applied again.
void CQXGraphicFinanceFigure::SetItems(const std::vector<const void*>& rows) {
    DeleteContents();
    for (const void* row : rows) {
        if (!row) break;
        auto item = std::make_unique<GFFITEMEX>();
        std::memcpy(&item->date, row, 4);
        float value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(row) + 4 * (column_ + 1), 4);
        item->value = value;
        items_.push_back(std::move(item));
    }
    if (window_) ui::InvalidateRect(window_, nullptr, true);
}

// Appends the display unit, so the rows and the unit descriptor have to be in place first. Without
// items the unit name is appended as it stands.
void CQXGraphicFinanceFigure::SetTitle(std::string_view text) {
    title_ = text;
    if (title_.empty()) return;
    int divisor = 1;
    ChooseDisplayUnit(&divisor);
    if (!unitText_.empty()) title_ += "(" + unitText_ + ")";
}

// Index -1 addresses all items, any other index out of range returns 0. A face of -1 takes the
// bar's colour; the 64-bit type keeps that mark apart from every 32-bit colour value.
int CQXGraphicFinanceFigure::SetItemColors(int index, ui::COLORREF bar, int64_t face1, int64_t face2,
                                           bool redraw) {
    auto apply = [&](GFFITEMEX& item) {
        item.barColour = bar;
        item.faceColours[0] = face1 == -1 ? bar : ui::COLORREF(face1);
        item.faceColours[1] = face2 == -1 ? bar : ui::COLORREF(face2);
    };
    if (index == -1) {
        for (auto& item : items_) apply(*item);
    } else {
        if (index < 0 || size_t(index) >= items_.size()) return 0;
        apply(*items_[size_t(index)]);
    }
    if (redraw && window_) ui::InvalidateRect(window_, nullptr, true);
    return 1;
}

// The smallest non-zero magnitude decides, so that a larger unit is taken only if the smallest
// value suits it as well. With unitKind_ 1000 and a smallest value of 250000, the divisor is
// 100000, the unit 亿元, and that value reads 2.50. Without items the result is 0 and *divisor is
// untouched, which is why callers preset it to 1.
int CQXGraphicFinanceFigure::ChooseDisplayUnit(int* divisor) {
    if (items_.empty() || !divisor) return 0;
    double m = 0;
    for (const auto& item : items_) {
        const double a = std::fabs(item->value);
        if (a != 0 && (m == 0 || a < m)) m = a;
    }
    if (m == 0) m = std::fabs(items_[0]->value);
    if (base::EqualsNoCase(unitText_, "%")) {
        *divisor = unitKind_;
    } else if (unitKind_ == 1000) {
        if (m > 100000) {
            *divisor = 100000;
            unitText_ = "亿元";
        } else {
            *divisor = 1000;
            if (m > 1000) unitText_ = "百万元";
        }
    } else if (unitKind_ == 10000) {
        if (m > 10000) {
            *divisor = 10000;
            unitText_ = "亿股";
        } else if (m > 100) {
            *divisor = 100;
            unitText_ = "百万股";
        } else {
            *divisor = 10000;
        }
    }
    // unitKind_ may have been copied in above, and ValueText divides by the result, so it is kept
    // at 1 or more.
    if (*divisor < 1) *divisor = 1;
    return 1;
}

// decimals is only a switch: any non-zero value gives two places, or five when the scaled
// magnitude is below 1, so 0.5 reads "0.50000". Zero cuts the fraction off, so 2.5 reads "2". The
// sign is put back last because the scaling works on the magnitude.
std::string CQXGraphicFinanceFigure::ValueText(double v, int decimals, int divisor) {
    if (v == 0) return "__";
    double c = std::fabs(v);
    std::string text;
    if (decimals != 0) {
        c /= divisor ? divisor : 1;
        text = c < 1 ? base::Format("%.5f", c) : base::Format("%4.2f", c);
    } else {
        text = base::Format("%d", int(c / (divisor ? divisor : 1)));
    }
    return v < 0 ? "-" + text : text;
}

// The last four digits are month and day: 20231231 gives 1231, above 700, and shows 2023, while
// 20230630 is shown in full.
std::string CQXGraphicFinanceFigure::DateText(int date) {
    return base::Format("%d", date % 10000 > 700 ? date / 10000 : date);
}

ui::Rect CQXGraphicFinanceFigure::ColumnRect(int i) const {
    ui::Rect r = rectCopy_;
    r.NormalizeRect();
    if (items_.empty()) return r;
    // The division drops the remainder: 103 pixels for 5 items give columns of 20 and leave 3
    // pixels at the right that belong to no column.
    const int w = r.Width() / int(items_.size());
    return ui::Rect(r.left + i * w, r.top + titleHeight_, r.left + (i + 1) * w, r.bottom);
}

// Returns -2 outside the figure and -1 inside it but off the columns, which means the title band
// or the leftover pixels at the right. The band is the one measured by the last Draw.
int CQXGraphicFinanceFigure::HitTestItem(ui::Point p) const {
    ui::Rect r = rectCopy_;
    r.NormalizeRect();
    if (!r.PtInRect(p)) return -2;
    for (int i = 0; i < int(items_.size()); ++i)
        if (ColumnRect(i).PtInRect(p)) return i;
    return -1;
}

int CQXGraphicFinanceFigure::GetItemTipText(std::string* out, ui::Point p) const {
    if (!out) return 0;
    out->clear();
    const int i = HitTestItem(p);
    if (i == -2) return 0;
    if (i == -1) {
        *out = title_;
        return 1;
    }
    // Cuts the title at its first parenthesis, because the tip prints the unscaled value with the
    // original unit name and the display unit would contradict it.
    const size_t paren = title_.find('(');
    *out = paren == std::string::npos || paren == 0 ? title_ : title_.substr(0, paren);
    *out += base::Format("  日期：%8d", items_[size_t(i)]->date);
    *out += base::Format("  数据：%f (%4s)", items_[size_t(i)]->value, unitName_.c_str());
    return 1;
}

// On entry b is the room for the tallest bar. On return its top is the upper edge of what was
// drawn, and DrawItem puts the value text there.
void CQXGraphicFinanceFigure::DrawBar(ui::DC* dc, int i, ui::Rect* b) {
    const GFFITEMEX& item = *items_[size_t(i)];
    const int ox = item.faceOffsetX ? item.faceOffsetX : b->Width() / 8;
    const int oy = item.faceOffsetY ? item.faceOffsetY : ox;
    // Nothing is painted for zero; the one-pixel height just places the value text near the
    // bottom.
    if (item.value == 0) {
        b->top = b->bottom - 1;
        return;
    }
    double mx = 0, mn = 0;
    bool first = true;
    for (const auto& it : items_) {
        const double a = std::fabs(it->value);
        mx = first ? a : std::max(mx, a);
        mn = first ? a : std::min(mn, a);
        first = false;
    }
    if (mn > mx) return;
    // The magnitudes are never negative, so this is 0 and bar heights are proportional to the
    // value: 50 against a maximum of 200 in 120 pixels gives 30. Negative values also rise from
    // the bottom and differ only in colour.
    const double base = std::min(mn, 0.0);
    // Guards the division below when all values are zero.
    if (mx - base <= 0) return;
    const int h = std::max(1, int((std::fabs(item.value) - base) * b->Height() / (mx - base)));
    if (h > b->Height()) return;
    b->top = b->bottom - h;
    const bool negative = item.value < 0;
    const ui::COLORREF front = negative ? 0xFFFFFF : item.barColour;
    const ui::COLORREF edge = negative ? 0xD4D4D4 : kNoColour;
    const int width = b->Width() / 3;
    // Centres the front face together with the side face. A column of 90 pixels has a front of 30
    // and an offset of 11, so the bar starts 20 left of the middle.
    const int left = (b->left + b->right) / 2 - (width + ox) / 2;
    const ui::Rect face(left, b->top, left + width, b->bottom);
    FillGradientBands(dc, face, negative ? Shade(front) : front, negative ? front : Shade(front), true);
    ui::Brush top(Shade(item.faceColours[0])), side(Shade(item.faceColours[1]));
    ui::Pen pen(edge == kNoColour ? ui::PS_NULL : ui::PS_SOLID, 1, edge == kNoColour ? 0 : edge);
    ScopedSelect selectPen(dc, pen.GetSafeHandle());
    {
        ScopedSelect brush(dc, top.GetSafeHandle());
        const ui::Point pts[] = {{face.left, face.top}, {face.left + ox, face.top - oy},
                                 {face.right + ox, face.top - oy}, {face.right, face.top}};
        dc->Polygon(pts, 4);
    }
    {
        ScopedSelect brush(dc, side.GetSafeHandle());
        const ui::Point pts[] = {{face.right, face.top}, {face.right + ox, face.top - oy},
                                 {face.right + ox, face.bottom - oy}, {face.right, face.bottom}};
        dc->Polygon(pts, 4);
    }
    // Adds the height of the slanted top face, so the value text doesn't cover it.
    b->top -= oy;
}

void CQXGraphicFinanceFigure::DrawItem(ui::DC* dc, int i) {
    if (i < 0 || size_t(i) >= items_.size()) return;
    const GFFITEMEX& item = *items_[size_t(i)];
    const ui::Rect c = ColumnRect(i);
    // The last column gets no dotted separator, since the figure's frame closes it.
    if (size_t(i) + 1 < items_.size()) {
        ui::Pen dotted(ui::PS_DOT, 1, frame_);
        ScopedSelect select(dc, dotted.GetSafeHandle());
        dc->MoveTo(c.right, c.top);
        dc->LineTo(c.right, c.bottom);
    }
    int divisor = 1;
    ChooseDisplayUnit(&divisor);
    const std::string date = DateText(item.date);
    const std::string value = ValueText(item.value, decimals_, divisor);
    ScopedSelect font(dc, valueFont_ ? valueFont_->handle() : 0);
    ui::Size ds = dc->GetTextExtent(date), vs = dc->GetTextExtent(value);
    ds.cx += 3;
    ds.cy += 3;
    vs.cx += 3;
    vs.cy += 3;
    const ui::Rect dateRect(c.left, c.bottom - ds.cy, c.right, c.bottom);
    ui::Rect valueRect(c.left, c.top, c.right, c.top + vs.cy);
    ui::Rect bar(c.left, valueRect.bottom, c.right, dateRect.top - 1);
    // Room for the top face too (an offset of 0 stands for the x offset, which 0 makes a width
    // / 8), so that the value of the largest bar still fits above it.
    const int ox0 = items_[0]->faceOffsetX ? items_[0]->faceOffsetX : bar.Width() / 8;
    const int d = items_[0]->faceOffsetY ? items_[0]->faceOffsetY : ox0;
    // With a column of 0..200, texts 15 high and d = 10, g is 160 and the bar area is 25..184. The
    // tallest bar then returns a top of 25 - 10 = 15, and its value fits exactly into 0..15. If g
    // is negative, the bar area just starts below the value row.
    const int g = c.Height() - ds.cy - vs.cy - d;
    if (g >= 0) bar.top = bar.bottom - g + 1;
    if (dateRect.top >= c.top) {
        const ui::COLORREF old = dc->SetTextColor(i % 2 ? Inverted(item.dateColour) : item.dateColour);
        ui::Rect r = dateRect;
        dc->DrawText(date, &r, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_VCENTER);
        dc->SetTextColor(old);
    }
    // A column too low for its texts gets no bar and no value. The date has its own test above and
    // may still be drawn.
    if (bar.top >= valueRect.top && bar.bottom <= dateRect.top) {
        DrawBar(dc, i, &bar);
        // DrawBar has changed bar.top by now; the shift puts the bottom of the text on it.
        valueRect.OffsetRect(0, bar.top - valueRect.bottom);
        if (valueRect.top >= c.top) {
            const ui::COLORREF old = dc->SetTextColor(item.value < 0 ? 0xFFFFFF : item.valueColour);
            dc->DrawText(value, &valueRect, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_VCENTER);
            dc->SetTextColor(old);
        }
    }
}

void CQXGraphicFinanceFigure::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc) return;
    ui::Rect r = rectCopy_;
    r.NormalizeRect();
    if (r.Width() < 1 || r.Height() < 1) return;
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldText = dc->GetTextColor();
    if (background_ != kNoColour) dc->FillSolidRect(r, background_);
    dc->Draw3dRect(r, frame_, frame_);
    // Reset on each draw, so that the columns take back the room when the title is missing or too
    // tall. It must be final before the DrawItem loop, as ColumnRect reads it.
    titleHeight_ = 0;
    if (owner_ && data_ && !title_.empty()) {
        ScopedSelect font(dc, titleFont_ ? titleFont_->handle() : 0);
        const ui::Size ts = dc->GetTextExtent(title_);
        const int h = ts.cy + 3 + 8;
        if (h <= r.Height()) {
            titleHeight_ = h;
            const ui::Rect bar(r.left + 1, r.top, r.right, r.top + h);
            if (titleBackground_ != background_) dc->FillSolidRect(bar, titleBackground_);
            // A title wider than the figure is left out, but its band stays reserved.
            if (ts.cx <= r.Width()) {
                const ui::COLORREF old = dc->SetTextColor(titleColour_);
                ui::Rect t = bar;
                dc->DrawText(title_, &t, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_VCENTER);
                dc->SetTextColor(old);
            }
        }
    }
    for (int i = 0; i < int(items_.size()); ++i) DrawItem(dc, i);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}
