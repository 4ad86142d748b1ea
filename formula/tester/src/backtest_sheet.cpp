// The backtest sheet.
#include "formula_tester/backtest_sheet.h"

#include <exception>

#include "base/text.h"
#include "common/run_log.h"
#include "formula/expression.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/page_buy.h"
#include "formula_tester/page_indicator.h"
#include "formula_tester/page_model.h"
#include "formula_tester/page_result.h"
#include "formula_tester/page_run_list.h"
#include "formula_tester/page_sell.h"
#include "formula_tester/backtest_result_dialog.h"
#include "formula_tester/sheet_messages.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Number of fixed wizard pages. A higher page count means that the run list page has been added
// behind them, and SetRunningState relies on that.
constexpr int kBasePageCount = 5;
const char* const kTabTexts[kBasePageCount] = {"①", "②", "③", "④", "⑤"};
// These three captions also serve as state: OnWizardFinish reads the button's text to decide what
// a press does, so text set elsewhere must match them exactly.
constexpr const char* kExecuteText = "执行";
constexpr const char* kStopText = "停止";
constexpr const char* kDetailsText = "详情";

void Report(const std::string& text) {
    AppendErrorReport("RazuruzUdoRav", "SheetExchMain", __LINE__, text);
}

}  // namespace

CSheetExchMain::CSheetExchMain(Window* parent)
    : CTavNewWizDialog(kTemplateExchSheet, parent), engine_(std::make_unique<CExchCalcMain>()) {
    RegisterTesterTemplates();
    RegisterLibraryMessages();
}

CSheetExchMain::~CSheetExchMain() {
    // The calculation thread works on engine_, so it has to end before the members are destroyed.
    // The global engine pointer is reset only if it still refers to this sheet's engine.
    StopAndWait();
    if (GetCurrentSheetEngine() == engine_.get()) SetCurrentSheetEngine(nullptr);
}

bool CSheetExchMain::OnInitDialog() {
    SetPlaceholder(sheet_ids::kPlaceholder);
    SetCurrentSheetEngine(engine_.get());
    // Progress and completion arrive as messages to this window, so the target can be set only now
    // that the handle exists.
    engine_->SetNotifyTarget(m_hWnd, GetHostMessages().compileData);

    // Each page is loaded from the engine before it is moved into the wizard. The order of the
    // AddPage calls fixes the indices 0 to 4 that the tabs and JumpToPage use.
    auto indicator = std::make_unique<CWizPageExchSelIndicator>();
    indicator->LoadFromEngine(&engine_->GetExp());
    AddPage(std::move(indicator), kTemplatePageIndicator);
    auto buy = std::make_unique<CWizPageExchBuy>();
    buy->LoadFromEngine(&engine_->GetBuy());
    AddPage(std::move(buy), kTemplatePageBuy);
    auto sell = std::make_unique<CWizPageExchSell>();
    sell->LoadFromEngine(&engine_->GetSell());
    AddPage(std::move(sell), kTemplatePageSell);
    auto model = std::make_unique<CWizPageExchModel>();
    model->LoadFromEngine(&engine_->GetModel());
    AddPage(std::move(model), kTemplatePageModel);
    AddPage(std::make_unique<CWizPageExchResult>(), kTemplatePageResult);

    progress_.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, Rect(), this, sheet_ids::kProgress);
    progress_.SetRange32(0, 100);
    progress_.ShowWindow(SW_HIDE);
    tabs_.Create(this, sheet_ids::kTabStrip, kBasePageCount);
    // Tab i gets the id kTemplatePageIndicator + i, so the page template ids must be consecutive
    // and in page order. The third tab, i = 2, carries the id of the sell page; SyncTab finds tabs
    // by these ids.
    for (int i = 0; i < kBasePageCount; ++i)
        tabs_.SetItem(i, kTabTexts[i], int(kTemplatePageIndicator) + i, nullptr);
    tabs_.SetCallback(&CSheetExchMain::OnTabClicked, this);
    tabs_.SelectItem(0);

    Rect strip;
    // The strip fills the space left of the Back button: with client.left at 0 and the button
    // starting at 200, it runs from 4 to 192. Without that button a fixed strip 100 wide near the
    // bottom is used.
    if (Window* back = GetDlgItem(kIdWizardBack)) {
        Rect button, client;
        back->GetWindowRect(&button);
        ScreenToClient(&button);
        GetClientRect(&client);
        strip = Rect(client.left + 4, button.top + 1, button.left - 8, button.bottom - 1);
    } else {
        Rect client;
        GetClientRect(&client);
        strip = Rect(client.left + 4, client.bottom - 20, client.left + 104, client.bottom - 10);
    }
    // Progress bar and tab strip occupy the same rectangle, and SetRunningState shows one or the
    // other.
    progress_.MoveWindow(strip);
    tabs_.MoveWindow(strip);
    tabs_.LayOut();
    tabs_.ShowWindow(SW_SHOW);
    // The base initialisation comes last, when the pages and the strip are already in place.
    return CTavNewWizDialog::OnInitDialog();
}

