// The page frame's answers to "Compile Data" and "Compile Drag Data": what the formula library,
// the engine and the jobs ask of the client's instrument tables and pages.
#include <cstring>

#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "chart/frame_host.h"
#include "formula/select_calc_param.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "frame/frame_dialog_codes.h"
#include "frame/frame_windows.h"
#include "frame/keyboard_wizard.h"
#include "qdata/init_packet_worker.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/status_window.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

// Request codes the frame answers.
enum CompileDataCode : ui::WPARAM {
    kCodeSharedContext = 0,
    kCodeJobProgress = 4,
    kCodeJobDone = 5,
    kCodeInstrument = 19,
    kCodeNothing20 = 20,
    kCodeRegisterBlockStatistics = 22,
    kCodeOpenWizard = 23,
    kCodeRegisterAlarmHits = 28,
    kCodePageInstruments = 32,
    kCodeNothing38 = 38,
    kCodeAlarmRun = 40,
    kCodeAlarmShow = 41,
    kCodeAlarmSettings = 42,
    kCodePushSubscription = 43,
    kCodeBlocksChanging = 45,
    kCodeMarketPriceUnit = 68,
    kCodeCurrentInstrument = 71,
    kCodeCancelProgress = 72,
    kCodeInstrumentByText = 0x10001,
    kCodePriceUnit = 0x10002,
    kCodeDecimals = 0x10003,
    kCodeFindOrCurrent = 0x10008,
};

// The instrument answered for an unknown key: the client's default record, owned here.
StockUserInfo* DefaultInstrument() {
    // The record is built once, on the first call, and lives until the process ends. Each caller
    // gets the same address, so a change made through the pointer shows up in later answers for
    // unknown keys.
    static StockUserInfo record = [] {
        StockUserInfo r;
        r.codeInfo = CodeInfo(0x1101, "000001");
        return r;
    }();
    return &record;
}

// The status bar's alert icon blinks ("Compile Data" 0 to the status window).
void BlinkStatusAlert() {
    shell::CMainFrame* main = shell::GetMainFrame();
    shell::CQXStatusWnd* status = main ? main->StatusWindow() : nullptr;
    // Both the main frame and its status bar may be absent, and a status object without a window
    // handle is skipped too, so a blink asked for too early is dropped.
    if (status && status->GetSafeHwnd())
        status->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), 0, 0);
}

ui::LRESULT SendAlarmWindow(ui::Window* alarm, ui::WPARAM code) {
    return alarm->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), code, 0);
}

// The instrument of a key while the workers may be rebuilding the tables.
StockUserInfo* LockedFindStock(const CodeInfo* key) {
    // std::mutex is not recursive: a caller that already holds this one must call FindStock
    // directly, as going through here would lock it twice on the same thread.
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(key, false);
}

}  // namespace

