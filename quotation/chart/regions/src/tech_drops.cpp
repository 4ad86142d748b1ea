// What the view hands the technical-analysis region: instruments and formulas dropped on it or
// chosen in the keyboard wizard and the formula manager, the scroll and zoom messages of its
// scroll bar and wheel, a layout by names, and the favourite indicators of the menus.
#include "regions/tech_analysis.h"

#include <algorithm>

#include "chart/chart_view.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "ui/input.h"

namespace {

// Formula types drawn as the main chart, and the flags of formulas over the main chart and of
// formulas that want a pane of their own while the region shows only the main one.
constexpr uint8_t kMainChartTypes = 2 | 4 | 8;
constexpr int32_t kFormulaOverMainChart = 8;
constexpr int32_t kFormulaOwnPane = 16;
constexpr double kFactorStep = 1.2;

bool IsMainChartFormula(const CExpression* formula) {
    return (formula->GetKind() & kMainChartTypes) || (formula->GetFlags() & kFormulaOverMainChart);
}

// Two formulas of the same kind of main chart: the same formula for those over the main chart.
bool SameMainChartKind(const CExpression* shown, const CExpression* dropped) {
    if (dropped->GetFlags() & kFormulaOverMainChart) return shown == dropped;
    return (shown->GetKind() & kMainChartTypes) == (dropped->GetKind() & kMainChartTypes);
}

const CExpression* FormulaOf(const CDrawTechKLine* figure) {
    const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
    return indicator ? indicator->GetFormulaEntry() : nullptr;
}

bool ShowsPrices(const CDrawTechKLine* figure) {
    return figure && figure->GetAnalysisObj() && figure->GetAnalysisObj()->HoldsPrices();
}

std::unique_ptr<CTechAnalysisObj> IndicatorOf(const CExpression* formula) {
    std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(formula->GetName(), false);
    if (indicator && !dynamic_cast<CTechAnalysisKLine*>(indicator.get()))
        indicator->BindToEntry(formula);
    return indicator;
}

}  // namespace

int CCutTechAnalysis::OnViewMessage(int code, void* data) {
    if (code == kViewScrollMessage) return OnScroll(ScrollMessage(reinterpret_cast<intptr_t>(data)));
    if (!data) return 0;
    if (code == kViewSetPaneLayout) {
        SetPaneLayout(kViewSetPaneLayout, *static_cast<const PaneLayout*>(data));
        return 1;
    }
    if (code == kViewMainFigureDrop) {
        CDrawTechKLine* main = FindFigure(kMainPaneId);
        return main ? main->OnViewMessage(code, data) : 0;
    }
    const auto* item = static_cast<const DroppedItem*>(data);
    if (item->kind == DropKind::kFormulaChosen)
        return item->formula ? DropFormulaChosen(code, item->formula) : 0;
    // Items dragged from other windows land only on the view they were dropped on; the code is
    // the id of the figure they were dropped over.
    const bool addressed = view_ && item->window != 0 && item->window == view_->GetSafeHwnd();
    if (!addressed || code < 0) return 0;
    CDrawTechKLine* target = FindFigure(uint32_t(code));
    if (!target) return 0;
    switch (item->kind) {
    case DropKind::kInstrument: {
        const StockUserInfo* instrument = item->instrument ? FindStock(item->instrument, false) : nullptr;
        if (!instrument) return 0;
        return AddOverlayStock(instrument, code, "KLINE", 0, nullptr) == 0 ? 1 : 0;
    }
    case DropKind::kFormulaIntoFigure:
        if (!item->formula || target->GetState(1)) return 0;
        return DropFormulaIntoFigure(target, item->formula);
    case DropKind::kFormulaNewFigure:
    case DropKind::kFormulaIntoPane:
        return item->formula ? DropFormulaIntoPane(item->kind, target, item->formula) : 0;
    default:
        return 0;
    }
}

int CCutTechAnalysis::OnScroll(ScrollMessage sub) {
    switch (sub) {
    case ScrollMessage::kHalfScreenForward:
    case ScrollMessage::kHalfScreenBack: {
        CDrawTechKLine* main = FindFigure(kMainPaneId);
        if (!main) return 0;
        const int half = main->GetVisibleCount() / 2;
        const int first = main->GetFirstVisible();
        int to = first;
        if (sub == ScrollMessage::kHalfScreenForward) {
            if (main->GetDataCount() - 1 - first <= half - 1) return 0;
            to = std::min(first + half, main->GetDataCount() - half + 1);
        } else {
            if (first <= 0) return 0;
            to = std::max(0, first - half);
        }
        for (const auto& f : Figures())
            if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) figure->SetFirstVisible(view_, to);
        break;
    }
    case ScrollMessage::kZoomOut:
        OnKeyDown(kKeyDown, 0, 0, view_);
        break;
    case ScrollMessage::kZoomIn:
        OnKeyDown(kKeyUp, 0, 0, view_);
        break;
    case ScrollMessage::kDivideBottomFactor: bottomFactor_ = float(bottomFactor_ / kFactorStep); break;
    case ScrollMessage::kMultiplyBottomFactor: bottomFactor_ = float(bottomFactor_ * kFactorStep); break;
    case ScrollMessage::kDivideTopFactor: topFactor_ = float(topFactor_ / kFactorStep); break;
    case ScrollMessage::kMultiplyTopFactor: topFactor_ = float(topFactor_ * kFactorStep); break;
    default: break;
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return 1;
}

int CCutTechAnalysis::DropFormulaIntoFigure(CDrawTechKLine* target, const CExpression* formula) {
    std::unique_ptr<CTechAnalysisObj> indicator = IndicatorOf(formula);
    return indicator ? AddIndicator(std::move(indicator), view_, target) : 0;
}

