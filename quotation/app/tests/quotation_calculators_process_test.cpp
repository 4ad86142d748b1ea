// The built Quotation's calculators and memo browser as a user opens them from the menus: each
// window comes with its own caption, and pictures of them are kept for looking at.
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationCalculatorsProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationCalculatorsProcessTest, TheMenuCommandsOpenTheCalculatorsAndTheMemos) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_calculators";
    base::File::Remove(base::WinPath(report));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    Start({"--test-calculators", report});
    ASSERT_TRUE(WaitFor([&] {
        const std::string text = ReadText(report);
        return ended_ || text.find("done\n") != std::string::npos || text.find("timed out") != std::string::npos;
    },
                        60000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("invest 现货计算器\n"), std::string::npos) << text;
    EXPECT_NE(text.find("futures 期货计算器\n"), std::string::npos) << text;
    EXPECT_NE(text.find("floating 浮动盈亏计算器"), std::string::npos) << text;
    EXPECT_NE(text.find("memo 备忘录"), std::string::npos) << text;
    EXPECT_NE(text.find("done\n"), std::string::npos) << text;
    for (const char* name : {"invest", "futures", "floating", "memo"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + "." + name + ".png"))) << name;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
