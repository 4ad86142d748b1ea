// The built Quotation's main frame around its pages: the first page opens maximised, so it shows
// no caption of its own; its restore and close buttons sit on the main frame's menu bar. The
// restore button gives the page its caption back and takes the buttons off the bar. Checked from
// the test switch's report; pictures of the whole main frame are kept for looking at. The status
// bar's index strip asks the simulator for its index push and shows the index with its price.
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

    // The index strip: the push request names the simulator's index, whose price the strip shows.
    std::optional<quote_server::Message> push;
    ASSERT_TRUE(WaitFor([&] { return (push = shelltest::FindRequest(server_, 0x0A02)).has_value(); }, 5000));
    EXPECT_TRUE(shelltest::PayloadHas(*push, "1A0001"));
    const size_t strip = text.find("strip ");
    ASSERT_NE(strip, std::string::npos) << text;
    const std::string line = text.substr(strip, text.find('\n', strip) - strip);
    EXPECT_NE(line.find_first_of("0123456789"), std::string::npos) << line;
    EXPECT_EQ(line.find("--"), std::string::npos) << "the index has no price: " << line;
    // The simulator's index walks around 3000 points: the price is read in its market's unit.
    const size_t digits = line.find_first_of("0123456789");
    ASSERT_NE(digits, std::string::npos) << line;
    const double price = std::atof(line.c_str() + digits);
    EXPECT_GT(price, 2000) << line;
    EXPECT_LT(price, 4000) << line;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
