/*
 * Checks how the alarm settings are stored and what they hold in memory. AlarmFile() and Record()
 * build the expected bytes independently of the code under test, so loading, saving and damaged
 * input are all measured against one written-down layout. The later tests cover the list of hits,
 * the list of watched instruments, the starting values of a new instrument and the check of typed
 * numbers. The popup flag and the running state live outside the settings object, so tests set
 * them explicitly or rely on the fixture's reset.
 */
#include "dialogs/alarm_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "alarm_fixture.h"
#include "base/file.h"

namespace {

using namespace alarmtest;

// Copies the bytes as they lie in memory, so the texts match the stored layout on a little-endian
// machine.
std::string Le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LeDouble(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A file in the stored layout: the thresholds 1..8, the records, the popup flag.
std::string AlarmFile(int32_t count, uint32_t mask, int32_t reserved, const std::string& records, int32_t popup) {
    // 64 bytes of thresholds and 12 of counts and mask put the records at offset 76; with the
    // flag, an empty list makes 80.
    std::string f;
    for (int i = 1; i <= 8; ++i) f += LeDouble(i);
    f += Le32(count) + Le32(int32_t(mask)) + Le32(reserved) + records + Le32(popup);
    return f;
}

std::string Record(const std::string& code, uint16_t market, double up, double down, int32_t hi, int32_t lo,
                   int32_t volume) {
    // A length byte, the code without padding, then 30 fixed bytes: a six-letter code gives 37.
    std::string r(1, char(code.size()));
    r += code;
    r.append(reinterpret_cast<const char*>(&market), 2);
    r += LeDouble(up) + LeDouble(down) + Le32(hi) + Le32(lo) + Le32(volume);
    return r;
}

TEST_F(AlarmTest, AMissingFileGivesTheDefaultsAndAnEmptyListSavesEightyBytes) {
    // Makes the last word of the file a 1, which can be told from the reserved 0 before it.
    SetAlarmPopupOnTrigger(1);
    {
        HqAlarmSetting settings;
        EXPECT_EQ(settings.kindMask, 2043u);
        EXPECT_EQ(settings.thresholds.bigTradeLimit, 50.0);
        EXPECT_EQ(settings.thresholds.orderDifference, 500.0);
        EXPECT_TRUE(settings.Stocks().empty());
    }
    // The settings object is gone by now and the test made no call to Save, yet the file must
    // exist.
    const std::string bytes = ReadAlarmFile();
    ASSERT_EQ(bytes.size(), 80u);
    EXPECT_EQ(bytes, [] {
        std::string f;
        for (double d : {5.0, 5.0, 5.0, 0.1, 50.0, 0.1, 50.0, 500.0}) f += LeDouble(d);
        return f + Le32(0) + Le32(2043) + Le32(0) + Le32(1);
    }());
}

TEST_F(AlarmTest, RecordsRoundTripWithShortCodesPaddedAndTheReservedWordIgnored) {
    const std::string records = Record("AU50", 0x6101, 600.5, 520.25, 56100, 55900, 1234) +
                                Record("AG9999", 0x6101, 8000, 7000, 720000, 710000, -1);
    base::AtomicReplaceFile(GetAlarmFilePath(), AlarmFile(2, 0x7FF, 12345, records, 1));
    HqAlarmSetting settings;
    ASSERT_EQ(settings.Stocks().size(), 2u);
    const HqAlarmStockPriData& a = *settings.Stocks()[0];
    // Four letters leave two bytes of the code field over; memcmp checks that these are zero,
    // which a text comparison would miss.
    EXPECT_EQ(std::memcmp(a.code.code, "AU50\0\0", 6), 0);
    EXPECT_EQ(a.code.marketType, 0x6101);
    EXPECT_EQ(a.upperBreak, 600.5);
    EXPECT_EQ(a.lowerBreak, 520.25);
    EXPECT_EQ(a.highReference, 56100);
    EXPECT_EQ(a.lowReference, 55900);
    EXPECT_EQ(a.lastVolume, 1234);
    EXPECT_EQ(a.marker, 0);
    EXPECT_EQ(settings.kindMask, 0x7FFu);
    EXPECT_EQ(settings.thresholds.rise, 1.0);
    EXPECT_EQ(settings.thresholds.orderDifference, 8.0);
    EXPECT_EQ(GetAlarmPopupOnTrigger(), 1);
    // Written back, the reserved word is 0 and everything else as it was read.
    EXPECT_EQ(settings.Bytes(), AlarmFile(2, 0x7FF, 0, records, 1));
}

TEST_F(AlarmTest, DamagedFilesKeepWhatWasReadAndAreDeleted) {
    const std::string two = Record("AU9999", 0x6101, 600, 500, 1, 2, 3) + Record("AG9999", 0x6101, 9, 8, 7, 6, 5);
    struct Case {
        const char* what;
        std::string bytes;
        size_t stocksKept;
    };
    // The first cut keeps one record of 37 bytes and 3 bytes of the next. With the huge count,
    // both records are kept and reading ends at the four bytes left over, so the count is no
    // measure of what the file holds.
    const std::vector<Case> cases = {
        {"cut inside the second record", AlarmFile(2, 1, 0, two, 1).substr(0, 76 + 40), 1},
        {"the popup flag missing", AlarmFile(2, 1, 0, two, 1).substr(0, 76 + two.size()), 2},
        {"a negative count", AlarmFile(-1, 1, 0, "", 1), 0},
        {"a count the bytes cannot hold", AlarmFile(0x7FFFFFFF, 1, 0, two, 1), 2},
        {"a wide string length", AlarmFile(1, 1, 0, std::string(1, '\xFF') + std::string(40, 'x'), 1), 0},
        {"cut inside the thresholds", std::string(20, '\0'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The complete layouts above carry a 1, so a 0 afterwards shows that a damaged file leaves
        // the flag alone.
        SetAlarmPopupOnTrigger(0);
        base::AtomicReplaceFile(GetAlarmFilePath(), c.bytes);
        HqAlarmSetting settings;
        EXPECT_EQ(settings.Stocks().size(), c.stocksKept);
        EXPECT_EQ(GetAlarmPopupOnTrigger(), 0) << "the flag keeps its value";
        EXPECT_FALSE(base::File::Exists(GetAlarmFilePath()));
        EXPECT_EQ(settings.LoadFile(GetAlarmFilePath()), 0);
    }
}

TEST_F(AlarmTest, ASaveThatCannotWriteFailsAndLeavesTheOldFile) {
    HqAlarmSetting settings;
    settings.thresholds.rise = 7;
    // Uses the alarm file's name as a folder, where nothing can be written. The ordinary Save that
    // follows must still succeed.
    const std::string folderAsFile = GetAppDirectory() + "Setting\\HqAlarm.Dat\\x";
    EXPECT_FALSE(settings.SaveFile(folderAsFile));
    ASSERT_TRUE(settings.Save());
    const std::string saved = ReadAlarmFile();
    HqAlarmSetting again;
    EXPECT_EQ(again.thresholds.rise, 7);
    EXPECT_EQ(ReadAlarmFile(), saved);
}

TEST_F(AlarmTest, SameRecordsAreKeptOnceAndInstrumentsAreListedOnlyWhileRunning) {
    HqAlarmSetting settings;
    // Price and lots stay fixed, so the records below differ in time or reason alone; a difference
    // in either one is enough to keep both.
    auto record = [](int time, const char* reason) {
        auto r = std::make_unique<HqAlarmData>();
        r->code = kGold;
        r->time = time;
        r->price = 561.0;
        r->lots = 2;
        r->reason = reason;
        return r;
    };
    EXPECT_EQ(settings.AddAlarmRecord(record(930, "涨幅预警")), 1);
    EXPECT_EQ(settings.AddAlarmRecord(record(931, "涨幅预警")), 1);
    EXPECT_EQ(settings.AddAlarmRecord(record(930, "涨幅预警")), 0);
    EXPECT_EQ(settings.AddAlarmRecord(record(930, "涨幅预警|创新高预警")), 1);
    EXPECT_EQ(settings.Records().size(), 3u);
    // The time is stored as hours * 100 + minutes, and the first record added stays first.
    EXPECT_EQ(settings.Records()[0]->GetTimeText(), "09:30");

    auto stock = std::make_unique<HqAlarmStockPriData>();
    ASSERT_TRUE(stock->Init(kGold));
    settings.Stocks().push_back(std::move(stock));
    std::vector<HqAlarmStockPriData*> listed;
    // The fixture leaves the running state at -1, stopped, so the instrument is watched but not
    // listed.
    EXPECT_EQ(settings.CopyAlarmStocks(&listed), 0);
    EXPECT_TRUE(listed.empty());
    SetAlarmRunningState(1);
    EXPECT_EQ(settings.CopyAlarmStocks(&listed), 1);
    // The listed pointers are the settings' own entries, so they must not outlive the settings.
    EXPECT_EQ(listed[0], settings.FindAlarmStock(kGold));
    EXPECT_EQ(settings.FindAlarmStock(kSilver), nullptr);
}

TEST_F(AlarmTest, ANewAlarmInstrumentStartsFivepercentAroundItsPreviousClose) {
    HqAlarmStockPriData stock;
    ASSERT_TRUE(stock.Init(kGold));
    // 560.00 * 1.05 and 560.00 * 0.95. Break prices are real prices, while the references stay in
    // the table's hundredths.
    EXPECT_DOUBLE_EQ(stock.upperBreak, 588.0);
    EXPECT_DOUBLE_EQ(stock.lowerBreak, 532.0);
    EXPECT_EQ(stock.highReference, kGoldClose);
    EXPECT_EQ(stock.lowReference, kGoldClose);
    EXPECT_EQ(stock.lastVolume, -1);
    HqAlarmStockPriData unknown;
    EXPECT_FALSE(unknown.Init(kUnknown));
    EXPECT_EQ(GetPrevClose(kUnknown, true), -1.0) << "no default instrument stands in";
    EXPECT_EQ(GetStockNameText(kUnknown), "___");
    EXPECT_EQ(GetStockNameText(kGold), "黄金9999");
    EXPECT_EQ(GetPriceScale(0x6101), 100);
}

TEST(AlarmNumbers, NumberTexts) {
    // Only the form counts: digits, at most one point and a minus in front. Empty text and a lone
    // minus pass, so a pass does not promise a value.
    for (const char* good : {"", "5", "-5", "0.25", ".5", "-", "12."}) EXPECT_TRUE(IsNumberText(good)) << good;
    for (const char* bad : {"1.2.3", "12a", "5-", " 5", "--1", "1e3"}) EXPECT_FALSE(IsNumberText(bad)) << bad;
}

}  // namespace
