// The page frame's "Compile Data" codes that open the block and alarm dialogs or feed the
// block-statistics and alarm windows, and the dialog entry points the frame owns for its callers.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "chart/block_files.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/select_calc_param.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "frame/frame_calc_jobs.h"
#include "frame/frame_dialog_codes.h"
#include "frame/frame_windows.h"
#include "frame/report_analysis.h"
#include "shell/formula_binding.h"
#include "shell/messages.h"
#include "ui/message_queue.h"
#include "ui/sound.h"
#include "ui/window.h"

namespace {

constexpr int kBlockManagerMode = 64;
constexpr int kIncludedStocksMode = 0;
constexpr int kStatisticsProgressKind = 3;
// Progress values share one number range, split at this limit: below it the value is a
// single-stock percentage, from it upwards a block percentage with the limit added.
constexpr int kSingleStockPercentLimit = 100;
constexpr uint16_t kAlarmManagerOpenKind = 0xE00;
// The reply bits are tested separately, so a reply of 0xA (0x2 + 0x8) both starts the sound and
// keeps the watch going.
constexpr uint16_t kHitReplySound = 0x2;
constexpr uint16_t kHitReplyKeepWatching = 0x8;
constexpr char kAlarmSoundFile[] = "Setting\\AlarmSound.wav";
constexpr std::uintptr_t kAlarmSoundTimer = 0x7EA2;
constexpr ui::UINT kAlarmSoundRepeatMs = 3000;

// Codes of the statistics window (the window registered with 22).
constexpr ui::WPARAM kStatisticsGroupNames = 0;
// This code carries the group number in lParam, while the cancelled code carries 0.
constexpr ui::WPARAM kStatisticsComputed = 1;
constexpr ui::WPARAM kStatisticsGroupLoaded = 2;
constexpr ui::WPARAM kStatisticsCancelled = 3;
// Code 5 shows the alarm-hit window; 0 gives the list window a hit, 1 a stop.
constexpr ui::WPARAM kHitWindowShow = 5;

ui::UINT CompileData() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileData); }

ui::LRESULT SendTo(ui::HWND window, ui::WPARAM code, ui::LPARAM lParam) {
    // A missing window and a window that answers 0 look the same to the caller. RunReportAnalysis
    // relies on this: in both cases it unpacks a null job and gives up.
    return window && ui::IsWindow(window) ? ui::SendMessage(window, CompileData(), code, lParam) : 0;
}

std::unique_ptr<BlockIncludeDialog>& IncludeDialog() {
    // The holder is allocated and not freed, so no static destructor takes the dialog down at
    // process exit, when its window system may already be gone. DestroyBlockIncludeDialog is the
    // way to release the dialog itself.
    static auto* dialog = new std::unique_ptr<BlockIncludeDialog>();
    return *dialog;
}

bool g_alarmSoundPlaying = false;

void PlayAlarmSoundOnce(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // The parameters are there to fit the timer callback and are not used. The asynchronous flag
    // returns at once instead of holding up the message loop, and with SND_NODEFAULT a missing
    // file stays silent rather than playing the system sound.
    ui::PlaySound(kAlarmSoundFile, ui::SND_ASYNC | ui::SND_FILENAME | ui::SND_NODEFAULT);
}

// The alarm sound plays again and again until the user acknowledges the hit (code 29).
void StartAlarmSound() {
    // Further hits while the sound is on change nothing, so repeats do not pile up.
    if (g_alarmSoundPlaying) return;
    g_alarmSoundPlaying = true;
    // The first play is made directly, because the timer first fires only after its 3000 ms
    // interval.
    PlayAlarmSoundOnce(0, 0, 0, 0);
    ui::SetTimer(0, kAlarmSoundTimer, kAlarmSoundRepeatMs, &PlayAlarmSoundOnce);
}

void StopAlarmSound() {
    if (!g_alarmSoundPlaying) return;
    g_alarmSoundPlaying = false;
    ui::KillTimer(0, kAlarmSoundTimer);
}

std::vector<StockUserInfo*> BlockMembers(const char* name) {
    std::vector<StockUserInfo*> members;
    CPublicData* data = GetPublicData();
    // A null or empty name gives an empty list without touching the block files, so callers may
    // pass an unpacked pointer unchecked.
    if (data && name && *name)
        data->FillListFromBlockFile(&members, name, false, CodeInfo(), nullptr, nullptr);
    return members;
}

}  // namespace

bool IsAlarmSoundPlaying() { return g_alarmSoundPlaying; }

