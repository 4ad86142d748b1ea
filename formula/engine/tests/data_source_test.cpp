/*
 * Checks the data source from raw bars to finished series, with a table-driven host double in
 * place of the real host. The first tests cover filling, units and appending, then aligning
 * another instrument to a base source by date, and finance and quote values asked from the host.
 * The statement tests write binary files below a temporary program folder, load them through the
 * source and read them back as series over bar dates, date ranges or averaged blocks. The host is
 * a shared global, so the fixture installs it before each test and removes it afterwards.
 */
#include "formula/data_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "data_host_double.h"
#include "testing/gbk_print.h"

namespace {

// As a close price this means no value: Fill turns it into kFormulaNoValue. The other prices are
// not tested with it.
constexpr int32_t kNone = 0x7FFFFFFF;

// Sets the instrument in request.code only; the code in the head keeps its default.
QuoteRequest MakeRequest(uint16_t market, const char* code, uint16_t type = kQuoteRequestBars) {
    QuoteRequest request;
    request.head.type = type;
    request.code = CodeInfo(market, code);
    return request;
}

// Dates count up as plain integers, not by calendar, so a long run passes through numbers such as
// 20240132; they are only meant to rise. Bar i closes at 10001 + 10 * i, so bar 100 closes at
// 11001.
std::vector<StockDay> RisingBars(int n, uint32_t firstDate = 20240101) {
    std::vector<StockDay> bars;
    for (int i = 0; i < n; ++i) {
        const int32_t p = 10000 + 10 * i;
        bars.push_back(MakeBar(firstDate + static_cast<uint32_t>(i), p, p + 5, p - 5, p + 1,
                               100 * i, 1000u + static_cast<uint32_t>(i), 0));
    }
    return bars;
}

class DataSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { SetFormulaDataHost(&host_); }
    // The host is removed before host_ is destroyed, so the global pointer does not outlive it.
    void TearDown() override { SetFormulaDataHost(nullptr); }

    // Declared before host_, so it is destroyed after it: the allocation hooks are still installed
    // while the host's tables go away.
    SharedHooksScope hooks_;
    DataHostDouble host_;
};

}  // namespace

TEST_F(DataSourceTest, ConstructionKeepsACopyOfTheRequest) {
    QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request, 0x1);
    // The caller's request changes after construction; the source must still answer with the first
    // code.
    request.code = CodeInfo(0x1200, "000001");
    EXPECT_EQ(source.GetRequest().code.GetCode(), "600000");
    EXPECT_EQ(source.GetOptions(), 0x1u);
    // These are the units before any Fill. The eighth field has its own unit, 1000, which is why
    // 5000 becomes 5 in the next test.
    EXPECT_EQ(source.GetPriceUnit(), 1.0);
    EXPECT_EQ(source.GetValue8Unit(), 1000.0);
    EXPECT_EQ(source.GetBarCount(), 0);
    EXPECT_EQ(source.GetSeries(CQXDataSource::kSeriesClose), nullptr);

    CQXDataSource fresh;
    EXPECT_EQ(fresh.GetOptions(), CQXDataSource::kDefaultOptions);
    EXPECT_TRUE(fresh.GetRequest().code.IsEmpty());
    fresh.SetRequest(&request, 6);
    EXPECT_EQ(fresh.GetRequest().code.GetCode(), "000001");
    EXPECT_EQ(fresh.GetPeriod(), 6);
    // A null request is allowed and clears the stored one, so the code set just before is gone.
    fresh.SetRequest(nullptr, 7);
    EXPECT_TRUE(fresh.GetRequest().code.IsEmpty());
}

