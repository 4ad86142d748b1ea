// The star field figure.
#include "figures/star_field.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "figures/linear_scale.h"

namespace {

// Plots stars as points on two value axes and finds the stars under the pointer. RecalAxisScalePos
// prepares the value ranges and the grid, and Draw and the hit tests then work from those stored
// ranges, so it has to run before them and again when the stars change. PointToStarValue and
// StarValueToPoint convert between pixels and values inside InnerRect, and FindStarsNear searches
// in values. Double clicks and tips both go through that search, one taking the nearest star and
// the other listing the stars found.
constexpr double kChangeLimit = 11.1;
// The picture of a star in the chart pictures' strip: the disc.
constexpr int kStarIcon = 2;

// An item that is not found yields a default ColorProperty, so callers need no null test.
ColorProperty ItemOf(int16_t id) {
    ColorProperty* item = GetPublicData()->GetColorItem(id);
    return item ? *item : ColorProperty();
}

// Draw labels the axes of these columns without decimals.
bool WholeNumbers(int16_t column) {
    return column == 10051 || column == 10052 || column == 10072 || column == 11151;
}

}  // namespace

CDrawTStarField::CDrawTStarField(const ui::Rect& rect, const ui::Rect& margins)
    : CDrawTechKLine(rect, margins, 2, 2) {
    // These two are the numbers of divisions along x and y: RecalAxisScalePos sizes the grid
    // arrays from them and passes them on as tick counts.
    visibleCount_ = 4;
    divisionCount_ = 10;
    SetDataCount(0);
    SetDivision(10, 0);
}

// Goes straight to CQXMinuteFigure, so a MoveRect of CDrawTechKLine would not run for this figure.
int CDrawTStarField::MoveRect(const ui::Rect& rect, CQXView* view) {
    return CQXMinuteFigure::MoveRect(rect, view);
}

// Takes the half-open run [a, b) of stars; a negative or reversed pair means all of them. The
// extremes start from stars[a], so the loop begins one further on.
void CDrawTStarField::RecalcRanges(int a, int b) {
    if (!stars_) return;
    int count = 0;
    StarFieldItem* stars = stars_->GetStars(&count);
    if (!stars || count <= 0) {
        largestX_ = smallestX_ = 0.0;
        largestY_ = smallestY_ = 0;
        return;
    }
    if (a < 0 || b < 0 || b < a) {
        a = 0;
        b = count;
    }
    // The first index is held to the last star because stars[a] is read at once, while b may equal
    // count as an exclusive end.
    a = std::min(a, count - 1);
    b = std::min(b, count);
    largestX_ = smallestX_ = stars[a].x;
    largestIndex_ = smallestIndex_ = a;
    largestY_ = smallestY_ = stars[a].y;
    const double f = std::pow(10.0, decimals_);
    if (a == b) return;
    for (int i = a + 1; i < b; ++i) {
        if (stars[i].x > largestX_.value()) {
            largestX_ = stars[i].x;
            largestIndex_ = i;
        }
        if (stars[i].x < smallestX_.value()) {
            smallestX_ = stars[i].x;
            smallestIndex_ = i;
        }
        const double y = std::trunc(stars[i].y * f);
        if (y > f * largestY_) largestY_ = stars[i].y;
        if (y < f * smallestY_) smallestY_ = stars[i].y;
    }
    const auto [xColumn, yColumn] = stars_->GetAxisColumns();
    // Change percentages are held to ±11.1 so that a few extreme stars do not squeeze the rest
    // together: a largest value of 44 sets the axis end at 11.1. Stars beyond it keep their own
    // values, which FindStarsNear has to allow for.
    if (xColumn == kColumnChangePercent) {
        largestX_ = std::min(largestX_.value(), kChangeLimit);
        smallestX_ = std::max(smallestX_.value(), -kChangeLimit);
    }
    if (yColumn == kColumnChangePercent) {
        largestY_ = std::min(largestY_, kChangeLimit);
        smallestY_ = std::max(smallestY_, -kChangeLimit);
    }
    // Equal ends would make a span of 0, for which StarValueToPoint has no place to give. If the
    // stars all have y = 3, the axis runs from 3 to 4.
    if (smallestY_ == largestY_) largestY_ = smallestY_ + 1;
    if (smallestX_.value() == largestX_.value()) largestX_ = smallestX_.value() + 1;
}

