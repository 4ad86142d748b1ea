/*
 * Gives chart regions their common workings: owning figures and helpers, entering them in a view,
 * and passing input and data on to them. figures_ and helpers_ own the objects while children_ and
 * the view's list hold plain pointers, so those pointers have to go before an object is destroyed.
 * Mouse events go to the first suitable child under the point, in the order the children were
 * added. One child can be zoomed to fill the view, and while it is, the base layout tells derived
 * layouts to stand back.
 */
#include "regions/region_base.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/minute_figure.h"

namespace {

// Left and top edges inclusive, right and bottom exclusive.
bool Holds(const ui::Rect& r, ui::Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Clicks and cursor shapes need a child that is in a fitting state as well as visible. Double
// clicks and context menus need visibility alone.
bool TakesClicks(CQXBase* child) { return child->IsVisible() && child->GetState(1 | 8); }
bool TakesAnything(CQXBase* child) { return child->IsVisible() != 0; }
bool TakesCursor(CQXBase* child) { return child->IsVisible() && child->GetState(1 | 16); }

}  // namespace

CCutRegion::CCutRegion() = default;

CCutRegion::CCutRegion(const ui::Rect& rect, CQXView* view) {
    rect_ = rect;
    view_ = view;
}

CCutRegion::~CCutRegion() {
    // A region that goes leaves none of its figures, nor itself, in its view's list: the view and
    // the regions still on it walk that list.
    if (view_) {
        for (auto& figure : figures_) view_->RemoveObject(figure.get());
        view_->RemoveObject(this);
    }
    CCutRegion::DeleteContents();
}

// The static makes this one position shared by all regions. Since a reference is returned, a
// caller that changes it moves the starting place of the next title box in whichever region
// creates one.
ui::Rect& CCutRegion::TitleBoxPosition() {
    static ui::Rect position(0, 20, 0, 0);
    return position;
}

// The plain pointer is stored before the move empties the unique_ptr. The figure is not yet in a
// view's list; AttachView or AddToView puts it there.
CQXBase* CCutRegion::AddFigure(std::unique_ptr<CQXBase> figure) {
    if (!figure) return nullptr;
    figure->SetParentCut(this);
    children_.push_back(figure.get());
    figures_.push_back(std::move(figure));
    return figures_.back().get();
}

CQXBase* CCutRegion::AddHelper(std::unique_ptr<CQXBase> helper) {
    if (!helper) return nullptr;
    helper->SetParentCut(this);
    children_.push_back(helper.get());
    helpers_.push_back(std::move(helper));
    return helpers_.back().get();
}

// children_ is cleaned while the two arrays still hold their objects, because the test compares
// each child with them. Clearing the arrays first would leave dangling pointers in children_.
void CCutRegion::RemoveFiguresAndHelpers() {
    auto owned = [this](CQXBase* c) {
        for (auto& f : figures_) if (f.get() == c) return true;
        for (auto& h : helpers_) if (h.get() == c) return true;
        return false;
    };
    children_.erase(std::remove_if(children_.begin(), children_.end(), owned), children_.end());
    zoomed_ = nullptr;
    for (auto& figure : figures_) RemoveFromViewList(figure.get());
    figures_.clear();
    helpers_.clear();
}

// The last erase destroys the figure, so the pointers to it in children_, zoomed_ and the view's
// list are dropped before that.
void CCutRegion::DeleteFigure(CQXBase* figure) {
    if (!figure) return;
    children_.erase(std::remove(children_.begin(), children_.end(), figure), children_.end());
    if (zoomed_ == figure) zoomed_ = nullptr;
    RemoveFromViewList(figure);
    figures_.erase(std::remove_if(figures_.begin(), figures_.end(),
                                  [figure](const auto& f) { return f.get() == figure; }),
                   figures_.end());
}

void CCutRegion::DeleteHelper(CQXBase* helper) {
    if (!helper) return;
    children_.erase(std::remove(children_.begin(), children_.end(), helper), children_.end());
    helpers_.erase(std::remove_if(helpers_.begin(), helpers_.end(),
                                  [helper](const auto& h) { return h.get() == helper; }),
                   helpers_.end());
}

void CCutRegion::RemoveFromViewList(CQXBase* object) {
    if (object && view_) view_->RemoveObject(object);
}

// The tips and the title box leave the view's list before they are freed, just as the figures do.
// A second call does no harm to them, since the pointers are null by then and RemoveFromViewList
// ignores null.
void CCutRegion::DeleteContents() {
    CQXDrawObj::DeleteContents();
    // The children list names only what the arrays own; it goes with them.
    children_.clear();
    zoomed_ = nullptr;
    for (auto& helper : helpers_) helper->DeleteContents();
    helpers_.clear();
    for (auto& figure : figures_) {
        RemoveFromViewList(figure.get());
        figure->DeleteContents();
    }
    figures_.clear();
    RemoveFromViewList(timeTip_.get());
    RemoveFromViewList(valueTip_.get());
    timeTip_.reset();
    valueTip_.reset();
    RemoveFromViewList(titleBox_.get());
    titleBox_.reset();
}

// Stores a byte of 1 or 0 and, after a 1, the instrument; loading has to read in the same order. A
// loaded 0 leaves the region without an instrument, even if it had one before.
void CCutRegion::Serialize(base::Archive& ar) {
    CQXDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        StockUserInfo* instrument = GetStock();
        ar << uint8_t(instrument ? 1 : 0);
        if (instrument) instrument->Serialize(ar);
        return;
    }
    uint8_t has = 0;
    ar >> has;
    stock_.reset();
    if (has) {
        auto instrument = std::make_unique<StockUserInfo>();
        instrument->Serialize(ar);
        stock_ = std::move(instrument);
    }
}

