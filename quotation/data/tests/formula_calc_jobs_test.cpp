// The batch calculation jobs over a small local store: the operators of a condition, history
// mode with the hit map, combined conditions, the start and stop protocol and the intelligent
// selection's file.
#include <algorithm>

#include "base/profile.h"
#include "calc_jobs_fixture.h"
#include "common/app_directory.h"
#include "formula/selection_hits.h"
#include "qdata/bar_search.h"

using namespace calc_test;

namespace {

using Codes = std::vector<std::string>;

TEST_F(CalcJobsTest, OperatorsAtTheLastBar) {
    struct Case {
        const char* formula;
        int kind;
        const char* line;
        int op;
        const char* v1;
        const char* v2;
        Codes expected;
    };
    const Case cases[] = {
        {"CLOSEONLY", 1, "", 0, "115", "", {"AU9999"}},
        {"CLOSEONLY", 1, "", 1, "105", "", {"AG9999"}},
        {"CLOSEONLY", 1, "", 2, "110", "", {"AUTD"}},
        {"CLOSEONLY", 1, "", 3, "105", "115", {"AUTD"}},
        {"CLOSEONLY", 1, "", 3, "115", "105", {"AUTD"}},  // descending bounds select the same
        {"CLOSEONLY", 1, "", 4, "105", "", {"AUTD"}},
        {"CLOSEONLY", 1, "", 5, "101.5", "", {"AG9999"}},
        {"MAS", 1, "M1", 0, "M2", "", {"AU9999", "AUTD"}},  // a value naming a line
        {"MAS", 1, "m1", 4, "M2", "", {"AUTD"}},             // line names are looked up in capitals
        {"MAS", 1, "M1", 0, "M9", "", {"AU9999", "AG9999", "AUTD"}},  // no line: the number 0
        {"CLOSEONLY", 1, "", 0, "abc", "", {"AU9999", "AG9999", "AUTD"}},
        {"CLOSEONLY", 1, "", 6, "105", "", {}},  // "维持" has no rule
        {"CLOSEONLY", 1, "", 7, "105", "", {}},
        {"CLOSEONLY", 1, "", 11, "105", "", {}},
        {"UP2", 2, "", 8, "", "", {"AU9999"}},
        {"CROSSSYS", 4, "", 9, "", "", {"AUTD"}},
        {"NOSUCH", 1, "", 0, "0", "", {}},
        {"MAS", 1, "NOLINE", 0, "0", "", {}},
    };
    for (const Case& c : cases) {
        auto condition = Condition(c.formula, c.kind, c.line, c.op, c.v1, c.v2);
        EXPECT_EQ(SelectSingle(condition.get()), c.expected)
            << c.formula << " " << c.line << " op " << c.op << " " << c.v1 << " " << c.v2;
    }
}

TEST_F(CalcJobsTest, SystemSignalsNameTheirLinesInTheCondition) {
    auto condition = Condition("CROSSSYS", 4, "", 9);
    SelectSingle(condition.get());
    EXPECT_EQ(condition->lineName, "ENTERLONG");
    EXPECT_EQ(condition->comparison.first, "EXITLONG");
}

TEST_F(CalcJobsTest, CrossNeedsTwoBars) {
    WriteDayBars(autd_, {Bar(0, 110)});
    auto condition = Condition("CLOSEONLY", 1, "", 4, "105");
    EXPECT_EQ(SelectSingle(condition.get()), Codes{});
    auto greater = Condition("CLOSEONLY", 1, "", 0, "105");
    // A single bar is not enough for any comparison either.
    EXPECT_EQ(SelectSingle(greater.get()), Codes{"AU9999"});
}

TEST_F(CalcJobsTest, HistoryModeKeepsTheHitsInTheDateRange) {
    auto condition = Condition("CLOSEONLY", 1, "", 0, "115");  // AU9999 closes 116..119 on the 17th to 20th
    SelectCalcParam job;
    job.flags = kJobSingle | kJobHistory | kJobKeepHits;
    job.ranges = &ranges_;
    job.single = condition.get();
    job.beginDate = 20240118;
    job.endDate = 20240131;
    Replies replies;
    Run(&job, &replies);
    EXPECT_EQ(replies.selected, Codes{"AU9999"});
    auto hits = FindSelectionHits("AU9999");
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->size(), 3u);
    // Last to first.
    EXPECT_EQ(hits->front().date, 20240120);
    EXPECT_EQ(hits->front().barIndex, 19);
    EXPECT_EQ(hits->back().date, 20240118);
    // An instrument without hits has no entry.
    EXPECT_EQ(FindSelectionHits("AG9999"), nullptr);
    EXPECT_EQ(replies.progressCount, 3);
    EXPECT_EQ(replies.codes.back(), kCalcReplyDone);
    EXPECT_EQ(replies.doneFlags, int(job.flags));
    EXPECT_NE(jobs_->GetSelectionDescription().find("1.下列条件之一成立\r\n1.1"), std::string::npos);
}

