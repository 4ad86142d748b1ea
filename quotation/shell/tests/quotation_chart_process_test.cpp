// The built Quotation against the exchange simulator: Enter on an instrument of the first page's
// quote table opens that instrument's chart page, which asks the simulator for its history and
// shows the K-line with its indicator panes. Checked from outside: the simulator's requests, the
// test switch's report and the picture.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::FindRequest;
using shelltest::PayloadHas;
using shelltest::WaitFor;

constexpr uint16_t kHistoryRequestType = 0x0402;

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
    const auto panes = Lines(text, "pane");
    ASSERT_EQ(panes.size(), 3u) << text;
    for (const auto& p : panes) {
        const int w = std::stoi(p[0]), h = std::stoi(p[1]), drawn = std::stoi(p[2]);
        EXPECT_GT(w, 200) << text;
        EXPECT_GT(h, 40) << text;
        EXPECT_GT(drawn, w * h / 50) << "a pane of the picture is blank: " << text;
    }
    // F5 on the chart page (switching to the intraday trend and back) is checked here once the
    // cut page's keys are in.

    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
