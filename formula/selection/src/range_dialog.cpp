/*
 * Runs the settings dialog for a stock selection: an optional history period, two option flags and
 * the list of stock ranges. The dialog works directly on the caller's StockAreaList and
 * SelectCalcParam. Check boxes change the request's flags as they are clicked, while the dates are
 * read from the pickers only in Store, when the dialog closes. For new ranges OnCommand sends the
 * host window a pointer to the dialog, and WindowProc answers messages that ask for the list or
 * give a new one. Store checks the period, fills in the dates and passes everything to
 * StoreProfile, which writes the application profile.
 */
#include "selection/range_dialog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "ui/message_queue.h"
#include "common/ui/dialog_head.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/library_pictures.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace selection {

namespace {

enum RangeControl : int {
    kIdHistory = 7048,
    kIdBegin = 1019,
    kIdEnd = 1020,
    kIdChange = 1654,
    kIdNames = 1364,
    kIdExactRights = 7106,
    kIdMarkOnChart = 7049,
};
// The wParam of the compileData message tells its meaning: this dialog sends 2 with a pointer to
// itself, and receives 3 to hand out its list or 1 to take over a new one.
constexpr WPARAM kHostRangeDialog = 2;
constexpr WPARAM kGiveRanges = 1;
constexpr WPARAM kAskRanges = 3;
// The section and the key names in StoreProfile are the storage format; after a rename, values
// already saved stay under the old name.
constexpr char kSection[] = "选股-时间-股票范围-选项";
constexpr char kDateFormat[] = "yyyy年MM月dd日 dddd";
constexpr char kDefaultRangeText[] = "上海Ａ股,深圳Ａ股";
constexpr char kBadBegin[] = "起始时间设置错误。";
constexpr int kSecondsPerDay = 86400;

DialogTemplate RangeTemplate() {
    DialogTemplate t = DialogHead(CDlgSetStockAndTime::kTemplateId, "设置", kCentredModalStyle, 250, 150);
    t.items = {
        Control("使用历史时段选股。", kIdHistory, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 120, 12),
        LText("起始", -1, 20, 28, 24, 9),
        Control("", kIdBegin, DATETIMEPICK_CLASS, WS_TABSTOP | WS_DISABLED, 48, 26, 140, 14),
        LText("终止", -1, 20, 46, 24, 9),
        Control("", kIdEnd, DATETIMEPICK_CLASS, WS_TABSTOP, 48, 44, 140, 14),
        Control("", -1, WC_STATIC, SS_ETCHEDFRAME, 10, 64, 230, 36),
        PushButton("改变范围&G", kIdChange, 16, 70, 50, 14),
        LText("", kIdNames, 72, 72, 162, 24),
        Control("精确除权", kIdExactRights, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 106, 80, 12),
        Control("选股结果在K线上标记。", kIdMarkOnChart, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 120, 130, 12),
        DefPushButton("确认&Q", IDCANCEL, 190, 130, 50, 14),
    };
    return t;
}

void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), RangeTemplate()); });
}

// Splits a yyyymmdd number by decimal digits: for 19780101, / 10000 gives 1978, / 100 % 100 gives
// 1 and % 100 gives 1. A 0 would give month 0 and day 0, so callers test for an unset date first.
SYSTEMTIME FromDate(int32_t date) {
    SYSTEMTIME t;
    t.wYear = uint16_t(date / 10000);
    t.wMonth = uint16_t(date / 100 % 100);
    t.wDay = uint16_t(date % 100);
    return t;
}

SYSTEMTIME Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME t;
    t.wYear = uint16_t(local.tm_year + 1900);
    t.wMonth = uint16_t(local.tm_mon + 1);
    t.wDay = uint16_t(local.tm_mday);
    t.wDayOfWeek = uint16_t(local.tm_wday);
    return t;
}

// The inverse of FromDate: year 2024, month 3 and day 5 give 20240000 + 300 + 5 = 20240305. The
// time of day is dropped.
int32_t ToDate(const SYSTEMTIME& t) { return int32_t(t.wYear) * 10000 + t.wMonth * 100 + t.wDay; }