TEST_F(DataSourceTest, FillDividesEachSeriesByItsUnit) {
    std::vector<StockDay> bars = {
        MakeBar(20240102, 12000, 12500, 11900, 12345, 5000000, 12345, 5000),
        MakeBar(2203051030u, 12000, 12500, 11900, kNone, 5000000, 12399, -3),  // a minute date
    };
    CQXDataSource source(nullptr, 0);
    // After the count come the volume unit 100, the amount unit 10, the setting 3, the price unit
    // 1000 and the decimals 3. Series 0 converts all series.
    ASSERT_EQ(source.Fill(bars.data(), 2, 100, 10, 3, 1000, 3, 0, false), 1);
    EXPECT_EQ(source.GetBarCount(), 2);
    EXPECT_EQ(source.GetBars(), bars.data());
    EXPECT_EQ(source.GetSetting(), 3);
    EXPECT_EQ(source.GetDecimals(), 3);

    // Volumes 12345 and 12399 both give 123, because a fill of all series divides by 100 in whole
    // numbers. The minute date 2203051030 is above the largest signed 32-bit number, so a signed
    // conversion would turn it negative.
    const struct {
        int16_t id;
        double first;
        double second;
    } cases[] = {
        {CQXDataSource::kSeriesOpen, 12.0, 12.0},
        {CQXDataSource::kSeriesHigh, 12.5, 12.5},
        {CQXDataSource::kSeriesLow, 11.9, 11.9},
        {CQXDataSource::kSeriesClose, 12.345, kFormulaNoValue},  // only the close has none
        {CQXDataSource::kSeriesVolume, 123.0, 123.0},            // whole-number division of volumes
        {CQXDataSource::kSeriesAmount, 500000.0, 500000.0},
        {CQXDataSource::kSeriesDate, 20240102.0, 2203051030.0},  // unsigned dates
        {CQXDataSource::kSeriesNetValue, 5.0, kFormulaNoValue},  // only above 0
    };
    for (const auto& c : cases) {
        const TavDrawData* series = source.GetSeries(c.id);
        ASSERT_NE(series, nullptr) << c.id;
        EXPECT_DOUBLE_EQ(series[0].value(), c.first) << c.id;
        EXPECT_DOUBLE_EQ(series[1].value(), c.second) << c.id;
    }
}

TEST_F(DataSourceTest, FillOfOneSeriesDividesAsRealNumbers) {
    std::vector<StockDay> bars = {MakeBar(20240102, 1, 1, 1, 1, 0, 12345, -3)};
    CQXDataSource source(nullptr, 0);
    // Naming one series takes another path than series 0: 12345 / 100 keeps its fraction, and the
    // other series are not made.
    source.Fill(bars.data(), 1, 100, 0, -1, 0, -1, CQXDataSource::kSeriesVolume, false);
    EXPECT_DOUBLE_EQ(source.GetSeries(CQXDataSource::kSeriesVolume)[0].value(), 123.45);
    EXPECT_EQ(source.GetSeries(CQXDataSource::kSeriesClose), nullptr);
    EXPECT_EQ(source.GetSetting(), 0);  // -1 keeps the stored setting
    source.Fill(bars.data(), 1, 0, 0, -1, 0, -1, CQXDataSource::kSeriesNetValue, false);
    // A net value of -3 is kept here as -3 / 1000, while a fill of all series gives no value for
    // it.
    EXPECT_DOUBLE_EQ(source.GetSeries(CQXDataSource::kSeriesNetValue)[0].value(), -0.003);
    EXPECT_DOUBLE_EQ(source.GetVolumeUnit(), 100.0);  // 0 keeps the stored unit
}

