// The panes of the technical-analysis region: figures deleted, moved between panes and joined
// into them, the layout rebuilt from names and the pane count changed.
#include "regions/tech_analysis.h"

#include <algorithm>
#include <cctype>

#include "chart/chart_view.h"
#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "regions/splitters.h"

namespace {

constexpr int kNewPane = -1;
// Formula flag of a formula drawn over the main chart.
constexpr int32_t kFormulaOverMainChart = 8;

// Ignores case. The sizes are compared first because std::equal reads as many characters from the
// second text as the first one has.
bool SameName(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool DrawsOverMainChart(const CDrawTechKLine* figure) {
    const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
    const CExpression* formula = indicator ? indicator->GetFormulaEntry() : nullptr;
    return formula && (formula->GetFlags() & kFormulaOverMainChart);
}

}  // namespace

// Panes are found through the figures in them. When no pane has the figure, *index keeps its old
// value.
CDragObjManager* CCutTechAnalysis::FindPaneOfFigure(uint32_t id, int* index) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i]->IsMember(id)) {
            if (index) *index = int(i);
            return panes_[i].get();
        }
    return nullptr;
}

void CCutTechAnalysis::MarkCurrentFigure(const CDrawTechKLine* figure) {
    for (const auto& object : Figures())
        if (auto* f = dynamic_cast<CDrawTechKLine*>(object.get())) f->SetCurrentFigure(f == figure);
}

// The first member of each pane counts as its base and the later ones as overlaid, so a change of
// a pane's members calls for a fresh run.
void CCutTechAnalysis::RefreshOverlayFlags() {
    for (const auto& pane : panes_) {
        const std::vector<uint32_t>& ids = pane->MemberIds();
        for (size_t j = 0; j < ids.size(); ++j)
            if (CDrawTechKLine* figure = FindFigure(ids[j])) figure->SetOverlayFigure(j > 0);
    }
}

// groups_ holds plain pointers to the panes, so its entry goes before panes_ destroys the pane.
void CCutTechAnalysis::RemovePaneAt(size_t index) {
    if (index >= panes_.size()) return;
    CDragObjManager* pane = panes_[index].get();
    groups_.erase(std::remove(groups_.begin(), groups_.end(), pane), groups_.end());
    panes_.erase(panes_.begin() + ptrdiff_t(index));
    // One splitter fewer between the panes left.
    if (!Helpers().empty()) DeleteHelper(Helpers().front().get());
}

// An index past the end appends. groups_ is rebuilt from panes_ to keep the same order, which
// JoinFigureToPane relies on when it swaps entries of both by one index.
CDragObjManager* CCutTechAnalysis::InsertPaneAt(size_t index, const ui::Rect& rect) {
    auto pane = std::make_unique<CDragObjManager>(rect, view_, this);
    CDragObjManager* made = pane.get();
    panes_.insert(panes_.begin() + ptrdiff_t(std::min(index, panes_.size())), std::move(pane));
    groups_.clear();
    for (const auto& p : panes_) groups_.push_back(p.get());
    if (panes_.size() > 1) AddHelper(std::make_unique<CDrawYSplitter>(ui::Rect(), view_, this));
    return made;
}

// A selected figure wins over a merely visible one, hence the two passes; the main figure is never
// returned.
CDrawTechKLine* CCutTechAnalysis::GetActiveSubFigure() const {
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (figure->GetId() != kMainPaneId && figure->TestStyle(kStyleSelected)) return figure;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (figure->GetId() != kMainPaneId && figure->IsVisible()) return figure;
    return nullptr;
}

