/*
 * Refreshes the page frames in turn, with a timer on one frame at a time. StartRefreshChain arms
 * the active page; each timer call refreshes its frame and arms the next one in window order. The
 * chain ends through StopRefreshChain or when the condition, by default a live quote connection,
 * fails. A frame about to go away has to be passed to ForgetRefreshFrame, or gArmed would keep
 * pointing at it.
 */
#include "frame/refresh_chain.h"

#include <algorithm>
#include <utility>

#include "common/comm_manager.h"
#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "ui/styles.h"
#include "ui/window.h"

namespace {

CQXChildFrame* gArmed = nullptr;
bool gRunning = false;

bool QuoteConnectionUp() {
    CommConnection* connection = GetCommDataManager().GetActiveConnection(kServerQuote);
    return connection && connection->HasHandle() && connection->IsConnected();
}

std::function<bool()>& Condition() {
    static std::function<bool()> condition = QuoteConnectionUp;
    return condition;
}

bool HasWindow(const CQXChildFrame* frame) {
    return frame && frame->GetSafeHwnd() && ui::IsWindow(frame->GetSafeHwnd());
}

CQXChildFrame* FrameOfWindow(ui::HWND window) {
    // Searches the known page frames, so sibling windows of other kinds give null and are passed
    // over.
    for (CQXChildFrame* frame : CQXChildFrame::AllPageFrames())
        if (frame->GetSafeHwnd() == window && HasWindow(frame)) return frame;
    return nullptr;
}

void Disarm() {
    if (HasWindow(gArmed)) gArmed->KillTimer(kRefreshTimerId);
    gArmed = nullptr;
}

void Arm(CQXChildFrame* frame, unsigned delayMs) {
    // Disarming first keeps the chain to a single timer. If the new frame has no window, nothing
    // is armed although gRunning may stay true.
    Disarm();
    if (!HasWindow(frame)) return;
    gArmed = frame;
    frame->SetTimer(kRefreshTimerId, delayMs);
}

CQXChildFrame* ActivePageFrame() {
    // The active child may be no page frame; the cast then gives null and the first page with a
    // window is used.
    if (auto* active = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
        HasWindow(active))
        return active;
    for (CQXChildFrame* frame : CQXChildFrame::AllPageFrames())
        if (HasWindow(frame)) return frame;
    return nullptr;
}

}  // namespace

void StartRefreshChain() {
    gRunning = true;
    Arm(ActivePageFrame(), kRefreshStartDelayMs);
}

void StopRefreshChain() {
    gRunning = false;
    Disarm();
}

bool IsRefreshChainRunning() { return gRunning; }
CQXChildFrame* ArmedRefreshFrame() { return gArmed; }

void SetRefreshCondition(std::function<bool()> condition) {
    Condition() = condition ? std::move(condition) : std::function<bool()>(QuoteConnectionUp);
}

CQXChildFrame* NextPageFrame(CQXChildFrame* frame) {
    if (!HasWindow(frame)) return nullptr;
    const ui::HWND self = frame->GetSafeHwnd();
    ui::HWND at = ui::GetWindow(self, ui::GW_HWNDNEXT);
    // Walks the siblings after this one, then starts again from the first. With windows A, B, C
    // and frame B it tries C, then A. Meeting itself means there is no other page; the limit of
    // two wraps ends the walk even if it never meets itself.
    for (int wrapped = 0; wrapped < 2;) {
        if (at == 0) {
            at = ui::GetWindow(self, ui::GW_HWNDFIRST);
            ++wrapped;
            continue;
        }
        if (at == self) return frame;
        if (CQXChildFrame* next = FrameOfWindow(at)) return next;
        at = ui::GetWindow(at, ui::GW_HWNDNEXT);
    }
    return frame;
}

void OnRefreshTimer(CQXChildFrame* frame) {
    if (!frame) return;
    // Window timers repeat, so this one is killed to fire once per arming.
    frame->KillTimer(kRefreshTimerId);
    if (gArmed == frame) gArmed = nullptr;
    // The chain stops while the connection is down; the next login starts it again.
    if (!gRunning || !Condition()()) {
        gRunning = false;
        return;
    }
    frame->RefreshPage();
    // A lone page is its own successor and is armed again.
    Arm(NextPageFrame(frame), kRefreshStepMs);
}

void ForgetRefreshFrame(CQXChildFrame* frame) {
    if (gArmed != frame) return;
    gArmed = nullptr;
    if (!gRunning) return;
    // The successor is found from the frame's own window, so this has to be called while that
    // window still exists; otherwise NextPageFrame returns null and nothing is armed.
    CQXChildFrame* next = NextPageFrame(frame);
    if (next && next != frame) Arm(next, kRefreshStepMs);
}
