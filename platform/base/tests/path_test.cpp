#include "base/path.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Native names in tests are UTF-8; plain literals are GBK.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
std::string Show(const std::string& gbk) { return base::Utf8FromGbk(gbk); }

// Each test gets a fresh program folder of its own.
class PathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        std::string templ = (fs::temp_directory_path() / "path_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        base::SetProgramFolder(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        base::SetProgramFolder(saved_);
    }
    // `rel` is a native UTF-8 path below the program folder.
    void Touch(const std::string& rel, const std::string& content = "") {
        fs::path p = fs::path(dir_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void Mkdir(const std::string& rel) { fs::create_directories(fs::path(dir_) / rel); }

    std::string saved_;
    std::string dir_;
};

TEST_F(PathTest, NativePathResolvesWindowsForms) {
    // 誠 is D5 5C in GBK: its trail byte is a backslash.
    ASSERT_EQ(std::string("誠"), "\xD5\x5C");
    Touch("Setting/WindowStyle.ini");
    Touch(U8(u8"数据/日线.dat"));
    Touch(U8(u8"誠信/a.txt"));
    Touch("Data/UPDATE.ini");
    Touch("Data/Update.ini");
    Mkdir(U8(u8"修改数据"));

    struct Case {
        std::string in;        // GBK, Windows form
        std::string expected;  // native, relative to the program folder ("" = the folder itself)
    } cases[] = {
        {"Setting\\WindowStyle.ini", "/Setting/WindowStyle.ini"},
        {"setting\\windowstyle.INI", "/Setting/WindowStyle.ini"},
        {"数据\\日线.dat", U8(u8"/数据/日线.dat")},
        {"誠信\\a.txt", U8(u8"/誠信/a.txt")},
        {"誠信\\A.TXT", U8(u8"/誠信/a.txt")},
        {".\\Setting\\\\WindowStyle.ini", "/Setting/WindowStyle.ini"},
        {"Simulate//data.ini", "/Simulate/data.ini"},
        {"SETTING\\NewFile.ini", "/Setting/NewFile.ini"},
        {"Missing\\Sub\\X.ini", "/Missing/Sub/X.ini"},
        {"修改数据\\", U8(u8"/修改数据")},
        // No exact spelling: the first case-insensitive match in byte order.
        {"Data\\update.ini", "/Data/UPDATE.ini"},
        // An exact spelling is taken as it stands.
        {"Data\\Update.ini", "/Data/Update.ini"},
        {"", ""},
        {".\\", ""},
    };
    for (const Case& c : cases) {
        std::string native;
        ASSERT_TRUE(base::NativePath(c.in, &native)) << Show(c.in);
        EXPECT_EQ(native, dir_ + c.expected) << Show(c.in);
    }

    // Absolute Windows and native forms resolve the same way.
    std::string native;
    ASSERT_TRUE(base::NativePath(base::WinPath(dir_) + "\\setting\\windowstyle.ini", &native));
    EXPECT_EQ(native, dir_ + "/Setting/WindowStyle.ini");
    ASSERT_TRUE(base::NativePath(dir_ + "/SETTING/WindowStyle.ini", &native));
    EXPECT_EQ(native, dir_ + "/Setting/WindowStyle.ini");
}

TEST_F(PathTest, NativePathRefusesTextThatDoesNotConvert) {
    std::string native = "x";
    EXPECT_FALSE(base::NativePath("bad\xFF\xFF.dat", &native));
    EXPECT_TRUE(native.empty());
    EXPECT_FALSE(base::NativePath(std::string("a\0b", 3), &native));  // a NUL would cut the name
    EXPECT_FALSE(base::NativePath("cut\x81", &native));
}

TEST(PathNames, FileNameAndFolderRespectTrailBytes) {
    struct Case {
        std::string path, name, folder;
    } cases[] = {
        {"Setting\\runlog.dat", "runlog.dat", "Setting\\"},
        {"/tmp/a/b.txt", "b.txt", "/tmp/a/"},
        {"a\\b/c", "c", "a\\b/"},
        {"誠", "誠", ""},
        {"dir\\誠", "誠", "dir\\"},
        {"誠\\x", "x", "誠\\"},
        {"dir\\", "", "dir\\"},
        {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::PathFileName(c.path), c.name) << Show(c.path);
        EXPECT_EQ(base::PathFolder(c.path), c.folder) << Show(c.path);
    }
    EXPECT_TRUE(base::IsAbsolutePath("\\tmp\\x"));
    EXPECT_TRUE(base::IsAbsolutePath("/tmp/x"));
    EXPECT_FALSE(base::IsAbsolutePath("Setting\\x"));
    EXPECT_FALSE(base::IsAbsolutePath(""));
    EXPECT_EQ(base::WinPath(U8(u8"/tmp/数据/a.dat")), "\\tmp\\数据\\a.dat");
}

TEST(PathNames, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.b", true},
        {"*.*", "noext", true},  // "*.*" matches names without a dot too
        {"*", "a.b.c", true},
        {"*.blk", "ZXG.BLK", true},
        {"*.EXP", "ma.exp", true},
        {"*.blk", "a.blkx", false},
        {"*.blk", "blk", false},
        {"600*.*", "600000", true},
        {"600*.*", "601000", false},
        {"foo.*", "foo", true},
        {"foo.*", "foo.bar.baz", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", "中.txt", true},  // '?' is one character, two bytes here
        {"??.txt", "中.txt", false},
        {"日*", "日线.dat", true},
        {"*线.dat", "日线.dat", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        // Trail bytes are never case-folded: B0 41 and B0 61 are different characters.
        {"\xB0\x41.txt", "\xB0\x61.txt", false},
        {"\xB0\x41.txt", "\xB0\x41.TXT", true},
        // '*' steps over whole characters: "誠" (D5 5C) must not split to match a '\'.
        {"*\\*", "誠", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::WildcardMatch(c.pattern, c.name), c.match)
            << Show(c.pattern) << " vs " << Show(c.name);
    }
}

TEST_F(PathTest, ListFolderMatchesSortsAndRecursesWithoutLinks) {
    Touch("Data/a.blk", "12345");
    Touch("Data/B.BLK");
    Touch("Data/c.txt");
    Touch("Data/sub/d.blk");
    Touch(U8(u8"Data/中.blk"));
    Touch("Data/bad\xFF.blk");  // no GBK form: could not be opened by its listed name
    Touch("outside/e.blk");
    ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (dir_ + "/Data/link").c_str()), 0);

    auto names = [](const std::vector<base::DirEntry>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.path);
        return out;
    };

    auto blk = base::ListFolder("data\\*.blk");
    EXPECT_EQ(names(blk), (std::vector<std::string>{"data\\B.BLK", "data\\a.blk", "data\\中.blk"}));
    ASSERT_EQ(blk.size(), 3u);
    EXPECT_EQ(blk[1].name, "a.blk");
    EXPECT_EQ(blk[1].size, 5u);
    EXPECT_FALSE(blk[1].isFolder);
    EXPECT_GT(blk[1].modified, 0);

    auto all = base::ListFolder("Data\\*.*");
    EXPECT_EQ(names(all), (std::vector<std::string>{"Data\\B.BLK", "Data\\a.blk", "Data\\c.txt",
                                                    "Data\\link", "Data\\sub", "Data\\中.blk"}));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_TRUE(all[3].isFolder);  // a link to a folder lists as a folder
    EXPECT_TRUE(all[4].isFolder);

    // Sub-folders are walked, links are not.
    auto deep = base::ListFolder("Data\\*.blk", true);
    EXPECT_EQ(names(deep), (std::vector<std::string>{"Data\\B.BLK", "Data\\a.blk",
                                                     "Data\\sub\\d.blk", "Data\\中.blk"}));

    EXPECT_TRUE(base::ListFolder("Nowhere\\*.*").empty());
    // A pattern without a folder lists the program folder.
    EXPECT_EQ(names(base::ListFolder("dat?")), (std::vector<std::string>{"Data"}));
}

