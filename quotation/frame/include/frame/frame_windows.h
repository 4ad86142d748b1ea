// The program-wide windows the page frame drives while other parts make them: the progress
// windows, the alarm list window with its settings sheet, the prompt window and the index-bar
// dialog. The dialogs plug in through FrameWindowFactory; until they do, the frame answers as
// if the window did not exist (nothing shown, nothing asked).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/types.h"
#include "ui/messages.h"

namespace ui {
class Window;
}
class CQXBaseMainFrame;
class HistoryReviewContent;
struct CommData;
class StockUserInfo;
struct CodeInfo;

// The one block-membership dialog: which blocks hold an instrument.
class BlockIncludeDialog {
  public:
    virtual ~BlockIncludeDialog() = default;
    virtual ui::Window* GetWindow() = 0;
    virtual void SetStock(const StockUserInfo* stock) = 0;
    virtual void FindIncludingBlocks() = 0;
};

// What the common text input asks.
struct PublicInputRequest {
    std::string caption;
    std::string prompt;
    std::string initial;
    std::vector<std::string> refusedNames;  // texts the input does not take (names in use)
    uint32_t extraStyle = 0;
};

// A progress window: message line, bar and the stop the user asks for.
struct StockArea;

// What "区间分析报表" prepares for the range ranking: the 30 days up to the last weekday, and
// the ranges of the ranking report the page shows (null: the dialog's own).
struct PhaseSortPreparation {
    int32_t startDate = 0;  // yyyymmdd
    int32_t endDate = 0;    // yyyymmdd
    const std::vector<StockArea>* ranges = nullptr;
};

class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    virtual void SetText(const std::string& text) = 0;
    // The bar at a fraction from 0 to 1.
    virtual void SetPos(float fraction) = 0;
    // The user's stop without the question whether to stop, then the window's cancel.
    virtual void CancelWithoutQuestion() = 0;
    // The user closed the window: its slot forgets it.
    virtual bool IsClosed() const { return false; }
};

// The three program-wide progress windows.
enum class ProgressSlot {
    kConnection,   // the connection's and the initialisation's transfer, the help download
    kDownload,     // data downloads and the formula library's progress requests
    kCalculation,  // batch formula calculations
};

// A prompt window: one for the program, shown a second after the first prompt.
class PromptWindow {
  public:
    virtual ~PromptWindow() = default;
    virtual ui::Window* GetWindow() = 0;
    virtual void SetPromptText(const std::string& text) = 0;
};

// The broker seat list: one broker's names and seats and the instruments in whose queues they
// stand.
class BrokerListWindow {
  public:
    virtual ~BrokerListWindow() = default;
    virtual ui::Window* GetWindow() = 0;
    // The seat (4 characters) becomes the selected one; false when no broker has it (with
    // `tellUser` the user is told so).
    virtual bool FindSeat(const char seat[4], bool tellUser) = 0;
    // An answer of the page whose frame shows the list (only while the list is visible).
    virtual void HandleCommData(const CommData& answer) = 0;
};

