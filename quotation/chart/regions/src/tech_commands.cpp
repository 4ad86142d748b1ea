// The context-menu commands of the technical-analysis region and its panes.
#include "regions/tech_analysis.h"

#include <algorithm>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/run_log.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"

namespace {

constexpr char kModule[] = "VeruRivoDav";
constexpr char kSourceFile[] = "CutTechAnalysisData";
constexpr char kOutOfMemory[] = "内存分配错误";
// Lines of the run-log reports, as the region's reports have always named them.
constexpr int kMainFigureReportLine = 3211;
constexpr int kOverlayFigureReportLine = 3228;
// Style bit that marks the figures AddIndicatorToAll gives an indicator object of their own,
// besides the main figure.
constexpr uint32_t kOverlayStyle = 0x40000;
// Bit tested in an indicator's caption flags; kCommandToggleTopIndicators hides or shows the
// figures that carry it.
constexpr uint16_t kTopIndicatorFlag = 1;

// Null means that the id is not a main chart, and OnCommand relies on it to go on to its other
// commands. An id added here never reaches the switch there.
const char* MainChartName(unsigned id) {
    switch (id) {
    case kCommandCandlesticks: return "KLINE";
    case kCommandCloseLine: return "CLOSE";
    case kCommandBarLine: return "BAR";
    case kCommandTowerLine: return "TWR";
    case kCommandEquivolume: return "CNDEQV";
    case kCommandPointAndFigure: return "XO";
    default: return nullptr;
    }
}

// The default stands for kCommandGoldenScale, so call this with the four scale commands only: any
// other id would also give the golden scale.
int ScaleKindOf(unsigned id) {
    switch (id) {
    case kCommandRatioScale: return kScaleGeometric;
    case kCommandEqualScale: return kScaleQuarters;
    case kCommandLogScale: return kScaleLogarithm;
    default: return kScaleGolden;
    }
}

}  // namespace

// The result is that of AddIndicator for the main figure alone. Without a main figure, or when its
// indicator can't be created, 0 is returned before any overlay is touched. Each figure takes
// ownership of its indicator, so a new object is created for every overlay instead of sharing one.
int CCutTechAnalysis::AddIndicatorToAll(const std::string& name, CQXView* view) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!main) return 0;
    std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(name, false);
    if (!indicator) {
        AppendErrorReport(kModule, kSourceFile, kMainFigureReportLine, kOutOfMemory);
        return 0;
    }
    const int result = AddIndicator(std::move(indicator), view, main);
    for (const auto& f : Figures()) {
        auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
        if (!figure || !figure->TestStyle(kOverlayStyle)) continue;
        std::unique_ptr<CTechAnalysisObj> overlay = CreateAnalysisObject(name, false);
        if (!overlay) {
            AppendErrorReport(kModule, kSourceFile, kOverlayFigureReportLine, kOutOfMemory);
            // An overlay whose object can't be created keeps the indicator it had, and the
            // remaining overlays are still switched.
            continue;
        }
        figure->SetAnalysisObj(std::move(overlay), view);
        // Record 0 is the main instrument, so the search for the overlay's record starts at 1. The
        // label is set after the new indicator is in place.
        for (size_t i = 1; i < instruments_.size(); ++i)
            if (instruments_[i]->figure == figure) LabelOverlayFigure(figure, *instruments_[i]);
    }
    return result;
}

// Goes by the last mouse position, not by contextFigure_. With no figure there it gives null,
// which ForEachFigureOfPane accepts as nothing to do.
CDragObjManager* CCutTechAnalysis::PaneAtLastPoint() const {
    CDrawTechKLine* figure = FigureAtPoint(lastMousePoint_);
    return figure ? FindPaneOfFigure(figure->GetId(), nullptr) : nullptr;
}

