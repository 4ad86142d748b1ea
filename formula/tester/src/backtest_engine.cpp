/*
 * Keeps one backtest engine's settings sections, its list of runs and its set of held instruments,
 * and moves them to and from archives. Construction restores the stored settings and destruction
 * writes them back. In between, SetHead replaces sections unless this engine is calculating,
 * CreateRunEntry adds a run whose parameter values ApplyParamValues writes into the formula, and
 * CalcStatistics condenses the latest run's deal flows into its summary. Some settings are
 * mirrored in the process-wide BacktestValues, while a run works on the copy taken by
 * ResetRunValues. Pointers returned by the Find methods belong to runs_ and end with ClearData.
 */
#include "formula_tester/backtest_engine.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/stock_user_info.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/host_channel.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// Refers to the engine constructed last. When that engine is destroyed this becomes null; it does
// not go back to an earlier one.
CExchCalcMain* gCurrentEngine = nullptr;

constexpr const char* kSettingsFile = "exchsetting.cfg";

void Report(int line, const std::string& text) {
    AppendErrorReport("RazuruzUdoRav", "ExchCalcMain", line, text);
}

// Packs a key into one integer by copying its bytes, so two keys match only when all eight bytes
// are equal, including the unused tail of a short code. The static_assert keeps the copy from
// running past either object if CodeInfo changes size.
uint64_t KeyWord(const CodeInfo& key) {
    uint64_t word = 0;
    static_assert(sizeof(CodeInfo) == sizeof word);
    std::memcpy(&word, static_cast<const void*>(&key), sizeof word);
    return word;
}

// The two parts are joined directly, so the directory text has to end with a separator.
std::string SettingsPath() { return GetAppSubDirectory(kSubDirSetting) + kSettingsFile; }

}  // namespace

CExchCalcMain* GetCurrentBacktestEngine() { return gCurrentEngine; }

// host_ is set in the initializer list because LoadSettings, called from the body, hands it to the
// instrument loader.
CExchCalcMain::CExchCalcMain() : host_(&GetHostWindowBacktestHost()) {
    gCurrentEngine = this;
    LoadSettings();
}

CExchCalcMain::~CExchCalcMain() {
    // A newer engine may have registered itself since, and its entry must survive the destruction
    // of this one.
    if (gCurrentEngine == this) gCurrentEngine = nullptr;
    // This comes before saving and clearing, so the runs are not freed until the wait has
    // returned.
    WaitExchCalc(this);
    SaveSettings();
    ClearData();
}

// ---- sections ----

bool CExchCalcMain::CanWriteSections() const { return GetCalculatingEngine() != this; }

// Replaces the section that matches the record's kind. A null record, closed settings or a
// calculation running on this engine returns 1 with nothing changed; 0 means that no case handled
// the kind. The casts rely on GetKind agreeing with the record's real type.
int CExchCalcMain::SetHead(const TExchHead* record) {
    if (!record || !settingsOpen_ || !CanWriteSections()) return 1;
    BacktestValues& values = GetBacktestValues();
    switch (record->GetKind()) {
        case ExchHeadKind::kFormula: {
            const auto& r = static_cast<const TExchExp&>(*record);
            exp_.formula = r.formula;
            exp_.periodCode = r.periodCode;
            exp_.exactExRights = r.exactExRights;
            return 1;
        }
        case ExchHeadKind::kModel:
            // The assignment also takes over the record's loader and instrument pointers. Capital
            // is then mirrored into the shared values, which other code reads without going
            // through an engine.
            model_ = static_cast<const TExchModel&>(*record);
            values.initialCapital = model_.capital;
            values.sharedCash = model_.capital;
            return 1;
        case ExchHeadKind::kBuy:
            buy_ = static_cast<const TExchBuy&>(*record);
            values.countForcedCloses = buy_.excludeForcedClose == 0 ? 1 : 0;
            return 1;
        case ExchHeadKind::kSell:
            sell_ = static_cast<const TExchSell&>(*record);
            return 1;
        case ExchHeadKind::kOptimize:
            optimize_ = static_cast<const TExchOptimize&>(*record);
            return 1;
    }
    return 0;
}

int CExchCalcMain::SetFormula(CExpression* formula) {
    if (!formula) return 0;
    exp_.formula = formula;
    return 1;
}