// Returns 2 when a figure was deleted and 0 otherwise. kSelectedFigure stands for the first figure
// with a selected line, and the main figure goes only with kDeleteMainFigure. Callers looping over
// a pane's members or instruments_ must expect both to shrink during the call.
int CCutTechAnalysis::DeleteFigureById(int id, int flags) {
    CDrawTechKLine* figure = nullptr;
    // A deletion ends what the last right click chose.
    contextFigure_ = 0;
    if (id == -1) return 0;
    if (id == kSelectedFigure) {
        for (const auto& f : Figures())
            if (auto* k = dynamic_cast<CDrawTechKLine*>(f.get()))
                if (k->Scale()->GetSelectedLine() != -1) {
                    figure = k;
                    break;
                }
    } else {
        figure = FindFigure(uint32_t(id));
    }
    if (!figure) return 0;
    const uint32_t figureId = figure->GetId();
    if (figureId == kMainPaneId && !(flags & kDeleteMainFigure)) return 0;
    // current_ falls back to the main record before the overlay record it may point to is erased
    // below.
    if (current_ && current_->figure == figure && !instruments_.empty())
        current_ = instruments_[0].get();
    int index = -1;
    if (CDragObjManager* pane = FindPaneOfFigure(figureId, &index)) {
        pane->RemoveMember(figureId, false);
        if (pane->MemberIds().empty()) RemovePaneAt(size_t(index));
    }
    // The overlay instrument the figure showed goes with it.
    for (size_t i = 1; i < instruments_.size(); ++i)
        if (instruments_[i]->figure == figure) {
            if (current_ == instruments_[i].get()) current_ = instruments_[0].get();
            instruments_.erase(instruments_.begin() + ptrdiff_t(i));
            break;
        }
    // The main record is not erased with its figure; it only loses the pointer.
    for (auto& r : instruments_)
        if (r->figure == figure) r->figure = nullptr;
    // siblings_, top_ and bottom_ hold plain pointers, so they let go of the figure before
    // DeleteFigure.
    siblings_.erase(std::remove(siblings_.begin(), siblings_.end(), figure), siblings_.end());
    if (top_ == figure) top_ = nullptr;
    if (bottom_ == figure) bottom_ = nullptr;
    DeleteFigure(figure);
    RefreshOverlayFlags();
    // With the last overlay gone and none waiting to come back, the first pane returns to plain
    // labels, undoing the switch to percentages that AddOverlayStock may have made.
    if (instruments_.size() <= 1 && !pendingOverlay_ && !panes_.empty())
        for (uint32_t member : panes_[0]->MemberIds())
            if (CDrawTechKLine* k = FindFigure(member)) k->Scale()->AddStyle(kScalePlainLabels);
    RecalcLayout(rect_, view_, 0);
    return 2;
}

// Moves figure id to where target points: another figure, a splitter or one of the two outer drop
// bands. Without insert it joins the target's pane; with insert it gets a pane of its own, or its
// whole pane trades places. Returns 0 when the move is refused and 1 otherwise.
int CCutTechAnalysis::JoinFigureToPane(int id, int target, bool insert) {
    if (id == target || id == -1 || target == -1 || panes_.empty()) return 0;
    CDrawTechKLine* figure = FindFigure(uint32_t(id));
    if (!figure) return 0;
    if (target == kDropFirstPaneHeader || target == kDropLastPaneFoot) {
        CDragObjManager* pane = (target == kDropFirstPaneHeader ? panes_.front() : panes_.back()).get();
        if (pane->MemberIds().empty()) return 0;
        target = int(pane->MemberIds().front());
        insert = true;
    } else if (auto* splitter = dynamic_cast<CDrawYSplitter*>(FindChildById(uint32_t(target)))) {
        // The splitter's other link is used when the first is missing or names the very figure
        // being moved.
        int64_t next = splitter->GetFirstLink(true);
        if (next < 0 || next == id) next = splitter->GetFirstLink(false);
        if (next < 0) return 0;
        target = int(next);
        insert = true;
    }
    int source = -1, into = -1;
    CDragObjManager* from = FindPaneOfFigure(uint32_t(id), &source);
    CDragObjManager* to = FindPaneOfFigure(uint32_t(target), &into);
    if (!from || !to) return 0;
    if (insert) {
        // Only a figure that shares its pane can be split off. The main figure and formulas drawn
        // over the main chart stay with their pane, which moves as a whole.
        if (from->MemberIds().size() > 1 && uint32_t(id) != kMainPaneId && !DrawsOverMainChart(figure)) {
            // A pane of its own in the upper half of the target pane.
            from->RemoveMember(uint32_t(id), false);
            const ui::Rect r = to->GetRect();
            const int middle = r.top + r.Height() / 2;
            CDragObjManager* made =
                InsertPaneAt(size_t(into), ui::Rect(r.left, r.top, r.right, middle));
            made->AddMember(uint32_t(id), false);
            // to is still valid after the insertion, because panes_ holds the panes by pointer and
            // only the pointers moved.
            to->SetRect(ui::Rect(r.left, middle, r.right, r.bottom));
        } else {
            // Panes A, B, C with C's only figure inserted at A become C, B, A. Both lists are
            // swapped to stay in step; within one pane the swap changes nothing.
            std::swap(panes_[size_t(source)], panes_[size_t(into)]);
            std::swap(groups_[size_t(source)], groups_[size_t(into)]);
        }
    } else {
        if (from == to) return 0;
        from->RemoveMember(uint32_t(id), false);
        to->AddMember(uint32_t(id), false);
        if (from->MemberIds().empty()) RemovePaneAt(size_t(source));
    }
    RefreshOverlayFlags();
    RestackPanes();
    return 1;
}