// Returns 1 when a zoomed child has taken the rectangle, which tells a derived layout to do
// nothing more. rect_ is not changed, so the region's normal place is still known when the zoom
// ends.
int CCutRegion::RecalcLayout(const ui::Rect& rect, CQXView*, int) {
    if (!zoomed_) return 0;
    zoomed_->SetRect(rect);
    return 1;
}

// A null child ends the hiding: the style is then removed from all children.
void CCutRegion::ShowOnlyChild(CQXBase* child) {
    for (CQXBase* c : children_) {
        if (!c) continue;
        if (child && c != child)
            c->AddStyle(kStyleZoomHidden);
        else
            c->RemoveStyle(kStyleZoomHidden);
    }
}

// Each tip is created once, but later calls still enter it in the view. That is needed after
// RemoveAllObjects has emptied the view's list.
void CCutRegion::CreateCursorTips(CQXView* view) {
    if (!view) return;
    if (!timeTip_) {
        timeTip_ = std::make_unique<CDrawTip>(ui::Rect());
        timeTip_->AddStyle(kCursorTipTime);
    }
    if (!valueTip_) {
        valueTip_ = std::make_unique<CDrawTip>(ui::Rect());
        valueTip_->AddStyle(kCursorTipValue);
    }
    for (CDrawTip* tip : {timeTip_.get(), valueTip_.get()}) {
        tip->RemoveStyle(kStyleZoomHidden);
        tip->SetView(view);
        view->AddObject(tip);
    }
}

std::unique_ptr<CQXDrawObj> CCutRegion::MakeTitleBox(const ui::Rect&, int) { return nullptr; }

// The base MakeTitleBox returns null, so a region that does not override it gets no box and
// nothing is added to the view.
void CCutRegion::CreateTitleBox(int titleKind) {
    if (!view_ || titleKind == 0) return;
    if (!titleBox_) {
        const ui::Rect& at = TitleBoxPosition();
        titleBox_ = MakeTitleBox(
            ui::Rect(at.left, at.top, at.left + kTitleBoxWidth, at.top + kTitleBoxHeight),
            titleKind);
        if (!titleBox_) return;
    }
    titleBox_->SetView(view_);
    view_->AddObject(titleBox_.get());
}

// Enters the figures first, then the region itself if asked, then the tips and the title box.
// Helpers are given the view but no place in its list.
int CCutRegion::AttachView(CQXView* view, int addSelf) {
    if (!view) return 0;
    SetView(view);
    for (auto& helper : helpers_) helper->SetView(view);
    for (auto& figure : figures_) {
        figure->SetView(view);
        view->AddObject(figure.get());
    }
    if (addSelf) view->AddObject(this);
    if (wantsCursorTips_) CreateCursorTips(view);
    if (titleKind_) CreateTitleBox(titleKind_);
    return 1;
}

int CCutRegion::AddToView(CQXBase* child) {
    if (!child || !view_) return 0;
    child->SetView(view_);
    view_->AddObject(child);
    RemoveStyle(kStyleZoomHidden);
    view_->AddObject(this);
    if (wantsCursorTips_) CreateCursorTips(view_);
    if (titleKind_) CreateTitleBox(titleKind_);
    return 1;
}