TEST_F(DataSourceTest, AppendConvertsOnlyTheNewBars) {
    std::vector<StockDay> bars = RisingBars(101);
    CQXDataSource source(nullptr, 0);
    source.Fill(bars.data(), 100, 0, 0, -1, 0, -1, 0, false);
    bars[0].close = 77;  // changed behind the data source's back
    // With append set and a larger count, conversion starts at the first new bar, so bar 0 keeps
    // 10001 although its close is now 77. A caller that changes old bars cannot rely on an append
    // to pick them up.
    source.Fill(bars.data(), 101, 0, 0, -1, 0, -1, 0, true);
    const TavDrawData* close = source.GetSeries(CQXDataSource::kSeriesClose);
    EXPECT_EQ(close[0].value(), 10001.0);  // not converted again
    EXPECT_EQ(close[100].value(), 11001.0);
    EXPECT_EQ(source.GetBarCount(), 101);

    // The same count converts every bar again.
    source.Fill(bars.data(), 101, 0, 0, -1, 0, -1, 0, true);
    EXPECT_EQ(source.GetSeries(CQXDataSource::kSeriesClose)[0].value(), 77.0);
}

TEST_F(DataSourceTest, FillAsksForExRightsAndFinanceByOptions) {
    host_.exRights["600000"] = {std::make_shared<ChuQuanData>()};
    std::vector<StockDay> bars = RisingBars(3);
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    // Options 0 ask the host for nothing. The second source takes the default options and asks
    // once for each kind, even though the host has no finance record for the code.
    CQXDataSource plain(&request, 0);
    plain.Fill(bars.data(), 3, 0, 0, -1, 0, -1, 0, false);
    EXPECT_EQ(host_.calls[FormulaDataHost::kGetExRights], 0);
    EXPECT_EQ(host_.calls[FormulaDataHost::kGetFinanceRecord], 0);

    CQXDataSource chart(&request);
    chart.Fill(bars.data(), 3, 0, 0, -1, 0, -1, 0, false);
    EXPECT_EQ(host_.calls[FormulaDataHost::kGetExRights], 1);
    EXPECT_EQ(host_.calls[FormulaDataHost::kGetFinanceRecord], 1);
    EXPECT_EQ(chart.GetExRights().size(), 1u);
}

// The two index codes follow the base's market: 1A0001 becomes 2A01 under 0x1201, and 2A01 becomes
// 1A0001 under 0x1101. The switch needs a base with bars, and other codes are left alone.
TEST_F(DataSourceTest, BaseSourceSwitchesTheMarketIndexCode) {
    std::vector<StockDay> bars = RisingBars(2);
    const struct {
        const char* code;
        uint16_t baseMarket;
        bool baseHasBars;
        const char* expected;
    } cases[] = {
        {"1A0001", 0x1201, true, "2A01"},    {"2A01", 0x1101, true, "1A0001"},
        {"1A0001", 0x1101, true, "1A0001"},  {"2A01", 0x1201, true, "2A01"},
        {"1A0001", 0x1201, false, "1A0001"}, {"600000", 0x1201, true, "600000"},
    };
    for (const auto& c : cases) {
        const QuoteRequest baseRequest = MakeRequest(c.baseMarket, "000002");
        CQXDataSource base(&baseRequest);
        if (c.baseHasBars) base.Fill(bars.data(), 2, 0, 0, -1, 0, -1, 0, false);
        const QuoteRequest request = MakeRequest(0, c.code);
        CQXDataSource index(&request);
        index.SetBaseSource(&base);
        EXPECT_EQ(index.GetBaseSource(), &base);
        EXPECT_EQ(index.GetRequest().code.GetCode(), c.expected) << c.code;
        // The rest of the six code bytes must be zero. When 1A0001 becomes 2A01, two bytes remain
        // after the text, and a leftover "01" there would spoil comparisons of the raw code. For a
        // six-character code the length compared is 0.
        EXPECT_EQ(std::memcmp(index.GetRequest().code.code + std::strlen(c.expected),
                              "\0\0\0\0\0\0", 6 - std::strlen(c.expected)),
                  0);
    }
}

