// The tip of the day: the parts of a line, the walk through tips.txt that continues where it
// stopped and wraps, the reset when the file changed, the start choice and a missing file.
#include "dialogs/day_tip.h"

#include "settings_fixture.h"

namespace settingstest {
namespace {

TEST(TipLine, SplitsIntoTipHeaderAndFooter) {
    struct Case {
        const char* line;
        const char* tip;
        const char* header;
        const char* footer;
    };
    const Case cases[] = {
        {"只有提示", "只有提示", kDayTipDefaultHeader, ""},
        {"A\tB\t  C", "A", "B", "C"},
        {"A\t\tC", "A", kDayTipDefaultHeader, "C"},
        {"A\tB", "A", "B", ""},
        {"A\tB\t \t\t D", "A", "B", "D"},
        {"", "", kDayTipDefaultHeader, ""},
    };
    for (const Case& c : cases) {
        const TipParts parts = SplitTipLine(c.line);
        EXPECT_EQ(parts.text, c.tip) << c.line;
        EXPECT_EQ(parts.header, c.header) << c.line;
        EXPECT_EQ(parts.footer, c.footer) << c.line;
    }
}

class DayTipTest : public SettingsTest {
  protected:
    void WriteTips(const std::string& text) {
        ASSERT_TRUE(base::AtomicReplaceFile(win_ + "Setting\\tips.txt", text));
    }
    std::string Shown(ui::HWND dialog, int id) { return ui::GetWindowText(ui::GetDlgItem(dialog, id)); }
};

TEST_F(DayTipTest, EachShowingContinuesWithTheNextTipAndWrapsAtTheEnd) {
    WriteTips("第一条\t标题一\n第二条\n第三条\t\t页脚\n");
    std::vector<std::string> tips;
    WhenUp(kDayTipNextId, [&](ui::HWND dialog) {
        tips.push_back(Shown(dialog, kDayTipTextId));
        EXPECT_EQ(Shown(dialog, kDayTipHeaderId), "标题一");
        Save(dialog, "day_tip");
        Press(dialog, kDayTipNextId);
        tips.push_back(Shown(dialog, kDayTipTextId));
        EXPECT_EQ(Shown(dialog, kDayTipHeaderId), kDayTipDefaultHeader);
        Press(dialog, ui::IDCANCEL);  // the close box: the start choice stays
    });
    {
        CTavDayTip tip;
        EXPECT_EQ(tip.m_bStartup, 1);
        tip.DoModal();
    }
    EXPECT_EQ(profile_->GetProfileInt(kDayTipSection, "StartUp", -1), -1);
    // The next showing starts after the tip shown last, and wraps to the first line.
    CTavDayTip again;
    EXPECT_EQ(again.m_strTip, "第三条");
    EXPECT_EQ(again.m_strFooter, "页脚");
    again.GetNextTipString();
    tips.push_back(again.m_strTip);
    EXPECT_EQ(tips, (std::vector<std::string>{"第一条", "第二条", "第一条"}));
}

TEST_F(DayTipTest, AChangedOrShortenedFileStartsAgainAtItsFirstLine) {
    WriteTips("一\n二\n三\n");
    profile_->WriteProfileInt(kDayTipSection, "FilePos", 4);
    { CTavDayTip tip; EXPECT_EQ(tip.m_strTip, "一"); }  // a new file: its stamp differs
    { CTavDayTip tip; EXPECT_EQ(tip.m_strTip, "二"); }
    profile_->WriteProfileInt(kDayTipSection, "FilePos", 5000);
    { CTavDayTip tip; EXPECT_EQ(tip.m_strTip, "一"); }
}

TEST_F(DayTipTest, OkStoresTheStartChoiceAndAMissingFileSaysSo) {
    WhenUp(kDayTipNextId, [&](ui::HWND dialog) {
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(dialog, kDayTipNextId)));
        EXPECT_EQ(Shown(dialog, kDayTipHeaderId), "Oops!");
        EXPECT_EQ(Shown(dialog, kDayTipTextId), "文件不存在！");
        ui::CheckDlgButton(dialog, kDayTipShowAtStartId, 0);
        Press(dialog, ui::IDOK);
    });
    CTavDayTip tip;
    EXPECT_EQ(tip.DoModal(), ui::IDOK);
    EXPECT_EQ(profile_->GetProfileInt(kDayTipSection, "StartUp", -1), 1);
    // Turned off: the start shows nothing (a dialog would wait here for ever).
    ShowTipOfTheDayAtStart("");
    EXPECT_TRUE(CommandLineAllowsSplash("some.page"));
    EXPECT_FALSE(CommandLineAllowsSplash("/Embedding"));
    EXPECT_FALSE(CommandLineAllowsSplash("--probe-frame x"));
}

TEST_F(DayTipTest, TheReaderEndsOnAFileWithNothingToRead) {
    WriteTips("\n");
    TipFileReader reader;
    ASSERT_TRUE(reader.Open(win_ + "Setting\\tips.txt"));
    std::string line = "x";
    int64_t after = -1;
    EXPECT_TRUE(reader.ReadNext(&line, &after));
    EXPECT_EQ(line, "");
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(reader.ReadNext(&line, &after));  // wrapped
    WriteTips("");
    TipFileReader empty;
    ASSERT_TRUE(empty.Open(win_ + "Setting\\tips.txt"));
    EXPECT_FALSE(empty.ReadNext(&line, &after));
}

}  // namespace
}  // namespace settingstest
