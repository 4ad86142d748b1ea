/*
 * Checks how market blocks become bourse records with searchable instrument lists, and how these
 * are looked up, rebuilt, walked, numbered and freed. Small blocks go in through Build, or several
 * at once through ProcessCodeTablePacket, and free functions then query a shared registry of
 * bourses. A market word carries the bourse in its high byte and the sub-type in its low byte, so
 * 0x1101 belongs to bourse 0x1100. Positions count from 0 within a bourse. Since the registry
 * outlives single calls, the order of builds, registrations and frees inside a test matters.
 */
#include "common/stock_manager.h"

#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/init_file.h"
#include "instrument_fixtures.h"

namespace {

using instrument_test::Build;
using instrument_test::MakeAnswer;
using instrument_test::MakeBlock;
using instrument_test::MakeType;
using instrument_test::ShanghaiBlock;
using instrument_test::ShenzhenBlock;
using instrument_test::StockDesc;

class StockManagerTest : public instrument_test::InstrumentTest {
  protected:
    // The pinyin table is loaded first because search keys are made while a block is built. The
    // special bourses include the block bourse 0x1400, which holds no instruments yet.
    void BuildBoth() {
        LoadSmallPinyinTable();
        CreateSpecialBourses();
        ASSERT_EQ(Build(ShanghaiBlock()), 1);
        ASSERT_EQ(Build(ShenzhenBlock()), 1);
    }
    // Gives a null result a printable value, so a missed lookup fails as a text mismatch and not
    // as a null dereference.
    static std::string CodeOf(const StockUserInfo* record) {
        return record != nullptr ? record->GetCode() : std::string("(none)");
    }
};

TEST_F(StockManagerTest, BuildsRecordsMapsAndHeadFromABlock) {
    LoadSmallPinyinTable();
    CQXBourseInfo* out = nullptr;
    ASSERT_EQ(Build(ShanghaiBlock(), &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, GetBourseInfo(0x1100));
    EXPECT_EQ(out->bourseCode, 0x1100);
    EXPECT_EQ(out->GetStockCount(), 5);
    EXPECT_EQ(int32_t{out->image.tradeDate}, 20240305);
    EXPECT_EQ(int32_t{out->image.crc}, 0xC0FFEE);
    EXPECT_EQ(out->image.typeCount, 2);
    EXPECT_GBK_EQ(std::string(out->image.typeNames[1]), "上证A股");

    // Instruments lie in sub-type order: two indices at positions 0 and 1, then three A shares at
    // 2 to 4. Position 5 is therefore the first invalid one.
    const StockUserInfo* pf = out->GetStockAt(2);
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pf->GetCode(), "600000");
    EXPECT_GBK_EQ(pf->GetName(), "浦发银行");
    EXPECT_EQ(pf->prevClose, 10500);
    EXPECT_EQ(pf->avgVolume, 500000);
    // 行 reads H or X: first readings, then last readings.
    EXPECT_EQ(pf->GetPinyin(), "PFYHPFYX");
    EXPECT_EQ(out->GetStockAt(5), nullptr);
    EXPECT_EQ(out->GetRecordSize(), 56);

    // Without "take average volume" the volume stays 0.
    std::string block = ShanghaiBlock();
    // This build goes over the same bourse, so out stays usable. The earlier 500000 turning into 0
    // shows that the field is reset and not left alone.
    ASSERT_EQ(BuildCodeTables(block.data(), block.size(), 5, nullptr, nullptr, false), 1);
    EXPECT_EQ(out->GetStockAt(2)->avgVolume, 0);
}

TEST_F(StockManagerTest, LookupsByCodeNameAndPinyin) {
    BuildBoth();
    // Market 0 searches across the bourses, while 0x1201 picks bourse 0x1200, which is how the two
    // instruments with code 600000 are told apart. Code text is cut at the first blank, so a
    // leading blank leaves nothing to find. Pinyin text is cut to four letters but compared with
    // the whole key, so an eight-letter key is not reached even by its full spelling.
    struct Case {
        const char* text;
        uint16_t market;
        int flags;
        const char* code;  // expected code, or "(none)"
        int16_t bourse;
    } cases[] = {
        // 600000 exists in both bourses: map order visits 0x1100 (bucket 0) before 0x1200
        // (bucket 16).
        {"600000", 0, kFindByCode, "600000", 0x1100},
        {"600000", 0x1201, kFindByCode, "600000", 0x1200},
        {"600000 ABC", 0, kFindByCode, "600000", 0x1100},  // cut at the blank
        {"1a0001", 0, kFindByCode, "1A0001", 0x1100},      // stored in lower case
        {"1A0001", 0, kFindByCode, "1A0001", 0x1100},
        {"浦发银行", 0, kFindByName, "600000", 0x1100},  // Shanghai's comes first
        {"平安银行", 0, kFindByName, "000001", 0x1200},
        {"pfyh", 0, kFindByPinyin, "(none)", 0},  // the key is PFYHPFYX, four letters taken
        {"PFYHPFYX", 0, kFindByPinyin, "(none)", 0},
        {"6000001", 0, kFindByCode, "600000", 0x1100},  // six bytes of the text
        {"", 0, kFindByCode, "(none)", 0},
        {" 600000", 0, kFindByCode, "(none)", 0},
        {"600000", 0, 0, "(none)", 0},  // no search flag
        {"999999", 0, kFindByCode, "(none)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::Readable(c.text));
        // A position means nothing without its bourse, so a hit fills both. A miss gives -1 and a
        // null bourse.
        CQXBourseInfo* bourse = nullptr;
        const int16_t pos = FindStockPos(&bourse, c.text, c.market, c.flags);
        if (std::string(c.code) == "(none)") {
            EXPECT_EQ(pos, -1);
            EXPECT_EQ(bourse, nullptr);
        } else {
            ASSERT_NE(bourse, nullptr);
            EXPECT_EQ(bourse->bourseCode, c.bourse);
            EXPECT_EQ(CodeOf(bourse->GetStockAt(pos)), c.code);
        }
    }
}

TEST_F(StockManagerTest, PinyinSearchTakesTheFirstFourLetters) {
    LoadSmallPinyinTable();
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305, {MakeType("A股", 0x1101, 2, 0)},
                              {{"东风汽车", 0x1101, "600006"}, {"白云机场", 0x1101, "600004"}})),
              1);
    // Single readings give four-letter keys, stored in lower case.
    EXPECT_EQ(GetBourseInfo(0x1100)->GetStockAt(0)->GetPinyin(), "DFQC");
    EXPECT_EQ(CodeOf(LookupStock("dfqc", 0, kFindByPinyin, false)), "600006");
    // BYJCXX is cut to BYJC and hits. DFQ stays shorter than the key DFQC and misses, so there is
    // no prefix match.
    EXPECT_EQ(CodeOf(LookupStock("BYJCXX", 0, kFindByPinyin, false)), "600004");
    EXPECT_EQ(LookupStock("DFQ", 0, kFindByPinyin, false), nullptr);
}

