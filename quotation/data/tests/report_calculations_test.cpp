// The report jobs over the small local store: block statistics per block, indicator columns
// and formula lines over a date range, and the exchange calculation's rows.
#include <cstring>
#include <functional>
#include <map>

#include "calc_jobs_fixture.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/node.h"
#include "qdata/report_calculations.h"

using namespace calc_test;

namespace {

// What one progress message or row carried, copied while the job's records were alive.
struct ReportRow {
    int index = -1;
    std::string instrument;
    std::map<std::string, double> numbers;  // by column name
    std::map<std::string, std::string> texts;
    std::vector<double> values;  // exchange rows
};

struct ReportReplies {
    std::mutex mutex;
    std::vector<ReportRow> rows;
    int done = -1;
    // Asks the job to stop once the first row has come (from the job's own thread).
    std::function<void()> stopAfterFirstRow;

    qdata::CalcReplySink Sink() {
        return [this](int code, intptr_t lParam) -> intptr_t {
            std::lock_guard<std::mutex> guard(mutex);
            if (code == kCalcReplyDone) done = int(lParam);
            if ((code == kCalcReplyProgress || code == kCalcReplyExchangeRow) && stopAfterFirstRow && rows.empty())
                stopAfterFirstRow();
            if (code == kCalcReplyExchangeRow) {
                const auto* r = reinterpret_cast<const ExchangeCalcRecord*>(lParam);
                ReportRow row;
                row.index = r->index;
                row.values = r->values;
                rows.push_back(row);
            }
            if (code != kCalcReplyProgress) return 0;
            const auto* p = reinterpret_cast<const FormulaCalcProgress*>(lParam);
            ReportRow row;
            row.index = p->index;
            if (p->result && p->result->instrument) row.instrument = p->result->instrument->codeInfo.GetCode();
            if (p->result && p->result->results)
                for (const auto& registry : *p->result->results)
                    for (const auto& column : registry->Columns()) {
                        if (const TavDrawData* n = registry->FindNumber(column.id); n && n->HasValue())
                            row.numbers[column.name] = n->value();
                        if (const std::string* t = registry->FindText(column.id); t && !t->empty())
                            row.texts[column.name] = *t;
                    }
            rows.push_back(row);
            return 0;
        };
    }
};

// Column callbacks standing in for the report built-ins.
TavDrawData MemberIndexOne(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t* status) {
    *status = 0;
    return TavDrawData(1.0);
}
// The first argument's number (the ranking puts the range's bar count there).
TavDrawData FirstArgument(CExpression*, FormulaNodeList* arguments, FormulaResultItem*, int32_t* status) {
    *status = -1;
    return TavDrawData(arguments->GetAt(0)->GetNumber());
}
TavDrawData CloseAtItem(CExpression* formula, FormulaNodeList*, FormulaResultItem* item, int32_t* status) {
    *status = -1;
    const TavDrawData* close = formula->GetSubstituteSource()->GetSeries(CQXDataSource::kSeriesClose);
    return close ? close[item->index] : TavDrawData(kFormulaNoValue);
}
TavDrawData DateAtItem(CExpression* formula, FormulaNodeList*, FormulaResultItem* item, int32_t* status) {
    *status = qdata::kStatusIntervalDate;
    return formula->GetSubstituteSource()->GetSeries(CQXDataSource::kSeriesDate)[item->index];
}

class ReportJobsTest : public CalcJobsTest {
  protected:
    void StopAfterFirstRow(ReportReplies* replies) {
        replies->stopAfterFirstRow = [this] { jobs_->Stop(); };
    }
    void RunReport(SelectCalcParam* job, ReportReplies* replies) {
        jobs_ = std::make_unique<qdata::FormulaCalcJobs>();
        qdata::InstallReportJobs(jobs_.get());
        jobs_->SetInstruments(instruments_);
        ASSERT_EQ(jobs_->Start(job, replies->Sink(), &formulas_), 1);
        ASSERT_TRUE(jobs_->WaitIdle(20000));
    }
    CalcReportColumn* Column(const std::string& name, BuiltinCallback callback, bool withArgument = false) {
        auto column = std::make_unique<CalcReportColumn>();
        column->name = name;
        column->id = 20000 + int(columns_.size());
        column->callback = callback;
        if (withArgument) {
            auto node = std::make_unique<nodElement>();
            node->kind = kNodeNumber;
            node->SetNumber(-7);
            auto list = std::make_unique<FormulaNodeList>();
            list->Add(node.get());
            column->arguments = list.get();
            nodes_.push_back(std::move(node));
            lists_.push_back(std::move(list));
        }
        columns_.push_back(std::move(column));
        entries_.push_back(columns_.back().get());
        return columns_.back().get();
    }

