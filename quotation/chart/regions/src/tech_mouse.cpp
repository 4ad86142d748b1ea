// Mouse input of the technical-analysis region.
#include "regions/tech_analysis.h"

#include "figures/analysis_object.h"
#include "figures/tech_kline.h"

CDrawTechKLine* CCutTechAnalysis::FigureAtPoint(ui::Point point) const {
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (figure->IsVisible() && !figure->IsOverlayFigure() && figure->GetRect().PtInRect(point))
                return figure;
    return nullptr;
}

int CCutTechAnalysis::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    const ui::Point point(x, y);
    for (const auto& f : Figures())
        if (f->IsVisible() && f->GetRect().PtInRect(point) && f->OnLButtonDblClk(flags, x, y, view))
            return 1;
    CDrawTechKLine* hover = FigureAtPoint(point);
    if (!hover) return 0;
    if (dynamic_cast<const CTechAnalysisKLine*>(hover->GetAnalysisObj())) return 1;
    // One indicator shown alone below the K-line, and the panes it replaced brought back.
    if (!savedPaneNames_.empty()) {
        PaneLayout saved = std::move(savedPaneNames_);
        savedPaneNames_.clear();
        SetPaneLayout(1, std::move(saved));
        return 1;
    }
    PaneLayout layout = GetPaneLayout();
    const std::string alone = IndicatorNameOf(hover);
    savedPaneNames_.assign(layout.begin() + (layout.empty() ? 0 : 1), layout.end());
    SetPaneLayout(1, {{alone}});
    return 1;
}
