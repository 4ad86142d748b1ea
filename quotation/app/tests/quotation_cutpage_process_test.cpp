// The built Quotation on its cut pages as a user works them: on line the first page lists the
// gold exchange's quotes; Enter on the first row opens that instrument's chart page, and Esc on
// the chart turns back to the page of quotes. Pictures of each step are kept for looking at.
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationCutPageProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationCutPageProcessTest, EscOnTheChartTurnsBackToTheQuotes) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_cutpage";
    base::File::Remove(base::WinPath(report));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    Start({"--test-cutpage", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        45000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    EXPECT_NE(text.find("table active 26201\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("chart active 26201\n"), std::string::npos) << text;
    EXPECT_NE(text.find("escape active 26201\nescape table\n"), std::string::npos) << text;
    for (const char* step : {"table", "chart", "escape"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + "." + step + ".png"))) << step;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
