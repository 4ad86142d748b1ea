// What the page frame's window factory opens of the alarm and server dialogs: the alarm list
// window with its settings sheet, the broker seat list and the feedback dialog.
#pragma once

#include <memory>
#include <string>

#include "frame/frame_windows.h"

namespace quote_dialogs {

// The alarm list window over parent, hidden; *slot is cleared when it goes.
ui::Window* MakeAlarmListWindow(ui::Window* parent, ui::Window** slot);
// "预警设置" over parent on the alarm list window's settings; the sheet's result, 0 when the
// window is not an alarm list window.
int RunAlarmSettingsSheet(ui::Window* parent, ui::Window* alarmWindow);
bool AlarmPopsUpOnTrigger();
std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent);
// "用户反馈" modally without a parent, with the text the frame puts in front of the message.
int RunFeedback(const std::string& leadingText);

}  // namespace quote_dialogs
