/*
 * Runs a modeless window that lists, edits and deletes the memos kept for one instrument code.
 * SetInstrument sets code_ and rebuilds the list from that code's index; each row carries a raw
 * pointer to a TavInfoIndex owned by records_, and the list's selection mark decides which record
 * the edit fields are saved to. Edits move a record's state to changed, SaveCurrent writes its
 * content file, and WriteIndex writes the rows as the new index. Both work on code_, so they have
 * to run before a switch to another instrument. Closing saves, destroys the window and deletes the
 * object.
 */
#include "dialogs/memo_browser.h"

#include <ctime>
#include <mutex>

#include "base/text.h"
#include "common/stock_manager.h"
#include "dialogs/picker_dates.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "qdata/init_packet_worker.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/system.h"

namespace {

// SaveCurrent stores this text when the content field is empty, so a memo saved without content
// still gets a non-empty content file.
constexpr char kEmptyContent[] = "请输入";
// The wParam that OnRowDoubleClick sends with kMemoRowActivated; OnRowActivatedMessage ignores the
// message when it carries another value.
constexpr ui::WPARAM kActivatedRow = 515;
constexpr int kHiddenPrevious = 10193;
constexpr int kHiddenNext = 10194;
constexpr size_t kSubjectBytes = 64;

// ES_WANTRETURN on the content field lets Enter start a new line there instead of pressing a
// default button. LVS_SHOWSELALWAYS keeps the selected row visible while the focus is in the edit
// fields, and LVS_SINGLESEL fits the one marked record the other methods work on.
ui::DialogTemplate MemoTemplate() {
    ui::DialogTemplate t;
    t.id = kMemoBrowserDialogId;
    t.caption = "备忘录浏览器";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 262;
    t.cy = 262;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("主题:", ui::IDC_STATIC, 6, 8, 24, 9),
        ui::EditText(kMemoSubject, 32, 6, 224, 12, ui::ES_AUTOHSCROLL | ui::ES_WANTRETURN | ui::WS_TABSTOP),
        ui::LText("时间:", ui::IDC_STATIC, 6, 24, 24, 9),
        ui::Control("", kMemoDate, ui::DATETIMEPICK_CLASS, ui::WS_TABSTOP, 32, 22, 120, 13),
        ui::EditText(kMemoContent, 6, 40, 250, 88,
                     ui::ES_MULTILINE | ui::ES_AUTOVSCROLL | ui::ES_WANTRETURN | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::PushButton("保存(&S)", kMemoSave, 6, 134, 46, 14),
        ui::PushButton("新建(&N)", kMemoNewButton, 56, 134, 46, 14),
        ui::PushButton("删除(&D)", kMemoDelete, 106, 134, 46, 14),
        ui::PushButton("更多记录(&H)", kMemoMore, 156, 134, 56, 14),
        ui::PushButton("关闭(&C)", ui::IDCANCEL, 216, 134, 40, 14),
        ui::PushButton("前", kHiddenPrevious, 6, 134, 10, 10, 0, ui::WS_VISIBLE),
        ui::PushButton("后", kHiddenNext, 18, 134, 10, 10, 0, ui::WS_VISIBLE),
        ui::LText("查找代码(&F):", ui::IDC_STATIC, 6, 158, 52, 9),
        ui::ComboBoxItem(kMemoFind, 60, 156, 120, 100, ui::CBS_DROPDOWN | ui::CBS_SORT | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::Control("", kMemoList, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::LVS_NOSORTHEADER | ui::WS_BORDER |
                        ui::WS_TABSTOP,
                    6, 174, 250, 82),
    };
    return t;
}

uint32_t Now() { return uint32_t(std::time(nullptr)); }

// Packs the local calendar day into one number as year * 10000 + month * 100 + day. tm_year counts
// from 1900 and tm_mon from 0, hence the two corrections.
int32_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Takes the packed day apart again: 20240305 / 10000 is 2024, 20240305 % 10000 / 100 is 3 and
// 20240305 % 100 is 5, which gives "2024/03/05".
std::string DateText(int32_t date) { return base::Format("%04d/%02d/%02d", date / 10000, date % 10000 / 100, date % 100); }

// The search runs under the init packet mutex. It is a plain std::mutex, so a caller that already
// holds it must not call this or LookUpCode.
StockUserInfo* LookUp(const CodeInfo& code) {
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&code, false);
}

StockUserInfo* LookUpCode(const std::string& code) {
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStockByCode(code.c_str(), 0, 1, false);
}

}  // namespace

