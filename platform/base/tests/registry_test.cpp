/*
 * Checks a registry-like store kept in one file, and the application profile that works the same
 * on top of it or of an ini file. The fixture points the store path, which is shared by the
 * process, at a temporary folder and resets it afterwards. RegistryKey objects name a root and a
 * path, and their calls go to the file, so tests can change or damage its bytes directly between
 * two calls and see the effect at once. The later tests run one set of profile calls against both
 * backends and then check where and in which form the data was stored.
 */
#include "base/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/app_profile.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/text.h"

namespace {

namespace fs = std::filesystem;

using base::RegistryKey;
using base::RegistryRoot;

// Looks at the store file past the registry code. A missing file gives an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A static constructor reads and writes the store before main runs (the display settings read
// the font zoom that early).
struct BeforeMain {
    bool worked = false;
    BeforeMain() {
        std::string templ = (fs::temp_directory_path() / "registry_static.XXXXXX").string();
        // No test assertion can be used this early, so a failure is recorded by leaving worked
        // false, and UsableBeforeMain reports it later.
        if (!mkdtemp(templ.data())) return;
        base::SetRegistryStorePath(templ + "/registry.dat");
        RegistryKey key(RegistryRoot::kCurrentUser, "Software\\Early");
        // Writes and reads back with different case in the name, so the flag is set only if the
        // store and its name comparison both work during static initialization.
        worked = key.SetDword("Font Zoom", 7) && key.GetDword("font zoom") == 7u;
        base::SetRegistryStorePath("");
        fs::remove_all(templ);
    }
};
BeforeMain g_beforeMain;

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "registry_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        // The suite subfolder is deliberately not created here. The first successful write
        // therefore has to create the folder as well as the file.
        store_ = fs::path(dir_) / "suite" / "registry.dat";
        base::SetRegistryStorePath(store_.string());
    }
    void TearDown() override {
        base::SetRegistryStorePath("");
        fs::remove_all(dir_);
    }
    std::string dir_;
    fs::path store_;
};

TEST_F(RegistryTest, UsableBeforeMain) { EXPECT_TRUE(g_beforeMain.worked); }

TEST_F(RegistryTest, ValuesRoundTrip) {
    // The path ends in a separator, and further down the same place is opened with a leading
    // separator and other case. Both spellings have to lead to one key.
    RegistryKey key(RegistryRoot::kCurrentUser,
                    "Software\\quimbersolt Corp\\Client Software\\mrv股票分析软件\\");
    EXPECT_FALSE(key.Exists());
    EXPECT_FALSE(key.GetString("Title").has_value());

    // Contains NUL, CR, LF, a percent sign and blanks, which a store made of text lines has to
    // encode. The explicit length of 10 keeps the leading NUL from ending the string.
    const std::string binary("\x00\xFF\r\n%\x20 raw", 10);
    const float zoom = 1.25f;
    ASSERT_TRUE(key.SetString("Title", "黄金交易系统"));
    ASSERT_TRUE(key.SetDword("Handle", 0xFEDCBA98u));
    ASSERT_TRUE(key.SetBinary("Standard Tool Bar", binary.data(), binary.size()));
    ASSERT_TRUE(key.SubKey("Font Settings").SetBinary("Font Zoom", &zoom, sizeof zoom));
    ASSERT_TRUE(key.SetString("", "default value"));
    // Value names need the same care as data: a tab or line break written as it is would split the
    // line that holds the value.
    ASSERT_TRUE(key.SetString("odd % name\twith\nbreaks", "x"));

    EXPECT_TRUE(key.Exists());
    EXPECT_TRUE(fs::exists(store_));
    EXPECT_EQ(key.GetString("title"), std::optional<std::string>("黄金交易系统"));
    EXPECT_EQ(key.GetDword("HANDLE"), std::optional<uint32_t>(0xFEDCBA98u));
    EXPECT_EQ(key.GetBinary("standard tool bar"), std::optional<std::string>(binary));
    EXPECT_EQ(key.GetString(""), std::optional<std::string>("default value"));
    EXPECT_EQ(key.GetString("odd % name\twith\nbreaks"), std::optional<std::string>("x"));
    std::optional<std::string> raw =
        RegistryKey(RegistryRoot::kCurrentUser,
                    "\\SOFTWARE\\QUIMBERSOLT CORP\\client software\\mrv股票分析软件\\font settings")
            .GetBinary("Font Zoom");
    ASSERT_TRUE(raw.has_value());
    ASSERT_EQ(raw->size(), 4u);
    float back = 0;
    // The stored bytes are copied into the float, because a string buffer gives no promise of
    // float alignment and reading it through a cast pointer would break the aliasing rules.
    std::memcpy(&back, raw->data(), 4);
    EXPECT_EQ(back, zoom);

    // A value is only read as the type it was written with.
    EXPECT_FALSE(key.GetDword("Title").has_value());
    EXPECT_FALSE(key.GetString("Handle").has_value());
    EXPECT_FALSE(key.GetBinary("Title").has_value());
    EXPECT_EQ(key.GetValue("Handle")->type, base::kRegDword);
    // A number is kept as four bytes with the lowest first, so 0xFEDCBA98 becomes 98 BA DC FE.
    EXPECT_EQ(key.GetValue("Handle")->data, std::string("\x98\xBA\xDC\xFE", 4));

    // Overwriting keeps the first spelling and the place of the value.
    ASSERT_TRUE(key.SetDword("HANDLE", 5));
    EXPECT_EQ(key.ValueNames(), (std::vector<std::string>{"Title", "Handle", "Standard Tool Bar",
                                                          "", "odd % name\twith\nbreaks"}));
    EXPECT_EQ(key.GetDword("handle"), std::optional<uint32_t>(5));
}