// A non-zero keep makes the call do nothing. view_ stays set afterwards, so the region can still
// ask that view for a repaint, which the closing OnCompileUpdate does.
void CCutRegion::RemoveFromView(int keep, int removeSelf) {
    if (!view_ || keep) return;
    for (auto& figure : figures_) view_->RemoveObject(figure.get());
    if (removeSelf) view_->RemoveObject(this);
    OnCompileUpdate(view_, 0, 0);
}

// The first call zooms the child; the next one ends the zoom, whichever child it names. Both empty
// the view's list and build it again, with the one child or with all figures.
void CCutRegion::ToggleZoom(CQXBase* child, ui::Point) {
    if (!child || !view_) return;
    if (!zoomed_) {
        zoomed_ = child;
        ShowOnlyChild(child);
        view_->RemoveAllObjects();
        AddToView(child);
    } else {
        // Cleared before RecalcLayout runs, because the base layout would otherwise go on giving
        // the area to the child.
        zoomed_ = nullptr;
        view_->RemoveAllObjects();
        AttachView(view_, 1);
        ShowOnlyChild(nullptr);
    }
    ui::Rect client;
    view_->GetViewRect(&client);
    // The zoomed child gets the whole client area. Ending the zoom lays the region out in rect_,
    // which the zoom has left untouched.
    RecalcLayout(zoomed_ ? client : rect_, view_, 1);
    view_->InvalidateObject(nullptr);
}

void CCutRegion::ClearFigureSelection() {
    for (auto& figure : figures_) {
        auto* pane = dynamic_cast<CQXMinuteFigure*>(figure.get());
        if (!pane) continue;
        CTechAnalysisObj* indicator = pane->GetAnalysisObj();
        CQXLinear* scale = pane->Scale();
        const bool top = pane->TestStyle(kStyleTopSelected) != 0;
        const bool lineSelected = indicator && indicator->GetLineSelected();
        const bool scaleSelected = scale && scale->GetSelectedLine() != -1;
        if (!top && !lineSelected && !scaleSelected) continue;
        if (scale) scale->SetSelectedLine(-1);
        if (indicator) indicator->SetLineSelected(0);
        // A top selection calls for a repaint of the whole view, other selections only for one of
        // their own pane.
        if (top) {
            if (view_) view_->InvalidateObject(nullptr);
        } else {
            pane->Invalidate(view_);
        }
        pane->RemoveStyle(kStyleTopSelected);
    }
}

void CCutRegion::ModifyScaleStyle(uint32_t set, uint32_t clear) {
    for (auto& figure : figures_) {
        auto* pane = dynamic_cast<CQXMinuteFigure*>(figure.get());
        if (!pane || !pane->Scale()) continue;
        CQXLinear* scale = pane->Scale();
        // Clearing comes last, so a bit named in both masks ends up off: flags 1 with set 6 and
        // clear 4 give 7 & ~4 = 3.
        scale->SetFlags((scale->GetFlags() | set) & ~clear);
    }
}

// The first qualifying child under the point decides. Its answer is returned even when it is 0, so
// a second child overlapping it there is not asked. No child at the point also gives 0.
template <typename Call>
int CCutRegion::RouteToChild(ui::Point point, bool (*qualifies)(CQXBase*), Call call) {
    for (CQXBase* child : children_) {
        if (child && qualifies(child) && Holds(child->GetRect(), point)) return call(child);
    }
    return 0;
}

int CCutRegion::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    return RouteToChild({x, y}, TakesClicks,
                        [&](CQXBase* c) { return c->OnLButtonDown(flags, x, y, view); });
}

int CCutRegion::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    return RouteToChild({x, y}, TakesAnything,
                        [&](CQXBase* c) { return c->OnLButtonDblClk(flags, x, y, view); });
}

int CCutRegion::OnSetCursor(unsigned flags, int x, int y, CQXView* view) {
    return RouteToChild({x, y}, TakesCursor,
                        [&](CQXBase* c) { return c->OnSetCursor(flags, x, y, view); });
}

int CCutRegion::RouteContextMenu(unsigned flags, ui::Point point) {
    return RouteToChild(point, TakesAnything, [&](CQXBase* c) {
        return c->OnRButtonUp(flags, point.x, point.y, nullptr);
    });
}

