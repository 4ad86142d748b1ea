/*
 * Tests the finance and ex-rights data by writing small binary files, loading them and looking
 * codes up. Both loaders choose their action by path: an empty path loads the standard file, the
 * standard path itself saves the map there, and another path is imported and, when good, replaces
 * both the map and the standard file. FinanceRecord and Group build the bytes, and FinanceTest
 * supplies the folder and the profile that receives the last update date. Lookups depend on a load
 * made earlier in the same test, because the loaded maps are shared state. The last tests apply
 * ex-rights events to price bars, singly and as an array.
 */
#include "common/finance_data.h"

#include <base/app_profile.h>
#include <base/clock.h>
#include <base/file.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "common/app_directory.h"
#include "common/stock_manager.h"
#include "common/value_chain.h"
#include "instrument_fixtures.h"

namespace {

using instrument_test::Put32;

// Lays out 4 zero bytes, the 6-character code, 8 carried bytes and 37 floats, 166 bytes in all.
// The floats count up from firstValue, so a value tells its position: in a record starting at 1.0,
// the float with index 6 is 7.0.
std::string FinanceRecord(const std::string& code, float firstValue, char carriedByte = 0) {
    std::string r(4, '\0');
    instrument_test::PutField(r, code, 6);
    r += std::string(8, carriedByte);
    for (int k = 0; k < 37; ++k) {
        const float v = firstValue + k;
        r.append(reinterpret_cast<const char*>(&v), 4);
    }
    return r;
}

// Splits a yyyymmdd number: 20070515 gives 2007, then 200705 % 100 = 5, then 15. The date must be
// a real one, since the result is dereferenced at once.
int32_t Midnight(int date) {
    return static_cast<int32_t>(
        *base::MakeLocalTime(date / 10000, date / 100 % 100, date % 100, 0, 0, 0));
}

struct Event {
    int date;
    float bonus, rights, price, dividend;
};

// A group is a 16-byte head with the code at offset 2, then 20 bytes for each event: its time and
// four floats. The end mark 0xFFFFFFFF stands where the time of a further event would be.
std::string Group(const std::string& code, const std::vector<Event>& events, bool end = true) {
    std::string g(2, '\0');
    instrument_test::PutField(g, code, 6);
    g += std::string(8, '\0');
    for (const Event& e : events) {
        Put32(g, static_cast<uint32_t>(Midnight(e.date)));
        for (float f : {e.bonus, e.rights, e.price, e.dividend}) {
            g.append(reinterpret_cast<const char*>(&f), 4);
        }
    }
    if (end) Put32(g, 0xFFFFFFFFu);
    return g;
}

class FinanceTest : public instrument_test::InstrumentTest {
  protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        base::MakeFolder(Setting());
        profile_ = base::MakeIniProfile(Setting() + "ZephyStar.ini");
        SetApplicationProfile(profile_.get());
    }
    // The application profile was set as a raw pointer, so it is withdrawn while profile_ still
    // keeps the object alive.
    void TearDown() override {
        SetApplicationProfile(nullptr);
        InstrumentTest::TearDown();
    }
    std::string FinancePath() { return Setting() + "curfinance.fin"; }
    std::string PowerPath() { return Setting() + "default.PWR"; }

    std::unique_ptr<base::AppProfile> profile_;
};

