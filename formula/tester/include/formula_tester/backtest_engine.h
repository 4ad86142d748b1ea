// The backtest engine: the five sections of a backtest, the runs of the last calculation, the
// calculation thread that runs them, and what the engine asks of the host (instrument records,
// bars with formula lines, price units).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula_tester/backtest_model.h"
#include "formula_tester/backtest_statistics.h"
#include "ui/types.h"

namespace base {
class Archive;
}
namespace ui {
class ImageList;
class ListCtrl;
}
struct StockDay;
struct TCaclTemp;

// Notifications of a calculation, sent as "Compile Data" (code, value) to the target window.
enum ExchNotifyCode : ui::WPARAM {
    kExchProgress = 7770,  // value: percent 0-100
    kExchStarted = 7771,
    kExchFailed = 7773,    // value: an ExchFailure
    kExchFinished = 7774,
};

// Failure codes of a run.
enum ExchFailure : int {
    kExchOk = 0,
    kExchOtherFailure = 1,  // parameter optimisation error or another failure
    kExchNoData = 100,      // no formula or engine, or no instrument with data
    kExchNoMemory = 104,
    kExchStatisticsFailed = 105,
    kExchStopped = 106,
};

// The calculation state.
enum ExchCalcStateValue : int {
    kCalcIdle = -1,
    kCalcStopRequested = 0,  // also between the start request and the thread's start
    kCalcRunning = 1,
};

// What a backtest asks of the host.
class BacktestHost {
  public:
    virtual ~BacktestHost() = default;
    // The host's record of the key, or null when the host does not know it (a record of
    // another key counts as not known).
    virtual StockUserInfo* LoadInstrument(const CodeInfo& key) = 0;
    // Fills the request's bars and lines: 0 when filled (see formula/backtest_request.h).
    virtual int ComputeLines(TCaclTemp* request) = 0;
    // The price divisor of a market; at least 1.
    virtual int PriceUnit(uint16_t marketType) = 0;
};
// The host window's channel ("Compile Data" 19, 66 and 68): without a host window no
// instrument is known, no instrument has data and the price unit is 1.
BacktestHost& GetHostWindowBacktestHost();

class CExchCalcMain {
  public:
    // Sections with their defaults, then the settings file. The engine becomes the current one.
    CExchCalcMain();
    // Stops a calculation that runs on this engine and waits for its thread, then writes the
    // settings file.
    virtual ~CExchCalcMain();
    CExchCalcMain(const CExchCalcMain&) = delete;
    CExchCalcMain& operator=(const CExchCalcMain&) = delete;

    // ---- sections
    // Accepts a section by its kind (copies it): 1 after a copy, and without effect for null,
    // while settings are closed or while a calculation runs on this engine; 0 for another kind.
    int SetHead(const TExchHead* record);
    void SetSettingsOpen(bool open) { settingsOpen_ = open; }
    bool IsSettingsOpen() const { return settingsOpen_; }
    // Whether the sections may be written now (no calculation runs on this engine).
    bool CanWriteSections() const;
    int SetFormula(CExpression* formula);
    int InitOptimizeFromFormula(CExpression* formula, bool select);
    const TExchExp& GetExp() const { return exp_; }
    const TExchModel& GetModel() const { return model_; }
    const TExchBuy& GetBuy() const { return buy_; }
    const TExchSell& GetSell() const { return sell_; }
    const TExchOptimize& GetOptimize() const { return optimize_; }
    // Direct writes of the selection run (it changes formula, ranges and instruments).
    TExchModel& ModelSection() { return model_; }
    TExchOptimize& OptimizeSection() { return optimize_; }
    int GetInstrumentCount() const { return int(model_.instruments.size()); }
    StockUserInfo* GetInstrument(int i) const;

    // ---- notifications
    void SetNotifyTarget(ui::HWND window, ui::UINT message);
    void EnableNotify(bool enabled) { notifyEnabled_ = enabled; }
    ui::HWND GetNotifyWindow() const { return notifyWindow_; }
    // Sends the target (code, value) and answers its answer; 1 without a live target.
    ui::LRESULT Notify(ui::WPARAM code, ui::LPARAM value);

    // ---- host
    void SetHost(BacktestHost* host) { host_ = host; }
    BacktestHost* GetHost() const { return host_; }

    // ---- parameters
    void SaveParamValues(CExpression* formula = nullptr);
    void RestoreParamValues(CExpression* formula = nullptr);
    // The formula's current parameter label "(5,10)"; empty without formula or parameters.
    std::string GetParamText() const;
    // The parameter text of the method line (see the report): mode 0 the run's label.
    std::string GetMethodParamText(int mode, int64_t runIndex) const;

