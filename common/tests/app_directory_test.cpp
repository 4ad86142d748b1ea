/*
 * Checks the program folder, its numbered subfolders and the tools that create and delete folder
 * trees. The tests work below win_, the program folder that the shared fixture provides, and
 * compare both the returned path and what really exists on disk. The tests of the information
 * folder also register an application profile, whose setting is cached until SetApplicationProfile
 * is called again.
 */
#include "common/app_directory.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "temp_program_folder.h"

namespace {

using AppDirectoryTest = TempProgramFolderTest;

TEST_F(AppDirectoryTest, ProgramFolderEndsWithBackslash) {
    EXPECT_EQ(GetAppDirectory(), win_);
    // The trailing separator matters because names are appended without one of their own, as in
    // win_ + "Setting\\".
    EXPECT_EQ(GetAppDirectory().back(), '\\');
    EXPECT_FALSE(InitAppDirectory());
}

TEST_F(AppDirectoryTest, SubFoldersByIndexAreCreated) {
    struct Case {
        int index;
        const char* folder;
    } cases[] = {
        {0, "Block\\"},         {1, "SaveDrawInfo\\"},
        {4, "Setting\\"},       {8, "DownloadDataTemp\\"},
        {9, "Default\\"},       {10, "InfoData\\"},
        {12, "QQBasePath\\"},   {15, "html\\"},
        {21, "修改数据\\"},     {22, "板块指数\\"},
        {26, "SplitSetting\\"}, {27, "Default\\"},
        {-1, "Default\\"},      {1000, "Default\\"},
    };
    // Indexes outside the table, such as -1 and 1000, are expected to give the Default folder
    // rather than an empty path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string got = GetAppSubDirectory(c.index);
        EXPECT_GBK_EQ(got, win_ + c.folder);
        EXPECT_TRUE(base::IsFolder(got));
    }
}

TEST_F(AppDirectoryTest, BlockFolderTakesTheMarketCategoryPrefix) {
    struct Case {
        uint16_t market;
        const char* folder;
    } cases[] = {
        {0x1101, "HQBlock\\"}, {0x2000, "GGBlock\\"}, {0x4301, "QHBlock\\"}, {0x8100, "WHBlock\\"},
        {0x6100, "Block\\"},   {0x5000, "Block\\"},   {0, "Block\\"},
    };
    // Markets 0x6100, 0x5000 and 0 expect the plain Block folder, so a category without a prefix
    // still gets a usable path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        EXPECT_EQ(GetAppSubDirectory(kSubDirBlock, c.market), win_ + c.folder);
        EXPECT_TRUE(base::IsFolder(win_ + c.folder));
    }
    // Only the block folder carries the prefix.
    EXPECT_EQ(GetAppSubDirectory(kSubDirSetting, 0x1101), win_ + "Setting\\");
}

// This index yields a file path instead of a folder. The call makes the folder part only, and the
// file must not appear.
TEST_F(AppDirectoryTest, UserDefineIndexIsAFileInItsFolder) {
    EXPECT_EQ(GetAppSubDirectory(kSubDirUserDefineIndex),
              win_ + "UserDefineIndex\\UserDefineIndex.dat");
    EXPECT_TRUE(base::IsFolder(win_ + "UserDefineIndex\\"));
    EXPECT_FALSE(base::PathExists(win_ + "UserDefineIndex\\UserDefineIndex.dat"));
}

class InfoFolderTest : public TempProgramFolderTest {
  protected:
    void TearDown() override {
        // Unregistered here because profile_ is destroyed with the fixture, after TearDown, and
        // the registered raw pointer would outlive it.
        SetApplicationProfile(nullptr);
        TempProgramFolderTest::TearDown();
    }
    void UseProfile(const char* value) {
        profile_ = base::MakeIniProfile(win_ + "profile.ini");
        // Null leaves the key unwritten, so the default applies; an empty string writes an empty
        // value, which is a different case.
        if (value) profile_->WriteProfileString("数据读取路径", "当前缺省资讯数据路径", value);
        SetApplicationProfile(profile_.get());
    }
    std::unique_ptr<base::AppProfile> profile_;
};

TEST_F(InfoFolderTest, EmptyWithoutApplicationObject) {
    // Without a profile the answer is an empty string, not the default wsat folder.
    SetApplicationProfile(nullptr);
    EXPECT_EQ(GetAppSubDirectory(kSubDirInfoCurrent), "");
}

