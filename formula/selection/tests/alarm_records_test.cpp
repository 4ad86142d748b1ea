// The alarm files, the hit texts and the calculation table.
#include <gtest/gtest.h>

#include "base/archive.h"
#include "base/file.h"
#include "formula/select_condition.h"
#include "selection/alarm_records.h"
#include "selection_test_support.h"

namespace {

using selection_test::MakeStock;

// Covers reading and writing without a window. The conditions point into stocks_, so that vector
// is filled once and must not be resized afterwards.
class AlarmRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        stocks_ = {MakeStock(0x6100, "Au9999", "黄金9999"), MakeStock(0x6100, "Ag(T+D", "白银延期"),
                   MakeStock(0x1200, "000001", "平安银行")};
        SetAlarmPeriod(kAlarmPeriodDefault);
    }
    // Plays the host's search for an instrument. Market and code must both match, as the same code
    // can exist in two markets; null makes the reader drop the instrument.
    InstrumentLookup Lookup() {
        return [this](const CodeInfo& key) -> StockUserInfo* {
            for (StockUserInfo& s : stocks_)
                if (s.codeInfo.marketType == key.marketType && s.GetCode() == key.GetCode()) return &s;
            return nullptr;
        };
    }
    std::unique_ptr<CAdvancedAlarmData> Condition(const std::string& name) {
        auto c = std::make_unique<CAdvancedAlarmData>();
        c->name = name;
        auto single = std::make_unique<SingleSelCondition>();
        single->formulaName = "MACD";
        single->kind = 2;
        single->period = kSelPeriodDay;
        single->comparison.op = 8;
        c->SetSingleCondition(std::move(single));
        c->instruments = {&stocks_[0], &stocks_[2]};
        return c;
    }
    // Writes to a real file and returns its raw bytes, so tests can cut or join them. The probe
    // file is overwritten by each call, and the global alarm period goes into the records.
    std::string Bytes(const AlarmConditions& conditions) {
        const std::string path = folder_.setting + "probe.dat";
        EXPECT_EQ(WriteAlarmConditions(path, conditions), AlarmFileResult::kOk);
        return selection_test::ReadText(path);
    }
    selection_test::ProgramFolder folder_;
    std::vector<StockUserInfo> stocks_;
};

TEST_F(AlarmRecords, ConditionsSurviveTheirFileWithLongNamesCombinedConditionsAndTheDefaultBit) {
    AlarmConditions conditions;
    conditions.push_back(Condition(std::string(300, 'N')));
    conditions[0]->fireCount = 7;
    conditions[0]->flags = 0x404A;  // bit 6 kept as it stands
    auto combined = std::make_unique<CAdvancedAlarmData>();
    combined->name = "组合";
    combined->kind = CAdvancedAlarmData::kCombined;
    combined->blockName = "自选股";
    combined->flags = kAlarmWatchBlock | kAlarmActivated;
    auto condition = std::make_unique<UnionSelCondition>();
    condition->name = "双金叉";
    auto group = std::make_unique<UnionSelConditionSub>();
    group->title = "下列条件同时成立";
    group->all = 1;
    group->conditions.push_back(std::make_unique<SingleSelCondition>());
    group->conditions[0]->formulaName = "KDJ";
    group->conditions[0]->kind = 1;
    condition->groups.push_back(std::move(group));
    combined->SetCombinedCondition(std::move(condition));
    conditions.push_back(std::move(combined));
    // Set before writing, because the file carries the period. Setting 5 before the read proves
    // that the 30 found afterwards came from the file.
    SetAlarmPeriod(30);

    const std::string bytes = Bytes(conditions);
    // The 300-byte name takes the 0xFF and 16-bit length form.
    ASSERT_GT(bytes.size(), 8u);
    // The first four bytes are the record count, so the first name begins at offset 4.
    EXPECT_EQ(uint8_t(bytes[4]), 0xFF);
    // The length is stored low byte first: 300 is 0x012C, so 0x2C is followed by 0x01.
    EXPECT_EQ(uint8_t(bytes[5]) | uint8_t(bytes[6]) << 8, 300);

    SetAlarmPeriod(5);
    AlarmConditions back;
    ASSERT_EQ(ReadAlarmConditionBytes(bytes, Lookup(), &back), AlarmFileResult::kOk);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(GetAlarmPeriod(), 30);
    EXPECT_EQ(back[0]->name, std::string(300, 'N'));
    EXPECT_EQ(back[0]->flags, 0x404A);
    EXPECT_EQ(back[0]->fireCount, 7);
    ASSERT_TRUE(back[0]->single);
    EXPECT_EQ(back[0]->single->formulaName, "MACD");
    EXPECT_EQ(back[0]->instruments, (std::vector<StockUserInfo*>{&stocks_[0], &stocks_[2]}));
    EXPECT_EQ(back[1]->kind, CAdvancedAlarmData::kCombined);
    EXPECT_EQ(back[1]->blockName, "自选股");
    ASSERT_TRUE(back[1]->combined);
    EXPECT_EQ(back[1]->combined->name, "双金叉");
    EXPECT_EQ(back[1]->TypeText(), "组合条件");
    EXPECT_EQ(back[0]->TypeText(), "MACD");
}

