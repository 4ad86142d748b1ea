/*
 * Writes small windowstyle.ini files into the temporary program folder and checks what
 * CQXWindowStyleConfig reads from them. One section names the current style and the colour
 * template, and the section of that name holds the style's own values. The tests cover a missing
 * file, a full style, defaults and refusals, and the shared instance.
 */
#include "common/window_style.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>

#include "temp_program_folder.h"

namespace {

class WindowStyleTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        file_ = win_ + "Setting\\windowstyle.ini";
    }
    // Call this before loading. The folder is created first because the file goes inside it; a
    // failed ASSERT here leaves only this helper, not the calling test.
    void WriteStyles(const std::string& text) {
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        ASSERT_TRUE(base::AtomicReplaceFile(file_, text));
    }
    std::string file_;
};

TEST_F(WindowStyleTest, NoFileMeansNoCurrentStyle) {
    CQXWindowStyleConfig config;
    EXPECT_EQ(config.GetFileName(), file_);
    WindowStyle style;
    EXPECT_EQ(config.GetCurrentStyle(), "");
    EXPECT_FALSE(config.LoadCurrentStyle(&style));
    EXPECT_FALSE(config.LoadStyle("", &style));
}

TEST_F(WindowStyleTest, LoadsTheCurrentStyle) {
    // 0x1100 "600000" as letter pairs.
    const CodeInfo stock(0x1100, "600000");
    // The file holds the bytes of the whole CodeInfo as letters, two per byte, so the stored text
    // depends on the layout of that type.
    const std::string pairs = EncodeLetterPairsUnsigned(&stock, sizeof stock);
    WriteStyles(
        "[页面风格]\r\n当前风格=经典\r\n配色模板=黑色\r\n"
        "[经典]\r\n快键模板=默认\r\n默认页面=分时走势\r\n指数条=70000\r\n默认股票=" +
        pairs + "\r\n");
    CQXWindowStyleConfig config;
    WindowStyle style;
    ASSERT_TRUE(config.LoadCurrentStyle(&style));
    EXPECT_GBK_EQ(style.name, "经典");
    EXPECT_GBK_EQ(style.colourTemplate, "黑色");
    EXPECT_GBK_EQ(style.hotKeyTemplate, "默认");
    EXPECT_GBK_EQ(style.defaultPage, "分时走势");
    // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(style.indexBar, static_cast<int16_t>(70000));  // kept as a 16-bit value
    EXPECT_TRUE(style.defaultStock == stock);
}

TEST_F(WindowStyleTest, DefaultsAndRefusals) {
    WriteStyles(
        "[简洁]\r\n快键模板=k\r\n默认股票=AAAAAAAAAAAAAA\r\n"
        "[长]\r\n默认股票=AAAAAAAAAAAAAAAAAA\r\n"
        "[空页面]\r\n默认页面=\r\n快键模板=k2\r\n");
    CQXWindowStyleConfig config;
    // An absent page key, or an absent section, gives the default page and succeeds; a page key
    // that is present but empty makes the load fail.
    struct Case {
        const char* name;
        bool ok;
        const char* page;
    } cases[] = {{"简洁", true, "市场报价"},
                 {"长", true, "市场报价"},
                 {"空页面", false, ""},
                 {"没有", true, "市场报价"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::Readable(c.name));
        WindowStyle style;
        // Set beforehand so that an overwritten instrument would be noticed.
        style.defaultStock = CodeInfo(0x1200, "000001");
        EXPECT_EQ(config.LoadStyle(c.name, &style), c.ok);
        EXPECT_GBK_EQ(style.defaultPage, c.page);
        EXPECT_EQ(style.indexBar, 4096);
        // Stored values of 7 or 9 bytes leave the instrument as it was.
        EXPECT_TRUE(style.defaultStock == CodeInfo(0x1200, "000001"));
    }
    WindowStyle style;
    // A false result does not mean an untouched style, so callers should not rely on the old
    // contents after a failure.
    config.LoadStyle("空页面", &style);
    EXPECT_EQ(style.hotKeyTemplate, "k2");  // filled although the load failed
}

TEST_F(WindowStyleTest, OneProcessWideInstance) {
    EXPECT_EQ(GetWindowStyleConfig(), GetWindowStyleConfig());
    // A path given to the constructor is used as it stands, without the Setting folder.
    CQXWindowStyleConfig named(win_ + "mine.ini");
    EXPECT_EQ(named.GetFileName(), win_ + "mine.ini");
}

}  // namespace
