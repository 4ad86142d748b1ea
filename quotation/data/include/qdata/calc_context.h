// What a calculation thread computes on: the local store's bar reader, one data source that is
// filled with one instrument's bars at a time, and the job's own copies of the formulas it uses.
// The batch jobs and the alarm monitor each have one, so both can run at once; a context belongs
// to the thread that runs its job.
#pragma once

#include <map>
#include <memory>

#include "formula/expression.h"

class CExpValue;
class CMapVariabile;
class CQXDataSource;
class CQXDisk;

namespace qdata {

class CalcContext {
  public:
    CalcContext();
    ~CalcContext();
    CalcContext(const CalcContext&) = delete;
    CalcContext& operator=(const CalcContext&) = delete;

    // Makes the reader and the data source when missing (a data source without a request whose
    // fills fetch neither ex-rights nor finance records).
    void Prepare();
    void Release();
    bool IsPrepared() const { return disk_ != nullptr; }
    CQXDisk* disk() const { return disk_.get(); }
    CQXDataSource* source() const { return source_.get(); }

    // The formula table formulas are looked up in (borrowed; the page frame's shared table).
    void SetFormulaTable(CMapVariabile* table) { formulas_ = table; }
    CMapVariabile* formulaTable() const { return formulas_; }
    // The job's own compiled copy of a formula of the table (made on first use), so that the
    // worker never computes on a formula the charts compute on. Null when it does not compile.
    CExpValue* UseFormula(CExpValue* shared);
    // Drops every copy (the formulas in use).
    void ResetFormulas();
    int FormulasInUse() const { return int(formulasInUse_.size()); }

  private:
    std::unique_ptr<CQXDisk> disk_;
    std::unique_ptr<CQXDataSource> source_;
    CMapVariabile* formulas_ = nullptr;
    std::map<CExpValue*, std::unique_ptr<CExpValue>> formulasInUse_;
};

// The expression object handed to built-in callbacks that the jobs call directly: evaluates
// nothing, and its substitute source is the context's data source.
class CExpressionBaseEx : public CExpressionBase {
  public:
    explicit CExpressionBaseEx(const CalcContext* context) : context_(context) {}
    double Evaluate(nodElement*, FormulaResultItem*) override { return kFormulaNoValue; }
    CQXDataSource* GetSubstituteSource() override;

  private:
    const CalcContext* context_;
};

}  // namespace qdata
