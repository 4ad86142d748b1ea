// A local store with day bars for the gold instruments, a formula table with a few formulas and
// a batch job unit whose replies are recorded: what the selection dialogs' runs go through.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/formula_shared_objects.h"
#include "common/stock_manager.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "qdata/formula_calc_jobs.h"
#include "qx_disk_fixture.h"

namespace calc_test {

// Replies of a job as the reply window saw them.
struct Replies {
    // Guards the fields below while replies come in; the sink locks it for each reply.
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<std::string> selected;  // codes of the instruments reported as selected
    // Stays -1 until the done reply arrives, so a job that never reported its end can be told from
    // one that ended with flags 0.
    int doneFlags = -1;
    int progressCount = 0;

    // The sink keeps a pointer to this object, so the object must outlive the job; Run() waits for
    // the job's end for that reason.
    qdata::CalcReplySink Sink() {
        return [this](int code, intptr_t lParam) -> intptr_t {
            std::lock_guard<std::mutex> guard(mutex);
            codes.push_back(code);
            // The code decides what lParam is: a pointer to a progress record here, the plain flag
            // value for the done reply.
            if (code == kCalcReplyProgress) {
                ++progressCount;
                const auto* p = reinterpret_cast<const FormulaCalcProgress*>(lParam);
                // Progress without a result means no instrument was selected. The code is copied
                // out during the call, so nothing of the progress record is kept.
                if (p->result) selected.push_back(p->result->instrument->codeInfo.GetCode());
            } else if (code == kCalcReplyDone) {
                doneFlags = int(lParam);
            }
            return 0;
        };
    }
};

class CalcJobsTest : public qx_disk_test::QxDiskTest {
  protected:
    void SetUp() override {
        QxDiskTest::SetUp();
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        // The shared tables are process-wide. The current ones are remembered before the fixture's
        // own take their place, so that TearDown can put them back.
        savedFormulas_ = GetFormulaTable();
        savedHosts_ = GetHostVariableTable();
        savedFunctions_ = GetFunctionTable();
        SetSharedTables(&formulas_, &hosts_, &functions_);
        RegisterSystemFunctions(&functions_);
        AddFormula("MAS", kFormulaTech, "M1:MA(C,2);M2:MA(C,4);");
        AddFormula("CLOSEONLY", kFormulaTech, "C;");
        AddFormula("UP2", kFormulaExplorer, "C>REF(C,1) AND REF(C,1)>REF(C,2);");
        // On AUTD the closes end 100, 100, 95, 110. The three-bar average is 98.33 at the dip,
        // above the close, and 101.67 on the last bar, below it, so ENTERLONG fires on the last
        // bar.
        AddFormula("CROSSSYS", kFormulaSystem, "ENTERLONG:CROSS(C,MA(C,3));EXITLONG:CROSS(MA(C,3),C);");
        // AU9999 rises 100..119, AG9999 falls 120..101, AUTD lies flat at 100, dips to 95 and jumps
        // to 110 on its last bar.
        for (int i = 0; i < kBars; ++i) {
            rising_.push_back(Bar(i, 100 + i));
            falling_.push_back(Bar(i, 120 - i));
            // With 20 bars, index 19 gives 110, index 18 gives 95 and the others 100.
            jump_.push_back(Bar(i, i + 1 == kBars ? 110 : i + 2 == kBars ? 95 : 100));
        }
        WriteDayBars(au_, rising_);
        WriteDayBars(ag_, falling_);
        WriteDayBars(autd_, jump_);
        // The instruments are looked up after their bars are on disk. They are held as plain
        // pointers, and the fixture frees none of them.
        for (const CodeInfo* code : {&au_, &ag_, &autd_}) {
            StockUserInfo* s = FindStock(code, false);
            ASSERT_NE(s, nullptr);
            instruments_.push_back(s);
        }
        // The one range covers market 0x6101, to which all three codes belong.
        ranges_.push_back({"现货", 0x6101});
    }
    // The job unit goes first, while the tables its jobs calculate on still exist. The former
    // shared tables are back in place before the fixture's values are freed, and the base class
    // clears its store last.
    void TearDown() override {
        jobs_.reset();
        SetSharedTables(savedFormulas_, savedHosts_, savedFunctions_);
        formulas_.FreeValues();
        hosts_.FreeValues();
        functions_.FreeValues();
        QxDiskTest::TearDown();
    }