ui::LRESULT CQXChildFrame::OnDialogCode(ui::WPARAM code, ui::LPARAM lParam) {
    switch (code) {
        case kCodeBlockManager: {
            ui::Window* parent = lParam ? ui::Window::FromHandle(ui::HWND(lParam)) : nullptr;
            GetFrameWindowFactory().RunBlockManager(parent ? parent : this, kBlockManagerMode);
            return 0;
        }
        case kCodeIncludedStocks: {
            ui::Window* asking = lParam ? ui::Window::FromHandle(ui::HWND(lParam)) : nullptr;
            GetFrameWindowFactory().RunIncludedStocks(asking ? asking : this, kIncludedStocksMode);
            return 0;
        }
        case kCodeStopBatchCalc:
            GetFrameCalcJobs().StopBatchCalculation();
            return 0;
        case kCodeStartBatchCalc: {
            auto* job = ui::UnpackPtr<SelectCalcParam>(lParam);
            if (!job) return 0;
            // The instrument list is built from the ranges before the job starts. The frame's own
            // handle goes along as reply window, which brings the job's progress and end back to
            // OnCompileData as kCodeJobProgress and kCodeJobDone.
            GetFrameCalcJobs().BuildRangeStockList(job->ranges);
            if (GetFrameCalcJobs().StartReportCalculation(job, m_hWnd) == 1)
                OpenProgressWindow(ProgressSlot::kCalculation, kStatisticsProgressKind, this, "进行中...");
            return 0;
        }
        case kCodeStartAlarmCalc: {
            void* table = ui::UnpackPtr<void>(lParam);
            if (!table) return 0;
            return GetFrameCalcJobs().StartAlarmCalculation(table) == 1 ? 1 : 0;
        }
        case kCodeStopAlarmCalc:
            // Only an lParam of 0 stops the calculation from here, but the list window is told of
            // a stop for other values too.
            if (lParam == 0) GetFrameCalcJobs().StopAlarmCalculation();
            if (ui::Window* list = GetAlarmWindow()) list->SendMessage(CompileData(), 1, 0);
            return 0;
        case kCodeExchangeCalc: {
            void* record = ui::UnpackPtr<void>(lParam);
            // A null record gets its own error code, so the caller can tell a bad request from a
            // result of the exchange.
            return record ? GetFrameCalcJobs().ExchangeCalc(record) : FrameCalcJobs::kExchangeBadRequest;
        }
        case kCodeConditionRun: {
            // The selection dialog stays open while its run lasts, so the request is read in
            // place; progress and the end go to the dialog.
            auto* job = ui::UnpackPtr<SelectCalcParam>(lParam);
            if (!job || !job->ranges) return 0;
            GetFrameCalcJobs().BuildRangeStockList(job->ranges);
            // The caller needs to know whether the run began, so the start result is returned as 1
            // or 0, and no progress window is opened here, unlike for kCodeStartBatchCalc.
            return GetFrameCalcJobs().StartReportCalculation(job, m_hWnd) == 1 ? 1 : 0;
        }
        case kCodeRangeInstruments: {
            const void* ranges = ui::UnpackPtr<const void>(lParam);
            return ranges ? ui::PackPtr(GetFrameCalcJobs().BuildRangeStockList(ranges)) : 0;
        }
        case kCodeFreeStatistics:
            GetBlockStatisticsGroups().FreeGroups();
            // With the handle cleared, SendTo drops later statistics messages until a window
            // registers again.
            blockStatsWindow_ = 0;
            return 0;
        case kCodeBlockGroups: {
            BlockStatisticsGroups& groups = GetBlockStatisticsGroups();
            if (lParam == 0) {
                // When there are no groups, the window is sent an empty list instead of a null
                // pointer. It is static, so its address stays good after the handler returns.
                static BlockTypeInfos none;
                BlockTypeInfos* all = groups.Groups();
                SendTo(blockStatsWindow_, kStatisticsGroupNames, ui::PackPtr(all ? all : &none));
            } else if (lParam > 0 && groups.LoadGroup(int(lParam))) {
                SendTo(blockStatsWindow_, kStatisticsGroupLoaded, lParam);
            }
            return 0;
        }
        case kCodeGroupStatistics: {
            const int group = int(lParam);
            ui::Window* owner = blockStatsWindow_ ? ui::Window::FromHandle(blockStatsWindow_) : nullptr;
            // The progress window opens before the calculation starts, because the completion
            // callback is what closes it. Opened afterwards, it could be left standing if the
            // callback had already run.
            OpenProgressWindow(ProgressSlot::kCalculation, kStatisticsProgressKind, owner ? owner : this, "准备...");
            // The window may be gone by the time the values are computed: it is looked up then.
            const bool started = GetBlockStatisticsGroups().StartGroupCalculation(
                group, [frame = ui::HWND(m_hWnd), group](bool cancelled) {
                    // The callback captured the handle and not the frame pointer, since the frame
                    // can be destroyed during the calculation. The cast also turns away a handle
                    // that by now belongs to another kind of window.
                    auto* self = ui::IsWindow(frame) ? dynamic_cast<CQXChildFrame*>(ui::Window::FromHandle(frame)) : nullptr;
                    if (!self) return;
                    CloseProgressWindow(ProgressSlot::kCalculation);
                    SendTo(self->BlockStatisticsWindow(), cancelled ? kStatisticsCancelled : kStatisticsComputed,
                           cancelled ? 0 : group);
                });
            // The undo for a failed start: the progress window just opened is closed, and the
            // statistics window hears "cancelled" so that it does not wait for values.
            if (!started) {
                CloseProgressWindow(ProgressSlot::kCalculation);
                SendTo(blockStatsWindow_, kStatisticsCancelled, 0);
            }
            return 0;
        }
        case kCodePhaseSort: {
            // The check comes first so that an empty request does not open the report table.
            if (!lParam) return 0;
            const ui::HWND table = GetReportAnalysisPages().OpenReportAnalysisTable(this);
            return SendTo(table, kCodePhaseSort, lParam);
        }
        case kCodeIndicatorReport:
        case kCodeAddIndicatorReport:
            return RunReportAnalysis(code, lParam) ? 1 : 0;
        case kCodeStatisticsProgress: {
            ProgressWindow* window = GetProgressWindow(ProgressSlot::kCalculation);
            if (!window) {
                // The user closed the window: the statistics stop.
                SendTo(blockStatsWindow_, kStatisticsCancelled, 0);
                return 0;
            }
            char text[64];
            const int value = int(lParam);
            // For example, 42 is shown as 42% of the single-stock step and 142 as 42% of the block
            // step. Exactly 100 already counts as the block step at 0%.
            const bool single = value < kSingleStockPercentLimit;
            const int percent = single ? value : value - kSingleStockPercentLimit;
            std::snprintf(text, sizeof text, single ? "单股计算...%d%%" : "板块统计...%d%%", percent);
            window->SetText(text);
            // Only the bar is clamped, the text is not: 230 reads 130% while the bar stands at
            // 1.0.
            window->SetPos(float(std::clamp(percent, 0, 100)) / 100.0f);
            return 0;
        }
        case kCodeStatisticsText: {
            const char* text = ui::UnpackPtr<const char>(lParam);
            ui::Window* owner = blockStatsWindow_ ? ui::Window::FromHandle(blockStatsWindow_) : nullptr;
            // One code serves both ends: a text opens the progress window with it, and a null
            // pointer shows the closing text and then closes the window.
            if (text) {
                OpenProgressWindow(ProgressSlot::kCalculation, kStatisticsProgressKind, owner ? owner : this, text);
            } else {
                if (ProgressWindow* window = GetProgressWindow(ProgressSlot::kCalculation)) window->SetText("终止...");
                CloseProgressWindow(ProgressSlot::kCalculation);
            }
            return 0;
        }
        case kCodeBlockNames: {
            std::vector<std::string> names;
            if (CPublicData* data = GetPublicData()) data->GetBlockNameList(kBlockListAll, &names, nullptr, {});
            // The vector is local and the send is synchronous, so the receiver has to copy the
            // names before it returns. Without public data it still gets a list, an empty one.
            SendTo(ui::HWND(lParam), 0, ui::PackPtr(&names));
            return 0;
        }
        case kCodeAlarmHit: {
            // The value -1 marks a request without a hit, apart from the 0 and 1 that tell the
            // sender whether to keep watching.
            if (!lParam) return -1;
            // If no hit window is registered or it has closed, the reply is 0: no sound starts and
            // the answer is 0, yet the list window below is still told of the hit.
            const ui::LRESULT reply = SendTo(alarmHitWindow_, 0, lParam);
            if ((uint16_t(reply) & kHitReplySound)) StartAlarmSound();
            if (ui::Window* list = GetAlarmWindow()) list->SendMessage(CompileData(), 0, 0);
            return (uint16_t(reply) & kHitReplyKeepWatching) ? 1 : 0;
        }
        case kCodeStopAlarmSound:
            StopAlarmSound();
            return 0;
        case kCodeBlockMembers: {
            const auto* request = ui::UnpackPtr<const BlockMembersRequest>(lParam);
            if (!request || !request->members || request->capacity < 0) return 0;
            const std::vector<StockUserInfo*> members = BlockMembers(request->blockName);
            // It is all or nothing: 12 members for a capacity of 10 answer 0 and leave the
            // caller's array untouched. kCodeBlockMemberCount gives the size needed, but the block
            // is read again here, so the check must stay. An empty block answers 1 with nothing
            // written.
            if (int(members.size()) > request->capacity) return 0;
            std::copy(members.begin(), members.end(), request->members);
            return 1;
        }
        case kCodeBlockMemberCount:
            return ui::LRESULT(BlockMembers(ui::UnpackPtr<const char>(lParam)).size());
        case kCodeShowAlarmHits: {
            // A hit window that exists but is hidden does not count; the request then goes to the
            // alarm manager.
            if (alarmHitWindow_ && ui::IsWindow(alarmHitWindow_) && ui::IsWindowVisible(alarmHitWindow_)) {
                SendTo(alarmHitWindow_, kHitWindowShow, 0);
                return 0;
            }
            // The formula library's alarm manager; its window is kept.
            OpenExpressParam param(kAlarmManagerOpenKind);
            alarmManagerWindow_ = ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &param));
            return 0;
        }
        default:
            return 0;
    }
}