TEST_F(RegistryTest, KeysAndRoots) {
    RegistryKey soft(RegistryRoot::kCurrentUser, "Software");
    // 誠 is D5 5C in GBK: its trail byte is no separator.
    ASSERT_EQ(std::string("誠"), "\xD5\x5C");
    ASSERT_TRUE(soft.SubKey("QxInfo\\ZazEdAdariz").Create());
    ASSERT_TRUE(soft.SubKey("誠信").Create());
    ASSERT_TRUE(soft.SubKey("Beta").SetString("v", "1"));
    // Lists direct children in the order of their creation. Creating the two-part path also
    // created QxInfo, while its own child does not appear at this level.
    EXPECT_EQ(soft.SubKeyNames(), (std::vector<std::string>{"QxInfo", "誠信", "Beta"}));
    EXPECT_TRUE(soft.SubKey("誠信").Exists());
    // If the 5C byte were taken for a separator, the path would have been split and a key with the
    // single byte D5 would exist.
    EXPECT_FALSE(soft.SubKey("\xD5").Exists());

    // The two roots are separate.
    RegistryKey machine(RegistryRoot::kLocalMachine, "Software");
    EXPECT_FALSE(machine.Exists());
    ASSERT_TRUE(machine.SubKey("Install").SetString("FilePath", "/opt/suite"));
    EXPECT_FALSE(soft.SubKey("Install").Exists());
    EXPECT_EQ(machine.SubKey("install").GetString("filepath"),
              std::optional<std::string>("/opt/suite"));

    // Deleting a key takes its sub-keys and values; deleting what is missing succeeds.
    ASSERT_TRUE(soft.SubKey("QxInfo\\ZazEdAdariz").SetDword("Handle", 1));
    EXPECT_TRUE(soft.SubKey("qxinfo").Delete());
    EXPECT_FALSE(soft.SubKey("QxInfo\\ZazEdAdariz").Exists());
    EXPECT_TRUE(soft.SubKey("QxInfo").Delete());
    EXPECT_EQ(soft.SubKeyNames(), (std::vector<std::string>{"誠信", "Beta"}));
    // A path with nothing but a separator names the root itself, and deleting that is refused.
    EXPECT_FALSE(RegistryKey(RegistryRoot::kCurrentUser, "\\").Delete());

    EXPECT_TRUE(soft.SubKey("Beta").DeleteValue("V"));
    EXPECT_TRUE(soft.SubKey("Beta").ValueNames().empty());
    EXPECT_TRUE(soft.SubKey("Beta").DeleteValue("V"));
    // Removing the last value leaves the key in place, so an empty key still exists.
    EXPECT_TRUE(soft.SubKey("Beta").Exists());
    EXPECT_EQ(base::RegistryLastError(), "");
}

