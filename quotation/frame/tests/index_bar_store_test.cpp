// The index strip's store and its file: groups made on first use with the default indexes, the
// position of a code, a damaged file kept partly and deleted, and a save that repeats itself.
#include "frame/index_bar_store.h"

#include "common/run_log.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "common/stock_manager.h"
#include "quote_server/quote_server.h"
#include "shell_fixture.h"

namespace {

StockUserInfo Index(uint16_t market, const char* code) {
    StockUserInfo record;
    record.codeInfo = CodeInfo(market, code);
    std::memcpy(record.name, "指数", 4);
    return record;
}

class IndexBarStoreTest : public shelltest::ShellTest {
  protected:
    // The store is reached through a global accessor, so groups and the current class could carry
    // over between tests. Both are set here, and the tests below count on a store without groups
    // and on the default class.
    void SetUp() override {
        ShellTest::SetUp();
        GetIndexBarStore().Clear();
        GetIndexBarStore().currentClass = IndexBarStore::kDefaultClass;
    }
    void TearDown() override {
        GetIndexBarStore().Clear();
        ShellTest::TearDown();
    }
};

TEST_F(IndexBarStoreTest, NoFileLeavesItEmptyAndCollectingMakesTheSixGroups) {
    EXPECT_EQ(LoadIndexBarStore(), 0);
    IndexBarStore& store = GetIndexBarStore();
    EXPECT_EQ(store.currentClass, 0x1000);
    CodeInfo code(0x1101, "000001");
    // Asked before any group exists: a lookup answers -1 and must not create a group, while
    // collecting, just below, does create them.
    EXPECT_EQ(store.GetCodePosition(&code), -1);  // no group, and none made
    std::vector<StockUserInfo*> codes;
    // No index instrument exists: every group stays empty, nothing is appended.
    EXPECT_EQ(CollectIndexBarCodes(&codes), 0);
    // Collecting returned 0 codes and still made the groups. Byte 18 of the encoded store is the
    // group count, the same byte that the damaged-file test overwrites.
    EXPECT_EQ(EncodeIndexBarStore(store)[16 + 2], 6);  // six groups

    // With the tables built, empty groups take the indexes that exist (the Shanghai composite
    // only, in slot 1); groups already filled keep theirs.
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    // This fills the code tables from a sample server answer. The default indexes are looked up
    // there, so the rest of the test has no meaning if the packet is refused.
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(),
                                     nullptr), 0);
    // Filled before collecting, so that this group counts as taken and receives no default index.
    GetCurrentIndexBarGroup(0x6000).slots[0] = Index(0x6101, "AU9999");
    codes.clear();
    // Five empty groups take the composite and the filled one gives AU9999: 5 + 1 = 6. The 0x6000
    // group comes last in the collected order.
    ASSERT_EQ(CollectIndexBarCodes(&codes), 6);
    EXPECT_EQ(codes[0]->GetCode(), "1A0001");
    EXPECT_EQ(codes[5]->GetCode(), "AU9999");
    // A marketType of 0 marks an unfilled slot.
    EXPECT_EQ(GetCurrentIndexBarGroup(0x4000).slots[1].codeInfo.marketType, 0);
    CodeInfo composite = codes[0]->codeInfo;
    EXPECT_EQ(store.GetCodePosition(&composite), 0);
    // The code tables live outside the store, and this fixture's own TearDown clears only the
    // store.
    FreeAllBourses();
}

TEST_F(IndexBarStoreTest, CodePositionsFollowTheSlots) {
    IndexDataItem& group = GetCurrentIndexBarGroup();
    group.slots[0] = Index(0x1101, "000001");
    group.slots[1] = Index(0x1201, "399001");
    group.slots[2] = Index(0x6101, "AU9999");
    // A position is the slot number times five: slot 0 gives 0, slot 1 gives 5, slot 2 gives 10.
    // Market and code must both match, so 399001 under 0x1101 is not found, but the case of the
    // letters does not matter.
    const struct {
        CodeInfo code;
        int position;
    } cases[] = {{CodeInfo(0x1101, "000001"), 0},
                 {CodeInfo(0x1201, "399001"), 5},
                 {CodeInfo(0x6101, "au9999"), 10},
                 {CodeInfo(0x1101, "399001"), -1},
                 {CodeInfo(0x1101, "600000"), -1}};
    for (const auto& c : cases) EXPECT_EQ(GetIndexBarStore().GetCodePosition(&c.code), c.position);
    EXPECT_EQ(GetIndexBarStore().GetCodePosition(nullptr), -1);
    std::vector<StockUserInfo*> codes;
    CollectIndexBarCodes(&codes);
    // No code tables are built in this test, so the other groups add no defaults and only the
    // three filled slots come back, in slot order.
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[2]->GetCode(), "AU9999");
}