// The date picker's change notification shares OnRowDoubleClick with the list's double click; the
// handler tells them apart by the notification code. Subject and content changes both end in
// OnEditChange.
BEGIN_MESSAGE_MAP(CMemoInfoDataBrowseDlg, CTavBaseDialog)
ON_MESSAGE(kMemoRowActivated, OnRowActivatedMessage)
ON_NOTIFY(ui::NM_DBLCLK, kMemoList, OnRowDoubleClick)
ON_COMMAND(kMemoNewButton, OnNewMemo)
ON_COMMAND(kMemoDelete, OnDeleteMemo)
ON_COMMAND(kMemoSave, OnSaveMemo)
ON_COMMAND(kMemoMore, OnMoreRecords)
ON_CONTROL(ui::EN_CHANGE, kMemoSubject, OnEditChange)
ON_CONTROL(ui::EN_CHANGE, kMemoContent, OnEditChange)
ON_NOTIFY(ui::DTN_DATETIMECHANGE, kMemoDate, OnRowDoubleClick)
ON_CONTROL(ui::CBN_SELCHANGE, kMemoFind, OnFindSelChange)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnWizardResult)
END_MESSAGE_MAP()

CMemoInfoDataBrowseDlg::CMemoInfoDataBrowseDlg(ui::Window* parent, ui::Window** slot) : slot_(slot) {
    // Creating the window runs OnInitDialog, so slot_ and the other members are set up before this
    // call. The object deletes itself in PostNcDestroy and therefore has to be allocated with new.
    if (CreateIndirect(MemoTemplate(), parent) && parent) CenterWindow(parent);
}

// Prepares the controls but loads no memos: the columns and rows come with the first
// SetInstrument. Returning false tells the dialog manager not to set the default focus.
bool CMemoInfoDataBrowseDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (ui::DlgItemRef<ui::DateTimeCtrl> picker(this, kMemoDate); picker) {
        SetPickerDateRange(*picker);
        picker->SetFormat("yyyy-MM-dd dddd");
    }
    list_.SubclassDlgItem(kMemoList, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    FillFindList();
    LayoutControls();
    UpdateButtons(nullptr);
    collapsed_ = false;
    return false;
}

// Gives 0 while the list control is not attached to a window, so it can be asked before the dialog
// is built.
int CMemoInfoDataBrowseDlg::RowCount() const { return list_.m_hWnd ? list_.GetItemCount() : 0; }

