// Cutting a page beyond the plain split: the chart with its right panel, inserting an empty
// cell beside a cell's content, a pane shown at full size and back, and the grid of a
// combination page.
#include <algorithm>

#include "chart/public_data.h"
#include "pages/cut_page.h"

namespace {

// Divides a page into panes and decides what each pane holds afterwards. The content is taken out
// before SplitPage runs, then placed in a pane, or put back if the split fails. Full-size toggling
// works on the chain of parent splits and keeps the earlier sizes in each split page.
// BuildMultiPage divides an empty page recursively into a grid and hands back its cells.
constexpr int kSidePanelWidth = 180;
constexpr int kMultiGridSetting = 26187;  // 多图组合
constexpr int kToggleFullSize = 29998;

}  // namespace

bool CViewCutPage::SplitWithSidePanel(SplitKind kind) {
    if (splitter_ || table_ || kind == SplitKind::kNone) return false;
    // The live region is moved out, not copied, so the chart continues with its state. Until the
    // split succeeds this local is its sole owner, and the failure branch has to give it back
    // along with the view type.
    std::unique_ptr<PageRegion> region = std::move(region_);
    const uint32_t viewType = viewType_;
    const StockSourceItem source = source_;
    viewType_ = 0;
    if (!SplitPage(kind)) {
        region_ = std::move(region);
        viewType_ = viewType;
        return false;
    }
    // The split page keeps the view type although its content has moved to a pane; IsPaneCollapsed
    // reads it from the parent.
    viewType_ = viewType;
    // The chart goes on in the first pane, the panel follows its instrument in the second.
    if (region)
        first_->ShowChart(viewType, source, std::move(region));
    else
        first_->ShowStockPage(source, false);
    // The second pane takes its role and source before its region is built; linking comes after,
    // when both panes have their content.
    second_->role_ = PageRole::kRightPanel;
    second_->source_ = source;
    second_->BuildRightRegion(source);
    first_->LinkPartnerView(second_.get());
    ui::Rect client;
    GetClientRect(&client);
    if (kind == SplitKind::kColumns) {
        // A client width of 1000 with a gap of 4 leaves 1000 - 180 - 4 = 816 for the chart. In a
        // window narrower than panel and gap, the chart gets 0 and not a negative size.
        const int chart = client.Width() - kSidePanelWidth - splitter_->m_cxSplitterGap;
        SetPaneSizes(std::max(0, chart), kSidePanelWidth);
    } else {
        SetPaneSizes(client.Height(), client.Height());
    }
    GetHost()->RequestPageData(first_.get());
    GetHost()->SetCurrentPage(first_.get());
    return true;
}

bool CViewCutPage::SplitMovingContent(SplitKind kind, int toPane) {
    if (splitter_) return false;
    // The content is saved as a node before the region and table are destroyed. It is then rebuilt
    // from that node, in the chosen pane or back here on failure, so pointers to the old region or
    // table are invalid in both cases.
    std::unique_ptr<PageNode> content = ToNode();
    const uint16_t number = unitNumber_;
    region_.reset();
    table_.reset();
    hostedClass_.clear();
    const uint32_t viewType = viewType_;
    viewType_ = 0;
    if (!SplitPage(kind)) {
        BuildFrom(*content);
        unitNumber_ = number;
        return false;
    }
    viewType_ = viewType;
    (toPane ? second_ : first_)->BuildFrom(*content);
    // The number stays with this page and is put back after the rebuild. Any nonzero toPane
    // selects the second pane.
    unitNumber_ = number;
    GetTopCutPage()->RebuildPaneList();
    return true;
}

void CViewCutPage::ToggleFullSize(CViewCutPage* pane) {
    if (!splitter_) return;
    // A saved size of 0 or more means that a pane is enlarged now, and -1 that none is. While one
    // is, the call restores the old sizes whichever pane is passed.
    if (fullSizeSaved_[0] >= 0) {
        SetPaneSizes(fullSizeSaved_[0], fullSizeSaved_[1]);
        fullSizeSaved_[0] = fullSizeSaved_[1] = -1;
        return;
    }
    GetPaneSizes(&fullSizeSaved_[0], &fullSizeSaved_[1]);
    MaximizePane(pane, true);
}