    // ---- runs
    int ClearData();
    // A new run entry appended to the runs: a copy of `templ`'s values, or one value per formula
    // parameter (the minimum of an optimised one, else its current value). Null without formula.
    TExchCaclResult* CreateRunEntry(int64_t index, const TExchCaclResult* templ, void* owner);
    int ApplyParamValues(const TExchCaclResult* run);
    const std::vector<std::unique_ptr<TExchCaclResult>>& GetRuns() const { return runs_; }
    // index -1: the last run.
    TExchCaclResult* FindRun(int64_t index) const;
    TCaclOneStockResult* FindSummary(int64_t index) const;
    DealFlowList* FindFlows(int64_t index) const;
    TExchCaclResult* FindBestRun(int criterion) const;
    int CompareRuns(int64_t a, int64_t b, int criterion) const;
    int CalcStatistics();
    // Appends one row per run; 0 without a list or while a calculation runs.
    int FillRunList(ui::ListCtrl* list) const;
    ui::ImageList* GetImageList() const;

    // ---- one run (on the calculation thread)
    int CalcSingleStocks(int64_t runIndex, int64_t runCount);
    int CalcWholeMarket(int64_t runIndex, int64_t runCount);
    TDealFlowStock* GetFlowFormCode(const CodeInfo& key);
    int IsBuy(const TCaclTemp& request, int bar) const;
    int GetSellType(const TCaclTemp& request, int bar);
    // The price divisor of the instrument being simulated (the host's answer to request 68).
    void SetPriceUnit(int32_t unit) { priceUnit_ = unit < 1 ? 1 : unit; }
    // Copies the backtest values for a calculation that starts now; the capital and the forced-
    // close rule come from the sections the calculation runs.
    void ResetRunValues();
    // The values of the running calculation (a copy of the backtest values made at its start).
    const BacktestValues& RunValues() const { return runValues_; }
    BacktestValues& RunValues() { return runValues_; }

    // ---- stored settings
    // The formula by name, kind, exact ex-rights and period; reading looks the name up in
    // `formulas` (null: no formula).
    void SerializeFormula(base::Archive& ar, CMapVariabile* formulas);
    // The sections in the settings file's order; reading throws on a damaged stream and keeps
    // what was read before.
    void SerializeSettings(base::Archive& ar, CMapVariabile* formulas);
    int LoadSettings();
    int SaveSettings();
    // The saved-backtest records (formula, model, buy, sell, last run's summary and flows,
    // optimisation); false when there is no last run with a summary.
    bool WriteBacktest(base::Archive& ar);
    // Reads a saved backtest into this engine (its sections and one run).
    void ReadBacktest(base::Archive& ar, CMapVariabile* formulas);

  protected:
    // The held set of the whole-market model, keyed by the whole instrument key.
    void AddHeld(const CodeInfo& key);
    void RemoveHeld(const CodeInfo& key);
    bool IsHeld(const CodeInfo& key) const;

  private:
    friend class BacktestRun;
    TExchExp exp_;
    TExchModel model_;
    TExchBuy buy_;
    TExchSell sell_;
    TExchOptimize optimize_;
    std::vector<std::unique_ptr<TExchCaclResult>> runs_;
    std::vector<double> savedParams_;
    ui::HWND notifyWindow_ = 0;
    ui::UINT notifyMessage_ = 0;
    bool notifyEnabled_ = true;
    bool settingsOpen_ = true;
    int32_t priceUnit_ = 1;
    std::set<uint64_t> held_;
    BacktestHost* host_ = nullptr;
    BacktestValues runValues_;
    int lastPercent_ = -1;
};

// The engine built last (cleared when an engine is destroyed).
CExchCalcMain* GetCurrentBacktestEngine();

// Starts a calculation on `engine` (the current engine for null), first stopping a running one
// and waiting until it has ended: 0 when the thread runs, 1 when it did not start.
int StartExchCalc(CExchCalcMain* engine);
// Asks a running calculation to stop; it ends at its next check. 0.
int StopExchCalc();
// Stops a calculation that runs on `engine` and waits until its thread has ended, serving the
// messages sent to this thread meanwhile.
void WaitExchCalc(const CExchCalcMain* engine);
// The engine of the running calculation, or null.
const CExchCalcMain* GetCalculatingEngine();
void SetCalcState(int value);
// 1 when the state equals the value, 0 when not and when the lock cannot be had.
int IsCalcState(int value);
int IsNotCalcState(int value);