TEST_F(IndexBarStoreTest, TheFileRoundTripsAndSavingTwiceGivesTheSameBytes) {
    GetCurrentIndexBarGroup(0x6000).slots[0] = Index(0x6101, "AU9999");
    GetCurrentIndexBarGroup(0x1000).slots[1] = Index(0x1101, "000001");
    // Selecting a group also saves the store: the file is read right after this without an
    // explicit save.
    SelectIndexBarGroup(0x6000);
    std::string first;
    ASSERT_TRUE(base::ReadWholeFile(IndexBarStorePath(), &first));
    // The length 16 is given because the literal holds zero bytes; without it the string would end
    // at the first one.
    EXPECT_EQ(first.substr(0, 16), std::string("\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0", 16));
    ASSERT_EQ(SaveIndexBarStore(), 1);
    std::string second;
    ASSERT_TRUE(base::ReadWholeFile(IndexBarStorePath(), &second));
    EXPECT_EQ(first, second);

    // The class in memory is changed so that the 0x6000 expected below can only come from the
    // file.
    GetIndexBarStore().currentClass = 0x1000;
    ASSERT_EQ(LoadIndexBarStore(), 1);
    EXPECT_EQ(GetIndexBarStore().currentClass, 0x6000);
    CodeInfo gold(0x6101, "AU9999");
    EXPECT_EQ(GetIndexBarStore().GetCodePosition(&gold), 0);
    // The code was put in slot 1 with slot 0 empty, so an empty slot has to survive the file and
    // must not be closed up.
    EXPECT_EQ(GetCurrentIndexBarGroup(0x1000).slots[1].GetCode(), "000001");
}

TEST_F(IndexBarStoreTest, AFileThatCannotBeWrittenAnswers0AndIsLogged) {
    // A folder where the file belongs: nothing can replace it.
    ASSERT_TRUE(base::MakePath(IndexBarStorePath() + "\\"));
    GetCurrentIndexBarGroup(0x1000).slots[0] = Index(0x1101, "000001");
    EXPECT_EQ(SaveIndexBarStore(), 0);
    std::string log;
    base::ReadWholeFile(GetRunLogPath(), &log);
    // The log entry is recognised by the source file's name, which keeps the test independent of
    // the message's wording.
    EXPECT_NE(log.find("index_bar_store.cpp"), std::string::npos) << log;
}

TEST_F(IndexBarStoreTest, ADamagedFileKeepsTheWholeGroupsAndIsDeleted) {
    GetCurrentIndexBarGroup(0x1000).slots[0] = Index(0x1101, "000001");
    GetCurrentIndexBarGroup(0x6000).slots[0] = Index(0x6101, "AU9999");
    std::string bytes = EncodeIndexBarStore(GetIndexBarStore());
    // The count promises three groups, the file holds two.
    bytes[16 + 2] = 3;
    // The altered bytes are written directly, since a save would encode the store again with the
    // right count.
    ASSERT_TRUE(base::AtomicReplaceFile(IndexBarStorePath(), bytes));
    EXPECT_EQ(LoadIndexBarStore(), 0);
    EXPECT_FALSE(base::PathExists(IndexBarStorePath()));

    // Cut inside the second group: the first stays.
    GetIndexBarStore().Clear();
    // The two groups are built anew, so the second half does not depend on what the first load
    // left in the store.
    GetCurrentIndexBarGroup(0x1000).slots[0] = Index(0x1101, "000001");
    GetCurrentIndexBarGroup(0x6000).slots[0] = Index(0x6101, "AU9999");
    bytes = EncodeIndexBarStore(GetIndexBarStore());
    ASSERT_TRUE(base::AtomicReplaceFile(IndexBarStorePath(), bytes.substr(0, bytes.size() - 10)));
    EXPECT_EQ(LoadIndexBarStore(), 0);
    CodeInfo first(0x1101, "000001");
    EXPECT_EQ(GetIndexBarStore().GetCodePosition(&first), 0);
    EXPECT_FALSE(base::PathExists(IndexBarStorePath()));
}

TEST_F(IndexBarStoreTest, AClassReadTwiceKeepsItsFirstGroup) {
    GetCurrentIndexBarGroup(0x1000).slots[0] = Index(0x1101, "000001");
    GetCurrentIndexBarGroup(0x4000).slots[0] = Index(0x4201, "AU2606");
    std::string bytes = EncodeIndexBarStore(GetIndexBarStore());
    // The second group's key becomes that of the first.
    const size_t second = bytes.rfind(std::string("\x00\x40", 2), bytes.find("AU2606"));
    ASSERT_NE(second, std::string::npos);
    // Only the high byte changes: 00 40 becomes 00 10, which reads as 0x1000.
    bytes[second + 1] = 0x10;
    // Decoding goes into a separate store, so the groups filled above cannot satisfy the checks.
    IndexBarStore store;
    // A repeated class is not treated as damage: decoding still answers 1 and the later group is
    // dropped.
    ASSERT_EQ(DecodeIndexBarStore(bytes, &store), 1);
    EXPECT_EQ(store.GetGroup(0x1000).slots[0].GetCode(), "000001");
    EXPECT_EQ(store.GetGroup(0x4000).slots[0].codeInfo.marketType, 0);
}

}  // namespace