TEST_F(DataSourceTest, OtherInstrumentIsAlignedByDate) {
    // The base has five days; the index lacks the third and has a day the base lacks.
    std::vector<StockDay> baseBars = {MakeBar(20240102, 1, 1, 1, 1), MakeBar(20240103, 1, 1, 1, 1),
                                      MakeBar(20240104, 1, 1, 1, 1), MakeBar(20240105, 1, 1, 1, 1),
                                      MakeBar(20240108, 1, 1, 1, 1)};
    // The price unit of 100 comes from the host, so the raw close 1001 reads as 10.01.
    host_.AddStock(0x1100, "1A0001", 100, 2);
    host_.bars["1A0001"] = {
        MakeBar(20231229, 900, 900, 900, 900, 9, 9),
        MakeBar(20240102, 1000, 1010, 990, 1001, 50, 7),
        MakeBar(20240103, 1100, 1110, 1090, 1101, 60, 8),
        MakeBar(20240105, 1200, 1210, 1190, 1201, 70, 9),
        MakeBar(20240108, 1300, 1310, 1290, 1301, 80, 10),
    };
    const QuoteRequest baseRequest = MakeRequest(0x1101, "600000");
    CQXDataSource base(&baseRequest);
    base.Fill(baseBars.data(), 5, 0, 0, -1, 0, -1, 0, false);

    QuoteRequest request = MakeRequest(0, "");
    CQXDataSource index(&request);
    index.SetBaseSource(&base);
    // The result has one cell for each base bar: the index bar of 20231229 is dropped, and
    // 20240104, which the index lacks, leaves a gap at position 2.
    ASSERT_EQ(index.LoadOtherInstrument("1A0001"), 1);
    EXPECT_EQ(index.GetRequest().code.marketType, 0x1100);  // from the host's instrument
    EXPECT_EQ(host_.lastBarRequest.code.GetCode(), "1A0001");
    EXPECT_EQ(index.GetBarCount(), 5);
    EXPECT_EQ(index.GetBars(), nullptr);  // the aligned records are gone
    EXPECT_EQ(index.GetPriceUnit(), 100.0);
    EXPECT_EQ(index.GetDecimals(), 2);

    const double expectedClose[] = {10.01, 11.01, kFormulaNoValue, 12.01, 13.01};
    const TavDrawData* close = index.GetSeries(CQXDataSource::kSeriesClose);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(close[i].value(), expectedClose[i]) << i;
    // The gap covers the date series as well, so a reader cannot take a date from an aligned
    // series without checking for a value.
    for (int id = 1; id <= CQXDataSource::kSeriesCount; ++id) {
        EXPECT_FALSE(index.GetSeries(static_cast<int16_t>(id))[2].HasValue()) << "series " << id;
    }
    EXPECT_EQ(index.GetSeries(CQXDataSource::kSeriesDate)[4].value(), 20240108.0);

    // A base that keeps no bars is aligned through its date series.
    CQXDataSource second(&request);
    // The aligned index now serves as base. Its own gap at position 2 has no date to match, so the
    // second source has no value there either.
    second.SetBaseSource(&index);
    ASSERT_EQ(second.LoadOtherInstrument("1A0001"), 1);
    EXPECT_DOUBLE_EQ(second.GetSeries(CQXDataSource::kSeriesClose)[3].value(), 12.01);
    EXPECT_FALSE(second.GetSeries(CQXDataSource::kSeriesClose)[2].HasValue());
}

// The return codes tell the failures apart: -1 when the base, its bars or the host is missing, 0
// when the host does not know the code, -3 when it knows the code but has no bars. None of them
// leaves bars behind.
TEST_F(DataSourceTest, OtherInstrumentFailures) {
    std::vector<StockDay> bars = RisingBars(3);
    const QuoteRequest baseRequest = MakeRequest(0x1101, "600000");
    CQXDataSource base(&baseRequest);
    CQXDataSource empty(&baseRequest);
    base.Fill(bars.data(), 3, 0, 0, -1, 0, -1, 0, false);
    host_.AddStock(0x1200, "000001");

    const QuoteRequest request = MakeRequest(0, "");
    CQXDataSource other(&request);
    EXPECT_EQ(other.LoadOtherInstrument("000001"), -1);  // no base
    other.SetBaseSource(&empty);
    EXPECT_EQ(other.LoadOtherInstrument("000001"), -1);  // a base without bars
    other.SetBaseSource(&base);
    EXPECT_EQ(other.LoadOtherInstrument("999999"), 0);   // unknown to the host
    EXPECT_EQ(other.LoadOtherInstrument("000001"), -3);  // no bars
    SetFormulaDataHost(nullptr);
    EXPECT_EQ(other.LoadOtherInstrument("000001"), -1);  // no host
    EXPECT_EQ(other.GetBarCount(), 0);
}

