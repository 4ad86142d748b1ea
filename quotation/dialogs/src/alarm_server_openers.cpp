/*
 * Opens the alarm list, broker and feedback windows and the alarm settings sheet for callers that
 * need not know their classes, and answers null for a window that could not be created.
 */
#include "dialogs/alarm_server_openers.h"

#include "dialogs/alarm_windows.h"
#include "dialogs/broker_queue_window.h"
#include "dialogs/feedback_dialog.h"

namespace quote_dialogs {

namespace {
constexpr const char* kSheetCaption = "预警设置";
}

ui::Window* MakeAlarmListWindow(ui::Window* parent, ui::Window** slot) {
    auto* window = new CDlgHQAlarmList(parent, slot);
    // The constructor already creates the window, so a missing handle means that this failed.
    if (!window->GetSafeHwnd()) {
        delete window;
        return nullptr;
    }
    return window;
}

int RunAlarmSettingsSheet(ui::Window* parent, ui::Window* alarmWindow) {
    auto* list = dynamic_cast<CDlgHQAlarmList*>(alarmWindow);
    // Ends here for null as well as for a window of another class.
    if (!list) return 0;
    CHQAlarmSetSheet sheet(kSheetCaption, parent, 0, &list->Settings());
    return sheet.DoModal();
}

bool AlarmPopsUpOnTrigger() { return GetAlarmPopupOnTrigger() != 0; }

std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent) {
    auto window = std::make_unique<CDlgBrokerList>(parent);
    if (!window->GetSafeHwnd()) return nullptr;
    return window;
}

int RunFeedback(const std::string& leadingText) {
    CAdvance dialog(nullptr);
    dialog.leadingText = leadingText;
    return dialog.DoModal();
}

}  // namespace quote_dialogs