TEST_F(StockManagerTest, DefaultInstrumentAndFallbacks) {
    BuildBoth();
    // The default instrument is given for an unknown code only if the last argument is true and
    // kFindNoDefault is not set.
    EXPECT_EQ(FindStockByCode("999999", 0, kFindByCode | kFindNoDefault, true), nullptr);
    StockUserInfo* fallback = FindStockByCode("999999", 0, kFindByCode, true);
    ASSERT_EQ(fallback, GetDefaultStock());
    EXPECT_EQ(fallback->codeInfo.marketType, 0x1101);
    EXPECT_EQ(fallback->GetCode(), "000001");
    EXPECT_EQ(FindStockByCode("999999", 0, kFindByCode, false), nullptr);

    // The current-instrument hook fills the default record.
    SetCurrentStockHook([](StockUserInfo* record, int) {
        record->codeInfo = CodeInfo(0x1201, "000001");
        std::memcpy(record->name, "CUR", 4);
    });
    EXPECT_EQ(GetDefaultStock()->codeInfo.marketType, 0x1201);
    EXPECT_EQ(FindStock(nullptr, true)->GetName(), "CUR");
    EXPECT_EQ(FindStock(nullptr, false), nullptr);
    SetCurrentStockHook(nullptr);

    CodeInfo key(0x1201, "000001");
    StockUserInfo* found = FindStock(&key, false);
    ASSERT_NE(found, nullptr);
    EXPECT_GBK_EQ(found->GetName(), "平安银行");
    // CodeInfo::FindStock finds the same record for a known key, but for an unknown one it gives
    // the default instrument. A non-null result is therefore no proof that the key exists.
    EXPECT_EQ(key.FindStock(), found);
    CodeInfo missing(0x1201, "ZZZ");
    EXPECT_EQ(missing.FindStock(), GetDefaultStock());

    // LookupStock hands the text on uncut; FindStockRegular never gives the default.
    EXPECT_EQ(CodeOf(LookupStock("浦发银行", 0x1200, kFindByName, false)), "600000");
    EXPECT_EQ(FindStockRegular("999999", 0, kFindByCode), nullptr);
    EXPECT_EQ(CodeOf(FindStockRegular("000001", 0x1100, kFindByCode)), "000001");
}