class CombinedTest : public CalcJobsTest {
  protected:
    // One member group of the combined condition.
    void AddGroup(bool all, std::vector<std::unique_ptr<SingleSelCondition>> conditions, int16_t from = 0,
                  int16_t to = 0) {
        auto group = std::make_unique<UnionSelConditionSub>();
        group->all = all ? 1 : 0;
        group->fromDay = from;
        group->toDay = to;
        group->conditions = std::move(conditions);
        combined_.groups.push_back(std::move(group));
    }
    Codes RunCombined(uint16_t extra = 0) {
        SelectCalcParam job;
        job.flags = uint16_t(kJobCombined | extra);
        job.ranges = &ranges_;
        job.combined = &combined_;
        job.endDate = 20240131;
        Replies replies;
        Run(&job, &replies);
        return replies.selected;
    }
    static std::vector<std::unique_ptr<SingleSelCondition>> Two(std::unique_ptr<SingleSelCondition> a,
                                                               std::unique_ptr<SingleSelCondition> b) {
        std::vector<std::unique_ptr<SingleSelCondition>> v;
        v.push_back(std::move(a));
        v.push_back(std::move(b));
        return v;
    }
    UnionSelCondition combined_;
};

TEST_F(CombinedTest, AllAndAnyGroups) {
    AddGroup(true, Two(Condition("CLOSEONLY", 1, "", 0, "115"), Condition("UP2", 2, "", 8)));
    EXPECT_EQ(RunCombined(), Codes{"AU9999"});
    combined_.Clear();
    // One condition without hits: an all group selects nothing.
    AddGroup(true, Two(Condition("CLOSEONLY", 1, "", 0, "115"), Condition("CLOSEONLY", 1, "", 1, "105")));
    EXPECT_EQ(RunCombined(), Codes{});
    combined_.Clear();
    AddGroup(false, Two(Condition("CLOSEONLY", 1, "", 0, "115"), Condition("CLOSEONLY", 1, "", 1, "105")));
    EXPECT_EQ(RunCombined(), (Codes{"AU9999", "AG9999"}));
}

TEST_F(CombinedTest, LaterGroupsPairWithinTheirDayWindow) {
    // AU9999: close above 118 on the 20th; above 115 on the 17th to 20th. The later group pairs
    // hits one to three days before the first group's hit: the 17th, 18th and 19th.
    std::vector<std::unique_ptr<SingleSelCondition>> first;
    first.push_back(Condition("CLOSEONLY", 1, "", 0, "118"));
    AddGroup(false, std::move(first));
    std::vector<std::unique_ptr<SingleSelCondition>> later;
    later.push_back(Condition("CLOSEONLY", 1, "", 0, "115"));
    AddGroup(false, std::move(later), 1, 3);
    // AG9999 falls: above 118 on the 1st and 2nd, above 115 on the 1st to 5th, so the 2nd pairs
    // with the 1st.
    EXPECT_EQ(RunCombined(kJobHistory), (Codes{"AU9999", "AG9999"}));
    auto hits = FindSelectionHits("AU9999");
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->size(), 3u);  // kept even without the keep-hits flag
    // A window of five to six days back finds nothing.
    combined_.groups.back()->fromDay = 5;
    combined_.groups.back()->toDay = 6;
    EXPECT_EQ(RunCombined(kJobHistory), Codes{});
}

