/*
 * Runs an optimisation for each ticked formula of a list, one after another, and shows the best
 * run of each in its row. Formulas are collected, listed and ticked first; CollectChosen then
 * fixes the queue that Start works through. RunNext starts one calculation, and its end arrives in
 * OnNotify, which keeps the best run, puts the formula's parameters back and calls RunNext again.
 * A stop is a request: the state variable, shared by all objects here, is examined before the next
 * formula starts.
 */
#include "formula_tester/system_selection_run.h"

#include <atomic>

#include "base/text.h"
#include "common/ui/progress_bar.h"
#include "formula/expression.h"
#include "formula/value.h"
#include "formula_manager/formula_file.h"
#include "formula_manager/formula_tree_ctrl.h"
#include "ui/commctrl.h"
#include "ui/ctl_listview.h"

namespace {

std::atomic<int> gSelectState{kSelectEndedByStop};

}  // namespace

int GetSelectState() { return gSelectState.load(); }

CExchCalcSelect::CExchCalcSelect() = default;

CExchCalcSelect::~CExchCalcSelect() {
    // The calculation must end before the formula's values are put back.
    Stop();
    WaitExchCalc(this);
    RestoreFormula();
}

void CExchCalcSelect::SetupList(ui::ListCtrl* list) {
    if (!list) return;
    list->DeleteAllItems();
    // The first column is deleted until that fails, with 300 as an upper bound.
    for (int i = 0; i < 300 && list->DeleteColumn(0); ++i) {
    }
    const char* const columns[] = {"交易名称", "参数", "利润率", "年回报", "胜率", "交易数", "成功率"};
    for (int i = 0; i < 7; ++i)
        list->InsertColumn(i, columns[i], i == 0 ? ui::LVCFMT_CENTER : ui::LVCFMT_RIGHT, 80);
    list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_CHECKBOXES);
}

// Folders and nodes without a formula are skipped, so all_ holds no null pointers.
void CExchCalcSelect::CollectFormulas(const std::vector<FormulaTreeNode>& nodes) {
    all_.clear();
    for (const FormulaTreeNode& node : nodes) {
        if (node.nodeKind != FormulaTreeNode::kFormula || !node.value) continue;
        if (CExpression* f = node.value->GetFormula()) all_.push_back(f);
    }
}

void CExchCalcSelect::CollectFormulas(const CTreeCtrlFormula* tree) {
    if (!tree) {
        all_.clear();
        return;
    }
    CollectFormulas(tree->CollectNodes());
}

void CExchCalcSelect::FillList(ui::ListCtrl* list) {
    if (!list) return;
    list->DeleteAllItems();
    for (CExpression* f : all_) ShowFormulaRow(list, f, -1);
}

// Names are turned to upper case as keys, so formulas whose names differ only in case share one
// result.
const TExchCaclResult* CExchCalcSelect::GetBest(const std::string& name) const {
    auto it = best_.find(base::ToUpperText(name));
    return it == best_.end() ? nullptr : it->second.get();
}

// A row of -1 appends a new row, whose item data is the formula pointer that CollectChosen reads
// back. Other values rewrite an existing row.
void CExchCalcSelect::ShowFormulaRow(ui::ListCtrl* list, CExpression* formula, int row) {
    if (!list) list = list_;
    if (!list || !formula) return;
    if (row == -1) {
        row = list->InsertItem(list->GetItemCount(), formula->GetName().c_str());
        list->SetItemData(row, std::uintptr_t(formula));
    }
    const std::string key = base::ToUpperText(formula->GetName());
    std::unique_ptr<TExchCaclResult>& stored = best_[key];
    // Noted before the empty record is created below, which exists so that the number columns have
    // something to format.
    const bool ran = stored != nullptr;
    if (!stored) stored = std::make_unique<TExchCaclResult>();
    list->SetItemText(row, 1, ran ? stored->GetLabel().c_str() : "");
    for (int c = kCriterionProfitRate; c <= kCriterionSuccessRate; ++c)
        list->SetItemText(row, c + 1, base::Format("%.02f", stored->GetCriterion(c)).c_str());
}

void CExchCalcSelect::CheckAll(ui::ListCtrl* list, bool check) {
    if (!list) list = list_;
    if (!list) return;
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetCheck(i, check);
}

void CExchCalcSelect::CollectChosen(ui::ListCtrl* list) {
    if (!list) list = list_;
    chosen_.clear();
    if (!list) return;
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetCheck(i)) chosen_.push_back(reinterpret_cast<CExpression*>(list->GetItemData(i)));
}