void CCutTechAnalysis::ForEachFigureOfPane(CDragObjManager* pane,
                                           const std::function<void(CDrawTechKLine*)>& fn) const {
    if (!pane) return;
    for (uint32_t id : pane->MemberIds())
        if (CDrawTechKLine* figure = FindFigure(id)) fn(figure);
}

// Main charts and favourites are taken first, then the region's own commands, and what is left
// goes to the indicators. A result of 0 does not prove that the command was unknown: the cases
// ending in relayout return 0 after doing their work.
int CCutTechAnalysis::OnCommand(unsigned id, void* data) {
    CQXView* view = view_;
    // The figure is kept as an id and looked up anew for each command; context is null when the id
    // is 0 or no longer finds a figure.
    CDrawTechKLine* context = contextFigure_ ? FindFigure(contextFigure_) : nullptr;
    auto relayout = [this, view] {
        RecalcLayout(rect_, view, 0);
        return 0;
    };
    if (const char* chart = MainChartName(id)) return AddIndicatorToAll(chart, view);
    // Both ends belong to the range. The offset from the first id is the index among the formulas,
    // so first + 3 runs the fourth one.
    if (id >= kCommandFirstFavourite && id <= kCommandLastFavourite) return RunFavouriteIndicator(id);
    switch (id) {
    case kCommandRangeStatistics:
        if (view) view->SendViewMessage(int(id), this);
        return 1;
    case kCommandEditBars:
        return OpenMaintenanceDialog();
    case kCommandToggleMainIndicator:
        if (CDrawTechKLine* main = FindFigure(kMainPaneId))
            if (CTechAnalysisObj* indicator = main->GetAnalysisObj()) {
                indicator->SetDrawFlag(indicator->GetDrawFlag() ? 0 : 1);
                invalid_ = rect_;
                if (view) view->InvalidateObject(this);
            }
        return 1;
    case kCommandQuickFormula:
        if (context && context->IsVisible() && context->OnCommand(id, data)) return 1;
        return relayout();
    case kCommandUpdateIndicatorMenu:
    case kCommandUpdateIndicatorMenuAlt:
        return 0;
    case kCommandDeleteFigure:
        DeleteFigureById(context ? int(context->GetId()) : kSelectedFigure, 0);
        return 1;
    case kCommandAbsoluteScale:
    case kCommandPercentScale: {
        const bool absolute = id == kCommandAbsoluteScale;
        // The main pane goes back to the normal scale, while the labels change in the pane under
        // the last mouse point, which may be another one. With kScalePlainLabels the labels are
        // absolute; without it they are in per cent.
        if (CDragObjManager* main = FindPaneOfFigure(kMainPaneId, nullptr))
            ForEachFigureOfPane(main, [](CDrawTechKLine* f) { f->Scale()->SetScaleKind(kScaleNormal); });
        ForEachFigureOfPane(PaneAtLastPoint(), [absolute](CDrawTechKLine* f) {
            if (absolute)
                f->Scale()->AddStyle(kScalePlainLabels);
            else
                f->Scale()->RemoveStyle(kScalePlainLabels);
        });
        return relayout();
    }
    case kCommandInvertPrices:
        // The flag changes before the bars are handed out again, and the layout is recalculated
        // last, over the new data.
        invertedPrices_ = !invertedPrices_;
        for (auto& record : instruments_) HandDataToFigures(record.get());
        return relayout();
    case kCommandFlipScale:
        ForEachFigureOfPane(PaneAtLastPoint(), [](CDrawTechKLine* f) {
            // Exclusive-or turns only this bit and keeps the rest of the kind. Each figure flips
            // from its own state, so a second command restores them all.
            f->SetFigureKind(uint16_t(f->GetFigureKind() ^ kFigureFlipped));
        });
        return relayout();
    case kCommandValueAxisLeft:
    case kCommandValueAxisRight:
        if (id == kCommandValueAxisLeft)
            GetPublicData()->chartOptions &= ~kChartOptionTitleBoxRight;
        else
            GetPublicData()->chartOptions |= kChartOptionTitleBoxRight;
        if (CDrawTechKLine* active = GetActiveSubFigure()) active->RecalAxisScalePos();
        return relayout();
    case kCommandScrollLeft:
    case kCommandScrollRight: {
        CDrawTechKLine* active = GetActiveSubFigure();
        if (!active) active = FindFigure(kMainPaneId);
        // Whole-number division: with 80 bars visible the step is 20, with fewer than 4 it is 0
        // and the figures stay where they are.
        const int quarter = active ? active->GetVisibleCount() / 4 : 0;
        // Left brings the bar a quarter screen before the first into view, right the bar a
        // quarter screen after the last: both move by a quarter, within the bars.
        for (const auto& f : Figures())
            if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) {
                const int first = figure->GetFirstVisible();
                // With 200 bars and 80 visible, lastFirst is 120, so going right from 110 stops at
                // 120, not 130. A figure already at 150 stays there, because the inner max keeps a
                // step right from moving it back. Going left from 10 gives -10, which becomes 0.
                const int lastFirst = std::max(0, figure->GetDataCount() - figure->GetVisibleCount());
                const int to = id == kCommandScrollLeft ? first - quarter
                                                        : std::min(first + quarter, std::max(first, lastFirst));
                figure->SetFirstVisible(view, std::max(0, to));
            }
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
        return 1;
    }
    case kCommandRatioScale:
    case kCommandEqualScale:
    case kCommandLogScale:
    case kCommandGoldenScale: {
        const int kind = ScaleKindOf(id);
        ForEachFigureOfPane(FindPaneOfFigure(kMainPaneId, nullptr), [kind](CDrawTechKLine* f) {
            // Adding the plain-label style also takes the main pane out of per cent, whichever of
            // the four scales is chosen.
            f->Scale()->AddStyle(kScalePlainLabels);
            f->Scale()->SetScaleKind(kind);
        });
        return relayout();
    }
    case kCommandOrdinaryBars:
    case kCommandBarsByDirection:
        // The choice is stored before the bars are handed out again. Unlike price inversion, this
        // ends without a new layout.
        mainCommand_ = id;
        for (auto& record : instruments_) HandDataToFigures(record.get());
        return 1;
    case kCommandDeleteIndications:
        DeleteIndicationFigures();
        DeleteFigureById(kSelectedFigure, 0);
        return 1;
    case kCommandToggleTopIndicators: {
        // Read once, before the loop: asked again for each figure, the answer would change as
        // figures are hidden. If one of three is visible, the first command hides all three and
        // the next shows all three.
        const bool anyShown = AnyVisibleIndicatorWithFlag(kTopIndicatorFlag, kDropFirstPaneHeader);
        ForEachFigureOfPane(panes_.empty() ? nullptr : panes_.front().get(), [&](CDrawTechKLine* f) {
            if (f->GetAnalysisObj() && (f->GetAnalysisObj()->GetCaption().flags & kTopIndicatorFlag))
                f->ShowObject(!anyShown, view);
        });
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
        return 1;
    }
    case kCommandMenuZoomIn:
        // Zooming goes through the key handler, so the menu, the scroll messages and the keys
        // share one path.
        OnKeyDown(kKeyUp, 0, 0, view);
        return 1;
    case kCommandMenuZoomOut:
        OnKeyDown(kKeyDown, 0, 0, view);
        return 1;
    default:
        break;
    }
    // Commands of the indicators: the figure right-clicked, else the first that takes it.
    if (!context) {
        // Hidden figures are passed over, and the search ends at the first figure that returns
        // non-zero.
        for (const auto& f : Figures())
            if (f->IsVisible() && f->OnCommand(id, data)) return 1;
        return 0;
    }
    // A right-clicked figure that is hidden or refuses the command ends the matter; no other
    // figure is tried.
    return context->IsVisible() ? context->OnCommand(id, data) : 0;
}
