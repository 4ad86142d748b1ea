// A formula that reads another instrument's data, evaluated in the client while the quote
// service runs: the instrument comes from the client's tables and its bars from the local store,
// aligned by date to the bars the formula runs on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "formula/data_host.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "frame/quote_service.h"
#include "page_frame_fixture.h"
#include "qdata/local_files.h"
#include "quote_server/quote_server.h"

namespace {

class FormulaDataHostTest : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        FreeAllBourses();
        // The engine's tables as the page frame sets them up.
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        RegisterSystemFunctions(&functions_);
        SetSharedTables(&formulas_, &variables_, &functions_);
        const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
        ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()),
                                         answer.size(), nullptr),
                  0);
    }
    void TearDown() override {
        StopQuoteService();
        SetSharedTables(nullptr, nullptr, nullptr);
        functions_.FreeValues();
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
    // Day bars of `code` in the local store, closes as given.
    static void StoreDayBars(const CodeInfo& code, const std::vector<std::pair<uint32_t, int32_t>>& closes) {
        std::string file;
        for (const auto& [date, close] : closes) {
            StoredStockDay bar{};
            bar.date = date;
            bar.open = bar.high = bar.low = bar.close = close;
            bar.volume = 100;
            file.append(reinterpret_cast<const char*>(&bar), sizeof bar);
        }
        const std::string path = BuildDataFilePath(&code, kKindDayBars, 2, "", nullptr);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(base::AtomicReplaceFile(path, file));
    }
    // The values of `source` evaluated on bars of the given dates and closes.
    std::vector<double> Evaluate(const std::string& source,
                                 const std::vector<std::pair<uint32_t, int32_t>>& own) {
        CExpression formula(&formulas_, &variables_, &functions_);
        formula.SetName("T");
        formula.SetKind(1);
        EXPECT_EQ(formula.CompileText(source), 0) << source;
        days_.resize(own.size());
        for (size_t i = 0; i < own.size(); ++i) {
            days_[i] = StockDay{};
            days_[i].date = own[i].first;
            days_[i].open = days_[i].high = days_[i].low = days_[i].close = own[i].second;
            days_[i].volume = 1;
        }
        CQXDataSource bars(nullptr, 0);
        bars.Fill(days_.data(), int32_t(days_.size()), 1, 1, 0, 1, 2, 0, false);
        FormulaResultItem item(0);
        item.source = &bars;
        double number = 0;
        formula.EvaluateTree(&number, &item);
        std::vector<double> values;
        for (int i = 0; item.cells && i < item.count; ++i) values.push_back(item.cells[i].value());
        return values;
    }
    CMapVariabile formulas_, variables_, functions_;
    std::vector<StockDay> days_;
};

TEST_F(FormulaDataHostTest, AnotherInstrumentsCloseComesFromTheClientsStoreAlignedByDate) {
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    const StockUserInfo* gold = FindStockByCode("AU9999", 0, kFindByCode, false);
    ASSERT_NE(gold, nullptr);
    StoreDayBars(gold->codeInfo, {{20260105, 45000}, {20260107, 45200}, {20260108, 45300}});
    const double unit = GetStockPriceUnit(&gold->codeInfo);
    ASSERT_GT(unit, 0);

    const std::vector<double> values =
        Evaluate("\"AU9999$CLOSE\"+C", {{20260105, 1}, {20260106, 2}, {20260107, 3}, {20260108, 4}});
    // The day the other instrument has no bar stays empty.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_DOUBLE_EQ(values[0], 45000 / unit + 1);
    EXPECT_EQ(values[1], FormulaValueCell::kNoValue);
    EXPECT_DOUBLE_EQ(values[2], 45200 / unit + 3);
    EXPECT_DOUBLE_EQ(values[3], 45300 / unit + 4);

    // An instrument the tables do not know gives no values at all.
    for (double v : Evaluate("\"NOSUCH$CLOSE\"+C", {{20260105, 1}, {20260106, 2}}))
        EXPECT_EQ(v, FormulaValueCell::kNoValue);

    // Without the service the client's data are not reached.
    StopQuoteService();
    for (double v : Evaluate("\"AU9999$CLOSE\"+C", {{20260105, 1}}))
        EXPECT_EQ(v, FormulaValueCell::kNoValue);
}

}  // namespace