    std::vector<std::unique_ptr<CalcReportColumn>> columns_;
    std::vector<std::unique_ptr<nodElement>> nodes_;
    std::vector<std::unique_ptr<FormulaNodeList>> lists_;
    std::vector<CalcColumnEntry*> entries_;
    CalcColumnSet set_;
};

TEST_F(ReportJobsTest, BlockReportFillsEachBlockFromItsMembersQuotes) {
    Column("数目", &CSystemFun::Fun_BK_NUM);
    Column("领涨", &MemberIndexOne);
    set_.columns = &entries_;
    // Quote records carry the instrument key first.
    alignas(8) unsigned char auQuote[256] = {}, agQuote[256] = {};
    std::memcpy(auQuote, &au_, sizeof au_);
    std::memcpy(agQuote, &ag_, sizeof ag_);
    CalcQuoteMap quotes{{au_.GetCode(), reinterpret_cast<CommRealTimeDataEmpty*>(auQuote)},
                        {ag_.GetCode(), reinterpret_cast<CommRealTimeDataEmpty*>(agQuote)}};
    CalcReportBlock metals{"贵金属", {instruments_[0], nullptr, instruments_[1]}, instruments_[2]};
    CalcReportBlock unquoted{"无行情", {instruments_[2]}, nullptr};
    CalcReportBlock empty{"空", {}, nullptr};
    std::vector<CalcReportBlock*> blocks{&metals, nullptr, &empty, &unquoted};
    SelectCalcParam job;
    job.flags = kJobBlockReport;
    job.columns = &set_;
    job.blocks = &blocks;
    job.quotes = &quotes;
    ReportReplies replies;
    RunReport(&job, &replies);
    EXPECT_EQ(replies.done, kJobBlockReport);
    ASSERT_EQ(replies.rows.size(), 2u);
    const ReportRow& first = replies.rows[0];
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.instrument, "AUTD");  // the block's index instrument
    EXPECT_EQ(first.numbers.at("数目"), 2);  // the null member is skipped
    EXPECT_EQ(first.texts.at("领涨"), instruments_[1]->GetName());
    // Members without quotes leave the block empty; it is still reported, without values.
    EXPECT_EQ(replies.rows[1].index, 3);
    EXPECT_TRUE(replies.rows[1].numbers.empty());
    EXPECT_TRUE(replies.rows[1].texts.empty());

    // A stop ends the block list; the end is still reported.
    ReportReplies stopped;
    StopAfterFirstRow(&stopped);
    RunReport(&job, &stopped);
    EXPECT_EQ(stopped.rows.size(), 1u);
    EXPECT_EQ(stopped.done, kJobBlockReport);
}

TEST_F(ReportJobsTest, BlockReportWithoutColumnsOnlyEnds) {
    std::vector<CalcReportBlock*> blocks;
    CalcQuoteMap quotes;
    SelectCalcParam job;
    job.flags = kJobBlockReport;
    job.blocks = &blocks;
    job.quotes = &quotes;
    ReportReplies replies;
    RunReport(&job, &replies);
    EXPECT_EQ(replies.done, kJobBlockReport);
    EXPECT_TRUE(replies.rows.empty());
}

