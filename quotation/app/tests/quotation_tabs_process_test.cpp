// The built Quotation switching pages by their tabs: on line it opens the detail page beside its
// first page (the report page with the gold exchange's quotes); a click on the first page's tab
// shows the report page again, a click on the second the detail page. Pictures of each step are
// kept for looking at.
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationTabsProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationTabsProcessTest, ClickingAPageTabShowsThatPage) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_tabs";
    base::File::Remove(base::WinPath(report));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    Start({"--test-tabs", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        45000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    // The report page first; the detail page opened beside it and shown with its own tab.
    EXPECT_NE(text.find("start active 26201\nstart tabs 1 current 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("second active 26023\nsecond tabs 2 current 1\n"), std::string::npos) << text;
    // The first tab shows the report page again, the second the detail page.
    EXPECT_NE(text.find("first active 26201\nfirst tabs 2 current 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("again active 26023\nagain tabs 2 current 1\n"), std::string::npos) << text;
    for (const char* step : {"start", "second", "first", "again"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + "." + step + ".png"))) << step;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
