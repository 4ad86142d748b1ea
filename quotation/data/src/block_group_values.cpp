// The indicator values of a block group's instruments for the block statistics.
#include "qdata/block_group_values.h"

#include <memory>
#include <shared_mutex>

#include "common/stock_user_info.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "qdata/calc_context.h"
#include "qdata/calc_records.h"
#include "qdata/condition_eval.h"
#include "qdata/formula_calc_jobs.h"

namespace qdata {

namespace {

constexpr int kIndicatorKind = 1;

}  // namespace

// Both result lists have one entry per instrument, at the same index. An instrument that is null,
// has no bars or comes after a cancel keeps weight 0 and an empty row, while a formula without a
// value on the last bar leaves 0.0 in a full row.
BlockGroupValues ComputeBlockGroupValues(const std::vector<StockUserInfo*>& instruments,
                                         const std::vector<std::string>& formulas, CMapVariabile* formulaTable,
                                         const std::atomic<bool>& cancel) {
    BlockGroupValues out;
    out.weights.assign(instruments.size(), 0.0);
    out.values.assign(instruments.size(), {});
    CalcContext context;
    context.SetFormulaTable(formulaTable);
    context.Prepare();
    // One calculation object per formula: its last line over the day bars.
    std::vector<std::unique_ptr<SingleSelCondition>> conditions;
    // Each calculation object points to its condition. Declared after conditions, this vector is
    // destroyed first, so the pointers stay valid.
    std::vector<std::unique_ptr<CalcRetData>> calcs;
    for (const std::string& name : formulas) {
        auto condition = std::make_unique<SingleSelCondition>();
        condition->formulaName = name;
        condition->kind = kIndicatorKind;
        condition->period = kSelPeriodDay;
        auto calc = std::make_unique<CalcRetData>(condition.get());
        calc->SetPeriod(kSelPeriodDay);
        conditions.push_back(std::move(condition));
        calcs.push_back(std::move(calc));
    }
    EvalSettings settings;
    settings.context = &context;
    for (size_t i = 0; i < instruments.size() && !cancel.load(); ++i) {
        StockUserInfo* stock = instruments[i];
        if (stock == nullptr || calcs.empty()) continue;
        // All formulas use the day period, so the bars read through the first object serve the
        // others too.
        const std::vector<StockDay> bars = ReadConditionBars(&context, calcs[0].get(), stock->codeInfo, 0);
        if (bars.empty()) continue;
        std::vector<double> row(calcs.size(), 0.0);
        // Taken anew for each instrument and after its bars were read, so a writer of the formula
        // table can get in between two instruments.
        std::shared_lock lock(GetFormulaTableLock());
        for (size_t f = 0; f < calcs.size(); ++f) {
            CalcRetData* calc = calcs[f].get();
            FillConditionSource(&context, calc, *stock, bars);
            const int last = CalcConditionLines(settings, calc, 0, int(bars.size()));
            const CLineProperty* line = calc->line1;
            if (last >= 0 && line != nullptr && line->cells != nullptr && last < line->count &&
                line->cells[last].HasValue())
                row[f] = line->cells[last].value();
        }
        // The source still holds this instrument from the last fill, so the shares must be read
        // before the next one.
        const double shares = context.source()->GetCirculatingShares();
        // NaN fails the comparisons as well and becomes 0, like a negative or huge number.
        out.weights[i] = shares > 0 && shares < 1e300 ? shares : 0.0;
        out.values[i] = std::move(row);
    }
    return out;
}

}  // namespace qdata
