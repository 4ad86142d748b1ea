// Dates yyyymmdd in and out of the dialogs' date pickers, and the pickers' range 1978 to 2038.
#pragma once

#include <cstdint>

#include "ui/ctl_datetime.h"

ui::SYSTEMTIME PickerTime(int32_t yyyymmdd);
int32_t PickerDate(const ui::DateTimeCtrl& picker);
void SetPickerDateRange(ui::DateTimeCtrl& picker);
