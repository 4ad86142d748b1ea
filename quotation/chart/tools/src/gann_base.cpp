/*
 * Holds what the Gann tools share: the split into title strip and grid, zoom, panning and the
 * title. Draw sets the layout and then calls RecalcLayout, where a derived tool computes its
 * figure. Panning changes offset_ alone, while zooming clears layoutValid_ and lays out again.
 * Mouse presses start a pan, and a double click edits parameters or selects a cell.
 */
#include <algorithm>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "common/calendar.h"
#include "tools/gann_tools.h"
#include "ui/gdi.h"

namespace chart_tools {

namespace {

constexpr int16_t kColorText = 5;
constexpr int16_t kColorLines = 18;
constexpr int16_t kFontTitle = 2013;

}  // namespace

GannToolBase::GannToolBase() {
    CPublicData* data = GetPublicData();
    textColour_ = data->GetColor(kColorText);
    backColour_ = data->GetColor(kColorBackground);
    lineColour_ = data->GetColor(kColorLines);
    startDate = GetCurrentDateLong();
}

void GannToolBase::Repaint() {
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

void GannToolBase::SetLayout(const ui::Rect& r) {
    SetRect(r);
    title_ = r;
    title_.bottom = r.top + kTitleHeight;
    grid_ = r;
    grid_.top = r.top + kTitleHeight;
}

// scale_ counts tenths and the grid grows from its top left corner: 10 leaves it as it is, while
// 15 would turn a width of 400 into 600.
ui::Rect GannToolBase::GetGridRect() const {
    ui::Rect g = grid_;
    const double zoom = scale_ / 10.0;
    g.right = g.left + int(zoom * (grid_.right - grid_.left));
    g.bottom = g.top + int(zoom * (grid_.bottom - grid_.top));
    return g;
}

// With resetOffset the delta is ignored and the figure returns to its place.
int GannToolBase::MoveBy(ui::Point delta, bool resetOffset, bool resetScale) {
    if (resetOffset)
        offset_ = ui::Point(0, 0);
    else
        offset_ = ui::Point(offset_.x + delta.x, offset_.y + delta.y);
    if (resetScale && scale_ != kGannCellDefault) {
        scale_ = kGannCellDefault;
        // Without clearing this first, RecalcLayout would return early and keep the old scale.
        layoutValid_ = 0;
        RecalcLayout();
    }
    Repaint();
    return 1;
}

void GannToolBase::Zoom(bool enlarge) {
    scale_ = enlarge ? std::min(kGannCellMax, scale_ + 1) : std::max(kGannCellMin, scale_ - 1);
    layoutValid_ = 0;
    RecalcLayout();
    Repaint();
}

void GannToolBase::FillBackground(ui::DC* dc) { dc->FillSolidRect(GetRect(), backColour_); }

void GannToolBase::Draw(ui::DC*, const ui::Rect& rect) {
    // The tool fills its region.
    const CCutBase* region = GetParentCut();
    // The region's rectangle takes precedence; the one passed in is used when there is no region
    // or it is empty.
    ui::Rect area = region ? region->GetRect() : ui::Rect();
    SetLayout(area.IsRectEmpty() ? rect : area);
    RecalcLayout();
}

// Returns 1 when there is nothing to do and 0 when the derived tool has to compute its layout. A
// changed startPrice is noticed here; other inputs must clear layoutValid_ themselves. An empty
// grid leaves the flag clear, so a later call with room still does the work.
int GannToolBase::RecalcLayout() {
    if (startPrice != laidOutPrice_) layoutValid_ = 0;
    if (layoutValid_ || grid_.IsRectEmpty()) return 1;
    layoutValid_ = 1;
    laidOutPrice_ = startPrice;
    return 0;
}

void GannToolBase::DrawTitle(ui::DC* dc) {
    dc->FillSolidRect(title_, backColour_);
    const ui::HFONT font = GetPublicData()->GetFont(kFontTitle);
    const ui::HGDIOBJ oldFont = font ? dc->SelectObject(font) : 0;
    const ui::COLORREF oldText = dc->SetTextColor(ui::InvertColor(backColour_));
    ui::Rect text = title_;
    text.left += 1;
    dc->DrawText(GetTitleText(), &text, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    {
        // The block makes the pen outlive its selection: it is selected out before its destructor
        // runs.
        ui::Pen pen(ui::PS_DOT, 1, lineColour_);
        const ui::HGDIOBJ oldPen = dc->SelectObject(pen.handle());
        dc->MoveTo(title_.left, title_.bottom - 1);
        dc->LineTo(title_.right, title_.bottom - 1);
        if (oldPen) dc->SelectObject(oldPen);
    }
    dc->SetTextColor(oldText);
    if (oldFont) dc->SelectObject(oldFont);
}

bool GannToolBase::GetPointTip(ui::Point, GannPointTip* tip) {
    if (!tip) return false;
    tip->title.clear();
    tip->text = "江恩分析公具";
    return true;
}

int GannToolBase::OnLButtonDown(unsigned, int x, int y, CQXView*) {
    if (!grid_.PtInRect(ui::Point(x, y)) && !GetOwnView()) return 0;
    dragging_ = 1;
    lastMouse_ = ui::Point(x, y);
    return 1;
}

int GannToolBase::OnMouseMove(unsigned, int x, int y, CQXView*) {
    CQXView* view = GetOwnView();
    if (!dragging_) return 1;
    if (!view || !view->GetSafeHwnd()) return 0;
    // Adds the step since the last mouse position, so lastMouse_ has to be updated on each handled
    // move or the distance would be counted twice.
    offset_ = ui::Point(offset_.x + x - lastMouse_.x, offset_.y + y - lastMouse_.y);
    Repaint();
    lastMouse_ = ui::Point(x, y);
    return 1;
}

int GannToolBase::OnLButtonUp(unsigned, int, int, CQXView*) {
    dragging_ = 0;
    return 1;
}

int GannToolBase::OnLButtonDblClk(unsigned, int x, int y, CQXView*) {
    // A double click on the title opens the parameters; elsewhere it goes to the tool's SelectAt.
    if (title_.PtInRect(ui::Point(x, y)))
        EditParameters();
    else
        SelectAt(1, x, y);
    return 0;
}

}  // namespace chart_tools
