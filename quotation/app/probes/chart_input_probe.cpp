/*
 * Plays key, wheel and mouse input into a chart page and reports what the chart did with it. Tick
 * runs on a 200 ms timer and moves through the steps in order: each waits until the region it
 * needs has its data, sends the input, notes the state before and after, and sets off what the
 * next step waits for. g_probe keeps the table's frame, so that the chart page can be told from
 * the page it was opened from, and the code of the instrument last shown, by which a change is
 * noticed.
 */
#include "chart_input_probe.h"
#include "probe_report.h"
#include "chart_probe_support.h"

#include <sstream>

#include "base/file.h"
#include "base/path.h"
#include "common/stock_user_info.h"
#include "figures/intraday_figures.h"
#include "figures/tech_kline.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "pages/page_template.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5A;
// Holds for each step by itself, since ticks goes back to 0 whenever a step is done.
constexpr int kGiveUpTicks = 150;  // 30 s

enum class Step { kWaitPrices, kWaitChart, kWaitNext, kWaitTrend, kDone };

struct Probe {
    ui::HWND main = 0;
    int row = 1;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    std::string code;
    CChildFrame* table = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

// Null while the quote table's own frame is still the active one, so input meant for the chart
// does not land on the table page.
CViewCutPage* ActiveChartCell() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    if (!frame || frame == g_probe.table || !frame->GetPagePane()) return nullptr;
    return FindChartCell(*frame->GetPagePane());
}

template <typename T>
T* ShownRegion() {
    return chart_probe::ShownRegion<T>(g_probe.table);
}

// The region counts as loaded only when its record 0 holds raw bars. The condition reads as (code
// empty or equal) ? region : nullptr, so an empty code accepts any instrument.
CCutTechAnalysis* LoadedKLine(const std::string& code) {
    CCutTechAnalysis* region = ShownRegion<CCutTechAnalysis>();
    const AnalisysObjData* main = region ? region->GetRecord(0) : nullptr;
    if (!main || main->raw.empty()) return nullptr;
    return code.empty() || region->GetStock()->codeInfo.GetCode() == code ? region : nullptr;
}

// The difference between the end and the first visible index; 0 when the main pane has no figure.
int VisibleBars(CCutTechAnalysis* region) {
    const CDrawTechKLine* kline = region->FindFigure(kMainPaneId);
    return kline ? kline->GetVisibleEnd() - kline->GetFirstVisible() : 0;
}

// The key as a user presses it with the chart cell focused.
void PressOnChart(int vk) {
    CViewCutPage* cell = ActiveChartCell();
    if (cell) ui::SetFocus(cell->m_hWnd);
    ui::test::KeyPress(vk);
    // Handles the key before returning, so that the caller can read the new state in its next
    // line.
    ui::test::PumpUntilIdle(300);
}

void SavePicture(const char* suffix) {
    ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + suffix);
}

void Finish() {
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitPrices: {
            StockUserInfo* chosen = chart_probe::EnterOnPricedRow(g_probe.row, &g_probe.table, 300);
            // Null means that the row could not be opened yet; the same step tries again on the
            // next tick.
            if (!chosen) return;
            g_probe.code = chosen->codeInfo.GetCode();
            g_probe.lines << "row " << g_probe.code << "\n";
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CCutTechAnalysis* region = LoadedKLine(g_probe.code);
            if (!region) return;
            ui::test::PumpUntilIdle(500);
            // Up zooms in: fewer, wider bars; Down back out.
            const int before = VisibleBars(region);
            PressOnChart(ui::VK_UP);
            PressOnChart(ui::VK_UP);
            const int zoomed = VisibleBars(region);
            SavePicture("-zoomed.png");
            PressOnChart(ui::VK_DOWN);
            PressOnChart(ui::VK_DOWN);
            // Three counts: at the start, after two Up keys and after two Down keys. Zooming
            // worked if the second is smaller than the first, and the third shows whether Down
            // undid it.
            g_probe.lines << "zoom " << before << " " << zoomed << " " << VisibleBars(region) << "\n";
            // One notch of the wheel down over the chart: the next instrument.
            CViewCutPage* cell = ActiveChartCell();
            ui::Rect client;
            cell->GetClientRect(&client);
            ui::test::Wheel(cell->m_hWnd, client.CenterPoint(), -120);
            g_probe.step = Step::kWaitNext;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitNext: {
            CCutTechAnalysis* region = ShownRegion<CCutTechAnalysis>();
            // The region may name the new instrument before its bars are there, so the step waits
            // first for another code and then for loaded bars under that code.
            if (!region || region->GetStock()->codeInfo.GetCode() == g_probe.code) return;
            const std::string next = region->GetStock()->codeInfo.GetCode();
            if (!LoadedKLine(next)) return;
            ui::test::PumpUntilIdle(500);
            g_probe.lines << "wheel " << g_probe.code << " " << next << "\n";
            {
                shell::CPageTabBar& bar = shell::GetMainFrame()->PageTabBar();
                const auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
                // The selected tab's text and the frame's own code stand side by side, to show
                // whether both followed the wheel; "-" stands for a missing frame.
                g_probe.lines << "titled " << bar.PageText(bar.Tabs().GetCurSel()) << " "
                              << (frame ? frame->m_strStockCode : std::string("-")) << "\n";
            }
            SavePicture("-next.png");
            g_probe.code = next;
            PressOnChart(ui::VK_F5);
            g_probe.step = Step::kWaitTrend;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitTrend: {
            CCutStockTrend* trend = ShownRegion<CCutStockTrend>();
            // With at least 3 points the middle minute is 3 / 2 = 1 or later, so there is an
            // earlier minute for Left to step to.
            if (!trend || trend->GetPointCount() < 3) return;
            ui::test::PumpUntilIdle(500);
            CViewCutPage* cell = ActiveChartCell();
            // A click on the price line at a minute puts the cross-hair there; Left steps back.
            const int minute = trend->GetPointCount() / 2;
            CDrawTStockTrend* price = trend->GetPriceFigure();
            // One pixel right of the truncated bar position, at half the height of the price
            // figure.
            const ui::Point at(int(price->GetBarX(minute)) + 1, price->GetRect().CenterPoint().y);
            const int before = trend->GetCursorIndex();
            ui::test::Click(cell->m_hWnd, at);
            ui::test::PumpUntilIdle(300);
            const int clicked = trend->GetCursorIndex();
            PressOnChart(ui::VK_LEFT);
            // Order of the fields: code, minute aimed at, cursor before the click, after the click
            // and after Left. With 241 points the minute is 120, so a cursor that follows reads
            // 120 after the click and 119 after Left.
            g_probe.lines << "cursor " << trend->GetStock()->codeInfo.GetCode() << " " << minute << " "
                          << before << " " << clicked << " " << trend->GetCursorIndex() << "\n";
            SavePicture("-cursor.png");
            // Tab turns the trend into the tick chart.
            PressOnChart(ui::VK_TAB);
            // The pointer is compared first, so IsTickChart is asked only of a region that is
            // still shown. The line reads 1 when the same region has become a tick chart, else 0.
            g_probe.lines << "tab " << (trend == ShownRegion<CCutStockTrend>() && trend->IsTickChart()) << "\n";
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartChartInputProbe(ui::HWND mainFrame, int row, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.row = row;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