void CMemoInfoDataBrowseDlg::LayoutControls() {
    if (!list_.m_hWnd) return;
    ui::Rect window, list, find;
    GetWindowRect(&window);
    list_.GetWindowRect(&list);
    if (ui::Window* box = GetDlgItem(kMemoFind)) box->GetWindowRect(&find);
    // Both rectangles are in screen coordinates, so subtracting window.top turns an edge into a
    // window height. Collapsed, the window ends 2 pixels above the higher of the list and the find
    // box; expanded, it ends 32 pixels below the list.
    const int height = collapsed_ ? std::min(list.top, find.top) - 2 - window.top : list.bottom + 32 - window.top;
    SetWindowPos(nullptr, 0, 0, window.Width(), height, ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    // The columns do not exist until ResetList has inserted them, and the call from OnInitDialog
    // comes earlier than that.
    if (!collapsed_ && list_.GetColumn(0, nullptr)) {
        ui::Rect client;
        GetClientRect(&client);
        // The low word of the dialog base units is the average character width. With a width of 8
        // and a client width of 400, the title column gets 400 - 208 - 20 = 172 pixels and the
        // date column 120; the title column does not go below 40.
        const int a = ui::GetDialogBaseUnits() & 0xFFFF;
        list_.SetColumnWidth(0, std::max(40, client.Width() - 26 * a - 20));
        list_.SetColumnWidth(1, 15 * a);
    }
    Invalidate(true);
}

// Switches to another code, or with null just reloads the current one. Unsaved edits are lost here
// because ResetList empties the fields, so callers run SaveMarkedIfChanged and WriteIndex first,
// while code_ still names the old instrument.
void CMemoInfoDataBrowseDlg::SetInstrument(const CodeInfo* code) {
    if (code) {
        code_ = *code;
        std::string text = code_.GetCode();
        if (StockUserInfo* found = LookUp(code_)) text += " " + found->GetName();
        SetDlgItemText(kMemoFind, text);
        SetWindowText("备忘录 [ " + text + " ] ");
    }
    ResetList();
}

void CMemoInfoDataBrowseDlg::ResetList() {
    if (!list_.m_hWnd) return;
    list_.DeleteAllItems();
    SetDlgItemText(kMemoSubject, "");
    SetDlgItemText(kMemoContent, "");
    loadedContent_.clear();
    // The columns are inserted once and kept; later calls only replace the rows.
    if (!list_.GetColumn(0, nullptr)) {
        ui::Rect client;
        GetClientRect(&client);
        const int width = client.Width() - 20;
        list_.InsertColumn(0, "标题", ui::LVCFMT_LEFT, width * 8 / 10);
        list_.InsertColumn(1, "时间", ui::LVCFMT_LEFT, width * 2 / 10);
    }
    LoadIndex();
}

// Appends to the list, so it relies on ResetList having removed the old rows; otherwise the memos
// would appear twice.
void CMemoInfoDataBrowseDlg::LoadIndex() {
    for (const TavInfoIndex& stored : ReadMemoIndex(code_.GetCode())) {
        // Each record gets its own heap object because the rows keep raw pointers to it. Growing
        // records_ moves the unique_ptrs but leaves the records where they are.
        records_.push_back(std::make_unique<TavInfoIndex>(stored));
        UpdateRow(records_.back().get());
    }
    if (list_.GetItemCount() > 0) list_.SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    // Passing null keeps the delete button disabled until a record is shown.
    UpdateButtons(nullptr);
}

// The range check also covers a selection mark of -1, so with no mark MarkedRecord returns null.
TavInfoIndex* CMemoInfoDataBrowseDlg::RecordOfRow(int row) {
    if (row < 0 || row >= list_.GetItemCount()) return nullptr;
    return reinterpret_cast<TavInfoIndex*>(list_.GetItemData(row));
}

TavInfoIndex* CMemoInfoDataBrowseDlg::MarkedRecord() { return RecordOfRow(list_.GetSelectionMark()); }

// Selection and mark are separate in a list view. Both are set here because the highlighted row is
// what the user sees, while MarkedRecord goes by the mark.
void CMemoInfoDataBrowseDlg::MarkRow(int row) {
    list_.SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list_.SetSelectionMark(row);
}

// Finds the row by the record's address, not its subject, so memos with equal subjects stay apart.
// A record without a row is appended and its pointer stored as item data. Returns the row, or -1
// for a null record or a failed insert.
int CMemoInfoDataBrowseDlg::UpdateRow(TavInfoIndex* record) {
    if (!record) return -1;
    int row = -1;
    for (int i = 0; i < list_.GetItemCount(); ++i)
        if (RecordOfRow(i) == record) row = i;
    const std::string subject = record->Subject();
    if (row < 0) {
        row = list_.InsertItem(list_.GetItemCount(), subject.c_str());
        if (row < 0) return -1;
        list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(record));
    } else {
        list_.SetItemText(row, 0, subject.c_str());
    }
    list_.SetItemText(row, 1, DateText(record->date).c_str());
    return row;
}

// Saving depends on there being text, even with no record, since SaveCurrent can create one.
// Deleting depends on the record passed in.
void CMemoInfoDataBrowseDlg::UpdateButtons(const TavInfoIndex* record) {
    const bool text = !GetDlgItemText(kMemoSubject).empty() || !GetDlgItemText(kMemoContent).empty();
    if (ui::Window* save = GetDlgItem(kMemoSave)) save->EnableWindow(text);
    if (ui::Window* remove = GetDlgItem(kMemoDelete)) remove->EnableWindow(record != nullptr);
}

int32_t CMemoInfoDataBrowseDlg::PickerDay() {
    ui::DlgItemRef<ui::DateTimeCtrl> picker(this, kMemoDate);
    return picker ? PickerDate(*picker) : Today();
}