TEST_F(AlarmRecords, ThePeriodOfTheLastRecordWinsAndInstrumentsTheHostDoesNotKnowAreDropped) {
    AlarmConditions first, second;
    first.push_back(Condition("A"));
    second.push_back(Condition("B"));
    second[0]->instruments.push_back(&stocks_[1]);
    SetAlarmPeriod(10);
    const std::string a = Bytes(first);
    SetAlarmPeriod(30);
    const std::string b = Bytes(second);
    std::string both = a;
    // Joins two files of one record each: the low byte of the count goes from 1 to 2, and the
    // second file is added without its own four count bytes. The records then carry the periods 10
    // and 30.
    both[0] = 2;
    both += b.substr(4);

    // The bytes were written with the old market, so the lookup for 0x1200 now finds nothing. The
    // other instruments must close up in their order.
    stocks_[2].codeInfo = CodeInfo(0x1100, "000001");  // the host no longer knows SZ 000001
    AlarmConditions back;
    ASSERT_EQ(ReadAlarmConditionBytes(both, Lookup(), &back), AlarmFileResult::kOk);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(GetAlarmPeriod(), 30);
    EXPECT_EQ(back[0]->instruments, std::vector<StockUserInfo*>{&stocks_[0]});
    EXPECT_EQ(back[1]->instruments, (std::vector<StockUserInfo*>{&stocks_[0], &stocks_[1]}));
}

TEST_F(AlarmRecords, DamagedFilesKeepWhatWasReadAndHugeCountsAllocateNothing) {
    AlarmConditions conditions;
    conditions.push_back(Condition("A"));
    conditions.push_back(Condition("B"));
    const std::string bytes = Bytes(conditions);
    AlarmConditions back;
    // Three bytes less cut into the second record. The first is complete and stays; the unfinished
    // one is not handed out.
    EXPECT_EQ(ReadAlarmConditionBytes(bytes.substr(0, bytes.size() - 3), Lookup(), &back), AlarmFileResult::kDamaged);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->name, "A");

    std::string huge = bytes;
    // This makes the count 2147483647 while the data holds two records. The count has to be
    // checked against the data before anything is reserved for it. The result is emptied too,
    // although it held a condition from the read before.
    huge.replace(0, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    EXPECT_EQ(ReadAlarmConditionBytes(huge, Lookup(), &back), AlarmFileResult::kDamaged);
    EXPECT_TRUE(back.empty());

    uint16_t options = 0;
    AlarmHits hits;
    // Two bytes of options come first, then the four of the count. The explicit length 6 is needed
    // because the text contains a zero byte, which would end it early.
    EXPECT_EQ(ReadAlarmHitBytes(std::string("\x03\x00\xFF\xFF\xFF\x7F", 6), &options, &hits), AlarmFileResult::kDamaged);
    EXPECT_TRUE(hits.empty());
    // A missing file has a result of its own, so a first start can be told from damage.
    EXPECT_EQ(ReadAlarmConditions(folder_.setting + "none.dat", Lookup(), &back), AlarmFileResult::kMissing);
}

TEST_F(AlarmRecords, HitsAreStoredAsSeenAndOnlyWhenTheOptionKeepsThem) {
    AlarmHits hits;
    auto hit = std::make_unique<AlarmDisplayData>(MakeEmptyAlarmHit());
    hit->time = MakeAlarmTime(1, 3, 9, 5);
    hit->code = CodeInfo(0x6100, "Au9999");
    hit->conditionName = "MACD系统";
    hit->description = "金叉";
    hit->values = {1.5, 2.25};
    hit->conditionIndex = 2;
    hits.push_back(std::move(hit));
    EXPECT_EQ(hits[0]->flags, kAlarmHitNew);

    const std::string path = folder_.setting + "AlarmInfo.dat";
    // Writing changes the hits in memory: their new mark is cleared as they are stored, so the
    // list is not passed as constant.
    ASSERT_EQ(WriteAlarmHits(path, kAlarmKeepHits | kAlarmSharedSound, hits), AlarmFileResult::kOk);
    EXPECT_EQ(hits[0]->flags, 0) << "a stored hit counts as seen";
    uint16_t options = 0;
    AlarmHits back;
    ASSERT_EQ(ReadAlarmHits(path, &options, &back), AlarmFileResult::kOk);
    EXPECT_EQ(options, 3);
    ASSERT_EQ(back.size(), 1u);
    // The time is month * 1000000 + day * 10000 + hour * 100 + minute: 1000000 + 30000 + 900 + 5.
    EXPECT_EQ(back[0]->time, 1030905);
    EXPECT_EQ(back[0]->code.GetCode(), "Au9999");
    EXPECT_EQ(back[0]->values, (std::vector<double>{1.5, 2.25}));
    EXPECT_EQ(back[0]->conditionIndex, 2);
    EXPECT_EQ(back[0]->flags, 0);

    ASSERT_EQ(WriteAlarmHits(path, kAlarmSharedSound, hits), AlarmFileResult::kOk);
    // Without the keep option the file ends after the two option bytes, with no count. The reader
    // must accept that as a complete file and clear the hit that back still holds.
    EXPECT_EQ(selection_test::ReadText(path), std::string("\x02\x00", 2));
    ASSERT_EQ(ReadAlarmHits(path, &options, &back), AlarmFileResult::kOk);
    EXPECT_EQ(options, 2);
    EXPECT_TRUE(back.empty());
}

