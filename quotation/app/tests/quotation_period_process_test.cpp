// The built Quotation on a chart page as a user works it: the chart of the first quote opens on
// Enter, and choosing "5分钟图" in its menu shows the instrument's five-minute bars. Pictures of
// both steps are kept for looking at.
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationPeriodProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationPeriodProcessTest, TheFiveMinuteMenuCommandChangesTheChartsPeriod) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_period";
    base::File::Remove(base::WinPath(report));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    Start({"--test-period", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        45000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    EXPECT_EQ(text.find("chart period 2\n"), std::string::npos) << "the chart opened in another period: " << text;
    EXPECT_NE(text.find("period period 2\n"), std::string::npos) << text;
    for (const char* step : {"chart", "period"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + "." + step + ".png"))) << step;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