// Stored letter case depends on the last character of a name, so a lookup has to serve both forms:
// one typed in small letters must still reach a key kept in capitals, and the other way round.
TEST_F(StockManagerTest, NamesEndingInAChineseCharacterAreKeptAsTheyAre) {
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305, {MakeType("A股", 0x1101, 3, 0)},
                              {{"ABC银行", 0x1101, "600000"},
                               {"ABC银行", 0x1101, "600001"},
                               {"XYZ", 0x1101, "600002"}})),
              1);
    // The same name twice: the name map keeps the first, each code finds its own.
    EXPECT_EQ(CodeOf(LookupStock("ABC银行", 0, kFindByName, false)), "600000");
    EXPECT_EQ(CodeOf(LookupStock("abc银行", 0, kFindByName, false)), "600000");  // upper case
    EXPECT_EQ(CodeOf(FindStockByCode("600001", 0, kFindByCode, false)), "600001");
    // A name ending in a single-byte character is stored in lower case; either case finds it.
    EXPECT_EQ(CodeOf(LookupStock("xyz", 0, kFindByName, false)), "600002");
    EXPECT_EQ(CodeOf(LookupStock("XYZ", 0, kFindByName, false)), "600002");

    // A key of ASCII capitals entered into a map as it stands is still found by its capitals.
    CQXBourseInfo* sh = GetBourseInfo(0x1100);
    EXPECT_EQ(FindPosInBourse(sh, "QRS", 0, kFindByName), -1);
    // A map value is a position held by a shared pointer. The 1 found below comes from this entry
    // alone, since the record at position 1 is named ABC银行 and not QRS.
    ASSERT_EQ(sh->nameMap.AddByString("QRS", std::make_shared<int32_t>(1)), 1);
    EXPECT_EQ(FindPosInBourse(sh, "qrs", 0, kFindByName), 1);
    EXPECT_EQ(FindPosInBourse(sh, "QRS", 0, kFindByName), 1);
}

// A rebuild matches records by market and code. 600000 moves from position 2 to 4 but keeps its
// address, so a pointer to it stays good and shows the new prevClose of 777. The code map has to
// follow to 4. A pointer to a dropped record such as 600004 has no such promise.
TEST_F(StockManagerTest, RebuildKeepsRecordsWhoseKeysRemainAndDropsTheRest) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    CQXBourseInfo* sh = GetBourseInfo(0x1100);
    StockUserInfo* pf = sh->GetStockAt(2);
    ASSERT_EQ(pf->GetCode(), "600000");

    // The new list drops 600004, moves 600000 to the end and adds 600009.
    ASSERT_EQ(
        Build(MakeBlock("上海", 0x1100, 20240306,
                        {MakeType("上证指数", 0x1100, 2, 0), MakeType("上证A股", 0x1101, 3, 2)},
                        {{"上证指数", 0x1100, "1A0001", 1, 0},
                         {"A股指数", 0x1100, "1A0002", 1, 0},
                         {"东风汽车", 0x1101, "600006", 1, 0},
                         {"新股", 0x1101, "600009", 1, 0},
                         {"浦发银行", 0x1101, "600000", 777, 0}})),
        1);
    EXPECT_EQ(sh->GetStockAt(4), pf);
    EXPECT_EQ(pf->prevClose, 777);
    EXPECT_EQ(int32_t{sh->image.tradeDate}, 20240306);
    EXPECT_EQ(*sh->codeMap.LookupString("600000"), 4);
    EXPECT_EQ(FindStockByCode("600004", 0x1100, kFindByCode, false), nullptr);
    EXPECT_EQ(CodeOf(FindStockByCode("600009", 0x1100, kFindByCode, false)), "600009");
}

// The sub-types announce 1200 instruments: a block with 1000 gives 1000 records, and one with 1500
// gives 1200. Codes run from 600000 to 601499 without repeats, so duplicates play no part in the
// counts.
TEST_F(StockManagerTest, InstrumentCountIsTheSmallerOfTypesAndBlock) {
    std::vector<StockDesc> stocks;
    for (int i = 0; i < 1500; ++i) stocks.push_back({"S", 0x1101, std::to_string(600000 + i)});
    // The sub-types end at 1200 instruments.
    const std::vector<MarketTypeInfo> types = {MakeType("A", 0x1101, 1200, 0)};
    std::vector<StockDesc> thousand(stocks.begin(), stocks.begin() + 1000);
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305, types, thousand)), 1);
    EXPECT_EQ(GetBourseInfo(0x1100)->GetStockCount(), 1000);
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305, types, stocks)), 1);
    EXPECT_EQ(GetBourseInfo(0x1100)->GetStockCount(), 1200);
}

