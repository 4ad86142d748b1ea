// The test-instrument list, the combined-condition name and the combined-condition choice.
#include "formula_manager/small_list_dialogs.h"

#include <mutex>

#include "base/text.h"
#include "common/code_info.h"
#include "common/ui/dialog_head.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Builds three modal dialogs from templates made in code: one edits a vector of instruments that
// the caller owns, one reads a name, and one picks or deletes a stored condition. Their
// constructors make sure the templates are registered, and OnInitDialog then fills the controls.
// The instrument list has no lookup of its own: key presses and the add button go to the host as
// requests, and a chosen instrument comes back as a window message, which is checked for repeats
// before it is appended. The condition choice keeps pointers as row data and asks its owner to
// take or remove them.
constexpr UINT kTemplateStockList = 7125;
constexpr UINT kTemplateUnionName = 223;
constexpr UINT kTemplateSelectUnion = 7123;
enum SmallControl : int {
    kIdStockListView = 7040,
    // The value 2 is also the standard IDCANCEL, so OnCommand has to claim it before the base
    // class sees it as a cancel. The cancel button of this dialog therefore has its own id, 6.
    kIdStockAdd = 2,
    kIdStockRemove = 3,
    kIdStockCancel = 6,
    kIdUnionNameEdit = 1177,
    kIdUnionList = 10211,
    kIdUnionRemove = 10212,
};
// "Compile Data" codes of the instrument list.

DialogTemplate StockListTemplate() {
    DialogTemplate t = DialogHead(kTemplateStockList, "测试股票", kCentredModalStyle, 200, 150);
    // Single selection lets RemoveSelected deal with one row at a time, and the hidden column
    // header leaves the one column looking like a plain list.
    t.items = {
        Control("", kIdStockListView, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER |
                    WS_TABSTOP,
                7, 7, 130, 136),
        DefPushButton("确定", IDOK, 143, 7, 50, 14),
        PushButton("加入", kIdStockAdd, 143, 26, 50, 14),
        PushButton("删除", kIdStockRemove, 143, 45, 50, 14),
        PushButton("取消", kIdStockCancel, 143, 64, 50, 14),
    };
    return t;
}

DialogTemplate UnionNameTemplate() {
    DialogTemplate t = DialogHead(kTemplateUnionName, "保存组合条件", kCentredModalStyle, 180, 60);
    t.items = {
        LText("请输入组合条件名：", IDC_STATIC, 7, 8, 160, 9),
        EditText(kIdUnionNameEdit, 7, 20, 166, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        DefPushButton("确认", IDOK, 67, 40, 50, 14),
        PushButton("取消", IDCANCEL, 123, 40, 50, 14),
    };
    return t;
}

DialogTemplate SelectUnionTemplate() {
    DialogTemplate t =
        DialogHead(kTemplateSelectUnion, "请选择组合条件", kCentredModalStyle, 190, 120);
    // LBS_NOTIFY is what makes the list box report double clicks to the dialog. Without it the
    // LBN_DBLCLK branch in OnCommand would not run.
    t.items = {
        Control("", kIdUnionList, WC_LISTBOX, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7,
                7, 120, 106),
        DefPushButton("确定", IDOK, 133, 7, 50, 14),
        PushButton("取消", IDCANCEL, 133, 26, 50, 14),
        PushButton("删除(&R)", kIdUnionRemove, 133, 45, 50, 14),
    };
    return t;
}

std::string RowText(const StockUserInfo& record) {
    return record.GetCode() + " " + record.GetName();
}

}  // namespace

// Called from each dialog constructor. The once flag keeps the templates from being added again,
// even when dialogs are constructed on several threads.
void RegisterSmallListTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), StockListTemplate());
        AddDialogTemplate(LibraryResources(), UnionNameTemplate());
        AddDialogTemplate(LibraryResources(), SelectUnionTemplate());
    });
}

// --- CDlgStockList ---

CDlgStockList::CDlgStockList(Window* parent, std::vector<StockUserInfo>* instruments,
                             const StockUserInfo* fixed)
    : CTavBaseDialog(kTemplateStockList, parent), instruments_(instruments), fixed_(fixed) {
    RegisterSmallListTemplates();
}

bool CDlgStockList::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // list_ must be attached to the control before the calls below, which all go through it.
    list_.SubclassDlgItem(kIdStockListView, this);
    Rect r;
    list_.GetClientRect(&r);
    // The only column takes the full client width, as there is no header with which the user could
    // widen it.
    list_.InsertColumn(0, "", LVCFMT_LEFT, r.Width());
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    Fill();
    return true;
}

// Rebuilds the rows from the data. The fixed instrument, if there is one, takes row 0 and shifts
// the vector by one row; RemoveSelected relies on this order.
void CDlgStockList::Fill() {
    list_.DeleteAllItems();
    if (fixed_ != nullptr) list_.InsertItem(list_.GetItemCount(), RowText(*fixed_).c_str());
    if (instruments_ == nullptr) return;
    for (const StockUserInfo& record : *instruments_)
        list_.InsertItem(list_.GetItemCount(), RowText(record).c_str());
}

// Wraps a key as a window message and offers it to the host; true means that the host took it. The
// message names this dialog as its window, while the request names the parent.
bool CDlgStockList::AskHostForWizard(UINT message, WPARAM key, LPARAM data) {
    ui::MSG keyMessage;
    keyMessage.hwnd = m_hWnd;
    keyMessage.message = message;
    keyMessage.wParam = key;
    keyMessage.lParam = data;
    WizardKeyRequest request;
    // Both structures live on this stack frame, so the pointers passed to the host are valid only
    // until this method returns.
    request.message = &keyMessage;
    request.window = ui::GetParent(m_hWnd);
    return SendHostRequest(kRequestWizardKey, PackPtr(&request)) != 0;
}