TEST_F(FinanceTest, FinanceFileLoadsWholeRecordsAndTheFirstOfACode) {
    // The 100 bytes at the end are less than a 166-byte record and are ignored. The second 600000,
    // starting at 9.0, loses to the first, so 2 codes remain of three records.
    const std::string file = std::string(8, '\0') + FinanceRecord("600000", 1.0f, 'x') +
                             FinanceRecord("000001", 100.0f) + FinanceRecord("600000", 9.0f) +
                             std::string(100, 'z');
    WriteFile(FinancePath(), file);
    EXPECT_EQ(LoadCurrentFinanceFile(""), 2);

    CodeInfo pf(0x1101, "600000"), pa(0x1201, "000001"), none(0x1101, "600001");
    const HisFinanceData* data = FindFinanceData(&pf);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->flag, 1);
    EXPECT_EQ(std::string(data->carried, 8), std::string(8, 'x'));
    EXPECT_EQ(FindFinanceData(&none), nullptr);
    EXPECT_EQ(FindFinanceData(nullptr), nullptr);

    // The expected values put columns 11151 to 11159 on floats 0 to 8, and 11172 to 11199 on
    // floats 9 to 36, so 11199 reads 1 + 36 = 37. Numbers in the gap and past the end give
    // kInvalidNumber.
    struct Case {
        int column;
        double value;
    } cases[] = {{11151, 1.0},
                 {11159, 9.0},
                 {11172, 10.0},
                 {11199, 37.0},
                 {11160, kInvalidNumber},
                 {11171, kInvalidNumber},
                 {11200, kInvalidNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(GetFinanceValue(data, c.column).value(), c.value);
    }
    EXPECT_EQ(GetFinanceValue(nullptr, 11151).value(), kInvalidNumber);
    EXPECT_EQ(GetFinanceValue(FindFinanceData(&pa), 11157).value(), 106.0);

    // Share base: B shares (sub-type 2), circulating A shares, 0 for an index; times 100.
    CodeInfo bShare(0x1102, "600000"), index(0x1100, "600000");
    // The floats count from 1.0, so the A share base is float 6, 7.0 x 100 = 700, and the B share
    // base is float 4, 5.0 x 100 = 500. All three codes use the same record; only the type of the
    // CodeInfo makes the difference.
    EXPECT_EQ(GetShareBase(data, &pf).value(), 700.0);
    EXPECT_EQ(GetShareBase(data, &bShare).value(), 500.0);
    EXPECT_EQ(GetShareBase(data, &index).value(), 0.0);
    EXPECT_EQ(GetShareBase(data, nullptr).value(), kInvalidNumber);
    EXPECT_EQ(GetShareBase(nullptr, &pf).value(), kInvalidNumber);
}

TEST_F(FinanceTest, SixCharacterCodeFollowedByDataLoadsUnderSixCharacters) {
    // The carried 'x' bytes follow the code with no zero between them. A loader that read up to a
    // terminator would store a longer code, and the lookup would miss.
    std::string record = FinanceRecord("600000", 1.0f, 'x');
    WriteFile(FinancePath(), std::string(8, '\0') + record);
    EXPECT_EQ(LoadCurrentFinanceFile(""), 1);
    CodeInfo pf(0x1101, "600000");
    EXPECT_NE(FindFinanceData(&pf), nullptr);
}

TEST_F(FinanceTest, StandardPathSavesAndImportsReplaceOnlyWhenGood) {
    const std::string original =
        std::string(8, '\0') + FinanceRecord("600000", 1.0f) + FinanceRecord("000001", 2.0f);
    WriteFile(FinancePath(), original);
    ASSERT_EQ(LoadCurrentFinanceFile(""), 2);

    // Saving the loaded map gives back the same file.
    base::File::Remove(FinancePath());
    // The 0 does not mean failure here: this call saves, and the count is of records loaded.
    EXPECT_EQ(LoadCurrentFinanceFile(FinancePath()), 0);
    EXPECT_EQ(ReadFile(FinancePath()), original);
    std::string upper = FinancePath();
    upper.replace(upper.size() - 14, 14, "CURFINANCE.FIN");
    EXPECT_EQ(LoadCurrentFinanceFile(upper), 0);  // the path compares without case

    // Failed imports keep the map and the standard file and say why in the run log.
    const std::string dir = win_ + "import\\";
    WriteFile(dir + "empty.fin", "");
    // One byte short of a whole record after the 8-byte head.
    WriteFile(dir + "short.fin", std::string(8 + 165, '\0'));
    for (const std::string& bad : {dir + "missing.fin", dir + "empty.fin", dir + "short.fin"}) {
        SCOPED_TRACE(bad);
        // Removed for each case, so that a non-empty log must come from this import.
        base::File::Remove(Setting() + "runlog.dat");
        EXPECT_EQ(LoadCurrentFinanceFile(bad), 0);
        EXPECT_FALSE(RunLog().empty());
        EXPECT_EQ(ReadFile(FinancePath()), original);
        CodeInfo pf(0x1101, "600000");
        EXPECT_NE(FindFinanceData(&pf), nullptr);
    }

    // A good import replaces both; the standard file is a byte copy of it.
    const std::string fresh =
        std::string(8, '\0') + FinanceRecord("300001", 5.0f) + std::string(3, 'q');
    WriteFile(dir + "new.fin", fresh);
    EXPECT_EQ(LoadCurrentFinanceFile(dir + "new.fin"), 1);
    EXPECT_EQ(ReadFile(FinancePath()), fresh);
    CodeInfo pf(0x1101, "600000"), cy(0x1201, "300001");
    EXPECT_EQ(FindFinanceData(&pf), nullptr);
    EXPECT_NE(FindFinanceData(&cy), nullptr);

    // An empty map saves nothing and leaves the old file.
    FreeFinanceDataMap(false);
    EXPECT_EQ(LoadCurrentFinanceFile(FinancePath()), 0);
    EXPECT_EQ(ReadFile(FinancePath()), fresh);
    FreeFinanceDataMap(true);
    EXPECT_EQ(FindFinanceData(&cy), nullptr);
}

