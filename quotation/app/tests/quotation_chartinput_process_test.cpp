// The built Quotation against the exchange simulator, used with the keys and the mouse on an
// open chart page: Up and Down zoom the K-line in and out, a notch of the wheel turns to the next
// instrument, and on the intraday trend a click puts the cross-hair on a minute that Left steps
// back from and Tab turns into the tick chart. Checked from the program's report and pictures.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

class QuotationChartInputProcessTest : public shelltest::QuotationProcess {
  protected:
    static std::vector<std::string> Line(const std::string& text, const std::string& key) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string first;
            if (!(words >> first) || first != key) continue;
            std::vector<std::string> out;
            for (std::string w; words >> w;) out.push_back(w);
            return out;
        }
        return {};
    }
};

TEST_F(QuotationChartInputProcessTest, KeysAndTheMouseChangeWhatTheChartPageShows) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_chart_input";
    base::File::Remove(base::WinPath(report));
    Start({"--test-chart-input", "2", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        60000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    ASSERT_EQ(text.find("gave up"), std::string::npos) << text;

    // Up twice shows fewer bars, Down twice as many as before.
    const auto zoom = Line(text, "zoom");
    ASSERT_EQ(zoom.size(), 3u) << text;
    EXPECT_GT(std::stoi(zoom[0]), 0) << text;
    EXPECT_LT(std::stoi(zoom[1]), std::stoi(zoom[0])) << text;
    EXPECT_EQ(std::stoi(zoom[2]), std::stoi(zoom[0])) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-zoomed.png")));

    // The wheel turned the page to another instrument, whose bars it shows.
    const auto wheel = Line(text, "wheel");
    ASSERT_EQ(wheel.size(), 2u) << text;
    EXPECT_EQ(wheel[0], Line(text, "row").at(0));
    EXPECT_NE(wheel[1], wheel[0]);
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-next.png")));
    // The page is titled by the instrument it turned to: its tab and its frame.
    EXPECT_EQ(Line(text, "titled"), (std::vector<std::string>{wheel[1], wheel[1]})) << text;

    // On that instrument's trend: no cursor, then the clicked minute, then one before it.
    const auto cursor = Line(text, "cursor");
    ASSERT_EQ(cursor.size(), 5u) << text;
    EXPECT_EQ(cursor[0], wheel[1]);
    const int minute = std::stoi(cursor[1]);
    EXPECT_EQ(std::stoi(cursor[2]), -1) << text;
    EXPECT_EQ(std::stoi(cursor[3]), minute) << text;
    EXPECT_EQ(std::stoi(cursor[4]), minute - 1) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-cursor.png")));
    // Tab (its key press; the character it also brings is not a second Tab) shows the ticks.
    EXPECT_EQ(Line(text, "tab"), std::vector<std::string>{"1"}) << text;

    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
