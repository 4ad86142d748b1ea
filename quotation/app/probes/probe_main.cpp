// QuotationProbe, the quotation client as its process tests start it: the same root as the
// shipped Quotation, with one test switch in front of the program's own arguments.
//   QuotationProbe --test-picture FILE     writes a picture of the main frame once it is
//                                     shown, and FILE.online.png once the quote server's login and
//                                     instrument tables are in, and FILE.quotes.png with
//                                     FILE.rows.txt (code, name and last price of the first
//                                     page's rows) once its table shows prices; goes on running
//   QuotationProbe --test-quit-when-shown  ends as soon as the main frame has painted (the
//                                     start-up benchmark)
//   QuotationProbe --test-selection NAME FILE   once on line runs the condition selection with
//                                     a formula and the saved combined condition NAME, and
//                                     writes the result blocks and the page to FILE
//   QuotationProbe --test-wizard TEXT FILE once on line types TEXT on the first page and
//                                     writes what the keyboard wizard listed and chose to FILE,
//                                     its picture to FILE.png; goes on running
//   QuotationProbe --test-pages NAME FILE  makes a new page NAME through the page-naming
//                                     dialog (NAME "-": none), then writes the open pages to FILE,
//                                     pictures to FILE.dialog.png and FILE.png; goes on running
//   QuotationProbe --test-chart ROW FILE   once the first page's table shows prices,
//                                     presses Enter on its row ROW and writes what the chart page
//                                     that opened shows to FILE, its picture to FILE.png
//   QuotationProbe --test-chart-input ROW FILE  as --test-chart, then zooms, wheels to
//                                     the next instrument, shows the trend and clicks its cursor
//   QuotationProbe --test-day-review ROW FILE  as --test-chart, then enters a past day of
//                                     the K-line and writes what the history window shows
//   QuotationProbe --test-tabs FILE        once on line opens a second page and switches
//                                     between the pages by their tabs, writing each step's page
//                                     to FILE and its picture to FILE.<step>.png; goes on running
//   QuotationProbe --test-cutpage FILE     once the first page shows prices opens the chart
//                                     of its first row with Enter, presses Esc on the chart and
//                                     writes each step's page to FILE, pictures to FILE.<step>.png
//   QuotationProbe --test-calculators FILE opens the calculators and the memo browser from
//                                     the page frame's commands in turn, writing each window's
//                                     caption to FILE and its picture to FILE.<name>.png
//   QuotationProbe --test-trade FILE       once on line presses F12 ("交易委托") and writes
//                                     to FILE when the trading client's window came and left
//                                     (picture FILE.png), then ends
//   QuotationProbe --test-period FILE      opens the chart of the first page's first row,
//                                     chooses the five-minute period by its menu command and
//                                     writes the chart's period before and after to FILE
//   QuotationProbe --test-blocks FILE      once on line makes a block in the block manager and
//                                     adds an instrument, shows the block's table, adds a second
//                                     one and opens the instrument selection, writing each step
//                                     to FILE and its pictures to FILE.<step>.png; goes on running
//   QuotationProbe --test-road NAME FILE   runs the user road NAME (user_roads_probe.cpp)
//                                     and writes what each of its steps shows to FILE
//   QuotationProbe --test-alarm MODE FILE  sets up the quote alarm (MODE "set") or reports
//                                     the loaded one ("check"), switches it on and writes the
//                                     hit the alarm list shows to FILE (alarm_probe.h)
//   QuotationProbe --test-backtest CODE FILE  once on line asks the page frame what the
//                                     tester asks for the instrument CODE and writes the answers
//                                     to FILE; goes on running
//   QuotationProbe --test-analysis FILE  makes a user block, runs the block statistics with its
//                                     chart and opens the linkage analysis, writing what they
//                                     show to FILE and pictures to FILE.<window>.png, then ends
//   QuotationProbe --test-condition-alarm start|look FILE  opens the alarm manager, with "start" starts
//                                     the alarms and waits for the first hit, writes its rows
//                                     to FILE and a picture to FILE.png, then closes the program
//   QuotationProbe --test-backtest-wizard FILE  once on line opens the backtest sheet, runs a
//                                     trading system over one instrument, then three, and
//                                     writes each step to FILE (pictures FILE.<step>.png)
//   QuotationProbe --test-schemes SCHEME FILE  once on line opens a second page, chooses the
//                                     colour scheme SCHEME in the system settings and writes what
//                                     the pages show (SCHEME "-": only the first page)
// The probe is driven by its test as by an automation client: the program sees "/Automation" in
// its command line, so the start shows no welcome windows (the tip of the day).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/quotation_app.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "page_probe.h"
#include "chart_probe.h"
#include "cutpage_probe.h"
#include "chart_input_probe.h"
#include "day_review_probe.h"
#include "alarm_probe.h"
#include "calculators_probe.h"
#include "frame_probe.h"
#include "period_probe.h"
#include "tabs_probe.h"
#include "blocks_probe.h"
#include "trade_probe.h"
#include "selection_probe.h"
#include "wizard_probe.h"
#include "backtest_probe.h"
#include "condition_alarm_probe.h"
#include "analysis_probe.h"
#include "backtest_wizard_probe.h"
#include "user_roads_probe.h"
#include "schemes_probe.h"

