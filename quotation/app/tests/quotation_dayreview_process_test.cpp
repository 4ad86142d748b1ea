// The built Quotation against the exchange simulator: Enter on a past day's bar of an open
// K-line shows that day's intraday trend in the history window, Page Up there steps to the day
// before and Esc hides the window.
// Checked from the program's report and pictures.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

std::vector<std::string> Line(const std::string& text, const std::string& key) {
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

class QuotationDayReviewProcessTest : public shelltest::QuotationProcess {};

TEST_F(QuotationDayReviewProcessTest, EnterOnADayBarShowsThatDaysTrendInTheHistoryWindow) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_day_review";
    base::File::Remove(base::WinPath(report));
    Start({"--test-day-review", "2", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        60000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    ASSERT_EQ(text.find("gave up"), std::string::npos) << text;

    // kline: period, cursor bar, its date and the date of the bar before it.
    const auto kline = Line(text, "kline");
    ASSERT_EQ(kline.size(), 4u) << text;
    EXPECT_EQ(kline[0], "6") << "the chart opens on day bars";
    EXPECT_GT(std::stoi(kline[1]), 0) << text;
    // The history window shows the row's instrument on the cursor bar's day, with its minutes.
    const auto review = Line(text, "review");
    ASSERT_EQ(review.size(), 3u) << text;
    EXPECT_EQ(review[0], Line(text, "row").at(0));
    EXPECT_EQ(review[1], kline[2]) << text;
    EXPECT_GT(std::stoi(review[2]), 2) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-review.png")));
    // Page Up there: the K-line's day before in the same window; Esc hides the window.
    const auto stepped = Line(text, "stepped");
    ASSERT_EQ(stepped.size(), 2u) << text;
    EXPECT_EQ(stepped[0], kline[3]) << text;
    EXPECT_GT(std::stoi(stepped[1]), 2) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + "-stepped.png")));
    EXPECT_EQ(Line(text, "hidden"), std::vector<std::string>{"1"}) << text;

    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
