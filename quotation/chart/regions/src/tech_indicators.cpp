// Indicators placed into the panes of the technical-analysis region: an indicator put into a
// figure (or a new pane), and the next or previous formula of the formula list on the active
// indicator pane.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "chart/formula_bridge.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "ui/message_queue.h"

namespace {

constexpr char kCompileUpdateMessage[] = "Compile Update Data";
// Formula types and the flag of formulas drawn as the main chart.
constexpr uint8_t kMainChartTypes = 2 | 4 | 8;
constexpr int32_t kFormulaOverMainChart = 8;

bool IsMainChartKind(const CTechAnalysisObj* indicator) {
    if (dynamic_cast<const CTechAnalysisKLine*>(indicator)) return true;
    const CExpression* formula = indicator ? indicator->GetFormulaEntry() : nullptr;
    return formula &&
           ((formula->GetKind() & kMainChartTypes) || (formula->GetFlags() & kFormulaOverMainChart));
}

}  // namespace

std::vector<CExpression*> OrderedIndicatorFormulas() {
    std::vector<CExpression*> formulas;
    CMapVariabile* map = GetGlobalVariableMap();
    const std::vector<CValue*>* order = map ? map->GetOrder() : nullptr;
    if (!order) return formulas;
    for (CValue* value : *order) {
        base::Object* object = value ? value->GetExpression() : nullptr;
        formulas.push_back(object && object->IsKindOf(CExpression::StaticClass())
                               ? static_cast<CExpression*>(object)
                               : nullptr);
    }
    return formulas;
}

int CCutTechAnalysis::AddIndicator(std::unique_ptr<CTechAnalysisObj> indicator, CQXView* view,
                                   CDrawTechKLine* target) {
    if (!indicator) return 0;
    if (!view) view = view_;
    if (IsMainChartKind(indicator.get()) && !target) target = FindFigure(kMainPaneId);
    if (!target) target = GetActiveSubFigure();
    if (!target) {
        // No indicator pane to take it: placed as a formula chosen by name.
        if (const CExpression* formula = indicator->GetFormulaEntry()) {
            DroppedItem item;
            item.kind = DropKind::kFormulaChosen;
            item.formula = formula;
            OnViewMessage(kViewIndicatorPane, &item);
            return 1;
        }
        AddPaneFigure(indicator->GetCaption().name);
        ReattachToView();
        RestackPanes();
        return 1;
    }
    if (!target->SetAnalysisObj(std::move(indicator), view)) return 0;
    GiveUnits();
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) {
            if (main && figure != main) figure->SetFirstVisible(view, main->GetFirstVisible());
            figure->RemoveStyle(kStyleSelected);
        }
    target->AddStyle(kStyleSelected);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    // The net values are the points of the shown indicator: a new one makes new bars.
    if (displayMode_ == kNetValueMode) BuildNetValueBars(view);
    return 1;
}

int CCutTechAnalysis::CycleIndicator(bool forward, CQXView* view) {
    CDrawTechKLine* active = GetActiveSubFigure();
    const CTechAnalysisObj* current = active ? active->GetAnalysisObj() : nullptr;
    if (!current) return 0;
    const std::vector<CExpression*> order = OrderedIndicatorFormulas();
    if (order.empty()) return 0;
    const std::string name = IndicatorNameOf(active);
    const int n = int(order.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[size_t(i)] && order[size_t(i)]->GetName() == name) at = i;
    // From an indicator outside the list the walk starts at its first or last formula.
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    CExpression* formula = order[size_t(next)];
    if (!formula) return 0;
    std::unique_ptr<CTechAnalysisObj> indicator = CreateAnalysisObject(formula->GetName(), false);
    if (!indicator) return 0;
    indicator->BindToEntry(formula);
    AddIndicator(std::move(indicator), view, nullptr);
    return 1;
}

void CCutTechAnalysis::DeleteIndicationFigures() {
    std::vector<int> ids;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (const CTechAnalysisObj* indicator = figure->GetAnalysisObj())
                if (indicator->GetCaption().flags & kIndicationFlags) ids.push_back(int(figure->GetId()));
    for (int id : ids) DeleteFigureById(id, 0);
}

void CCutTechAnalysis::OnCompileUpdate(CQXView* view, int code, intptr_t data) {
    // A formula changed: every figure computes its indicator over the bars again.
    const int id = int(ui::RegisterWindowMessage(kCompileUpdateMessage));
    if (current_ && !instruments_.empty() && (code == id || code == id - 1))
        HandDataToFigures(instruments_[0].get());
    CCutRegion::OnCompileUpdate(view, code, data);
}