CDrawTechKLine* CCutTechAnalysis::DropFormulaOwnPane(const CExpression* formula) {
    CDrawTechKLine* figure = AddPaneFigure(formula->GetName());
    if (std::unique_ptr<CTechAnalysisObj> indicator = IndicatorOf(formula))
        figure->SetAnalysisObj(std::move(indicator), view_);
    GiveUnits();
    HandWorkingBars(figure);
    ReattachToView();
    RestackPanes();
    if (CDrawTechKLine* main = FindFigure(kMainPaneId)) figure->SetFirstVisible(view_, main->GetFirstVisible());
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return figure;
}

int CCutTechAnalysis::DropFormulaIntoPane(DropKind kind, CDrawTechKLine* target,
                                          const CExpression* formula) {
    // The support and resistance lines take no company in their pane.
    if (IndicatorNameOf(target) == "MIKE") return 0;
    std::unique_ptr<CTechAnalysisObj> indicator = IndicatorOf(formula);
    if (!indicator) return 0;
    CDrawTechKLine* figure = AddPaneFigure(formula->GetName());
    figure->SetAnalysisObj(std::move(indicator), view_);
    // Beside prices on a ratio, logarithmic, golden or equal scale the new figure uses it too.
    if (kind != DropKind::kFormulaNewFigure && ShowsPrices(target)) {
        const int targetKind = target->Scale()->GetScaleKind();
        for (int scaleKind : {kScaleGeometric, kScaleLogarithm, kScaleGolden, kScaleQuarters})
            if (targetKind == scaleKind) figure->Scale()->SetScaleKind(scaleKind);
    }
    // Over a pane in per cent the new figure is in per cent too.
    bool percent = false;
    ForEachFigureOfPane(panes_.empty() ? nullptr : panes_.front().get(), [&](CDrawTechKLine* f) {
        if (f != figure && ShowsPrices(f) && !(f->Scale()->GetStyle() & kScalePlainLabels)) percent = true;
    });
    if (percent) {
        ForEachFigureOfPane(panes_.front().get(),
                            [](CDrawTechKLine* f) { f->Scale()->RemoveStyle(kScalePlainLabels); });
        figure->Scale()->RemoveStyle(kScalePlainLabels);
    }
    GiveUnits();
    ReattachToView();
    HandWorkingBars(figure);
    if (ShowsPrices(target)) figure->SetFirstVisible(view_, target->GetFirstVisible());
    JoinFigureToPane(int(figure->GetId()), int(target->GetId()), false);
    if (displayMode_ == kNetValueMode) BuildNetValueBars(view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return 1;
}

int CCutTechAnalysis::DropFormulaChosen(int code, const CExpression* formula) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (IsMainChartFormula(formula)) {
        if (!main) return 0;
        CDrawTechKLine* target = main;
        CDragObjManager* mainPane = FindPaneOfFigure(kMainPaneId, nullptr);
        if (mainPane && mainPane->MemberIds().size() > 1)
            for (uint32_t id : mainPane->MemberIds()) {
                CDrawTechKLine* figure = FindFigure(id);
                const CExpression* shown = FormulaOf(figure);
                if (figure == main || !shown || !SameMainChartKind(shown, formula)) continue;
                // The same formula again takes it away.
                if (shown == formula || shown->GetName() == formula->GetName()) {
                    if (displayMode_ == kNetValueMode) return 0;
                    return DeleteFigureById(int(id), 0) ? 1 : 0;
                }
                target = figure;
                break;
            }
        if (target == main) return DropFormulaIntoPane(DropKind::kFormulaChosen, main, formula);
        return DropFormulaIntoFigure(target, formula);
    }
    CDrawTechKLine* target = nullptr;
    if (code == kViewDropUnderCursor) {
        const int hit = HitTestPane(0, -1);
        target = hit >= 0 ? FindFigure(uint32_t(hit)) : nullptr;
        if (!target && hit >= 0)
            for (const auto& pane : panes_)
                if (pane->GetId() == uint32_t(hit) && !pane->MemberIds().empty())
                    target = FindFigure(pane->MemberIds().front());
    } else if (!(panes_.size() <= 1 && (formula->GetFlags() & kFormulaOwnPane))) {
        CDrawTechKLine* active = GetActiveSubFigure();
        CDragObjManager* mainPane = FindPaneOfFigure(kMainPaneId, nullptr);
        if (code == kViewDropActivePane || (active && !(mainPane && mainPane->IsMember(active->GetId())))) {
            target = active;
        } else if (!panes_.empty()) {
            const std::vector<uint32_t>& last = panes_.back()->MemberIds();
            target = last.empty() ? active : FindFigure(last.front());
        }
    }
    if (!target || ui::GetKeyState(ui::VK_CONTROL) < 0) return DropFormulaOwnPane(formula) ? 1 : 0;
    if (code == kViewDropActivePane) return DropFormulaIntoPane(DropKind::kFormulaIntoPane, target, formula);
    if (target == main) return DropFormulaIntoPane(DropKind::kFormulaChosen, target, formula);
    return DropFormulaIntoFigure(target, formula);
}

int CCutTechAnalysis::RunFavouriteIndicator(unsigned id) {
    // The favourite indicators are the formulas of the formula list, counted as the menu counts
    // them: entries that hold no formula are skipped.
    size_t index = id - kCommandFirstFavourite;
    for (CExpression* formula : OrderedIndicatorFormulas()) {
        if (!formula) continue;
        if (index-- == 0) {
            DroppedItem item;
            item.kind = DropKind::kFormulaChosen;
            item.formula = formula;
            return OnViewMessage(kViewFavouriteIndicator, &item);
        }
    }
    return 0;
}