// Rebuilds the title box when there is none, or when a call with fill names another non-zero kind.
// With fill at 0, a box that exists is only repainted and keeps its kind.
void CCutRegion::SetTitleStyle(const void* barData, int titleKind, int fill) {
    if ((fill && titleKind && titleKind != titleKind_) || !titleBox_) {
        RemoveFromViewList(titleBox_.get());
        titleBox_.reset();
        // Has to be set before AttachView, which creates the new box from titleKind_.
        titleKind_ = titleKind;
        if (view_) {
            view_->RemoveAllObjects();
            AttachView(view_, 1);
        }
        RecalcLayout(rect_, view_, 0);
    }
    if (!titleBox_) return;
    if (!fill) {
        if (view_) view_->InvalidateObject(titleBox_.get());
        return;
    }
    PlaceTitleBox(true, ui::Rect());
    FillTitleBox(titleBox_.get(), barData, fill);
}

// An empty rectangle changes only whether the box is shown and leaves it where it is. Otherwise
// the box moves to the right edge or to the shared left position, and keeps its height in both
// cases.
void CCutRegion::PlaceTitleBox(bool show, const ui::Rect& rect) {
    if (!titleBox_) return;
    if (!rect.IsRectEmpty()) {
        const int height = titleBox_->GetRect().Height();
        ui::Rect to;
        if ((GetPublicData()->chartOptions & kChartOptionTitleBoxRight) && (titleKind_ & 4)) {
            // Pinned to the right edge: a box wider than the value axis reaches into the plot.
            const int left = std::min(rect.right - 50, rect.right - 1 - titleBox_->GetRect().Width());
            // With rect.right at 800, a box 70 wide starts at min(750, 729) = 729 and keeps its
            // width. One 40 wide starts at 750 and is stretched to 49.
            to = ui::Rect(left, rect.top, rect.right - 1, rect.top + height);
        } else {
            const int left = TitleBoxPosition().left;
            to = ui::Rect(left, rect.top + 14, left + 50, rect.top + 14 + height);
        }
        titleBox_->MoveRect(to, view_);
    }
    titleBox_->ShowObject(show, nullptr);
}

CQXBase* CCutRegion::FindFigureAt(ui::Point point) const {
    for (const auto& figure : figures_)
        if (figure->IsVisible() && Holds(figure->GetRect(), point)) return figure.get();
    return nullptr;
}

void CCutRegion::RecalcPosition() {
    for (auto& helper : helpers_)
        if (helper->GetState(1)) helper->RecalcPosition();
}

// Passes the update on only to figures that are regions themselves, and then marks this whole
// region for repainting. Without a view from either source, nothing happens.
void CCutRegion::OnCompileUpdate(CQXView* view, int code, intptr_t data) {
    CQXView* v = view ? view : view_;
    if (!v) return;
    for (auto& figure : figures_) {
        if (auto* region = dynamic_cast<CCutRegion*>(figure.get()))
            region->OnCompileUpdate(v, code, data);
    }
    invalid_ = rect_;
    v->InvalidateObject(this);
}

void CCutRegion::OnCommData(const CommData* data, CQXView* view) {
    for (auto& figure : figures_) figure->OnCommData(data, view);
}

void CCutRegion::OnCommDataEx(const CommData* data, CQXView* view) {
    for (auto& figure : figures_) figure->OnCommDataEx(data, view);
}

// Mode 2 is reported as 0, so the caller cannot tell it from having had no mode.
int CCutRegion::EndInteractMode() {
    if (view_) MoveCursorTo(-1, -1, view_);
    const int previous = interactMode_;
    interactMode_ = 0;
    return previous == 2 ? 0 : previous;
}

// An empty string stands for each failure: a negative index, no instrument, an unknown market or a
// minute that has no time. For 09:31 on 14 March in the machine's time zone, the forms are 09:31,
// 03/14-09:31 and, by default, 03140931.
std::string CCutRegion::FormatMinuteTime(int minuteIndex, MinuteTimeFormat format) const {
    const StockUserInfo* instrument = GetStock();
    if (minuteIndex < 0 || !instrument) return std::string();
    const uint16_t market = instrument->codeInfo.marketType;
    if (!GetMarketBourseInfo(market)) return std::string();
    int64_t moment = 0;
    if (!MinuteToTimeValue(&moment, market, minuteIndex, format == MinuteTimeFormat::ClockDayOffset))
        return std::string();
    const time_t t = time_t(moment);
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return std::string();
    char text[32];
    switch (format) {
    case MinuteTimeFormat::Clock:
    case MinuteTimeFormat::ClockDayOffset:
        std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour, parts.tm_min);
        break;
    case MinuteTimeFormat::DateTime:
        std::snprintf(text, sizeof text, "%02d/%02d-%02d:%02d", parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_hour, parts.tm_min);
        break;
    default:
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d", parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_hour, parts.tm_min);
        break;
    }
    return text;
}
