// Quote, finance and index data built-ins over a host double that answers the data requests.
#include <cstring>

#include "base/file.h"
#include "builtins_test_support.h"
#include "common/app_directory.h"
#include "data_host_double.h"
#include "formula/node.h"
#include "formula/sorted_records.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

// Fills a host double with one instrument's quote and finance record and checks that formulas read
// the right fields back. The built-ins find the host through SetFormulaDataHost and the instrument
// through the data source, so a test first calls UseStock and then evaluates. Index bars are added
// to the host by the test that needs them, while statements come from a file written to the
// financial data folder. The host is registered by address, so records added after SetUp are seen
// as well.
class DataTest : public BuiltinsTest {
  protected:
    void SetUp() override {
        BuiltinsTest::SetUp();
        SetFormulaDataHost(&host_);
        host_.AddStock(0x1101, "600000", 1000);
        StockQuoteRecord quote;
        quote.quote.lotSize = 1;
        for (int i = 0; i < 5; ++i) {
            // Prices are stored in thousandths and move by 10 per level: asks[2] is 12030, which
            // ASKPRICE(3) returns as 12.03. All five levels are filled, so the missing value of
            // ASKPRICE(4) comes from the built-in's own limit and not from an empty level.
            quote.quote.bids[i] = {12000 - 10 * i, static_cast<uint32_t>(100 + i)};
            quote.quote.asks[i] = {12010 + 10 * i, static_cast<uint32_t>(200 + i)};
        }
        quote.quote.outerVolume = 777;
        quote.quote.innerVolume = 555;
        host_.quotes["600000"] = quote;
        HisFinanceData finance{};
        finance.flag = 1;
        // Each field gets its own value, so a wrong index shows up: FINANCE(n) reads values[n -
        // 1], and FINANCE(37) gives 36.5.
        for (int i = 0; i < 37; ++i) finance.values[i] = static_cast<float>(i) + 0.5f;
        // FINANCE(0) is expected to return this float. The length is given explicitly because the
        // literal starts with zero bytes, where a string copy would stop.
        std::memcpy(finance.carried, "\0\0\0\0\0\0\x80\x3f", 8);  // 1.0f at byte 8
        host_.finance["600000"] = finance;
    }
    void TearDown() override {
        // The global host pointer must be cleared before host_ is destroyed with the fixture.
        SetFormulaDataHost(nullptr);
        BuiltinsTest::TearDown();
    }
    // The instrument decides which host records are found: the default 600000 is the one SetUp
    // fills, while 600001 has neither a quote nor a finance record.
    void UseStock(const Columns& bars, uint16_t market = 0x1101, const char* code = "600000") {
        Use(bars);
        SetInstrument(source(), market, code);
    }

    DataHostDouble host_;
};