TEST_F(DataSourceTest, FinanceValuesAndCirculatingShares) {
    HisFinanceData record{};
    record.flag = 1;
    // A field number maps to its slot by subtracting 11151, so 11155 is slot 4 and 11157 is slot
    // 6.
    record.values[4] = 30.0f;   // 11155 "B股"
    record.values[6] = 500.0f;  // 11157 "流通A股"
    host_.finance["600000"] = record;
    host_.finance["900901"] = record;
    host_.finance["000001"] = record;

    // The record's figure is multiplied by 100: 500 gives 50000 shares and 30 gives 3000. A
    // missing record returns kInvalidNumber as it is, not 100 times it.
    const struct {
        uint16_t market;
        const char* code;
        double shares;
    } cases[] = {
        {0x1101, "600000", 50000.0},         // A share
        {0x1102, "900901", 3000.0},          // market index 2: the B-share column
        {0x1100, "000001", 0.0},             // an index
        {0x1101, "600001", kInvalidNumber},  // no record: unscaled
    };
    for (const auto& c : cases) {
        const QuoteRequest request = MakeRequest(c.market, c.code);
        CQXDataSource source(&request, 0);
        EXPECT_EQ(source.GetCirculatingShares(), c.shares) << c.code;
    }

    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request, 0);
    // Must be read before GetFinanceValue, which fetches the record; flag 0 shows that
    // construction alone asked for nothing.
    EXPECT_EQ(source.GetFinanceRecord().flag, 0);
    EXPECT_EQ(source.GetFinanceValue(11157), 500.0);  // fetched on first use
    EXPECT_EQ(source.GetFinanceRecord().flag, 1);
    EXPECT_EQ(source.GetFinanceValue(11160), kInvalidNumber);
    // Three of the four sources in the table ask once, and this last source asks once for its two
    // reads, because the fetched record is kept.
    EXPECT_EQ(host_.calls[FormulaDataHost::kGetFinanceRecord], 4);  // the index asks nothing
}

TEST_F(DataSourceTest, QuoteValuesUseThePriceUnitOfTheInstrument) {
    host_.AddStock(0x1101, "600000", 1000);
    host_.AddStock(0x1201, "000002", 0);                 // an unknown unit counts as 1
    host_.quotes["600000"].quote.asks[0].price = 12345;  // field 34: the first ask price
    host_.quotes["000002"].quote.asks[0].price = 555;
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    EXPECT_DOUBLE_EQ(source.GetQuoteValue(34, 0), 12.345);
    // The unit is that of the instrument named in the call, not of the source's own: with the
    // source's 1000 this would read 0.555.
    EXPECT_DOUBLE_EQ(source.GetQuoteValue(34, 0, "000002"), 555.0);
    EXPECT_EQ(source.GetQuoteValue(24, 0), kInvalidNumber);            // a field the record lacks
    EXPECT_EQ(source.GetQuoteValue(34, 0, "999999"), kInvalidNumber);  // no record
    SetFormulaDataHost(nullptr);
    EXPECT_EQ(source.GetQuoteValue(34, 0), kInvalidNumber);
}

