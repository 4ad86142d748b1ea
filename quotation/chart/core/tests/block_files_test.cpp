// Block files: members, the older layout, listing, editing, the definition merge and the block
// market's instruments.
#include "chart/block_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/file.h"
#include "base/profile.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "chart_test_env.h"
#include "common/stock_manager.h"

namespace {

// Gives each case a registry with just two bourses: one market with two stocks to put into blocks,
// and an empty 0x1400 bourse for the instruments made from blocks.
class BlockFilesTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        // Drops whatever is registered already, so lookups by code can only meet the stocks added
        // here.
        FreeAllBourses();
        auto shanghai = std::make_unique<CQXBourseInfo>(0x1100);
        shanghai->PrepareInstruments(2);
        AddStock(shanghai.get(), 0, "600000", "浦发银行");
        AddStock(shanghai.get(), 1, "600036", "招商银行");
        shanghai->image.typeCount = 1;
        // Same market type as in the CodeInfo that AddStock writes, so the type entry describes
        // these stocks.
        shanghai->image.types[0].marketType = 0x1101;
        shanghai->image.types[0].stockCount = 2;
        RegisterBourseInfo(shanghai);
        auto blocks = std::make_unique<CQXBourseInfo>(0x1400);
        RegisterBourseInfo(blocks);
        // Looked up after registration. The pointers lead into the registered bourse and are of no
        // use once TearDown has freed it.
        a_ = FindStockByCode("600000", 0, kFindByCode, false);
        b_ = FindStockByCode("600036", 0, kFindByCode, false);
        ASSERT_TRUE(a_ && b_);
    }
    void TearDown() override {
        FreeAllBourses();
        ChartCoreTest::TearDown();
    }
    // The slot must exist, so PrepareInstruments has to run first. Filling the record is not
    // enough: AddToMaps enters it for lookups by code.
    static void AddStock(CQXBourseInfo* bourse, int pos, const char* code, const char* name) {
        StockUserInfo* s = bourse->GetStockAt(pos);
        s->codeInfo = CodeInfo(0x1101, code);
        std::memcpy(s->name, name, std::strlen(name));
        bourse->AddToMaps(code, name, "", pos);
    }
    // The read result is ignored, so an empty string alone does not prove that the file exists.
    std::string Bytes(const std::string& name) {
        std::string bytes;
        base::ReadWholeFile(GetBlockFolder() + name + ".blk", &bytes);
        return bytes;
    }
    // Counts the members by listing them; the list itself is thrown away.
    int Members(const std::string& name) {
        std::vector<StockUserInfo*> stocks;
        return data_.FillListFromBlockFile(&stocks, name.c_str(), false, CodeInfo(), nullptr,
                                           nullptr);
    }
    CPublicData data_;
    StockUserInfo* a_ = nullptr;
    StockUserInfo* b_ = nullptr;
};

TEST_F(BlockFilesTest, CreateAddAndFindMembers) {
    EXPECT_EQ(data_.EditBlock("我的", BlockEdit::kCreate, {}, "", false), 1);
    EXPECT_EQ(Bytes("我的").size(), 0u);
    EXPECT_EQ(data_.EditBlock("我的", BlockEdit::kAddOne, {a_}, "", false), 1);
    // One member takes 12 bytes: a leading 4-byte word and one 8-byte CodeInfo.
    EXPECT_EQ(Bytes("我的").size(), 12u);
    EXPECT_EQ(data_.EditBlock("我的", BlockEdit::kAddOne, {a_}, "", false), 1);
    // The result counts the three stocks passed in, not those newly stored. The file ends at 4 + 2
    // * 8 = 20 bytes, as neither the known stock nor the repeated one is written again.
    EXPECT_EQ(data_.EditBlock("我的", BlockEdit::kAddList, {a_, b_, b_}, "", false), 3);
    EXPECT_EQ(Bytes("我的").size(), 20u);
    EXPECT_EQ(Members("我的"), 2);
    // With the flag set, the call looks for one given code and answers 1 or 0, so no list is
    // needed.
    EXPECT_EQ(data_.FillListFromBlockFile(nullptr, "我的", true, b_->codeInfo, nullptr, nullptr), 1);
    EXPECT_EQ(data_.FillListFromBlockFile(nullptr, "我的", true, CodeInfo(0x1101, "000001"),
                                          nullptr, nullptr),
              0);
    std::vector<std::string> of;
    EXPECT_EQ(data_.GetBlocksOfStock(b_, &of, ""), 1);
    EXPECT_EQ(of, std::vector<std::string>{"我的"});
    // Adding to a missing block without the list operation writes nothing.
    EXPECT_EQ(data_.EditBlock("无", BlockEdit::kAddOne, {a_}, "", false), 1);
    EXPECT_FALSE(base::File::Exists(GetBlockFolder() + "无.blk"));
}