class FrameWindowFactory {
  public:
    virtual ~FrameWindowFactory() = default;
    // kind: the operation kind the window shows (2 connection with its details button, 3 or 6
    // calculations, 4 downloads). Null when no progress window can be made.
    virtual std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot /*slot*/, int /*kind*/,
                                                               ui::Window* /*parent*/) {
        return nullptr;
    }
    // The modeless alarm list window over parent; it sets *slot to null when its window goes.
    virtual ui::Window* MakeAlarmListWindow(ui::Window* /*parent*/, ui::Window** /*slot*/) {
        return nullptr;
    }
    // "预警设置" modally over parent with the alarm list window's settings.
    virtual int RunAlarmSettingsSheet(ui::Window* /*parent*/, ui::Window* /*alarmWindow*/) { return 0; }
    // Whether a new alarm shows the alarm list window (else only the status icon blinks).
    virtual bool AlarmPopsUpOnTrigger() { return false; }
    // The prompt window with its first text, not yet shown; null when none can be made.
    virtual std::unique_ptr<PromptWindow> MakePromptWindow(const std::string& /*text*/) { return nullptr; }
    // "指数条设置" modally over parent (the frame's command 30003).
    virtual int RunIndexBarDialog(ui::Window* /*parent*/) { return 0; }
    // "系统设置" modally over owner, on its page firstPage (a page id such as 30849, the common
    // indicators); the sheet's result.
    virtual int RunSystemSettingsSheet(ui::Window* /*owner*/, int /*firstPage*/) { return 0; }
    // The block manager modally over parent ("Compile Data" 1, mode 64); it hands the chosen
    // name back to parent with "Compile Data" 2.
    virtual int RunBlockManager(ui::Window* /*parent*/, int /*mode*/) { return 0; }
    // The instrument selection modally over the page frame: mode 0x200 switches the page to the
    // chosen instrument, 0x100 lays it over the page's chart; the market classes offered are
    // those of marketFilter (0 all).
    virtual int RunInstrumentSelection(ui::Window* /*frame*/, uint16_t /*mode*/, uint16_t /*marketFilter*/) {
        return 0;
    }
    // The instrument-inclusion dialog modally for the asking window ("Compile Data" 2, mode 0).
    virtual int RunIncludedStocks(ui::Window* /*asking*/, int /*mode*/) { return 0; }
    // The block-membership dialog over parent; null when none can be made.
    virtual std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window* /*parent*/) {
        return nullptr;
    }
    // The common text input modally: IDOK with *text the entry, else the dialog's result.
    virtual int RunPublicInput(const PublicInputRequest& /*request*/, std::string* /*text*/) {
        return ui::IDCANCEL;
    }
    // The communication library's settings of the data server's connection; IDOK when changed.
    virtual int RunDataServerSettings() { return 0; }
    // The broker seat list over parent (modeless, kept for the program); null when none can be made.
    virtual std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* /*parent*/) {
        return nullptr;
    }
    // The spot investment calculator, modeless over parent; it deletes itself with its window
    // and then sets *slot to null. Null when none can be made.
    virtual ui::Window* MakeInvestCalculator(ui::Window* /*parent*/, ui::Window** /*slot*/) {
        return nullptr;
    }
    // The one memo browser (made over parent when there is none) on the instrument, shown or
    // restored; false when there is none.
    virtual bool ShowMemoBrowser(ui::Window* /*parent*/, const CodeInfo* /*code*/) { return false; }
    // "请输入分析周期" (the multi-period's kind and count) modally without a parent: IDOK once
    // it wrote them where the multi-period reads them; any other result changed nothing.
    virtual int RunMultiPeriodInput() { return 0; }
    // "用户反馈" modally without a parent, the text put in front of the user's message given.
    virtual int RunFeedback(const std::string& /*leadingText*/) { return 0; }
    // "板块组合计算" modally without a parent.
    virtual int RunBlockCalculation() { return 0; }
    // The report tables' ranking menu items ("添加其他排名项目...") modally over parent.
    virtual int RunRankingItems(ui::Window* /*parent*/) { return 0; }
    // The star chart's axis choices ("选项") modally over parent.
    virtual int RunStarFieldOptions(ui::Window* /*parent*/) { return 0; }
    // The futures calculator, the floating profit calculator and the batch block editing, each
    // modally without a parent.
    virtual int RunFuturesCalculator() { return 0; }
    virtual int RunFloatingProfitCalculator() { return 0; }
    virtual int RunBlockBatch() { return 0; }
    // "成本分布设置" modally without a parent.
    virtual int RunCostDistributionSettings() { return 0; }
    // The range ranking ("阶段排行") modally over parent, without a prepared range.
    virtual int RunPhaseSort(ui::Window* /*parent*/) { return 0; }
    // The range ranking modally over parent, starting with the prepared dates and ranges.
    virtual int RunPreparedPhaseSort(ui::Window* /*parent*/, const PhaseSortPreparation& /*prepared*/) {
        return 0;
    }
    // The history-review window's content (a past day's chart); null leaves the window empty.
    virtual std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent();
};
FrameWindowFactory& GetFrameWindowFactory();
// Null restores the default, which makes no windows.
void SetFrameWindowFactory(std::unique_ptr<FrameWindowFactory> factory);

