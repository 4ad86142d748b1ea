/*
 * Opens a chart page from the quote table and measures what is drawn on it, then switches with F5
 * to the intraday trend and back. Tick runs on a 200 ms timer; each step waits until the region it
 * needs holds data, lets the page paint, takes one picture of the main frame and counts drawn
 * pixels in it. The frame first seen with the chart is kept in g_probe, so that the later steps
 * can say whether F5 stayed in the same page. Lines gather in memory until Finish hands them over.
 */
#include "chart_probe.h"
#include "probe_report.h"
#include "chart_probe_support.h"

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
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E59;
// Applies to each wait separately: ticks is set back when the row is opened and at each F5.
constexpr int kGiveUpTicks = 150;  // 30 s

enum class Step { kWaitPrices, kWaitChart, kWaitTrend, kWaitKLineAgain, kDone };

struct Probe {
    ui::HWND main = 0;
    int row = 1;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    std::string code;
    CChildFrame* table = nullptr;
    // The frame in which the chart first appeared, kept only to be compared with later ones.
    CChildFrame* chart = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

template <typename T>
T* ShownRegion(CChildFrame** shownIn) {
    return chart_probe::ShownRegion<T>(g_probe.table, shownIn);
}

// The K-line region of the active page frame when it shows the chosen instrument's bars.
CCutTechAnalysis* LoadedChart(CChildFrame** shownIn) {
    // Asks only whether record 0 holds raw bars. The instrument is not compared here; the report
    // gives the codes of the row, the frame and the region for that.
    CCutTechAnalysis* region = ShownRegion<CCutTechAnalysis>(shownIn);
    const AnalisysObjData* main = region ? region->GetRecord(0) : nullptr;
    return main && !main->raw.empty() ? region : nullptr;
}

// The intraday trend region of the active page frame when it holds the day's minutes.
CCutStockTrend* LoadedTrend(CChildFrame** shownIn) {
    CCutStockTrend* region = ShownRegion<CCutStockTrend>(shownIn);
    return region && region->GetPointCount() > 0 ? region : nullptr;
}

// How many pixels of the rectangle (the page pane's client coordinates) are not the chart
// background in the picture of the main frame.
int DrawnPixels(const ui::test::Image& picture, CChildFrame* frame, ui::Rect r) {
    // The rectangle is moved from the pane's to the main frame's client coordinates, which the
    // picture uses. With the pane at (200, 80), a rectangle from (0, 0) to (300, 100) covers x 200
    // to 499 and y 80 to 179, so at most 30000 pixels can count.
    ui::Point origin{0, 0};
    ui::ClientToScreen(frame->GetPagePane()->m_hWnd, &origin);
    ui::ScreenToClient(g_probe.main, &origin);
    r.OffsetRect(origin.x, origin.y);
    const ui::COLORREF back = CQXView::GetBackgroundColor();
    int drawn = 0;
    // Clipped to the picture, so a pane that reaches past its edge is counted only as far as it is
    // visible; right and bottom are exclusive.
    for (int y = std::max(0, int(r.top)); y < std::min(picture.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(picture.width, int(r.right)); ++x)
            if (picture.Pixel(x, y) != back) ++drawn;
    return drawn;
}

// The text of the main frame's selected page tab (the active page's) and the page frame's title.
std::string PageTabText(CChildFrame* frame) {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main) return "-";
    shell::CPageTabBar& bar = main->PageTabBar();
    std::string tab = bar.PageText(bar.Tabs().GetCurSel());
    std::string title = frame->GetWindowText();
    // An empty text becomes "-", so the line keeps two fields: no tab text and the title X give "-
    // X".
    return (tab.empty() ? "-" : tab) + " " + (title.empty() ? "-" : title);
}

// F5 as a user presses it on the chart page: its chart cell has the focus.
void PressF5OnChart(CChildFrame* frame) {
    CViewCutPage* cell = FindChartCell(*frame->GetPagePane());
    // The pane takes the focus when the page has no chart cell, so that the key still goes to the
    // chart page.
    ui::SetFocus(cell ? cell->m_hWnd : frame->GetPagePane()->m_hWnd);
    ui::test::KeyPress(ui::VK_F5);
    // Gives the step that waits for the result of this key its full time.
    g_probe.ticks = 0;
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
            if (!chosen) return;
            g_probe.code = chosen->codeInfo.GetCode();
            g_probe.lines << "row " << g_probe.code << "\n";
            g_probe.lines << "name " << chosen->GetName() << "\n";
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CChildFrame* frame = nullptr;
            CCutTechAnalysis* region = LoadedChart(&frame);
            if (!region) return;
            // Loaded data does not mean a painted chart, so pending messages are handled before
            // anything is measured.
            ui::test::PumpUntilIdle(500);
            g_probe.lines << "frame " << frame->m_strStockCode << "\n";
            g_probe.lines << "shown " << region->GetStock()->codeInfo.GetCode() << "\n";
            g_probe.lines << "bars " << region->GetRecord(0)->raw.size() << "\n";
            g_probe.lines << "kline " << region->FindFigure(kMainPaneId)->GetDataCount() << "\n";
            // Every indicator with its lines and the values its first line holds.
            for (const auto& f : region->Figures()) {
                auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
                CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
                // Figures of another kind, without an indicator or with no lines, are left out of
                // the report.
                if (!indicator || indicator->GetLines().empty()) continue;
                const CLineProperty* first = indicator->GetLines().front().get();
                int values = 0;
                // Counts the cells that hold a real value, leaving out NaN and the formula's own
                // no-value mark: cells NaN, NaN, 3.1, 3.2 give 2. A line without cells gives 0.
                for (int i = 0; first && first->cells && i < first->count; ++i)
                    if (const double v = first->cells[i].value(); !std::isnan(v) && v != kFormulaNoValue)
                        ++values;
                g_probe.lines << "indicator " << indicator->GetCaption().name << " "
                              << indicator->GetLineCount() << " " << values << "\n";
            }
            // Each pane of the picture: its rectangle in the main frame's client coordinates and
            // how many of its pixels are not the chart background.
            const ui::test::Image picture = ui::test::RenderWindow(g_probe.main);
            for (int i = 0; i < region->GetPaneCount(); ++i) {
                const ui::Rect r = region->GetPane(i)->GetRect();
                g_probe.lines << "pane " << r.Width() << " " << r.Height() << " "
                              << DrawnPixels(picture, frame, r) << "\n";
            }
            g_probe.lines << "tab " << PageTabText(frame) << "\n";
            ui::test::SavePng(picture, g_probe.report + ".png");
            // Kept before F5 is pressed, since the next two steps compare their frame with it.
            g_probe.chart = frame;
            PressF5OnChart(frame);
            g_probe.step = Step::kWaitTrend;
            return;
        }
        case Step::kWaitTrend: {
            CChildFrame* frame = nullptr;
            CCutStockTrend* trend = LoadedTrend(&frame);
            if (!trend) return;
            ui::test::PumpUntilIdle(500);
            const ui::test::Image picture = ui::test::RenderWindow(g_probe.main);
            const ui::Rect r = trend->GetRect();
            // "same" means that the trend came up in the page that held the chart, "other" that
            // another frame is active. Then follow the code, the number of points, the size and
            // the drawn pixels.
            g_probe.lines << "trend " << (frame == g_probe.chart ? "same" : "other") << " "
                          << trend->GetStock()->codeInfo.GetCode() << " " << trend->GetPointCount()
                          << " " << r.Width() << " " << r.Height() << " " << DrawnPixels(picture, frame, r)
                          << "\n";
            ui::test::SavePng(picture, g_probe.report + "-trend.png");
            PressF5OnChart(frame);
            g_probe.step = Step::kWaitKLineAgain;
            return;
        }
        case Step::kWaitKLineAgain: {
            CChildFrame* frame = nullptr;
            CCutTechAnalysis* region = LoadedChart(&frame);
            if (!region) return;
            ui::test::PumpUntilIdle(500);
            const ui::test::Image picture = ui::test::RenderWindow(g_probe.main);
            // Bars and panes are written again after the return, to be set against the "bars" and
            // "pane" lines of the first showing.
            g_probe.lines << "back " << (frame == g_probe.chart ? "same" : "other") << " "
                          << region->GetStock()->codeInfo.GetCode() << " " << region->GetRecord(0)->raw.size()
                          << " " << region->GetPaneCount() << "\n";
            for (int i = 0; i < region->GetPaneCount(); ++i) {
                const ui::Rect r = region->GetPane(i)->GetRect();
                // Same fields as the "pane" lines, so a pane that came back empty or in another
                // size stands out.
                g_probe.lines << "backpane " << r.Width() << " " << r.Height() << " "
                              << DrawnPixels(picture, frame, r) << "\n";
            }
            ui::test::SavePng(picture, g_probe.report + "-back.png");
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

// Returns at once and leaves the work to the timer. Only these three fields are set; the step
// starts from its initial value in g_probe, so one call per process is assumed.
void StartChartProbe(ui::HWND mainFrame, int row, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.row = row;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
