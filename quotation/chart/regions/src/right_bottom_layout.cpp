// Layout of the right-bottom panels: the title on top, the quote form under it and the current
// panel in the rest, or the panel over the whole height below the title when it is expanded.
#include "regions/right_panels.h"
#include "right_bottom_rules.h"

#include <algorithm>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/stock_title.h"
#include "figures/tick_list.h"
#include "regions/stock_trend.h"

namespace {

// Space left free under the tick, ladder, trend and cost panels, and under expanded side windows.
constexpr int kBottomGap = 3;
// Room under the futures value table in window styles with bit 4.
constexpr int kFuturesValueGap = 10;
// Set on the region itself, this style makes the layout treat the tick, ladder and trend panels as
// expanded whatever their own bits say.
constexpr uint32_t kStyleExpandsPanels = 0x800000;

}  // namespace

// Maps a panel id to its flag in expanded_. The bits don't follow the id order: 40004 has 0x0008
// and 40005 has 0x0020, because 0x0010 belongs to 40030. A result of 0 means the panel has no
// expanded state.
uint16_t CCutRBottom::ExpandedBit(int id) {
    switch (id) {
    case 40001: return 0x0001;
    case 40002: return 0x0002;
    case 40003: return 0x0004;
    case 40004: return 0x0008;
    case 40005: return 0x0020;
    case 40006: return 0x0040;
    case 40007: return 0x0080;
    case 40008: return 0x0100;
    case 40030: return 0x0010;
    case 40032: return 0x0200;
    case 40034: return 0x0400;
    case 40031: return 0x0800;
    default: return 0;
    }
}

bool CCutRBottom::IsPanelExpanded(int id) const {
    const uint16_t bit = ExpandedBit(id);
    if (!bit) return false;
    // The view option overrides the stored bit, but only for panels that have one, since the
    // others have returned already.
    return (view_ && view_->TestOption(kViewOptionAllPanels)) || (expanded_ & bit) != 0;
}

int CCutRBottom::MoveRect(const ui::Rect& r, CQXView* view) { return RecalcLayout(r, view, 0); }