// Zero or a negative day selects today; ShowRecord uses this when it has no record.
void CMemoInfoDataBrowseDlg::SetPickerDay(int32_t yyyymmdd) {
    ui::DlgItemRef<ui::DateTimeCtrl> picker(this, kMemoDate);
    if (!picker) return;
    const ui::SYSTEMTIME t = PickerTime(yyyymmdd > 0 ? yyyymmdd : Today());
    picker->SetTime(&t);
}

void CMemoInfoDataBrowseDlg::ShowRecord(TavInfoIndex* record) {
    if (record) {
        // The text as loaded is kept so that OnEditChange can tell an edited content from an
        // untouched one.
        loadedContent_ = ReadMemoContent(code_.GetCode(), record->stamp);
        SetDlgItemText(kMemoContent, loadedContent_);
        SetDlgItemText(kMemoSubject, record->Subject());
        SetPickerDay(record->date);
    } else {
        // With no record, the fields are emptied only if no row is marked. OnDeleteMemo therefore
        // clears the mark before it calls this for the last memo.
        if (list_.GetSelectionMark() < 0) {
            SetDlgItemText(kMemoSubject, "");
            SetDlgItemText(kMemoContent, "");
        }
        SetPickerDay(0);
    }
    UpdateButtons(record);
}

ui::LRESULT CMemoInfoDataBrowseDlg::OnRowActivatedMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam != kActivatedRow) return 0;
    SaveMarkedIfChanged();
    ShowRecord(reinterpret_cast<TavInfoIndex*>(lParam));
    return 0;
}

void CMemoInfoDataBrowseDlg::OnRowDoubleClick(ui::NMHDR* nmhdr, ui::LRESULT* result) {
    if (nmhdr && nmhdr->code == ui::NM_DBLCLK) {
        const int row = list_.GetNextItem(-1, ui::LVNI_SELECTED);
        if (row >= 0) {
            list_.SetSelectionMark(row);
            SendMessage(kMemoRowActivated, kActivatedRow, reinterpret_cast<ui::LPARAM>(RecordOfRow(row)));
        }
    } else {
        OnEditChange();  // the date picker's change
    }
    if (result) *result = 0;
}

// Saves from whatever the fields hold at that moment, so it has to run before they are refilled.
// Records in state saved are skipped.
void CMemoInfoDataBrowseDlg::SaveMarkedIfChanged() {
    TavInfoIndex* marked = MarkedRecord();
    if (marked && (marked->state == kMemoChanged || marked->state == kMemoNew)) SaveCurrent(true);
}

// Writes the fields into the marked record, or into a new one if no row is marked. The content
// file is written at once; the index on disk changes only in WriteIndex. keepDate leaves the
// record's date alone instead of taking the picker's.
void CMemoInfoDataBrowseDlg::SaveCurrent(bool keepDate) {
    std::string content = GetDlgItemText(kMemoContent);
    if (content.empty()) content = kEmptyContent;
    loadedContent_ = content;
    std::string subject = GetDlgItemText(kMemoSubject);
    if (subject.empty()) {
        // An empty subject is taken from the first line of the content: "abc\r\ndef" gives "abc".
        // Without a line break find returns npos, and min reduces that to the whole length.
        subject = content.substr(0, std::min(content.find('\r'), content.size()));
        subject = base::TruncateText(subject, kSubjectBytes);
        SetDlgItemText(kMemoSubject, subject);
    }
    TavInfoIndex* record = MarkedRecord();
    bool added = false;
    if (!record) {
        // Stamps of records already in memory are passed along because a new memo may not have a
        // content file yet, so a look at the disk alone would miss it.
        std::set<uint32_t> taken;
        for (const auto& r : records_) taken.insert(uint32_t(r->stamp));
        records_.push_back(std::make_unique<TavInfoIndex>());
        record = records_.back().get();
        record->stamp = FreeMemoStamp(code_.GetCode(), Now(), taken);
        added = true;
    }
    if (!keepDate) record->date = PickerDay();
    record->SetSubject(subject);
    // On a failed write the state is left as it was, so the record is not marked as saved.
    if (!WriteMemoContent(code_.GetCode(), record->stamp, content)) return;
    // A code can get its first memo here, so it is added to the find list; AddCodeToFindList
    // ignores a code that is already there.
    if (record->state == kMemoNew || added) AddCodeToFindList(code_.GetCode());
    record->state = kMemoSaved;
    UpdateButtons(record);
    const int row = UpdateRow(record);
    if (added && row >= 0) MarkRow(row);
}