// Turns the code sent by the host into a full record through a second host request, then appends
// it. Returns -1 when the data or the record is missing, and 0 both for an added instrument and
// for a repeat.
LRESULT CDlgStockList::AddFromWizard(LPARAM lParam) {
    auto* result = UnpackPtr<WizardResultData>(lParam);
    if (result == nullptr) return -1;
    auto* record = UnpackPtr<StockUserInfo>(SendHostRequest(kRequestInstrument, PackPtr(&result->code)));
    if (record == nullptr) return -1;
    // Only the six code characters count: the same code in another market is a repeat.
    const std::string code = record->GetCode();
    // The fixed instrument is not looked for in the vector, so it needs its own comparison.
    bool repeat = fixed_ != nullptr && fixed_->GetCode() == code;
    if (instruments_ != nullptr)
        for (const StockUserInfo& held : *instruments_) repeat |= held.GetCode() == code;
    if (repeat) {
        ui::MessageBox(m_hWnd, "重复加入", "提示", MB_OK);
        return 0;
    }
    if (instruments_ != nullptr) {
        // The record is copied into the caller's vector at once, not when OK is pressed. The new
        // row goes to the end as well, which keeps rows and vector in the same order.
        instruments_->push_back(*record);
        list_.InsertItem(list_.GetItemCount(), RowText(*record).c_str());
    }
    return 0;
}

void CDlgStockList::RemoveSelected() {
    const int row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    // Row 0 is the fixed instrument only when one was given; otherwise it is an ordinary entry
    // that may be deleted.
    if (row == 0 && fixed_ != nullptr) {
        ui::MessageBox(m_hWnd, "固定股票，不能删除!", "提示", MB_OK);
        return;
    }
    // Converts a list row to a vector index. With a fixed instrument, row 3 is element 2; without
    // one, row 3 is element 3.
    const int index = fixed_ != nullptr ? row - 1 : row;
    if (instruments_ != nullptr && index >= 0 && index < int(instruments_->size()))
        instruments_->erase(instruments_->begin() + index);
    list_.DeleteItem(row);
}

// The host gets key presses before normal dialog handling. Those it takes stop here; the rest go
// on to the base class, as do all other messages.
bool CDlgStockList::PreTranslateMessage(MSG* msg) {
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
        AskHostForWizard(msg->message, msg->wParam, msg->lParam)) {
        return true;
    }
    return CTavBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgStockList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT drag = GetHostMessages().compileDragData;
    // The zero test matters because 0 is itself a valid message number, WM_NULL. Without it, an
    // unset host message would make each WM_NULL look like instrument data.
    if (drag != 0 && message == drag) return AddFromWizard(lParam);
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

bool CDlgStockList::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        // Sends a character message with key 0 in place of a typed key. Nothing is added here: a
        // new instrument enters the list only through AddFromWizard.
        case kIdStockAdd: AskHostForWizard(WM_CHAR, 0, 0); return true;
        case kIdStockRemove: RemoveSelected(); return true;
        case kIdStockCancel: OnCancel(); return true;
        default: break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// --- CDlgInputUnionName ---

CDlgInputUnionName::CDlgInputUnionName(Window* parent)
    : CTavBaseDialog(kTemplateUnionName, parent) {
    RegisterSmallListTemplates();
}

bool CDlgInputUnionName::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetDlgItemText(kIdUnionNameEdit, name);
    return true;
}

void CDlgInputUnionName::OnOK() {
    // The text is read before the dialog ends, while the edit control still exists. An empty name
    // is accepted, so the caller has to deal with it.
    name = GetDlgItemText(kIdUnionNameEdit);
    EndDialog(IDOK);
}

// --- CSelUnionDlg ---

CSelUnionDlg::CSelUnionDlg(Window* parent, UnionConditionOwner* owner)
    : CTavBaseDialog(kTemplateSelectUnion, parent), owner_(owner) {
    RegisterSmallListTemplates();
}

bool CSelUnionDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdUnionList, this);
    if (owner_ != nullptr) {
        for (UnionSelCondition* condition : owner_->Conditions()) {
            const int row = list_.AddString(condition->name.c_str());
            // The pointer is stored under the row that AddString returned, so name and condition
            // stay paired wherever the list box places the string. The conditions still belong to
            // the owner.
            list_.SetItemDataPtr(row, condition);
        }
    }
    if (list_.GetCount() > 0) list_.SetCurSel(0);
    return true;
}

void CSelUnionDlg::OnOK() {
    const int row = list_.GetCurSel();
    // Without a selection or an owner the dialog simply stays open.
    if (row < 0 || owner_ == nullptr) return;
    owner_->TakeCondition(static_cast<UnionSelCondition*>(list_.GetItemDataPtr(row)));
    EndDialog(IDOK);
}

void CSelUnionDlg::RemoveSelected() {
    const int row = list_.GetCurSel();
    if (row < 0 || owner_ == nullptr) return;
    // The pointer is fetched from the row before the row is deleted, since the row data goes with
    // it.
    owner_->RemoveCondition(static_cast<UnionSelCondition*>(list_.GetItemDataPtr(row)));
    list_.DeleteString(UINT(row));
}

bool CSelUnionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdUnionRemove) {
        RemoveSelected();
        return true;
    }
    // A double click on a condition does the same as selecting it and pressing OK.
    if (LOWORD(wParam) == kIdUnionList && HIWORD(wParam) == LBN_DBLCLK) {
        OnOK();
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}