TEST_F(StockManagerTest, RefusedBlocksLeaveTheBourseAsItWas) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    CQXBourseInfo* sh = GetBourseInfo(0x1100);
    const std::vector<StockDesc> one = {{"X", 0x1101, "600000"}};
    std::vector<MarketTypeInfo> sixty, fiftyNine;
    // Only the last of the 60 sub-types holds an instrument, so the total is a valid 1 and the
    // refusal comes from the number of sub-types alone. fiftyNine loses that entry, so its new
    // last one is given the count instead.
    for (int i = 0; i < 60; ++i) sixty.push_back(MakeType("T", 0x1101, i == 59 ? 1 : 0, 0));
    fiftyNine.assign(sixty.begin(), sixty.end() - 1);
    fiftyNine.back().stockCount = 1;
    struct Case {
        const char* what;
        std::string block;
        int result;
    } cases[] = {
        {"no trading date", MakeBlock("上海", 0x1100, 0, {MakeType("A", 0x1101, 1, 0)}, one), 0},
        {"no sub-types", MakeBlock("上海", 0x1100, 20240305, {}, one), 0},
        {"no instruments", MakeBlock("上海", 0x1100, 20240305, {MakeType("A", 0x1101, 0, 0)}, one),
         0},
        {"60 sub-types", MakeBlock("上海", 0x1100, 20240305, sixty, one), 0},
        // A block whose entries do not fit in its bytes is refused before anything changes.
        {"short entries",
         MakeBlock("上海", 0x1100, 20240305, {MakeType("A", 0x1101, 5, 0)}, one, -1, 5), 0},
    };
    // The cases run one after another against a single Shanghai build. Date, sub-types, record
    // count and code map are checked each time, so a block applied only in part would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Build(c.block), c.result);
        EXPECT_EQ(int32_t{sh->image.tradeDate}, 20240305);
        EXPECT_EQ(sh->image.typeCount, 2);
        EXPECT_EQ(sh->GetStockCount(), 5);
        EXPECT_EQ(CodeOf(FindStockByCode("600004", 0x1100, kFindByCode, false)), "600004");
    }
    // With one sub-type fewer the same instrument is accepted, and the list shrinks from 5 records
    // to 1.
    EXPECT_EQ(Build(MakeBlock("上海", 0x1100, 20240307, fiftyNine, one)), 1);
    EXPECT_EQ(sh->image.typeCount, 59);
    EXPECT_EQ(sh->GetStockCount(), 1);
}

// A build registers a bourse that does not exist yet, here 0x2100. Market 0 is the exception: the
// result is 0, nothing is registered, and the log gets a report with the block's name and its
// market word.
TEST_F(StockManagerTest, NewBourseIsCreatedAndMarketZeroIsReported) {
    ASSERT_EQ(Build(MakeBlock("港股", 0x2100, 20240305, {MakeType("主板", 0x2101, 1, 0)},
                              {{"HK", 0x2101, "00001"}})),
              1);
    ASSERT_NE(GetBourseInfo(0x2100), nullptr);
    EXPECT_EQ(CodeOf(FindStockByCode("00001", 0x2100, kFindByCode, false)), "00001");

    EXPECT_EQ(Build(MakeBlock("坏市场", 0x0000, 20240305, {MakeType("A", 0x0001, 1, 0)},
                              {{"X", 0x0001, "1"}})),
              0);
    EXPECT_EQ(GetBourseInfo(0), nullptr);
    const std::string log = RunLog();
    EXPECT_NE(log.find("模块：DAZodiv"), std::string::npos) << testing_support::Readable(log);
    EXPECT_NE(log.find("行：4813"), std::string::npos);
    EXPECT_NE(log.find("服务器端无效的市场类别坏市场(0x0000)！"), std::string::npos)
        << testing_support::Readable(log);
}

TEST_F(StockManagerTest, BourseLookupTakesTheExactWordOrItsCategory) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    // Neither 0x1101 nor its category 0x1000 is registered, so the direct lookup fails.
    // GetMarketBourseInfo drops the low byte and reaches 0x1100.
    EXPECT_EQ(GetBourseInfo(0x1101), nullptr);
    EXPECT_NE(GetMarketBourseInfo(0x1101), nullptr);
    auto category = std::make_unique<CQXBourseInfo>(0x2000);
    CQXBourseInfo* raw = category.get();
    // The pointer is passed by reference and emptied only when the registry takes the record, so
    // raw is saved beforehand. Result 1 does not prove a transfer: it also comes back for a code
    // that is already registered, and the caller then still owns its object.
    ASSERT_EQ(RegisterBourseInfo(category), 1);
    EXPECT_EQ(category, nullptr);
    // There is no entry 0x2100, so the lookup falls back to the category word 0x2000.
    EXPECT_EQ(GetBourseInfo(0x2105), raw);
    auto zero = std::make_unique<CQXBourseInfo>(0);
    EXPECT_EQ(RegisterBourseInfo(zero), 0);
    EXPECT_NE(zero, nullptr);
    auto again = std::make_unique<CQXBourseInfo>(0x2000);
    EXPECT_EQ(RegisterBourseInfo(again), 1);
    EXPECT_NE(again, nullptr);  // the registered one is kept
    EXPECT_EQ(GetBourseInfo(0x2000), raw);
    // Removal ignores the low byte but does not fall back to the category. 0x2105 means 0x2100,
    // which is not registered, while 0x20FF means 0x2000.
    EXPECT_EQ(RemoveBourseInfo(0x2105), 0);
    EXPECT_EQ(RemoveBourseInfo(0x20FF), 1);
    EXPECT_EQ(GetBourseInfo(0x2000), nullptr);
}

