/*
 * Checks how named pages are stored, found and removed. Each user page is a section in a profile
 * file, with a page file beside it for some; the tests write sections directly or save them
 * through the store, then load them back and look at the kind returned. The same entries are then
 * matched against instruments by market type, code and style. System pages are known by name and
 * id alone, without a section.
 */
#include "pages/page_settings.h"

#include "base/profile.h"
#include "common/app_directory.h"
#include "pages/system_pages.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

TEST(SystemPages, NamesAndIds) {
    // A negative id is a real system page here; 0 is the answer for a name that is not one.
    EXPECT_EQ(GetSystemPageId("技术分析.qte"), -1);
    EXPECT_EQ(GetSystemPageId("市场报价"), 26201);
    EXPECT_EQ(GetSystemPageId("我的页面"), 0);
    EXPECT_EQ(GetSystemPageName(29867), "多图组合");
    EXPECT_EQ(GetSystemPageName(12345), "");
    std::string listing;
    // The listing is filled in when the name is refused, with the numbers padded to two places, as
    // in "( 1)" and "(18)".
    EXPECT_FALSE(IsSystemPageName("我的页面", &listing));
    EXPECT_NE(listing.find("   ( 1)、市场报价\r\n"), std::string::npos);
    EXPECT_NE(listing.find("   (18)、综合报价\r\n"), std::string::npos);
    EXPECT_TRUE(IsSystemPageName("主菜单"));
}

class PageSettingsTest : public PagesTest {
  protected:
    void SetUp() override {
        PagesTest::SetUp();
        base::MakePath(GetAppSubDirectory(kSubDirSelfDir));
        store_ = std::make_unique<CQXPageInfoSetting>();
    }
    // Writes past the store straight into its file, as a hand edit would. The store sees the value
    // on its next load, so no reload is needed.
    void Write(const std::string& section, const char* key, const std::string& value) {
        base::ProfileFile(store_->GetFileName()).WriteString(section, key, value);
    }
    std::unique_ptr<CQXPageInfoSetting> store_;
};

TEST_F(PageSettingsTest, UnusableEntriesAreReportedButNeverDeleted) {
    // A section with a description but no page id cannot be opened, so it loads as unusable.
    Write("无ID", "描述", "x");
    Write("分析页", "页面ID", "26043");
    PageInfoItem entry;
    EXPECT_EQ(store_->LoadEntry("无ID", &entry), kPageUnusable);
    EXPECT_EQ(store_->LoadEntry("分析页", &entry), kPageUnusable);  // no page file
    EXPECT_EQ(store_->SectionNames().size(), 2u);
    // The failed load has still put the name into the entry, and GetFilePath needs it. Once the
    // file exists, the same section loads as a user page.
    ASSERT_TRUE(base::AtomicReplaceFile(entry.GetFilePath(), "page"));
    EXPECT_EQ(store_->LoadEntry("分析页", &entry), kPageUser);
    // Neither value was written, so these are the defaults a section gets for missing keys.
    EXPECT_EQ(entry.autoScale, 1);
    EXPECT_EQ(entry.minWidth, 600);
    PageInfoItem system;
    // Loading a system page sets the id but leaves the other fields as the caller had them.
    system.description = "kept";
    EXPECT_EQ(store_->LoadEntry("技术分析.qte", &system), kPageSystem);
    EXPECT_EQ(system.pageId, -1);
    EXPECT_EQ(system.description, "kept");
}

TEST_F(PageSettingsTest, SaveProtectionDeleteAndLastPages) {
    PageInfoItem entry;
    entry.name = "我的报价";
    entry.pageId = 26201;
    entry.shortcut = "WDBJ";
    // With this flag set, a save passing false is refused and writes no section; passing true
    // stores the entry all the same.
    entry.noOverwrite = 1;
    EXPECT_FALSE(store_->SaveEntry(entry, false));
    EXPECT_EQ(store_->FindEntry(entry), 0);
    EXPECT_TRUE(store_->SaveEntry(entry, true));
    EXPECT_EQ(store_->FindEntry(entry), 1);
    PageInfoItem back;
    ASSERT_EQ(store_->LoadEntry("我的报价", &back), kPageUser);
    EXPECT_EQ(back.shortcut, "WDBJ");
    EXPECT_EQ(back.GetFileTarget().noOverwrite, true);
    EXPECT_FALSE(store_->SaveEntryAs(entry, "x"));  // protected

    // An entry of group 7 is refused: the result is 0 and the section stays. Back in group 0, the
    // delete takes both the section and the page file.
    entry.group = 7;
    EXPECT_EQ(store_->DeleteUserPage(entry), 0);
    EXPECT_EQ(store_->FindEntry(entry), 1);
    entry.group = 0;
    ASSERT_TRUE(base::AtomicReplaceFile(entry.GetFilePath(), "page"));
    EXPECT_EQ(store_->DeleteUserPage(entry), 1);
    EXPECT_EQ(store_->FindEntry(entry), 0);
    EXPECT_FALSE(base::File::Exists(entry.GetFilePath()));

    // A hand-edited section whose name would leave the page folder deletes no file there.
    const std::string outside = GetAppSubDirectory(kSubDirSelfDir) + "..\\victim.qte";
    ASSERT_TRUE(base::AtomicReplaceFile(outside, "keep"));
    PageInfoItem evil;
    evil.name = "..\\victim";
    EXPECT_EQ(evil.GetFilePath(), "");
    Write(evil.name, "页面ID", "26201");
    // The result is left unchecked on purpose of the next line: what counts is that the file one
    // folder up is still there.
    store_->DeleteUserPage(evil);
    EXPECT_TRUE(base::File::Exists(outside));

    CQXPageInfoSetting last(GetAppSubDirectory(kSubDirSelfDir) + "LastPageSet.cfg");
    entry.noOverwrite = 0;
    // The description decides the kind, and case matters: "New" loads as a system page and "new"
    // as a user page, with all else equal. The overwrite flag had to be cleared first, since
    // SaveEntryAs refuses a protected entry.
    entry.description = "New";
    ASSERT_TRUE(last.SaveEntryAs(entry, "我的报价"));
    EXPECT_EQ(last.LoadLastPageEntry("我的报价", &back), kPageSystem);
    entry.description = "new";
    ASSERT_TRUE(last.SaveEntryAs(entry, "我的报价"));
    EXPECT_EQ(last.LoadLastPageEntry("我的报价", &back), kPageUser);
}