// ---- progress windows
ProgressWindow* GetProgressWindow(ProgressSlot slot);
// The slot's window (made when it is empty) with the text; null when none can be made.
ProgressWindow* OpenProgressWindow(ProgressSlot slot, int kind, ui::Window* parent,
                                   const std::string& text);
void CloseProgressWindow(ProgressSlot slot);
// What the slot's stop does while its work runs (a download clears its keep-running word); the
// window's stop button calls StopProgress. Closing the window forgets the action.
void SetProgressStopAction(ProgressSlot slot, std::function<void()> action);
void StopProgress(ProgressSlot slot);

// What a formula job reports with "Compile Data" 4 to its reply window.
struct CalcJobProgress {
    int32_t total = 0;
    int32_t done = 0;
    const void* result = nullptr;  // the instrument's result record, or null
};
// The calculation window shows the job's progress ("进行中: done / total").
void ShowCalculationProgress(const CalcJobProgress& progress);

// ---- the alarm list window
// Null while there is none.
ui::Window* GetAlarmWindow();
// The alarm list window, made (centred, over parent) when there is none; null when it cannot be.
ui::Window* EnsureAlarmWindow(ui::Window* parent);
// The alarm codes the alarm window takes with "Compile Data".
inline constexpr ui::WPARAM kAlarmStart = 3;
inline constexpr ui::WPARAM kAlarmStop = 4;
inline constexpr ui::WPARAM kAlarmIsRunning = 5;
inline constexpr ui::WPARAM kAlarmInstruments = 7;  // lParam: std::vector<const CodeInfo*>*
// The alarm window exists and answers that it runs.
bool IsAlarmRunning();
// The alarm window goes (it keeps its settings as it goes): the end of the program, which does
// not wait for the page frames to be destroyed.
void DestroyAlarmWindow();
// Hands an answer to the alarm window while it runs ("TAV Comm Data", wParam 0).
void PassAnswerToAlarmWindow(ui::LPARAM record);

// The alarm window's instruments (each alarm record begins with its code) as a push
// subscription (0x0A03) and a quote request (0x0201), sent through the host's batch sender;
// false when there is no alarm window or it names no instrument.
bool BuildPushSubscription(CQXBaseMainFrame* host);

// ---- the broker seat list
// The broker seat list (made once) at the seat: -1 when no broker has it (the window stays as
// it was), else centred and shown, 1; 0 when there is no such window.
int ShowBrokerSeat(const char seat[4], ui::Window* parent);
// The broker seat list (made once over parent) centred and shown; false when there is none.
bool ShowBrokerList(ui::Window* parent);
// The list while it exists; null otherwise.
BrokerListWindow* GetBrokerListWindow();
void DestroyBrokerListWindow();

// ---- the spot investment calculator
// The one calculator: made over parent when there is none, then shown centred on the main
// window and brought to the top; false when none can be made.
bool ShowInvestCalculator(ui::Window* parent);
ui::Window* GetInvestCalculator();
// Closes a calculator still open (the end of the page frame that is its parent).
void DestroyInvestCalculator();

// ---- the system settings
// The settings sheet on the page; after OK the main frame takes its boss key and the tip settings
// again. The sheet's result (0 while the sheet is not there).
int ShowSystemSettings(ui::Window* owner, int firstPage);

// ---- the prompt window
// The text without its surrounding blanks. The first prompt makes the window, centred and shown
// a second later; a later non-empty text replaces the window's and shows it when hidden.
void ShowPromptText(const std::string& text);
// The prompt window, or null (tests, the end of the program).
PromptWindow* GetPromptWindow();
void DestroyPromptWindow();

// ---- dialogs the frame opens for its callers
// The block-membership dialog (made once) for the instrument, its blocks found, shown; false
// when there is no dialog.
bool ShowBlockIncludeDialog(const StockUserInfo* stock, ui::Window* parent);
void DestroyBlockIncludeDialog();
// The common text input: the entry on OK, else "".
std::string ShowPublicInput(const PublicInputRequest& request);
// The data server's connection settings; after a change the quote service reads its site
// record again. The dialog's result.
int ShowDataServerSettings();
