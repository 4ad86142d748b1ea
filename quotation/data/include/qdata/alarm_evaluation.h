// The alarm monitor's calculation context: its own data source and its own compiled copies of
// the formulas its conditions name, so that its thread shares no calculation state with the
// charts. A condition is evaluated at the last of the bars it is given.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qdata/alarm_monitor.h"

class CExpression;
class CQXDataSource;
class CLineProperty;

namespace qdata {

class AlarmCalcContext {
  public:
    AlarmCalcContext();
    ~AlarmCalcContext();
    AlarmCalcContext(const AlarmCalcContext&) = delete;
    AlarmCalcContext& operator=(const AlarmCalcContext&) = delete;

    // The evaluator of the monitor: 1 for a hit at the last bar, else 0.
    int Evaluate(const SingleSelCondition& condition, const StockUserInfo& stock, const StoredStockDay* bars,
                 int count, std::vector<AlarmCalcHit>* hits);
    // Drops the compiled copies (the formulas may have changed).
    void Forget();

  private:
    CExpression* Formula(const std::string& name, int kind);

    std::unique_ptr<CQXDataSource> source_;
    std::map<std::pair<std::string, int>, std::unique_ptr<CExpression>> formulas_;
};

// Reads the instrument's bars of a condition period from the local store.
AlarmBarReader MakeStoreBarReader();

}  // namespace qdata