namespace {

constexpr std::uintptr_t kOnlinePictureTimer = 0x7E57;
constexpr std::uintptr_t kQuotesPictureTimer = 0x7E58;
constexpr int kLastPriceColumn = 10049;
std::string g_onlinePicture;
std::string g_quotesPicture;

// The quote table of the active page when its first row shows a price, else null.
CQXGridTable* PricedFirstPageTable() {
    auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    CViewCutPage* page = frame ? frame->GetPagePane() : nullptr;
    PageTable* cell = page ? page->GetTable() : nullptr;
    auto* table = cell ? dynamic_cast<CQXGridTable*>(cell->GetWindow()) : nullptr;
    if (!table || table->GetRowCount() < 2) return nullptr;
    const int last = table->FindColumnIndex(kLastPriceColumn);
    return last >= 0 && !table->GetItemText(1, last).empty() ? table : nullptr;
}

// Looks every 200 ms whether the first page's table shows prices, then writes its picture and
// its rows.
void TakeQuotesPicture(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    CQXGridTable* table = PricedFirstPageTable();
    if (!table) return;
    ui::KillTimer(hwnd, id);
    ui::test::PumpUntilIdle(300);
    std::ofstream rows(g_quotesPicture.substr(0, g_quotesPicture.size() - 4) + ".rows.txt");
    const int name = table->FindColumnIndex(10047);
    const int last = table->FindColumnIndex(kLastPriceColumn);
    for (int r = 1; r < table->GetRowCount(); ++r) {
        StockUserInfo* s = table->GetRowStock(r);
        if (!s) break;
        rows << s->codeInfo.GetCode() << '\t' << table->GetItemText(r, name) << '\t'
             << table->GetItemText(r, last) << '\n';
    }
    rows.close();
    ui::test::SavePng(ui::test::RenderTopLevelWindow(hwnd), g_quotesPicture);
}

// Looks every 200 ms whether the quote connection is up and the tables have instruments.
void TakeOnlinePicture(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0) return;
    ui::KillTimer(hwnd, id);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(hwnd), g_onlinePicture);
    ui::SetTimer(hwnd, kQuotesPictureTimer, 200, &TakeQuotesPicture);
}

