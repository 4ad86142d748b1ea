// Dates of the date pickers as yyyymmdd numbers.
#pragma once

#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"

inline ui::SYSTEMTIME PickerDay(int yyyymmdd) {
    ui::SYSTEMTIME t;
    t.wYear = uint16_t(yyyymmdd / 10000);
    t.wMonth = uint16_t(yyyymmdd / 100 % 100);
    t.wDay = uint16_t(yyyymmdd % 100);
    return t;
}

inline int PickerDate(const ui::DateTimeCtrl& picker) {
    ui::SYSTEMTIME t;
    picker.GetTime(&t);
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

// The range the pickers of the data tools allow.
inline constexpr int kPickerFirstDay = 19780101;
inline constexpr int kPickerLastDay = 20380101;