TEST_F(StockManagerTest, NeighbourWalkWrapsInsideTheSubTypeAndEndsWithoutValidRecords) {
    BuildBoth();
    // Sub-type 0x1101 fills positions 2 to 4, so the step after 600006 at 4 leads back to 600000
    // at 2. The backward walk wraps the same way, from 2 to 4.
    EXPECT_EQ(CodeOf(GetNextStock("600006", 0x1101, kFindByCode)), "600000");
    EXPECT_EQ(CodeOf(GetNextStock("600000", 0x1101, kFindByCode)), "600004");
    EXPECT_EQ(CodeOf(GetPrevStock("600000", 0x1101, kFindByCode)), "600006");
    EXPECT_EQ(CodeOf(GetPrevStock("1A0001", 0x1100, kFindByCode)), "1A0002");
    EXPECT_EQ(GetNextStock("999999", 0x1101, kFindByCode), nullptr);

    // A sub-type whose other records all have empty codes gives none after one walk.
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305, {MakeType("A", 0x1101, 3, 0)},
                              {{"X", 0x1101, "600000"}, {"", 0x1101, ""}, {"", 0x1101, " "}})),
              1);
    // The walk passes over the empty and the blank code at positions 1 and 2. Coming back to the
    // start ends it with null, not with 600000 itself.
    EXPECT_EQ(GetNextStock("600000", 0x1101, kFindByCode), nullptr);
    EXPECT_EQ(GetPrevStock("600000", 0x1101, kFindByCode), nullptr);
    // A start outside the sub-type's range ends after one pass instead of cycling.
    ASSERT_EQ(Build(MakeBlock("上海", 0x1100, 20240305,
                              {MakeType("A", 0x1101, 1, 0), MakeType("B", 0x1102, 2, 1)},
                              {{"X", 0x1101, "600000"}, {"", 0x1102, ""}, {"", 0x1102, ""}})),
              1);
    // Sub-type 0x1102 covers positions 1 and 2, while the start is at 0. The walk never meets its
    // start again, so it cannot depend on that to stop.
    EXPECT_EQ(GetNextStock("600000", 0x1102, kFindByCode), nullptr);
}

TEST_F(StockManagerTest, SubTypeCountsAndFirstPositions) {
    BuildBoth();
    struct Case {
        uint16_t market;
        int16_t count, first;
    } cases[] = {
        {0x1100, 2, 0}, {0x1101, 3, 2},
        {0x1105, 3, 0},  // an empty entry: the last entry's count, the first entry's position
        {0x1201, 2, 0}, {0x1400, 0, 0},  // the block bourse has no sub-types
        {0x3100, 0, 0},                  // no bourse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        EXPECT_EQ(GetMarketStockCount(c.market), c.count);
        EXPECT_EQ(GetMarketFirstPos(c.market), c.first);
    }
    // Bourse 0x5100 uses the whole low byte: an index far beyond the entries gives the span.
    ASSERT_EQ(Build(MakeBlock("期货", 0x5100, 20240305,
                              {MakeType("X", 0x5101, 2, 0), MakeType("Y", 0x5102, 3, 2)},
                              {{"a", 0x5101, "A"},
                               {"b", 0x5101, "B"},
                               {"c", 0x5102, "C"},
                               {"d", 0x5102, "D"},
                               {"e", 0x5102, "E"}})),
              1);
    EXPECT_EQ(GetMarketStockCount(0x51FF), 5);
    EXPECT_EQ(GetMarketFirstPos(0x51FF), 0);
    // The low byte is used as an index into the entries and is not compared with their market
    // type, so 0x5101 gives the second entry, 0x5102. An index beyond the end gives the first
    // entry; null is the answer for a bourse that does not exist.
    ASSERT_NE(GetMarketTypeInfo(0x51FF), nullptr);
    EXPECT_EQ(GetMarketTypeInfo(0x51FF)->marketType, 0x5101);
    EXPECT_EQ(GetMarketTypeInfo(0x5101)->marketType, 0x5102);  // index 1
    EXPECT_EQ(GetMarketTypeInfo(0x3100), nullptr);
}

