// The built Quotation on the roads a new user takes: an instrument's page opened again from the
// quote table, the table's context menu, the pages kept over a restart. Each run writes what
// its steps showed, with pictures beside the report for looking at.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

class QuotationUserRoadsProcessTest : public shelltest::QuotationProcess {
  protected:
    // Runs the road to its end and answers its report (the program goes on running).
    std::string RunRoad(const std::string& road, const std::string& name) {
        const std::string report = std::string(SHELL_PICTURE_DIR) + "/" + name;
        base::File::Remove(base::WinPath(report));
        if (!linked_) {
            for (const char* library : {"Linvora", "Zelcor"})
                EXPECT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
            // The shipped indicators, so that the pictures show the charts as a user sees them.
            CopyShippedFormulas();
            linked_ = true;
        }
        Start({"--test-road", road, report});
        EXPECT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                            55000))
            << ReadText(report);
        EXPECT_FALSE(ended_) << status_;
        const std::string text = ReadText(report);
        EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
        return text;
    }
    void CloseAndRestart() {
        ASSERT_TRUE(Close());
        ExpectCleanEnd();
        ended_ = false;
    }
    static bool Has(const std::string& text, const std::string& line) {
        return text.find(line + "\n") != std::string::npos;
    }
    bool linked_ = false;
};

TEST_F(QuotationUserRoadsProcessTest, AnOpenInstrumentPageIsShownAgainNotOpenedTwice) {
    const std::string text = RunRoad("reopen", "quotation_road_reopen");
    // The report page and one page of the instrument, whichever road opened it again.
    EXPECT_TRUE(Has(text, "first tabs 2 current 1")) << text;
    EXPECT_TRUE(Has(text, "enter tabs 2 current 1")) << text;
    EXPECT_TRUE(Has(text, "double tabs 2 current 1")) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationUserRoadsProcessTest, TheChartMenusTrendOpensTheMarketsTrendPage) {
    const std::string text = RunRoad("trend-menu", "quotation_road_trend_menu");
    // One menu for each of the two right clicks, so that the chosen command runs once.
    size_t menus = 0;
    for (size_t at = text.find("menu 分时走势 found"); at != std::string::npos; at = text.find("menu 分时走势 found", at + 1))
        ++menus;
    EXPECT_EQ(menus, 2u) << text;
    EXPECT_EQ(text.find("box "), std::string::npos) << text;
    // The gold market's trend page is made on first use, in front and marked, with the trend of
    // the K-line's instrument; the second time the same page shows it again.
    for (const char* step : {"trend", "again"}) {
        const std::string s = step;
        EXPECT_TRUE(Has(text, s + " tabs 3 current 2")) << text;
        EXPECT_TRUE(Has(text, s + " tab 2 黄金分时")) << text;
        EXPECT_NE(text.find(s + " active 2 "), std::string::npos) << text;
        EXPECT_TRUE(Has(text, s + " chart other AU9999")) << text;
    }
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
    // Made once and stored as a page of that name.
    EXPECT_TRUE(base::PathExists(base::WinPath(dir_ + "/SelfDir/") + "黄金分时.qte"));
}

