// The built Quotation against the exchange simulator: Enter on an instrument of the first page's
// quote table opens that instrument's chart page, which asks the simulator for its history and
// shows the K-line with its indicator panes; F5 there switches to the intraday trend and back.
// Checked from outside: the simulator's requests, the test switch's report and the pictures.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::FindRequest;
using shelltest::PayloadHas;
using shelltest::WaitFor;

constexpr uint16_t kHistoryRequestType = 0x0402;
constexpr uint16_t kTrendRequestType = 0x0301;

class QuotationChartProcessTest : public shelltest::QuotationProcess {
  protected:
    // The words after the key of every report line that starts with it.
    static std::vector<std::vector<std::string>> Lines(const std::string& text, const std::string& key) {
        std::vector<std::vector<std::string>> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string first;
            if (!(words >> first) || first != key) continue;
            out.emplace_back();
            for (std::string w; words >> w;) out.back().push_back(w);
        }
        return out;
    }

    // The K-line pane and two indicator panes, each with something drawn in it.
    static void ExpectDrawnPanes(const std::vector<std::vector<std::string>>& panes, const std::string& text) {
        ASSERT_EQ(panes.size(), 3u) << text;
        for (const auto& p : panes) {
            const int w = std::stoi(p[0]), h = std::stoi(p[1]), drawn = std::stoi(p[2]);
            EXPECT_GT(w, 200) << text;
            EXPECT_GT(h, 40) << text;
            EXPECT_GT(drawn, w * h / 50) << "a pane of the picture is blank: " << text;
        }
    }
};

TEST_F(QuotationChartProcessTest, EnterOnATableRowOpensItsChartPageWithTheKLineAndIndicatorPanes) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_chart_page";
    base::File::Remove(base::WinPath(report));
    base::File::Remove(base::WinPath(report + ".png"));
    Start({"--test-chart", "3", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        50000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    const auto row = Lines(text, "row");
    ASSERT_EQ(row.size(), 1u) << text;
    const std::string code = row[0][0];
    ASSERT_FALSE(code.empty());

    // The chart page of that instrument opened and shows it.
    ASSERT_EQ(Lines(text, "frame").size(), 1u) << text;
    EXPECT_EQ(Lines(text, "frame")[0][0], code);
    ASSERT_EQ(Lines(text, "shown").size(), 1u) << text;
    EXPECT_EQ(Lines(text, "shown")[0][0], code);

    // It asked the simulator for the instrument's history, and its K-line holds the answer's bars.
    std::optional<quote_server::Message> history;
    ASSERT_TRUE(WaitFor([&] { return (history = FindRequest(server_, kHistoryRequestType)).has_value(); },
                        5000))
        << "no history request";
    EXPECT_TRUE(PayloadHas(*history, code));
    ASSERT_EQ(Lines(text, "bars").size(), 1u) << text;
    const int bars = std::stoi(Lines(text, "bars")[0][0]);
    EXPECT_GE(bars, 60) << text;
    EXPECT_EQ(std::stoi(Lines(text, "kline")[0][0]), bars);

    // Its indicators computed from those bars: the moving averages over the K-line, volume and
    // MACD in the panes below.
    const auto indicators = Lines(text, "indicator");
    ASSERT_EQ(indicators.size(), 3u) << text;
    for (const auto& i : indicators) {
        EXPECT_GE(std::stoi(i[1]), 3) << text;
        EXPECT_GE(std::stoi(i[2]), bars / 2) << "an indicator without values: " << text;
    }

    // The picture: the K-line pane and two indicator panes, each with something drawn in it.
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".png")));
    ExpectDrawnPanes(Lines(text, "pane"), text);
    // The page is titled by its instrument: its tab by the code, its frame by the name.
    const auto name = Lines(text, "name");
    ASSERT_EQ(name.size(), 1u) << text;
    ASSERT_EQ(Lines(text, "tab").size(), 1u) << text;
    const std::vector<std::string> tab = Lines(text, "tab")[0];
    ASSERT_EQ(tab.size(), 1 + name[0].size()) << text;
    EXPECT_EQ(tab[0], code);
    EXPECT_EQ(std::vector<std::string>(tab.begin() + 1, tab.end()), name[0]);

    // F5 on the chart page turns its chart cell into the intraday trend, drawn from the
    // simulator's trend answer, and F5 again back into the K-line with its bars and panes.
    std::optional<quote_server::Message> trendRequest;
    ASSERT_TRUE(WaitFor([&] { return (trendRequest = FindRequest(server_, kTrendRequestType)).has_value(); },
                        5000))
        << "no trend request";
    EXPECT_TRUE(PayloadHas(*trendRequest, code));
    const auto trend = Lines(text, "trend");
    ASSERT_EQ(trend.size(), 1u) << text;
    EXPECT_EQ(trend[0][0], "same");
    EXPECT_EQ(trend[0][1], code);
    EXPECT_GT(std::stoi(trend[0][2]), 0) << text;
    {
        const int w = std::stoi(trend[0][3]), h = std::stoi(trend[0][4]), drawn = std::stoi(trend[0][5]);
        EXPECT_GT(w, 200) << text;
        EXPECT_GT(h, 200) << text;
        // The grid alone covers about a thirtieth of the region; the lines and bars as much again.
        EXPECT_GT(drawn, w * h / 20) << "the trend shows no data: " << text;
    }
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-trend.png")));
    const auto back = Lines(text, "back");
    ASSERT_EQ(back.size(), 1u) << text;
    EXPECT_EQ(back[0][0], "same");
    EXPECT_EQ(back[0][1], code);
    EXPECT_GE(std::stoi(back[0][2]), 60) << text;
    EXPECT_EQ(std::stoi(back[0][3]), 3) << text;
    ExpectDrawnPanes(Lines(text, "backpane"), text);
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-back.png")));

    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
