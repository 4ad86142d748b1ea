// The indicator stock selection "指标选股": the user picks a technical indicator's line and a
// comparison (or a saved combined condition), sets the period and ranges, and hands the request
// to the host, which runs it on its own after the dialog has closed.
#pragma once

#include <memory>
#include <string>

#include "common/ui/base_dialog.h"
#include "formula/select_calc_param.h"
#include "formula/select_condition.h"
#include "formula_manager/formula_chooser.h"
#include "ui/controls.h"

class CExpression;

namespace selection {

class CDlgIndicatorSelStock : public CTavBaseDialog {
  public:
    static constexpr ui::UINT kTemplateId = 7081;
    static constexpr int32_t kNoKind = INT32_MIN;
    static constexpr int32_t kCombinedKind = 17;

    // `host`: where the dialog's requests go (0: the library's host window).
    CDlgIndicatorSelStock(ui::Window* parent, ui::HWND host = 0);
    ~CDlgIndicatorSelStock() override;

    bool OnInitDialog() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnBeforeCancel() override;
    void OnFinalDestroy() override;

    // Shows a choice as the tree reports it (0x800000 formula, 0x8000000 combined condition,
    // 7 other item, 2 edit formula).
    void ShowChoice(ui::WPARAM what, ui::LPARAM item);
    // "执行": hands the request to the host and closes, or asks to stop when it reads "终止".
    void Run();
    // The summary of period and ranges (1364) from the request and the range list.
    static std::string Summary(const SelectCalcParam& request, const StockAreaList& ranges);

    StockAreaList& ranges() { return ranges_; }
    SelectCalcParam& request() { return request_; }
    const SingleSelCondition& single() const { return single_; }
    int32_t selectedKind() const { return kind_; }
    CTreeCtrlFormula& tree() { return chooser_.tree(); }

  private:
    void ShowFormula(CExpression* formula);
    void FillOperators();
    void RefreshValueLists();
    void Show(int id, bool show);
    void ResetPanel();
    ui::LRESULT SendHost(ui::WPARAM code, ui::LPARAM lParam);

    ui::HWND host_;
    StockAreaList ranges_;
    std::string resultName_;
    SingleSelCondition single_;
    UnionSelCondition combined_;
    SelectCalcParam request_;
    int32_t kind_ = kNoKind;

    CExpTabCtrl chooser_;
    ui::ComboBox line_, operator_, first_, second_;
};

}  // namespace selection
