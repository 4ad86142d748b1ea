// The zoom of the technical-analysis region: the bar-width level of its panes and the stack of
// range zooms that Down, Escape and the menu step back through.
#include "regions/tech_analysis.h"

#include <algorithm>
#include <cstdlib>

#include "chart/chart_view.h"
#include "figures/tech_kline.h"

namespace {

constexpr uint8_t kZoomStepKinds[] = {3, 4};
// A drag request of this kind drops the remembered ranges without touching the figures.
constexpr uint8_t kZoomForgetAll = 5;

bool IsRangeZoom(uint8_t kind) { return kind == 1 || kind == 2; }
bool IsStepZoom(uint8_t kind) {
    return std::find(std::begin(kZoomStepKinds), std::end(kZoomStepKinds), kind) !=
           std::end(kZoomStepKinds);
}

}  // namespace

// The block carries only kind and range. Nothing is pushed on the stack here, so undoing a zoom
// does not itself become a zoom to undo.
void CCutTechAnalysis::ApplyZoomRecordToFigures(const ZoomHistoryRecord& record) {
    ZoomRequestBlock block;
    block.kind = record.kind;
    block.first = record.first;
    block.second = record.second;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) figure->ApplyZoomRecord(&block);
}

bool CCutTechAnalysis::PopZoomRecord() {
    if (zoomStack_.empty()) return false;
    // Copied, because pop_back ends the life of the element that back() refers to.
    const ZoomHistoryRecord record = zoomStack_.back();
    zoomStack_.pop_back();
    ApplyZoomRecordToFigures(record);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

// Returns the largest absolute result of the figures' SetZoomLevel. 0 also stands for a refused or
// unchanged level and for a step spent on undoing a range zoom.
int CCutTechAnalysis::ApplyZoomLevel(int step, CQXView* view, bool force) {
    // A range zoom is undone before the bars get narrower.
    if (step < 0 && PopZoomRecord()) return 0;
    int level;
    // -1 means that no level has been set yet. The step is then ignored and the first level is
    // used.
    if (zoomLevel_ == -1) {
        level = kZoomLevelFirst;
    } else {
        level = zoomLevel_ + step;
        if (level >= kZoomLevelCount) return 0;
        // Stepping down from level 0 applies level 0 again, and force carries it past the equality
        // test below. In display mode 1 the same step is refused, as is a larger step that lands
        // below -1.
        if (level == -1 && displayMode_ != 1) {
            level = 0;
            force = true;
        } else if (level < 0) {
            return 0;
        }
    }
    if (!force && level == zoomLevel_) return 0;
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    // The main figure can refuse before zoomLevel_ changes, so member and figures stay in
    // agreement.
    if (main && !main->CanApplyZoomLevel(level)) return 0;
    zoomLevel_ = level;
    int result = 0;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) {
            const int r = figure->SetZoomLevel(level, view ? view : view_, nullptr, -1);
            result = std::max(result, std::abs(r));
        }
    return result;
}

// Drag requests may carry kinds 3, 4 and 5, selection requests kinds 1 and 2; other pairs are
// dropped before a figure sees them. Only a selection with a history record adds to the stack, as
// a copy, so the caller keeps its block.
void CCutTechAnalysis::OnZoomRequest(unsigned key, ZoomRequestBlock* block) {
    if (!block) return;
    if (key == kZoomKeyDrag) {
        if (block->kind == kZoomForgetAll) {
            ClearZoomStack();
            return;
        }
        if (!IsStepZoom(block->kind)) return;
    } else if (key != kZoomKeySelection || !IsRangeZoom(block->kind)) {
        return;
    }
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) figure->ApplyZoomRecord(block);
    // A range zoom remembers the range it left.
    if (key == kZoomKeySelection && block->history) zoomStack_.push_back(*block->history);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

CQXBase* CCutTechAnalysis::GetHoverFigure() const { return FigureAtPoint(lastMousePoint_); }

// The figure is chosen by the last mouse point, not by the rectangle, so OnMouseMove must have
// stored the point before.
int CCutTechAnalysis::OnRangeSelected(const ui::Rect& range) {
    CDrawTechKLine* hover = FigureAtPoint(lastMousePoint_);
    if (!hover || !hover->IsVisible()) return 0;
    return hover->RequestZoom(range.left, range.top, range.right, range.bottom, nullptr);
}

// Each call undoes one remembered range and stays in the mode. Only with an empty stack does it
// leave the mode, hide the title box and return what the base class reported.
int CCutTechAnalysis::EndInteractMode() {
    if (PopZoomRecord()) return 1;
    const int previous = CCutRegion::EndInteractMode();
    SetInteractMode(0);
    PlaceTitleBox(false, ui::Rect());
    if (IsVisible()) OnCompileUpdate(view_, 0, 0);
    return previous;
}

// The text must point to a std::string. The wording follows the same stack that EndInteractMode
// tests, so the menu names what that call will do.
int CCutTechAnalysis::OnUpdateMenu(unsigned item, void* text) {
    if (!item || !text) return 0;
    *static_cast<std::string*>(text) = zoomStack_.empty() ? "返回(&B)" : "取消放大(&B)";
    return 1;
}
