// The trading-system selection ("交易优选"): backtests the chosen trading-system formulas one
// after the other, each optimised over all its parameters around their current values, and keeps
// for each the best run by the selection criterion.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula_tester/backtest_engine.h"

class CTavProgressCtrl;
class CTreeCtrlFormula;
struct FormulaTreeNode;

// Notifications of the selection, sent like the engine's.
enum SelectNotifyCode : ui::WPARAM {
    kSelectStarted = 7775,
    kSelectStopped = 7776,
    kSelectComplete = 7778,  // the dialog shows "完成优选!"
};

// The selection state.
enum SelectStateValue : int { kSelectEndedByStop = -1, kSelectStopRequested = 0, kSelectRunning = 1 };
int GetSelectState();

class CExchCalcSelect : public CExchCalcMain {
  public:
    CExchCalcSelect();
    ~CExchCalcSelect() override;

    // The seven columns: "交易名称", "参数", "利润率", "年回报", "胜率", "交易数", "成功率".
    void SetupList(ui::ListCtrl* list);
    // Every formula item of the tree (the manager's trading-system tree).
    void CollectFormulas(const CTreeCtrlFormula* tree);
    void CollectFormulas(const std::vector<FormulaTreeNode>& nodes);
    void SetFormulas(std::vector<CExpression*> formulas) { all_ = std::move(formulas); }
    const std::vector<CExpression*>& GetFormulas() const { return all_; }
    // One row per formula.
    void FillList(ui::ListCtrl* list);
    // Row -1 appends a row; the columns show the formula's stored best run.
    void ShowFormulaRow(ui::ListCtrl* list, CExpression* formula, int row);
    void CheckAll(ui::ListCtrl* list, bool check);
    // The checked rows' formulas in row order.
    void CollectChosen(ui::ListCtrl* list);
    void SetChosen(std::vector<CExpression*> chosen) { chosen_ = std::move(chosen); }
    const std::vector<CExpression*>& GetChosen() const { return chosen_; }

    void SetInstruments(std::vector<StockUserInfo*> instruments) { instruments_ = std::move(instruments); }
    void SetExtraInstrument(StockUserInfo* stock) { extra_ = stock; }
    // 1 net profit rate, 2 annual return, 3 win rate, 4 trades, 5 success rate.
    void SetCriterion(int criterion) { criterion_ = criterion; }
    int GetCriterion() const { return criterion_; }
    // The dialog's list and bar (either may be null).
    void SetListAndProgress(ui::ListCtrl* list, CTavProgressCtrl* progress) {
        list_ = list;
        progress_ = progress;
    }

    int Start();
    int Stop();
    // Every notification of the engine and of the selection goes here; answers 1.
    int OnNotify(ui::WPARAM code, ui::LPARAM value);
    // Stores a copy of the run as the formula's best (replacing an earlier one); 1 when stored.
    int StoreBest(CExpression* formula, const TExchCaclResult* run);
    const TExchCaclResult* GetBest(const std::string& name) const;
    // The position in all formulas of the formula (or one of the same name); -2 when none.
    int IndexOfFormula(const CExpression* formula) const;
    int CurrentIndex() const { return current_; }
    // The bar's position from 0 to 1.
    double Progress() const { return progressTotal_ / 100.0; }

  private:
    int RunNext(int index);
    void RestoreFormula();

    std::vector<CExpression*> all_;
    std::vector<CExpression*> chosen_;
    std::map<std::string, std::unique_ptr<TExchCaclResult>> best_;
    std::vector<StockUserInfo*> instruments_;
    StockUserInfo* extra_ = nullptr;
    int criterion_ = kCriterionProfitRate;
    ui::ListCtrl* list_ = nullptr;
    CTavProgressCtrl* progress_ = nullptr;
    int current_ = -1;
    double progressTotal_ = 0;
    double progressShare_ = 100;
    CExpression* running_ = nullptr;  // its parameter values are put back after its calculation
};