TEST_F(InfoFolderTest, ConfiguredFolderUnderInfoDataIsNotCreated) {
    struct Case {
        const char* setting;  // null: no value
        const char* folder;
    } cases[] = {
        {nullptr, "InfoData\\wsat\\"},
        {"abc", "InfoData\\abc\\"},
        {"abc\\", "InfoData\\abc\\"},
        {"", "InfoData\\"},
    };
    // The cases share one profile.ini, so the null case comes first, before a value has been
    // written to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        // It also drops the pointer to the previous profile before UseProfile replaces and
        // destroys that object.
        SetApplicationProfile(nullptr);  // forgets the cached folder
        UseProfile(c.setting);
        EXPECT_EQ(GetAppSubDirectory(kSubDirInfoCurrent), win_ + c.folder);
        EXPECT_FALSE(base::PathExists(win_ + "InfoData\\abc\\"));
        EXPECT_FALSE(base::PathExists(win_ + "InfoData\\wsat\\"));
    }
}

TEST_F(InfoFolderTest, SettingIsReadOnce) {
    UseProfile("abc");
    EXPECT_EQ(GetAppSubDirectory(kSubDirInfoCurrent), win_ + "InfoData\\abc\\");
    profile_->WriteProfileString("数据读取路径", "当前缺省资讯数据路径", "def");
    // Still abc although the profile now says def: the answer comes from the cache.
    EXPECT_EQ(GetAppSubDirectory(kSubDirInfoCurrent), win_ + "InfoData\\abc\\");
}

using FolderToolsTest = TempProgramFolderTest;

TEST_F(FolderToolsTest, CreateDirectoryPathMakesEveryLevel) {
    const std::string path = win_ + "a\\b\\c";
    EXPECT_TRUE(CreateDirectoryPath(path, true));
    EXPECT_TRUE(base::IsFolder(win_ + "a\\b\\c"));
    EXPECT_TRUE(CreateDirectoryPath(path, true));               // existing: nothing to do
    EXPECT_TRUE(CreateDirectoryPath(win_ + "a\\\\d\\", true));  // doubled separators vanish
    EXPECT_TRUE(base::IsFolder(win_ + "a\\d"));
    EXPECT_TRUE(CreateDirectoryPath("x\\y", true));  // relative to the program folder
    EXPECT_TRUE(base::IsFolder(win_ + "x\\y"));
}

TEST_F(FolderToolsTest, CreateDirectoryPathWithoutFlagMakesOneLevelAndSaysTrue) {
    EXPECT_TRUE(CreateDirectoryPath(win_ + "one", false));
    EXPECT_TRUE(base::IsFolder(win_ + "one"));
    // The parent p is missing, so creating q alone cannot work, yet the call still returns true.
    // The next check shows that no parent was made on the way.
    EXPECT_TRUE(CreateDirectoryPath(win_ + "p\\q", false));  // result of the one level ignored
    EXPECT_FALSE(base::PathExists(win_ + "p"));
}

TEST_F(FolderToolsTest, CreateDirectoryPathFailsWhenALevelIsAFile) {
    ASSERT_TRUE(base::File::CreateNew(win_ + "file"));
    // With the flag set a failing level is reported, unlike in the single-level mode above.
    EXPECT_FALSE(CreateDirectoryPath(win_ + "file\\sub", true));
}

TEST_F(FolderToolsTest, DeleteDirectoryTreeRemovesFoldersAndFiles) {
    // Files at three depths make the deletion descend and empty each folder before removing it.
    ASSERT_TRUE(base::MakePath(win_ + "t\\a_sub\\deeper"));
    for (const char* f : {"t\\a_sub\\deeper\\x.dat", "t\\a_sub\\y.dat", "t\\b.dat", "t\\c.txt"})
        ASSERT_TRUE(base::File::CreateNew(win_ + f));
    EXPECT_TRUE(DeleteDirectoryTree(win_ + "t/"));  // forward slashes and trailing separator
    EXPECT_FALSE(base::PathExists(win_ + "t"));
}

TEST_F(FolderToolsTest, DeleteDirectoryTreeEdgeCases) {
    EXPECT_FALSE(DeleteDirectoryTree(""));
    // A missing tree counts as success, since nothing is left to delete, while an empty path is
    // refused.
    EXPECT_TRUE(DeleteDirectoryTree(win_ + "missing"));
}

// The link inside t points to a folder outside it. Deleting t must remove the link itself and
// leave its target's contents alone.
TEST_F(FolderToolsTest, DeleteDirectoryTreeNeverFollowsLinks) {
    ASSERT_TRUE(base::MakePath(win_ + "keep"));
    ASSERT_TRUE(base::File::CreateNew(win_ + "keep\\precious.dat"));
    ASSERT_TRUE(base::MakePath(win_ + "t"));
    // symlink is a system call and takes native paths, hence native_ with forward slashes instead
    // of win_.
    ASSERT_EQ(symlink((native_ + "/keep").c_str(), (native_ + "/t/link").c_str()), 0);
    EXPECT_TRUE(DeleteDirectoryTree(win_ + "t"));
    EXPECT_FALSE(base::PathExists(win_ + "t"));
    EXPECT_TRUE(base::PathExists(win_ + "keep\\precious.dat"));
}

}  // namespace