// An outer drop band limits the search to the first or last pane, while other band values search
// all panes. One bit shared with flags is enough.
bool CCutTechAnalysis::AnyIndicatorOfBand(uint16_t flags, int band, bool visibleOnly) const {
    std::vector<CDragObjManager*> panes;
    if (band == kDropFirstPaneHeader || band == kDropLastPaneFoot) {
        if (panes_.empty()) return false;
        panes.push_back((band == kDropFirstPaneHeader ? panes_.front() : panes_.back()).get());
    } else {
        for (const auto& pane : panes_) panes.push_back(pane.get());
    }
    for (CDragObjManager* pane : panes)
        for (uint32_t id : pane->MemberIds()) {
            const CDrawTechKLine* figure = FindFigure(id);
            const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
            if (indicator && (indicator->GetCaption().flags & flags) && (!visibleOnly || figure->IsVisible()))
                return true;
        }
    return false;
}

bool CCutTechAnalysis::AnyIndicatorWithFlag(uint16_t flags, int band) const {
    return AnyIndicatorOfBand(flags, band, false);
}

bool CCutTechAnalysis::AnyVisibleIndicatorWithFlag(uint16_t flags, int band) const {
    return AnyIndicatorOfBand(flags, band, true);
}

// The name is resolved to its formula entry and entries are compared, so an unknown name gives
// false. Only the first pane is looked at.
bool CCutTechAnalysis::IsIndicatorShown(const std::string& name) const {
    const CPublicData* settings = GetPublicData();
    const CExpression* formula = settings ? settings->FindExpValue(name, kFormulaTypeTech) : nullptr;
    if (!formula || panes_.empty()) return false;
    for (uint32_t id : panes_.front()->MemberIds()) {
        const CDrawTechKLine* figure = FindFigure(id);
        const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
        if (indicator && indicator->GetFormulaEntry() == formula) return true;
    }
    return false;
}

void CCutTechAnalysis::ReattachToView() {
    if (!view_) return;
    view_->RemoveAllObjects();
    AttachView(view_, 1);
}

// Emptying the rectangles first means RecalcLayout starts without the panes' earlier heights.
void CCutTechAnalysis::RestackPanes() {
    for (const auto& pane : panes_) pane->SetRect(ui::Rect());
    RecalcLayout(rect_, view_, 0);
}

PaneLayout CCutTechAnalysis::GetPaneLayout() const {
    PaneLayout layout;
    for (const auto& pane : panes_) {
        std::vector<std::string> names;
        for (uint32_t id : pane->MemberIds()) names.push_back(IndicatorNameOf(FindFigure(id)));
        layout.push_back(std::move(names));
    }
    return layout;
}

// The block points straight into current_->working instead of copying the bars, so they must stay
// put during SetDayData.
void CCutTechAnalysis::HandWorkingBars(CDrawTechKLine* figure) {
    if (!figure || !current_ || current_->working.empty()) return;
    DayDataBlock block;
    block.count = int32_t(current_->working.size());
    block.records = current_->working.data();
    figure->SetDayData(block, view_, 0);
}

CDrawTechKLine* CCutTechAnalysis::AddPaneFigure(const std::string& name) {
    CDrawTechKLine* figure = CreateIndicatorFigure(name, 0, kNewPane);
    if (panes_.size() > 1) AddHelper(std::make_unique<CDrawYSplitter>(ui::Rect(), view_, this));
    HandWorkingBars(figure);
    return figure;
}