TEST_F(BlockFilesTest, DamagedAndStrayFilesAndUnsafeNames) {
    ASSERT_TRUE(base::AtomicReplaceFile(GetBlockFolder() + "短.blk", std::string("\x01\x02", 2)));
    EXPECT_EQ(data_.EditBlock("短", BlockEdit::kAddOne, {a_}, "", false), 1);
    EXPECT_EQ(Bytes("短").size(), 12u);  // started afresh, readable
    EXPECT_EQ(Members("短"), 1);
    // Twelve bytes is the right length for one member, so only the content can give this file
    // away. Unlike the two-byte file above, it is refused and left as it was.
    ASSERT_TRUE(base::AtomicReplaceFile(GetBlockFolder() + "坏.blk", std::string(12, 'x')));
    EXPECT_EQ(data_.EditBlock("坏", BlockEdit::kAddOne, {a_}, "", false), 0);
    EXPECT_EQ(Bytes("坏"), std::string(12, 'x'));
    EXPECT_EQ(Members("坏"), 0);
    // Path separators, a drive colon, the parent folder and a control character: both editing and
    // listing must turn such names down.
    for (const char* name : {"..\\x", "a/b", "c:d", "..", "e\x01"}) {
        EXPECT_EQ(data_.EditBlock(name, BlockEdit::kCreate, {}, "", false), 0) << name;
        EXPECT_EQ(data_.FillListFromBlockFile(nullptr, name, false, CodeInfo(), nullptr, nullptr), 0);
    }
    // The literal is split because a hex escape takes in as many hex digits as follow; joined, the
    // "A" would become part of it.
    EXPECT_TRUE(IsSafeBlockName("科技\x5c"  "A") == false);  // a real backslash
    EXPECT_TRUE(IsSafeBlockName("表"));  // a trail byte 0x5C is no separator
}

TEST_F(BlockFilesTest, OlderLayoutIsConvertedKeepingUnknownCodes) {
    // The older layout has a 4-byte head and 12 bytes per member, with the code 2 bytes into each:
    // 4 + 2 * 12 = 28, and codes at 6 and 18.
    std::string old(28, '\0');
    const int16_t magic = 165;
    std::memcpy(old.data(), &magic, 2);
    std::memcpy(old.data() + 6, "600036", 6);
    std::memcpy(old.data() + 18, "999999", 6);
    ASSERT_TRUE(base::AtomicReplaceFile(GetBlockFolder() + "旧.blk", old));
    // Merely reading the members converts the file, which is why the bytes checked below are
    // already in the newer layout.
    EXPECT_EQ(Members("旧"), 1);  // the unknown code is kept in the file, not listed
    const std::string bytes = Bytes("旧");
    ASSERT_EQ(bytes.size(), 20u);
    int32_t word;
    std::memcpy(&word, bytes.data(), 4);
    EXPECT_EQ(word, 888);
    EXPECT_EQ(std::memcmp(bytes.data() + 4, &b_->codeInfo, 8), 0);
    // The second entry starts at 4 + 8 = 12 and has its code 2 bytes in, hence 14.
    EXPECT_EQ(bytes.substr(14, 6), "999999");
}

TEST_F(BlockFilesTest, ListingNamesOfEachKind) {
    std::vector<std::string> names;
    // The default block is listed although no block file has been made yet.
    EXPECT_EQ(data_.GetBlockNameList(kBlockListUser, &names, nullptr, ""), 1);
    EXPECT_EQ(names, std::vector<std::string>{"自选板块"});

    base::ProfileFile def(GetBlockDefPath());
    def.WriteString("行业", "银行", "");
    def.WriteString("行业", "券商", "");
    // Entries of this section are user blocks, so "X" must not turn up in the system list below.
    def.WriteString("自定义板块", "X", "");
    names.clear();
    EXPECT_EQ(data_.GetBlockNameList(kBlockListSystem, &names, nullptr, ""), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"银行", "券商"}));

    data_.EditBlock("银行", BlockEdit::kCreate, {}, "", true);
    // Neither this block nor the folder named like a block file may appear in the full list.
    data_.EditBlock("条件选股", BlockEdit::kCreate, {}, "", false);
    base::MakeFolder(GetBlockFolder() + "dir.blk");
    names.clear();
    EXPECT_EQ(data_.GetBlockNameList(kBlockListAll, &names, nullptr, ""), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"自选板块", "银行"}));
    // Given a name and no list, the call tells whether that block is among those listed.
    EXPECT_EQ(data_.GetBlockNameList(kBlockListAll, nullptr, nullptr, "银行"), 1);

    data_.EditBlock("我的", BlockEdit::kCreate, {}, "自定义板块", false);
    EXPECT_EQ(data_.IsUserBlock("我的"), 1);
    EXPECT_EQ(data_.IsUserBlock("自选板块"), 1);
    EXPECT_EQ(data_.IsUserBlock(""), 0);
    EXPECT_EQ(data_.IsUserBlock("银行"), 0);
    // Deleting must also take away the definition, or the name would still pass as a user block
    // below.
    EXPECT_EQ(data_.EditBlock("我的", BlockEdit::kDelete, {}, "", false), 1);
    EXPECT_EQ(data_.IsUserBlock("我的"), 0);
}

