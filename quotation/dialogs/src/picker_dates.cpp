/*
 * Converts between yyyymmdd numbers and a date picker's fields, 20240315 being year 2024, month 3,
 * day 15, and limits pickers to 1978-01-01 through 2038-01-01.
 */
#include "dialogs/picker_dates.h"

ui::SYSTEMTIME PickerTime(int32_t yyyymmdd) {
    ui::SYSTEMTIME t{};
    t.wYear = uint16_t(yyyymmdd / 10000);
    t.wMonth = uint16_t(yyyymmdd % 10000 / 100);
    t.wDay = uint16_t(yyyymmdd % 100);
    return t;
}

int32_t PickerDate(const ui::DateTimeCtrl& picker) {
    ui::SYSTEMTIME t{};
    picker.GetTime(&t);
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

void SetPickerDateRange(ui::DateTimeCtrl& picker) {
    const ui::SYSTEMTIME from = PickerTime(19780101), to = PickerTime(20380101);
    picker.SetRange(&from, &to);
}