TEST_F(FinanceTest, ExRightsFileGivesEventsPerCodeAndTheLastUpdateDate) {
    const std::string file =
        std::string(12, '\0') +
        Group("600000", {{20070515, 0.3f, 0, 0, 0.2f}, {20080620, 0, 0.1f, 5.0f, 0}}) +
        Group("000001", {{20090101, 0, 0, 0, 0}}) + Group("600000", {{20240301, 1, 1, 1, 1}});
    WriteFile(PowerPath(), file);
    EXPECT_EQ(LoadExRightsFile(""), 2);

    CodeInfo pf(0x1101, "600000");
    ExRightsArray events;
    ASSERT_EQ(GetExRightsData(&pf, &events), 2);  // the repeated group is dropped
    EXPECT_EQ(events[0]->flag, 1);
    EXPECT_EQ(events[0]->date, 20070515);
    // The factor is 1 + bonus + rights and the cash term is rights x price - dividend. The first
    // event gives 1 + 0.3 = 1.3 and -0.2, the second 1 + 0.1 = 1.1 and 0.1 x 5.0 = 0.5.
    EXPECT_FLOAT_EQ(events[0]->factor, 1.3f);
    EXPECT_FLOAT_EQ(events[0]->cashTerm, -0.2f);
    EXPECT_FLOAT_EQ(events[1]->factor, 1.1f);
    EXPECT_FLOAT_EQ(events[1]->cashTerm, 0.5f);
    // The newest event of the whole file, the dropped group's included.
    EXPECT_EQ(profile_->GetProfileString("LastUpdated", "exright.dat"), "20240301");

    // A code without events gets an empty array that the map keeps.
    CodeInfo other(0x1101, "600009");
    std::shared_ptr<ExRightsArray> empty = FindExRightsData(&other);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(FindExRightsData(&other), empty);
    // The array still holds two events from the call above, so this also shows that it is emptied
    // for a code without any.
    EXPECT_EQ(GetExRightsData(&other, &events), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(FindExRightsData(nullptr), nullptr);
}

TEST_F(FinanceTest, ExRightsItemsThatDoNotFitEndTheData) {
    // The whole file is 12 + 16 + 20 + 4 = 52 bytes. Taking off 4 leaves the event complete
    // without its end mark, and taking off 3 more cuts into its last float: the code still counts,
    // but the event is dropped.
    const std::string whole = std::string(12, '\0') + Group("600000", {{20070515, 1, 0, 0, 0}});
    struct Case {
        const char* what;
        std::string bytes;
        int codes;
        size_t events;
    } cases[] = {
        {"event cut", whole.substr(0, whole.size() - 4 - 3), 1, 0},
        {"group head cut", std::string(12, '\0') + Group("600000", {}).substr(0, 10), 0, 0},
        {"no end mark", whole.substr(0, whole.size() - 4), 1, 1},
        {"head only", std::string(12, '\0'), 0, 0},
        {"shorter than the head", std::string(5, '\0'), 0, 0},
        {"end mark where a group begins",
         std::string(12, '\0') + std::string(4, '\xFF') + Group("600000", {{20070515, 1, 0, 0, 0}}),
         0, 0},
    };
    // The order of the cases matters: "head only" follows a file that loaded one event, so its 0
    // also shows that loading the standard file leaves no earlier events behind, unlike a failed
    // import.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(PowerPath(), c.bytes);
        EXPECT_EQ(LoadExRightsFile(""), c.codes);
        CodeInfo pf(0x1101, "600000");
        ExRightsArray events;
        GetExRightsData(&pf, &events);
        EXPECT_EQ(events.size(), c.events);
    }
}