namespace {

// Builds one zeroed record with the code at its start, cut to six bytes, then the date and the
// values. Value n is value0 + n, so a test can tell from the number which field and which
// statement was read: 102 is field 2 of the statement that starts at 100.
std::vector<uint8_t> Statement(const char* code, uint32_t date, float value0) {
    std::vector<uint8_t> record(kStatementSize, 0);
    std::memcpy(record.data(), code, std::min<size_t>(std::strlen(code), 6));
    std::memcpy(record.data() + kStatementDateOffset, &date, sizeof date);
    for (int n = 0; n < kStatementValueCount; ++n) {
        const float v = value0 + static_cast<float>(n);
        std::memcpy(record.data() + kStatementValueOffset + 4 * n, &v, sizeof v);
    }
    return record;
}

// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void WriteFile(const std::string& winPath, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(base::AtomicReplaceFile(
        winPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        << testing_support::Readable(winPath);
}

void WriteStatements(const std::string& code, const std::vector<std::vector<uint8_t>>& records,
                     size_t extraBytes = 0) {
    std::vector<uint8_t> bytes;
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    // Extra zero bytes make the file length something other than a whole number of records, which
    // the loader must refuse.
    bytes.resize(bytes.size() + extraBytes, 0);
    WriteFile(GetAppSubDirectory(kSubDirFinancialData) + code + ".dat", bytes);
}

// A dates series: cells whose attachments carry bar dates (or none).
void MakeDates(FormulaResultItem* dates, const std::vector<int64_t>& values) {
    // The cells themselves hold no value; a date travels in the number of the cell's attachment. A
    // negative entry leaves its cell without one, standing for a bar with no date.
    dates->Resize(static_cast<int32_t>(values.size()), kFormulaNoValue);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0) continue;
        auto* attachment = static_cast<FormulaCellAttachment*>(
            static_cast<FormulaCellBuffer*>(SharedAlloc(0, kSharedCellBuffer)));
        attachment->number = static_cast<double>(values[i]);
        dates->cells[i].SetAttachment(attachment);
    }
}

std::string ReadRunLog() {
    std::string bytes;
    base::ReadWholeFile(GetRunLogPath(), &bytes);
    return bytes;
}

class StatementTest : public DataSourceTest {
  protected:
    // The records are written out of date order on purpose, September, March, June, with values
    // starting at 300, 100 and 200, so the tests only pass if loading sorts them. folder_ is
    // constructed before this runs, so the file lands in the temporary folder.
    void SetUp() override {
        DataSourceTest::SetUp();
        WriteStatements("600000",
                        {Statement("600000", 20230930, 300), Statement("600000", 20230331, 100),
                         Statement("600000", 20230630, 200)});
    }
    TempProgramFolder folder_;
};

}  // namespace

TEST_F(StatementTest, LoadsAndOrdersTheStatementFile) {
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    ASSERT_EQ(source.LoadStatements(""), 1);
    HostByteBuffer& block = source.GetStatements();
    ASSERT_EQ(block.GetStatementCount(), 3);
    // Statements come out oldest first although the file starts with September.
    EXPECT_EQ(HostByteBuffer::StatementDate(block.GetStatement(0)), 20230331u);
    EXPECT_EQ(HostByteBuffer::StatementDate(block.GetStatement(2)), 20230930u);

    // A code beginning "003" is read under "600...".
    WriteStatements("600123", {Statement("600123", 20230331, 1)});
    // Passing a block of its own loads there instead of into the source, so both can be held at
    // once.
    HostByteBuffer other;
    EXPECT_EQ(source.LoadStatements("003123", &other), 1);
    EXPECT_EQ(other.GetStatementCount(), 1);
    EXPECT_EQ(block.GetStatementCount(), 3);  // the own block is untouched
    source.ReleaseStatements();
    EXPECT_FALSE(block.HasData());
}