    static constexpr int kBars = 20;
    // Prices are stored in thousandths: a close of 100 becomes 100000, with high 100500 and low
    // 99500. The date is a plain sum, valid while i stays within January, which 20 bars do.
    static StoredStockDay Bar(int i, int close) {
        StoredStockDay b{};
        b.date = uint32_t(20240101 + i);
        b.open = b.high = b.low = b.close = close * 1000;
        b.high += 500;
        b.low -= 500;
        b.volume = 100;
        b.amount = 1000;
        return b;
    }
    // The file is the bare array of records without a head. A failed check in here ends this
    // helper, not the calling test.
    void WriteDayBars(const CodeInfo& code, const std::vector<StoredStockDay>& bars) {
        const std::string path = BuildDataFilePath(&code, kKindDayBars, 0, "", nullptr);
        ASSERT_FALSE(path.empty());
        WriteAll(path, std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(StoredStockDay)));
    }
    // Stores the source with its end marks under a key of name and kind, so one name may exist
    // once per kind. The formula is not compiled here.
    void AddFormula(const std::string& name, int kind, const std::string& source) {
        auto* formula = new CExpression(&formulas_, &hosts_, &functions_);
        formula->SetName(name);
        formula->SetKind(uint8_t(kind));
        formula->SetSource(source);
        formula->AppendSourceEndMarks();
        auto* value = new CExpValue(formula);
        value->AddFlag(kValueFormula);
        formulas_.SetAt(MakeFormulaKey(name, kind), value);
    }
    // A job takes the condition as a plain pointer, so the caller must keep the returned owner
    // alive until the run is over.
    static std::unique_ptr<SingleSelCondition> Condition(const std::string& formula, int kind, const std::string& line,
                                                         int op, const std::string& v1 = {},
                                                         const std::string& v2 = {}) {
        auto c = std::make_unique<SingleSelCondition>();
        c->formulaName = formula;
        c->kind = kind;
        c->period = kSelPeriodDay;
        c->lineName = line;
        c->comparison.op = uint8_t(op);
        c->comparison.first = v1;
        c->comparison.second = v2;
        return c;
    }
    // Runs the job to its end; the replies.
    void Run(SelectCalcParam* job, Replies* replies, int expectedStart = 1) {
        // Made on the first run and kept, so several runs in one test go through the same job
        // unit.
        if (!jobs_) jobs_ = std::make_unique<qdata::FormulaCalcJobs>();
        jobs_->SetInstruments(instruments_);
        ASSERT_EQ(jobs_->Start(job, replies->Sink(), &formulas_), expectedStart);
        // The job and the replies usually live on the caller's stack; returning before the unit is
        // idle would leave it with dangling pointers.
        ASSERT_TRUE(jobs_->WaitIdle(20000));
    }
    // Runs one condition over the three instruments and returns the selected codes in the order
    // they were reported.
    std::vector<std::string> SelectSingle(SingleSelCondition* c, uint16_t extraFlags = 0) {
        SelectCalcParam job;
        job.flags = uint16_t(kJobSingle | extraFlags);
        job.ranges = &ranges_;
        job.single = c;
        // Later than the last stored bar, 20240120, so the whole series takes part.
        job.endDate = 20240131;
        Replies replies;
        Run(&job, &replies);
        return replies.selected;
    }

    CMapVariabile formulas_, hosts_, functions_;
    CMapVariabile* savedFormulas_ = nullptr;
    CMapVariabile* savedHosts_ = nullptr;
    CMapVariabile* savedFunctions_ = nullptr;
    CodeInfo au_{0x6101, "AU9999"}, ag_{0x6101, "AG9999"}, autd_{0x6101, "AUTD"};
    std::vector<StoredStockDay> rising_, falling_, jump_;
    std::vector<StockUserInfo*> instruments_;
    StockAreaList ranges_;
    std::unique_ptr<qdata::FormulaCalcJobs> jobs_;
};

}  // namespace calc_test