// Every call reads the file as it is now: a change made by another process shows at once.
TEST_F(RegistryTest, NotCachedBetweenCalls) {
    RegistryKey key(RegistryRoot::kCurrentUser, "Software\\QxInfo\\ZazEdAdariz");
    ASSERT_TRUE(key.SetString("Name", "old"));
    std::string oldBytes = ReadBytes(store_);
    ASSERT_TRUE(key.SetString("Name", "new"));
    EXPECT_EQ(key.GetString("Name"), std::optional<std::string>("new"));
    // Putting the earlier bytes back stands in for a writer in another process. The same key
    // object must now return the old value, which a copy held in memory would not give.
    WriteBytes(store_, oldBytes);
    EXPECT_EQ(key.GetString("Name"), std::optional<std::string>("old"));
    fs::remove(store_);
    EXPECT_FALSE(key.Exists());
}

TEST_F(RegistryTest, DefaultLocation) {
    base::SetRegistryStorePath("");
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    // The text is copied first, because the setenv calls below may make the pointer from getenv
    // invalid. After that the pointer serves only to tell whether the variable was set.
    std::string saved = savedXdg ? savedXdg : "";
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(base::RegistryStorePath(), "/some/config/preciousmetals-suite/registry.dat");
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(base::RegistryStorePath(), home + "/.config/preciousmetals-suite/registry.dat");
    }
    // Unset and empty are different states, so a variable that was not there is removed again and
    // not set to an empty text.
    if (savedXdg) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// Computes the 64-bit FNV-1a hash separately from the store code, so that tests can write a
// matching check line. The bytes must be unsigned, since a negative char would flip the upper bits
// of h too, and the multiplication wraps modulo 2^64 by design.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Replaces the check line so that only the damage in the body is left to find.
std::string Resealed(const std::string& bytes) {
    // The search runs from the end because the same word could also occur in the body. The hash
    // covers everything before this position and is written as 16 hex digits with leading zeros.
    size_t check = bytes.rfind("CHECK ");
    std::string body = bytes.substr(0, check);
    return body + base::Format("CHECK %016llx\n", static_cast<unsigned long long>(Fnv1a(body)));
}

TEST_F(RegistryTest, DamagedStoreReadsEmptyAndIsKept) {
    RegistryKey key(RegistryRoot::kCurrentUser, "Software\\App");
    ASSERT_TRUE(key.SetString("Name", "value"));
    ASSERT_TRUE(key.SubKey("Sub").SetDword("n", 1));
    const std::string good = ReadBytes(store_);
    ASSERT_FALSE(good.empty());

    // The variants damage the store at different levels. A changed byte is caught by the check
    // line, while the bad number, the odd hex digit and the wrong depth get a new, matching check
    // line, so the parser itself has to reject them.
    std::string flipped = good;
    flipped[flipped.find("Name")] = 'M';
    std::string badLine = good;
    badLine.replace(badLine.find("V :Name 1 :"), 11, "V :Name x :");
    std::string oddHex = good;
    // The inserted position is just behind the 11 characters searched for, where the data begins.
    // One extra digit makes the count odd, so the digits no longer form whole bytes.
    oddHex.insert(oddHex.find("V :Name 1 :") + 11, "a");
    std::string badDepth = good;
    // Sub lies at depth 3, below Software and App. At depth 9 it would need a parent at depth 8,
    // which the file does not have.
    badDepth.replace(badDepth.find("K CU 3 :Sub"), 6, "K CU 9");
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"last line end missing", good.substr(0, good.size() - 1)},
        {"byte changed", flipped},
        {"wrong header", "something else\n" + good.substr(good.find('\n') + 1)},
        {"no check line", good.substr(0, good.rfind("CHECK "))},
        {"bad number", Resealed(badLine)},
        {"odd hex", Resealed(oddHex)},
        {"depth without parent", Resealed(badDepth)},
        {"binary junk", std::string("\x00\x01\xFF\xFE\n", 5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the file set aside by the previous row, so that the count of one below belongs
        // to the current row.
        for (const auto& e : fs::directory_iterator(store_.parent_path())) {
            if (e.path() != store_) fs::remove(e.path());
        }
        WriteBytes(store_, row.bytes);
        EXPECT_FALSE(key.Exists());
        EXPECT_FALSE(key.GetString("Name").has_value());
        EXPECT_TRUE(key.SubKeyNames().empty());
        EXPECT_NE(base::RegistryLastError().find("damaged"), std::string::npos);
        EXPECT_EQ(ReadBytes(store_), row.bytes);  // reading never touches the file

        // The first write keeps the damaged bytes beside the new store.
        ASSERT_TRUE(key.SetString("Fresh", "1"));
        EXPECT_EQ(base::RegistryLastError(), "");
        EXPECT_EQ(key.GetString("Fresh"), std::optional<std::string>("1"));
        // The new store starts empty. Values from the damaged file are not merged into it, even
        // where they could still be read.
        EXPECT_FALSE(key.GetString("Name").has_value());
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(store_.parent_path())) {
            if (e.path() != store_) aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(aside[0].filename().string().find("registry.dat.damaged-"), std::string::npos);
        EXPECT_EQ(ReadBytes(aside[0]), row.bytes);
    }
}