int CExchCalcMain::InitOptimizeFromFormula(CExpression* formula, bool select) {
    // InitFromFormula clears the ranges when given null, so this check is what preserves the
    // current ones.
    if (!formula) return 0;
    return optimize_.InitFromFormula(formula, select) ? 1 : 0;
}

StockUserInfo* CExchCalcMain::GetInstrument(int i) const {
    return i >= 0 && i < GetInstrumentCount() ? model_.instruments[size_t(i)] : nullptr;
}

// ---- notifications ----

void CExchCalcMain::SetNotifyTarget(ui::HWND window, ui::UINT message) {
    notifyWindow_ = window;
    notifyMessage_ = message;
}

// Sends synchronously, so the caller continues after the target window has processed the message.
// With notifications off, no window set or the window already gone, it returns 1 without sending.
ui::LRESULT CExchCalcMain::Notify(ui::WPARAM code, ui::LPARAM value) {
    if (!notifyEnabled_ || !notifyWindow_ || !ui::IsWindow(notifyWindow_)) return 1;
    return ui::SendMessage(notifyWindow_, notifyMessage_, code, value);
}

// ---- parameters ----

void CExchCalcMain::SaveParamValues(CExpression* formula) {
    if (!formula) formula = exp_.formula;
    savedParams_.clear();
    for (const FormulaParam& p : GetFormulaParams(formula)) savedParams_.push_back(p.value->GetValue());
}

// Writes values back by position, so it has to be given the formula that SaveParamValues was
// given. If the number of parameters differs, nothing is restored, as the positions would no
// longer correspond.
void CExchCalcMain::RestoreParamValues(CExpression* formula) {
    if (!formula) formula = exp_.formula;
    const std::vector<FormulaParam> params = GetFormulaParams(formula);
    if (params.size() != savedParams_.size()) return;
    for (size_t i = 0; i < params.size(); ++i) params[i].value->SetValue(savedParams_[i]);
}

std::string CExchCalcMain::GetParamText() const {
    std::vector<double> values;
    for (const FormulaParam& p : GetFormulaParams(exp_.formula)) values.push_back(p.value->GetValue());
    return FormatParamLabel(values);
}

// ---- runs ----

void CExchCalcMain::ResetRunValues() {
    // Takes a private copy, so later edits to the shared values don't alter the figures of this
    // run. Capital and the forced-close flag are then set from this engine's own sections, because
    // another engine may have written the shared ones last.
    runValues_ = GetBacktestValues();
    runValues_.initialCapital = model_.capital;
    runValues_.sharedCash = model_.capital;
    runValues_.countForcedCloses = buy_.excludeForcedClose == 0 ? 1 : 0;
    lastPercent_ = -1;
}

int CExchCalcMain::ClearData() {
    try {
        runs_.clear();
        return 1;
    } catch (const std::exception& e) {
        Report(__LINE__, base::Format("CExchCalcMain::ClearData other Exception: %s", e.what()));
        return 0;
    }
}

// Adds a run and returns a pointer owned by runs_. Index -1 means a plain run and is stored as 0
// when there is no template; other indexes number an optimisation combination and need a valid
// optimize_. The pointer survives further additions, since the list holds unique_ptrs.
TExchCaclResult* CExchCalcMain::CreateRunEntry(int64_t index, const TExchCaclResult* templ, void* owner) {
    if (!exp_.formula) return nullptr;
    if (index != -1 && !optimize_.IsValid()) return nullptr;
    auto run = std::make_unique<TExchCaclResult>();
    if (templ) {
        run->params = templ->params;
        run->runIndex = index;
    } else {
        run->owner = owner;
        run->runIndex = index == -1 ? 0 : index;
        const std::vector<FormulaParam> params = GetFormulaParams(exp_.formula);
        run->params.reserve(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            CNumericValue* p = params[i].value;
            // A parameter under optimisation starts from its declared minimum, the others from
            // their current value. ApplyCombination later overwrites entries of this same list by
            // position.
            run->params.push_back(optimize_.IsSelected(int32_t(i)) ? p->GetMin() : p->GetValue());
        }
    }
    runs_.push_back(std::move(run));
    return runs_.back().get();
}

