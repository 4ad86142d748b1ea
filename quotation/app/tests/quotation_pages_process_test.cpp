// The built Quotation makes a page the user names through its page-naming dialog; at the next
// start that page is open again as itself, and both runs end cleanly.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

class QuotationPagesProcessTest : public shelltest::QuotationProcess {
  protected:
    static std::string ReadText(const std::string& path) {
        std::string text;
        base::ReadWholeFile(base::WinPath(path), &text);
        return text;
    }
    // Runs the program with the page probe and waits for its report; then closes it.
    std::string Run(const std::string& name, const std::string& report) {
        base::File::Remove(base::WinPath(report));
        Start({"--test-pages", name, report});
        const bool done = WaitFor(
            [&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 40000);
        EXPECT_TRUE(done) << ReadText(report);
        EXPECT_FALSE(ended_) << status_;
        EXPECT_TRUE(Close());
        ExpectCleanEnd();
        ended_ = false;
        return ReadText(report);
    }
};

TEST_F(QuotationPagesProcessTest, ANewPageNamedThroughTheDialogComesBackAtTheNextStart) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_pages";
    const std::string first = Run("金价观察", report + ".first");
    // The report page of the start and the new page, which is active.
    EXPECT_NE(first.find("page 金价观察|金价观察|active\n"), std::string::npos) << first;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".first.dialog.png")));
    // Its entry and page file are in the program folder.
    std::string settings;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(dir_ + "/SelfDir/") + "页面设置.cfg", &settings));
    EXPECT_NE(settings.find("[金价观察]"), std::string::npos) << settings;

    const std::string second = Run("-", report + ".second");
    EXPECT_NE(second.find("page 金价观察|金价观察|active\n"), std::string::npos) << second;
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 6) << second;  // two pages
    // The maximised page's caption and menu are the main frame's.
    EXPECT_NE(second.find("maximised 1\n"), std::string::npos) << second;
    EXPECT_NE(second.find("title 行情分析系统 - [金价观察]\n"), std::string::npos) << second;
    EXPECT_NE(second.find("menu 系统(&S) 功能(&F) 窗口(&W)\n"), std::string::npos) << second;
}

}  // namespace