TEST_F(StockManagerTest, CommandIdsAndSystemLists) {
    BuildBoth();
    // The system lists must have their names before ids are handed out here, because
    // AssignMarketCommandIds numbers the named slots too.
    EXPECT_EQ(BuildSystemLists(0x1140), 1);
    ASSERT_EQ(AssignMarketCommandIds(0x1100), 1);
    CQXBourseInfo* sh = GetBourseInfo(0x1100);
    CQXBourseInfo* sz = GetBourseInfo(0x1200);
    // Map order: 0x1100 (bucket 0), 0x1400 (bucket 14), 0x1200 (bucket 16).
    EXPECT_EQ(sh->image.commandIds[0], 26637);
    EXPECT_EQ(sh->image.commandIds[1], 26638);
    EXPECT_EQ(sh->image.commandIds[30], 26639);  // the system lists have names
    EXPECT_EQ(sz->image.commandIds[0], 26645);
    // BuildSystemLists ids win back after it runs again.
    EXPECT_EQ(BuildSystemLists(0x1140), 1);
    // The system lists sit in slots from 30 upward and are not included in typeCount, so a loop
    // that ends at typeCount does not reach them.
    EXPECT_EQ(sh->image.typeCount, 2);
    EXPECT_GBK_EQ(std::string(sh->image.typeNames[34]), "所有基金 ");
    EXPECT_EQ(GetCommandIdOfMarket(0x1100, 0x40), 26707);
    EXPECT_EQ(GetCommandIdOfMarket(0x1100, 0x4A), 26712);
    // The second argument is matched by sub-type and not by slot: 0x01 is slot 1 in Shanghai,
    // giving 26638, but slot 0 in Shenzhen, giving 26645.
    EXPECT_EQ(GetCommandIdOfMarket(0x1100, 0x01), 26638);
    EXPECT_EQ(GetCommandIdOfMarket(0x1200, 0x01), 26645);
    EXPECT_EQ(GetCommandIdOfMarket(0x1200, 0x40), -1);
    EXPECT_EQ(GetMarketOfCommandId(26638), 0x1101);
    EXPECT_EQ(GetMarketOfCommandId(26710), 0x1143);
    EXPECT_EQ(GetMarketOfCommandId(1), -1);

    EXPECT_EQ(GetMarketCommandBase(0x8101), 26937);
    EXPECT_EQ(GetMarketCommandBase(0x4101), 26576);
    EXPECT_EQ(GetMarketCommandBase(0x3101), -1);

    // Without the Shanghai bourse there is nowhere to put the lists, and the result is 0.
    FreeAllBourses();
    EXPECT_EQ(BuildSystemLists(0x1140), 0);
}

TEST_F(StockManagerTest, ListsOfACategory) {
    BuildBoth();
    std::vector<StockUserInfo*> all;
    // The word is reduced to its category 0x1000, so asking with 0x1101 collects 5 Shanghai and 2
    // Shenzhen records. They follow map order, which puts Shenzhen's 600000 last. With a null list
    // the records are only counted, and market 0 sets no limit on the category.
    EXPECT_EQ(CollectStocks(&all, 0x1101), 7);
    EXPECT_EQ(all.front()->GetCode(), "1A0001");
    EXPECT_EQ(all.back()->GetCode(), "600000");
    EXPECT_EQ(CollectStocks(nullptr, 0), 7);
    EXPECT_EQ(CollectStocks(nullptr, 0x2000), 0);

    std::vector<int> codes;
    EXPECT_EQ(GetBourseCodesOfCategory(0x1000, &codes), 3);
    // The codes come back in ascending order, unlike the map order 0x1100, 0x1400, 0x1200.
    EXPECT_EQ(codes, (std::vector<int>{0x1100, 0x1200, 0x1400}));
    std::vector<CQXBourseInfo*> records;
    // As a 16-bit signed value 0xF000 is -4096, so the category has to be compared as a 16-bit
    // word. The one match comes from the special bourses, since neither built block belongs to
    // this category.
    EXPECT_EQ(GetBourseInfosOfCategory(static_cast<int16_t>(0xF000), &records), 1);
}