TEST_F(PathTest, MakeFolderAndMakePath) {
    EXPECT_TRUE(base::MakeFolder("One"));
    EXPECT_TRUE(base::MakeFolder("one"));  // exists already (without case)
    EXPECT_FALSE(base::MakeFolder("Two\\Three"));
    EXPECT_TRUE(base::MakePath("Two\\Three\\数据"));
    EXPECT_TRUE(fs::is_directory(dir_ + U8(u8"/Two/Three/数据")));
    EXPECT_TRUE(base::MakePath("two\\THREE"));  // existing levels only
    EXPECT_TRUE(base::IsFolder("TWO\\three"));
    EXPECT_FALSE(fs::exists(dir_ + "/two"));

    Touch("file.txt");
    EXPECT_FALSE(base::MakeFolder("file.txt"));
    EXPECT_FALSE(base::MakePath("file.txt\\below"));
    EXPECT_TRUE(base::PathExists("FILE.TXT"));
    EXPECT_FALSE(base::IsFolder("file.txt"));
    EXPECT_FALSE(base::PathExists("nothing.txt"));
}

TEST_F(PathTest, DeleteTreeNeverFollowsLinksOut) {
    Touch("keep/precious.dat", "data");
    Touch("keep.txt", "data");
    Touch("tree/a.txt");
    Touch("tree/sub/deeper/b.txt");
    Touch(U8(u8"tree/数据/c.txt"));
    // A name that has no GBK form is deleted as well.
    Touch("tree/sub/bad\xFF.txt");
    ASSERT_EQ(symlink((dir_ + "/keep").c_str(), (dir_ + "/tree/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((dir_ + "/keep.txt").c_str(), (dir_ + "/tree/sub/filelink").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent", (dir_ + "/tree/dangling").c_str()), 0);

    EXPECT_TRUE(base::DeleteTree("TREE"));
    EXPECT_FALSE(fs::exists(dir_ + "/tree"));
    EXPECT_TRUE(fs::exists(dir_ + "/keep/precious.dat"));
    EXPECT_TRUE(fs::exists(dir_ + "/keep.txt"));

    // Given a link itself, only the link goes.
    ASSERT_EQ(symlink((dir_ + "/keep").c_str(), (dir_ + "/alias").c_str()), 0);
    EXPECT_TRUE(base::DeleteTree("alias"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ + "/alias")));
    EXPECT_TRUE(fs::exists(dir_ + "/keep/precious.dat"));

    EXPECT_TRUE(base::DeleteTree("gone"));       // nothing to delete
    EXPECT_FALSE(base::DeleteTree("keep.txt"));  // not a folder: left alone
    EXPECT_TRUE(fs::exists(dir_ + "/keep.txt"));
}