void CDrawTStarField::RecalAxisScalePos() {
    if (!stars_ || !Scale()) return;
    // The pair -1, -1 selects the whole array.
    RecalcRanges(-1, -1);
    CQXLinear* scale = Scale();
    scale->RemoveStyle(0x40040);
    scale->AddStyle(0xB0190);
    MarginRequest request;
    scale->RecalcMargins(&request, false, nullptr);
    // The rectangle must be set before GetScaleRect is read, since the grid positions below derive
    // from it.
    scale->SetRect(plot_);
    const ui::Rect p = scale->GetScaleRect();
    int count = 0;
    StarFieldItem* stars = stars_->GetStars(&count);
    // Counts runs of equal x, which is the number of different x values only when the stars are
    // ordered by x: 1, 1, 2, 5, 5 gives 3.
    int runs = 0;
    for (int i = 0; i < count; ++i)
        if (i == 0 || stars[i].x != stars[i - 1].x) ++runs;
    dataCount_ = runs;
    if (stars && count > 0) stars[0].value = 0;
    // At least one division, as the count is a divisor here and in the y grid.
    const int v = std::max(1, visibleCount_);
    xGrid_.assign(size_t(v) + 1, 0);
    xGrid_[0] = float(p.left + 8);
    for (int i = 1; i < v; ++i) xGrid_[size_t(i)] = float((p.right - 8) - i * (p.right - p.left - 16) / v);
    xGrid_[size_t(v)] = float(p.right - 8);
    const int d = std::max(1, divisionCount_);
    yGrid_.assign(size_t(d) + 1, 0);
    // Grid rows run from bottom to top inside the 8 pixel border. With top 0, bottom 216 and 10
    // divisions the step is 20, giving 208, 188 and so on up to 8. The position is summed as a
    // double and cut to int on storing, so rounding does not build up.
    double y = p.bottom - 8;
    yGrid_[0] = int(y);
    for (int i = 1; i < d; ++i) {
        y -= double(p.bottom - p.top - 16) / d;
        yGrid_[size_t(i)] = int(y);
    }
    // The last row is set directly, so it meets the border exactly.
    yGrid_[size_t(d)] = p.top + 8;
    scale->SetRange(0, 0, p.Width(), p.Height());
    scale->SetXTickCount(v);
    scale->SetYTickCount(d);
    if (const SideSize* top = scale->GetSideSizes(1)) scale->SetSideSizes(top->size, top->size, top->size, 1);
    scale->SetColourItem(CGraphics::kVGrid, GetPublicData()->GetColorItem(88));
    scale->SetColourItem(CGraphics::kHGrid, GetPublicData()->GetColorItem(87));
}

// The 8 pixel border must equal the one used for the grids in RecalAxisScalePos; otherwise stars
// and grid lines would drift apart.
ui::Rect CDrawTStarField::InnerRect() const {
    ui::Rect r = Scale() ? Scale()->GetScaleRect() : plot_;
    r.DeflateRect(8, 8);
    return r;
}

// Points outside the inner rectangle are clamped to its edge, so the result stays within the axis
// ranges. With left 108, right 508 and x from 0 to 10, pixel 208 gives 2.5. A rectangle without
// width or height gives 0 for that axis.
std::pair<double, double> CDrawTStarField::PointToStarValue(int x, int y) const {
    const ui::Rect r = InnerRect();
    double vx = 0, vy = 0;
    if (r.Height() >= 1) {
        const int cy = std::clamp(y, r.top, r.bottom);
        vy = smallestY_ + double(r.bottom - cy) / (r.bottom - r.top) * (largestY_ - smallestY_);
    }
    if (r.Width() >= 1) {
        const int cx = std::clamp(x, r.left, r.right);
        vx = smallestX_.value() + double(cx - r.left) / (r.right - r.left) * (largestX_.value() - smallestX_.value());
    }
    return {vx, vy};
}

