// The built Quotation with two colour schemes and a font scheme in its Setting folder: the start
// applies the style's schemes, choosing the other colour scheme in "系统设置" repaints every open
// page in its colours at once, and the next start comes up in the chosen schemes.
#include "base/profile.h"
#include "base/text.h"
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationSchemesProcessTest = shelltest::QuotationProcess;

// The share (per mille) of a page's pixels in the background noted under `step`, or -1.
int ShareOf(const std::string& text, const std::string& step) {
    const size_t at = text.find(step + " page ");
    if (at == std::string::npos) return -1;
    const size_t share = text.find(" share ", at);
    return share == std::string::npos ? -1 : std::atoi(text.c_str() + share + 7);
}

TEST_F(QuotationSchemesProcessTest, AChosenColourSchemeShowsOnEveryPageAndComesBackAfterARestart) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_schemes";
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    // A window style of the installation, and two schemes whose backgrounds differ.
    const std::string setting = base::WinPath(dir_ + "/") + "Setting\\";
    base::ProfileFile styles(setting + "windowstyle.ini");
    styles.WriteString("页面风格", "当前风格", "经典");
    styles.WriteInt("经典", "风格ID", 128);
    styles.WriteString("页面风格", "配色模板", "黑底");
    styles.WriteString("页面风格", "字体模板", "大字");
    base::ProfileFile(setting + "FontTempl.cfg")
        .WriteString("大字", "报表动态文本-2007", "2;2007;-18;0;0;0;700;0;0;0;134;0;0;0;0;宋体");
    base::ProfileFile schemes(setting + "ColorTempl.cfg");
    schemes.WriteString("黑底", "背景-4", "1;4;0;1;0");
    schemes.WriteString("深蓝", "背景-4", base::Format("1;4;0;1;%d", 0x602000));

    // Runs the probe with the scheme to choose ("-": none) until its report is done.
    auto run = [this](const std::string& scheme, const std::string& file) {
        base::File::Remove(base::WinPath(file));
        Start({"--test-schemes", scheme, file});
        WaitFor([&] { return ended_ || ReadText(file).find("done\n") != std::string::npos; }, 45000);
        return ReadText(file);
    };
    std::string text = run("深蓝", report);
    ASSERT_FALSE(ended_) << status_;
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    EXPECT_NE(text.find("sheet 1\n"), std::string::npos) << text;
    // Before: no page in the scheme's blue; while the sheet is open and after OK, both are.
    EXPECT_NE(text.find("background 6299648"), std::string::npos) << text;
    EXPECT_GT(ShareOf(text, "while"), 100) << text;
    EXPECT_GT(ShareOf(text, "second-after"), 100) << text;
    EXPECT_GT(ShareOf(text, "first-after"), 100) << text;
    EXPECT_GT(ShareOf(text, "first"), 100) << "the first page shows no background: " << text;
    // The style's font scheme was applied at the start.
    EXPECT_NE(text.find("first page 26201 background 0 share"), std::string::npos) << text;
    EXPECT_NE(text.find(" font -18\n"), std::string::npos) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
    EXPECT_EQ(styles.GetString("页面风格", "配色模板"), "深蓝");

    // The next start applies the style's scheme before the first page shows.
    ended_ = false;
    status_ = -1;
    text = run("-", report + "_restart");
    ASSERT_FALSE(ended_) << status_;
    EXPECT_NE(text.find("restart page"), std::string::npos) << text;
    EXPECT_NE(text.find("background 6299648"), std::string::npos) << text;
    EXPECT_GT(ShareOf(text, "restart"), 100) << text;
    EXPECT_NE(text.find(" font -18\n"), std::string::npos) << text;
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