void CSheetExchMain::SyncTab() {
    try {
        if (CTavNewWizPage* active = GetActivePage()) tabs_.SelectItemById(int(active->pageId()));
    } catch (const std::exception&) {
        Report("SetCurTab Other exception...");
    }
}

// Returns true only if a run list page was there and has been removed. TakePage hands over
// ownership, so the page gets its leave call and loses its window before the object dies at the
// end of the block.
bool CSheetExchMain::RemoveUnionPage() {
    try {
        CTavNewWizPage* page = FindPage(kTemplatePageRunList);
        if (page == nullptr) return false;
        std::unique_ptr<CTavNewWizPage> taken = TakePage(page);
        taken->OnLeavePage(WizardDirection::kBack);
        if (taken->m_hWnd) taken->DestroyWindow();
        return true;
    } catch (const std::exception&) {
        Report("exception...");
        return false;
    }
}

void CSheetExchMain::OnWizardNext() {
    try {
        CTavNewWizDialog::OnWizardNext();
    } catch (const std::exception&) {
        Report("Other exception...");
    }
    SyncTab();
}

void CSheetExchMain::OnWizardBack() {
    try {
        // The run list is a temporary page behind the fixed ones. Going back from it discards it
        // and shows the last remaining page, instead of taking an ordinary step back.
        if (RemoveUnionPage())
            ShowLastPage();
        else
            CTavNewWizDialog::OnWizardBack();
    } catch (const std::exception&) {
        Report("Other exception...");
    }
    SyncTab();
}

void CSheetExchMain::OnWizardFinish() {
    try {
        // Edits on the active page are written to the engine before the button's action is chosen,
        // so a calculation started here uses what is on screen.
        if (auto* page = dynamic_cast<CWizPageExchBase*>(GetActivePage())) {
            page->ReadControls();
            page->SaveToEngine(nullptr);
        }
        const std::string text = GetDlgItemText(kIdWizardExecute);
        if (text == kStopText) {
            StopExchCalc();
        } else if (text == kExecuteText) {
            if (StartExchCalc(engine_.get()) != 0) TesterWarning(this, "开始交易评测计算失败!");
        } else if (auto* runs = dynamic_cast<CWizPageUnionExchCaclResult*>(FindPage(kTemplatePageRunList))) {
            runs->OpenSelectedRun();
        }
    } catch (const std::exception& e) {
        Report(std::string("Other Exception: ") + e.what());
    }
}

int CSheetExchMain::OnTabClicked(void* user, int index, int) {
    auto* sheet = static_cast<CSheetExchMain*>(user);
    if (sheet == nullptr || !sheet->IsWindow()) return 1;
    return sheet->JumpToPage(index);
}

// Returns 0 after a jump, 1 if the target is already active or could not be shown, and -1 if the
// active page refuses to be left in that direction.
int CSheetExchMain::JumpToPage(int a) {
    // The index must be read before the run list is removed. Coming from that page b is 5, so
    // every fixed page counts as a step back, including page 4.
    const int b = GetActiveIndex();
    RemoveUnionPage();
    CTavNewWizPage* active = GetActivePage();
    WizardDirection direction = WizardDirection::kNext;
    if (a < b) {
        // After the run list has gone, b equals the page count (5 < 5 fails), so the page that
        // became active is not asked for permission; the user was not leaving it.
        if (b < GetPageCount() && active != nullptr && active->GetBackPageId() == kWizardStay) return -1;
        direction = WizardDirection::kBack;
    } else if (a == b) {
        return 1;
    } else if (active != nullptr && active->GetNextPageId() == kWizardStay) {
        return -1;
    }
    if (!ShowPage(GetPage(a), direction)) return 1;
    // Only the last page offers the execute button; with five pages that is index 4. Elsewhere
    // Next is enabled, and Back everywhere but on page 0.
    if (a > 0 && a == GetPageCount() - 1) {
        EnableBack(true);
        EnableNext(false);
        EnableExecute(true);
    } else {
        EnableBack(a > 0);
        EnableNext(true);
        EnableExecute(false);
    }
    return 0;
}

