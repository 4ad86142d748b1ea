// The cut page's market, block, ranking and list commands: the parameter each builds is shown
// in the report page (or as the star chart of a star-chart page).
#include "common/stock_user_info.h"
#include "frame/frame_windows.h"
#include "grid/quote_table.h"
#include "pages/block_commands.h"
#include "pages/cut_page.h"
#include "pages/table_window.h"

namespace {

constexpr ui::UINT kStarChartCommand = 30035;

}  // namespace

void CViewCutPage::OnBlockCommand(ui::UINT id) {
    const BlockCatalog catalog = ReadBlockCatalog();
    // Block attributes come from the report-tab group the frame lists, else the page's class.
    std::string section = GetHost()->ReportTabGroup(this);
    if (section.empty()) section = GetTabGroupKey(&source_);
    const BlockCommandServices services = ProgramBlockServices(catalog, section);
    BlockCommandResult r = DecideBlockCommand(source_, int(id), services);
    CTableBaseWnd* table = GetPageTableWindow();
    switch (r.action) {
        case BlockAction::kNone:
            return;
        case BlockAction::kBlockManager:
            // The block manager over the page, in the mode of the command.
            GetFrameWindowFactory().RunBlockManager(this, r.value);
            return;
        case BlockAction::kLargeQuote:
            if (table && table->GetGrid() && table->GetGrid()->m_hWnd)
                table->GetGrid()->SendMessage(ui::WM_COMMAND, id, 0);
            return;
        case BlockAction::kTableCommand:
            if (table && table->m_hWnd) table->SendMessage(ui::WM_COMMAND, ui::WPARAM(r.value), 0);
            return;
        case BlockAction::kRankingGrid:
            ShowRankingGrid(&r.param);
            return;
        case BlockAction::kRankingSort:
            ApplyRankingSort(&r.value);
            return;
        case BlockAction::kDetailPage:
            // The order book of the table's current row when a table stands for the page.
            if (table) {
                if (StockUserInfo* row = table->GetSelectedStock()) r.param.code = row->codeInfo;
            }
            OpenParamInPage(&r.param, kDetailPageId, true);
            return;
        case BlockAction::kShow:
            break;
    }
    // An analysis report may take the range itself.
    if (role_ == PageRole::kReportAnalysis && table) {
        CQXGridTable* grid = table->GetGrid();
        auto* taker = dynamic_cast<AnalysisCommandTaker*>(grid);
        if (taker && taker->HandleAnalysisCommand(id, grid, r.param) != 0) return;
    }
    if (source_.word == kPageKindStarChart) {
        r.param.word = kPageKindStarChart;
        ShowStockPage(r.param, false);
        if (m_hWnd) SendMessage(ui::WM_COMMAND, kStarChartCommand, 0);
        return;
    }
    OpenParamInPage(&r.param, kReportPageId, true);
}

void CViewCutPage::ApplyRankingSort(const int* sortKind) {
    CTableBaseWnd* ranking = GetTableSlot(TableSlot::kRanking);
    if (!sortKind || !ranking || !ranking->GetCurrentStock()) return;
    StockSourceItem param = source_;
    param.word = kPageKindRanking;
    param.kind = *sortKind | 0x100;
    ShowStockPage(param, true);
    LayoutContent();
    if (m_hWnd) Invalidate(false);
    RequestData();
}
