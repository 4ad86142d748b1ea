/*
 * Follows one instrument from the quote table to its K-line, from there to a past day in the
 * history window, and on to the day before. Each timer tick runs the current step, which returns
 * until its window shows loaded data, then presses the next key and resets the tick count. The
 * instrument's code and the last shown date are carried between steps, so that a step does not
 * mistake the earlier content for the new one.
 */
#include "day_review_probe.h"
#include "probe_report.h"
#include "chart_probe_support.h"

#include <sstream>

#include "common/stock_user_info.h"
#include "frame/page_windows.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/history_review_page.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "shell/main_frame.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5B;
// Counted afresh for each step.
constexpr int kGiveUpTicks = 150;  // 30 s
// Left presses from entering the cursor: the cursor lands this many bars before the last.
constexpr int kLeftPresses = 3;

enum class Step { kWaitPrices, kWaitChart, kWaitReview, kWaitStep, kDone };

struct Probe {
    ui::HWND main = 0;
    int row = 1;
    std::string report;
    Step step = Step::kWaitPrices;
    int ticks = 0;
    // The code of the row that was entered; a chart showing another instrument is not accepted.
    std::string code;
    // The date shown before Page Up; the last step waits until the trend shows a different one.
    int32_t shown = 0;
    CChildFrame* table = nullptr;
    std::ostringstream lines;
};
Probe g_probe;

CViewCutPage* ActiveChartCell() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    if (!frame || frame == g_probe.table || !frame->GetPagePane()) return nullptr;
    return FindChartCell(*frame->GetPagePane());
}

// The K-line once it shows the chosen instrument with enough bars, else null. Five bars are the
// least: the last has index 4, three Left presses put the cursor on index 1, and index 0 remains
// as the day before for Page Up.
CCutTechAnalysis* LoadedKLine() {
    auto* region = chart_probe::ShownRegion<CCutTechAnalysis>(g_probe.table);
    const AnalisysObjData* main = region ? region->GetRecord(0) : nullptr;
    if (!main || main->working.size() < size_t(kLeftPresses) + 2) return nullptr;
    return region->GetStock()->codeInfo.GetCode() == g_probe.code ? region : nullptr;
}

// The cell is looked up again for each press, since the pumping after the last one may have
// changed the page. The pause lets one key take effect before the next.
void PressOnChart(int vk) {
    if (CViewCutPage* cell = ActiveChartCell()) ui::SetFocus(cell->m_hWnd);
    ui::test::KeyPress(vk);
    ui::test::PumpUntilIdle(300);
}

// The history window's trend once it shows the points of a day.
CCutStockTrend* ReviewTrend() {
    // Any link from the window down to its trend can be missing while the window loads, so each is
    // checked and a gap gives null, which callers take as "not yet".
    CHisMainWnd* window = GetHistoryWindow();
    auto* content = window ? dynamic_cast<HistoryReviewPage*>(window->Content()) : nullptr;
    CViewCutPage* page = content ? content->Page() : nullptr;
    auto* chart = page ? dynamic_cast<PageChartRegion*>(page->GetRegion()) : nullptr;
    auto* trend = chart ? dynamic_cast<CCutStockTrend*>(chart->Region()) : nullptr;
    return trend && trend->GetPointCount() > 2 ? trend : nullptr;
}

// Focus goes to the page inside the history window, not to the window itself, so that the key
// reaches the page.
void PressOnReview(int vk) {
    CHisMainWnd* window = GetHistoryWindow();
    auto* content = window ? dynamic_cast<HistoryReviewPage*>(window->Content()) : nullptr;
    if (content && content->Page()) ui::SetFocus(content->Page()->m_hWnd);
    ui::test::KeyPress(vk);
    ui::test::PumpUntilIdle(300);
}

void SaveReviewPicture(const char* suffix) {
    if (CHisMainWnd* window = GetHistoryWindow())
        ui::test::SavePng(ui::test::RenderWindow(window->m_hWnd), g_probe.report + suffix);
}

