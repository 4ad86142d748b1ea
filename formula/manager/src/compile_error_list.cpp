// The compile result list and the disabled-period dialog.
#include "formula_manager/compile_error_list.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/text.h"
#include "common/ui/dialog_head.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/source_colouring.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Shows compile results as rows of a list and lets the user tick the analysis periods a formula is
// barred from. The error window registers itself with SetErrorWindow and turns each
// kMsgCompileError message it gets into a row; the first error also selects its place in the
// editor. The period dialog keeps its state in its controls: a changed tick rebuilds the
// default-period list from the periods still allowed, and OK insists on a default. Both dialogs
// need their templates registered before Create, which their constructors see to.
constexpr UINT kTemplateErrorChild = 141;
constexpr UINT kTemplatePeriods = 338;
constexpr int kIdErrorList = 1104;

enum ErrorImage : int { kImageError = 0, kImagePassed = 1 };

DialogTemplate ErrorTemplate() {
    DialogTemplate t;
    t.id = kTemplateErrorChild;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 300;
    t.cy = 30;
    t.fontFace = "宋体";
    t.items = {Control("", kIdErrorList, WC_LISTVIEW,
                       LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER | WS_VSCROLL,
                       0, 0, 300, 30)};
    return t;
}

DialogTemplate PeriodTemplate() {
    DialogTemplate t =
        DialogHead(kTemplatePeriods, "公式禁用分析周期设置", kCentredModalStyle, 196, 124);
    t.items.push_back(GroupBox("禁用周期", IDC_STATIC, 7, 4, 182, 76));
    for (int i = 0; i < 10; ++i) {
        // Three boxes to a row: box 7 gets column 1 and row 2, so x = 14 + 58 = 72 and y = 16 + 30
        // = 46.
        const int column = i % 3, row = i / 3;
        t.items.push_back(AutoCheckBox(kEstopPeriods[i].text, kEstopPeriods[i].checkId,
                                       14 + column * 58, 16 + row * 15, 56, 10));
    }
    t.items.push_back(LText("默认周期:", IDC_STATIC, 10, 88, 40, 9));
    t.items.push_back(Control("", kIdDefaultPeriod, WC_COMBOBOX,
                              CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 52, 86, 80, 120));
    t.items.push_back(DefPushButton("确定", IDOK, 84, 105, 50, 14));
    t.items.push_back(PushButton("取消", IDCANCEL, 139, 105, 50, 14));
    return t;
}

// The editor's character position of a byte offset of its text.
long CharPosition(const std::string& text, long byteOffset) {
    // Record offsets count bytes but SetSel counts characters: in "均线\r\nAB" byte 6 is character
    // 3, two double-byte characters and one line break. A negative offset becomes 0, as the cast
    // to size_t would make it huge.
    return CountEditorChars(text, 0, size_t(std::max(0L, byteOffset)));
}

}  // namespace

void RegisterErrorListTemplates() {
    static std::once_flag once;
    // Both dialog constructors call this, so the flag keeps a template from being added twice.
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), ErrorTemplate());
        AddDialogTemplate(LibraryResources(), PeriodTemplate());
    });
}

// --- CDlgError ---

CDlgError::CDlgError(Window* parent, RichEditCtrl* editor) : editor_(editor) {
    RegisterErrorListTemplates();
    ResourceScope resources(LibraryResources());
    Create(kTemplateErrorChild, parent);
    SetErrorWindow(this);
}

CDlgError::~CDlgError() {
    // A window created later may have registered itself meanwhile; its registration must stay.
    if (GetErrorWindow() == this) SetErrorWindow(nullptr);
    // Destroyed here, while list_ and this class's WindowProc still exist; in the base destructor
    // both would be gone.
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CDlgError::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdErrorList, this);
    // The column is far wider than the window so that a long message is not cut at the column's
    // edge.
    list_.InsertColumn(0, "", LVCFMT_LEFT, 10000);
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return true;
}

bool CDlgError::IsWindow() const { return GetSafeHwnd() != 0 && ui::IsWindow(GetSafeHwnd()); }

intptr_t CDlgError::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Window::SendMessage(message, WPARAM(wParam), LPARAM(lParam));
}

void CDlgError::Clear() {
    if (list_.GetSafeHwnd() != 0) list_.DeleteAllItems();
}

int CDlgError::LineCount() const { return list_.GetSafeHwnd() ? list_.GetItemCount() : 0; }

std::string CDlgError::LineText(int row) const { return list_.GetItemText(row, 0); }

