// The built Quotation's main frame around its pages: the first page opens maximised, so it shows
// no caption of its own; its restore and close buttons sit on the main frame's menu bar. The
// restore button gives the page its caption back and takes the buttons off the bar. Checked from
// the test switch's report; pictures of the whole main frame are kept for looking at.
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationFrameProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationFrameProcessTest, MaximisedPageHasItsButtonsOnTheMenuBar) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_frame";
    base::File::Remove(base::WinPath(report));
    base::File::Remove(base::WinPath(report + ".png"));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    Start({"--test-frame", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        45000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("shown maximised 1 buttons page title "), std::string::npos) << text;
    EXPECT_NE(text.find("restored maximised 0 buttons none "), std::string::npos) << text;
    EXPECT_NE(text.find("maximised maximised 1 buttons page "), std::string::npos) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".png")));
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
