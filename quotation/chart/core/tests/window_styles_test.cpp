// INI access with two files, window styles, former names and error.dat.
#include "chart/window_styles.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/file.h"
#include "base/profile.h"
#include "chart/public_data.h"
#include "chart_test_env.h"
#include "common/app_directory.h"
#include "common/stock_manager.h"

namespace {

// Tests the INI helpers that work on a pair of files, the window style kept in the style INI, the
// error log and the table of former names. The tests write small files, call the code and compare
// both its answers and what it left on disk. The bourse tables are shared by the whole process, so
// the test that uses them empties them at its start and end.
class WindowStylesTest : public ChartCoreTest {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = win_ + name;
        // EXPECT_TRUE is needed here: ASSERT_TRUE returns without a value and does not compile in
        // a function that returns a string.
        EXPECT_TRUE(base::AtomicReplaceFile(path, bytes));
        return path;
    }
    std::string Read(const std::string& path) {
        std::string bytes;
        base::ReadWholeFile(path, &bytes);
        return bytes;
    }
};

TEST_F(WindowStylesTest, ReadIniStringPrefersTheSecondFilesValue) {
    const std::string a = Write("a.ini", "[s]\r\nk=a\r\nonly=x\r\n");
    const std::string b = Write("b.ini", "[s]\r\nk=b\r\nsecond=y\r\n");
    // This marker shows whether a lookup that finds nothing leaves the caller's string untouched.
    std::string out = "kept";
    EXPECT_EQ(ReadIniString("s", "k", &out, a, b), 1);
    EXPECT_EQ(out, "b");
    EXPECT_EQ(ReadIniString("s", "only", &out, a, b), 1);
    EXPECT_EQ(out, "x");
    EXPECT_EQ(ReadIniString("s", "second", &out, a, b), 1);  // the second file's answer
    EXPECT_EQ(out, "y");
    out = "kept";
    EXPECT_EQ(ReadIniString("s", "none", &out, a, b), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(ReadIniString("s", "k", &out, win_ + "missing.ini", ""), 0);
    // A value of 200 characters comes back cut to 126, so longer settings cannot be read whole
    // through this function.
    Write("long.ini", "[s]\r\nk=" + std::string(200, 'x') + "\r\n");
    EXPECT_EQ(ReadIniString("s", "k", &out, win_ + "long.ini", ""), 1);
    EXPECT_EQ(out.size(), 126u);
}

TEST_F(WindowStylesTest, WriteIniStringNeverCreatesAFile) {
    const std::string b = Write("b.ini", "[s]\r\n");
    EXPECT_EQ(WriteIniString("s", "k", "v", win_ + "a.ini", b), 1);  // the second file's answer
    EXPECT_FALSE(base::File::Exists(win_ + "a.ini"));
    EXPECT_EQ(base::ProfileFile(b).GetString("s", "k"), "v");
    EXPECT_EQ(WriteIniString("s", "k", "v", win_ + "a.ini", ""), 0);
}

TEST_F(WindowStylesTest, SectionKeysOfBothFilesAndBareLines) {
    // The list section holds bare lines without an equals sign. The blank line between them counts
    // as an entry of its own, so three entries are expected.
    const std::string a = Write("a.ini", "[blocks]\r\nOne=\r\nTwo=\r\n[list]\r\nalpha\r\n\r\nbeta\r\n[next]\r\nx=1\r\n");
    const std::string b = Write("b.ini", "[blocks]\r\nThree=\r\n");
    std::vector<std::string> keys;
    EXPECT_EQ(GetIniSectionKeys("blocks", &keys, a, b), 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"One", "Two", "Three"}));
    keys.clear();
    EXPECT_EQ(GetIniSectionKeys("list", &keys, a, ""), 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "", "beta"}));
    keys.clear();
    // A null section asks for the section names themselves, in file order.
    EXPECT_EQ(GetIniSectionKeys(nullptr, &keys, a, ""), 1);
    EXPECT_EQ(keys, (std::vector<std::string>{"blocks", "list", "next"}));
    keys.clear();
    const std::string empty = Write("empty.ini", "");
    // The answer follows the first file here: it is 0 because that file has no such section,
    // although the second file's key is still delivered. Callers must look at the list as well as
    // the result.
    EXPECT_EQ(GetIniSectionKeys("blocks", &keys, empty, b), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"Three"}));
    keys.clear();
    EXPECT_EQ(GetIniSectionKeys("blocks", &keys, win_ + "none.ini", ""), 0);
}