// The inverse of PointToStarValue: 2.5 in that example returns to pixel 208. A value below the
// smallest gives coordinate 0, but one above the largest is not clamped and lands outside.
ui::Point CDrawTStarField::StarValueToPoint(double x, double y) const {
    const ui::Rect r = InnerRect();
    ui::Point p;
    const double xr = largestX_.value() - smallestX_.value(), yr = largestY_ - smallestY_;
    p.x = xr > 0 && x >= smallestX_.value() ? int(r.left + (x - smallestX_.value()) / xr * (r.right - r.left)) : 0;
    p.y = yr > 0 && y >= smallestY_ ? int(r.bottom - (y - smallestY_) / yr * (r.bottom - r.top)) : 0;
    return p;
}

// Here a is an x value and c a y value, not pixels. The list is cleared first, so earlier contents
// are lost.
int CDrawTStarField::FindStarsNear(std::vector<StarFieldItem*>* found, double a, double c) const {
    if (!found) return 0;
    found->clear();
    const ui::Rect r = InnerRect();
    int count = 0;
    StarFieldItem* stars = stars_ ? stars_->GetStars(&count) : nullptr;
    if (!stars || count <= 0 || r.Width() <= 0 || r.Height() <= 0) return 0;
    const double lx = largestX_.value(), sx = smallestX_.value();
    // The reach is 8 pixels expressed in axis values: a span of 40 over 400 pixels gives 0.8.
    const double dx = (lx - sx) * 8 / r.Width(), dy = (largestY_ - smallestY_) * 8 / r.Height();
    const auto [xColumn, yColumn] = stars_->GetAxisColumns();
    auto within = [](double v, double centre, double half) { return v >= centre - half && v <= centre + half; };
    for (int i = 0; i < count; ++i) {
        StarFieldItem& s = stars[i];
        if (xColumn == kColumnChangePercent && within(s.y, c, 2 * dy)) {
            if (within(a, lx, dx) || within(a, sx, dx)) found->push_back(&s);
        } else if (yColumn == kColumnChangePercent && within(s.x, a, 2 * dx)) {
            // A star past the y limit cannot be met at its own value, since the pointer's value
            // stops at the axis end. It is found when the pointer is near that end and within the
            // doubled x reach.
            if ((within(c, largestY_, 2 * dy) && s.y >= largestY_) ||
                (within(c, smallestY_, dy) && s.y <= smallestY_))
                found->push_back(&s);
        }
        if (s.x > a - dx && s.x < a + dx && s.y > c - dy && s.y < c + dy) found->push_back(&s);
        // Relies on stars in ascending x. In an unordered array this would end the search early
        // and miss later stars.
        if (s.x > a + 2 * dx) break;
    }
    return int(found->size());
}

// The test uses the full scale rectangle, 8 pixels wider on each side than the inner one, so a
// pointer in the border still reaches stars at the edge. A miss here returns before found is
// cleared, so callers must go by the result.
int CDrawTStarField::HitTestStars(std::vector<StarFieldItem*>* found, int x, int y) const {
    if (!Scale() || !Scale()->GetScaleRect().PtInRect(ui::Point(x, y))) return 0;
    const auto [vx, vy] = PointToStarValue(x, y);
    return FindStarsNear(found, vx, vy);
}