TEST_F(PageSettingsTest, ThePageForAnInstrument) {
    PageInfoItem types;
    // The empty piece between the commas is skipped, so two types are counted: 4352 is 0x1100 and
    // 4608 is 0x1200.
    EXPECT_EQ(types.SetOpenTypes("4352,,4608"), 2);
    EXPECT_TRUE(types.MatchesOpenType(0x1100));
    EXPECT_FALSE(types.MatchesOpenType(0x6100));
    types.SetOpenTypes("4096");  // 0x1000: every market of the class
    EXPECT_TRUE(types.MatchesOpenType(0x1201));
    // An empty list sets no limit, so even a market that matched nothing above now fits.
    types.SetOpenTypes("");
    EXPECT_TRUE(types.MatchesOpenType(0x6100));

    // The silver page is judged on its own fields, never on what the gold page left.
    Write("黄金页", "页面ID", "26201");
    Write("黄金页", "打开类型", "20736");  // 0x5100
    Write("黄金页", "所属组别", "1");
    Write("黄金页", "打开代码", "AU9999,AU100");
    Write("白银页", "页面ID", "26201");
    Write("白银页", "所属组别", "1");
    Write("白银页", "打开代码", "AG9999");
    Write("白银页", "打开类型", "24832");  // 0x6100
    PageInfoItem found;
    // The gold page is listed for 0x5100 but is found for 0x6100, because its code list names
    // AU9999. The stock 600000 further down fits neither page by type or by code.
    EXPECT_TRUE(store_->FindPageForStock(CodeInfo(0x6100, "AU9999"), &found, nullptr, 0xFFFF));
    EXPECT_EQ(found.name, "黄金页");
    EXPECT_TRUE(store_->FindPageForStock(CodeInfo(0x6100, "AG9999"), &found, nullptr, 0xFFFF));
    EXPECT_EQ(found.name, "白银页");
    EXPECT_FALSE(store_->FindPageForStock(CodeInfo(0x1100, "600000"), &found, nullptr, 0xFFFF));
    // Code and type still fit, but the page is now for style 2 and the caller asks with 1, so it
    // is passed over.
    Write("白银页", "适用风格", "2");
    EXPECT_FALSE(store_->FindPageForStock(CodeInfo(0x6100, "AG9999"), &found, nullptr, 1));
}

}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PageSettingsTest, DeleteByNameOpenTypesAndThePageValues) {
    Write("报价甲", "页面ID", "26201");
    ASSERT_TRUE(base::AtomicReplaceFile(GetAppSubDirectory(kSubDirSelfDir) + "报价甲.qte", "page"));
    EXPECT_EQ(store_->DeletePageByName("报价甲"), 1);
    EXPECT_EQ(store_->SectionNames().size(), 0u);
    EXPECT_FALSE(base::File::Exists(GetAppSubDirectory(kSubDirSelfDir) + "报价甲.qte"));
    // No usable entry: nothing goes.
    Write("无ID", "描述", "x");
    // Deleting by name first needs an entry that loads; this one has no id, so the result is 0 and
    // its section stays.
    EXPECT_EQ(store_->DeletePageByName("无ID"), 0);
    EXPECT_EQ(store_->SectionNames().size(), 1u);

    PageInfoItem entry;
    entry.SetOpenTypes("4096,4353");
    // Replaces the whole list rather than adding to it, and 0 empties it, which lifts the limit on
    // markets.
    entry.SetOpenType(0x1101);
    EXPECT_EQ(entry.openTypes, std::vector<int32_t>{0x1101});
    entry.SetOpenType(0);
    EXPECT_TRUE(entry.openTypes.empty());

    // The profile's values, with their defaults.
    EXPECT_EQ(GetActivePageIndex(), 1);
    SetActivePageIndex(258);
    EXPECT_EQ(GetActivePageIndex(), 258);
    SetDefaultPageName("金价 银价");
    EXPECT_EQ(GetDefaultPageName(), "金价 银价");
    // Storing an empty name does not leave the program without a default page: reading it back
    // gives a built-in name.
    SetDefaultPageName("");
    EXPECT_FALSE(GetDefaultPageName().empty());
}

}  // namespace
}  // namespace pagestest