ui::LRESULT CQXChildFrame::OnCompileData(ui::WPARAM code, ui::LPARAM lParam) {
    // The code decides how lParam is read: as a packed pointer, a window handle or a plain number.
    // It also decides what the result means, so 0 can be "no record", "no progress window" or just
    // "done". Codes from here and codes passed on to OnDialogCode share this switch, so two codes
    // with the same value do not compile.
    switch (code) {
        case kCodeSharedContext:
            return shell::AnswerSharedContext();
        // The window is given index + 1, so a job at index 0 of 200 shows as 1 of 200. A null
        // record leaves the window as it was.
        case kCodeJobProgress: {
            // A job that has this frame as reply window tells its progress.
            if (const auto* progress = ui::UnpackPtr<const FormulaCalcProgress>(lParam))
                ShowCalculationProgress({progress->total, progress->index + 1, progress->result});
            return 0;
        }
        case kCodeJobDone:
            CloseProgressWindow(ProgressSlot::kCalculation);
            return 0;
        case kCodeAlarmRun: {
            ui::Window* alarm = EnsureAlarmWindow(this);
            if (!alarm) return 0;
            // Just 1 and 0 act here: 1 starts the alarm and blinks the icon, 0 stops it without a
            // blink. Another value sends nothing, though the alarm window has been asked for by
            // then.
            if (lParam == 1) {
                SendAlarmWindow(alarm, kAlarmStart);
                BlinkStatusAlert();
            } else if (lParam == 0) {
                SendAlarmWindow(alarm, kAlarmStop);
            }
            return 0;
        }
        case kCodeAlarmShow: {
            ui::Window* alarm = EnsureAlarmWindow(this);
            if (!alarm) return 0;
            // A caller that passes 1 gets the window whatever the setting says. For other values
            // the factory's pop-up setting decides, and the blinking icon stands in for the window
            // when it is off.
            if (lParam == 1 || GetFrameWindowFactory().AlarmPopsUpOnTrigger())
                alarm->ShowWindow(ui::SW_SHOW);
            else
                BlinkStatusAlert();
            return 0;
        }
        case kCodeAlarmSettings: {
            ui::Window* alarm = EnsureAlarmWindow(this);
            if (!alarm) return 0;
            ui::Window* parent = lParam ? ui::Window::FromHandle(ui::HWND(lParam)) : this;
            // The fallback to the frame is needed twice: for a zero handle above, and here for a
            // handle that FromHandle cannot turn into a window.
            GetFrameWindowFactory().RunAlarmSettingsSheet(parent ? parent : this, alarm);
            return 0;
        }
        case kCodePushSubscription:
            BuildPushSubscription(this);
            return 0;
        case kCodeCancelProgress: {
            // The result tells the caller whether there was a calculation window to cancel: 1 if
            // so, 0 if none was open.
            ProgressWindow* progress = GetProgressWindow(ProgressSlot::kCalculation);
            if (!progress) return 0;
            progress->CancelWithoutQuestion();
            return 1;
        }
        case kCodeInstrument: {
            const auto* key = ui::UnpackPtr<const CodeInfo>(lParam);
            // A null key and an unknown key end alike in the default record, so this code does not
            // answer 0, unlike the lookup by text below.
            StockUserInfo* found = key ? LockedFindStock(key) : nullptr;
            return ui::PackPtr(found ? found : DefaultInstrument());
        }
        case kCodeRegisterBlockStatistics:
            // Later block-group and statistics answers go to this handle. kCodeFreeStatistics sets
            // it back to 0.
            blockStatsWindow_ = ui::HWND(lParam);
            return 0;
        case kCodeOpenWizard: {
            const auto* request = ui::UnpackPtr<const WizardKeyRequest>(lParam);
            if (!request || !request->message) return 0;
            // The asking window may have closed before the request is handled; the wizard then
            // opens over the frame instead.
            ui::Window* over = request->window != 0 && ui::IsWindow(request->window)
                                   ? ui::Window::FromHandle(request->window)
                                   : this;
            return ui::LRESULT(
                OpenKeyboardWizard(over, request->message->message, request->message->wParam));
        }
        case kCodeRegisterAlarmHits:
            // The handle is stored unchecked, since SendTo tests it again for each hit.
            alarmHitWindow_ = ui::HWND(lParam);
            return 0;
        case kCodePageInstruments: {
            std::vector<StockUserInfo*> instruments;
            CollectViewRequests(&instruments, -1, nullptr, nullptr);
            if (instruments.empty()) return 0;
            // An lParam of 0 or -1 asks for the count alone. Otherwise the window gets the address
            // of the local vector, which is gone once this handler returns, so the receiver must
            // copy what it wants to keep during the call.
            if (lParam != -1 && lParam != 0 && ui::IsWindow(ui::HWND(lParam)))
                ui::SendMessage(ui::HWND(lParam), shell::SuiteMessageId(shell::SuiteMessage::kCompileData),
                                0, ui::PackPtr(&instruments));
            return ui::LRESULT(instruments.size());
        }
        case kCodeBlocksChanging:
            blocksChanged_ = true;
            if (PageView* view = GetActivePageView()) view->OnBlocksChanging();
            return 0;
        case kCodeMarketPriceUnit: {
            CodeInfo key;
            // The key carries a market type and no code, so the unit asked for is that of the
            // market. Bits of lParam above the low 16 are dropped.
            key.marketType = uint16_t(lParam);
            const int unit = GetStockPriceUnit(&key);
            // A unit of 0 or less is raised to 1, so the caller can divide by the answer.
            return unit < 1 ? 1 : unit;
        }
        case kCodeCurrentInstrument:
            return ui::PackPtr(GetCurrentStock());
        case kCodeInstrumentByText: {
            const char* text = ui::UnpackPtr<const char>(lParam);
            if (!text) return 0;
            std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
            return ui::PackPtr(FindStockByCode(text, 0, kFindByCode, false));
        }
        case kCodePriceUnit: {
            const auto* key = ui::UnpackPtr<const CodeInfo>(lParam);
            // Unlike kCodeMarketPriceUnit there is no floor of 1 here: a null key gives 0, and the
            // looked-up unit is passed on unchanged.
            return key ? GetStockPriceUnit(key) : 0;
        }
        case kCodeDecimals: {
            const auto* key = ui::UnpackPtr<const CodeInfo>(lParam);
            return key ? ui::LRESULT(uint16_t(GetStockDecimals(key))) : 0;
        }
        case kCodeFindOrCurrent: {
            const auto* key = ui::UnpackPtr<const CodeInfo>(lParam);
            // A missing key is answered with 0 and does not fall back to the current instrument;
            // that fallback is left to FindStockOrCurrent, for a key that was given.
            if (!key) return 0;
            std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
            return ui::PackPtr(FindStockOrCurrent(key, 0));
        }
        // A new dialog code needs a case in this list as well as in OnDialogCode; without it the
        // default below answers 0 and the handler is not reached.
        case kCodeBlockManager:
        case kCodeIncludedStocks:
        case kCodeStopBatchCalc:
        case kCodeStartBatchCalc:
        case kCodeStartAlarmCalc:
        case kCodeStopAlarmCalc:
        case kCodeExchangeCalc:
        case kCodeRangeInstruments:
        case kCodeFreeStatistics:
        case kCodeStatisticsProgress:
        case kCodeStatisticsText:
        case kCodeBlockNames:
        case kCodeAlarmHit:
        case kCodeStopAlarmSound:
        case kCodeBlockMembers:
        case kCodeBlockMemberCount:
        case kCodeShowAlarmHits:
        case kCodeBlockGroups:
        case kCodeGroupStatistics:
        case kCodePhaseSort:
        case kCodeConditionRun:
        case kCodeIndicatorReport:
        case kCodeAddIndicatorReport:
            return OnDialogCode(code, lParam);
        default:
            // Codes whose jobs or windows this build has not: nothing done.
            return 0;
    }
}

ui::LRESULT CQXChildFrame::OnCompileUpdateData(ui::WPARAM wParam, ui::LPARAM lParam) {
    // The loop walks a copy of the list, because an update that opens or closes a page would
    // change views_ and invalidate the iteration.
    const std::vector<PageView*> views = views_;
    for (PageView* v : views) v->OnFormulaUpdate(wParam, lParam);
    return 0;
}

ui::HWND CQXChildFrame::OnFrameChar(ui::UINT message, ui::WPARAM key) {
    return OpenKeyboardWizard(this, message, key);
}
