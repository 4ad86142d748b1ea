// The built Quotation with the built formula library and the sample data in its program folder
// answers what the library's tester asks: the instrument record of a key, the price unit of its
// market, and the instrument's day bars of a period with a shipped trading system's ENTERLONG and
// EXITLONG lines computed over them; a period without local bars has no data.
#include <cstdlib>
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationBacktestProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationBacktestProcessTest, TheFrameAnswersTheTestersRequestsFromTheLocalBars) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // The sample data set: the day bars of the simulator's instruments.
    ASSERT_EQ(std::system(("cp -r '" + std::string(bin) + "/../sample-data/folder/.' '" + dir_ + "/'").c_str()), 0);
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_backtest";
    base::File::Remove(base::WinPath(report));
    Start({"--test-backtest", "AU9999", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        40000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("instrument AU9999\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("unit 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("system -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("answer 0\n"), std::string::npos) << text;
    int tested = 0, exits = 0;
    const size_t at = text.find("bars ");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream(text.substr(at + 5)) >> tested >> exits;
    EXPECT_GT(tested, 20) << text;
    EXPECT_EQ(exits, tested) << text;  // both lines over every bar of the period
    EXPECT_NE(text.find("first "), std::string::npos) << text;
    EXPECT_NE(text.find("minute answer 100\n"), std::string::npos) << text;
    EXPECT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
