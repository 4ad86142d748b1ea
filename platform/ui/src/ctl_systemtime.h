// Inside the date and time picker and the month calendar: SYSTEMTIME records and the
// toolkit's dates, and the locale both show their texts in.
#pragma once

#include <QDateTime>
#include <QLocale>

#include "ui/commctrl.h"

namespace ui::ctl {

inline QDateTime FromSystemTime(const SYSTEMTIME& st) {
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

inline SYSTEMTIME ToSystemTime(const QDateTime& t) {
    SYSTEMTIME st;
    const QDate d = t.date();
    const QTime c = t.time();
    st.wYear = std::uint16_t(d.year());
    st.wMonth = std::uint16_t(d.month());
    st.wDay = std::uint16_t(d.day());
    st.wDayOfWeek = std::uint16_t(d.dayOfWeek() % 7);  // Sunday 0
    st.wHour = std::uint16_t(c.hour());
    st.wMinute = std::uint16_t(c.minute());
    st.wSecond = std::uint16_t(c.second());
    st.wMilliseconds = std::uint16_t(c.msec());
    return st;
}

inline bool ValidTime(const SYSTEMTIME& st) { return FromSystemTime(st).isValid(); }

inline const QLocale& ChineseLocale() {
    static const QLocale l(QLocale::Chinese, QLocale::China);
    return l;
}

}  // namespace ui::ctl