bool CViewCutPage::SplitLeftRight(int toPane) {
    if (toPane == kToggleFullSize) {
        // Outermost first: resizing an outer split scales the inner ones, which would take a
        // full-size pane back to half.
        std::vector<std::pair<CViewCutPage*, CViewCutPage*>> chain;  // (split page, its pane)
        // The walk up gathers the innermost pair first, so the loop below runs backwards to begin
        // with the outermost split.
        for (CViewCutPage* page = this; page->parentPage_; page = page->parentPage_)
            chain.emplace_back(page->parentPage_, page);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            it->first->ToggleFullSize(it->second);
        // False here means that no split was made, not that the toggle failed.
        return false;
    }
    return SplitMovingContent(SplitKind::kColumns, toPane);
}

bool CViewCutPage::SplitTopBottom(int toPane) {
    return SplitMovingContent(SplitKind::kRows, toPane);
}

// A pane counts as collapsed when its own size is 0 or when a page above it is collapsed. The
// climb stops at a right panel, at a parent whose view type is 0, and at the top page, which is
// never collapsed.
bool CViewCutPage::IsPaneCollapsed() const {
    if (!parentPage_) return false;
    int first = 0, second = 0;
    parentPage_->GetPaneSizes(&first, &second);
    const int own = parentPage_->first_.get() == this ? first : second;
    if (own <= 0) return true;
    if (role_ != PageRole::kRightPanel && parentPage_->viewType_ != 0)
        return parentPage_->IsPaneCollapsed();
    return false;
}

void CViewCutPage::BuildGrid(int rows, int cols, std::vector<std::vector<CViewCutPage*>>* cells,
                             int row0, int col0) {
    if (rows == 1 && cols == 1) {
        (*cells)[size_t(row0)][size_t(col0)] = this;
        return;
    }
    // Halve the longer side; a first part of n/2 rows (or columns) gets its share of the room.
    const bool byRows = rows >= cols;
    const int total = byRows ? rows : cols;
    // For 3 rows and 2 columns the first part is 1 row and the second 2. A 1 by 1 cell has
    // returned above, so the longer side is at least 2 and neither part is empty.
    const int firstPart = total / 2;
    if (!SplitPage(byRows ? SplitKind::kRows : SplitKind::kColumns)) return;
    ui::Rect client;
    GetClientRect(&client);
    const int gap = byRows ? splitter_->m_cySplitterGap : splitter_->m_cxSplitterGap;
    const int room = std::max(0, (byRows ? client.Height() : client.Width()) - gap);
    // Whole-number division leaves the remainder to the second pane: a third of 500 gives 166 and
    // 334.
    const int firstSize = room * firstPart / total;
    SetPaneSizes(firstSize, room - firstSize);
    if (byRows) {
        first_->BuildGrid(firstPart, cols, cells, row0, col0);
        second_->BuildGrid(rows - firstPart, cols, cells, row0 + firstPart, col0);
    } else {
        first_->BuildGrid(rows, firstPart, cells, row0, col0);
        second_->BuildGrid(rows, cols - firstPart, cells, row0, col0 + firstPart);
    }
}

std::vector<CViewCutPage*> CViewCutPage::BuildMultiPage(ui::UINT command) {
    TavSettingProperty* setting = GetPublicData()->GetSetting(kMultiGridSetting);
    const GridSize grid = MultiPageGrid(command, setting ? setting->value : std::string());
    // An unknown grid, or a page that already has content or a split, gives an empty list and
    // leaves the page as it is.
    if (grid.rows == 0 || !IsEmptyLeaf() || splitter_) return {};
    std::vector<std::vector<CViewCutPage*>> cells(size_t(grid.rows),
                                                  std::vector<CViewCutPage*>(size_t(grid.cols)));
    BuildGrid(grid.rows, grid.cols, &cells, 0, 0);
    std::vector<CViewCutPage*> out;
    // Cells come out row by row, left to right. Those whose split failed are still null and are
    // left out, so the list can be shorter than rows times columns.
    for (const auto& row : cells)
        for (CViewCutPage* cell : row)
            if (cell) out.push_back(cell);
    GetTopCutPage()->RebuildPaneList();
    return out;
}
