#include "user_roads_probe.h"

#include <functional>
#include <sstream>
#include <vector>

#include "chart_probe_support.h"
#include "probe_report.h"
#include "base/file.h"
#include "base/path.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/ui/xp_button.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "frame/child_frame.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "shell/main_frame.h"
#include "shell/status_window.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E60;
constexpr int kGiveUpTicks = 200;  // 40 s for each step
constexpr ui::UINT kFiveMinuteCommand = 29856;

// A step answers true when it is done; the next runs at the next tick.
using Step = std::function<bool()>;

struct Probe {
    ui::HWND main = 0;
    std::string report;
    std::vector<Step> steps;
    size_t at = 0;
    int ticks = 0;
    int onlineTicks = 0;
    int elapsed = 0;  // ticks since the start
    CChildFrame* table = nullptr;
    std::string code;
    std::string menuText;  // the context menu's item to choose
    std::ostringstream lines;
};
Probe g_probe;

shell::CMainFrame* Main() { return shell::GetMainFrame(); }
CChildFrame* ActiveFrame() { return dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame()); }

bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    return instruments > 0 && ++g_probe.onlineTicks > 10;
}

// The chart region of the active frame, of either kind, with its instrument.
CCutBase* ActiveChart() {
    CChildFrame* frame = ActiveFrame();
    if (!frame || !frame->GetPagePane()) return nullptr;
    CViewCutPage* cell = FindChartCell(*frame->GetPagePane());
    PageChartRegion* chart = cell ? GetChartRegion(*cell) : nullptr;
    return chart ? chart->Region() : nullptr;
}

CCutTechAnalysis* ActiveBars() {
    auto* kline = dynamic_cast<CCutTechAnalysis*>(ActiveChart());
    const AnalisysObjData* bars = kline && kline->GetStock() ? kline->GetRecord(0) : nullptr;
    return bars && !bars->raw.empty() ? kline : nullptr;
}

// What the user sees of the pages: the tabs and which is marked, the active page, its
// placement and its chart.
void Note(const std::string& name) {
    ui::test::PumpUntilIdle(300);
    shell::CMainFrame* main = Main();
    if (!main) return;
    shell::CPageTabBar& bar = main->PageTabBar();
    g_probe.lines << name << " tabs " << bar.PageCount() << " current " << bar.Tabs().GetCurSel()
                  << "\n";
    for (int i = 0; i < bar.PageCount(); ++i) g_probe.lines << name << " tab " << i << " " << bar.PageText(i) << "\n";
    CChildFrame* active = ActiveFrame();
    int index = -1;
    for (size_t i = 0; i < main->m_pageList.size(); ++i)
        if (main->m_pageList[i] == active) index = int(i);
    g_probe.lines << name << " active " << index << " " << (active ? active->GetPageId() : 0) << "\n";
    g_probe.lines << name << " zoomed " << (active && ui::IsZoomed(active->m_hWnd) ? 1 : 0) << "\n";
    g_probe.lines << name << " title " << main->GetWindowText() << "\n";
    if (CCutBase* chart = ActiveChart()) {
        StockUserInfo* stock = chart->GetStock();
        g_probe.lines << name << " chart " << (dynamic_cast<CCutTechAnalysis*>(chart) ? "kline" : "other")
                      << " " << (stock ? stock->codeInfo.GetCode() : std::string("-")) << "\n";
        if (auto* kline = dynamic_cast<CCutTechAnalysis*>(chart)) {
            const AnalisysObjData* bars = kline->GetRecord(0);
            g_probe.lines << name << " period " << kline->GetPeriodKind() << " bars "
                          << (bars ? bars->raw.size() : 0) << "\n";
        }
    }
    ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + "." + name + ".png");
}

// The first item of the menu (or its sub-menus) whose text holds `text`; 0 when none.
ui::UINT FindMenuCommand(ui::HMENU menu, const std::string& text) {
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        if (ui::HMENU sub = ui::GetSubMenu(menu, i)) {
            if (ui::UINT id = FindMenuCommand(sub, text)) return id;
            continue;
        }
        if (ui::GetMenuString(menu, ui::UINT(i), ui::MF_BYPOSITION).find(text) != std::string::npos)
            return ui::GetMenuItemID(menu, i);
    }
    return 0;
}

