// Key codes, the key file and the dispatch of key functions.
#include "chart/key_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "chart_test_env.h"

namespace {

// Each hook packs its arguments into a distinct number, so one comparison shows both which hook
// ran and in what order the arguments arrived.
class RecordingKeys : public CKeyManager {
  public:
    intptr_t OnKeyFunction0(intptr_t a, intptr_t) override { return last = 100 + a; }
    // Dispatching with 1, 2, 3 arrives as a3 = 3, a1 = 1, a2 = 2 and gives 3 * 100 + 1 * 10 + 2 =
    // 312.
    intptr_t OnKeyFunction6(intptr_t a3, intptr_t a1, intptr_t a2) override {
        return last = a3 * 100 + a1 * 10 + a2;
    }
    intptr_t OnKeyFunctionN(int kind, intptr_t) override { return last = kind; }
    intptr_t last = -1;
};

// The key tables are shared by the whole process, so they are freed after each test to keep
// entries from reaching the next one.
class KeyManagerTest : public ChartCoreTest {
  protected:
    void TearDown() override {
        CKeyManager::FreeTables();
        ChartCoreTest::TearDown();
    }
    std::string Path() const { return win_ + "keys.dat"; }
    // Four key codes of the kinds 0, 6, 2 and 12 cover the two dedicated hooks, a kind without a
    // function and the general hook. The byte arithmetic on the saved file relies on there being
    // exactly four.
    void Fill() {
        KeyTables& t = GetKeyTables();
        t.pages.push_back({7, "页面", "二", 1, 2});
        t.names["放大"] = {0};
        t.keys[MakeKeyCode(0x74, false, true, true)] = {0};
        t.keys[MakeKeyCode(0x41, false, false, false)] = {6};
        t.keys[MakeKeyCode(0x42, false, false, false)] = {2};
        t.keys[MakeKeyCode(0x43, false, false, false)] = {12};
    }
};

TEST_F(KeyManagerTest, KeyCodeCarriesTheModifiers) {
    // The key sits in the upper 16 bits and the modifiers in the lower: 0x74 << 16 with 4 and 8
    // set gives 0x0074000C. The first modifier is 0x10.
    EXPECT_EQ(MakeKeyCode(0x74, false, true, true), 0x0074000C);
    EXPECT_EQ(MakeKeyCode(0x41, true, false, false), 0x00410010);
}

TEST_F(KeyManagerTest, DispatchByKindAndNoFunction) {
    Fill();
    RecordingKeys keys;
    EXPECT_EQ(keys.DispatchKeyCode(0x0074000C, 1, 2, 3), 103);
    EXPECT_EQ(keys.DispatchKeyCode(MakeKeyCode(0x41, false, false, false), 1, 2, 3), 312);
    // Kind 2 is in the table and still answers kNoKeyFunction, just like the unlisted key 0x44
    // below.
    EXPECT_EQ(keys.DispatchKeyCode(MakeKeyCode(0x42, false, false, false), 1, 2, 3),
              kNoKeyFunction);
    EXPECT_EQ(keys.DispatchKeyCode(MakeKeyCode(0x43, false, false, false), 1, 2, 3), 12);
    EXPECT_EQ(keys.DispatchKeyCode(MakeKeyCode(0x44, false, false, false), 1, 2, 3),
              kNoKeyFunction);
}

TEST_F(KeyManagerTest, SavedFileLoadsBackAndDuplicatesKeepTheFirst) {
    Fill();
    // Mode 0 writes the tables to the file and mode 1 reads them back. Freeing them in between
    // proves that the entries come from the file.
    ASSERT_EQ(CKeyManager::LoadKeyFile(Path(), 0), 1);
    CKeyManager::FreeTables();
    ASSERT_EQ(CKeyManager::LoadKeyFile(Path(), 1), 1);
    const KeyTables& t = GetKeyTables();
    ASSERT_EQ(t.pages.size(), 1u);
    EXPECT_EQ(t.pages[0].first, "页面");
    EXPECT_EQ(t.pages[0].value2, 2);
    EXPECT_EQ(t.names.at("放大").kind, 0);
    EXPECT_EQ(t.keys.size(), 4u);

    // Append a second entry of a known key code with another kind; the first stays.
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(Path(), &bytes));
    // The file ends with a 4-byte count and four 8-byte entries of code and kind, so the count
    // starts 4 * 8 + 4 = 36 bytes before the end.
    const size_t countAt = bytes.size() - 4 * 8 - 4;
    int32_t count = 5;
    std::memcpy(bytes.data() + countAt, &count, 4);
    const int32_t extra[2] = {0x0074000C, 7};
    bytes.append(reinterpret_cast<const char*>(extra), 8);
    ASSERT_TRUE(base::AtomicReplaceFile(Path(), bytes));
    ASSERT_EQ(CKeyManager::LoadKeyFile(Path(), 1), 1);
    EXPECT_EQ(GetKeyTables().keys.at(0x0074000C).kind, 0);
}

TEST_F(KeyManagerTest, DamagedFileIsDeletedAndTablesStayEmpty) {
    Fill();
    ASSERT_EQ(CKeyManager::LoadKeyFile(Path(), 0), 1);
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(Path(), &bytes));
    // Cutting 6 bytes leaves 2 of the last entry's 8, while the count still says four.
    ASSERT_TRUE(base::AtomicReplaceFile(Path(), bytes.substr(0, bytes.size() - 6)));
    EXPECT_EQ(CKeyManager::LoadKeyFile(Path(), 1), 0);
    EXPECT_FALSE(base::File::Exists(Path()));
    // Fill had put entries in the tables before the load, so a failed load must clear them and not
    // merely add nothing.
    EXPECT_TRUE(GetKeyTables().keys.empty());
    EXPECT_TRUE(GetKeyTables().names.empty());
    // A count far beyond the bytes left is refused without allocating.
    std::string huge(16, '\0');
    const int32_t pages = 0x7FFFFFF0;
    huge.append(reinterpret_cast<const char*>(&pages), 4);
    ASSERT_TRUE(base::AtomicReplaceFile(Path(), huge));
    EXPECT_EQ(CKeyManager::LoadKeyFile(Path(), 1), 0);
    // A missing file gives the same 0 as a damaged one.
    EXPECT_EQ(CKeyManager::LoadKeyFile(win_ + "missing.dat", 1), 0);
}

}  // namespace