void CSheetExchMain::SetRunningState(bool running) {
    // When idle, the caption depends on whether the run list page exists, so that page must be
    // added or removed before this call.
    const bool runList = GetPageCount() > kBasePageCount;
    SetExecuteText(running ? kStopText : runList ? kDetailsText : kExecuteText);
    progress_.ShowWindow(running ? SW_SHOW : SW_HIDE);
    tabs_.ShowWindow(running ? SW_HIDE : SW_SHOW);
    progress_.SetPos(0);
}

bool CSheetExchMain::ShowSingleResult(int64_t runIndex) {
    // result_ tells whether a live window exists, while resultOwner_ holds the object. If the
    // window was destroyed, the replacement is built first and the old object is freed on
    // assignment. Attach and centring happen once per window; ShowRun happens for every result.
    if (result_ == nullptr) {
        // The window clears result_ when it is gone; the object stays with the sheet.
        resultOwner_ = std::make_unique<CDlgSingleExchCalcResult>(GetParent(), &result_);
        result_ = resultOwner_.get();
        result_->Attach(engine_.get(), runIndex);
        result_->CenterWindow(this);
    }
    result_->ShowRun(runIndex);
    return true;
}

void CSheetExchMain::ShowFailure(int code) {
    const char* text = nullptr;
    switch (code) {
        case 1: text = "计算失败:未知的原因!"; break;
        case 100: text = "计算失败:没有用于计算的数据!"; break;
        case 101: text = "计算失败:传入无效的参数!"; break;
        case 102: text = "计算失败:没有指定公式或公式不正确!"; break;
        case 103: text = "计算失败:单支股票的计算不成功!"; break;
        case 104: text = "计算失败:系统内存不足或其它内存错误!"; break;
        case 105: text = "计算失败:对各股票评测结果的统计不成功!"; break;
        // Unlisted codes, 0 among them, produce no message.
        default: break;
    }
    if (text != nullptr) TesterWarning(this, text);
}

void CSheetExchMain::OnCalculationFinished() {
    const TExchOptimize& ranges = engine_->GetOptimize();
    // With no parameter selected for optimisation there is one run, index 0, and it opens directly
    // in the result window. Otherwise the runs are listed on an extra page, which is reused if it
    // is still there.
    if (ranges.SelectedCount() == 0) {
        ShowSingleResult(0);
        return;
    }
    auto* page = dynamic_cast<CWizPageUnionExchCaclResult*>(FindPage(kTemplatePageRunList));
    if (page != nullptr) {
        ShowPageById(kTemplatePageRunList);
    } else {
        auto made = std::make_unique<CWizPageUnionExchCaclResult>();
        // The raw pointer stays usable after the move because the wizard then owns the same
        // object.
        page = made.get();
        AddPage(std::move(made), kTemplatePageRunList);
        ShowPageById(kTemplatePageRunList);
        if (!page->SetupList()) {
            TesterWarning(this, "显示计算结果失败!");
            return;
        }
    }
    page->Refill();
}