// Rebuilds the region from rows of indicator names, one row per pane. A keep of 1 preserves
// savedPaneNames_. The list is taken by value because a missing main row is added to it.
void CCutTechAnalysis::SetPaneLayout(int keep, PaneLayout list) {
    if (keep != 1) savedPaneNames_.clear();
    // Every figure goes, the main one too.
    while (!instruments_.empty() && instruments_.size() > 1) instruments_.pop_back();
    // The ids are copied first, because DeleteFigureById changes the member lists and may remove
    // panes.
    std::vector<uint32_t> ids;
    for (const auto& pane : panes_)
        for (uint32_t id : pane->MemberIds()) ids.push_back(id);
    for (uint32_t id : ids) DeleteFigureById(int(id), kDeleteMainFigure);
    ClearPanes();
    // The first figure becomes the main one, so the list has to open with KLINE, in any letter
    // case. A list of just {MACD} becomes {KLINE, MA}, {MACD}.
    if (list.empty() || list.front().empty() || !SameName(list.front().front(), "KLINE"))
        list.insert(list.begin(), {"KLINE", "MA"});
    top_ = bottom_ = nullptr;
    CDrawTechKLine* last = nullptr;
    bool first = true;
    for (size_t i = 0; i < list.size(); ++i) {
        // Read before the row adds its pane, so it is the index that pane will get. The row's
        // first name opens the pane and the later names join it by this index.
        const int pane = int(panes_.size());
        for (size_t j = 0; j < list[i].size(); ++j) {
            const std::string& name = list[i][j];
            const uint32_t fixed =
                first ? kMainPaneId : name == kNetValueIndicator ? kNetValueFigureId : 0;
            CDrawTechKLine* figure = CreateIndicatorFigure(name, fixed, j == 0 ? kNewPane : pane);
            if (first) {
                top_ = figure;
                if (current_) current_->figure = figure;
                first = false;
            } else if (i + 1 == list.size()) {
                // Overwritten for each figure of the last row, so the final one stays as bottom_,
                // while each of them gets the selected style.
                bottom_ = figure;
                figure->AddStyle(kStyleSelected);
            }
            if (current_ && !current_->working.empty())
                cursor_ = int(current_->working.size()) - 1;
            last = figure;
        }
    }
    AddSplitters();
    ShowNetValueFigure();
    if (!top_) top_ = last;
    // A list holding a single figure never reaches the last-row branch, so top_ and bottom_ both
    // end on that figure.
    if (!bottom_) bottom_ = last;
    SetInteractMode(0);
    PlaceTitleBox(false, ui::Rect());
    ReattachToView();
    RecalcLayout(rect_, view_, 0);
    GiveUnits();
    ClearZoomStack();
    ApplyZoomLevel(0, view_, true);
}

// A count that differs from the present one returns 0, with nothing changed, when it is below 1 or
// larger than the number of ordered formulas.
int CCutTechAnalysis::SetPaneCount(int count) {
    if (count == GetPaneCount()) return 1;
    const std::vector<CExpression*> order = OrderedIndicatorFormulas();
    if (count < 1 || int(order.size()) < count) return 0;
    for (size_t i = 1; i < instruments_.size(); ++i)
        if (instruments_[i]->figure) DeleteFigureById(int(instruments_[i]->figure->GetId()), 0);
    // From the last pane back, so a pane removed with its figures does not shift those still to
    // visit.
    for (int i = GetPaneCount() - 1; i >= count; --i) {
        CDragObjManager* pane = GetPane(i);
        if (pane->IsMember(kMainPaneId)) continue;
        // A copy, since each deletion alters the member list and the last one destroys the pane.
        const std::vector<uint32_t> ids = pane->MemberIds();
        for (uint32_t id : ids) DeleteFigureById(int(id), 0);
    }
    // Fewer panes: the deletions laid the region out.
    if (GetPaneCount() == count) return 1;
    for (int j = GetPaneCount(); j < count; ++j) {
        // Pane j takes entry j - 1: growing from 2 panes to 4 uses entries 1 and 2.
        const CExpression* formula = order[size_t(j - 1)];
        if (!formula || formula->GetName().empty()) continue;
        AddPaneFigure(formula->GetName());
        GiveUnits();
    }
    ReattachToView();
    RestackPanes();
    return 1;
}