TEST_F(FinanceTest, ExRightsSaveRoundTripsAndEventsOutliveReloads) {
    const std::string file = std::string(12, '\0') +
                             Group("600000", {{20070515, 0.3f, 0, 0, 0.2f}}) +
                             Group("000001", {{20090102, 0.5f, 0.2f, 3.0f, 0.1f}});
    WriteFile(PowerPath(), file);
    ASSERT_EQ(LoadExRightsFile(""), 2);
    base::File::Remove(PowerPath());
    EXPECT_EQ(LoadExRightsFile(PowerPath()), 0);
    EXPECT_EQ(ReadFile(PowerPath()), file);

    // A chart's copy of the events stays valid through loads, imports and frees.
    CodeInfo pf(0x1101, "600000");
    ExRightsArray held;
    // The array holds shared pointers, so this copy keeps its events alive by itself while the map
    // is replaced and freed below.
    ASSERT_EQ(GetExRightsData(&pf, &held), 1);
    const std::string dir = win_ + "import\\";
    WriteFile(dir + "new.PWR", std::string(12, '\0') + Group("600000", {{20200101, 1, 0, 0, 0}}));
    EXPECT_EQ(LoadExRightsFile(dir + "new.PWR"), 1);
    EXPECT_EQ(ReadFile(PowerPath()), ReadFile(dir + "new.PWR"));
    FreeExRightsMap(true);
    EXPECT_EQ(held[0]->date, 20070515);
    EXPECT_FLOAT_EQ(held[0]->factor, 1.3f);

    // A failed import keeps the map and the standard file.
    ASSERT_EQ(LoadExRightsFile(""), 1);
    // An end mark where the first group should begin gives no codes, and an import without codes
    // counts as failed.
    WriteFile(dir + "bad.PWR", std::string(12, '\0') + std::string(4, '\xFF'));
    EXPECT_EQ(LoadExRightsFile(dir + "bad.PWR"), 0);
    EXPECT_EQ(LoadExRightsFile(dir + "missing.PWR"), 0);
    ExRightsArray now;
    EXPECT_EQ(GetExRightsData(&pf, &now), 1);
    EXPECT_EQ(now[0]->date, 20200101);
    EXPECT_EQ(ReadFile(PowerPath()), ReadFile(dir + "new.PWR"));
}

TEST_F(FinanceTest, ForwardAndBackwardAdjustment) {
    ChuQuanData e{};
    e.flag = 1;
    e.date = 20070515;
    e.bonusRatio = 0.3f;
    e.dividend = 0.2f;
    e.factor = 1.3f;
    e.cashTerm = -0.2f;
    const ExRightsArray events = {std::make_shared<ChuQuanData>(e)};

    StockDay before;
    before.date = 20070514;
    before.open = before.high = before.low = before.close = 1300;
    before.amount = 1000;
    before.volume = 1000;
    before.price28 = 1300;
    StockDay bar = before;
    // With a unit of 100 the stored 1300 is 13.00, and 12.80 / 1.3 = 9.846 is cut to 984. Amount
    // and volume go the other way and are multiplied by the factor, from 1000 to 1300.
    AdjustBarForExRights(&bar, events, kExRightsForward, 100, nullptr);
    EXPECT_EQ(bar.close, 984);  // trunc((13.00 - 0.2) / 1.3 x 100)
    EXPECT_EQ(bar.open, 984);
    EXPECT_EQ(bar.price28, 984);
    EXPECT_EQ(bar.amount, 1300);
    EXPECT_EQ(bar.volume, 1300u);

    // On or after the event nothing moves forward; backward adjusts it.
    StockDay on = before;
    on.date = 20070515;
    AdjustBarForExRights(&on, events, kExRightsForward, 100, nullptr);
    EXPECT_EQ(on.close, 1300);
    AdjustBarForExRights(&on, events, kExRightsBackward, 100, nullptr);
    EXPECT_EQ(on.close, 1710);    // (13.00 x 1.3 - 0 + 0.2) x 100
    EXPECT_EQ(on.price28, 1300);  // not a backward field
    // Volume scales by 1.3 in the backward direction too, from 1000 to 1300, although price28
    // stays.
    EXPECT_EQ(on.volume, 1300u);

    // Events that are switched off adjust nothing.
    ChuQuanData off = e;
    off.flag = 0;
    StockDay untouched = before;
    AdjustBarForExRights(&untouched, {std::make_shared<ChuQuanData>(off)}, kExRightsForward, 100,
                         nullptr);
    EXPECT_EQ(untouched.close, 1300);

    // A minute bar takes its day from the packed date.
    StockDay minute = before;
    // Packed as years since 1990, then month, day, hour and minute in two digits each: 17 x
    // 100000000 + 05141030. The day is the one before the event, so the result matches that of the
    // daily bar.
    minute.date = (2007 - 1990) * 100000000u + 5141030;  // 14 May 2007 10:30
    AdjustBarForExRights(&minute, events, kExRightsForward, 100, nullptr);
    EXPECT_EQ(minute.close, 984);
    // A unit of 0 is taken as 1 rather than dividing by zero.
    StockDay noUnit = before;
    AdjustBarForExRights(&noUnit, events, kExRightsForward, 0, nullptr);
    EXPECT_EQ(noUnit.close, 999);  // (1300 - 0.2) / 1.3
}