TEST_F(WindowStylesTest, CurrentStyleAndItsTemplates) {
    const std::string path = GetWindowStyleIniPath();
    base::ProfileFile file(path);
    file.WriteString("页面风格", "当前风格", "单窗口");
    file.WriteString("页面风格", "配色模板", "黑色");
    file.WriteString("页面风格", "字体模板", "标准");
    // 0x84 has the bits 0x80 and 4 set, so testing flag 4 gives 4, the bit itself and not 1, and
    // testing flag 1 gives 0.
    file.WriteInt("单窗口", "风格ID", 0x84);
    file.WriteString("单窗口", "快键模板", "keys");
    file.WriteString("无编号", "快键模板", "k");

    CPublicData data;
    std::string colour, font, hotKey;
    EXPECT_EQ(data.ReadStyleTemplates(&colour, &font, &hotKey), 0);  // no style yet
    EXPECT_EQ(data.LoadCurrentStyle(), 1);
    EXPECT_EQ(data.GetStyleName(), "单窗口");
    EXPECT_EQ(data.TestStyleFlag(4), 4);
    EXPECT_EQ(data.TestStyleFlag(1), 0);
    // No tab setting has been written for this style, so 1 is the default.
    EXPECT_EQ(data.GetWindowStyle().showTab, 1);
    EXPECT_EQ(data.LoadCurrentStyle(), 0);  // unchanged
    EXPECT_EQ(data.ReadStyleTemplates(&colour, &font, &hotKey), 1);
    EXPECT_EQ(hotKey, "keys");

    EXPECT_EQ(data.GetWindowStyle().SetShowWindowTab(3), 1);
    // An argument of -1 switches between two states: the 3 just set becomes 2, and the next such
    // call makes it 3 again.
    EXPECT_EQ(data.GetWindowStyle().SetShowWindowTab(-1), 1);
    EXPECT_EQ(data.GetWindowStyle().showTab, 2);
    data.GetWindowStyle().SetShowWindowTab(-1);
    EXPECT_EQ(data.GetWindowStyle().showTab, 3);
    // The setting is stored in the section of the current style, and the file object opened
    // earlier sees the new value.
    EXPECT_EQ(file.GetInt("单窗口", "是否显示窗口tab", 0), 3);

    // A style without an id gets one of 0 and is not taken.
    file.WriteString("页面风格", "当前风格", "无编号");
    EXPECT_EQ(data.LoadCurrentStyle(), 0);
    EXPECT_EQ(data.GetStyleName(), "单窗口");
    EXPECT_EQ(file.GetString("无编号", "风格ID"), "0");

    data.WriteStyleTemplates("白色", "", "other");
    EXPECT_EQ(file.GetString("页面风格", "配色模板"), "白色");
    EXPECT_EQ(file.GetString("页面风格", "字体模板"), "标准");
    // The hot key template belongs to the style's own section, unlike the colour template. The
    // refused switch left the former style current, so the value lands there.
    EXPECT_EQ(file.GetString("单窗口", "快键模板"), "other");
}

TEST_F(WindowStylesTest, ErrorDatEntriesAreAppended) {
    AppendErrorDat("first", 5);
    // An entry of length 0 is not written at all, which is why only two entries are counted below.
    AppendErrorDat("x", 0);
    AppendErrorDat("second", 6);
    const std::string bytes = Read(GetAppDirectory() + "error.dat");
    // Each entry is a 14-byte head, the text and a line end: 28 + 5 + 6 + 4 = 43 bytes. The
    // assertion must stop the test on a shorter file, since substr throws when it starts past the
    // end.
    ASSERT_EQ(bytes.size(), 2 * 14 + 5 + 6 + 4u);
    EXPECT_EQ(bytes.substr(0, 3), "***");
    EXPECT_EQ(bytes.substr(11, 3), "***");
    EXPECT_EQ(bytes.substr(14, 7), "first\r\n");
}

TEST_F(WindowStylesTest, FormerNamesBecomeInstrumentsLastNameFirst) {
    FreeAllBourses();
    auto shanghai = std::make_unique<CQXBourseInfo>(0x1100);
    shanghai->PrepareInstruments(1);
    StockUserInfo* stock = shanghai->GetStockAt(0);
    stock->codeInfo = CodeInfo(0x1101, "600000");
    std::memcpy(stock->name, "浦发银行", 8);
    shanghai->AddToMaps("600000", "浦发银行", "PFYH", 0);
    shanghai->image.typeCount = 1;
    shanghai->image.types[0].marketType = 0x1101;
    shanghai->image.types[0].stockCount = 1;
    RegisterBourseInfo(shanghai);
    // 0xF000 does not fit a signed 16-bit integer, hence the cast. This bourse starts without
    // instruments and is the one that receives the former names.
    auto former = std::make_unique<CQXBourseInfo>(static_cast<int16_t>(0xF000));
    RegisterBourseInfo(former);
    EXPECT_EQ(LoadFormerNames(false), 0);  // no file

    base::ProfileFile(GetAppSubDirectory(kSubDirSetting) + "oldname.ini")
        .WriteString("股票曾用名", " 600000 ", "浦东发展, 浦发 ,旧名");
    ASSERT_EQ(LoadFormerNames(false), 1);
    CQXBourseInfo* bourse = GetBourseInfo(0xF000);
    ASSERT_EQ(bourse->GetStockCount(), 3);
    EXPECT_EQ(bourse->GetStockAt(0)->GetName(), "旧名");
    EXPECT_EQ(bourse->GetStockAt(1)->GetName(), "浦发");
    EXPECT_EQ(bourse->GetStockAt(2)->GetName(), "浦东发展");
    EXPECT_EQ(bourse->GetStockAt(2)->GetCode(), "600000");
    EXPECT_EQ(bourse->image.types[0].marketType, 0xF001);
    // An unchanged file changes nothing.
    bourse->GetStockAt(0)->name[0] = 'X';
    EXPECT_EQ(LoadFormerNames(false), 1);
    EXPECT_EQ(bourse->GetStockAt(0)->name[0], 'X');
    EXPECT_EQ(LoadFormerNames(true), 1);
    EXPECT_EQ(bourse->GetStockAt(0)->GetName(), "旧名");
    FreeAllBourses();
}

}  // namespace