// Overwrites the formula's live values, so a caller that wants the user's values back brackets it
// with SaveParamValues and RestoreParamValues. A differing parameter count returns 0 before
// anything is written.
int CExchCalcMain::ApplyParamValues(const TExchCaclResult* run) {
    if (!run) return 0;
    const std::vector<FormulaParam> params = GetFormulaParams(exp_.formula);
    if (params.size() != run->params.size()) return 0;
    for (size_t i = 0; i < params.size(); ++i) params[i].value->SetValue(run->params[i]);
    return 1;
}

// Index -1 selects the run added last, whatever its number. For other indexes the first match in
// order of addition wins.
TExchCaclResult* CExchCalcMain::FindRun(int64_t index) const {
    if (runs_.empty()) return nullptr;
    if (index == -1) return runs_.back().get();
    for (const auto& run : runs_)
        if (run->runIndex == index) return run.get();
    return nullptr;
}

TCaclOneStockResult* CExchCalcMain::FindSummary(int64_t index) const {
    TExchCaclResult* run = FindRun(index);
    return run ? run->summary.get() : nullptr;
}

DealFlowList* CExchCalcMain::FindFlows(int64_t index) const {
    TExchCaclResult* run = FindRun(index);
    return run ? &run->flows : nullptr;
}

// The comparison is strict, so the earliest of several equal runs is returned. A score of -1000000
// or lower, or NaN, is not picked, which means the result can be null although runs exist.
TExchCaclResult* CExchCalcMain::FindBestRun(int criterion) const {
    TExchCaclResult* best = nullptr;
    double bestValue = -1000000;
    for (const auto& run : runs_) {
        const double v = run->GetCriterion(criterion);
        if (v > bestValue) {
            bestValue = v;
            best = run.get();
        }
    }
    return best;
}

// Returns a three-way result for sorting: 1, 0 or -1. An unknown first run counts as the greater
// one, and an unknown second run as the smaller.
int CExchCalcMain::CompareRuns(int64_t a, int64_t b, int criterion) const {
    const TExchCaclResult* ra = FindRun(a);
    const TExchCaclResult* rb = FindRun(b);
    if (!ra) return 1;
    if (!rb) return -1;
    const double va = ra->GetCriterion(criterion), vb = rb->GetCriterion(criterion);
    return va > vb ? 1 : (va == vb ? 0 : -1);
}

int CExchCalcMain::CalcStatistics() {
    try {
        TExchCaclResult* run = FindRun(-1);
        if (!run || !run->summary) return 0;
        TCaclOneStockResult& summary = *run->summary;
        // Emptying the list first lets the statistics be calculated again without doubling the
        // records. Finish runs last because it needs the completed list.
        summary.list.clear();
        for (const auto& flow : run->flows) summary.list.push_back(flow->CalcResult(runValues_));
        summary.Finish(model_.IsSingleInstrument());
        return 1;
    } catch (const std::exception& e) {
        Report(__LINE__, base::Format(" other Exception: %s", e.what()));
        return 0;
    }
}

int CExchCalcMain::FillRunList(ui::ListCtrl* list) const {
    // The run list may still be growing outside the idle state, so nothing is shown then. Rows are
    // appended to whatever the control already contains.
    if (!list || !IsCalcState(kCalcIdle)) return 0;
    for (const auto& run : runs_) AppendRunRow(list, *run);
    return 1;
}

ui::ImageList* CExchCalcMain::GetImageList() const { return GetResultImageList(); }

// ---- held set ----

void CExchCalcMain::AddHeld(const CodeInfo& key) {
    // The set serves tests over several instruments; with a single one it stays untouched and
    // IsHeld reports false.
    if (!model_.IsSingleInstrument()) held_.insert(KeyWord(key));
}

void CExchCalcMain::RemoveHeld(const CodeInfo& key) {
    if (!model_.IsSingleInstrument()) held_.erase(KeyWord(key));
}

bool CExchCalcMain::IsHeld(const CodeInfo& key) const {
    return !model_.IsSingleInstrument() && held_.count(KeyWord(key)) != 0;
}

// ---- stored settings ----