// The program with the probe its switch asked for, started once the main frame is up.
class ProbeApp : public quotation::QuotationApp {
  public:
    std::string picture;
    bool quitWhenShown = false;
    std::string wizardText;
    std::string wizardReport;
    std::string pageName;
    std::string pageReport;
    int chartRow = 0;
    std::string chartReport;
    int chartInputRow = 0;
    std::string chartInputReport;
    int dayReviewRow = 0;
    std::string dayReviewReport;
    std::string tabsReport;
    std::string frameReport;
    std::string cutPageReport;
    std::string periodReport;
    std::string roadName;
    std::string roadReport;
    std::string tradeReport;
    std::string blocksReport;
    std::string alarmMode;
    std::string alarmReport;
    std::string backtestCode;
    std::string backtestReport;
    std::string selectionName;
    std::string selectionReport;
    std::string conditionAlarmReport;
    std::string analysisReport;
    bool conditionAlarmStart = false;
    std::string backtestWizardReport;
    std::string calculatorsReport;
    std::string schemeName;
    std::string schemesReport;
    bool InitInstance() override {
        if (!quotation::QuotationApp::InitInstance()) return false;
        if (!pageReport.empty() && MainFrame())
            StartPageProbe(MainFrame()->GetSafeHwnd(), pageName == "-" ? "" : pageName, pageReport);
        if (!frameReport.empty() && MainFrame()) StartFrameProbe(MainFrame()->GetSafeHwnd(), frameReport);
        if (!tabsReport.empty() && MainFrame()) StartTabsProbe(MainFrame()->GetSafeHwnd(), tabsReport);
        if (!cutPageReport.empty() && MainFrame())
            StartCutPageProbe(MainFrame()->GetSafeHwnd(), cutPageReport);
        if (!periodReport.empty() && MainFrame()) StartPeriodProbe(MainFrame()->GetSafeHwnd(), periodReport);
        if (!roadReport.empty() && MainFrame()) StartUserRoadsProbe(MainFrame()->GetSafeHwnd(), roadName, roadReport);
        if (!tradeReport.empty() && MainFrame()) StartTradeProbe(MainFrame()->GetSafeHwnd(), tradeReport);
        if (!blocksReport.empty() && MainFrame()) StartBlocksProbe(MainFrame()->GetSafeHwnd(), blocksReport);
        if (!alarmReport.empty() && MainFrame()) StartAlarmProbe(MainFrame()->GetSafeHwnd(), alarmMode, alarmReport);
        if (!backtestReport.empty() && MainFrame())
            StartBacktestProbe(MainFrame()->GetSafeHwnd(), backtestCode, backtestReport);
        if (!selectionReport.empty() && MainFrame())
            StartSelectionProbe(MainFrame()->GetSafeHwnd(), selectionName, selectionReport);
        if (!conditionAlarmReport.empty() && MainFrame())
            StartConditionAlarmProbe(MainFrame()->GetSafeHwnd(), conditionAlarmStart, conditionAlarmReport);
        if (!analysisReport.empty() && MainFrame()) StartAnalysisProbe(MainFrame()->GetSafeHwnd(), analysisReport);
        if (!backtestWizardReport.empty() && MainFrame())
            StartBacktestWizardProbe(MainFrame()->GetSafeHwnd(), backtestWizardReport);
        if (!calculatorsReport.empty() && MainFrame())
            StartCalculatorsProbe(MainFrame()->GetSafeHwnd(), calculatorsReport);
        if (!schemesReport.empty() && MainFrame())
            StartSchemesProbe(MainFrame()->GetSafeHwnd(), schemeName, schemesReport);
        if (!wizardReport.empty() && MainFrame())
            StartWizardProbe(MainFrame()->GetSafeHwnd(), wizardText, wizardReport);
        if (!chartReport.empty() && MainFrame())
            StartChartProbe(MainFrame()->GetSafeHwnd(), chartRow, chartReport);
        if (!chartInputReport.empty() && MainFrame())
            StartChartInputProbe(MainFrame()->GetSafeHwnd(), chartInputRow, chartInputReport);
        if (!dayReviewReport.empty() && MainFrame())
            StartDayReviewProbe(MainFrame()->GetSafeHwnd(), dayReviewRow, dayReviewReport);
        if (!picture.empty() && MainFrame()) {
            ui::test::PumpUntilIdle();
            ui::test::SavePng(ui::test::RenderTopLevelWindow(MainFrame()->GetSafeHwnd()), picture);
            g_onlinePicture = picture + ".online.png";
            g_quotesPicture = picture + ".quotes.png";
            ui::SetTimer(MainFrame()->GetSafeHwnd(), kOnlinePictureTimer, 200, &TakeOnlinePicture);
        }
        if (quitWhenShown && MainFrame()) {
            ui::test::PumpUntilIdle();
            std::fflush(nullptr);
            ::_exit(0);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    ProbeApp app;
    if (argc >= 3 && std::string(argv[1]) == "--test-picture") {
        app.picture = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-wizard") {
        app.wizardText = argv[2];
        app.wizardReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-selection") {
        app.selectionName = argv[2];
        app.selectionReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-pages") {
        app.pageName = argv[2];
        app.pageReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-chart") {
        app.chartRow = std::max(1, std::atoi(argv[2]));
        app.chartReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-chart-input") {
        app.chartInputRow = std::max(1, std::atoi(argv[2]));
        app.chartInputReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-day-review") {
        app.dayReviewRow = std::max(1, std::atoi(argv[2]));
        app.dayReviewReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-tabs") {
        app.tabsReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-cutpage") {
        app.cutPageReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-period") {
        app.periodReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-trade") {
        app.tradeReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-blocks") {
        app.blocksReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-analysis") {
        app.analysisReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-condition-alarm") {
        app.conditionAlarmStart = std::string(argv[2]) == "start";
        app.conditionAlarmReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-calculators") {
        app.calculatorsReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-frame") {
        app.frameReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-road") {
        app.roadName = argv[2];
        app.roadReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-alarm") {
        app.alarmMode = argv[2];
        app.alarmReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 3 && std::string(argv[1]) == "--test-backtest-wizard") {
        app.backtestWizardReport = argv[2];
        args.erase(args.begin() + 1, args.begin() + 3);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-backtest") {
        app.backtestCode = argv[2];
        app.backtestReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 4 && std::string(argv[1]) == "--test-schemes") {
        app.schemeName = argv[2];
        app.schemesReport = argv[3];
        args.erase(args.begin() + 1, args.begin() + 4);
    } else if (argc >= 2 && std::string(argv[1]) == "--test-quit-when-shown") {
        app.quitWhenShown = true;
        args.erase(args.begin() + 1);
    }
    static char automation[] = "/Automation";
    args.insert(args.begin() + 1, automation);
    return app.Run(static_cast<int>(args.size()), args.data());
}