int CExchCalcSelect::Start() {
    Stop();
    gSelectState.store(kSelectRunning);
    progressTotal_ = 0;
    // Each formula gets an equal share of 100, for instance 25 with four chosen. An empty choice
    // divides by 1 instead of 0.
    progressShare_ = 100.0 / (chosen_.empty() ? 1 : double(chosen_.size()));
    RunNext(-1);
    return 0;
}

// Does not wait for the calculation. The request is taken up by the next call of RunNext, which
// then reports kSelectStopped.
int CExchCalcSelect::Stop() {
    if (gSelectState.load() == kSelectRunning) {
        StopExchCalc();
        gSelectState.store(kSelectStopRequested);
    }
    return 0;
}

// Clearing running_ makes a second call harmless, so the destructor can call this after OnNotify
// already has.
void CExchCalcSelect::RestoreFormula() {
    if (!running_) return;
    RestoreParamValues(running_);
    running_ = nullptr;
}

// Takes the index of the formula just finished, or -1 for the start of the queue.
int CExchCalcSelect::RunNext(int index) {
    const int n = int(chosen_.size());
    int i = index + 1;
    if (index == -1) {
        if (n <= 0) {
            Notify(kSelectComplete, 0);
            return 0;
        }
        Notify(kSelectStarted, 0);
    } else if (i >= n) {
        Notify(kSelectComplete, 0);
        return 0;
    }
    if (gSelectState.load() != kSelectRunning) {
        gSelectState.store(kSelectEndedByStop);
        Notify(kSelectStopped, 0);
        return 0;
    }
    while (i < n && !chosen_[size_t(i)]) ++i;
    // Null entries were skipped above, so the queue can run out here too.
    if (i >= n) {
        Notify(kSelectComplete, 0);
        return 0;
    }
    current_ = i;
    CExpression* formula = chosen_[size_t(i)];
    progressTotal_ = progressShare_ * i;
    SetFormula(formula);
    InitOptimizeFromFormula(formula, true);
    // The extra instrument is added to a copy, otherwise instruments_ would grow by one with every
    // formula.
    std::vector<StockUserInfo*> instruments = instruments_;
    if (extra_) instruments.push_back(extra_);
    ModelSection().instruments = std::move(instruments);
    // The optimisation writes its values into the formula; they are put back afterwards.
    SaveParamValues(formula);
    running_ = formula;
    return StartExchCalc(this);
}

int CExchCalcSelect::StoreBest(CExpression* formula, const TExchCaclResult* run) {
    if (!formula || !run) return 0;
    // A later selection replaces the earlier result of the formula.
    best_[base::ToUpperText(formula->GetName())] = std::make_unique<TExchCaclResult>(*run);
    return 1;
}

// The position in all_ is also the row, as FillList adds rows in that order. Not found is -2,
// because ShowFormulaRow would take -1 as a request to append.
int CExchCalcSelect::IndexOfFormula(const CExpression* formula) const {
    if (!formula) return -2;
    for (size_t i = 0; i < all_.size(); ++i)
        if (all_[i] == formula || (all_[i] && base::EqualsNoCase(all_[i]->GetName(), formula->GetName())))
            return int(i);
    return -2;
}

int CExchCalcSelect::OnNotify(ui::WPARAM code, ui::LPARAM value) {
    switch (code) {
        case kExchProgress: {
            // The value is the percentage within the current formula. With four formulas, the
            // third at 40 gives 50 + 25 * 40 / 100 = 60, and the bar is set to 0.6.
            const double position = progressTotal_ + progressShare_ * double(value) / 100.0;
            if (progress_ && progress_->GetSafeHwnd()) progress_->SetPos(float(position / 100.0));
            return 1;
        }
        // A failed formula does not end the selection: its parameters are put back and the next
        // one is started.
        case kExchFailed:
            RestoreFormula();
            ClearData();
            RunNext(current_);
            return 1;
        case kExchFinished: {
            CExpression* formula = GetExp().formula;
            if (!formula) return 1;
            // The best run is copied before ClearData, so the stored result does not depend on the
            // engine's runs. The parameters must be back before RunNext saves those of the next
            // formula in running_.
            StoreBest(formula, FindBestRun(criterion_));
            RestoreFormula();
            ClearData();
            const int row = IndexOfFormula(formula);
            if (row < 0) return 1;
            progressTotal_ = progressShare_ * (current_ + 1);
            if (progress_ && progress_->GetSafeHwnd()) progress_->SetPos(float(progressTotal_ / 100.0));
            ShowFormulaRow(nullptr, formula, row);
            RunNext(current_);
            return 1;
        }
        case kSelectStopped:
            ClearData();
            return 1;
        default: return 1;
    }
}
