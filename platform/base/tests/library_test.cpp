/*
 * Checks how Windows module names become shared-library file names, and how modules are loaded,
 * resolved and freed through counted handles. The name table touches no file. The fixture tests
 * first point the process-wide program folder at the folder of the test executable, where the
 * module to load lies. Loads and lookups that fail are expected to return null.
 */
#include "base/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/path.h"

namespace {

namespace fs = std::filesystem;

using AnswerFn = int (*)(int);

// An empty result means the name is refused: a separator or dot-dot would lead out of the program
// folder, and ".dll" leaves no stem to build on. Capitals can be restored, so linvora.DLL gives
// libLinvora.so.
TEST(ModuleNameTest, WindowsNamesMapToSharedLibraries) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"Linvora", "libLinvora.so"},
        {"Linvora.dll", "libLinvora.so"},
        {"linvora.DLL", "libLinvora.so"},
        {"Zelcor", "libZelcor.so"},
        {"Zelcor.dll", "libZelcor.so"},
        {"Tissen.dll", "libTissen.so"},
        {"Other", "libOther.so"},
        {"libPlugin.so", "libPlugin.so"},
        {"", ""},
        {".dll", ""},
        {"..", ""},
        {"..\\Zelcor.dll", ""},
        {"/usr/lib/libc.so.6", ""},
        {"sub/libX.so", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.file, base::ModuleFileFor(c.name)) << c.name;
}

// The fixture libSuiteTestModule.so sits beside the test executable, which is the program
// folder of the tests.
class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program folder is shared by the whole process, so the old value is kept for TearDown
        // to put back.
        saved_ = base::ProgramFolderNative();
        base::SetProgramFolder(fs::read_symlink("/proc/self/exe").parent_path().string());
        ASSERT_TRUE(fs::exists(base::ProgramFolderNative() + "/libSuiteTestModule.so"));
    }
    void TearDown() override { base::SetProgramFolder(saved_); }
    std::string saved_;
};

TEST_F(LibraryTest, LoadsResolvesAndCountsLoads) {
    std::string error;
    base::Module* m = base::LoadModule("SuiteTestModule.dll", &error);
    ASSERT_NE(nullptr, m) << error;
    auto answer = base::ModuleFunction<AnswerFn>(m, "SuiteTestModuleAnswer", &error);
    ASSERT_NE(nullptr, answer) << error;
    EXPECT_EQ(85, answer(42));

    // Another load by another spelling is the same module, counted.
    base::Module* again = base::LoadModule("suitetestmodule", &error);
    EXPECT_EQ(m, again);
    // Two loads are counted here. This free leaves one, so the export must still resolve through
    // m; the next free drops the last.
    EXPECT_TRUE(base::FreeModule(again));
    EXPECT_NE(nullptr, base::ModuleExport(m, "SuiteTestModuleAnswer"));
    EXPECT_TRUE(base::FreeModule(m));
    // The last load is gone: the handle is no longer known.
    EXPECT_FALSE(base::FreeModule(m));
    EXPECT_EQ(nullptr, base::ModuleExport(m, "SuiteTestModuleAnswer", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(LibraryTest, MissingLibraryAndExportAreOrdinaryResults) {
    std::string error;
    EXPECT_EQ(nullptr, base::LoadModule("Zelcor", &error));  // not beside the tests
    EXPECT_NE(std::string::npos, error.find("libZelcor.so")) << error;
    EXPECT_EQ(nullptr, base::LoadModule("..\\SuiteTestModule", &error));
    EXPECT_EQ(nullptr, base::LoadModule("", &error));

    base::LoadedModule module("SuiteTestModule");
    ASSERT_TRUE(module) << module.error();
    EXPECT_EQ(nullptr, module.Function<AnswerFn>("NoSuchExport"));
    // The wrapper keeps the text of its latest failure, and a failed lookup does not unload the
    // module: the lookup at the end still succeeds.
    EXPECT_NE(std::string::npos, module.error().find("NoSuchExport")) << module.error();
    EXPECT_EQ(nullptr, module.Function<AnswerFn>(""));
    EXPECT_EQ(nullptr, base::ModuleExport(nullptr, "SuiteTestModuleAnswer", &error));
    EXPECT_NE(nullptr, module.Function<AnswerFn>("SuiteTestModuleAnswer"));
}

TEST_F(LibraryTest, AFileThatIsNoLibraryFailsCleanly) {
    std::string saved = base::ProgramFolderNative();
    fs::path dir = fs::temp_directory_path() / ("library_test." + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "libBroken.so") << "not an ELF file";
    base::SetProgramFolder(dir.string());
    std::string error;
    // The file exists under the mapped name, so this failure comes from the loader rejecting its
    // content, not from a missing file.
    EXPECT_EQ(nullptr, base::LoadModule("Broken.dll", &error));
    EXPECT_FALSE(error.empty());
    base::SetProgramFolder(saved);
    fs::remove_all(dir);
}

}  // namespace
