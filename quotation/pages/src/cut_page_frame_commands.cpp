// The page frame's commands that act on its current cut page: the unit operations of the unit
// menu, the splits, back, its instrument into a block, and the star chart's choices, with their
// menu states; the range statistics of its chart.
#include "frame/child_frame.h"
#include "pages/block_membership.h"
#include "pages/block_menus.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/cut_page_host.h"
#include "pages/page_cells.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/quick_actions.h"
#include "ui/message_map.h"

namespace {

constexpr ui::UINT kLeftInsert = 29993;
constexpr ui::UINT kTopInsert = 29994;
constexpr ui::UINT kRightInsert = 29995;
constexpr ui::UINT kBottomInsert = 29996;
constexpr ui::UINT kFullSizeToggle = 29998;
constexpr ui::UINT kStarSettings = 29232;

// The content keeps its place on the far side of the new empty cell.
constexpr int kContentToSecond = 1;
constexpr int kContentToFirst = 0;

bool IsStarChoice(ui::UINT id) { return id >= kCmdStarFirst && id <= kCmdStarLast && id != kStarSettings; }

}  // namespace

bool CutPageFrameView::OnFrameCommand(ui::UINT id) {
    CViewCutPage* active = ActivePage();
    if (!active) return false;
    switch (id) {
        case kLeftInsert:
            return active->SplitLeftRight(kContentToSecond), true;
        case kRightInsert:
            return active->SplitLeftRight(kContentToFirst), true;
        case kTopInsert:
            return active->SplitTopBottom(kContentToSecond), true;
        case kBottomInsert:
            return active->SplitTopBottom(kContentToFirst), true;
        case kFullSizeToggle:
            return active->SplitLeftRight(int(kFullSizeToggle)), true;
        case kCmdPageReturn:
            // As Esc on the page: drawn objects, the cut box, the grid, the next page window.
            active->GetHost()->RunEscape(active);
            return true;
        default:
            break;
    }
    if (id == kCmdRangeStatistics) {
        PageChartRegion* chart = GetChartRegion(*active);
        if (chart) chart->ShowRangeStatistics();
        return chart != nullptr;
    }
    if (id == kCmdAddToOwnBlock) {
        CutPageHost* host = active->GetHost();
        return ToggleInBlock(OwnBlockNameOr(host->OwnBlockName()), active->GetPageParam().code) != MembershipEdit::kFailed;
    }
    if ((id >= kCmdAddToUserBlockFirst && id <= kCmdAddToUserBlockLast) ||
        (id >= kCmdAddToSystemBlockFirst && id <= kCmdAddToSystemBlockLast)) {
        const std::optional<BlockRef> block = ResolveBlockCommand(ReadBlockCatalog(), int(id));
        return block && AddToBlock(block->name, active->GetPageParam().code) != MembershipEdit::kFailed;
    }
    if (IsStarChoice(id)) {
        PageRegion* region = active->GetRegion();
        return region && region->OnCommand(id) != 0;
    }
    return active->OnSplitCommand(id);  // 29997 and 30012-30014; the page may be gone after
}

bool CutPageFrameView::UpdateFrameCommand(ui::CmdUI* cmd) {
    if (!IsStarChoice(cmd->m_nID)) return false;
    CViewCutPage* active = ActivePage();
    PageRegion* region = active ? active->GetRegion() : nullptr;
    cmd->Enable(region != nullptr);
    cmd->SetCheck(region && region->IsCommandChecked(cmd->m_nID) ? 1 : 0);
    return true;
}
