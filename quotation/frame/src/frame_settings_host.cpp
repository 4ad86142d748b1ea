/*
 * Connects the settings code to the active page frame through one host object that lives as long
 * as the program. The frame is looked up afresh on each call, so no frame pointer is kept.
 */
#include "frame/frame_settings_host.h"

#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/message_queue.h"

namespace {

FrameSettingsHost g_settingsHost;

CQXChildFrame* ActivePageFrame() {
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    return frame && frame->GetSafeHwnd() && ui::IsWindow(frame->GetSafeHwnd()) ? frame : nullptr;
}

}  // namespace

void FrameSettingsHost::SendCompileData(int code, std::intptr_t parameter) {
    if (CQXChildFrame* frame = ActivePageFrame())
        frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), ui::WPARAM(code),
                           ui::LPARAM(parameter));
}

bool FrameSettingsHost::GetActivePageStock(StockUserInfo** stock) {
    CQXChildFrame* frame = ActivePageFrame();
    if (!frame) return false;
    // May be null although the call returns true, which only says that a page frame is active.
    if (stock) *stock = frame->GetCurrentStock();
    return true;
}

void InstallFrameSettingsHost() { SetSettingsHost(&g_settingsHost); }

void RemoveFrameSettingsHost() {
    // Leaves a host that someone else has installed since in place.
    if (GetSettingsHost() == &g_settingsHost) SetSettingsHost(nullptr);
}