TEST_F(BlockFilesTest, MergeRunsOncePerDefinition) {
    base::ProfileFile(GetBlockDefPath()).WriteString("行业", "银行", "1");
    base::ProfileFile(GetUserBlockDefPath()).WriteString("自定义板块", "我的", "-");
    EXPECT_EQ(MergeBlockDefinitions(), 1);
    base::ProfileFile merged(GetBlockDefPath());
    // The value "1" is blanked in the merged file, while the previous definition keeps it. The
    // fallback "?" tells a missing key from an empty value.
    EXPECT_EQ(merged.Find("行业", "银行").value_or("?"), "");
    EXPECT_EQ(merged.Find("自定义板块", "我的").value_or("?"), "");
    EXPECT_EQ(base::ProfileFile(GetPreviousBlockDefPath()).GetString("行业", "银行"), "1");
    EXPECT_TRUE(base::File::Exists(GetBlockFolder() + "UsrblockInfo.dat"));

    // Done: a second run leaves a changed block.def alone until its time differs.
    std::string before;
    base::ReadWholeFile(GetBlockDefPath(), &before);
    EXPECT_EQ(MergeBlockDefinitions(), 1);
    std::string after;
    base::ReadWholeFile(GetBlockDefPath(), &after);
    EXPECT_EQ(before, after);

    // Puts the next write into a later second, so the file's time differs even where times are
    // kept in whole seconds; otherwise the merge could take the change as already done.
    sleep(1);
    base::ProfileFile(GetBlockDefPath()).WriteString("概念", "黄金", "x");
    EXPECT_EQ(MergeBlockDefinitions(), 1);
    EXPECT_EQ(base::ProfileFile(GetBlockDefPath()).Find("概念", "黄金").value_or("?"), "");
}

TEST_F(BlockFilesTest, BlockInstrumentsStandForEveryBlock) {
    data_.EditBlock("银行", BlockEdit::kCreate, {}, "", true);
    ASSERT_EQ(LoadBlockInstruments(true), 1);
    CQXBourseInfo* bourse = GetBourseInfo(0x1400);
    // One instrument for the default block and one for the block just created.
    ASSERT_EQ(bourse->GetStockCount(), 2);
    EXPECT_EQ(bourse->GetStockAt(0)->GetName(), "自选板块");
    // Codes are numbered from 1 in order of position, so position 0 has BK0001.
    EXPECT_EQ(bourse->GetStockAt(0)->GetCode(), "BK0001");
    EXPECT_EQ(bourse->GetStockAt(1)->GetCode(), "BK0002");
    EXPECT_EQ(bourse->GetStockAt(1)->codeInfo.marketType, 0x1401);
    EXPECT_EQ(bourse->image.types[0].marketType, 0x1401);
    // Loading has also entered the default block in the user definitions.
    EXPECT_EQ(base::ProfileFile(GetUserBlockDefPath()).GetString("自定义板块", "自选板块"), "-");

    data_.EditBlock("我的", BlockEdit::kCreate, {}, "自定义板块", false);
    // Adds only the block not yet present: the count goes from 2 to 3 and the numbering carries on
    // with BK0003.
    EXPECT_EQ(AppendUserBlockInstruments(bourse), true);
    ASSERT_EQ(bourse->GetStockCount(), 3);
    EXPECT_EQ(bourse->GetStockAt(2)->GetName(), "我的");
    EXPECT_EQ(bourse->GetStockAt(2)->GetCode(), "BK0003");
}

}  // namespace
