// The alarm analysis dialog: filters over the recorded hits and their text export.
#include "selection/alarm_analysis.h"

#include <mutex>

#include "base/clock.h"
#include "base/file.h"
#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula_manager/formula_manager_dialog.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/common_dialogs.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Filters the recorded alarm hits by condition, stock and date span and writes the rows on show to
// a text file. Fill is the one path into the list: it walks the caller's hits, adds the matching
// ones and notes their indices in rows_, which ExportTo reads back, so an export holds just what
// the list shows. A combo choice refills without date limits, while closing a date picker refills
// with the span and both combo choices. Times are compared as plain numbers of month, day, hour
// and minute, without a year.
constexpr UINT kTemplateAlarmAnalysis = 374;
constexpr int32_t kUnset = -1;
constexpr int32_t kDayEnd = 2359;

DialogTemplate AnalysisTemplate() {
    DialogTemplate t = DialogHead(kTemplateAlarmAnalysis, "预警分析", kCentredModalStyle, 420, 240);
    t.items = {
        LText("预警条件", IDC_STATIC, 7, 9, 34, 9),
        ComboBoxItem(kIdAnalysisConditions, 43, 7, 90, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("预警股票", IDC_STATIC, 142, 9, 34, 9),
        ComboBoxItem(kIdAnalysisStocks, 178, 7, 70, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("开始时间", IDC_STATIC, 7, 27, 34, 9),
        Control("", kIdAnalysisFrom, DATETIMEPICK_CLASS, WS_TABSTOP, 43, 25, 110, 13),
        LText("结束时间", IDC_STATIC, 160, 27, 34, 9),
        Control("", kIdAnalysisTo, DATETIMEPICK_CLASS, WS_TABSTOP, 196, 25, 110, 13),
        Control("", kIdAnalysisList, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 44,
                406, 170),
        PushButton("拷贝", kIdAnalysisCopy, 250, 220, 50, 14, 0, WS_VISIBLE),
        PushButton("分析", kIdAnalysisAnalyse, 250, 220, 50, 14, 0, WS_VISIBLE),
        DefPushButton("输出", kIdAnalysisExport, 307, 220, 50, 14),
        PushButton("关闭", IDCANCEL, 363, 220, 50, 14),
    };
    return t;
}

SYSTEMTIME DateOf(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME t;
    t.wYear = uint16_t(year);
    t.wMonth = uint16_t(month);
    t.wDay = uint16_t(day);
    t.wHour = uint16_t(hour);
    t.wMinute = uint16_t(minute);
    return t;
}

// Packs month, day and time of day into one number, so that comparing numbers compares moments
// within a year. 5 March gives 3050000 as the start of a span and 3052359 as its end, which keeps
// both border days inside.
int32_t TimeNumber(const SYSTEMTIME& t, bool dayEnd) {
    return int32_t(t.wMonth) * 1000000 + int32_t(t.wDay) * 10000 + (dayEnd ? kDayEnd : 0);
}

int32_t TodayEnd() {
    const base::LocalTime now = base::LocalTimeNow();
    return now.month * 1000000 + now.day * 10000 + kDayEnd;
}

// Many hits share a condition or a stock, so the box is searched before a text goes in. Case is
// ignored as in Fill: two entries that differ in case alone would select the same hits.
void AddOnce(ComboBox& box, const std::string& text) {
    for (int i = 0; i < box.GetCount(); ++i) {
        std::string held;
        held = box.GetLBText(i);
        if (base::EqualsNoCase(held, text)) return;
    }
    box.AddString(text.c_str());
}

}  // namespace

// Called by the dialog's constructor and by the manager's registration; the flag keeps the
// template from being added twice.
void RegisterAlarmAnalysisTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), AnalysisTemplate()); });
}

// Turns line breaks into separators so the text fits one list cell: "A\r\nB" becomes "A ;B". The
// work is done on a copy, so the hit keeps its breaks.
std::string AlarmDescriptionCell(const std::string& description) {
    std::string cell = description;
    for (char& c : cell) {
        if (c == '\n') c = ';';
        if (c == '\r') c = ' ';
    }
    return cell;
}

