/*
 * Runs three small modal dialogs and converts between seconds and yyyymmdd day numbers. One dialog
 * edits five interval lengths, one takes a period count in days or minutes, and one picks a date.
 * Each fills its controls in OnInitDialog, works on members of its own and gives results back only
 * in OnOK, through the caller's list, the application profile or the member itself. The
 * constructors pass only a template id, so RegisterPeriodInputTemplates has to run before a dialog
 * is opened.
 */
#include "dialogs/period_inputs.h"

#include "base/app_profile.h"
#include "base/clock.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace {

// Decimal digits up to the first other character; no digits give 0.
int32_t LeadingNumber(const std::string& text) {
    // The sum is 64 bits wide and checked after each digit: it is at most INT32_MAX before the
    // next step, so times ten plus nine still fits. "12a" gives 12, "-5" gives 0 and "99999999999"
    // gives INT32_MAX, which the caller's range check can then judge.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return int32_t(value);
}

// The picker's range: from 1978 on, and past 2038 (the day numbers reach 9999).
constexpr ui::SYSTEMTIME kPickerFirst{1978, 1, 0, 1, 0, 0, 0, 0};
constexpr ui::SYSTEMTIME kPickerLast{9999, 12, 0, 31, 23, 59, 59, 0};

// Works in local time, as does the MakeLocalTime call in CDlgHisBuySellSetDate::OnOK, so a time
// shown and taken back unchanged names the same moment.
ui::SYSTEMTIME SystemTimeOf(int64_t seconds) {
    base::LocalTime t;
    ui::SYSTEMTIME s;
    if (!base::LocalTimeOf(seconds, &t)) return s;
    s.wYear = uint16_t(t.year);
    s.wMonth = uint16_t(t.month);
    s.wDay = uint16_t(t.day);
    s.wDayOfWeek = uint16_t(t.dayOfWeek);
    s.wHour = uint16_t(t.hour);
    s.wMinute = uint16_t(t.minute);
    s.wSecond = uint16_t(t.second);
    return s;
}

base::AppProfile* Profile() { return GetApplicationProfile(); }

}  // namespace

// Splits by decimal places: 20240315 gives year 2024, then 202403 % 100 = 3, then day 15. The
// check here is coarse and lets day 31 through for each month; whatever MakeLocalTime turns down
// becomes 0, the same answer as for a malformed number.
int64_t TimeOfDay(int32_t day) {
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
    return base::MakeLocalTime(y, m, d).value_or(0);
}

// The reverse of TimeOfDay: 2024 * 10000 + 3 * 100 + 15 = 20240315. The time of day is dropped, so
// going there and back lands on the start of the day.
int32_t DayOfTime(int64_t seconds) {
    base::LocalTime t;
    if (!base::LocalTimeOf(seconds, &t)) return 0;
    return int32_t(t.year * 10000 + t.month * 100 + t.day);
}

// ---- interval lengths

std::string IntervalRangeMessage(int element) {
    // The element counts from 0 while the user reads numbers from 1, so element 0 is reported as
    // interval 1. It must be a valid index of kIntervalLimits.
    return base::Format("区间%d设置错误，只能设置1~%d之间的值!", element + 1, kIntervalLimits[element]);
}

BEGIN_MESSAGE_MAP(CTableParamSetting, CTavBaseDialog)
ON_COMMAND(kIntervalDefaultButton, OnDefaults)
END_MESSAGE_MAP()

CTableParamSetting::CTableParamSetting(ui::Window* parent, std::vector<int32_t>* lengths)
    : CTavBaseDialog(kIntervalParameterId, parent), m_lengths(lengths) {
    // The caller's list is copied for editing, and its pointer is kept for OnOK, so the list must
    // outlive the dialog.
    if (lengths) m_values = *lengths;
}

// The loops index 0 to 4 without asking for the size. A shorter list is filled up with zeros,
// which OnOK refuses until the user enters something; a longer one is cut.
void CTableParamSetting::EnsureFive() {
    if (m_values.size() != 5) m_values.resize(5, 0);
}