TEST_F(DataTest, QuoteFields) {
    UseStock({{"C", {1, 2}}});
    struct Case {
        const char* formula;
        double expected;
    };
    const Case cases[] = {
        {"ASKPRICE(1)", 12.01},
        {"ASKPRICE(3)", 12.03},
        {"ASKPRICE(1.9)", 12.01},
        {"ASKPRICE(4)", NV},
        {"BIDPRICE(2)", 11.99},
        {"BIDVOL(0)", NV},
        {"BIDVOL(3)", 102},
        {"ASKVOL(2)", 201},
        {"BUYVOL", 777},
        {"SELLVOL", 555},
        {"DYNAINFO(28)", 12.0},
        {"FINANCE(1)", 0.5},
        {"FINANCE(37)", 36.5},
        {"FINANCE(0)", 1.0},
        {"FINANCE(38)", kInvalidNumber},
        {"FINANCE(-2)", kInvalidNumber},
        // The tradable share count is column 11157 (value 6) in hundreds.
        {"CAPITAL", 650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_NEAR(Eval(c.formula).number, c.expected, 1e-6);
    }
    // An instrument the host has no quote for.
    UseStock({{"C", {1}}}, 0x1101, "600001");
    EXPECT_EQ(Eval("ASKPRICE(1)").number, kInvalidNumber);
    EXPECT_EQ(Eval("FINANCE(1)").number, kInvalidNumber);
    EXPECT_EQ(Eval("PROFFIN(1,2)").number, NV);
}

TEST_F(DataTest, IndexSeriesAlignedByDate) {
    host_.AddStock(0x1100, "1A0001");
    host_.AddStock(0x1200, "2A01");
    // There is no index bar for 20240103, so that bar of the source stays without value instead of
    // repeating the 10 of the day before. The closes 10, 30 and 70 also tell which index was read.
    host_.bars["1A0001"] = {MakeBar(20240102, 1, 2, 0, 10), MakeBar(20240104, 3, 4, 2, 30)};
    host_.bars["2A01"] = {MakeBar(20240102, 1, 2, 0, 70)};
    UseStock({{"D", {20240102, 20240103, 20240104}}, {"C", {5, 6, 7}}}, 0x1101, "600000");
    EXPECT_CELLS(Eval("INDEXC"), ({10, NV, 30}));
    EXPECT_CELLS(Eval("INDEXO"), ({1, NV, 3}));
    EXPECT_EQ(Eval("INDEXC", 2).number, 30);
    // Index 3 is one past the last of the three bars.
    EXPECT_EQ(Eval("INDEXC", 3).number, NV);
    // An instrument of the other exchange reads its own index.
    UseStock({{"D", {20240102, 20240103}}}, 0x1201, "000001");
    EXPECT_CELLS(Eval("INDEXC"), ({70, NV}));
    // No host bars: no value.
    host_.bars.clear();
    EXPECT_EQ(Eval("INDEXH").number, NV);
}

// A statement record of the finance statement store: code, date and field values.
std::string Statement(const char* code, uint32_t date, float value0) {
    // The record is zero-filled to its full fixed size, so records can be joined without a
    // separator to form the store file, and a code shorter than six characters stays padded with
    // zeros.
    std::string record(kStatementSize, '\0');
    std::memcpy(record.data(), code, std::min<size_t>(std::strlen(code), 6));
    std::memcpy(record.data() + kStatementDateOffset, &date, sizeof date);
    for (int n = 0; n < kStatementValueCount; ++n) {
        const float v = value0 + static_cast<float>(n);
        std::memcpy(record.data() + kStatementValueOffset + 4 * n, &v, sizeof v);
    }
    return record;
}

TEST_F(DataTest, StatementSeries) {
    TempProgramFolder folder;
    ASSERT_TRUE(base::AtomicReplaceFile(
        GetAppSubDirectory(kSubDirFinancialData) + "600000.dat",
        Statement("600000", 20230331, 100) + Statement("600000", 20230630, 200) +
            Statement("600000", 20230930, 300)));
    // The source's own instrument differs from the one in the file, so matching cells show that
    // the code came from the formula or the context.
    UseStock({{"C", {1, 2}}}, 0x1101, "600001");
    // What the data source gives for the same field, dates and instrument.
    auto direct = [&](int32_t first, int32_t last, const char* code) {
        FormulaResultItem result;
        TavDrawData out;
        source()->GetStatementSeries(&out, "0", first, last, nullptr, 0, code, &result, nullptr);
        std::vector<double> cells;
        for (int i = 0; i < result.count; ++i) cells.push_back(result.cells[i].value());
        return cells;
    };
    auto cellsOf = [](const FormulaResultItem& item) {
        std::vector<double> cells;
        for (int i = 0; i < item.count; ++i) cells.push_back(item.cells[i].value());
        return cells;
    };
    // The code text of the sixth argument and the dates of the second and third.
    const std::vector<double> all = direct(0, 0, "600000");
    // Guards the comparisons below: two empty series would also compare equal.
    ASSERT_EQ(all.size(), 3u);
    FormulaResultItem item;
    item.source = source();
    EXPECT_EQ(EvalInto("PROFFINON('0',0,0,0,0,'600000')", &item), kFormulaSeriesWritten);
    EXPECT_EQ(cellsOf(item), all);
    FormulaResultItem range;
    range.source = source();
    EvalInto("PROFFINON('0',20230601,20231231,0,0,'600000')", &range);
    EXPECT_EQ(cellsOf(range), direct(20230601, 20231231, "600000"));
    // A batch job's context record gives the dates and the instrument instead.
    FormulaCalcContext context;
    // Only the code is set and the dates keep their defaults. The formula below names 600009 and a
    // date range, yet must give all three statements of 600000, which shows that the context
    // overrides both.
    context.code = CodeInfo(0x1101, "600000");
    FormulaResultItem job;
    job.source = source();
    job.context = &context;
    EXPECT_EQ(EvalInto("PROFFINON('0',20230601,20231231,0,0,'600009')", &job),
              kFormulaSeriesWritten);
    EXPECT_EQ(cellsOf(job), all);
}

TEST_F(DataTest, StatementBuiltinsNeedTheirArguments) {
    // The host has a quote and a finance record for this instrument, so for ASKPRICE and FINANCE
    // the empty argument list, not absent data, explains the missing value.
    UseStock({{"C", {1}}});
    FormulaNodeList empty;
    FormulaResultItem item;
    item.source = source();
    for (auto callback :
         {&CSystemFun::Fun_ASKPRICE, &CSystemFun::Fun_DYNAINFO, &CSystemFun::Fun_FINANCE,
          &CSystemFun::Fun_PROFFINON, &CSystemFun::Fun_BLOCKCALC, &CSystemFun::Fun_PROFFIN}) {
        int32_t status = -1;
        EXPECT_EQ(callback(nullptr, &empty, &item, &status).value(), NV);
        EXPECT_EQ(status, 0);
    }
    // BLOCKCALC without a list name and without a context record.
    EXPECT_EQ(Eval("BLOCKCALC('x','',1,2)").number, NV);
}

}  // namespace