bool CQXChildFrame::RunReportAnalysis(ui::UINT command, ui::LPARAM lParam) {
    // The report fills its job record for the command; its instruments are collected and the
    // job runs with the report's table as reply window.
    const ui::HWND table = GetReportAnalysisPages().OpenReportAnalysisTable(this);
    // The table has to be open before this, since it is the table that supplies the job record. A
    // null record means there is nothing to run.
    auto* job = ui::UnpackPtr<SelectCalcParam>(SendTo(table, command, lParam));
    if (!job) return false;
    GetFrameCalcJobs().BuildRangeStockList(job->ranges);
    // Here the table and not the frame is the reply window, so the job reports to the table. The
    // progress window opens only once the start has succeeded, leaving nothing to close on
    // failure.
    if (GetFrameCalcJobs().StartReportCalculation(job, table) != 1) return false;
    OpenProgressWindow(ProgressSlot::kCalculation, kStatisticsProgressKind, this, "进行中...");
    return true;
}

bool CQXChildFrame::OnReportAnalysisCommand(ui::UINT command) {
    if (!IsReportAnalysisCommand(command)) return false;
    RunReportAnalysis(command, 0);
    // True means that the command belongs to the reports, not that a job started; the result of
    // the run is dropped.
    return true;
}

bool IsReportAnalysisCommand(ui::UINT command) {
    // The two indicator codes double as command numbers, which lets RunReportAnalysis send a
    // command to the table unchanged. Both ends of the phase range are included.
    return command == kCodeIndicatorReport || command == kCodeAddIndicatorReport ||
           command == kCmdRankingReport || command == kCmdRankingReportSecond ||
           (command >= kCmdPhaseReportFirst && command <= kCmdPhaseReportLast);
}