void CDlgError::AddRecord(const nodErrorInfo* record) {
    // A null record is the signal that the compilation passed.
    if (record == nullptr) {
        list_.InsertItem(list_.GetItemCount(), kCompilePassedText, kImagePassed);
        return;
    }
    std::string excerpt;
    // Line breaks are dropped so the excerpt stays on one row. Going byte by byte is fine in GBK,
    // whose second bytes are never CR or LF.
    for (char c : record->GetText())
        if (c != '\r' && c != '\n') excerpt += c;
    char line[1024];
    std::snprintf(line, sizeof line, "错误号:%i;错误信息:%s (%s)错误行列:%i-%i", record->code,
                  excerpt.c_str(), GetErrorText(record->code).c_str(), record->start, record->end);
    // Must be read before the insertion below. Only the row that starts an empty list moves the
    // editor's selection, so later errors leave the first one selected.
    const bool first = list_.GetItemCount() == 0;
    list_.InsertItem(list_.GetItemCount(), line, kImageError);
    if (first && record->start >= 0 && record->end >= 0 && editor_ != nullptr &&
        editor_->GetSafeHwnd() != 0) {
        const std::string text = editor_->GetWindowText();
        editor_->SetSel(CharPosition(text, record->start), CharPosition(text, record->end));
    }
}

LRESULT CDlgError::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgCompileError) {
        AddRecord(UnpackPtr<const nodErrorInfo>(lParam));
        return 0;
    }
    // A size message can arrive before OnInitDialog has attached the list, hence the handle test.
    if (message == WM_SIZE && list_.GetSafeHwnd() != 0) {
        list_.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

// --- CDlgEstopPeriod ---

CDlgEstopPeriod::CDlgEstopPeriod(Window* parent) {
    RegisterErrorListTemplates();
    ResourceScope resources(LibraryResources());
    Create(kTemplatePeriods, parent);
}

bool CDlgEstopPeriod::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    combo_.SubclassDlgItem(kIdDefaultPeriod, this);
    Reset();
    return true;
}

void CDlgEstopPeriod::Reset() {
    for (const EstopPeriod& p : kEstopPeriods) CheckDlgButton(p.checkId, BST_UNCHECKED);
    combo_.ResetContent();
    for (const EstopPeriod& p : kEstopPeriods) combo_.AddString(p.text);
    combo_.SetCurSel(combo_.FindStringExact(-1, "日线"));
}

uint16_t CDlgEstopPeriod::GetDisabledPeriods() const {
    uint16_t mask = 0;
    for (const EstopPeriod& p : kEstopPeriods)
        if (IsDlgButtonChecked(p.checkId) == BST_CHECKED) mask |= p.bit;
    return mask;
}

uint16_t CDlgEstopPeriod::GetDefaultPeriod() const {
    const int row = combo_.GetCurSel();
    // With no row selected the text is empty and matches no period, so the result is 0, which OnOK
    // takes as "no default chosen".
    const std::string text = base::TrimText(row >= 0 ? combo_.GetLBText(row) : std::string());
    for (const EstopPeriod& p : kEstopPeriods)
        if (text == p.text) return p.bit;
    return 0;
}

void CDlgEstopPeriod::SetDisabled(uint16_t bit, bool disabled) {
    for (const EstopPeriod& p : kEstopPeriods) {
        if (p.bit == bit) CheckDlgButton(p.checkId, disabled ? BST_CHECKED : BST_UNCHECKED);
    }
    // Setting a check from code sends no BN_CLICKED, so OnCommand will not do this rebuild.
    RebuildDefaultList();
}

// Refills the list with the allowed periods and selects the earlier choice again. If that period
// has just been disabled, the search gives -1 and nothing is selected, so OnOK refuses until the
// user picks another. With no earlier choice it tries "日线".
void CDlgEstopPeriod::RebuildDefaultList() {
    const int row = combo_.GetCurSel();
    const std::string remembered = row >= 0 ? combo_.GetLBText(row) : std::string();
    const uint16_t disabled = GetDisabledPeriods();
    combo_.ResetContent();
    for (const EstopPeriod& p : kEstopPeriods)
        if ((disabled & p.bit) == 0) combo_.AddString(p.text);
    const int again = combo_.FindStringExact(-1, remembered.empty() ? "日线" : remembered.c_str());
    combo_.SetCurSel(again);
}

bool CDlgEstopPeriod::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The range test relies on the check box ids running upwards without gaps from the first entry
    // to the tenth. The boxes toggle themselves before notifying, so the rebuild reads the new
    // state.
    if (HIWORD(wParam) == BN_CLICKED && id >= kEstopPeriods[0].checkId &&
        id <= kEstopPeriods[9].checkId) {
        RebuildDefaultList();
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

void CDlgEstopPeriod::OnOK() {
    if (GetDefaultPeriod() == 0) {
        ui::MessageBox(m_hWnd, "请选择默认周期，谢谢！", "禁用周期", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The dialog is hidden, not destroyed, so GetDisabledPeriods and GetDefaultPeriod can still
    // read the controls.
    ShowWindow(SW_HIDE);
}

void CDlgEstopPeriod::OnCancel() { ShowWindow(SW_HIDE); }
