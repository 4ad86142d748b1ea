// The chart view side of a page cell: what the regions on a cut page ask of the page they sit
// on. Whether the page takes tables (then the right-side panels leave their title out), the
// side-panel rectangle and the tick panel's rectangle the right-bottom panels hand over, the
// page's side windows (finance data, ex-rights and others) shown at the rectangle of their
// panel, and whether the page shows the right-bottom panels.
#pragma once

#include <map>
#include <memory>

#include "chart/chart_view.h"
#include "pages/right_tab_strip.h"
#include "ui/types.h"

class CViewCutPage;
class PageRegion;

// A right panel's region shows the panel of a panel command (40000-40040); 0 when the region
// holds no panel manager or the panel was already shown.
int SelectRightPanel(PageRegion* region, int panelId);

// The formula library recompiled ("Compile Update Data", code = the message's first word): the
// region of every chart cell of the page, at every depth, refreshes itself.
void BroadcastCompileUpdate(CViewCutPage& page, int code, intptr_t data);

// The page kind of the small pages that are laid out like a table's companion.
inline constexpr int32_t kCompactPageKind = 2;

// What the view keeps of the right-bottom panels' last layout.
struct SidePanelArea {
    bool strip = false;  // the 20-pixel strip under the title
    ui::Rect rect;       // empty: no side panel
};

class PageCellView : public CQXView, public RightPanelOwner {
  public:
    PageCellView();
    ~PageCellView() override;
    PageCellView(const PageCellView&) = delete;
    PageCellView& operator=(const PageCellView&) = delete;

    // The cut page whose cell the view draws into; null while the view is not bound.
    CViewCutPage* CellPage() const;

    // True on a page styled as a linked part of a combined page, a page of the compact kind,
    // and a page that is a pane of a user's cut or sits inside a tab container (the cut that
    // gives a chart its own right panel does not count: the panels are the chart's).
    bool CanHostTable() const override;
    void SetSidePanelRect(bool strip, const ui::Rect& rect) override;
    void SetBottomPanelPage(bool bottomPanels) override { bottomPanelPage_ = bottomPanels; }
    // A chart page has no object that takes the mouse before its regions (the base's answer).
    // The style of the cell page's region (its pan mode among them).
    bool TopRegionHasStyle(uint32_t bits) const override;

    // 30029 keeps the tick panel's rectangle; 40029-40035 show the side window of the id at the
    // record's rectangle, or hide it without a record. Other codes are not the page's (0).
    int SendViewMessage(int code, void* record) override;

    const SidePanelArea& GetSidePanelArea() const { return sidePanel_; }
    const ui::Rect& GetTickPanelRect() const { return tickPanel_; }
    bool IsBottomPanelPage() const { return bottomPanelPage_; }
    // The side window shown (0 none) and the instrument its panel was told (empty: none).
    int GetShownSideWindow() const { return shownSideWindow_; }
    const CodeInfo& GetSideWindowCode() const { return sideCode_; }

    // RightPanelOwner: the side windows are children of the cell.
    ui::Window* FindPanel(int pageId) override;
    ui::Window* AddPanel(int pageId, std::unique_ptr<ui::Window> panel) override;
    ui::Window* PanelParent() override;

  private:
    int ShowSideWindow(int id, const void* record);

    SidePanelArea sidePanel_;
    ui::Rect tickPanel_;
    bool bottomPanelPage_ = false;
    int shownSideWindow_ = 0;
    CodeInfo sideCode_;
    std::map<int, std::unique_ptr<ui::Window>> sideWindows_;
};