void CExchCalcMain::SerializeFormula(base::Archive& ar, CMapVariabile* formulas) {
    if (ar.IsStoring()) {
        CExpression* f = exp_.formula;
        ar << (f ? f->GetName() : std::string()) << uint8_t(f ? f->GetKind() : 0)
           << exp_.exactExRights << exp_.periodCode;
        return;
    }
    std::string name;
    uint8_t kind = 0;
    ar >> name >> kind >> exp_.exactExRights >> exp_.periodCode;
    // Reset before the lookup, so an unknown name, or a load without a table, leaves no formula
    // selected instead of the previous one.
    exp_.formula = nullptr;
    CValue* value = nullptr;
    if (formulas && formulas->LookupFormula(base::ToUpperText(name), kind, &value) && value)
        exp_.formula = value->GetCompiledExpression();
}

// Serves both directions. The sections carry no tags, so their order is the file format;
// WriteBacktest uses a different order, and the two kinds of data can't be read by each other's
// routine.
void CExchCalcMain::SerializeSettings(base::Archive& ar, CMapVariabile* formulas) {
    SerializeFormula(ar, formulas);
    buy_.Serialize(ar);
    sell_.Serialize(ar);
    model_.Serialize(ar);
    optimize_.Serialize(ar);
}

int CExchCalcMain::LoadSettings() {
    const std::string path = SettingsPath();
    if (!base::PathExists(path)) return 0;
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return 0;
    BacktestHost* host = host_;
    // Must be set before the archive is read, because the model resolves its instruments while
    // loading. The lambda captures the host pointer rather than this, so copies of the model don't
    // depend on the engine's lifetime.
    model_.loader = [host](const CodeInfo& key) { return host ? host->LoadInstrument(key) : nullptr; };
    try {
        base::Archive ar{std::string_view(bytes)};
        SerializeSettings(ar, GetFormulaTable());
        return 1;
    } catch (const std::exception& e) {
        // Sections read before the exception keep their new values; the remaining ones stay as
        // they were.
        Report(__LINE__, base::Format("Read seting other Exception: %s", e.what()));
        return 0;
    }
}

int CExchCalcMain::SaveSettings() {
    try {
        std::string bytes;
        {
            // The inner scope destroys the archive before bytes is passed on. No formula table is
            // needed, as storing writes just the name and kind.
            base::Archive ar(&bytes);
            SerializeSettings(ar, nullptr);
        }
        // A temporary file renamed over the old one: a crash never leaves half the settings.
        return base::AtomicReplaceFile(SettingsPath(), bytes) ? 1 : 0;
    } catch (const std::exception& e) {
        Report(__LINE__, base::Format("Exch : Write seting other Exception: %s", e.what()));
        return 0;
    }
}

// Stores the latest run with the sections it belongs to. The check comes first, so a refusal
// leaves the archive untouched.
bool CExchCalcMain::WriteBacktest(base::Archive& ar) {
    TExchCaclResult* run = FindRun(-1);
    if (!run || !run->summary) return false;
    SerializeFormula(ar, nullptr);
    model_.Serialize(ar);
    buy_.Serialize(ar);
    sell_.Serialize(ar);
    run->summary->SerializeWithList(ar);
    ar << int32_t(run->flows.size());
    for (const auto& flow : run->flows) flow->Serialize(ar, runValues_);
    optimize_.Serialize(ar);
    return true;
}

// Mirrors the field order of WriteBacktest. Exceptions pass to the caller; since the run is added
// as the last step, a failed read leaves the run list empty, though sections read so far are
// already replaced.
void CExchCalcMain::ReadBacktest(base::Archive& ar, CMapVariabile* formulas) {
    ClearData();
    SerializeFormula(ar, formulas);
    model_.Serialize(ar);
    buy_.Serialize(ar);
    sell_.Serialize(ar);
    auto run = std::make_unique<TExchCaclResult>();
    run->summary->SerializeWithList(ar);
    int32_t n = 0;
    ar >> n;
    if (n < 0) throw base::ArchiveException(base::kArchiveBadSchema);
    ar.CheckCount(uint64_t(n), 100);  // a flow takes more than 100 bytes
    for (int32_t i = 0; i < n; ++i) {
        auto flow = std::make_unique<TDealFlowStock>();
        flow->Serialize(ar, runValues_);
        run->flows.push_back(std::move(flow));
    }
    optimize_.Serialize(ar);
    runs_.push_back(std::move(run));
}
