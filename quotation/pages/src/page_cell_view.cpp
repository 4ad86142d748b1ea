/*
 * Serves as the view of a page cell: it keeps the side windows that right panels ask for and
 * answers whether the cell may hold a table. Requests come in through SendViewMessage, which
 * stores the tick rectangle, passes side-window ids to ShowSideWindow and leaves the rest to
 * CQXView. Side windows are made on first use, kept by id in sideWindows_ and owned by the view
 * until it is destroyed. The free functions reach the right panels and regions from outside,
 * through the page tree.
 */
#include "pages/page_cell_view.h"

#include "pages/cut_page.h"
#include "pages/page_chart_region.h"
#include "pages/tab_manager_page.h"
#include "regions/region_base.h"
#include "regions/right_panels.h"
#include "ui/window.h"

namespace {

bool IsRightPanel(const CViewCutPage* page) {
    return page && page->GetPageRole() == PageRole::kRightPanel;
}

// A pane of a cut the user made: every enclosing cut but those that give a chart its right
// panel.
bool InUserCut(const CViewCutPage& page) {
    // Climbs one cut at a time up to the outermost page. A chart whose only enclosing cut pairs it
    // with a right panel yields false; if that pair is itself a pane of a cut without one, the
    // next step yields true.
    for (const CViewCutPage* p = &page; p->GetParentPage(); p = p->GetParentPage()) {
        const CViewCutPage* parent = p->GetParentPage();
        if (!IsRightPanel(parent->GetFirstPane()) && !IsRightPanel(parent->GetSecondPane()))
            return true;
    }
    return false;
}

bool InTabContainer(CViewCutPage& page) {
    for (ui::Window* w = page.GetTopCutPage()->GetParent(); w; w = w->GetParent())
        if (dynamic_cast<CQXTabManagerView*>(w)) return true;
    return false;
}

bool IsSideWindowId(int id) { return id >= kPanelFirstSideWindow && id <= kPanelLastSideWindow; }

}  // namespace

// Returns 0 when the region does not hold a right-panel manager or the id is out of range.
int SelectRightPanel(PageRegion* region, int panelId) {
    auto* cell = dynamic_cast<PageChartRegion*>(region);
    auto* manager = cell ? dynamic_cast<CCutRMainManager*>(cell->Region()) : nullptr;
    if (!manager || panelId < kPanelQuoteForm || panelId > kPanelTitleOnly) return 0;
    return manager->SelectPanel(panelId);
}

void BroadcastCompileUpdate(CViewCutPage& page, int code, intptr_t data) {
    // Panes are served before the page's own region, at every depth.
    for (CViewCutPage* pane : {page.GetFirstPane(), page.GetSecondPane()})
        if (pane) BroadcastCompileUpdate(*pane, code, data);
    auto* cell = dynamic_cast<PageChartRegion*>(page.GetRegion());
    if (auto* region = cell ? dynamic_cast<CCutRegion*>(cell->Region()) : nullptr)
        region->OnCompileUpdate(cell->View(), code, data);
}

PageCellView::PageCellView() = default;

PageCellView::~PageCellView() {
    // The windows are closed while their objects still exist; the map frees the objects
    // afterwards.
    for (auto& [id, window] : sideWindows_)
        if (window && window->m_hWnd) window->DestroyWindow();
}

CViewCutPage* PageCellView::CellPage() const {
    // GetWnd gives a void pointer, so it must first go back to ui::Window before the dynamic cast
    // can check for a page.
    return dynamic_cast<CViewCutPage*>(static_cast<ui::Window*>(GetWnd()));
}

bool PageCellView::CanHostTable() const {
    CViewCutPage* page = CellPage();
    if (!page) return false;
    if (page->TestViewStyle(kViewStyleLinkedCombined)) return true;
    if (page->GetPageParam().word == kCompactPageKind) return true;
    return InUserCut(*page) || InTabContainer(*page);
}

bool PageCellView::TopRegionHasStyle(uint32_t bits) const {
    const CViewCutPage* page = CellPage();
    return page && page->GetRegion() && (page->GetRegion()->GetRegionStyle() & bits) != 0;
}

void PageCellView::SetSidePanelRect(bool strip, const ui::Rect& rect) {
    // An empty rectangle never counts as a strip, though it is still stored.
    sidePanel_.strip = strip && !rect.IsRectEmpty();
    sidePanel_.rect = rect;
}

int PageCellView::SendViewMessage(int code, void* record) {
    if (code == kViewMessageTickPanelRect) {
        const auto* notice = static_cast<const RightPanelNotice*>(record);
        // A null record clears the rectangle.
        tickPanel_ = notice ? notice->rect : ui::Rect();
        return 1;
    }
    if (IsSideWindowId(code)) return ShowSideWindow(code, record);
    return CQXView::SendViewMessage(code, record);
}

// A null record means hide, any other means show at the notice's rectangle.
int PageCellView::ShowSideWindow(int id, const void* record) {
    const auto* notice = static_cast<const RightPanelNotice*>(record);
    ui::Window* window = FindPanel(id);
    if (!notice) {
        // The panel of another id is current: its window goes out of sight.
        if (window && window->m_hWnd) window->ShowWindow(ui::SW_HIDE);
        // Only the id now shown resets the state, so a late hide for one panel does not disturb
        // another that has already taken its place.
        if (shownSideWindow_ == id) {
            shownSideWindow_ = 0;
            sideCode_ = CodeInfo();
        }
        return 1;
    }
    // Recorded before the window is looked for, so the id and code are kept even when no window
    // can be made and 0 is returned.
    shownSideWindow_ = id;
    sideCode_ = notice->instrument ? notice->instrument->codeInfo : CodeInfo();
    if (!window && CellPage()) window = MakeRightPanel(this, id);
    if (!window || !window->m_hWnd) return 0;
    // Moved without repainting before it is shown, so it does not appear at its old place. An
    // empty rectangle hides the window but leaves its id current.
    window->MoveWindow(notice->rect, false);
    window->ShowWindow(notice->rect.IsRectEmpty() ? ui::SW_HIDE : ui::SW_SHOW);
    // A panel about the instrument shows the region's.
    if (auto* content = dynamic_cast<RightPanelContent*>(window); content && notice->instrument)
        content->ShowStock(id, sideCode_);
    return 1;
}

ui::Window* PageCellView::FindPanel(int pageId) {
    auto it = sideWindows_.find(pageId);
    return it == sideWindows_.end() ? nullptr : it->second.get();
}

// Takes ownership of the panel. The first window of an id stays: a second one is destroyed and
// null is returned.
ui::Window* PageCellView::AddPanel(int pageId, std::unique_ptr<ui::Window> panel) {
    auto& slot = sideWindows_[pageId];
    if (slot) {
        if (panel && panel->m_hWnd) panel->DestroyWindow();
        return nullptr;
    }
    slot = std::move(panel);
    return slot.get();
}

ui::Window* PageCellView::PanelParent() { return CellPage(); }
