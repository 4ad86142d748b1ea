// The alarm monitor's own calculation context over the batch calculation's condition
// evaluation.
#include "qdata/alarm_evaluation.h"

#include <cstdlib>
#include <shared_mutex>

#include "base/text.h"
#include "common/stock_user_info.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/select_condition.h"
#include "qdata/condition_eval.h"
#include "qdata/formula_calc_jobs.h"

namespace qdata {

namespace {

// Evaluate reads a finance value equal to this as absent: the condition is not evaluated and the
// result stays 0.
constexpr double kNoFinanceValue = -2147483648.0;

}  // namespace

AlarmCalcContext::AlarmCalcContext() = default;
AlarmCalcContext::~AlarmCalcContext() = default;

// calcs_ is keyed by the address of the condition, so call this before conditions are freed or
// replaced. A new condition at an old address would otherwise get the calculation object of the
// old one.
void AlarmCalcContext::Forget() {
    calcs_.clear();
    readers_.clear();
    context_.ResetFormulas();
}

// The object is made on first use and its period is set only then. A period outside 1 to
// kSelPeriodCount falls back to the day period.
CalcRetData* AlarmCalcContext::CalcOf(const SingleSelCondition& condition) {
    std::unique_ptr<CalcRetData>& calc = calcs_[&condition];
    if (!calc) {
        calc = std::make_unique<CalcRetData>(const_cast<SingleSelCondition*>(&condition));
        calc->SetPeriod(condition.period >= 1 && condition.period <= kSelPeriodCount ? condition.period
                                                                                      : kSelPeriodDay);
    }
    return calc.get();
}

// The readers are kept per period and carry no condition, so reading bars leaves the objects in
// calcs_ alone.
void AlarmCalcContext::ReadBars(const StockUserInfo& stock, int period, std::vector<StockDay>* bars) {
    context_.Prepare();
    std::unique_ptr<CalcRetData>& reader = readers_[period];
    if (!reader) {
        reader = std::make_unique<CalcRetData>();
        reader->SetPeriod(period);
    }
    *bars = ReadConditionBars(&context_, reader.get(), stock.codeInfo, 0);
}

int AlarmCalcContext::Evaluate(const SingleSelCondition& condition, const StockUserInfo& stock, const StockDay* bars,
                               int count, std::vector<AlarmCalcHit>* hits) {
    context_.Prepare();
    CalcRetData* calc = CalcOf(condition);
    // The object is reused from one stock to the next, so hits of an earlier call must go first.
    calc->hits.clear();
    EvalSettings settings;
    settings.context = &context_;
    // Held in shared mode until the return, so the formula table can't be changed by a holder of
    // the exclusive lock during the evaluation.
    std::shared_lock lock(GetFormulaTableLock());
    int result = 0;
    if (condition.kind == SingleSelCondition::kKindDataItem) {
        CQXDataSource* source = context_.source();
        source->FetchFinanceRecord(stock.codeInfo);
        // For a data item lineName holds the number of the finance value, and the value is
        // compared as text with three decimals: 12.34567 becomes "12.346".
        const double value = source->GetFinanceValue(std::atoi(condition.lineName.c_str()));
        if (value != kNoFinanceValue) result = EvaluateCondition(settings, calc, base::Format("%.3f", value));
    } else {
        if (bars == nullptr || count <= 0) return 0;
        FillConditionSource(&context_, calc, stock, std::vector<StockDay>(bars, bars + count));
        result = EvaluateCondition(settings, calc, 0, count);
    }
    calc->lastResult = result;
    if (hits != nullptr)
        for (const SuccResult& hit : calc->hits) hits->push_back(AlarmCalcHit{hit.date, hit.barIndex});
    calc->hits.clear();
    return result;
}

}  // namespace qdata