// The hits stay the caller's and must outlive the dialog; null gives an empty list. The condition
// name is copied, and null stands for all conditions. The template is registered here because the
// window is created from its id later.
CDlgAlarmAnalysis::CDlgAlarmAnalysis(AlarmHits* hits, Window* parent, const std::string* conditionName)
    : CTavBaseDialog(kTemplateAlarmAnalysis, parent),
      hits_(hits),
      condition_(conditionName != nullptr ? *conditionName : std::string(kAllConditionsText)) {
    RegisterAlarmAnalysisTemplate();
}

bool CDlgAlarmAnalysis::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    conditions_.SubclassDlgItem(kIdAnalysisConditions, this);
    stocks_.SubclassDlgItem(kIdAnalysisStocks, this);
    first_.SubclassDlgItem(kIdAnalysisFrom, this);
    last_.SubclassDlgItem(kIdAnalysisTo, this);
    list_.SubclassDlgItem(kIdAnalysisList, this);
    const SYSTEMTIME earliest = DateOf(1978, 1, 1, 0, 0), latest = DateOf(2038, 1, 1, 0, 0);
    for (DateTimeCtrl* picker : {&first_, &last_}) {
        picker->SetFormat("yyyy年MM月dd日 dddd");
        picker->SetRange(&earliest, &latest);
    }
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    const char* columns[] = {"股票代码", "预警名称", "预警时间(月-日 时:分)", "五日平均", "十日平均", "二十日平均", "预警描述"};
    const int widths[] = {70, 70, 140, 70, 70, 70, 280};
    for (int i = 0; i < 7; ++i) list_.InsertColumn(i, columns[i], LVCFMT_CENTER, widths[i]);
    // Fill works from the members and not from the combo boxes, so it can run before these have
    // entries.
    Fill(condition_, stock_, kUnset, kUnset);
    conditions_.AddString(kAllConditionsText);
    stocks_.AddString(kAllStocksText);
    if (hits_ != nullptr) {
        for (const auto& hit : *hits_) {
            AddOnce(conditions_, hit->conditionName);
            AddOnce(stocks_, hit->code.GetCode());
        }
    }
    conditions_.SelectString(-1, (condition_).c_str());
    stocks_.SelectString(-1, kAllStocksText);
    // The stored range; the list stays unfiltered by date until a picker is used.
    ReadPickers(&from_, &to_);
    return true;
}

// Rebuilds the list and rows_ together, so that list row r shows hit rows_[r]. Both limits are
// inclusive and kUnset switches a limit off. With 3050000 to 3052359 a hit at 3051430 stays and
// one at 3060000 is left out.
void CDlgAlarmAnalysis::Fill(const std::string& condition, const std::string& stock, int32_t from, int32_t to) {
    list_.DeleteAllItems();
    rows_.clear();
    if (hits_ == nullptr) return;
    for (int i = 0; i < int(hits_->size()); ++i) {
        const AlarmDisplayData& hit = *(*hits_)[size_t(i)];
        if (condition != kAllConditionsText && !base::EqualsNoCase(condition, hit.conditionName)) continue;
        if (stock != kAllStocksText && !base::EqualsNoCase(stock, hit.code.GetCode())) continue;
        if (from != kUnset && hit.time < from) continue;
        if (to != kUnset && hit.time > to) continue;
        const int row = list_.GetItemCount();
        list_.InsertItem(row, hit.code.GetCode().c_str());
        list_.SetItemText(row, 1, hit.conditionName.c_str());
        list_.SetItemText(row, 2, AlarmTimeText(hit.time).c_str());
        // Three average columns lie between the time and the description. A hit with fewer values
        // leaves the remaining cells blank, and further values are not shown.
        for (size_t v = 0; v < 3 && v < hit.values.size(); ++v)
            list_.SetItemText(row, int(3 + v), base::Format("%.2f", hit.values[v]).c_str());
        list_.SetItemText(row, 6, AlarmDescriptionCell(hit.description).c_str());
        rows_.push_back(i);
    }
}

