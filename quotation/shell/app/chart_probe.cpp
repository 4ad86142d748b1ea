/*
 * Drives the running client from a timer and writes what its chart page shows to a text report,
 * with a picture of the main frame beside it. StartChartProbe stores the inputs and starts the
 * timer. Tick then waits for a priced row in the active page's quote table, opens that row with
 * Enter, and waits until another page frame shows loaded bars. All progress lives in g_probe,
 * which the lookup helpers read too. Report lines collect in memory, and Finish writes them out on
 * both the successful path and the give-up path.
 */
#include "chart_probe.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/file.h"
#include "base/path.h"
#include "chart/chart_view.h"
#include "common/stock_user_info.h"
#include "formula/markers.h"
#include "formula/shared_records.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E59;
constexpr int kLastPriceColumn = 10049;
// Counted per step, because Tick resets the counter when it moves on to the chart: 150 ticks of
// 200 ms are 30 s for each wait.
constexpr int kGiveUpTicks = 150;  // 30 s

enum class Step { kWaitPrices, kWaitChart, kDone };

struct Probe {
    ui::HWND main = 0;
    int row = 1;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    std::string code;
    // The page frame that holds the quote table, not the grid; LoadedChart compares against it.
    CChildFrame* table = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

CQXGridTable* PricedTable(CChildFrame* frame) {
    CViewCutPage* page = frame ? frame->GetPagePane() : nullptr;
    PageTable* cell = page ? page->GetTable() : nullptr;
    auto* table = cell ? dynamic_cast<CQXGridTable*>(cell->GetWindow()) : nullptr;
    // Rows count from 0, so row 1 needs a row count of at least 2.
    if (!table || table->GetRowCount() <= g_probe.row) return nullptr;
    const int last = table->FindColumnIndex(kLastPriceColumn);
    // A negative index means the table has no such column; an empty cell means the price has not
    // arrived, so the caller tries again on the next tick.
    return last >= 0 && !table->GetItemText(g_probe.row, last).empty() ? table : nullptr;
}

// The K-line region of the active page frame when it shows the chosen instrument's bars.
CCutTechAnalysis* LoadedChart(CChildFrame** shownIn) {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    // The quote table's own frame is refused, so the wait lasts until a different page frame is
    // active.
    if (!frame || frame == g_probe.table || !frame->GetPagePane()) return nullptr;
    PageChartRegion* cell = GetChartRegion(*frame->GetPagePane());
    auto* region = cell ? dynamic_cast<CCutTechAnalysis*>(cell->Region()) : nullptr;
    const AnalisysObjData* main = region ? region->GetRecord(0) : nullptr;
    if (!main || main->raw.empty() || !region->GetStock()) return nullptr;
    *shownIn = frame;
    return region;
}

// The "done" line ends the report after a give-up as well, so a reader must look for "gave up" to
// tell the two outcomes apart.
void Finish() {
    g_probe.step = Step::kDone;
    ui::KillTimer(g_probe.main, kProbeTimer);
    g_probe.lines << "done\n";
    base::AtomicReplaceFile(base::WinPath(g_probe.report), g_probe.lines.str());
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        // The number is the enum value: 0 while waiting for prices, 1 while waiting for the chart.
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitPrices: {
            auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
            CQXGridTable* table = PricedTable(frame);
            if (!table) return;
            ui::test::PumpUntilIdle(300);
            // Read after the pump, because messages handled there may change which instrument the
            // row holds.
            StockUserInfo* chosen = table->GetRowStock(g_probe.row);
            if (!chosen) return;
            g_probe.code = chosen->codeInfo.GetCode();
            g_probe.table = frame;
            g_probe.lines << "row " << g_probe.code << "\n";
            // As a user: the row is clicked into focus, then Enter.
            table->SetFocusCell(g_probe.row, 1);
            ui::SetFocus(table->m_hWnd);
            ui::test::KeyPress(ui::VK_RETURN);
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CChildFrame* frame = nullptr;
            CCutTechAnalysis* region = LoadedChart(&frame);
            if (!region) return;
            ui::test::PumpUntilIdle(500);
            g_probe.lines << "frame " << frame->m_strStockCode << "\n";
            // The code the chart really holds, to be compared with the "row" line written before
            // Enter was pressed.
            g_probe.lines << "shown " << region->GetStock()->codeInfo.GetCode() << "\n";
            g_probe.lines << "bars " << region->GetRecord(0)->raw.size() << "\n";
            g_probe.lines << "kline " << region->FindFigure(kMainPaneId)->GetDataCount() << "\n";
            // Every indicator with its lines and the values its first line holds.
            for (const auto& f : region->Figures()) {
                auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
                CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
                // Figures of other types and indicators without lines leave no report line.
                if (!indicator || indicator->GetLines().empty()) continue;
                const CLineProperty* first = indicator->GetLines().front().get();
                // Cells that are NaN or kFormulaNoValue are left out: NaN, 3.5, kFormulaNoValue,
                // 4.0 gives 2. A missing first line or cell array gives 0.
                int values = 0;
                for (int i = 0; first && first->cells && i < first->count; ++i)
                    if (const double v = first->cells[i].value(); !std::isnan(v) && v != kFormulaNoValue)
                        ++values;
                g_probe.lines << "indicator " << indicator->GetCaption().name << " "
                              << indicator->GetLineCount() << " " << values << "\n";
            }
            // Each pane of the picture: its rectangle in the main frame's client coordinates and
            // how many of its pixels are not the chart background.
            const ui::test::Image picture = ui::test::RenderWindow(g_probe.main);
            // The page pane's corner goes through screen coordinates into the main frame's, the
            // system the picture uses. With an origin of x 200, a pane starting at 10 is sampled
            // from 210.
            ui::Point origin{0, 0};
            ui::ClientToScreen(frame->GetPagePane()->m_hWnd, &origin);
            ui::ScreenToClient(g_probe.main, &origin);
            const ui::COLORREF back = CQXView::GetBackgroundColor();
            for (int i = 0; i < region->GetPaneCount(); ++i) {
                ui::Rect r = region->GetPane(i)->GetRect();
                r.OffsetRect(origin.x, origin.y);
                int drawn = 0;
                // Clipped to the picture, with bottom and right exclusive: top -5 and bottom 20
                // scan rows 0 to 19. The width and height reported below stay unclipped.
                for (int y = std::max(0, int(r.top)); y < std::min(picture.height, int(r.bottom)); ++y)
                    for (int x = std::max(0, int(r.left)); x < std::min(picture.width, int(r.right)); ++x)
                        if (picture.Pixel(x, y) != back) ++drawn;
                g_probe.lines << "pane " << r.Width() << " " << r.Height() << " " << drawn << "\n";
            }
            // F5 on the chart page (K-line to trend and back) joins here with the cut page's keys.
            ui::test::SavePng(picture, g_probe.report + ".png");
            // Comes after the picture is saved, so once the report is there the PNG has already
            // been dealt with.
            Finish();
            return;
        }
        // A tick still delivered after Finish ends here; the give-up test above skips this step
        // too, so the report is not written again.
        case Step::kDone:
            return;
    }
}

}  // namespace

// Sets only the inputs; step, ticks and lines keep their initial values from g_probe, so this
// expects one start per process.
void StartChartProbe(ui::HWND mainFrame, int row, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.row = row;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
