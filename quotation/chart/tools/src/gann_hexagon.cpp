/*
 * Draws numbers spiralling outwards on nested hexagons, with a date-driven cross on top of month
 * spokes. RecalcLayout computes the vertices, numbers, font and date angle, and the drawing
 * methods add the pan offset to them. Drawing a number also records its box, which SelectAt later
 * uses to find the number under the mouse and cycle its mark. New parameters clear the layout, so
 * the next drawing recomputes it. The maker of the Gann tools is at the end.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/run_log.h"
#include "tools/gann_tools.h"

namespace chart_tools {

GannParameterSheet* GetGannParameterSheet();

namespace {

constexpr double kPi = 3.1415926535;
constexpr int16_t kFontCells = 2010;
constexpr int16_t kColorLabels = 6;
constexpr ui::COLORREF kCurrentColour = ui::RGB(255, 0, 0);
constexpr ui::COLORREF kCrossColour = ui::RGB(30, 116, 162);
constexpr ui::COLORREF kTurnColour = ui::RGB(255, 255, 0);

double Rad(double degrees) { return degrees * kPi / 180.0; }

// Text longer than 255 bytes is cut off, still terminated.
std::string Printf(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Angles run counterclockwise from the right. Screen y grows downwards, hence the minus: 90
// degrees and length 100 give a point 100 pixels above o.
ui::Point Along(ui::Point o, double degrees, double length) {
    return ui::Point(o.x + int(std::cos(Rad(degrees)) * length),
                     o.y - int(std::sin(Rad(degrees)) * length));
}

}  // namespace

// Each call inside the box steps the mark from none to first, to second and back to none. Flag
// bits above the low four are kept.
void CDrawGannHexagon::NumberParam::ToggleMark(ui::Point p) {
    if (!box.PtInRect(p)) return;
    const int32_t low = flags & 0xF;
    const int32_t next = low == kFirstMark ? kSecondMark : low == kSecondMark ? 0 : (low | kFirstMark);
    flags = (flags & ~0xF) | next;
}

// A count of -1 keeps the numbers and a first of -1 keeps their values. An impossible count
// empties the side and returns false, though the end points have already been replaced.
bool CDrawGannHexagon::SideParam::Set(ui::Point from, ui::Point to, int current, int first,
                                      int count) {
    start = from;
    end = to;
    if (count != -1) {
        if (count < 0 || size_t(count) > numbers.max_size() / 2) {
            AppendErrorReport("VeruRivoDav", "DrawGannHexagon", __LINE__, "MEMORY MALLOC ERROR!");
            numbers.clear();
            return false;
        }
        // The same count keeps the numbers and their marks.
        if (numbers.size() != size_t(count)) numbers.assign(size_t(count), NumberParam());
    }
    if (first != -1) {
        for (size_t j = 0; j < numbers.size(); ++j) {
            NumberParam& n = numbers[j];
            n.number = first + int(j);
            // The flag is cleared as well as set, because kept entries may still carry it from an
            // earlier price.
            n.flags = n.number == current ? (n.flags | kCurrent) : (n.flags & ~kCurrent);
        }
    }
    return true;
}

CDrawGannHexagon::CDrawGannHexagon() {
    SetFixedId(kGannHexagonId, 2);
    SetHelpKey("[江恩六角]");
}

// Adds a, 2a, 3a and so on to 1. With a = 6 the counts 0, 1, 2 and 3 give 1, 7, 19 and 37, as each
// ring holds six numbers more than the one inside it.
int CDrawGannHexagon::GetRingFirstNumber(int a, int count) {
    int n = 1;
    for (int k = 1; k <= count; ++k) n += k * a;
    return n;
}

ui::Point CDrawGannHexagon::GetOrigin() const {
    return ui::Point(centre_.x + offset_.x, centre_.y + offset_.y);
}

// Formats twice: the first pass puts the number of decimals into the price field, so 2 gives %.2f,
// and the doubled percent signs leave the other fields for the second pass.
std::string CDrawGannHexagon::GetTitleText() const {
    const std::string format =
        Printf("江恩六角  起始时间:%%d   起始价格:%%.%df   变换系数:%%.3f", int(decimals));
    return Printf(format.c_str(), startDate, double(startPrice), double(step));
}

// Does its work only when the base reports 0; the base has by then marked the layout as valid.
int CDrawGannHexagon::RecalcLayout() {
    if (GannToolBase::RecalcLayout() == 1) return 1;
    // Adding 0.5 before the cast rounds a positive product to the nearest number: 12.6 gives 13.
    const int current = int(startPrice * step + 0.5);
    const ui::HFONT chartFont = GetPublicData()->GetFont(kFontCells);
    ui::LOGFONT description;
    if (!chartFont || !ui::GetObject(chartFont, &description)) description = ui::LOGFONT();
    // At normal size or smaller the cells get a fixed small font instead of the chart font's
    // description.
    if (scale_ <= 10) {
        description.lfHeight = 12;
        description.lfWidth = 4;
        description.lfPitchAndFamily = 0;
        description.lfQuality = 0;
        description.lfCharSet = 0;
        description.lfOutPrecision = 0;
        description.lfWeight = 400;
    }
    cellFont_.DeleteObject();
    cellFont_.CreateFontIndirect(description);
    const ui::Rect g = GetGridRect();
    if (g.IsRectEmpty()) return 0;
    const int W = g.right - g.left, H = g.bottom - g.top;
    centre_ = ui::Point(g.left + W / 2, g.top + H / 2);
    radius_ = std::min(W, H) / 2;
    for (int i = 0; i < kRings; ++i) {
        // Rings lie a sixteenth of the radius apart: with radius 320, the first is at 20 and the
        // second at 40.
        const double r = (i + 1) * radius_ * 0.0625;
        const int n = i + 1;
        const int first = GetRingFirstNumber(6, i);
        ui::Point vertex[6];
        for (int k = 0; k < 6; ++k) vertex[k] = Along(centre_, 60.0 * k, r);
        for (int k = 0; k < 6; ++k) {
            // Side k takes n numbers in turn. In the second ring n is 2 and first is 7, so side 0
            // holds 7 and 8, side 1 holds 9 and 10, and side 5 ends with 18.
            if (!rings_[size_t(i)].sides[size_t(k)].Set(vertex[k], vertex[(k + 1) % 6], current,
                                                        first + k * n, n)) {
                AppendErrorReport("VeruRivoDav", "DrawGannHexagon", __LINE__, "SetParam Error");
                break;
            }
        }
    }
    seasonal_ = 0;
    // Reads the date as yyyymmdd and counts 30 days to a month from 21 March: 20240321 gives 21 +
    // 90 - 111 = 0 and 20240621 gives 90. DrawFrame uses the result as degrees; -1 means no date.
    if (startDate != -1) seasonal_ = startDate % 100 + 30 * ((startDate % 10000) / 100) - 111;
    return 1;
}

void CDrawGannHexagon::DrawNumber(ui::DC* dc, NumberParam& number, ui::Point p,
                                  const ui::Rect& clip) {
    if (!clip.PtInRect(p) || number.number > kLastNumber) return;
    const std::string text = Printf("%d", number.number);
    const ui::Size size = dc->GetTextExtent(text);
    const ui::Point o = GetOrigin();
    ui::Rect box;
    // Places the text on the far side of the point as seen from the origin, and centred when level
    // with it, so that it stays off the ring's line.
    box.left = p.x > o.x ? p.x : p.x == o.x ? p.x - size.cx / 2 : p.x - size.cx;
    box.right = box.left + size.cx;
    box.top = p.y < o.y ? p.y - size.cy : p.y == o.y ? p.y - size.cy / 2 : p.y;
    box.bottom = box.top + size.cy;
    const ui::COLORREF old =
        dc->SetTextColor((number.flags & kCurrent) ? kCurrentColour : textColour_);
    ui::Rect t = box;
    dc->DrawText(text, &t, ui::DT_SINGLELINE | ui::DT_BOTTOM | ui::DT_NOCLIP);
    dc->SetTextColor(old);
    // Kept in screen coordinates with the pan included, one pixel larger on each side; SelectAt
    // and ToggleMark test against it.
    number.box = ui::Rect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    const int mark = (number.flags & kFirstMark) ? kColorRise : (number.flags & kSecondMark) ? kColorFall : 0;
    if (!mark) return;
    ui::Pen pen(ui::PS_SOLID, 1, GetPublicData()->GetColor(int16_t(mark)));
    const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
    const ui::Rect& b = number.box;
    dc->MoveTo(b.left, b.top);
    dc->LineTo(b.left, b.bottom - 1);
    dc->LineTo(b.right, b.bottom - 1);
    dc->LineTo(b.right, b.top);
    dc->LineTo(b.left, b.top);
    if (oldPen) dc->SelectObject(oldPen);
}

// Number j sits j/count of the way along the side, so the last one lands on the end vertex and the
// start vertex belongs to the side before. In the second ring 7 is halfway and 8 on the corner.
// The line uses the pen already selected.
void CDrawGannHexagon::DrawSide(ui::DC* dc, SideParam& side, const ui::Rect& clip) {
    const int count = int(side.numbers.size());
    if (count > 0) {
        const double dx = double(side.end.x - side.start.x) / count;
        const double dy = double(side.end.y - side.start.y) / count;
        for (int j = 1; j <= count; ++j) {
            const ui::Point p(int(j * dx + side.start.x + offset_.x),
                              int(j * dy + side.start.y + offset_.y));
            DrawNumber(dc, side.numbers[size_t(j - 1)], p, clip);
        }
    }
    dc->MoveTo(side.end.x + offset_.x, side.end.y + offset_.y);
    dc->LineTo(side.start.x + offset_.x, side.start.y + offset_.y);
}

void CDrawGannHexagon::DrawFrame(ui::DC* dc) {
    const ui::Point O = GetOrigin();
    const double cos30 = std::cos(Rad(30));
    const double S = radius_ * cos30;
    const ui::COLORREF oldText = dc->SetTextColor(GetPublicData()->GetColor(kColorLabels));
    {
        ui::Pen pen(ui::PS_SOLID, 1, lineColour_);
        const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
        for (int q = 0; q < 12; ++q) {
            // Even spokes point at corners and reach the full radius; odd ones point at the middle
            // of a side, which is nearer by cos 30.
            const double length = q % 2 == 0 ? radius_ : int(cos30 * radius_);
            const ui::Point E = Along(O, 30.0 * q, length);
            dc->MoveTo(O);
            dc->LineTo(E);
            int month = (q + 3) % 12;
            // Month 12 comes out of the remainder as 0, at q = 9. Spoke 0 is month 3, which agrees
            // with seasonal_ being 0 on 21 March.
            if (month == 0) month = 12;
            const std::string label = Printf("21/%d", month);
            const ui::Size size = dc->GetTextExtent(label);
            ui::Rect box;
            box.left = E.x < O.x ? E.x - size.cx : E.x == O.x ? E.x - size.cx / 2 : E.x;
            box.top = E.y < O.y ? E.y - size.cy : E.y == O.y ? E.y - size.cy / 2 : E.y;
            box.right = box.left + size.cx;
            box.bottom = box.top + size.cy;
            dc->DrawText(label, &box, ui::DT_SINGLELINE | ui::DT_BOTTOM | ui::DT_NOCLIP);
        }
        if (oldPen) dc->SelectObject(oldPen);
    }
    const int sigma = seasonal_;
    // The remainder keeps the sign of seasonal_, which is negative early in the year: 1 January
    // gives -80, and here -20.
    const int l = sigma % 60;
    const int o = std::abs(l) >= 15 && std::abs(l) <= 45 ? 1 : 0;
    int lp = 0;
    if (l < 0)
        lp = std::abs(l + 30);
    else if (l > 30)
        lp = l - 30;
    else if (l > 0)
        lp = 30 - l;
    const int A = int(S / std::cos(Rad(30 - lp)));
    const int B = int(S / std::cos(Rad(lp)));
    {
        ui::Pen pen(ui::PS_SOLID, 2, kCrossColour);
        const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
        for (int q = 0; q < 4; ++q) {
            // Four arms a quarter turn apart, starting at the date's angle: 21 June gives 90, 180,
            // 270 and 360 degrees.
            const int angle = int(90.0 * q + sigma);
            const bool even = q % 2 == 0;
            const int length = o == 1 ? (even ? B : A) : (even ? A : B);
            dc->MoveTo(O);
            dc->LineTo(Along(O, angle, length));
        }
        if (oldPen) dc->SelectObject(oldPen);
    }
    {
        ui::Pen pen(ui::PS_SOLID, 2, kTurnColour);
        const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
        for (int w = 1; w <= 2; ++w) {
            // Two more arms, 120 and 240 degrees past the date's angle.
            const int m = int(120.0 * w + sigma);
            const int rest = ((m % 60) + 60) % 60;
            const int length = rest >= 15 && rest <= 45 ? B : A;
            dc->MoveTo(O);
            dc->LineTo(Along(O, m, length));
        }
        if (oldPen) dc->SelectObject(oldPen);
    }
    dc->SetTextColor(oldText);
}

void CDrawGannHexagon::Draw(ui::DC* dc, const ui::Rect& rect) {
    // Has to come first: it sets the layout and may recreate cellFont_, which is selected into the
    // device context below.
    GannToolBase::Draw(dc, rect);
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    ui::Pen pen(ui::PS_SOLID, 1, lineColour_);
    const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
    const ui::HGDIOBJ oldFont = cellFont_.GetSafeHandle() ? dc->SelectObject(cellFont_.handle()) : 0;
    FillBackground(dc);
    DrawFrame(dc);
    if (!rect.IsRectEmpty())
        for (RingParam& ring : rings_)
            for (SideParam& side : ring.sides) DrawSide(dc, side, rect);
    // Drawn last, so that a panned figure cannot cover the title strip.
    DrawTitle(dc);
    if (oldFont) dc->SelectObject(oldFont);
    if (oldPen) dc->SelectObject(oldPen);
    dc->SetBkMode(oldBk);
}

// Searches from the innermost ring outwards and stops at the first box containing the point, so
// where boxes overlap the smaller number wins.
int CDrawGannHexagon::SelectAt(int, int x, int y) {
    const ui::Point p(x, y);
    for (RingParam& ring : rings_)
        for (SideParam& side : ring.sides)
            for (NumberParam& n : side.numbers)
                if (n.box.PtInRect(p)) {
                    n.ToggleMark(p);
                    Repaint();
                    return 1;
                }
    return 0;
}

int CDrawGannHexagon::ApplyParams(const GannHexagonParams& p) {
    // Compares as float, the type of the members; a double such as 0.1 would differ from its
    // stored float and look changed each time.
    const bool changed = float(p.startPrice) != startPrice || float(p.step) != step ||
                         p.startDate != startDate;
    startPrice = float(p.startPrice);
    step = float(p.step);
    startDate = p.startDate;
    if (!changed) return 0;
    // The base notices a new price by itself, but not a new step or date.
    layoutValid_ = 0;
    Repaint();
    return 1;
}

int CDrawGannHexagon::EditParameters() {
    GannParameterSheet* sheet = GetGannParameterSheet();
    if (!GetOwnView() || !sheet) return 0;
    GannHexagonParams p{startPrice, step, startDate};
    if (!sheet->EditHexagon(&p)) return 0;
    return ApplyParams(p);
}

namespace {

class GannTools : public GannToolMaker {
  public:
    // Any kind other than Square gives the hexagon. The region argument is not used.
    std::unique_ptr<CDrawGannBase> MakeTool(GannToolKind kind, CCutBase*) override {
        if (kind == GannToolKind::Square) return std::make_unique<CDrawGannSquare>();
        return std::make_unique<CDrawGannHexagon>();
    }
};

}  // namespace

GannToolMaker& GetGannTools() {
    static GannTools tools;
    return tools;
}

}  // namespace chart_tools