TEST_F(RegistryTest, EmptyStoreFileIsAnEmptyStore) {
    // No write has happened yet, so the test has to create the folder itself. A file of zero bytes
    // counts as a store without keys, unlike a shortened one, which is reported as damaged.
    fs::create_directories(store_.parent_path());
    WriteBytes(store_, "");
    RegistryKey key(RegistryRoot::kCurrentUser, "Software");
    EXPECT_FALSE(key.Exists());
    EXPECT_EQ(base::RegistryLastError(), "");
}

TEST_F(RegistryTest, ConcurrentThreadsLoseNoValues) {
    constexpr int kValues = 60;
    // Both threads use a key object of their own for the same path and write different names. The
    // 120 values can survive only if reading, changing and replacing the file is one locked step.
    auto writer = [](std::string prefix) {
        RegistryKey key(RegistryRoot::kCurrentUser, "Software\\Shared");
        for (int i = 0; i < kValues; ++i) key.SetDword(prefix + std::to_string(i), i);
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    EXPECT_EQ(RegistryKey(RegistryRoot::kCurrentUser, "Software\\Shared").ValueNames().size(),
              2u * kValues);
}

// --- application profile: one interface, two backends --------------------------------------

class AppProfileTest : public RegistryTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        // The base setup has to come first, because it creates dir_, which the following lines
        // use.
        RegistryTest::SetUp();
        savedFolder_ = base::ProgramFolderNative();
        base::SetProgramFolder(dir_);
        fs::create_directories(fs::path(dir_) / "Setting");
        profile_ = GetParam()
                       ? base::MakeRegistryProfile("应用程序向导生成的本地应用程序", "黄金交易系统")
                       : base::MakeIniProfile("Setting\\ZephyStar.ini");
    }
    void TearDown() override {
        // Undoes the setup in reverse order, so the program folder no longer points into the
        // temporary folder when that is deleted.
        base::SetProgramFolder(savedFolder_);
        RegistryTest::TearDown();
    }
    std::string savedFolder_;
    std::unique_ptr<base::AppProfile> profile_;
};

