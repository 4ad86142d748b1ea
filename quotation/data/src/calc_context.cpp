/*
 * Holds what one calculation needs for itself: a disk reader, a data source and private copies of
 * shared formulas. Prepare creates the first two once and may be called repeatedly, copies are
 * made on demand, and Release drops everything.
 */
#include "qdata/calc_context.h"

#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/value.h"
#include "qdata/qx_disk.h"

namespace qdata {

CalcContext::CalcContext() = default;
CalcContext::~CalcContext() { Release(); }

void CalcContext::Prepare() {
    if (!disk_) disk_ = std::make_unique<CQXDisk>();
    if (!source_) {
        source_ = std::make_unique<CQXDataSource>(nullptr, CQXDataSource::kDefaultOptions);
        // A fill fetches neither ex-rights lists nor finance records.
        source_->RemoveOptions(source_->GetOptions());
    }
}

void CalcContext::Release() {
    ResetFormulas();
    source_.reset();
    disk_.reset();
}

// Returns the same copy for the same shared value until ResetFormulas, which ends all pointers
// handed out. Conditions and values without a formula give null. The flags are set separately
// because the new value is built from the expression alone.
CExpValue* CalcContext::UseFormula(CExpValue* shared) {
    if (!shared || shared->IsCondition() || !shared->GetFormula()) return nullptr;
    auto found = formulasInUse_.find(shared);
    if (found != formulasInUse_.end()) return found->second.get();
    CExpression* original = shared->GetFormula();
    auto* copy = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
    copy->CopyFrom(original);
    auto value = std::make_unique<CExpValue>(copy);
    value->SetFlags(shared->GetFlags());
    CExpValue* result = value.get();
    formulasInUse_.emplace(shared, std::move(value));
    return result;
}

void CalcContext::ResetFormulas() { formulasInUse_.clear(); }

CQXDataSource* CExpressionBaseEx::GetSubstituteSource() { return context_ ? context_->source() : nullptr; }

}  // namespace qdata