TEST_F(FinanceTest, ChainPoolMarksAndUnmarksExRightsDays) {
    ChuQuanData e{};
    e.flag = 1;
    e.date = 20070515;
    // A factor of 1 with no cash term leaves prices as they are, so the test sees only the marks.
    e.factor = 1.0f;
    const ExRightsArray events = {std::make_shared<ChuQuanData>(e)};
    ChainArray pool;
    // Mode 0 is included because the day is marked even when no price adjustment is asked for.
    for (int mode : {kExRightsForward, kExRightsBackward, 0}) {
        SCOPED_TRACE(mode);
        StockDay day;
        day.date = 20070515;
        day.close = 100;
        AdjustBarForExRights(&day, events, mode, 1, &pool);
        EXPECT_EQ(day.flags, kBarExRightsDay | kBarInfoAttached);
        ASSERT_NE(day.chain, nullptr);
        // The node stores the event's address as a plain integer, which keeps nothing alive; the
        // events array has to outlive the mark.
        EXPECT_EQ(day.chain->GetNth(1)->value, reinterpret_cast<intptr_t>(events[0].get()));

        // Later, without the event, the mark goes (bit 0x80 only) and the node is cleared.
        AdjustBarForExRights(&day, {}, mode, 1, &pool);
        EXPECT_EQ(day.flags, kBarInfoAttached);
        EXPECT_EQ(day.chain->GetNth(1)->value, 0);
    }
    // One chain for each of the three days: the second call on a day reuses the chain that day
    // already has.
    EXPECT_EQ(pool.GetSize(), 3);
}

TEST_F(FinanceTest, AdjustingAnArrayOfBars) {
    CodeInfo pf(0x1101, "600000");
    StockDay bars[2];
    bars[0].date = 20070514;
    bars[0].close = 1300;
    bars[1].date = 20070516;
    bars[1].close = 1300;
    // Must run before the load below. The bars have to stay untouched on -1, or the 984 expected
    // later would not come out of 1300.
    EXPECT_EQ(AdjustBarsForExRights(bars, 2, &pf, 1), -1);  // no event map yet

    WriteFile(PowerPath(), std::string(12, '\0') + Group("600000", {{20070515, 0.3f, 0, 0, 0.2f}}));
    ASSERT_EQ(LoadExRightsFile(""), 1);
    // The price unit comes from the tables: 100 for the sub-type of these bars.
    ASSERT_EQ(instrument_test::Build(
                  instrument_test::MakeBlock("上海", 0x1100, 20240305,
                                             {instrument_test::MakeType("指数", 0x1100, 0, 0),
                                              instrument_test::MakeType("A股", 0x1101, 1, 0, 100)},
                                             {{"浦发银行", 0x1101, "600000"}})),
              1);
    // The result counts the bars gone through, not those changed: the bar of 16 May lies after the
    // event and keeps 1300.
    EXPECT_EQ(AdjustBarsForExRights(bars, 2, &pf, 1), 2);
    EXPECT_EQ(bars[0].close, 984);
    EXPECT_EQ(bars[1].close, 1300);
    EXPECT_EQ(AdjustBarsForExRights(nullptr, 2, &pf, 1), -1);
    EXPECT_EQ(AdjustBarsForExRights(bars, 2, nullptr, 1), -1);
    // The array form refuses mode 0, whereas AdjustBarForExRights accepts it and still marks the
    // day.
    EXPECT_EQ(AdjustBarsForExRights(bars, 2, &pf, 0), -1);
}

}  // namespace
