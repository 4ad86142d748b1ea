// The built Quotation with the built formula library and the sample data: the library's backtest
// sheet opens over the client, walks its pages with the shipped trading system "MA交易系统", runs it over one
// instrument and then over three, and ends each run with its result window (saved to a backtest
// file) or with the sheet's failure message; closing the sheet returns to the client.
#include <cstdlib>
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationBacktestWizardProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationBacktestWizardProcessTest, TheSheetRunsATradingSystemOverOneInstrumentAndOverThree) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // The sample data set: the day bars of the simulator's instruments.
    ASSERT_EQ(std::system(("cp -r '" + std::string(bin) + "/../sample-data/folder/.' '" + dir_ + "/'").c_str()), 0);
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_backtest_wizard";
    base::File::Remove(base::WinPath(report));
    Start({"--test-backtest-wizard", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        90000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    // The sheet opened on its first page and took the formula.
    EXPECT_NE(text.find("sheet 系统评测-选择方法\n"), std::string::npos) << text;
    EXPECT_NE(text.find("formula 1\n"), std::string::npos) << text;
    // Each page's caption names the formula.
    for (const char* word : {"买入设置", "平仓设置", "市场模型设置", "测试设置"})
        EXPECT_NE(text.find(std::string("caption 系统评测-MA交易系统-") + word + "\n"), std::string::npos)
            << word << "\n" << text;
    EXPECT_NE(text.find("execute 执行 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("no instrument"), std::string::npos) << text;
    // No page refused: the only boxes are the calculation's own answers.
    EXPECT_EQ(text.find("box 评测系统提示|请选择指标!"), std::string::npos) << text;
    EXPECT_EQ(text.find("box 评测系统提示|股票不能为空"), std::string::npos) << text;
    for (const char* tag : {"single", "block"}) {
        const bool result = text.find(std::string(tag) + " result ") != std::string::npos;
        const bool failed = text.find(std::string(tag) + " failed\n") != std::string::npos;
        EXPECT_TRUE(result || failed) << tag << "\n" << text;
        if (result) {
            EXPECT_NE(text.find(std::string(tag) + " saved 1\n"), std::string::npos) << text;
        } else if (failed) {
            EXPECT_NE(text.find("box 评测系统提示|计算失败:"), std::string::npos) << text;
        }
    }
    EXPECT_NE(text.find("sheet closed\n"), std::string::npos) << text;
    // The saved backtests are new files: nothing asked to overwrite one.
    EXPECT_EQ(text.find("box 另存为"), std::string::npos) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".single.settings.png")));
    EXPECT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
