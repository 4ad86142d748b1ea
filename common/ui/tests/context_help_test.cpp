// Help texts of HelpID.cfg and control tips of DialogTip.cfg: lookups, the keys the files
// collect, and files that are missing, locked or damaged.
#include "common/ui/context_help.h"

#include <base/file.h>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

class ContextHelpTest : public DialogBaseTest {
  protected:
    std::string Lookup(const std::string& key) {
        return LookupHelpFileEntry(GetAppSubDirectory(kSubDirSetting) + "HelpID.cfg", key);
    }
};

TEST_F(ContextHelpTest, TextRunsFromTheKeyToTheNextBracket) {
    struct Case {
        std::string file, key, text;
    } cases[] = {
        {"[a-1]\r\n设置行情提醒。\r\n[a-2]\r\nx", "[a-1]", "设置行情提醒。\r\n"},
        {"[a-1]\r\n\r\n\r\n两行\r\n文字\r\n\r\n", "[a-1]", "两行\r\n文字\r\n\r\n"},
        {"junk [a-1]text[a-2]", "[a-1]", "text"},
        {"[a-2]\r\n[a-1]", "[a-1]", kNoHelpText},  // known key, no text yet
        {"[a-1]\r\n", "[a-1]", kNoHelpText},
    };
    for (const Case& c : cases) {
        WriteSetting("HelpID.cfg", c.file);
        EXPECT_EQ(Lookup(c.key), c.text) << c.file;
        EXPECT_EQ(ReadSetting("HelpID.cfg"), c.file) << "a known key appends nothing";
    }
}

TEST_F(ContextHelpTest, UnknownKeysAreCollectedOnce) {
    WriteSetting("HelpID.cfg", "[a-1]\r\nx");
    EXPECT_EQ(Lookup("[b-7]"), kNoHelpText);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "[a-1]\r\nx\r\n[b-7]\r\n");
    EXPECT_EQ(Lookup("[b-7]"), kNoHelpText);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "[a-1]\r\nx\r\n[b-7]\r\n");
    EXPECT_EQ(Lookup(""), kNoHelpText);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "[a-1]\r\nx\r\n[b-7]\r\n");
}

TEST_F(ContextHelpTest, MissingLockedOrDamagedFilesGiveNoHelp) {
    EXPECT_EQ(Lookup("[a-1]"), kNoHelpText);
    EXPECT_FALSE(base::File::Exists(SettingFile("HelpID.cfg")));  // never created
    // Locked by another writer.
    WriteSetting("HelpID.cfg", "[a-1]\r\nx");
    {
        base::File holder;
        ASSERT_TRUE(holder.Open(SettingFile("HelpID.cfg"),
                                base::File::modeReadWrite | base::File::shareExclusive));
        EXPECT_EQ(Lookup("[a-1]"), kNoHelpText);
    }
    // A zero byte ends the text; what follows is not read.
    WriteSetting("HelpID.cfg", std::string("[a-1]\r\nok\0[b-2]\r\nhidden", 22));
    EXPECT_EQ(Lookup("[a-1]"), "ok");
    // Unbalanced brackets and binary junk never crash.
    WriteSetting("HelpID.cfg", std::string("\xff\xfe[a-1", 6));
    EXPECT_EQ(Lookup("[a-1"), kNoHelpText);
}

TEST_F(ContextHelpTest, ControlTipsCollectCaptionsAndHideTipsEqualToThem) {
    EXPECT_EQ(LookupControlTip("Quotation-26001", 1003, "应用"), "");
    EXPECT_NE(ReadSetting("DialogTip.cfg").find("[Quotation-26001]"), std::string::npos);
    EXPECT_NE(ReadSetting("DialogTip.cfg").find("1003=应用"), std::string::npos);
    WriteSetting("DialogTip.cfg", "[Quotation-26001]\r\n1003=把设置应用到所有页面\r\n1004=OK\r\n");
    EXPECT_EQ(LookupControlTip("Quotation-26001", 1003, "应用"), "把设置应用到所有页面");
    EXPECT_EQ(LookupControlTip("Quotation-26001", 1004, "ok"), "");  // equal but for case
    EXPECT_EQ(LookupControlTip("", 1004, "ok"), "");
}

}  // namespace
}  // namespace dlgbase