TEST_F(AlarmRecords, ExportLinesFollowTheNumberOfValues) {
    EXPECT_EQ(AlarmTimeText(MakeAlarmTime(1, 3, 9, 5)), "01-03 09:05");
    EXPECT_EQ(AlarmTimeText(MakeAlarmTime(12, 31, 23, 59)), "12-31 23:59");
    EXPECT_EQ(AlarmExportHeader(),
              "股票代码\t预警名称\t预警时间(月-日 时:分)\t五日平均\t十日平均\t二十日平均\t预警描述\r\n");
    AlarmDisplayData hit;
    hit.time = MakeAlarmTime(1, 3, 9, 5);
    hit.code = CodeInfo(0x6100, "Au9999");
    hit.conditionName = "C";
    hit.description = "D";
    // One to three values fill their places from the left. No value or four leave all three blank,
    // and the number of tabs stays the same, so the description keeps its column.
    const struct {
        std::vector<double> values;
        const char* line;
    } cases[] = {
        {{}, "Au9999\t\tC\t01-03 09:05\t\t\t\t\t\t\t\tD\r\n"},
        {{1}, "Au9999\t\tC\t01-03 09:05\t\t1.00\t\t\t\t\t\tD\r\n"},
        {{1, 2}, "Au9999\t\tC\t01-03 09:05\t\t1.00\t\t2.00\t\t\t\tD\r\n"},
        {{1, 2, 3}, "Au9999\t\tC\t01-03 09:05\t\t1.00\t\t2.00\t\t3.00\t\tD\r\n"},
        {{1, 2, 3, 4}, "Au9999\t\tC\t01-03 09:05\t\t\t\t\t\t\t\tD\r\n"},
    };
    for (const auto& c : cases) {
        hit.values = c.values;
        EXPECT_EQ(AlarmExportLine(hit), c.line) << c.values.size() << " values";
    }
}

TEST_F(AlarmRecords, TheTableArmsActivatedConditionsAndAPeriodBelowOneIsOne) {
    AlarmConditions conditions;
    conditions.push_back(Condition("on"));
    conditions.push_back(Condition("off"));
    // The two flags start out crossed, activated but not armed and armed but not activated.
    // Building the table must set the armed bit from the activated one, in the conditions as well
    // as in the table.
    conditions[0]->flags = kAlarmActivated;  // disarmed by a hit
    conditions[1]->flags = kAlarmArmed | kAlarmSound;
    // The limit applies as the period is set, so later readers do not have to check for 0.
    SetAlarmPeriod(0);
    EXPECT_EQ(GetAlarmPeriod(), 1);
    SetAlarmPeriod(12);
    AlarmCalcTable table;
    BuildAlarmCalcTable(conditions, &table, 20261228);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0]->active, 1);
    EXPECT_EQ(table[1]->active, 0);
    EXPECT_TRUE(conditions[0]->Is(kAlarmArmed));
    EXPECT_FALSE(conditions[1]->Is(kAlarmArmed));
    EXPECT_EQ(table[0]->request->flags, kJobAlarm);
    EXPECT_EQ(table[0]->request->endDate, 20261228);
    // The request borrows the condition instead of copying it, so the conditions must outlive the
    // table and must not be replaced while it is in use.
    EXPECT_EQ(table[0]->request->single, conditions[0]->single.get());
    EXPECT_EQ(table[0]->instruments, conditions[0]->instruments);
    EXPECT_EQ(table[0]->period, 12);
    EXPECT_EQ(table[0]->firstGroup, 0);
    EXPECT_EQ(table[0]->endGroup, 1);
}

}  // namespace
