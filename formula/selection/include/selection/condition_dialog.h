// The condition stock selection "筛选品种": the user picks a formula, a saved combined condition
// or a quote or capital field, sets the comparison, period and ranges, and starts the run. The
// host's batch calculation evaluates the request and reports progress and hits back; the hits
// are written as block files and the host is asked to show them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/progress_bar.h"
#include "formula/select_calc_param.h"
#include "formula/select_condition.h"
#include "formula_manager/formula_chooser.h"
#include "ui/controls.h"

class CExpValue;
class CExpression;
class StockUserInfo;

namespace selection {

class CDlgCondition : public CTavBaseDialog {
  public:
    enum Mode : int { kSelectionMode = 0, kRankingMode = 1 };
    static constexpr ui::UINT kTemplateId = 175;

    // `host`: where the dialog's requests go (0: the library's host window). `formulaName`
    // preselects a formula.
    CDlgCondition(ui::Window* parent, Mode mode, ui::HWND host, std::string formulaName = {});
    ~CDlgCondition() override;

    bool OnInitDialog() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnBeforeCancel() override;
    void OnFinalDestroy() override;

    // Shows a choice as the tree reports it (0x800000 formula, 0x8000000 combined condition,
    // 7 other item, 2 edit formula).
    void ShowChoice(ui::WPARAM what, ui::LPARAM item);
    // "执行&Z": starts the run, or asks to abort the running one.
    void Run();

    // State for the callers and the tests.
    StockAreaList& ranges() { return ranges_; }
    SelectCalcParam& request() { return request_; }
    const SingleSelCondition& single() const { return single_; }
    const UnionSelCondition& combined() const { return combined_; }
    int32_t selectedKind() const { return kind_; }
    const std::vector<StockUserInfo*>& hits() const { return hits_; }
    const std::string& resultFolder() const { return resultFolder_; }
    bool running() const { return running_; }
    CTreeCtrlFormula& tree() { return chooser_.tree(); }
    // The saved combined conditions (the items under "组合条件").
    std::vector<const UnionSelCondition*> SavedConditions();
    // Adds a saved combined condition under "组合条件" (owned from now on).
    ui::HTREEITEM AddSavedCondition(std::unique_ptr<UnionSelCondition> condition);

    // The text of a combined condition as 7030 shows it.
    static std::string DescribeCombined(const UnionSelCondition& condition);

  private:
    void ReadProfile();
    void ResetPanel();
    void ShowFormula(CExpression* formula);
    void ShowDataColumns();
    void FillOperators(int count);
    void RefreshValueLists();
    void EnableControls(bool enable);
    void SetCaption(const char* text);
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    bool BuildSingleCondition();
    void OnProgress(const FormulaCalcProgress* progress);
    void OnRunEnded();
    void WriteResultBlocks();
    void StoreUnionFile();
    void OpenUnionEditor(bool modify);
    ui::HTREEITEM UnionRoot() const;
    ui::LRESULT SendHost(ui::WPARAM code, ui::LPARAM lParam);

    Mode mode_;
    ui::HWND host_;
    std::string preselect_;
    StockAreaList ranges_;
    std::string resultName_;
    SingleSelCondition single_;
    UnionSelCondition combined_;
    SelectCalcParam request_;
    std::vector<StockUserInfo*> hits_;
    int16_t hitCount_ = 0;
    std::string resultFolder_;
    int32_t kind_ = INT32_MIN;
    bool running_ = false;
    bool aborted_ = false;
    // The saved combined conditions shown under "组合条件", each held as the tree item's value.
    std::vector<std::unique_ptr<CExpValue>> savedValues_;

    CExpTabCtrl chooser_;
    ui::ComboBox period_, line_, operator_, first_, second_;
    ui::Edit combinedText_;
    CTavProgressCtrl progress_;
};

}  // namespace selection