int CCutRBottom::RecalcLayout(const ui::Rect& r, CQXView* view, int) {
    // No panel is selected yet, so there is nothing to lay out and rect_ keeps its old value.
    if (current_ < 0) return 0;
    CQXView* v = view ? view : view_;
    rect_ = r;
    // This must come before any placing: it sets mainForm_ and tickPanel_ for the held instrument,
    // and CurrentPanelObject reads tickPanel_ further down.
    ChoosePanels();
    CDrawRStockTitle* title = Title();
    if (current_ == kPanelTitleOnly) {
        title->MoveRect(r, v);
        ShowPanels(r, true);
        return 1;
    }
    const bool hostsTable = CanHostTable();
    int titleBottom = r.top;
    ui::Rect area;
    if (hostsTable) {
        if (mainForm_) mainForm_->MoveRect(r, v);
        area = ui::Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    } else {
        // The title and the form take their own heights (the form the rest on a page that
        // shows every panel).
        title->MoveRect(ui::Rect(r.left, r.top, r.right, r.top), v);
        // The title was placed with zero height and its bottom is read back from its own
        // rectangle, capped at the region's bottom.
        titleBottom = std::min(r.bottom, title->GetRect().bottom);
        int formBottom = titleBottom;
        if (mainForm_) {
            if (v && v->TestOption(kViewOptionAllPanels)) {
                mainForm_->MoveRect(ui::Rect(r.left, titleBottom, r.right, r.bottom), v);
            } else {
                // The form is first placed with zero height at the final width so that its content
                // height can be read, then placed again with that height. With titleBottom 40 and
                // a content height of 200 it ends at 240; if the region ends at 220, formBottom is
                // capped to 220.
                mainForm_->MoveRect(ui::Rect(r.left, titleBottom, r.right, titleBottom), v);
                const int natural = mainForm_->GetContentRect().Height();
                mainForm_->MoveRect(ui::Rect(r.left, titleBottom, r.right, titleBottom + natural), v);
            }
            formBottom = std::min(r.bottom, mainForm_->GetRect().bottom);
        }
        area = ui::Rect(r.left, formBottom, r.right, r.bottom - 1);
    }
    // A form that fills the region leaves a negative height: top 220 and bottom 219 become an
    // empty area at 219. Width is treated likewise.
    if (area.Height() < 1) area.top = area.bottom;
    if (area.Width() < 1) area.left = area.right;

    const bool expanded = IsPanelExpanded(current_) || TestStyle(kStyleExpandsPanels) ||
                          HasPageKind(v, 2);
    bool hideForm = false;
    ui::Rect panelRect = area;
    CQXBase* object = CurrentPanelObject();
    // Stores the rectangle for ShowPanels and moves the current object. Regions go through
    // RecalcLayout so that their own figures are laid out too; a null object only has the
    // rectangle stored.
    auto place = [&](const ui::Rect& rect) {
        panelRect = rect;
        if (auto* region = dynamic_cast<CCutRegion*>(object))
            region->RecalcLayout(rect, v, 0);
        else if (object)
            object->MoveRect(rect, v);
    };
    switch (current_) {
    case kPanelTicks:
    case kPanelPriceLadder:
    case kPanelSmallTrend:
    case kPanelIndexTrend: {
        ui::Rect panel(area.left, area.top, area.right, area.bottom - kBottomGap);
        if (expanded) {
            // An expanded panel takes the form's space as well, starting one below the title, so
            // the form has to be hidden.
            panel.top = titleBottom + 1;
            if (current_ == kPanelSmallTrend || current_ == kPanelIndexTrend) panel.left += 1;
            hideForm = true;
        }
        place(panel);
        break;
    }
    case kPanelTicksBelowTitle:
        place(ui::Rect(r.left, titleBottom, r.right, r.bottom - kBottomGap));
        hideForm = true;
        break;
    case kPanelCostDistribution:
        // The figure runs from the region's top; the title is drawn over it, and a page that
        // hosts tables is told the figure.
        place(ui::Rect(r.left, r.top, r.right, area.bottom - kBottomGap));
        if (hostsTable && userDefine_) userDefine_->GetSubRegion(kPanelCostDistribution);
        hideForm = true;
        break;
    case kPanelFuturesValue: {
        ui::Rect panel = area;
        if (GetPublicData() && GetPublicData()->TestStyleFlag(4)) panel.bottom -= kFuturesValueGap;
        place(panel);
        break;
    }
    case kPanelFuturesTicks:
    case kPanelFuturesTotal:
        place(area);
        break;
    case kPanelStrip:
        // The strip has no object here. Its rectangle is only passed on to the view by ShowPanels.
        panelRect = ui::Rect(r.left, titleBottom, r.right, titleBottom + kPanelStripHeight);
        break;
    case kPanelWholeSideWindow:
        panelRect = r;
        break;
    default:
        if (current_ >= kPanelFirstHongKong && current_ <= kPanelLastHongKong) {
            place(area);
        } else if (current_ >= 40030 && current_ <= kPanelLastSideWindow) {
            // An unexpanded side window keeps the whole area below the form.
            if (IsPanelExpanded(current_) || HasPageKind(v, 2)) {
                panelRect = ui::Rect(area.left, titleBottom + 2, area.right, area.bottom - kBottomGap);
                hideForm = true;
            }
        } else {
            panelRect = mainForm_ ? mainForm_->GetRect() : area;  // the quote form alone
        }
        break;
    }
    // Runs after placing because it sends the final rectangle to the view and the side windows.
    ShowPanels(panelRect, hideForm);
    invalid_ = rect_;
    if (v) v->InvalidateObject(this);
    return 1;
}

void CCutRBottom::ShowPanels(const ui::Rect& panelRect, bool hideForm) {
    CQXBase* current = CurrentPanelObject();
    // On a page that hosts tables the title stays hidden unless it is the selected panel.
    const bool titleShown = !CanHostTable() || current_ == kPanelTitleOnly;
    for (CQXBase* panel : panels_) {
        const bool shown = (panel == mainForm_ && !hideForm) || panel == current ||
                           panel == delegate_ || (panel == title_ && titleShown);
        panel->ShowObject(shown, nullptr);
    }
    if (!view_) return;
    // The tick panel's rectangle goes out as a message with the instrument; for other panels the
    // view is told directly, with a flag that marks the strip.
    if (current_ == kPanelTicks) {
        RightPanelNotice notice{CCutRegion::GetStock(), panelRect};
        view_->SendViewMessage(kViewMessageTickPanelRect, &notice);
    } else {
        view_->SetSidePanelRect(current_ == kPanelStrip, panelRect);
    }
    NotifySideWindows(panelRect);
}

void CCutRBottom::NotifySideWindows(const ui::Rect& area) {
    if (!view_) return;
    for (int id = kPanelFirstSideWindow; id <= kPanelLastSideWindow; ++id) {
        // Side windows that are not current get a null notice, and the current one gets the
        // instrument and its area. The notice lives on the stack, so a receiver must not keep the
        // pointer.
        if (id != current_) {
            view_->SendViewMessage(id, nullptr);
            continue;
        }
        RightPanelNotice notice{CCutRegion::GetStock(), area};
        view_->SendViewMessage(id, &notice);
    }
}
