/*
 * Keeps the frame's shared windows: progress windows by slot, the alarm list and the prompt. Each
 * is made on demand by the replaceable window factory and checked for life before reuse, because
 * the user may close it at any time. The alarm list also supplies the instruments for a push
 * subscription and receives answers while it runs.
 */
#include "frame/frame_windows.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "frame/page_windows.h"
#include "grid/quote_table.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/status_window.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr uint16_t kAlarmPushType = 0x0A03;
constexpr std::uintptr_t kPromptShowTimer = 0x7EA1;
constexpr ui::UINT kPromptShowDelayMs = 1000;

std::unique_ptr<FrameWindowFactory>& Factory() {
    // Held through a pointer that is never freed, so no destructor runs at program exit, when the
    // windowing code may already be down. The other holders here do the same.
    static auto* factory = new std::unique_ptr<FrameWindowFactory>(std::make_unique<FrameWindowFactory>());
    return *factory;
}

std::array<std::unique_ptr<ProgressWindow>, 3>& ProgressWindows() {
    static auto* windows = new std::array<std::unique_ptr<ProgressWindow>, 3>();
    return *windows;
}

// A window the user closed is forgotten here, so that its slot reads empty.
std::unique_ptr<ProgressWindow>& Slot(ProgressSlot slot) {
    std::unique_ptr<ProgressWindow>& window = ProgressWindows()[size_t(slot)];
    if (window && window->IsClosed()) window.reset();
    return window;
}

// Kept apart from the window, so an action can be set before the window opens and outlives one the
// user closes.
std::function<void()>& StopAction(ProgressSlot slot) {
    static auto* actions = new std::array<std::function<void()>, 3>();
    return (*actions)[size_t(slot)];
}

// The alarm list window sets this to null when its window goes.
ui::Window* g_alarmWindow = nullptr;

std::unique_ptr<PromptWindow>& Prompt() {
    static auto* prompt = new std::unique_ptr<PromptWindow>();
    return *prompt;
}

ui::UINT CompileData() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileData); }

bool IsLive(ui::Window* w) { return w && w->GetSafeHwnd() && ui::IsWindow(w->GetSafeHwnd()); }


void ShowPromptNow(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    // A timer without a window repeats until killed, and may get another id than the one asked
    // for, so the id passed in is used.
    ui::KillTimer(0, id);
    // The prompt may have been answered and destroyed during the delay.
    if (PromptWindow* prompt = GetPromptWindow(); prompt && IsLive(prompt->GetWindow()))
        prompt->GetWindow()->ShowWindow(ui::SW_SHOW);
}

}  // namespace

std::unique_ptr<HistoryReviewContent> FrameWindowFactory::MakeHistoryReviewContent() { return nullptr; }

FrameWindowFactory& GetFrameWindowFactory() { return *Factory(); }

void SetFrameWindowFactory(std::unique_ptr<FrameWindowFactory> factory) {
    // Null brings back the default factory, so GetFrameWindowFactory can always dereference the
    // holder.
    Factory() = factory ? std::move(factory) : std::make_unique<FrameWindowFactory>();
}

ProgressWindow* GetProgressWindow(ProgressSlot slot) { return Slot(slot).get(); }

ProgressWindow* OpenProgressWindow(ProgressSlot slot, int kind, ui::Window* parent,
                                   const std::string& text) {
    std::unique_ptr<ProgressWindow>& window = Slot(slot);
    // An open window is reused with new text only; kind and parent matter just when one is made.
    if (!window) window = GetFrameWindowFactory().MakeProgressWindow(slot, kind, parent);
    if (window) window->SetText(text);
    return window.get();
}

void CloseProgressWindow(ProgressSlot slot) {
    // The action goes with the window, so a later stop in this slot cannot run a stale one.
    StopAction(slot) = nullptr;
    Slot(slot).reset();
}

void SetProgressStopAction(ProgressSlot slot, std::function<void()> action) {
    StopAction(slot) = std::move(action);
}

void StopProgress(ProgressSlot slot) {
    // Runs a copy, so the action may itself close the slot, which clears the stored function,
    // without destroying the one being executed.
    if (std::function<void()> action = StopAction(slot)) action();
}

void ShowCalculationProgress(const CalcJobProgress& progress) {
    ProgressWindow* window = GetProgressWindow(ProgressSlot::kCalculation);
    // Also keeps the division below from dividing by zero. With 3 done of 4 the bar is set to
    // 0.75.
    if (!window || progress.total <= 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "进行中: %i / %i", progress.done, progress.total);
    window->SetText(text);
    window->SetPos(float(progress.done) / float(progress.total));
}

ui::Window* GetAlarmWindow() { return IsLive(g_alarmWindow) ? g_alarmWindow : nullptr; }