TEST_F(ReportJobsTest, RankingEvaluatesColumnsOverTheDateRange) {
    // AU9999 closes 100 + i on 20240101 + i; the 6th is not traded.
    std::vector<StoredStockDay> bars;
    for (int i = 0; i < kBars; ++i)
        if (i != 5) bars.push_back(Bar(i, 100 + i));
    WriteDayBars(au_, bars);
    instruments_.resize(1);
    Column("周期", &FirstArgument, true);
    Column("收盘", &CloseAtItem);
    Column("日期", &DateAtItem);
    set_.columns = &entries_;
    struct Case {
        int32_t begin, end;
        uint16_t flags;
        bool reported;
        double count, close;
        const char* date;
    };
    const Case cases[] = {
        {20240103, 20240110, 0, true, 7, 109, "20240110"},  // bars 2..8 (the 6th is missing)
        {20240106, 20240110, 0, true, 4, 109, "20240110"},  // a start on a non-trading day takes the next bar
        {20240102, 20240110, 0, true, 9, 109, "20240110"},  // a start index of 1 counts from the first bar
        {20240101, 20240131, 0, false, 0, 0, ""},           // an end after the last bar skips the instrument
        {20240103, 20240131, kJobFirstBarOnOrAfter, true, 17, 119, "20240120"},
        {0, 20240106, 0, true, -7, 104, "20240105"},  // no start date: the argument stays
    };
    for (const Case& c : cases) {
        SelectCalcParam job;
        job.flags = uint16_t(kJobIndicatorRanking | c.flags);
        job.columns = &set_;
        job.beginDate = c.begin;
        job.endDate = c.end;
        ReportReplies replies;
        RunReport(&job, &replies);
        EXPECT_EQ(replies.done, job.flags);
        ASSERT_EQ(replies.rows.size(), c.reported ? 1u : 0u) << c.begin << "-" << c.end;
        if (!c.reported) continue;
        const ReportRow& row = replies.rows[0];
        EXPECT_EQ(row.instrument, "AU9999");
        EXPECT_EQ(row.numbers.at("周期"), c.count) << c.begin << "-" << c.end;
        EXPECT_DOUBLE_EQ(row.numbers.at("收盘"), c.close) << c.begin << "-" << c.end;
        EXPECT_EQ(row.texts.at("日期"), c.date);
        nodes_[0]->SetNumber(-7);
    }
}

TEST_F(ReportJobsTest, RankingConditionsGiveTheirFormulasLastLineValues) {
    Column("收盘", &CloseAtItem);
    set_.columns = &entries_;
    auto condition = Condition("MAS", 1, "M1", 0, "0");
    std::vector<SingleSelCondition*> conditions{condition.get()};
    set_.conditions = &conditions;
    SelectCalcParam job;
    job.flags = kJobIndicatorRanking;
    job.columns = &set_;
    job.beginDate = 20240101;
    job.endDate = 20240110;
    ReportReplies replies;
    RunReport(&job, &replies);
    ASSERT_EQ(replies.rows.size(), 3u);
    // AU9999 at the 10th (bar 9): M1 = (108 + 109) / 2, M2 = (106 + ... + 109) / 4.
    EXPECT_DOUBLE_EQ(replies.rows[0].numbers.at("MAS.M1"), 108.5);
    EXPECT_DOUBLE_EQ(replies.rows[0].numbers.at("MAS.M2"), 107.5);
    EXPECT_DOUBLE_EQ(replies.rows[0].numbers.at("收盘"), 109);
    // AG9999 falls from 120: 112 and 111 on the 9th and 10th.
    EXPECT_DOUBLE_EQ(replies.rows[1].numbers.at("MAS.M1"), 111.5);
}

// The conditions read the bars of their own period (day here): a calculation object without a
// period would read no bars and give 0.
TEST_F(ReportJobsTest, ExchangeRowsHoldEachConditionsLastValue) {
    UnionSelCondition combined;
    auto group = std::make_unique<UnionSelConditionSub>();
    group->all = 1;
    group->conditions.push_back(Condition("CLOSEONLY", 1, "", 0, "0"));
    group->conditions.push_back(Condition("MAS", 1, "M1", 0, "0"));
    combined.groups.push_back(std::move(group));
    SelectCalcParam job;
    job.flags = kJobExchange;
    job.combined = &combined;
    job.endDate = 20240131;
    ReportReplies replies;
    RunReport(&job, &replies);
    EXPECT_EQ(replies.done, -1);  // the end is the last row, not message 5
    ASSERT_EQ(replies.rows.size(), 4u);
    const double expected[3][2] = {{119, 118.5}, {101, 101.5}, {110, 102.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(replies.rows[i].index, i);
        ASSERT_EQ(replies.rows[i].values.size(), 3u);  // two conditions, then the share count
        EXPECT_DOUBLE_EQ(replies.rows[i].values[0], expected[i][0]);
        EXPECT_DOUBLE_EQ(replies.rows[i].values[1], expected[i][1]);
    }
    EXPECT_EQ(replies.rows[3].index, 3 + 2);

    // A stopped run has no end row.
    ReportReplies stopped;
    StopAfterFirstRow(&stopped);
    RunReport(&job, &stopped);
    ASSERT_EQ(stopped.rows.size(), 1u);
    EXPECT_EQ(stopped.rows[0].index, 0);
}

}  // namespace
