// The trading-system selection dialog.
#include "formula_tester/exch_optimize_dialog.h"

#include <ctime>

#include "common/stock_user_info.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/small_list_dialogs.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/system_selection_run.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/styles.h"
#include "ui/messages.h"
#include "ui/resources.h"

using namespace ui;
using namespace optimize_ids;

namespace {

// The host's instrument of its active page.
constexpr WPARAM kRequestActiveInstrument = 71;
// The order is significant: ToggleStart passes the selected index plus 1 to the engine as the
// criterion.
const char* const kTargets[] = {"利润率", "年回报", "胜率", "交易数", "成功率"};
constexpr int kNameColumnWidth = 130;
// This text is also the dialog's running flag, since ToggleStart compares the button's caption
// with it.
constexpr const char* kStartText = "开始";
constexpr const char* kStopText = "停止";
constexpr const char* kDateFormat = "yyyy年MM月dd日 dddd";

// The C library counts years from 1900 and months from 0: for 5 March 2024 it holds 124 and 2, and
// one year back gives 2023, 3, 5.
SYSTEMTIME Today(int yearsBack) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME t;
    t.wYear = uint16_t(local.tm_year + 1900 - yearsBack);
    t.wMonth = uint16_t(local.tm_mon + 1);
    t.wDay = uint16_t(local.tm_mday);
    return t;
}

}  // namespace

CDlgExchOptimize::CDlgExchOptimize(Window* parent)
    : CTavBaseDialog(kTemplateExchOptimize, parent), engine_(std::make_unique<CExchCalcSelect>()) {
    RegisterTesterTemplates();
    RegisterLibraryMessages();
}

// The engine member is destroyed after this body, so the thread using it has to be finished here.
CDlgExchOptimize::~CDlgExchOptimize() { StopAndWait(); }

bool CDlgExchOptimize::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kList, this);
    // The progress bar takes the place of a frame in the template. The frame's rectangle comes in
    // screen coordinates, while a child window is placed in client coordinates.
    Rect bar;
    GetDlgItem(kProgressFrame)->GetWindowRect(&bar);
    ScreenToClient(&bar);
    progress_.Create(WS_CHILD, bar, this, kProgress);
    target_.SubclassDlgItem(kTarget, this);
    period_.SubclassDlgItem(kPeriod, this);
    from_.SubclassDlgItem(kFrom, this);
    to_.SubclassDlgItem(kTo, this);
    SetDlgItemText(kStart, kStartText);
    progress_.ShowWindow(SW_HIDE);
    engine_->SetListAndProgress(&list_, &progress_);
    // The engine reports to this window with the same message number that WindowProc compares
    // against.
    engine_->SetNotifyTarget(m_hWnd, GetHostMessages().compileData);

    engine_->SetupList(&list_);
    // The formula names are wider than the value columns.
    list_.SetColumnWidth(0, kNameColumnWidth);
    if (CDlgFormulaMan* manager = GetFormulaManDialog())
        engine_->CollectFormulas(manager->FindTreeByKind(kFormulaSystem));
    engine_->FillList(&list_);

    // Ticked before EnableDates reads it, so both date pickers start disabled.
    CheckDlgButton(kAllLocal, BST_CHECKED);
    EnableDates();
    for (const char* t : kTargets) target_.AddString(t);
    target_.SetCurSel(0);
    period_.AddString("日线");
    period_.SetCurSel(0);
    // The fields are year, month, day of the week and day, so these are 1 January 1978 and 1
    // January 2038.
    const SYSTEMTIME earliest{1978, 1, 0, 1}, latest{2038, 1, 0, 1};
    for (DateTimeCtrl* picker : {&from_, &to_}) {
        picker->SetRange(&earliest, &latest);
        picker->SetFormat(kDateFormat);
    }
    const SYSTEMTIME yearAgo = Today(1);
    from_.SetTime(&yearAgo);
    return true;
}

void CDlgExchOptimize::EnableDates() {
    const bool allLocal = IsDlgButtonChecked(kAllLocal) == BST_CHECKED;
    from_.EnableWindow(!allLocal);
    to_.EnableWindow(!allLocal);
}