void Finish() {
    // Set first, so that a tick arriving during the shared finish does nothing.
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << "\n";
        {
            // Walks the same links as ReviewTrend but without its demand for more than two points,
            // so that a trend with too few points is still reported.
            CHisMainWnd* window = GetHistoryWindow();
            auto* content = window ? dynamic_cast<HistoryReviewPage*>(window->Content()) : nullptr;
            CViewCutPage* page = content ? content->Page() : nullptr;
            auto* chart = page ? dynamic_cast<PageChartRegion*>(page->GetRegion()) : nullptr;
            auto* trend = chart ? dynamic_cast<CCutStockTrend*>(chart->Region()) : nullptr;
            // Shows how far the window got: visible, content, page, region and trend as 0 or 1,
            // then point count and date, both -1 without a trend. For example "1 1 1 1 0 -1 -1" is
            // a visible window whose page has a region that holds no trend.
            g_probe.lines << "state " << (window && window->IsWindowVisible()) << " " << (content != nullptr) << " "
                          << (page != nullptr) << " " << (page && page->GetRegion()) << " " << (trend != nullptr) << " "
                          << (trend ? trend->GetPointCount() : -1) << " " << (trend ? trend->GetShownDate() : -1) << "\n";
        }
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitPrices: {
            // A non-null result means Enter has already been pressed, so the step must change in
            // this same tick or the next one would press it again.
            StockUserInfo* chosen = chart_probe::EnterOnPricedRow(g_probe.row, &g_probe.table, 300);
            if (!chosen) return;
            g_probe.code = chosen->codeInfo.GetCode();
            g_probe.lines << "row " << g_probe.code << "\n";
            g_probe.step = Step::kWaitChart;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChart: {
            CCutTechAnalysis* region = LoadedKLine();
            if (!region) return;
            ui::test::PumpUntilIdle(500);
            for (int i = 0; i < kLeftPresses; ++i) PressOnChart(ui::VK_LEFT);
            const auto& bars = region->GetRecord(0)->working;
            const int cursor = region->GetCursorIndex();
            // Period, cursor index, the date under the cursor and the date of the bar before it.
            // With 100 bars the cursor is expected at 96 (99 - 3), so the dates are those of bars
            // 96 and 95: the days to compare with the "review" and "stepped" lines. An index
            // without a bar before it gives 0.
            g_probe.lines << "kline " << region->GetPeriodKind() << " " << cursor << " "
                          << (cursor >= 0 && size_t(cursor) < bars.size() ? bars[size_t(cursor)].date : 0)
                          << " " << (cursor > 0 ? bars[size_t(cursor - 1)].date : 0) << "\n";
            PressOnChart(ui::VK_RETURN);
            g_probe.step = Step::kWaitReview;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitReview: {
            CCutStockTrend* trend = ReviewTrend();
            CHisMainWnd* window = GetHistoryWindow();
            // The window can exist while hidden, so finding its trend is not enough.
            if (!trend || !window || !window->IsWindowVisible()) return;
            ui::test::PumpUntilIdle(500);
            g_probe.lines << "review " << trend->GetStock()->codeInfo.GetCode() << " " << trend->GetShownDate()
                          << " " << trend->GetPointCount() << "\n";
            SaveReviewPicture("-review.png");
            // Page Up: the K-line's day before, shown in the same window.
            g_probe.shown = trend->GetShownDate();
            PressOnReview(ui::VK_PRIOR);
            g_probe.step = Step::kWaitStep;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitStep: {
            CCutStockTrend* trend = ReviewTrend();
            CHisMainWnd* window = GetHistoryWindow();
            // Waits for the new date and for its points: ReviewTrend stays null while the day has
            // two or fewer.
            if (!trend || !window || trend->GetShownDate() == g_probe.shown) return;
            ui::test::PumpUntilIdle(500);
            g_probe.lines << "stepped " << trend->GetShownDate() << " " << trend->GetPointCount() << "\n";
            SaveReviewPicture("-stepped.png");
            PressOnReview(ui::VK_ESCAPE);
            // Writes 1 when Esc hid the window. The pointer from before the key is used again,
            // which relies on Esc hiding the window and not destroying it.
            g_probe.lines << "hidden " << !window->IsWindowVisible() << "\n";
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

// The row is used as given; the command line raises it to at least 1 before it gets here.
void StartDayReviewProbe(ui::HWND mainFrame, int row, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.row = row;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
