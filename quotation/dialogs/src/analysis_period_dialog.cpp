/*
 * Runs a modal dialog that edits a report's dates, its exact ex-rights flag and its list of
 * ranges. The ranges are worked on as a private copy: the choose button sends the dialog's handle
 * to the active child frame, and OnCompileData then lends out or replaces that copy. Only OnOK,
 * through StorePeriod, writes back through the two pointers given to the constructor, so both
 * objects must outlive the dialog. The dialog ends with IDOK only if something differs from what
 * was there before.
 */
#include "dialogs/analysis_period_dialog.h"

#include <algorithm>

#include "dialogs/picker_dates.h"
#include "frame/frame_dialog_codes.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

// The two codes OnCompileData acts on: 3 asks for the current ranges, 1 hands over a new list.
constexpr ui::WPARAM kAskRanges = 3;
constexpr ui::WPARAM kTakeRanges = 1;

ui::DialogTemplate PeriodTemplate() {
    ui::DialogTemplate t;
    t.id = kSelDatetimeDialogId;
    t.caption = "设置更改";
    t.cx = 246;
    t.cy = 112;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("计算", kPeriodCalculate, 8, 12, 20, 9),
        ui::LText("从", kPeriodFromLabel, 30, 12, 10, 9),
        ui::Control("", kPeriodStart, ui::DATETIMEPICK_CLASS, ui::DTS_LONGDATEFORMAT | ui::WS_TABSTOP, 42, 10, 86, 13),
        ui::LText("到", kPeriodToLabel, 132, 12, 10, 9),
        ui::Control("", kPeriodEnd, ui::DATETIMEPICK_CLASS, ui::DTS_LONGDATEFORMAT | ui::WS_TABSTOP, 144, 10, 94, 13),
        ui::LText("", kPeriodRanges, 8, 32, 176, 20),
        ui::PushButton("选择", kPeriodChoose, 190, 30, 48, 14),
        ui::AutoCheckBox("精确除权", kPeriodExactExRights, 8, 58, 80, 10, ui::WS_TABSTOP),
        ui::DefPushButton("确定", ui::IDOK, 130, 90, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 188, 90, 50, 15),
    };
    return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSelDatetime, CTavBaseDialog)
ON_COMMAND(kPeriodChoose, OnChooseRanges)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
END_MESSAGE_MAP()

CDlgSelDatetime::CDlgSelDatetime(ui::Window* parent, ReportPeriodParam* period, std::vector<PhaseSortRange>* ranges)
    : period_(period), reportRanges_(ranges) {
    // Working on a copy leaves the report's own list untouched when the user cancels.
    if (ranges) ranges_ = *ranges;
    // The template is passed in memory, so this dialog needs no registered resource.
    InitModalIndirect(PeriodTemplate(), parent);
    m_bNoDefaultOwner = parent == nullptr;
}

bool CDlgSelDatetime::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    ui::DlgItemRef<ui::DateTimeCtrl> start(this, kPeriodStart), end(this, kPeriodEnd);
    if (start && end && period_) {
        for (ui::DateTimeCtrl* picker : {&*start, &*end}) {
            SetPickerDateRange(*picker);
            picker->SetFormat("yyyy年MM月dd日");  // the long date of the client's language
        }
        // A date of 0 means not set, and the picker then keeps the value it started with.
        if (period_->endDate != 0) {
            const ui::SYSTEMTIME t = PickerTime(period_->endDate);
            end->SetTime(&t);
        }
        if (period_->startDate != 0) {
            const ui::SYSTEMTIME t = PickerTime(period_->startDate);
            start->SetTime(&t);
        } else {
            // One date only: the end picker stands where "从" stood.
            ui::Rect from, picker;
            // Window rectangles are in screen coordinates and MoveWindow wants client ones, so the
            // label's is converted. The picker's rectangle is used only for its width and height,
            // which need no conversion.
            GetDlgItem(kPeriodFromLabel)->GetWindowRect(&from);
            ScreenToClient(&from);
            end->GetWindowRect(&picker);
            for (int id : {kPeriodFromLabel, kPeriodToLabel, kPeriodStart}) GetDlgItem(id)->ShowWindow(ui::SW_HIDE);
            // The 3 pixels lift the taller picker to line up with the label's text. A label at
            // (45, 20) and a picker of 140 x 22 give the rectangle 45, 17, 185, 39.
            end->MoveWindow(ui::Rect(from.left, from.top - 3, from.left + picker.Width(), from.top - 3 + picker.Height()),
                            true);
        }
    }
    ShowAreaList();
    // Exact ex-rights is where every opening starts.
    CheckDlgButton(kPeriodExactExRights, 1);
    return true;
}