TEST_F(CalcJobsTest, StartRefusesAndReportsAsTheProtocolSays) {
    qdata::FormulaCalcJobs jobs;
    Replies replies;
    EXPECT_EQ(jobs.Start(nullptr, replies.Sink(), &formulas_), -1);
    SelectCalcParam job;
    job.flags = kJobSingle;
    EXPECT_EQ(jobs.Start(&job, replies.Sink(), &formulas_), -1);  // no ranges
    job.ranges = &ranges_;
    EXPECT_EQ(jobs.Start(&job, replies.Sink(), &formulas_), -2);  // no instruments
    // Neither a single nor a combined condition: nothing is computed, the end is still sent.
    job.flags = 0;
    jobs.SetInstruments(instruments_);
    ASSERT_EQ(jobs.Start(&job, replies.Sink(), &formulas_), 1);
    ASSERT_TRUE(jobs.WaitIdle(5000));
    EXPECT_EQ(replies.codes, std::vector<int>{kCalcReplyDone});
    // A kind without a body ends at once, and still answers 1.
    job.flags = kJobBlockReport;
    ASSERT_EQ(jobs.Start(&job, replies.Sink(), &formulas_), 1);
    ASSERT_TRUE(jobs.WaitIdle(5000));
    EXPECT_EQ(replies.codes.size(), 2u);
    EXPECT_EQ(jobs.state(), qdata::CalcState::kIdle);
}

TEST_F(CalcJobsTest, StopEndsTheRunningJob) {
    std::vector<StockUserInfo*> many;
    for (int i = 0; i < 3000; ++i) many.insert(many.end(), instruments_.begin(), instruments_.end());
    auto condition = Condition("MAS", 1, "M1", 0, "M2");
    SelectCalcParam job;
    job.flags = kJobSingle;
    job.ranges = &ranges_;
    job.single = condition.get();
    qdata::FormulaCalcJobs jobs;
    jobs.SetInstruments(many);
    Replies replies;
    ASSERT_EQ(jobs.Start(&job, replies.Sink(), &formulas_), 1);
    EXPECT_EQ(jobs.state(), qdata::CalcState::kRunning);
    // A second start asks the first to stop; the first ends, the second runs.
    Replies second;
    const int again = jobs.Start(&job, second.Sink(), &formulas_);
    EXPECT_TRUE(again == 1 || again == -1);
    jobs.Stop();
    ASSERT_TRUE(jobs.WaitIdle(20000));
    EXPECT_EQ(jobs.state(), qdata::CalcState::kIdle);
    EXPECT_EQ(replies.codes.back(), kCalcReplyDone);
    EXPECT_LT(replies.progressCount, int(many.size()));
    if (again == 1) {
        EXPECT_EQ(second.codes.back(), kCalcReplyDone);
        EXPECT_LT(second.progressCount, int(many.size()));
    }
}