// The extra instrument is settled once: the first chosen one, or else the host's active one. Later
// calls keep it and only clear the instrument list. If the host gives none, the next call asks
// again.
void CDlgExchOptimize::UseDefaultInstrument() {
    if (extra_ == nullptr) {
        extra_ = !chosen_.empty() ? &chosen_.front()
                                  : UnpackPtr<StockUserInfo>(SendHostRequest(kRequestActiveInstrument, 0));
        engine_->SetExtraInstrument(extra_);
    }
    engine_->SetInstruments({});
}

void CDlgExchOptimize::ChooseOwnInstruments() {
    // The dialog edits a copy, so leaving it without OK keeps the present choice.
    std::vector<StockUserInfo> chosen = chosen_;
    CDlgStockList dialog(this, &chosen, extra_);
    int result = 0;
    {
        ResourceScope resources(LibraryResources());
        result = dialog.DoModal();
    }
    if (result != IDOK) return;
    // The extra instrument may point into the old list.
    if (extra_ != nullptr && !chosen_.empty() && extra_ >= &chosen_.front() && extra_ <= &chosen_.back()) {
        // The copy must be made before chosen_ is replaced below, which frees the elements that
        // extra_ may point to.
        extraCopy_ = *extra_;
        extra_ = &extraCopy_;
        engine_->SetExtraInstrument(extra_);
    }
    chosen_ = std::move(chosen);
    // The engine receives pointers into chosen_, so any change to that vector must be followed by
    // a new SetInstruments call.
    std::vector<StockUserInfo*> pointers;
    for (StockUserInfo& s : chosen_) pointers.push_back(&s);
    engine_->SetInstruments(std::move(pointers));
}

void CDlgExchOptimize::ToggleStart() {
    if (GetDlgItemText(kStart) == kStartText) {
        SetDlgItemText(kStart, kStopText);
        GetDlgItem(kHint)->ShowWindow(SW_HIDE);
        progress_.ShowWindow(SW_SHOW);
        // The ticked formulas and the criterion are handed over before Start, so that the run
        // begins with them.
        engine_->CollectChosen(&list_);
        engine_->SetCriterion(target_.GetCurSel() + 1);
        engine_->Start();
    } else {
        // This only requests the stop and does not wait; joining the thread is left to
        // StopAndWait.
        SetDlgItemText(kStart, kStartText);
        progress_.ShowWindow(SW_HIDE);
        engine_->Stop();
    }
}

// Can be called repeatedly: closing may reach it from OnCancel, WM_DESTROY and the destructor, and
// WaitExchCalc finds nothing left to join after the first time. The null test matters because
// WaitExchCalc takes a null engine to mean the threads of every engine.
void CDlgExchOptimize::StopAndWait() {
    if (!engine_) return;
    engine_->Stop();
    WaitExchCalc(engine_.get());
}

void CDlgExchOptimize::OnCancel() {
    // The calculation thread works on this dialog's engine: it ends before the dialog does.
    StopAndWait();
    CTavBaseDialog::OnCancel();
}

bool CDlgExchOptimize::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case kAllLocal: EnableDates(); return true;
            case kTickAll: engine_->CheckAll(&list_, IsDlgButtonChecked(kTickAll) == BST_CHECKED); return true;
            case kDefaultRange: UseDefaultInstrument(); return true;
            case kOwnRange: ChooseOwnInstruments(); return true;
            case kStart: ToggleStart(); return true;
            case kQuit: OnCancel(); return true;
            default: break;
        }
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgExchOptimize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT compileData = GetHostMessages().compileData;
    // A number of 0 means no message is registered; without this test it would match WM_NULL.
    if (compileData != 0 && message == compileData) {
        // The engine handles the notification first, then a completed selection returns the
        // controls to their idle state.
        engine_->OnNotify(wParam, lParam);
        if (wParam == kSelectComplete) {
            SetDlgItemText(kHint, "完成优选!");
            GetDlgItem(kHint)->ShowWindow(SW_SHOW);
            progress_.ShowWindow(SW_HIDE);
            SetDlgItemText(kStart, kStartText);
        }
        return 0;
    }
    // The window still exists at this point, so messages the thread sends while it is being joined
    // can still be handled.
    if (message == WM_DESTROY) StopAndWait();
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

void RunTradingSystemSelection(Window* parent) {
    CDlgExchOptimize dialog(parent);
    // Must last until DoModal returns, since the dialog's resources are looked up while it is in
    // force.
    ResourceScope resources(LibraryResources());
    dialog.DoModal();
}