TEST_F(QuotationUserRoadsProcessTest, PagesComeBackAsTheyWereAfterARestart) {
    const std::string saved = RunRoad("restore-save", "quotation_road_restore_save");
    ASSERT_TRUE(Has(saved, "saved tabs 3 current 1")) << saved;
    ASSERT_TRUE(Has(saved, "saved zoomed 1")) << saved;
    CloseAndRestart();
    const std::string restored = RunRoad("restore-check", "quotation_road_restore_check");
    // The same tabs with the same texts, the K-line page in front and marked, maximised, with
    // its instrument, its period and its bars.
    auto lineOf = [](const std::string& text, const std::string& head) {
        const size_t at = text.find(head);
        return at == std::string::npos ? std::string() : text.substr(at + head.size(), text.find('\n', at) - at - head.size());
    };
    EXPECT_EQ(lineOf(restored, "restored tabs "), lineOf(saved, "saved tabs ")) << restored;
    EXPECT_EQ(lineOf(restored, "restored tab 0 "), lineOf(saved, "saved tab 0 ")) << restored;
    EXPECT_EQ(lineOf(restored, "restored tab 1 "), lineOf(saved, "saved tab 1 ")) << restored;
    EXPECT_EQ(lineOf(restored, "restored tab 2 "), lineOf(saved, "saved tab 2 ")) << restored;
    EXPECT_EQ(lineOf(restored, "restored active "), lineOf(saved, "saved active ")) << restored;
    EXPECT_TRUE(Has(restored, "restored zoomed 1")) << restored;
    EXPECT_EQ(lineOf(restored, "restored chart "), lineOf(saved, "saved chart ")) << restored;
    EXPECT_NE(restored.find("restored period 2 bars "), std::string::npos) << restored;
    EXPECT_EQ(restored.find("bars 0\n"), std::string::npos) << restored;
    EXPECT_EQ(lineOf(restored, "restored title "), lineOf(saved, "saved title ")) << restored;
    // Its row's Enter finds the restored page: no tab is added.
    EXPECT_TRUE(Has(restored, "reentered tabs 3 current 1")) << restored;
    EXPECT_EQ(lineOf(restored, "reentered chart "), lineOf(saved, "saved chart ")) << restored;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationUserRoadsProcessTest, AWizardChoiceOnAChartRetitlesItAndItsCrossHairReadsTheNewPrices) {
    const std::string text = RunRoad("wizard-chart", "quotation_road_wizard_chart");
    // The page, its tab and the window title name the chosen instrument.
    EXPECT_TRUE(Has(text, "chosen chart kline AGTD")) << text;
    EXPECT_TRUE(Has(text, "chosen tab 1 AGTD")) << text;
    EXPECT_TRUE(Has(text, "chosen title 行情分析系统 - [白银延期]")) << text;
    // The cross-hair's price lies in the range of the new instrument's prices.
    const size_t at = text.find("cross ");
    ASSERT_NE(at, std::string::npos) << text;
    double cross = 0, close = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "cross %lf close %lf", &cross, &close), 2) << text;
    EXPECT_GT(cross, close * 0.5) << text;
    EXPECT_LT(cross, close * 2) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationUserRoadsProcessTest, AfterEscLeavesAMenuTheClickedTableTakesTheKeys) {
    const std::string text = RunRoad("menu-then-table", "quotation_road_menu_focus");
    // Enter reached the table: the clicked row's instrument page is in front.
    const size_t at = text.find("row ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string code = text.substr(at + 4, text.find('\n', at) - at - 4);
    EXPECT_TRUE(Has(text, "entered chart kline " + code)) << text;
    EXPECT_TRUE(Has(text, "entered tabs 2 current 1")) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationUserRoadsProcessTest, TheQuoteTablesColumnsKeepTheirPlaceFromRefreshToRefresh) {
    const std::string text = RunRoad("table-widths", "quotation_road_table_widths");
    std::set<std::string> places;
    for (size_t at = text.find("width "); at != std::string::npos; at = text.find("width ", at + 1))
        places.insert(text.substr(text.find(' ', at + 6) + 1, text.find('\n', at) - text.find(' ', at + 6) - 1));
    EXPECT_EQ(places.size(), 1u) << text;
    // A column widens for a wider text than it had; none narrows as the prices move.
    std::vector<int> previous;
    int samples = 0;
    for (size_t at = text.find("columns "); at != std::string::npos; at = text.find("columns ", at + 1)) {
        std::istringstream line(text.substr(at + 8, text.find('\n', at) - at - 8));
        int sample = 0;
        line >> sample;
        std::vector<int> rights{std::istream_iterator<int>(line), std::istream_iterator<int>()};
        ASSERT_FALSE(rights.empty()) << text;
        if (!previous.empty() && previous.size() == rights.size()) {
            for (size_t c = 0; c < rights.size(); ++c)
                EXPECT_GE(rights[c], previous[c]) << "column " << c << "\n" << text;
        }
        previous = rights;
        ++samples;
    }
    EXPECT_EQ(samples, 30) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationUserRoadsProcessTest, TheToolBarsIndicatorButtonsAddTheirIndicatorToTheChart) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(std::string(bin) + "/TechList.ini"),
                                     base::WinPath(dir_ + "/TechList.ini")));
    const std::string text = RunRoad("indicator-buttons", "quotation_road_indicators");
    for (const char* button : {"trend", "oscillator", "volume"}) {
        const std::string b = button;
        const size_t at = text.find("button " + b + "\n");
        ASSERT_NE(at, std::string::npos) << text;
        // The button's menu lists indicators with their formulas.
        EXPECT_NE(text.find("item ", at), std::string::npos) << text;
        EXPECT_NE(text.find("menu \t found", at), std::string::npos) << text;
    }
    // The first of each list (its order is the shipped list's) joins the chart.
    EXPECT_NE(text.find("after trend KLINE VOL MACD MA BOLL\n"), std::string::npos) << text;
    auto after = [&](const std::string& step) {
        const size_t at = text.find("after " + step);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at) + " ";
    };
    EXPECT_NE(after("oscillator").find(" BIAS "), std::string::npos) << text;
    EXPECT_NE(after("volume").find(" OBV "), std::string::npos) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