int CDrawTStarField::OnLButtonDblClk(unsigned, int x, int y, CQXView*) {
    std::vector<StarFieldItem*> found;
    if (!HitTestStars(&found, x, y) || !stars_) return 0;
    const auto [vx, vy] = PointToStarValue(x, y);
    // A nonzero hit count guarantees a first element.
    StarFieldItem* best = found[0];
    double bestDistance = -1;
    for (StarFieldItem* s : found) {
        // Distance is measured in axis values, not pixels. On a tie the earlier star stays.
        const double d = std::sqrt((s->y - vy) * (s->y - vy) + (s->x - vx) * (s->x - vx));
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    stars_->OpenStarStock(best->instrument, best);
    return 1;
}

// The title and date fields carry the pointer's own x and y values, even outside the scale; the
// body is filled just for a pointer inside it.
int CDrawTStarField::GetStarTip(PointInfoText* tip, ui::Point p) const {
    if (!tip) return 0;
    tip->title.clear();
    tip->body.clear();
    const auto [vx, vy] = PointToStarValue(p.x, p.y);
    // The format is built in two steps: with 2 decimals, "%%.%df" becomes "%.2f", which then
    // formats the value. The clamp keeps the precision to one digit.
    const std::string number = base::Format("%%.%df", std::clamp(decimals_, 0, 9));
    tip->title = base::FormatDynamic(number.c_str(), vx);
    tip->date = base::FormatDynamic(number.c_str(), vy);
    if (!Scale() || !Scale()->GetScaleRect().PtInRect(p)) return 1;
    std::vector<StarFieldItem*> found;
    FindStarsNear(&found, vx, vy);
    const int d = std::clamp(decimals_, 0, 9);
    const std::string line = base::Format(" X    :%%.%df\r\n Y    :%%.%df\r\n", d, d);
    for (StarFieldItem* s : found) {
        if (!s->instrument) continue;
        tip->body += base::Format("代码:%s\r\n名称:%s\r\n", s->instrument->codeInfo.GetCode().c_str(),
                                  s->instrument->GetName().c_str());
        tip->body += base::FormatDynamic(line.c_str(), s->x, s->y);
    }
    return 1;
}

void CDrawTStarField::Draw(ui::DC* dc, const ui::Rect&) {
    CQXLinear* scale = Scale();
    if (!scale || !dc) return;
    scale->BeginDraw(dc);
    if (!stars_) {
        // BeginDraw has already run, so this early return must close it with EndDraw too.
        scale->EndDraw();
        return;
    }
    const auto [xColumn, yColumn] = stars_->GetAxisColumns();
    const int xDecimals = WholeNumbers(xColumn) ? 0 : decimals_;
    const int yDecimals = WholeNumbers(yColumn) ? 0 : decimals_;
    // The ranges go to the scale before the grid, axes and icons, which are drawn against them.
    scale->SetXRange(smallestX_.value(), largestX_.value(), 0, 0, 1, xDecimals, -1);
    scale->SetValueRange(smallestY_, largestY_, 0, 0, 1, yDecimals, -1);
    scale->DrawGrid();
    scale->DrawFrameAndAxes();
    int count = 0;
    StarFieldItem* stars = stars_->GetStars(&count);
    // The stars: the chart pictures' star icon of each at its place.
    scale->DrawPointIcons(stars, 0, count, ItemOf(32), kStarIcon);
    const std::string xText =
        xColumn == 11155 || xColumn == 11157 ? "流通盘(万股)" : stars_->GetColumnName(xColumn);
    scale->DrawCornerText(xText, 2);
    scale->DrawAxisCaption(stars_->GetColumnName(yColumn), false);
    std::string title = starTitle_;
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // Kept in a named string because the title array below holds a plain pointer into it.
    const std::string countText = base::Format("星星数： %d 个", count);
    scale->DrawTitleItemArray({{"星空图", 0, ItemOf(8).colour, 0, 0},
                               {title.c_str(), 0, ItemOf(6).colour, 0, 0},
                               {countText.c_str(), 0, ItemOf(5).colour, 0, 0}});
    scale->EndDraw();
}