TEST_F(StockManagerTest, BlockLookupSearchesOnlyTheBlockBourse) {
    CreateSpecialBourses();
    CQXBourseInfo* blocks = GetBourseInfo(0x1400);
    ASSERT_NE(blocks, nullptr);
    // Block records are larger than the 56 bytes of ordinary instruments, so code that steps
    // through records must ask the bourse for the size.
    EXPECT_EQ(blocks->GetRecordSize(), 88);
    ASSERT_NE(blocks->PrepareInstruments(1), nullptr);
    auto* block = const_cast<StockUserBlock*>(blocks->GetStockAt(0)->AsBlock());
    ASSERT_NE(block, nullptr);
    block->codeInfo = CodeInfo(0x1400, "B001");
    std::memcpy(block->blockName, "自选", 4);
    // Preparing a record enters nothing in the maps. Without this call, which ties the three keys
    // to position 0, FindBlock would not find the block.
    blocks->AddToMaps(block->GetCode(), block->GetName(), "ZX", 0);
    EXPECT_EQ(FindBlock("b001", kFindByCode), block);
    EXPECT_EQ(FindBlock("自选", kFindByName), block);
    // The regular search leaves out the block bourse, although B001 is there.
    EXPECT_EQ(FindStockPosRegular(nullptr, "B001", 0, kFindByCode), -1);
    EXPECT_EQ(FindBlock("600000", kFindByCode), nullptr);
}

// The server's initialisation answer: every market block is checked against the bytes left.
TEST_F(StockManagerTest, InitAnswerWalkBuildsWritesAndListsAfterACompleteAnswer) {
    LoadSmallPinyinTable();
    std::vector<std::string> seen;
    InitAnswerHooks hooks;
    // The hook runs for each market in the order of the answer. Codes appear in decimal, 0x1100 as
    // 4352 and 0x1200 as 4608, and the same numbers name the .int files.
    hooks.trendFileSetUp = [&](CQXBourseInfo& b) { seen.push_back(std::to_string(b.bourseCode)); };
    const std::string answer = MakeAnswer({ShanghaiBlock(), ShenzhenBlock()});
    EXPECT_EQ(ProcessCodeTablePacket(answer.data(), answer.size(), &hooks), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"4352", "4608"}));
    EXPECT_TRUE(base::File::Exists(win_ + "InitDat\\4352.int"));
    EXPECT_TRUE(base::File::Exists(win_ + "InitDat\\4608.int"));
    EXPECT_EQ(GetCommandIdOfMarket(0x1100, 0x40), 26707);  // system lists
    // Shenzhen follows directly after Shanghai's 26637 and 26638. Ids are handed out before the
    // system lists have names, so the lists use up none of this run, unlike in
    // CommandIdsAndSystemLists.
    EXPECT_EQ(GetBourseInfo(0x1200)->image.commandIds[0], 26639);
}