TEST_F(StatementTest, DamagedOrUnusableStatementFilesAreNotRead) {
    WriteStatements("600001", {Statement("600001", 20230331, 1)}, 10);  // not whole records
    WriteStatements("600002", {});                                      // empty
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    // After the odd-sized, empty and missing files come two codes with a path separator and one of
    // seven characters. The code becomes part of a file name, so these must not reach a file:
    // "..\\600000" would otherwise name another folder.
    for (const char* code : {"600001", "600002", "600003", "..\\600000", "60/000", "6000000"}) {
        HostByteBuffer block;
        EXPECT_EQ(source.LoadStatements(code, &block), 0) << code;
        EXPECT_FALSE(block.HasData()) << code;
    }
    // A missing file is normal: nothing is reported.
    EXPECT_EQ(ReadRunLog().find("FinanceStatmentFile"), std::string::npos);
}

TEST_F(StatementTest, SeriesOverBarDates) {
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    FormulaResultItem dates;
    MakeDates(&dates, {20230101, 20230331, 20230501, -1, 20231231});
    FormulaResultItem result;
    TavDrawData out;
    source.GetStatementSeries(&out, "2", 0, 0, &dates, 0, "", &result, nullptr);
    EXPECT_EQ(out.value(), kFormulaSeriesWritten);
    ASSERT_EQ(result.count, 5);
    // Each bar takes the latest statement dated on or before it. 20230101 comes before the first
    // one and has none; 20230331 matches on the day itself and 20230501 still uses it, both giving
    // 100 + 2; 20231231 uses September, 300 + 2. The undated bar stays empty.
    const double expected[] = {kFormulaNoValue, 102, 102, kFormulaNoValue, 302};
    const double statementDate[] = {0, 20230331, 20230331, 0, 20230930};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(result.cells[i].value(), expected[i]) << i;
        if (statementDate[i] == 0) {
            EXPECT_EQ(result.cells[i].attachment(), nullptr) << i;
        } else {
            ASSERT_NE(result.cells[i].attachment(), nullptr) << i;
            EXPECT_EQ(result.cells[i].attachment()->number, statementDate[i]) << i;
        }
    }

    // A year shift of -1 reads the statements a year before each bar.
    source.GetStatementSeries(&out, "2", 0, 0, &dates, -1, "", &result, nullptr);
    // Shifted back a year, the bar of 20231231 looks for statements up to the end of 2022 and
    // finds none. The bar of 20241001 below looks back to 20231001 and finds 20230930.
    EXPECT_FALSE(result.cells[4].HasValue());
    MakeDates(&dates, {20241001});
    source.GetStatementSeries(&out, "118", 0, 0, &dates, -1, "", &result, nullptr);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.cells[0].value(), 20230930.0);  // field 50118 is the report date
}

TEST_F(StatementTest, SeriesOfADateRange) {
    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    FormulaResultItem result;
    TavDrawData out;
    // Without bar dates the two numbers choose the range: -1 and -1 give only the newest
    // statement, 0 and 0 give all three.
    source.GetStatementSeries(&out, "0", -1, -1, nullptr, 0, "", &result, nullptr);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.cells[0].value(), 300.0);
    source.GetStatementSeries(&out, "0", 0, 0, nullptr, 0, "600000", &result, nullptr);
    ASSERT_EQ(result.count, 3);
    EXPECT_EQ(result.cells[1].value(), 200.0);
    EXPECT_EQ(result.cells[1].attachment()->number, 20230630.0);

    // A name without an id is reported and gives no value.
    source.GetStatementSeries(&out, "营业外", 0, 0, nullptr, 0, "", &result, nullptr);
    EXPECT_FALSE(out.HasValue());
    const std::string log = ReadRunLog();
    EXPECT_NE(log.find("营业外:Cann't know ID!"), std::string::npos)
        << testing_support::Readable(log);
    EXPECT_NE(log.find("ZizovurAdad"), std::string::npos);
    EXPECT_NE(log.find("943"), std::string::npos);
}