// Boxes are noted and answered; a context menu chooses the item named by menuText.
void InstallHooks() {
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall& call) {
        g_probe.lines << "box " << call.text << "\n";
        return ui::IDOK;
    });
    ui::test::SetMenuTrackHook([](const ui::test::MenuTrackCall& call) -> ui::UINT {
        for (int i = 0; g_probe.menuText == "\t" && i < ui::GetMenuItemCount(call.menu); ++i)
            g_probe.lines << "item " << ui::GetMenuString(call.menu, ui::UINT(i), ui::MF_BYPOSITION) << "\n";
        const ui::UINT id = g_probe.menuText.empty() ? 0 : FindMenuCommand(call.menu, g_probe.menuText);
        g_probe.lines << "menu " << g_probe.menuText << " " << (id ? "found" : "missing") << " "
                      << ui::Window::FromHandle(call.owner)->GetRuntimeClass()->className << "\n";
        return id;
    });
}

// --- steps shared by the scenarios ---

Step WaitOnline() { return [] { return Online(); }; }

// Enter on a priced row of the active page's table; then the instrument's K-line with its bars.
Step EnterOnRow(int row) {
    return [row] {
        StockUserInfo* chosen = chart_probe::EnterOnPricedRow(row, &g_probe.table, 300);
        if (chosen) g_probe.code = chosen->codeInfo.GetCode();
        return chosen != nullptr;
    };
}
Step WaitBars() { return [] { return ActiveBars() != nullptr; }; }
Step NoteStep(const std::string& name) {
    return [name] {
        Note(name);
        return true;
    };
}
// A click on the page tab, as the user goes back to a page.
Step ClickTab(int index) {
    return [index] {
        shell::CMainFrame* main = Main();
        ui::Rect rect;
        if (!main || !main->PageTabBar().Tabs().GetItemRect(index, &rect)) return false;
        ui::test::Click(main->PageTabBar().Tabs().m_hWnd,
                        ui::Point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        return true;
    };
}
Step Command(ui::UINT id) {
    return [id] {
        ui::Window::FromHandle(g_probe.main)->SendMessage(ui::WM_COMMAND, id, 0);
        return true;
    };
}
Step Pause(int ticks) {
    auto left = std::make_shared<int>(ticks);
    return [left] { return --*left <= 0; };
}

// --- the scenarios ---

// Enter and a double click on a row whose instrument's page is open show that page again.
std::vector<Step> Reopen() {
    // A deferred contract: its code is longer than the six characters of a stock code.
    constexpr int kRow = 7;
    return {WaitOnline(), EnterOnRow(kRow), WaitBars(), NoteStep("first"), ClickTab(0),
            Pause(2), EnterOnRow(kRow), WaitBars(), NoteStep("enter"), ClickTab(0), Pause(2),
            [] {
                CQXGridTable* grid = chart_probe::PricedTable(ActiveFrame(), kRow);
                if (!grid) return false;
                ui::Rect cell;
                grid->GetCellRect(kRow, 2, &cell);
                ui::test::DoubleClick(grid->m_hWnd, ui::Point((cell.left + cell.right) / 2,
                                                              (cell.top + cell.bottom) / 2));
                return true;
            },
            WaitBars(), NoteStep("double")};
}

// The chart's context menu "分时走势" opens the instrument's trend page, the second time too.
Step RightClickChart(const std::string& item) {
    return [item] {
        CChildFrame* frame = ActiveFrame();
        CViewCutPage* cell = frame && frame->GetPagePane() ? FindChartCell(*frame->GetPagePane()) : nullptr;
        if (!cell) return false;
        ui::test::PumpUntilIdle(300);
        ui::Rect client;
        ui::GetClientRect(cell->m_hWnd, &client);
        g_probe.menuText = item;
        ui::test::Click(cell->m_hWnd, ui::Point(client.Width() / 3, client.Height() / 3),
                        ui::test::Button::Right);
        return true;
    };
}
Step WaitTrend() {
    return [] { return dynamic_cast<CCutStockTrend*>(ActiveChart()) != nullptr || g_probe.ticks > 25; };
}
std::vector<Step> TrendMenu() {
    return {WaitOnline(), EnterOnRow(1), WaitBars(), RightClickChart("分时走势"), WaitTrend(), NoteStep("trend"),
            ClickTab(1), WaitBars(), RightClickChart("分时走势"), WaitTrend(), NoteStep("again")};
}

// Pages kept over a restart: K-line pages of the second row in five-minute bars and of the
// third row, maximised, the first of them in front; the second run only looks.
std::vector<Step> RestoreSave() {
    return {WaitOnline(), EnterOnRow(2), WaitBars(), Command(kFiveMinuteCommand),
            [] {
                CCutTechAnalysis* kline = ActiveBars();
                return kline && kline->GetPeriodKind() == 2;
            },
            ClickTab(0), Pause(2), EnterOnRow(3), WaitBars(), ClickTab(1), WaitBars(),
            [] {
                if (shell::CMainFrame* main = Main(); main && ActiveFrame()) main->MDIMaximize(ActiveFrame());
                return true;
            },
            NoteStep("saved")};
}
std::vector<Step> RestoreCheck() {
    // Then Enter on the row of a restored page shows that page again.
    return {WaitOnline(), [] { return ActiveBars() != nullptr || g_probe.ticks > 75; }, NoteStep("restored"),
            ClickTab(0), Pause(2), EnterOnRow(2), WaitBars(), NoteStep("reentered")};
}

// On a K-line page the user types another instrument's code into the keyboard wizard and takes
// its choice; the cross-hair then reads the new instrument's prices.
std::vector<Step> WizardOnChart() {
    return {WaitOnline(), EnterOnRow(1), WaitBars(),
            [] {
                // The first key reaches the page frame as the chart hands it on; the rest is typed
                // into the wizard's line, which has the focus then.
                ui::test::PumpUntilIdle(300);
                ui::SendMessage(ActiveFrame()->m_hWnd, ui::WM_CHAR, ui::WPARAM('A'), 0);
                ui::test::PumpUntilIdle(200);
                ui::test::TypeText("GTD");
                return true;
            },
            Pause(5),
            [] {
                ui::test::KeyPress(ui::VK_RETURN);
                return true;
            },
            [] {
                CCutTechAnalysis* kline = ActiveBars();
                return kline && kline->GetStock()->codeInfo.GetCode() == "AGTD";
            },
            [] {
                // Into the cross-hair with a click, then the cursor moves to the plot's middle.
                CCutTechAnalysis* kline = ActiveBars();
                CViewCutPage* cell = FindChartCell(*ActiveFrame()->GetPagePane());
                CDrawTechKLine* main = kline ? kline->FindFigure(kMainPaneId) : nullptr;
                if (!cell || !main) return false;
                ui::test::PumpUntilIdle(300);
                const ui::Rect plot = main->Scale()->GetScaleRect();
                const ui::Point middle((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
                ui::test::Click(cell->m_hWnd, ui::Point(middle.x - 40, middle.y - 30));
                ui::test::PumpUntilIdle(200);
                ui::test::MouseMove(cell->m_hWnd, middle);
                ui::test::PumpUntilIdle(300);
                const StockUserInfo* stock = kline->GetStock();
                const int unit = GetStockPriceUnit(&stock->codeInfo);
                const AnalisysObjData* bars = kline->GetRecord(0);
                g_probe.lines << "cross " << kline->GetCursorValueText() << " close "
                              << (bars->working.empty() ? 0.0 : double(bars->working.back().close) / (unit > 0 ? unit : 1))
                              << "\n";
                return true;
            },
            NoteStep("chosen")};
}

// Alt+W opens the window menu, Esc leaves it; a click into the quote table and Enter then open
// the clicked row's page, as if the menu had never been there.
std::vector<Step> MenuThenTable() {
    constexpr int kRow = 3;
    return {WaitOnline(),
            [] {
                CQXGridTable* grid = chart_probe::PricedTable(ActiveFrame(), 1);
                if (!grid) return false;
                g_probe.table = ActiveFrame();
                ui::SetFocus(grid->m_hWnd);
                ui::test::PumpUntilIdle(300);
                ui::test::KeyDown(ui::VK_MENU);
                ui::test::KeyPress('W');
                ui::test::KeyUp(ui::VK_MENU);
                ui::test::PumpUntilIdle(300);
                ui::test::SavePng(ui::test::RenderTopLevelWindow(g_probe.main), g_probe.report + ".menu.png");
                ui::test::KeyPress(ui::VK_ESCAPE);
                ui::test::PumpUntilIdle(300);
                return true;
            },
            [] {
                CQXGridTable* grid = chart_probe::PricedTable(ActiveFrame(), kRow);
                if (!grid) return false;
                g_probe.code = grid->GetRowStock(kRow)->codeInfo.GetCode();
                g_probe.lines << "row " << g_probe.code << "\n";
                ui::Rect cell;
                grid->GetCellRect(kRow, 2, &cell);
                ui::test::Click(grid->m_hWnd, ui::Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
                ui::test::PumpUntilIdle(300);
                ui::test::KeyPress(ui::VK_RETURN);
                return true;
            },
            [] { return ActiveBars() != nullptr || g_probe.ticks > 25; }, NoteStep("entered")};
}

// The quote table over many refreshes with moving prices: where its "现价" column lies and
// where each column ends, each 0.8 s.
std::vector<Step> TableWidths() {
    // On a screen of 1600 by 1000 the table has room to spare, which its columns share.
    std::vector<Step> steps{WaitOnline(), [] {
                                ui::MoveWindow(g_probe.main, 0, 0, 1600, 1000, true);
                                return true;
                            }};
    constexpr int kSamples = 30;
    for (int i = 0; i < kSamples; ++i) {
        steps.push_back(Pause(4));
        steps.push_back([i] {
            CQXGridTable* grid = chart_probe::PricedTable(ActiveFrame(), 1);
            if (!grid) return false;
            ui::Rect cell;
            grid->GetCellRect(0, grid->FindColumnIndex(chart_probe::kLastPriceColumn), &cell);
            g_probe.lines << "width " << i << " " << cell.left << " " << cell.right << "\n";
            g_probe.lines << "columns " << i;
            for (int c = 0; c < grid->GetColumnCount(); ++c) {
                grid->GetCellRect(0, c, &cell);
                g_probe.lines << " " << cell.right;
            }
            g_probe.lines << "\n";
            if (i == 0 || i == kSamples - 1)
                ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + "." + std::to_string(i) + ".png");
            return true;
        });
    }
    // A clicked row is the selected row: its picture shows how it reads.
    steps.push_back([] {
        CQXGridTable* grid = chart_probe::PricedTable(ActiveFrame(), 3);
        if (!grid) return false;
        ui::Rect cell;
        grid->GetCellRect(3, 2, &cell);
        ui::test::Click(grid->m_hWnd, ui::Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        ui::test::PumpUntilIdle(500);
        ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + ".selected.png");
        return true;
    });
    return steps;
}

// The chart's indicators by their captions.
std::string Indicators(CCutTechAnalysis* kline) {
    std::string names;
    for (const auto& f : kline->Figures()) {
        auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
        CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
        if (indicator) names += " " + indicator->GetCaption().name;
    }
    return names;
}

// The tool bar's indicator buttons on a K-line page: each lists its indicators, and the one
// chosen joins the chart.
std::vector<Step> IndicatorButtons() {
    std::vector<Step> steps{WaitOnline(), EnterOnRow(1), WaitBars(), [] {
                                g_probe.lines << "before" << Indicators(ActiveBars()) << "\n";
                                CPublicData* data = ::GetPublicData();
                                const std::string prefix = GetKindPrefix(1);
                                if (data->formulaTable)
                                    data->formulaTable->ForEach([&](const std::string& key, CValue*) {
                                        if (key.rfind(prefix, 0) == 0) g_probe.lines << "formula " << key << "\n";
                                    });
                                return true;
                            }};
    const std::pair<ui::UINT, const char*> buttons[] = {
        {kXpTrendIndicators, "trend"}, {kXpOscillatorIndicators, "oscillator"}, {kXpVolumeIndicators, "volume"}};
    for (const auto& [command, name] : buttons) {
        steps.push_back([command = command, name = std::string(name)] {
            CButtonXP* button = Main() ? Main()->XpButton(command) : nullptr;
            if (!button) return false;
            ui::Rect r;
            ui::GetClientRect(button->m_hWnd, &r);
            g_probe.menuText = "\t";  // the first item with its formula
            g_probe.lines << "button " << name << "\n";
            ui::test::Click(button->m_hWnd, ui::Point(r.Width() / 2, r.Height() / 2));
            return true;
        });
        steps.push_back(Pause(3));
        steps.push_back([name = std::string(name)] {
            CCutTechAnalysis* kline = ActiveBars();
            if (!kline) return false;
            g_probe.lines << "after " << name << Indicators(kline) << "\n";
            return true;
        });
    }
    steps.push_back(NoteStep("indicators"));
    return steps;
}

// The connection pane of the status bar, as the user reads it.
std::string ConnectionText() {
    shell::CQXStatusWnd* status = Main() ? Main()->StatusWindow() : nullptr;
    return status ? status->GetPaneText(1) : std::string();
}

// Started while the exchange is away (the test brings it back later): the seconds until the
// program is on line, and what the status bar said meanwhile; then the exchange goes away again
// (the test stops it once "online" is written) and the status bar and the table show it.
std::vector<Step> Reconnect() {
    auto started = std::make_shared<int>(0);
    return {[started] {
                g_probe.lines << "waiting " << ConnectionText() << "\n";
                *started = g_probe.elapsed;
                return true;
            },
            WaitOnline(),
            [started] {
                g_probe.lines << "online after " << (g_probe.elapsed - *started) / 5 << " s\n";
                g_probe.lines << "status " << ConnectionText() << "\n";
                g_probe.lines.flush();
                base::AtomicReplaceFile(base::WinPath(g_probe.report + ".online"), "online\n");
                return true;
            },
            [] {
                CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
                return !quote || !quote->HasHandle() || !quote->IsConnected();
            },
            Pause(15),
            [] {
                g_probe.lines << "gone status " << ConnectionText() << "\n";
                ui::test::SavePng(ui::test::RenderWindow(g_probe.main), g_probe.report + ".gone.png");
                return true;
            }};
}

void Finish() {
    g_probe.at = g_probe.steps.size();
    ui::test::SetMessageBoxHook(nullptr);
    ui::test::SetMenuTrackHook(nullptr);
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // A step that pumps (or opens a menu) lets the timer come again: that tick waits.
    static bool running = false;
    if (running || g_probe.at >= g_probe.steps.size()) return;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;
    ++g_probe.elapsed;
    if (++g_probe.ticks > kGiveUpTicks) {
        g_probe.lines << "gave up at step " << g_probe.at << "\n";
        return Finish();
    }
    if (!g_probe.steps[g_probe.at]()) return;
    g_probe.ticks = 0;
    if (++g_probe.at == g_probe.steps.size()) Finish();
}

}  // namespace

void StartUserRoadsProbe(ui::HWND mainFrame, const std::string& scenario, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    if (scenario == "reopen") g_probe.steps = Reopen();
    else if (scenario == "trend-menu") g_probe.steps = TrendMenu();
    else if (scenario == "restore-save") g_probe.steps = RestoreSave();
    else if (scenario == "restore-check") g_probe.steps = RestoreCheck();
    else if (scenario == "wizard-chart") g_probe.steps = WizardOnChart();
    else if (scenario == "menu-then-table") g_probe.steps = MenuThenTable();
    else if (scenario == "table-widths") g_probe.steps = TableWidths();
    else if (scenario == "indicator-buttons") g_probe.steps = IndicatorButtons();
    else if (scenario == "reconnect") g_probe.steps = Reconnect();
    else if (scenario == "online") g_probe.steps = {WaitOnline(), NoteStep("online")};
    if (g_probe.steps.empty()) {
        g_probe.lines << "no scenario " << scenario << "\n";
        return Finish();
    }
    InstallHooks();
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}