bool CTableParamSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    EnsureFive();
    for (int i = 0; i < 5; ++i) {
        // The spin button's upper end comes from its own table, kIntervalSpinLimits. Typed text
        // doesn't pass through the spin button, which is why OnOK checks each value again against
        // kIntervalLimits.
        if (ui::Window* spin = GetDlgItem(kIntervalSpinIds[i])) spin->SendMessage(ui::UDM_SETRANGE32, 1, kIntervalSpinLimits[i]);
        SetDlgItemText(kIntervalEditIds[i], base::Format("%d", m_values[size_t(i)]));
    }
    return true;
}

// Changes only the working copy and the edits, so Cancel still leaves the caller's list alone.
void CTableParamSetting::OnDefaults() {
    m_values.assign(std::begin(kIntervalDefaults), std::end(kIntervalDefaults));
    for (int i = 0; i < 5; ++i) SetDlgItemText(kIntervalEditIds[i], base::Format("%d", m_values[size_t(i)]));
}

// Checks the fields in order and stops at the first bad one with the dialog still open, so one
// message appears at a time. An empty or non-numeric field reads as 0 and fails the lower bound of
// 1.
void CTableParamSetting::OnOK() {
    EnsureFive();
    for (int i = 0; i < 5; ++i) {
        std::string text;
        GetDlgItemText(kIntervalEditIds[i], text);
        m_values[size_t(i)] = LeadingNumber(text);
        if (m_values[size_t(i)] < 1 || m_values[size_t(i)] > kIntervalLimits[i]) {
            ui::MessageBox(m_hWnd, IntervalRangeMessage(i), "提示", ui::MB_ICONEXCLAMATION);
            return;
        }
    }
    if (!m_lengths) return;
    // IDOK means that the list really changed; confirming the same values ends as IDCANCEL. The
    // comparison covers the size too, so a caller's list of three differs from the five values
    // here.
    if (*m_lengths != m_values) {
        *m_lengths = m_values;
        EndDialog(ui::IDOK);
        return;
    }
    EndDialog(ui::IDCANCEL);
}

// ---- multi-period

BEGIN_MESSAGE_MAP(CInputMultiPeriod, CTavBaseDialog)
ON_CONTROL(ui::BN_CLICKED, kMultiPeriodMinutesId, OnMinuteSwitch)
END_MESSAGE_MAP()

CInputMultiPeriod::CInputMultiPeriod(ui::Window* parent) : CTavBaseDialog(kMultiPeriodId, parent) {}

// UpdateData(false) writes both members to the controls and UpdateData(true) reads them back
// through this one method.
void CInputMultiPeriod::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kMultiPeriodCountId, m_count);
    ui::DDX_Check(pDX, kMultiPeriodMinutesId, m_minutes);
}

// The two kinds keep their counts under separate profile keys, so switching brings up the count
// last saved for the new kind, or 3 minutes or 10 days. A count typed but not confirmed is
// replaced. m_minutes must be set before the call, because it picks the key and the unit.
void CInputMultiPeriod::ReadCountForKind() {
    base::AppProfile* profile = Profile();
    if (m_minutes)
        m_count = profile ? profile->GetProfileInt(kMultiPeriodSection, "多分钟", 3) : 3;
    else
        m_count = profile ? profile->GetProfileInt(kMultiPeriodSection, "多日线天数", 10) : 10;
    SetDlgItemText(kMultiPeriodUnitId, m_minutes ? "分" : "日");
}

bool CInputMultiPeriod::OnInitDialog() {
    base::AppProfile* profile = Profile();
    // Only a stored 1 means minutes; other values and a missing profile mean days.
    m_minutes = profile && profile->GetProfileInt(kMultiPeriodSection, "多周期类型", 0) == 1 ? 1 : 0;
    CTavBaseDialog::OnInitDialog();
    ReadCountForKind();
    // Comes after ReadCountForKind, since it sends the count just read to the edit.
    UpdateData(false);
    return true;
}

void CInputMultiPeriod::OnMinuteSwitch() {
    // Asks the check box alone instead of exchanging all controls, as the edit still holds the
    // other kind's count.
    m_minutes = IsDlgButtonChecked(kMultiPeriodMinutesId) ? 1 : 0;
    ReadCountForKind();
    UpdateData(false);
}

void CInputMultiPeriod::OnOK() {
    // The edit's own check tells the user; OK carries on with the members as they stand.
    UpdateData(true);
    if (base::AppProfile* profile = Profile()) {
        // Saves the kind and the count of that kind only, so the other kind's saved count
        // survives.
        profile->WriteProfileInt(kMultiPeriodSection, "多周期类型", m_minutes);
        profile->WriteProfileInt(kMultiPeriodSection, m_minutes ? "多分钟" : "多日线天数", m_count);
    }
    EndDialog(ui::IDOK);
}