void CMemoInfoDataBrowseDlg::OnNewMemo() {
    // With an empty list, the text in the fields is first saved as a memo of its own; the new
    // record then follows as a second row.
    if (list_.GetItemCount() == 0) SaveCurrent(false);
    std::set<uint32_t> taken;
    for (const auto& r : records_) taken.insert(uint32_t(r->stamp));
    records_.push_back(std::make_unique<TavInfoIndex>());
    TavInfoIndex* record = records_.back().get();
    record->stamp = FreeMemoStamp(code_.GetCode(), Now(), taken);
    record->date = PickerDay();
    const int row = UpdateRow(record);
    if (row >= 0) {
        MarkRow(row);
        // State new keeps the record out of the index until SaveCurrent has written its content,
        // because WriteMemoIndex skips such records.
        record->state = kMemoNew;
    }
    UpdateButtons(row >= 0 ? record : nullptr);
    if (ui::Window* subject = GetDlgItem(kMemoSubject)) {
        subject->SetFocus();
        subject->SendMessage(ui::EM_SETSEL, 0, -1);
    }
}

// Removes just the row. The record stays in records_, so its stamp still counts as taken, and the
// index on disk changes with the next WriteIndex.
void CMemoInfoDataBrowseDlg::OnDeleteMemo() {
    const int mark = list_.GetSelectionMark();
    if (!RecordOfRow(mark)) return;
    if (ui::MessageBox(m_hWnd, "你确定要删除此项？", "提示", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    const int count = list_.GetItemCount();
    // The following row is preferred, otherwise the one before. With 3 rows and mark 1 the
    // neighbour is 2, which moves up to 1 after the deletion, so row 1 is marked again. With mark
    // 2 the neighbour is 1 and keeps its number. A single row gives -1.
    const int neighbour = mark + 1 < count ? mark + 1 : mark - 1;
    // Has to come before DeleteItem, while neighbour is still the right row number.
    if (neighbour >= 0) ShowRecord(RecordOfRow(neighbour));
    list_.DeleteItem(mark);
    if (neighbour >= 0) {
        MarkRow(neighbour > mark ? mark : neighbour);
    } else {
        list_.SetSelectionMark(-1);
        ShowRecord(nullptr);
    }
}

void CMemoInfoDataBrowseDlg::OnMoreRecords() {
    collapsed_ = !collapsed_;
    LayoutControls();
    if (collapsed_) list_.SetFocus();
}

// An empty subject returns early and leaves state and buttons as they are. A new record stays new,
// since changing that state would let WriteMemoIndex store it before it has been saved.
void CMemoInfoDataBrowseDlg::OnEditChange() {
    if (GetDlgItemText(kMemoSubject).empty()) return;
    TavInfoIndex* marked = MarkedRecord();
    if (marked && marked->state != kMemoNew &&
        (GetDlgItemText(kMemoSubject) != marked->Subject() || PickerDay() != marked->date ||
         GetDlgItemText(kMemoContent) != loadedContent_))
        marked->state = kMemoChanged;
    UpdateButtons(marked);
}

// Collects the records in row order, so deleted memos drop out because they have no row. With no
// rows left and a non-empty code, WriteMemoIndex removes the code's folder. After a successful
// write new records keep their state, as they were not stored.
void CMemoInfoDataBrowseDlg::WriteIndex() {
    std::vector<const TavInfoIndex*> rows;
    for (int i = 0; i < list_.GetItemCount(); ++i)
        if (TavInfoIndex* record = RecordOfRow(i)) rows.push_back(record);
    if (WriteMemoIndex(code_.GetCode(), rows))
        for (const TavInfoIndex* row : rows)
            if (row->state != kMemoNew) const_cast<TavInfoIndex*>(row)->state = kMemoSaved;
}

void CMemoInfoDataBrowseDlg::FillFindList() {
    for (const std::string& code : MemoCodes()) AddCodeToFindList(code);
}

// Entries read "code name", so duplicates are found by comparing the leading code. Returns the
// position of the existing or added entry, or -1 if the box is missing or the code is empty.
int CMemoInfoDataBrowseDlg::AddCodeToFindList(const std::string& code) {
    ui::DlgItemRef<ui::ComboBox> box(this, kMemoFind);
    if (!box || code.empty()) return -1;
    const std::string six = code.substr(0, 6);
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetLBText(i).compare(0, six.size(), six) == 0) return i;
    std::string text = six;
    if (StockUserInfo* found = LookUpCode(six)) text += " " + found->GetName();
    return box->AddString(text.c_str());
}

void CMemoInfoDataBrowseDlg::OnFindSelChange() {
    ui::DlgItemRef<ui::ComboBox> box(this, kMemoFind);
    if (!box || box->GetCurSel() < 0) return;
    const std::string code = box->GetLBText(box->GetCurSel()).substr(0, 6);
    StockUserInfo* found = LookUpCode(code);
    // Choosing the instrument already shown does nothing, so its unsaved edits stay in the fields.
    if (!found || found->codeInfo.GetCode() == code_.GetCode()) return;
    // The memo's state must be settled before the index is written, and both must be done before
    // SetInstrument replaces code_.
    SaveMarkedIfChanged();
    WriteIndex();
    SetInstrument(&found->codeInfo);
}

ui::LRESULT CMemoInfoDataBrowseDlg::OnWizardResult(ui::WPARAM, ui::LPARAM lParam) {
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    SaveMarkedIfChanged();
    WriteIndex();
    SetInstrument(&result->code);
    if (ui::Window* box = GetDlgItem(kMemoFind)) box->SetFocus();
    return 0;
}

// Handles keys before the focused control sees them; returning true swallows the key. Ctrl+Enter
// closes, Enter moves from the date to the content and from the list to the subject, and Delete in
// the list deletes the memo.
bool CMemoInfoDataBrowseDlg::PreTranslateMessage(ui::MSG* pMsg) {
    if (pMsg->message == ui::WM_KEYDOWN) {
        const ui::HWND focus = ui::GetFocus();
        const int id = focus ? ui::GetDlgCtrlID(focus) : 0;
        ui::Window* find = GetDlgItem(kMemoFind);
        // The editable part of a combo box is a child window with its own handle, so comparing
        // with the box alone would miss the focus while typing.
        const bool inFind = find && focus && (focus == find->m_hWnd || ui::IsChild(find->m_hWnd, focus));
        if (pMsg->wParam == ui::VK_RETURN) {
            if (ui::GetKeyState(ui::VK_CONTROL) < 0) {
                OnCancel();
                return true;
            }
            if (id == kMemoDate) {
                GetDlgItem(kMemoContent)->SetFocus();
                return true;
            }
            if (id == kMemoList) {
                GetDlgItem(kMemoSubject)->SetFocus();
                return true;
            }
        } else if (inFind && OpenKeyboardWizard(this, pMsg->message, pMsg->wParam)) {
            return true;
        } else if (pMsg->wParam == ui::VK_DELETE && id == kMemoList) {
            OnDeleteMemo();
            return true;
        }
    }
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}

// "关闭(&C)", Esc and Ctrl+Enter: the shown memo and the index are saved.
void CMemoInfoDataBrowseDlg::OnCancel() {
    const bool text = !GetDlgItemText(kMemoSubject).empty() || !GetDlgItemText(kMemoContent).empty();
    TavInfoIndex* marked = MarkedRecord();
    // If text is false, the first half guarantees that marked is not null, so the state tests may
    // dereference it. Text in the fields is saved even when no row is marked, which creates a
    // memo.
    if ((marked || text) && (text || marked->state == kMemoChanged || marked->state == kMemoNew)) SaveCurrent(false);
    WriteIndex();
    // Must stay last: destroying the window leads to PostNcDestroy, which deletes this object.
    DestroyWindow();
}

// Clears the owner's pointer before the object goes, so the owner does not keep a dangling one.
void CMemoInfoDataBrowseDlg::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (slot_) *slot_ = nullptr;
    delete this;
}