TEST_F(StatementTest, BlockStatementsAreAveragedPerDate) {
    WriteStatements("000001",
                    {Statement("000001", 20230331, 300), Statement("000001", 20230630, 500)});
    // Block file: magic 888, then the keys.
    std::vector<uint8_t> blockFile(4);
    const int32_t magic = 888;
    std::memcpy(blockFile.data(), &magic, 4);
    // The third key has no statement file; it must be left out of the averages instead of counting
    // as zero.
    for (const CodeInfo& key :
         {CodeInfo(0x1101, "600000"), CodeInfo(0x1201, "000001"), CodeInfo(0x1201, "000009")}) {
        // The keys are stored as the raw bytes of CodeInfo, so the block file follows that
        // struct's layout in memory.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
        blockFile.insert(blockFile.end(), bytes, bytes + sizeof key);
    }
    WriteFile(GetAppSubDirectory(kSubDirBlock) + "测试板块.blk", blockFile);

    const QuoteRequest request = MakeRequest(0x1101, "600000");
    CQXDataSource source(&request);
    FormulaResultItem result;
    TavDrawData out;
    source.GetBlockStatementSeries(&out, "0", "测试板块", 0, 0, nullptr, 0, &result, nullptr, 0);
    EXPECT_EQ(out.value(), kFormulaSeriesWritten);
    ASSERT_EQ(result.count, 3);
    // The sum is divided by the number of instruments that have a statement for the date, not by
    // the size of the block: March and June divide by 2, September by 1.
    EXPECT_EQ(result.cells[0].value(), 200.0);  // (100 + 300) / 2
    EXPECT_EQ(result.cells[1].value(), 350.0);  // (200 + 500) / 2
    EXPECT_EQ(result.cells[2].value(), 300.0);  // only one instrument has September
    // The source's own statement block now holds the averages, marked with the block's name. The
    // next call must notice that the key differs and load again, or it would return 200 for March
    // instead of 100.
    EXPECT_TRUE(source.GetStatements().IsLoadedKey(0, 0, "测试板块"));

    // The averages belong to no instrument: a single instrument's series reads its own file.
    source.GetStatementSeries(&out, "0", 0, 0, nullptr, 0, "600000", &result, nullptr);
    ASSERT_EQ(result.count, 3);
    EXPECT_EQ(result.cells[0].value(), 100.0);
    EXPECT_FALSE(source.GetStatements().IsLoadedKey(0, 0, "测试板块"));

    // With bar dates, only statements within the bars' dates are averaged.
    FormulaResultItem dates;
    MakeDates(&dates, {20230601, 20230930});
    source.GetBlockStatementSeries(&out, "0", "测试板块", 0, 0, &dates, 0, &result, nullptr, 0);
    ASSERT_EQ(result.count, 2);
    // March lies before the first bar, so it is left out and 20230601 has no value; a plain search
    // backwards would have found the March average of 200.
    EXPECT_FALSE(result.cells[0].HasValue());
    EXPECT_EQ(result.cells[1].value(), 300.0);

    // An unknown list gives no statements.
    source.GetBlockStatementSeries(&out, "0", "没有", 0, 0, nullptr, 0, &result, nullptr, 0);
    // The result item still held two cells from the call before, so a count of 0 shows that it was
    // emptied.
    EXPECT_EQ(result.count, 0);
}

TEST_F(DataSourceTest, ChartFieldsAndTexts) {
    CQXDataSource source;
    source.AddText("a");
    source.AddText("b");
    EXPECT_EQ(source.GetTexts().size(), 2u);
    source.ClearTexts();
    EXPECT_TRUE(source.GetTexts().empty());
    source.SetChartFrame(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(source.GetSelectionHits(), nullptr);
    // The class is also created by name, so renaming it would break this lookup at run time
    // without a compile error.
    std::unique_ptr<base::Object> made = base::CreateObject("CQXDataSource");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(CQXDataSource::StaticClass()));
}