// ---- history date

CDlgHisBuySellSetDate::CDlgHisBuySellSetDate(ui::Window* parent) : CTavBaseDialog(kHistoryDateId, parent) {}

bool CDlgHisBuySellSetDate::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    ui::DlgItemRef<ui::DateTimeCtrl> picker(this, kHistoryDatePickerId);
    // "dddd" adds the full weekday name after the date.
    picker->SetFormat("yyyy-MM-dd dddd");
    picker->SetRange(&kPickerFirst, &kPickerLast);
    const ui::SYSTEMTIME shown = SystemTimeOf(m_time);
    picker->SetTime(&shown);
    return true;
}

void CDlgHisBuySellSetDate::OnOK() {
    ui::DlgItemRef<ui::DateTimeCtrl> picker(this, kHistoryDatePickerId);
    ui::SYSTEMTIME chosen;
    // Without a valid time from the picker, or if it can't be converted, m_time keeps the value it
    // had when the dialog opened.
    if (picker->GetTime(&chosen) == ui::GDT_VALID)
        if (auto t = base::MakeLocalTime(chosen.wYear, chosen.wMonth, chosen.wDay, chosen.wHour, chosen.wMinute,
                                         chosen.wSecond))
            m_time = *t;
    EndDialog(ui::IDOK);
}

// ---- templates

void RegisterPeriodInputTemplates(ui::ResourceModule* module) {
    ui::DialogTemplate interval;
    interval.id = kIntervalParameterId;
    interval.caption = "参数设置";
    interval.cx = 180;
    interval.cy = 118;
    interval.fontFace = "宋体";
    for (int i = 0; i < 5; ++i) {
        // Rows are 18 dialog units apart: the third row (i = 2) has its edit at y = 46 and its
        // label two units lower, at 48.
        const int y = 10 + i * 18;
        interval.items.push_back(ui::LText(base::Format("区间天数%d:", i + 1), ui::IDC_STATIC, 10, y + 2, 50, 10));
        interval.items.push_back(ui::EditText(kIntervalEditIds[i], 64, y, 50, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
        interval.items.push_back(ui::Control("", kIntervalSpinIds[i], ui::UPDOWN_CLASS, 0, 114, y, 10, 12, 0, ui::WS_VISIBLE));
        interval.items.push_back(ui::LText("天", ui::IDC_STATIC, 118, y + 2, 12, 10));
    }
    interval.items.push_back(ui::PushButton("缺省", kIntervalDefaultButton, 134, 10, 40, 14));
    interval.items.push_back(ui::DefPushButton("确定", ui::IDOK, 134, 74, 40, 14));
    interval.items.push_back(ui::PushButton("取消", ui::IDCANCEL, 134, 92, 40, 14));
    ui::AddDialogTemplate(module, std::move(interval));

    ui::DialogTemplate multi;
    multi.id = kMultiPeriodId;
    multi.caption = "请输入分析周期";
    multi.cx = 160;
    multi.cy = 64;
    multi.fontFace = "宋体";
    // The unit label starts as "日" and has an id of its own because ReadCountForKind rewrites it.
    multi.items = {
        ui::LText("周期:", ui::IDC_STATIC, 10, 12, 24, 10),
        ui::EditText(kMultiPeriodCountId, 36, 10, 50, 12, ui::ES_NUMBER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("日", kMultiPeriodUnitId, 90, 12, 14, 10),
        ui::AutoCheckBox("多分钟线", kMultiPeriodMinutesId, 106, 11, 50, 10, ui::WS_TABSTOP),
        ui::DefPushButton("确定", ui::IDOK, 48, 40, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 104, 40, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(multi));

    ui::DialogTemplate date;
    date.id = kHistoryDateId;
    date.caption = "选择日期";
    date.cx = 160;
    date.cy = 56;
    date.fontFace = "宋体";
    date.items = {
        ui::Control("", kHistoryDatePickerId, ui::DATETIMEPICK_CLASS, ui::DTS_RIGHTALIGN | ui::WS_TABSTOP, 10, 10, 140, 14),
        ui::DefPushButton("确定", ui::IDOK, 44, 34, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 100, 34, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(date));
}
