// The formula-column calculator of a quote table: the drawn output lines of one indicator
// formula become extra columns of the table (ids from the user-defined group's first id on),
// evaluated per instrument on a data source of the calculator's own. The table supplies the
// column side (SetFormulaColumns, ApplyLine).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/shared_records.h"

class CQXDataSource;
class StockUserInfo;

// Flags of a calculation.
inline constexpr uint32_t kCalcSingle = 0x01;  // load the instrument's data; begin and end steps
inline constexpr uint32_t kCalcBegin = 0x02;   // the first item of a batch
inline constexpr uint32_t kCalcEnd = 0x04;     // the last item of a batch
inline constexpr uint32_t kCalcAppend = 0x10;  // rows after the existing ones, code and name
// Bits of the formula word besides the kind.
inline constexpr uint32_t kFormulaHasDescription = 0x800;
inline constexpr uint32_t kFormulaLoadPending = 0x1000;
// The style bit of a line shown as a column, and the first formula column id.
inline constexpr uint32_t kLineIsColumn = 0x200000;
inline constexpr uint16_t kFirstFormulaColumn = 11324;
inline constexpr int kMaxFormulaColumns = 200;

using CalcParamBlock = FormulaCalcContext;

struct FormulaColumnInfo {
    std::string name;
    std::string description;
    std::string paramText;
    uint32_t word = 0;  // low byte the formula kind
};

class CFinancialCalc {
  public:
    CFinancialCalc();
    virtual ~CFinancialCalc();
    CFinancialCalc(const CFinancialCalc&) = delete;
    CFinancialCalc& operator=(const CFinancialCalc&) = delete;

    // The table's columns for the lines (null: the formula columns go).
    virtual void SetFormulaColumns(std::vector<std::unique_ptr<CLineProperty>>*) {}
    // One line's values into its column; without a line the begin or end step of the flags.
    virtual int ApplyLine(int, CLineProperty*, CalcParamBlock*, int*, uint32_t) { return 0; }
    // Evaluates the formula once (for the instrument, or the block's) and applies its lines.
    virtual int CalcStock(StockUserInfo* record, CalcParamBlock* block, uint32_t flags);

    // Rebuilds the lines from the formula tables; 1 when the formula exists (its columns are
    // made), else 0 (the table has none).
    int LoadFormula(const std::string& name, int kind);
    CLineProperty* GetLine(int index) const;
    void TrimLines(int count);
    void DeleteLines();
    int LineCount() const { return int(lines_.size()); }
    const FormulaColumnInfo& Formula() const { return formula_; }
    CQXDataSource* CalcDataSource() const { return dataSource_.get(); }

  protected:
    std::unique_ptr<CQXDataSource> dataSource_;
    FormulaColumnInfo formula_;
    std::vector<std::unique_ptr<CLineProperty>> lines_;
};