ui::Window* EnsureAlarmWindow(ui::Window* parent) {
    if (ui::Window* window = GetAlarmWindow()) return window;
    // The window gets the address of the pointer so that it can clear it when it goes.
    g_alarmWindow = GetFrameWindowFactory().MakeAlarmListWindow(parent, &g_alarmWindow);
    if (!IsLive(g_alarmWindow)) return nullptr;
    g_alarmWindow->CenterWindow();
    return g_alarmWindow;
}

// Safe to repeat: with no live window only the pointer is cleared.
void DestroyAlarmWindow() {
    if (ui::Window* window = GetAlarmWindow()) window->DestroyWindow();
    g_alarmWindow = nullptr;
}

// The window itself answers; only a reply of exactly 1 counts as running.
bool IsAlarmRunning() {
    ui::Window* window = GetAlarmWindow();
    return window && window->SendMessage(CompileData(), kAlarmIsRunning, 0) == 1;
}

void PassAnswerToAlarmWindow(ui::LPARAM record) {
    if (IsAlarmRunning())
        GetAlarmWindow()->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCommData), 0, record);
}

// Asks the alarm window for its codes, resolves them to instruments, then sends a push request and
// a quote request under one sequence number. Returns false without a host, a live alarm window or
// a known instrument, or when the send reports 0.
bool BuildPushSubscription(CQXBaseMainFrame* host) {
    ui::Window* window = GetAlarmWindow();
    if (!window || !host) return false;
    std::vector<const CodeInfo*> codes;
    // The window fills the vector during the call, which works because SendMessage returns only
    // after the message is handled.
    window->SendMessage(CompileData(), kAlarmInstruments, ui::PackPtr(&codes));
    std::vector<StockUserInfo*> instruments;
    {
        // Held for the table lookups only and released before the packets are built and sent.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        for (const CodeInfo* code : codes)
            if (StockUserInfo* found = code ? FindStock(code, false) : nullptr) instruments.push_back(found);
    }
    if (instruments.empty()) return false;
    const int sequence = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    // The alarm's push has the layout of the real-time push under its own type.
    int16_t pushLength = 0;
    RequestPacket push = BuildPushRequest(instruments, sequence, &pushLength, 0);
    if (push && pushLength > 0) {
        // The type is written low byte first: 0x0A03 becomes 03, then 0A.
        push[0] = uint8_t(kAlarmPushType & 0xFF);
        push[1] = uint8_t(kAlarmPushType >> 8);
        packets.push_back(std::move(push));
        lengths.push_back(pushLength);
    }
    int quoteLength = 0;
    RequestPacket quotes = BuildQuoteRequest(instruments, sequence, &quoteLength, 0, nullptr);
    if (quotes && quoteLength > 0) {
        packets.push_back(std::move(quotes));
        lengths.push_back(int16_t(quoteLength));
    }
    return SendDataRequests(sequence, packets, lengths, instruments, kSendAtOnce | kSendNoPushes) != 0;
}

int ShowSystemSettings(ui::Window* owner, int firstPage) {
    const int result = GetFrameWindowFactory().RunSystemSettingsSheet(owner, firstPage);
    // Parameters are applied only when the sheet ends with OK; any other result leaves them as
    // they are.
    if (result == ui::IDOK) shell::ApplySystemParameters();
    return result;
}

// The first text makes a hidden prompt that appears after the delay; later texts replace its
// wording and show it at once if it is still hidden.
void ShowPromptText(const std::string& text) {
    const std::string trimmed = base::TrimText(text);
    std::unique_ptr<PromptWindow>& prompt = Prompt();
    // A prompt whose window has gone is dropped, so the text below goes to a new one.
    if (prompt && !IsLive(prompt->GetWindow())) prompt.reset();
    if (!prompt) {
        prompt = GetFrameWindowFactory().MakePromptWindow(trimmed);
        if (!prompt || !IsLive(prompt->GetWindow())) {
            // A prompt without a live window is not kept, so the next text tries again.
            prompt.reset();
            return;
        }
        // Shown after a second, so a prompt that is soon answered does not flash.
        prompt->GetWindow()->CenterWindow();
        ui::SetTimer(0, kPromptShowTimer, kPromptShowDelayMs, &ShowPromptNow);
        return;
    }
    // Blank text leaves an existing prompt as it is, neither clearing nor showing it.
    if (trimmed.empty()) return;
    prompt->SetPromptText(trimmed);
    if (!prompt->GetWindow()->IsWindowVisible()) prompt->GetWindow()->ShowWindow(ui::SW_SHOW);
}

// Can return a prompt whose window has already gone, so callers check the window too, as
// ShowPromptNow does.
PromptWindow* GetPromptWindow() { return Prompt().get(); }

void DestroyPromptWindow() { Prompt().reset(); }