bool ShowBlockIncludeDialog(const StockUserInfo* stock, ui::Window* parent) {
    std::unique_ptr<BlockIncludeDialog>& dialog = IncludeDialog();
    // The dialog object can outlive its window; such a leftover is dropped here so that the next
    // line makes a new one. A dialog still in use is kept, and then the parent passed in has no
    // effect.
    if (dialog && !(dialog->GetWindow() && ui::IsWindow(dialog->GetWindow()->GetSafeHwnd()))) dialog.reset();
    if (!dialog) dialog = GetFrameWindowFactory().MakeBlockIncludeDialog(parent);
    if (!dialog || !dialog->GetWindow()) {
        // A dialog that came without a window is not kept, so the next call tries again.
        dialog.reset();
        return false;
    }
    // The stock is set before the search because FindIncludingBlocks takes no argument and depends
    // on what the dialog already holds.
    dialog->SetStock(stock);
    dialog->FindIncludingBlocks();
    dialog->GetWindow()->ShowWindow(ui::SW_SHOW);
    return true;
}

void DestroyBlockIncludeDialog() { IncludeDialog().reset(); }

std::string ShowPublicInput(const PublicInputRequest& request) {
    std::string text;
    // Leaving the input without OK returns an empty string, the same as confirming an empty text,
    // so callers cannot tell the two apart.
    if (GetFrameWindowFactory().RunPublicInput(request, &text) != ui::IDOK) return std::string();
    return text;
}

int ShowDataServerSettings() {
    const int result = GetFrameWindowFactory().RunDataServerSettings();
    // The site information is read again only after OK; with another result the process keeps what
    // it has.
    if (result == ui::IDOK) ReloadProcessSiteInfo();
    return result;
}