std::time_t ToTime(const SYSTEMTIME& t) {
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// ranges must not be null, as it is dereferenced without a test. request may be null, and then
// only the ranges are edited. Both are kept as pointers, so they must outlive the dialog.
CDlgSetStockAndTime::CDlgSetStockAndTime(Window* parent, StockAreaList* ranges, SelectCalcParam* request)
    : CTavBaseDialog(kTemplateId, parent), ranges_(ranges), request_(request) {
    RegisterTemplate();
}

// An empty list is shown as the default markets, but the list itself stays empty and is saved that
// way.
std::string CDlgSetStockAndTime::RangeText(const StockAreaList& ranges) {
    if (ranges.empty()) return kDefaultRangeText;
    std::string text;
    for (const StockArea& area : ranges) {
        if (!text.empty()) text += ",";
        text += area.name;
    }
    return text;
}

void CDlgSetStockAndTime::StoreProfile(const StockAreaList& ranges, const SelectCalcParam* request) {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return;
    char text[48];
    // Without a request text is still unset here, so the next write has to choose "" instead of
    // reading it.
    if (request) std::snprintf(text, sizeof text, "%i;%i", int(request->beginDate), int(request->endDate));
    profile->WriteProfileString(kSection, "时间", request ? text : "");
    std::string list;
    for (const StockArea& area : ranges) {
        // Each area becomes "kind,name;", so kinds 1 and 2 named A and B give "1,A;2,B;".
        std::snprintf(text, sizeof text, "%i,", int(area.kind));
        list += text + area.name + ";";
    }
    profile->WriteProfileString(kSection, "股票范围", list.c_str());
    if (request) profile->WriteProfileInt(kSection, "选项", request->flags);
}

bool CDlgSetStockAndTime::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    begin_.SubclassDlgItem(kIdBegin, this);
    end_.SubclassDlgItem(kIdEnd, this);
    begin_.SetFormat(kDateFormat);
    end_.SetFormat(kDateFormat);
    const SYSTEMTIME first = FromDate(19780101), last = FromDate(20380101);
    end_.SetRange(&first, &last);
    if (request_) {
        SYSTEMTIME today = Today();
        // A stored date of 0 means unset, and the picker then starts at today.
        SYSTEMTIME endDate = request_->endDate != 0 ? FromDate(request_->endDate) : today;
        SYSTEMTIME beginDate = request_->beginDate != 0 ? FromDate(request_->beginDate) : today;
        end_.SetTime(&endDate);
        begin_.SetTime(&beginDate);
        const bool history = request_->flags & kJobHistory;
        CheckDlgButton(kIdHistory, history ? BST_CHECKED : BST_UNCHECKED);
        begin_.EnableWindow(history);
        end_.EnableWindow(history);
        CheckDlgButton(kIdMarkOnChart, (request_->flags & kJobKeepHits) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kIdExactRights, (request_->flags & kJobExRightsOption) ? BST_CHECKED : BST_UNCHECKED);
    }
    SetDlgItemText(kIdNames, RangeText(*ranges_));
    return true;
}

// Copies the check box state into the flag instead of flipping the flag, so a repeated
// notification does no harm. The cast drops the upper bits that ~ brings in by promotion to int:
// bit 0x0004 gives the mask 0xFFFB.
void CDlgSetStockAndTime::ToggleFlag(int id, uint16_t bit) {
    if (!request_) return;
    if (IsDlgButtonChecked(id) == BST_CHECKED) request_->flags |= bit;
    else request_->flags &= uint16_t(~bit);
}

bool CDlgSetStockAndTime::Store() {
    if (request_) {
        SYSTEMTIME endTime, beginTime;
        end_.GetTime(&endTime);
        begin_.GetTime(&beginTime);
        if (request_->flags & kJobHistory) {
            // Whole days from begin to end, truncated: a begin a full day after the end is wrong.
            const long days = long((ToTime(endTime) - ToTime(beginTime)) / kSecondsPerDay);
            // The division rounds toward zero: a difference of -86399 seconds gives 0 and passes,
            // -86400 gives -1 and is refused.
            if (days < 0) {
                ui::MessageBox(m_hWnd, kBadBegin, "", MB_OK);
                begin_.SetFocus();
                return false;
            }
            request_->endDate = ToDate(endTime);
            request_->beginDate = ToDate(beginTime);
        } else {
            request_->endDate = ToDate(endTime);
            request_->beginDate = 0;
        }
    }
    StoreProfile(*ranges_, request_);
    return true;
}

void CDlgSetStockAndTime::OnOK() {
    if (Store()) EndDialog(IDOK);
}

// The 确认 button carries IDCANCEL and so ends up here. Cancelling therefore saves as well, and a
// wrong period keeps the dialog open.
void CDlgSetStockAndTime::OnCancel() { OnOK(); }

bool CDlgSetStockAndTime::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kIdHistory:
            ToggleFlag(kIdHistory, kJobHistory);
            begin_.EnableWindow(IsDlgButtonChecked(kIdHistory) == BST_CHECKED);
            end_.EnableWindow(IsDlgButtonChecked(kIdHistory) == BST_CHECKED);
            return true;
        case kIdMarkOnChart:
            ToggleFlag(kIdMarkOnChart, kJobKeepHits);
            return true;
        case kIdExactRights:
            ToggleFlag(kIdExactRights, kJobExRightsOption);
            return true;
        case kIdChange: {
            const HWND host = GetHostWindow();
            // SendMessage returns only after the host has handled the message, so the ranges may
            // already have changed by then. The receiver must unpack the pointer as Window, not as
            // the derived dialog.
            if (host && ui::IsWindow(host))
                ui::SendMessage(host, GetHostMessages().compileData, kHostRangeDialog, PackPtr(static_cast<Window*>(this)));
            return true;
        }
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgSetStockAndTime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT compileData = GetHostMessages().compileData;
    // The test for 0 keeps an unset message id from matching WM_NULL.
    if (compileData != 0 && message == compileData) {
        if (wParam == kAskRanges) return PackPtr(ranges_);
        if (wParam == kGiveRanges) {
            if (const auto* given = UnpackPtr<const StockAreaList>(lParam)) {
                // The list is copied before ranges_ is written, so the sender may give back the
                // very list it got through kAskRanges.
                const StockAreaList copy = *given;
                *ranges_ = copy;
                SetDlgItemText(kIdNames, RangeText(*ranges_));
            }
            return 0;
        }
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace selection