// Handles the engine's notifications and then passes the code on to the active page. That page is
// looked up after the switch, so after a finished optimisation it is the run list that gets the
// message.
LRESULT CSheetExchMain::OnCompileData(WPARAM code, LPARAM value) {
    switch (code) {
        case kExchProgress:
            progress_.SetPos(int(value));
            break;
        case kExchStarted:
            SetRunningState(true);
            engine_->SetSettingsOpen(false);
            // Parameter values are saved at the start and restored on both failure and finish, so
            // the values tried during a run do not remain in the settings.
            engine_->SaveParamValues(nullptr);
            break;
        case kExchFailed:
            SetRunningState(false);
            engine_->SetSettingsOpen(true);
            ShowFailure(int(value));
            engine_->RestoreParamValues(nullptr);
            break;
        case kExchFinished:
            engine_->RestoreParamValues(nullptr);
            // This has to precede SetRunningState: it may add the run list page, and the button
            // caption is chosen from the page count.
            OnCalculationFinished();
            SetRunningState(false);
            engine_->SetSettingsOpen(true);
            break;
        case kSheetFormulaChosen: {
            auto* formula = UnpackPtr<CExpression>(value);
            // A null or unchanged formula ends here and is not forwarded, so the buy rules are not
            // reset for nothing.
            if (formula == nullptr || formula == engine_->GetExp().formula) return 0;
            // The buy rules are the calculation's while it runs.
            if (EngineIdle(*engine_)) {
                // The rules are changed on a copy and handed back through SetHead. The page is
                // then reloaded from the engine, and its controls are refilled only if its window
                // exists.
                TExchBuy buy = engine_->GetBuy();
                buy.ResetForFormula(formula, kFirstLineName);
                engine_->SetHead(&buy);
                if (auto* page = dynamic_cast<CWizPageExchBuy*>(FindPage(kTemplatePageBuy))) {
                    page->LoadFromEngine(&engine_->GetBuy());
                    if (page->m_hWnd) page->FillControls();
                }
            }
            break;
        }
        default:
            break;
    }
    if (CTavNewWizPage* active = GetActivePage())
        active->SendMessage(GetHostMessages().compileData, code, value);
    return 0;
}

void CSheetExchMain::StopAndWait() {
    if (!engine_) return;
    WaitExchCalc(engine_.get());
}

void CSheetExchMain::CloseSheet() { OnCancel(); }

void CSheetExchMain::OnCancel() {
    // Every way of closing stops the calculation and waits for its thread: it works on this
    // sheet's engine.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->created() && !GetPage(i)->OnQueryCancel()) return;
    StopAndWait();
    if (result_ != nullptr && result_->m_hWnd) result_->DestroyWindow();
    // The call names CTavBaseDialog directly, so any cancel handling in the wizard class is
    // bypassed; the pages were already asked above.
    CTavBaseDialog::OnCancel();
}

bool CSheetExchMain::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == sheet_ids::kClose && HIWORD(wParam) == BN_CLICKED) {
        CloseSheet();
        return true;
    }
    return CTavNewWizDialog::OnCommand(wParam, lParam);
}

bool CSheetExchMain::PreTranslateMessage(MSG* msg) {
    // The active page gets each message first and can consume it before the wizard treats it as a
    // dialog key.
    if (CTavNewWizPage* active = GetActivePage())
        if (active->PreTranslateMessage(msg)) return true;
    return CTavNewWizDialog::PreTranslateMessage(msg);
}

LRESULT CSheetExchMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HostMessages& messages = GetHostMessages();
    // A message id of 0 means that none was registered. Without that test WM_NULL, which is also
    // 0, would be taken for a notification.
    if (messages.compileData != 0 && message == messages.compileData) return OnCompileData(wParam, lParam);
    if (messages.compileDragData != 0 && message == messages.compileDragData) {
        if (CTavNewWizPage* active = GetActivePage()) active->SendMessage(message, wParam, lParam);
        return 0;
    }
    // Return acts as the button that is currently usable: Next while it is enabled, otherwise the
    // execute button with its present meaning.
    if (message == WM_KEYDOWN && wParam == WPARAM(VK_RETURN)) {
        if (Window* next = GetDlgItem(kIdWizardNext)) {
            if (next->IsWindowEnabled())
                OnWizardNext();
            else
                OnWizardFinish();
            return 0;
        }
    }
    // This covers destruction that did not go through OnCancel. After a normal close the result
    // window has already cleared result_, so it is not destroyed twice.
    if (message == WM_DESTROY) {
        StopAndWait();
        if (result_ != nullptr && result_->m_hWnd) result_->DestroyWindow();
    }
    return CTavNewWizDialog::WindowProc(message, wParam, lParam);
}

void RunBacktestSheet(Window* parent) {
    CSheetExchMain sheet(parent);
    ResourceScope resources(LibraryResources());
    // The dialog is modal, so the sheet and its engine can live on the stack; the resource scope
    // stays open until it closes.
    sheet.DoModal();
}