TEST_F(StockManagerTest, HostileInitAnswersAreRefusedWithALogLineAndChangeNothing) {
    ASSERT_EQ(Build(ShanghaiBlock()), 1);
    const std::string sz = ShenzhenBlock(20240401);
    const std::string hk = MakeBlock("港股", 0x2100, 20240401, {MakeType("主板", 0x2101, 1, 0)},
                                     {{"HK", 0x2101, "00001"}});
    // An answer is not undone as a whole. Each complete block is built before the next is looked
    // at, so in the last two cases Shenzhen exists although the answer is refused. A block that is
    // itself cut or miscounted builds nothing.
    struct Case {
        const char* what;
        std::string answer;
        bool shenzhenBuilt;
    } cases[] = {
        {"shorter than its head", std::string(19, '\0'), false},
        {"no markets", MakeAnswer({sz}, 0), false},
        {"31 markets", MakeAnswer({sz}, 31), false},
        {"block cut inside its types", MakeAnswer({sz.substr(0, 60)}), false},
        {"block cut inside its instruments", MakeAnswer({sz.substr(0, sz.size() - 1)}), false},
        {"type count beyond the answer",
         MakeAnswer({MakeBlock("深圳", 0x1200, 20240401, {MakeType("A", 0x1201, 1, 0)},
                               {{"x", 0x1201, "1"}}, 30000)}),
         false},
        {"negative type count",
         MakeAnswer({MakeBlock("深圳", 0x1200, 20240401, {MakeType("A", 0x1201, 1, 0)},
                               {{"x", 0x1201, "1"}}, -3)}),
         false},
        {"instrument count beyond the answer",
         MakeAnswer({MakeBlock("深圳", 0x1200, 20240401, {MakeType("A", 0x1201, 2, 0)},
                               {{"x", 0x1201, "1"}}, -1, 20000)}),
         false},
        {"two markets announced, one sent", MakeAnswer({sz}, 2), true},
        {"second block cut", MakeAnswer({sz, hk.substr(0, 40)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base::File::Remove(Setting() + "runlog.dat");
        // Starting again drops a Shenzhen bourse built by an earlier case. Removing the log just
        // before makes sure that the message found below belongs to this case.
        FreeAllBourses();
        ASSERT_EQ(Build(ShanghaiBlock()), 1);
        ProcessCodeTablePacket(c.answer.data(), c.answer.size(), nullptr);
        EXPECT_NE(RunLog().find("初始化应答"), std::string::npos)
            << testing_support::Readable(RunLog());
        EXPECT_EQ(GetBourseInfo(0x1200) != nullptr, c.shenzhenBuilt);
        EXPECT_EQ(GetBourseInfo(0x2100), nullptr);
        // The Shanghai bourse is untouched, and no system lists were written for a partial
        // answer.
        EXPECT_EQ(GetBourseInfo(0x1100)->GetStockCount(), 5);
        EXPECT_EQ(GetBourseInfo(0x1100)->image.types[30].marketType, 0);
    }
    EXPECT_EQ(ProcessCodeTablePacket(nullptr, 0, nullptr), -1);
}

TEST_F(StockManagerTest, ProgressCanEndABuildEarlyKeepingWhatWasDone) {
    const std::string block = ShanghaiBlock();
    std::vector<int> calls;
    // The callback gets a zero-based index for each instrument, and returning 0 ends the build.
    BuildProgress progress = [&](int index, int total, bool first, const std::string& text) {
        EXPECT_EQ(total, 5);
        EXPECT_EQ(first, index == 0);
        EXPECT_TRUE(text.empty());
        calls.push_back(index);
        return index < 2 ? 1 : 0;
    };
    ASSERT_EQ(BuildCodeTables(block.data(), block.size(), 5, nullptr, &progress, true), 1);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    // The instrument at index 2 is kept although its call asked for the end, so there are 3
    // records. The build still reports success with 1.
    EXPECT_EQ(GetBourseInfo(0x1100)->GetStockCount(), 3);
}

TEST_F(StockManagerTest, RecordArrayMaintenance) {
    // A local bourse that is never registered, so the free lookups over the registry cannot see it
    // and only its own methods and FindPosInBourse apply.
    CQXBourseInfo bourse(0x1100);
    EXPECT_EQ(bourse.PrepareInstruments(0), nullptr);
    EXPECT_EQ(bourse.PrepareInstruments(65536), nullptr);  // taken modulo 65536
    StockArray* records = bourse.PrepareInstruments(3);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->size(), 3u);
    EXPECT_EQ(bourse.nameMap.IsShared(), 1);
    EXPECT_EQ(bourse.pinyinMap.IsShared(), 1);
    EXPECT_EQ(bourse.codeMap.IsShared(), 0);
    StockUserInfo* second = bourse.GetStockAt(1);
    // Asking for the same number again keeps the array and its records, so pointers to them stay
    // good.
    EXPECT_EQ(bourse.PrepareInstruments(3), records);
    EXPECT_EQ(bourse.GetStockAt(1), second);
    // A longer array is not shortened.
    bourse.PrepareInstruments(2);
    // The instrument count and the array length are separate numbers: here 2 instruments are in
    // use while the array still holds 3 records.
    EXPECT_EQ(bourse.GetStockCount(), 2);
    EXPECT_EQ(records->size(), 3u);

    // The argument is the total wanted, not the number to add. A total of 2 is already met and
    // gives 0, while 5 lengthens the array from 3 to 5.
    EXPECT_EQ(bourse.AppendEmptyRecords(2), 0);
    EXPECT_EQ(bourse.AppendEmptyRecords(5), 5);
    EXPECT_EQ(records->size(), 5u);
    // Unlike PrepareInstruments, this shortens the array, so the pointer second must not be used
    // from here on.
    bourse.SetStockCount(1);
    EXPECT_EQ(bourse.GetStockCount(), 1);
    EXPECT_EQ(records->size(), 1u);

    (*records)[0]->codeInfo = CodeInfo(0x1101, "600000");
    EXPECT_NE(bourse.FindRecordByKey(CodeInfo(0x1101, "600000")), nullptr);
    // Ownership passes to the caller and the slot leaves the array, so a second take finds
    // nothing.
    std::unique_ptr<StockUserInfo> taken = bourse.TakeStockByCode(CodeInfo(0x1101, "600000"));
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(records->empty());
    EXPECT_EQ(bourse.TakeStockByCode(CodeInfo(0x1101, "600000")), nullptr);

    bourse.ClearInstruments();
    EXPECT_EQ(bourse.GetStocks(), nullptr);
    // After clearing there is no record array at all, and the search has to answer -1 without one.
    EXPECT_EQ(FindPosInBourse(&bourse, "600000", 0, kFindByCode), -1);
}

}  // namespace