TEST_F(CalcJobsTest, ColumnsAreNumberedFromTheCounter) {
    FormulaIndicatorSortResult registry;
    CalcColumnEntry a, b;
    a.name = "收盘";
    b.name = "均线";
    std::vector<CalcColumnEntry*> columns{&a, &b};
    std::vector<ColumnsRegisteredNotice> notices;
    qdata::CalcReplySink sink = [&](int code, intptr_t l) -> intptr_t {
        if (code == kCalcReplyColumnsAdded) notices.push_back(*reinterpret_cast<const ColumnsRegisteredNotice*>(l));
        return 0;
    };
    SetColumnCounter(500);
    EXPECT_EQ(qdata::RegisterColumns(&registry, &columns, sink), 1);
    EXPECT_EQ(a.id, 500);
    EXPECT_EQ(b.id, 501);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].firstId, 500);
    EXPECT_EQ(notices[0].endId, 502);
    EXPECT_EQ(qdata::RegisterColumnsWithIds(&registry, &columns, sink), 1);
    EXPECT_EQ(notices[1].endId, 501);  // inclusive
    EXPECT_EQ(qdata::RegisterColumns(nullptr, &columns, sink), 0);

    // A formula's drawn lines register as "formula.line", a line named NONE as the formula.
    qdata::CalcContext context;
    context.Prepare();
    context.SetFormulaTable(&formulas_);
    qdata::EvalSettings settings;
    settings.context = &context;
    settings.onColumns = [&](const ColumnsRegisteredNotice& n) { notices.push_back(n); };
    auto mas = Condition("MAS", 1, "M2", 0, "1");
    CalcRetData calc(mas.get());
    FormulaIndicatorSortResult lines;
    calc.registry = &lines;
    ASSERT_NE(qdata::ResolveFormulaLine(settings, &calc, "M2", "MAS", 1, qdata::LineMode::kRegister), nullptr);
    auto close = Condition("CLOSEONLY", 1, "", 0, "1");
    CalcRetData closeCalc(close.get());
    closeCalc.registry = &lines;
    ASSERT_NE(qdata::ResolveFormulaLine(settings, &closeCalc, "", "CLOSEONLY", 1, qdata::LineMode::kRegister), nullptr);
    ASSERT_EQ(lines.Columns().size(), 3u);
    EXPECT_EQ(lines.Columns()[0].name, "MAS.M1");
    EXPECT_EQ(lines.Columns()[1].name, "MAS.M2");
    EXPECT_EQ(lines.Columns()[2].name, "CLOSEONLY");
    EXPECT_EQ(notices.back().endId - notices.back().firstId, 1);
}

TEST_F(CalcJobsTest, IntelligentSelectionWritesItsHitsPerFormula) {
    UnionSelCondition conditions;
    auto group = std::make_unique<UnionSelConditionSub>();
    group->conditions.push_back(Condition("UP2", 2, "", 8));
    conditions.groups.push_back(std::move(group));
    SelectCalcParam job;
    job.flags = kJobIntelligent | kJobHistory;
    job.intelligentConditions = &conditions;
    job.endDate = 20240120;  // the bar of the end date is not included
    const std::string file = GetAppSubDirectory(kSubDirSetting) + "IntelligentSelect.ini";
    Replies replies;
    Run(&job, &replies);
    EXPECT_EQ(replies.doneFlags, int(job.flags));
    // The first write made the file; the keys after it are written.
    EXPECT_EQ(base::ReadProfileText("UP2", "AU9999", "none", file), "");
    EXPECT_EQ(base::ReadProfileText("UP2", "AG9999", "none", file), "none");
    // The next run deletes the section first.
    WriteDayBars(au_, falling_);
    Run(&job, &replies);
    EXPECT_EQ(base::ReadProfileText("UP2", "AU9999", "none", file), "none");
}

TEST(BarSearch, ByDate) {
    std::vector<StockDay> bars(3);
    bars[0].date = 20240102;
    bars[1].date = 20240104;
    bars[2].date = 20240108;
    using qdata::BarSearchMode;
    struct Case {
        uint32_t date;
        int onOrAfter, earlier, later;
    };
    const Case cases[] = {
        {20240104, 1, 1, 1}, {20240105, 2, 1, 2}, {20240101, 0, 0, 1}, {20240109, 3, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qdata::FindBarOnOrAfter(c.date, bars.data(), 3), c.onOrAfter) << c.date;
        EXPECT_EQ(qdata::FindBarByDate(c.date, bars.data(), 3, BarSearchMode::kEarlier), c.earlier) << c.date;
        EXPECT_EQ(qdata::FindBarByDate(c.date, bars.data(), 3, BarSearchMode::kLater), c.later) << c.date;
    }
    EXPECT_EQ(qdata::FindBarOnOrAfter(1, bars.data(), 0), -1);
    EXPECT_EQ(qdata::FindBarByDate(20240101, bars.data(), 1, BarSearchMode::kEarlier), -1);
    EXPECT_EQ(qdata::FindBarByDate(20240101, bars.data(), 1, BarSearchMode::kLater), 0);
}

}  // namespace
