/*
 * Lets the user enter or correct one ex-rights record, and turns such a record into the terms of a
 * price adjustment. The dialog template is built in code, and the constructor registers it before
 * the base class receives its id. On opening, the record in event fills the date picker and the
 * edits, and OK reads them back into event. The edits hold amounts per ten shares while event
 * holds them per share, so both directions go through kPerTen; only the rights price is left
 * unscaled.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/calendar.h"
#include "data_ui/ex_rights_dialogs.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "picker_dates.h"
#include "ui/resources.h"

namespace {

constexpr double kPerTen = 10.0;  // the dialog's values are per ten shares
constexpr char kFutureDate[] = "对不起，您不能选择还没有到来的时间！请选择有效的时间...";
constexpr char kWarningCaption[] = "警告：";

void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    // Each construction of the dialog comes through here, so a template already registered under
    // this id is kept.
    if (!module || ui::FindDialogTemplate(kExRightDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kExRightDialogId;
    t.caption = "除权数据";
    t.cx = 180;
    t.cy = 138;
    t.fontFace = "宋体";
    t.items.push_back(ui::RText("日期：", ui::IDC_STATIC, 8, 10, 40, 10));
    t.items.push_back(ui::Control("", kExRightDate, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT | ui::WS_TABSTOP,
                                  52, 8, 90, 14));
    t.items.push_back(ui::GroupBox("权息信息(每十股)", ui::IDC_STATIC, 8, 28, 164, 82));
    const struct {
        const char* label;
        int id;
    } rows[] = {{"送股：", kExRightBonus},
                {"配股：", kExRightRights},
                {"配股价：", kExRightPrice},
                {"红  利：", kExRightDividend}};
    int y = 42;
    for (const auto& r : rows) {
        t.items.push_back(ui::RText(r.label, ui::IDC_STATIC, 16, y + 2, 40, 10));
        t.items.push_back(ui::EditText(r.id, 60, y, 100, 13, ui::ES_AUTOHSCROLL));
        y += 16;
    }
    t.items.push_back(ui::DefPushButton("确定", ui::IDOK, 34, 116, 50, 14));
    t.items.push_back(ui::PushButton("取消", ui::IDCANCEL, 96, 116, 50, 14));
    // Kept hidden: the guess has no rule behind it.
    t.items.push_back(ui::PushButton("猜测除权", kExRightGuess, 8, 116, 20, 14, 0, ui::WS_VISIBLE));
    ui::AddDialogTemplate(module, std::move(t));
}

}  // namespace

// Trailing zeros go first, then a bare point: 2.500 becomes 2.5 and 3.000 becomes 3. Zero, and
// values that round to it such as -0.0004, give an empty string.
std::string FormatExRightsNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s == "0" || s == "-0" ? std::string() : s;
}

// With bonusRatio 0.3, rightsRatio 0.2, rightsPrice 5 and dividend 0.1, factor is 1.5 and cashTerm
// is 0.2 * 5 - 0.1 = 0.9. OnOK does not call this, so after an edit factor and cashTerm still
// belong to the old values.
void ComputeExRightsTerms(ChuQuanData* event) {
    if (!event) return;
    const float shares = event->bonusRatio + event->rightsRatio;
    event->factor = shares == 0 ? 1.0f : shares + 1.0f;
    event->cashTerm = event->rightsRatio * event->rightsPrice - event->dividend;
}

CDlgExRight::CDlgExRight(ui::Window* parent, Mode mode)
    : CTavBaseDialog((RegisterTemplate(), kExRightDialogId), parent), mode_(mode) {}

bool CDlgExRight::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    picker_.SubclassDlgItem(kExRightDate, this);
    const ui::SYSTEMTIME first = PickerDay(kPickerFirstDay), last = PickerDay(kPickerLastDay);
    picker_.SetRange(&first, &last);
    if (event.date != 0) {
        const ui::SYSTEMTIME day = PickerDay(event.date);
        picker_.SetTime(&day);
    }
    auto put = [this](int id, float value, double scale) {
        // A zero leaves its edit empty, and OnOK reads an empty edit back as 0 because atof finds
        // no number there.
        if (value != 0) SetDlgItemText(id, FormatExRightsNumber(double(value) * scale));
    };
    put(kExRightBonus, event.bonusRatio, kPerTen);
    put(kExRightRights, event.rightsRatio, kPerTen);
    put(kExRightPrice, event.rightsPrice, 1.0);
    put(kExRightDividend, event.dividend, kPerTen);
    if (mode_ == kModify) picker_.EnableWindow(false);
    return true;
}

void CDlgExRight::OnOK() {
    const int date = PickerDate(picker_);
    // Today's date passes. For a later one either answer keeps the dialog open with event
    // unchanged; Yes also moves the focus to the picker.
    if (date > GetCurrentDateLong()) {
        if (ui::MessageBox(GetSafeHwnd(), kFutureDate, kWarningCaption, ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES)
            picker_.SetFocus();
        return;
    }
    auto value = [this](int id) { return float(std::atof(GetDlgItemText(id).c_str())); };
    event.date = date;
    event.bonusRatio = float(value(kExRightBonus) / kPerTen);
    event.rightsRatio = float(value(kExRightRights) / kPerTen);
    event.rightsPrice = value(kExRightPrice);
    event.dividend = float(value(kExRightDividend) / kPerTen);
    // A record without any terms is marked by date 0 although the dialog still ends with IDOK, so
    // callers have to look at the date too.
    if (event.bonusRatio == 0 && event.rightsRatio == 0 && event.rightsPrice == 0 && event.dividend == 0) event.date = 0;
    EndDialog(ui::IDOK);
}