// A Quotation started while the exchange is away keeps trying and is on line soon after the
// exchange is back; when it goes away again the status bar says so.
TEST_F(QuotationUserRoadsProcessTest, StartedWhileTheExchangeIsAwayItConnectsOnceItIsBack) {
    const uint16_t port = server_.port();
    server_.Stop();
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_road_reconnect";
    base::File::Remove(base::WinPath(report));
    base::File::Remove(base::WinPath(report + ".online"));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    Start({"--test-road", "reconnect", report});
    // Some seconds of a dead exchange, then it is back on its port.
    ui::test::PumpUntil([] { return false; }, 12000);
    ASSERT_TRUE(server_.Start(port));
    EXPECT_TRUE(WaitFor([&] { return ended_ || base::PathExists(base::WinPath(report + ".online")); }, 40000));
    server_.Stop();
    EXPECT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 40000))
        << ReadText(report);
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    int seconds = -1;
    const size_t at = text.find("online after ");
    ASSERT_NE(at, std::string::npos) << text;
    seconds = std::atoi(text.c_str() + at + 13);
    // Back within 25 s of the start (12 s of it without an exchange).
    EXPECT_LE(seconds, 25) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

#ifdef QUOTE_RUN_SETTINGS_PATH
// The settings that scripts/run.sh writes (the run tool's --user and --password, automatic
// login) log in with that user to a simulator that checks it.
TEST_F(QuotationUserRoadsProcessTest, TheRunToolsUserAndPasswordLogIn) {
    ASSERT_TRUE(base::File::Remove(base::WinPath(dir_ + "/Setting/Communication.ini")));
    const std::string tool = std::string("XDG_CONFIG_HOME='") + config_ + "' '" + QUOTE_RUN_SETTINGS_PATH +
                             "' --folder '" + dir_ + "' --server 127.0.0.1:" + std::to_string(server_.port()) +
                             " --user user --password abc123";
    ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
    const std::string text = RunRoad("online", "quotation_road_login");
    EXPECT_TRUE(Has(text, "online tabs 1 current 0")) << text;
    ASSERT_GE(server_.connectionCount(), 1u);
    EXPECT_TRUE(server_.record(0).login.ok) << server_.record(0).login.failure;
    EXPECT_EQ(server_.record(0).login.user, "user");
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}
#endif

}  // namespace