TEST_F(PathTest, MakeTempFileCreatesUniqueFilesInTheFolder) {
    Mkdir("Setting");
    std::string a = base::MakeTempFile("setting", "tav");
    std::string b = base::MakeTempFile("setting\\", "tav");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("setting\\tav", 0), 0u) << a;
    EXPECT_EQ(b.rfind("setting\\tav", 0), 0u) << b;
    EXPECT_TRUE(a.ends_with(".tmp"));
    EXPECT_TRUE(base::PathExists(a));
    EXPECT_EQ(fs::file_size(dir_ + "/Setting/" + base::PathFileName(a)), 0u);

    std::string c = base::MakeTempFile("", "导出");
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.rfind("导出", 0), 0u);
    EXPECT_TRUE(base::PathExists(c));

    EXPECT_EQ(base::MakeTempFile("Setting", "..\\x"), "");  // the prefix cannot leave the folder
    EXPECT_EQ(base::MakeTempFile("Missing", "tav"), "");
}

TEST_F(PathTest, ProgramFolderForms) {
    base::SetProgramFolder(dir_ + "/");
    EXPECT_EQ(base::ProgramFolderNative(), dir_);
    EXPECT_EQ(base::ProgramFolder(), base::WinPath(dir_) + "\\");

    std::string exe = base::ModuleFileName();
    EXPECT_TRUE(exe.ends_with("\\base_tests")) << exe;
    EXPECT_EQ(exe[0], '\\');
    // The main program's own code belongs to the executable, this layer's to its library.
    static int local = 0;
    EXPECT_EQ(base::ModuleFileNameOf(&local), exe);
    EXPECT_TRUE(base::ModuleFileNameOf(reinterpret_cast<const void*>(&base::NativePath))
                    .ends_with("\\libplatform_base.so"));
}

// The environment variable is read once per process, so the check runs in a fresh copy of this
// test program.
TEST(ProgramFolderEnvironment, OverridesTheExecutableFolder) {
    if (const char* expected = getenv("PATH_TEST_EXPECT_FOLDER")) {
        EXPECT_EQ(base::ProgramFolderNative(), expected);
        return;
    }
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string folder = fs::temp_directory_path().string() + "/suite folder";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view v = *e;
        if (!v.starts_with("SUITE_PROGRAM_FOLDER=") && !v.starts_with("PATH_TEST_EXPECT_FOLDER="))
            env.emplace_back(v);
    }
    env.push_back("SUITE_PROGRAM_FOLDER=" + folder + "/");
    env.push_back("PATH_TEST_EXPECT_FOLDER=" + folder);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=ProgramFolderEnvironment.OverridesTheExecutableFolder";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