void CDlgAlarmAnalysis::ReadPickers(int32_t* from, int32_t* to) const {
    SYSTEMTIME a, b;
    first_.GetTime(&a);
    last_.GetTime(&b);
    *from = TimeNumber(a, false);
    *to = TimeNumber(b, true);
}

// Undoes TimeNumber: 3052359 becomes month 3, day 5, 23:59. The numbers carry no year, so the
// current one is filled in.
void CDlgAlarmAnalysis::SetPickers(int32_t from, int32_t to) {
    const int year = base::LocalTimeNow().year;
    for (auto [picker, number] : {std::pair{&first_, from}, std::pair{&last_, to}}) {
        const SYSTEMTIME t = DateOf(year, number / 1000000, number / 10000 % 100, number / 100 % 100, number % 100);
        picker->SetTime(&t);
    }
}

void CDlgAlarmAnalysis::OnPickerClosed(bool first) {
    int32_t from = 0, to = 0;
    ReadPickers(&from, &to);
    if (from_ == kUnset || to_ == kUnset) {
        from_ = from;
        to_ = to;
    } else {
        // A start ends in 0000 and an end in 2359, so a span of a single day passes. A moved start
        // is refused when it lies after the end; a moved end is refused when it lies before the
        // start or after today.
        const bool back = first ? to < from : (to <= from || to > TodayEnd());
        if (back) {
            // from_ and to_ still hold the last accepted span, so the pickers go back to it and
            // the list is refilled unchanged.
            SetPickers(from_, to_);
        } else {
            from_ = from;
            to_ = to;
        }
    }
    Fill(condition_, stock_, from_, to_);
}

// Gives false when the file could not be replaced. With no rows on show the file still gets its
// header.
bool CDlgAlarmAnalysis::ExportTo(const std::string& path) const {
    std::string text = AlarmExportHeader();
    if (hits_ != nullptr)
        for (int index : rows_) text += AlarmExportLine(*(*hits_)[size_t(index)]);
    return base::AtomicReplaceFile(path, text);
}

void CDlgAlarmAnalysis::Export() {
    FileDialog dialog(false, "txt", "alarmamalyse.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      "文本文件(*.txt)|*.txt|所有文件|*.*||", this);
    if (dialog.DoModal() != IDOK) return;
    if (!ExportTo(dialog.GetPathName()))
        ui::MessageBox(m_hWnd, ("不能写文件" + dialog.GetPathName()).c_str(), "提示...", MB_OK | MB_ICONINFORMATION);
}

bool CDlgAlarmAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == kIdAnalysisExport) {
        Export();
        return true;
    }
    if ((id == kIdAnalysisConditions || id == kIdAnalysisStocks) && HIWORD(wParam) == CBN_SELCHANGE) {
        ComboBox& box = id == kIdAnalysisConditions ? conditions_ : stocks_;
        const int at = box.GetCurSel();
        std::string text;
        if (at >= 0) text = box.GetLBText(at);
        (id == kIdAnalysisConditions ? condition_ : stock_) = text;
        // A new condition or stock shows its hits of all dates; from_ and to_ are kept as the span
        // that the next picker change is checked against.
        Fill(condition_, stock_, kUnset, kUnset);
        return true;
    }
    if (id == kIdAnalysisCopy || id == kIdAnalysisAnalyse) return true;
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

bool CDlgAlarmAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    // The filter follows the closing of the drop-down calendar. A date typed into a picker takes
    // effect at the next closing, when ReadPickers reads both.
    if (header != nullptr && header->code == DTN_CLOSEUP &&
        (header->idFrom == std::uintptr_t(kIdAnalysisFrom) || header->idFrom == std::uintptr_t(kIdAnalysisTo))) {
        OnPickerClosed(header->idFrom == std::uintptr_t(kIdAnalysisFrom));
        return true;
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, result);
}