void CDlgSelDatetime::ShowAreaList() {
    std::string text;
    for (const PhaseSortRange& range : ranges_) {
        if (!text.empty()) text += ",";
        text += range.name;
    }
    SetDlgItemText(kPeriodRanges, text);
}

// The handle travels in lParam so that the receiver can send its questions and its answer back to
// this dialog. Without an active child frame the click does nothing.
void CDlgSelDatetime::OnChooseRanges() {
    if (ui::Window* frame = shell::GetActiveChildFrame())
        frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), kCodeIncludedStocks,
                           ui::LPARAM(m_hWnd));
}

// Without a report list there is nothing to exchange, so every code gets 0. The pointer returned
// for kAskRanges refers to the dialog's own member and is valid only while the dialog lives.
ui::LRESULT CDlgSelDatetime::OnCompileData(ui::WPARAM code, ui::LPARAM lParam) {
    if (!reportRanges_) return 0;
    if (code == kAskRanges) return ui::PackPtr(&ranges_);
    if (code == kTakeRanges) {
        // The old list is emptied first, so a null lParam means no ranges. For the same reason the
        // sender must pass a list of its own, not the pointer it got through kAskRanges.
        ranges_.clear();
        if (const auto* chosen = ui::UnpackPtr<const std::vector<PhaseSortRange>>(lParam)) ranges_ = *chosen;
        ShowAreaList();
    }
    return 0;
}

// Returns false only when the dates are refused. With no period object it stores nothing, ranges
// included, and reports no change.
bool CDlgSelDatetime::StorePeriod() {
    changed_ = false;
    if (!period_) return true;
    ui::DlgItemRef<ui::DateTimeCtrl> start(this, kPeriodStart), end(this, kPeriodEnd);
    const int32_t d1 = end ? PickerDate(*end) : 0, d2 = start ? PickerDate(*start) : 0;
    // The start must lie before the end, so equal dates are refused too. The test comes before any
    // write, which leaves the period as it was on refusal. A period with one date skips it, as its
    // start picker is hidden.
    if (period_->startDate > 0 && d2 >= d1) {
        ui::MessageBox(m_hWnd, "起始时间设置错误。", "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (period_->endDate != d1) changed_ = true;
    period_->endDate = d1;
    if (period_->startDate > 0) {
        if (period_->startDate != d2) changed_ = true;
        period_->startDate = d2;
    }
    const bool exact = IsDlgButtonChecked(kPeriodExactExRights) == 1;
    // The box is ticked at each opening, so confirming a period whose flag was clear counts as a
    // change even if the user touched nothing.
    if (exact != ((period_->flags & kPeriodExactExRightsFlag) != 0)) changed_ = true;
    // Only this one bit is set or cleared; the other flags pass through.
    period_->flags = exact ? uint16_t(period_->flags | kPeriodExactExRightsFlag)
                           : uint16_t(period_->flags & ~kPeriodExactExRightsFlag);
    if (reportRanges_) {
        // The same texts in any order are the same ranges.
        if (reportRanges_->size() != ranges_.size()) changed_ = true;
        // Runs only while no change has been found. With equal sizes, "A,B" against "B,A" finds
        // both names and is no change, while "A,B" against "A,C" misses B and is one.
        for (size_t i = 0; !changed_ && i < reportRanges_->size(); ++i) {
            const std::string& text = (*reportRanges_)[i].name;
            if (std::none_of(ranges_.begin(), ranges_.end(), [&](const PhaseSortRange& r) { return r.name == text; }))
                changed_ = true;
        }
        *reportRanges_ = std::move(ranges_);
        // A moved-from vector has an unspecified content, so it is emptied explicitly.
        ranges_.clear();
    }
    return true;
}

void CDlgSelDatetime::OnOK() {
    if (!StorePeriod()) return;
    // An OK that changed nothing looks like a cancel to the caller, so IDOK can be taken as the
    // sign to recalculate.
    EndDialog(changed_ ? ui::IDOK : ui::IDCANCEL);
}