TEST_P(AppProfileTest, SameBehaviourOnBothBackends) {
    base::AppProfile& p = *profile_;
    EXPECT_EQ(p.GetProfileString("数据读取路径", "当前缺省资讯数据路径", "wsat"), "wsat");
    EXPECT_EQ(p.GetProfileString("system", "missing"), "");
    EXPECT_EQ(p.GetProfileInt("splt\\init_v3", "VertSplitPos", 120), 120);

    ASSERT_TRUE(p.WriteProfileString("数据读取路径", "当前缺省资讯数据路径", "资讯"));
    // The registry backend stores numbers as unsigned 32-bit values, so -5 is kept as 0xFFFFFFFB
    // and has to become negative again on reading.
    ASSERT_TRUE(p.WriteProfileInt("splt\\init_v3", "VertSplitPos", -5));
    const unsigned char bytes[] = {0x00, 0xC3, 0x7F, 0x80};
    ASSERT_TRUE(p.WriteProfileBinary("LastUpdated", "Stamp", bytes, sizeof bytes));
    ASSERT_TRUE(p.WriteProfileString("TradeForm", "WindowPos", "0,1,-1,-1,-1,-1,10,10,500,400"));
    ASSERT_TRUE(p.WriteProfileString("TradeForm", "Other", "x"));
    ASSERT_TRUE(p.WriteProfileString("TradeForm", "Empty", ""));

    EXPECT_EQ(p.GetProfileString("数据读取路径", "当前缺省资讯数据路径", "wsat"), "资讯");
    EXPECT_EQ(p.GetProfileInt("SPLT\\INIT_V3", "vertsplitpos", 0), -5);
    std::string back;
    EXPECT_TRUE(p.GetProfileBinary("LastUpdated", "Stamp", &back));
    EXPECT_EQ(back, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_FALSE(p.GetProfileBinary("LastUpdated", "none", &back));
    // An empty text that was written is a value and must not be replaced by the default in either
    // backend.
    EXPECT_EQ(p.GetProfileString("TradeForm", "Empty", "def"), "");

    ASSERT_TRUE(p.WriteProfileString("TradeForm", "Other", nullptr));  // null value: key goes
    EXPECT_EQ(p.GetProfileString("TradeForm", "Other", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("TradeForm", "WindowPos"), "0,1,-1,-1,-1,-1,10,10,500,400");
    ASSERT_TRUE(p.WriteProfileString("TradeForm", nullptr, nullptr));  // null key: section goes
    EXPECT_EQ(p.GetProfileString("TradeForm", "WindowPos", "gone"), "gone");
    // A last look at another section, to show that deleting TradeForm left the rest of the profile
    // alone.
    EXPECT_EQ(p.GetProfileInt("splt\\init_v3", "VertSplitPos", 0), -5);
}

INSTANTIATE_TEST_SUITE_P(Backends, AppProfileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Registry" : "Ini"; });

TEST_F(RegistryTest, BackendsStoreWhereOthersLook) {
    std::string saved = base::ProgramFolderNative();
    base::SetProgramFolder(dir_);
    fs::create_directories(fs::path(dir_) / "Setting");
    auto ini = base::MakeIniProfile("Setting\\Zelcor.INI");
    const unsigned char c3 = 0xC3;
    ASSERT_TRUE(ini->WriteProfileBinary("S", "b", &c3, 1));
    ASSERT_TRUE(ini->WriteProfileInt("S", "n", 12));
    // Compares the complete file, since other readers of it depend on the form: 0xC3 as the
    // letters "DM", the number in decimal, and CRLF line ends.
    EXPECT_EQ(ReadBytes(fs::path(dir_) / "Setting" / "Zelcor.INI"), "[S]\r\nb=DM\r\nn=12\r\n");
    base::SetProgramFolder(saved);

    auto reg = base::MakeRegistryProfile("应用程序向导生成的本地应用程序", "黄金交易系统");
    ASSERT_TRUE(reg->WriteProfileInt("splt\\init_v3", "VertSplitPos", 200));
    // Opens the value without the profile, by its full path: Software, the two names given to the
    // factory, then the section. The separator inside the section name makes init_v3 a sub-key of
    // splt.
    RegistryKey section(RegistryRoot::kCurrentUser,
                        "Software\\应用程序向导生成的本地应用程序\\黄金交易系统\\splt\\init_v3");
    EXPECT_EQ(section.GetValue("VertSplitPos")->type, base::kRegDword);
    EXPECT_EQ(section.GetDword("VertSplitPos"), std::optional<uint32_t>(200));
}

}  // namespace
