/*
 * Shows the ex-rights events of one instrument and lets the user add, change, delete, switch on or
 * off and import them. The event rows hold raw pointers into the array that shownEvents_ keeps
 * alive, so rows have to go before that array is released. Edits work on the shared events in
 * place, and TellFrame then informs the active child frame. Marks, double clicks and wizard
 * choices arrive as one message, which OnCompileDragData tells apart by wParam. The opener at the
 * end keeps a single modeless dialog, which deletes itself and clears the opener's pointer when
 * its window goes.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "common/ui/file_pickers.h"
#include "data_ui/ex_rights_dialogs.h"
#include "dialogs/code_validity.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "frame/page_view.h"
#include "pages/ex_rights_opener.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "ui/resources.h"

namespace {

constexpr double kPerTen = 10.0;
constexpr char kDeleteQuestion[] = "您确认要删除该项数据吗(Y/N)？";
constexpr char kWarning[] = "警告";
constexpr char kImportTitle[] = "引入数据";
constexpr char kExRightsFilter[] = "除权数据 (*.PWR)|*.PWR||";
constexpr char kFinanceFilter[] = "财务数据 (*.FIN)|*.FIN||";
constexpr char kExRightsImported[] = "导入了 %i 组除权数据!";
constexpr char kFinanceImported[] = "导入了 %i 组财务数据!";
constexpr int kPathChars = 260;

// The date column has room for the mark beside the date.
const struct {
    const char* title;
    int width;
} kColumns[] = {{"除权日", 104}, {"送股", 48}, {"配股", 48}, {"配股价", 48}, {"红利", 48}};

// Called through the comma operator in the constructor, so the template exists before the base
// class uses its id. A template that is already registered is left as it is.
void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kFinanceDataDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kFinanceDataDialogId;
    t.caption = "财务/除权数据";
    t.cx = 330;
    t.cy = 190;
    t.fontFace = "宋体";
    t.items.push_back(ui::LText("除权除息(每十股):", ui::IDC_STATIC, 8, 8, 72, 10));
    t.items.push_back(ui::LText("", kFinanceCodeText, 82, 8, 80, 10));
    t.items.push_back(ui::Control("", kFinanceStockList, ui::WC_LISTVIEW,
                                  ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::LVS_NOCOLUMNHEADER |
                                      ui::WS_BORDER | ui::WS_TABSTOP,
                                  8, 22, 76, 142));
    t.items.push_back(ui::Control("", kFinanceEventList, ui::WC_LISTVIEW,
                                  ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER |
                                      ui::WS_TABSTOP,
                                  90, 22, 232, 142));
    const struct {
        const char* text;
        int id;
        bool shown;
    } buttons[] = {{"新增(&A)", kFinanceAdd, true},
                   {"修改(&M)", kFinanceModify, true},
                   {"删除(&D)", kFinanceDelete, true},
                   {"除权引入(&I)", kFinanceImportExRights, true},
                   {"财务引入(&R)", kFinanceImportFinance, true},
                   {"关闭", ui::IDOK, true},
                   // Kept hidden: nothing stands behind them.
                   {"除权输出(&O)", kFinanceExportExRights, false},
                   {"&F10财务引入", kFinanceImportF10, false},
                   {"财务输出(&C)", kFinanceExportFinance, false}};
    int x = 8;
    for (const auto& b : buttons) {
        // Shown buttons are 50 wide and start 53 apart, from 8 to 273, so the sixth ends at 323
        // within the width of 330. Hidden ones all sit at 8, lose WS_VISIBLE and do not advance x.
        t.items.push_back(ui::PushButton(b.text, b.id, b.shown ? x : 8, 170, 50, 14, 0, b.shown ? 0 : ui::WS_VISIBLE));
        if (b.shown) x += 53;
    }
    ui::AddDialogTemplate(module, std::move(t));
}

ui::UINT CompileUpdateMessage() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileUpdateData); }

// Splits a year-month-day integer: 20240305 gives 2024, then 202403 % 100 = 3, then 5, and so
// 2024/03/05.
std::string DateText(int date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

// The path chosen in the import dialog of the filter and extension; empty after a cancel.
std::string ChooseImport(const char* filter, const char* extension, ui::Window* parent) {
    CTavFileDialogBase dialog(true, extension, nullptr, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, filter, parent);
    std::vector<char> buffer(kPathChars, '\0');
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = uint32_t(buffer.size());
    dialog.m_ofn.lpstrTitle = kImportTitle;
    if (dialog.DoModal() != ui::IDOK) return {};
    return dialog.GetPathName();
}

// The format must hold exactly one %i, because the count is the only argument; text beyond the
// buffer is cut.
void ShowCount(ui::HWND owner, const char* format, int count) {
    char text[96];
    std::snprintf(text, sizeof text, format, count);
    ui::MessageBox(owner, text, "", ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFinanceData, CTavBaseDialog)
ON_COMMAND(kFinanceAdd, OnAdd)
ON_COMMAND(kFinanceModify, OnModify)
ON_COMMAND(kFinanceDelete, OnDelete)
ON_COMMAND(kFinanceImportExRights, OnImportExRights)
ON_COMMAND(kFinanceImportFinance, OnImportFinance)
ON_NOTIFY(ui::LVN_ITEMCHANGED, kFinanceStockList, OnStockListChanged)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnCompileDragData)
END_MESSAGE_MAP()

CDlgFinanceData::CDlgFinanceData(ui::Window* parent, CDlgFinanceData** slot, Mode mode, const CodeInfo& code)
    : CTavBaseDialog((RegisterTemplate(), kFinanceDataDialogId), parent),
      slot_(slot),
      mode_(mode),
      code_(code),
      hasCode_(!code.IsEmpty()) {}

// The slot is cleared only while it still points here, so a newer dialog stored in it is not lost.
CDlgFinanceData::~CDlgFinanceData() {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
}

bool CDlgFinanceData::CreateModeless() {
    // Set before Create, because OnInitDialog runs inside it and chooses the layout by the mode.
    mode_ = kModeless;
    if (!Create(kFinanceDataDialogId, m_pParentWnd)) return false;
    ShowWindow(ui::SW_SHOW);
    return true;
}

// Prepares both lists, then shows the first instrument. With a stock list, the rows are filled
// before ShowInstrument because it searches them for the one to select; without it, the event list
// is widened over the empty place.
bool CDlgFinanceData::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    events_.SubclassDlgItem(kFinanceEventList, this);
    events_.SetItemKind(kListKindMarked19);
    events_.SetExtendedStyle(events_.GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        events_.InsertColumn(i, kColumns[i].title, ui::LVCFMT_RIGHT, kColumns[i].width);
    stocks_.SubclassDlgItem(kFinanceStockList, this);
    if (mode_ == kModalWithList) {
        stocks_.InsertColumn(0, "代码", ui::LVCFMT_LEFT, 100);
        std::vector<StockUserInfo*> listed;
        ForEachBourse([&](CQXBourseInfo& bourse) {
            for (int i = 0; i < bourse.GetStockCount(); ++i) {
                StockUserInfo* s = bourse.GetStockAt(i);
                // Only instruments of the stock category are listed, and indexes are left out.
                if (s && GetMarketCategory(s->codeInfo.marketType) == kCategoryStock &&
                    !IsIndexType(s->codeInfo.marketType))
                    listed.push_back(s);
            }
        });
        for (StockUserInfo* s : listed) {
            const int row = stocks_.InsertItem(stocks_.GetItemCount(), s->GetCode().c_str(), 0);
            // The row keeps the address of the stock record, which ShowInstrument and
            // OnStockListChanged read back, so the record must outlive the row.
            stocks_.SetItemData(row, reinterpret_cast<std::uintptr_t>(s));
        }
        // Without a given instrument the first listed one is shown; if nothing is listed, hasCode_
        // stays false and the event list stays empty.
        if (!hasCode_ && !listed.empty()) {
            code_ = listed.front()->codeInfo;
            hasCode_ = true;
        }
    } else {
        // The events take the room of both lists.
        ui::Rect left, right;
        stocks_.GetWindowRect(&left);
        events_.GetWindowRect(&right);
        // The smallest rectangle around both lists, in screen coordinates, which is why it is
        // converted before the move.
        ui::Rect both(std::min(left.left, right.left), std::min(left.top, right.top), std::max(left.right, right.right),
                      std::max(left.bottom, right.bottom));
        ScreenToClient(&both);
        events_.MoveWindow(both);
        stocks_.ShowWindow(ui::SW_HIDE);
    }
    ShowInstrument(hasCode_ ? &code_ : nullptr);
    CenterWindow(m_pParentWnd);
    return true;
}

// Writes one event into the list, as a new row or over an existing one. The row's data is the
// address of the event itself, so callers must pass the stored event and not a temporary copy.
void CDlgFinanceData::FillRow(int row, const ChuQuanData& event, bool insert) {
    // The list returns the position it really used, and the columns below must go to that row.
    if (insert) row = events_.InsertItem(row, DateText(event.date).c_str(), event.flag == 1 ? 1 : 0);
    else {
        events_.SetItemText(row, 0, DateText(event.date).c_str());
        events_.SetItemImage(row, event.flag == 1 ? 1 : 0);
    }
    events_.SetItemText(row, 1, FormatExRightsNumber(double(event.bonusRatio) * kPerTen).c_str());
    events_.SetItemText(row, 2, FormatExRightsNumber(double(event.rightsRatio) * kPerTen).c_str());
    events_.SetItemText(row, 3, FormatExRightsNumber(double(event.rightsPrice)).c_str());
    events_.SetItemText(row, 4, FormatExRightsNumber(double(event.dividend) * kPerTen).c_str());
    events_.SetItemData(row, reinterpret_cast<std::uintptr_t>(&event));
}

// Switches the dialog to another instrument, or empties it for null. The order matters: the rows
// are deleted before shownEvents_ is released, since they point at its events.
void CDlgFinanceData::ShowInstrument(const CodeInfo* code) {
    if (!events_.GetSafeHwnd()) return;
    events_.DeleteAllItems();
    shownEvents_.reset();
    hasCode_ = code != nullptr;
    if (!code) return;
    code_ = *code;
    SetDlgItemText(kFinanceCodeText, code_.GetCode());
    if (mode_ == kModalWithList) {
        for (int row = 0; row < stocks_.GetItemCount(); ++row) {
            const auto* s = reinterpret_cast<const StockUserInfo*>(stocks_.GetItemData(row));
            if (s && s->codeInfo == code_) {
                // Selecting the row raises a change notification, which comes back to
                // OnStockListChanged. Since code_ and hasCode_ are already set, that handler sees
                // the same instrument and does not call this method again.
                stocks_.SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
                stocks_.EnsureVisible(row, false);
                break;
            }
        }
    }
    // Holding the shared array keeps the events behind the rows alive. Null means there is none
    // for this instrument, and the list then stays empty.
    shownEvents_ = FindExRightsData(&code_);
    if (!shownEvents_) return;
    for (const ExRightsEvent& event : *shownEvents_)
        if (event) FillRow(events_.GetItemCount(), *event, true);
}

// Sends the message id as wParam too, with the changed object's address as lParam. The object
// differs by caller: an event, an event array or an import count. SendMessage waits for the frame,
// so the address of a local is enough.
bool CDlgFinanceData::TellFrame(const void* what) {
    ui::Window* frame = shell::GetActiveChildFrame();
    if (!frame) return false;
    frame->SendMessage(CompileUpdateMessage(), CompileUpdateMessage(), ui::PackPtr(what));
    return true;
}

// Gives the event behind the selected row, or null if nothing is selected; row then becomes -1.
ChuQuanData* CDlgFinanceData::SelectedEvent(int* row) {
    const int selected = events_.GetSafeHwnd() ? events_.GetNextItem(-1, ui::LVNI_SELECTED) : -1;
    if (row) *row = selected;
    return selected < 0 ? nullptr : reinterpret_cast<ChuQuanData*>(events_.GetItemData(selected));
}

void CDlgFinanceData::OnAdd() {
    if (!hasCode_) return;
    std::shared_ptr<ExRightsArray> events = FindExRightsData(&code_);
    if (!events) return;
    CDlgExRight dialog(this, CDlgExRight::kAdd);
    // A new event starts out applied, so its row appears with the mark set.
    dialog.event.flag = 1;
    if (dialog.DoModal() != ui::IDOK || dialog.event.date == 0) return;
    // An instrument has at most one event for a date: a second one is dropped without a message.
    for (const ExRightsEvent& e : *events)
        if (e && e->date == dialog.event.date) return;
    auto made = std::make_shared<ChuQuanData>(dialog.event);
    ComputeExRightsTerms(made.get());
    // Finds the first event with a later date, which keeps the array in date order. With 20200610
    // and 20230615 stored, a new 20210701 goes to position 1; with no later date it goes to the
    // end.
    size_t at = 0;
    while (at < events->size() && !((*events)[at] && (*events)[at]->date > made->date)) ++at;
    // The row is added only if the list shows this very array. Empty entries have no row, so the
    // position is limited to the row count. The row's address stays valid through the insert
    // below, because the array moves shared pointers and not the events.
    if (shownEvents_ == events) FillRow(std::min(int(at), events_.GetItemCount()), *made, true);
    events->insert(events->begin() + std::ptrdiff_t(at), made);
    TellFrame(made.get());
}

// Edits a copy, so a cancelled dialog leaves the stored event as it was.
void CDlgFinanceData::OnModify() {
    int row = -1;
    ChuQuanData* stored = SelectedEvent(&row);
    if (!stored) return;
    CDlgExRight dialog(this, CDlgExRight::kModify);
    dialog.event = *stored;
    if (dialog.DoModal() != ui::IDOK) return;
    // The date cannot be changed here, since the array is ordered by it. Restoring it before the
    // comparison also keeps a date edit alone from counting as a change.
    dialog.event.date = stored->date;
    if (std::memcmp(&dialog.event, stored, sizeof *stored) == 0) return;
    *stored = dialog.event;
    // The derived terms depend on the fields just copied, so they are computed again before the
    // row and the frame see the event.
    ComputeExRightsTerms(stored);
    FillRow(row, *stored, false);
    TellFrame(stored);
}

void CDlgFinanceData::OnDelete() {
    int row = -1;
    ChuQuanData* stored = SelectedEvent(&row);
    if (!hasCode_ || !stored) return;
    std::shared_ptr<ExRightsArray> events = FindExRightsData(&code_);
    if (!events) return;
    if (ui::MessageBox(GetSafeHwnd(), kDeleteQuestion, kWarning, ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK)
        return;
    // The row goes first because it holds the address of the event that the erase may free. After
    // that, stored serves only as an address to compare.
    events_.DeleteItem(row);
    events->erase(std::remove_if(events->begin(), events->end(),
                                 [stored](const ExRightsEvent& e) { return e.get() == stored; }),
                  events->end());
    // The deleted event may be gone by now, so the frame gets the array instead.
    TellFrame(events.get());
}

void CDlgFinanceData::OnImportExRights() {
    const std::string path = ChooseImport(kExRightsFilter, "PWR", this);
    if (path.empty()) return;
    // The file is read before anything shown goes: a file that gives no events changes nothing.
    const int count = LoadExRightsFile(path);
    if (count > 0) {
        events_.DeleteAllItems();
        // Keeps the old array alive after shownEvents_ lets go of it, so that the frame can still
        // look at it during the call.
        const std::shared_ptr<ExRightsArray> old = shownEvents_;
        shownEvents_.reset();
        if (old) TellFrame(old.get());
    }
    ShowCount(GetSafeHwnd(), kExRightsImported, count);
    if (count > 0) {
        ShowInstrument(hasCode_ ? &code_ : nullptr);
        TellFrame(&count);
    }
}

void CDlgFinanceData::OnImportFinance() {
    const std::string path = ChooseImport(kFinanceFilter, "FIN", this);
    if (path.empty()) return;
    // The lists show no finance figures, so the count is reported and nothing is refilled.
    ShowCount(GetSafeHwnd(), kFinanceImported, LoadCurrentFinanceFile(path));
}

ui::LRESULT CDlgFinanceData::OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (!shell::GetActiveChildFrame()) return 0;
    if (wParam == ui::PackPtr<ui::WPARAM>(this)) {
        // A row's mark changed: its event is applied or not.
        const auto* item = ui::UnpackPtr<const ui::LVITEM>(lParam);
        auto* event = item ? reinterpret_cast<ChuQuanData*>(item->lParam) : nullptr;
        if (!event) return 0;
        // Changes the stored event directly, since the item data is its address. Image 1 means
        // applied; other images mean not applied.
        event->flag = item->iImage == 1 ? 1 : 0;
        TellFrame(event);
        return 1;
    }
    if (wParam == kListDoubleClick) {
        OnModify();
        return 1;
    }
    // The keyboard wizard's choice.
    const auto* choice = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!choice) return 0;
    // A choice that leads to no instrument leaves the present one on show.
    if (const StockUserInfo* found = FindStockOrCurrent(&choice->code, 0)) ShowInstrument(&found->codeInfo);
    return 1;
}

void CDlgFinanceData::OnStockListChanged(ui::NMHDR* nm, ui::LRESULT* result) {
    if (result) *result = 0;
    const auto* change = reinterpret_cast<const ui::NMLISTVIEW*>(nm);
    // Goes on only when a row turns from unselected to selected. Focus changes and the row that
    // loses the selection also notify, and would otherwise load an instrument needlessly.
    if (!change || !(change->uNewState & ui::LVIS_SELECTED) || (change->uOldState & ui::LVIS_SELECTED)) return;
    const auto* s = reinterpret_cast<const StockUserInfo*>(stocks_.GetItemData(change->iItem));
    if (s && !(hasCode_ && s->codeInfo == code_)) ShowInstrument(&s->codeInfo);
}

// Enter opens the edit of the selected event and is swallowed even if nothing is selected, so it
// does not reach the default button and close the dialog. Other keyboard messages are offered to
// the wizard before the base class.
bool CDlgFinanceData::PreTranslateMessage(ui::MSG* msg) {
    if (msg && ((msg->message == ui::WM_KEYDOWN && msg->wParam == ui::VK_RETURN) ||
                (msg->message == ui::WM_CHAR && msg->wParam == '\r'))) {
        OnModify();
        return true;
    }
    if (msg && msg->message >= ui::WM_KEYDOWN && msg->message <= ui::WM_KEYDOWN + 9 &&
        OpenKeyboardWizard(this, msg->message, msg->wParam))
        return true;
    return CTavBaseDialog::PreTranslateMessage(msg);
}

// EndDialog suits only a modal dialog; the modeless one destroys its window. That leads to
// PostNcDestroy, which deletes the object, so no member may be used after DestroyWindow.
void CDlgFinanceData::OnOK() {
    if (mode_ == kModeless) {
        if (slot_ && *slot_ == this) *slot_ = nullptr;
        DestroyWindow();
        return;
    }
    EndDialog(ui::IDOK);
}

// The last call for the window. A modeless dialog was made with new and frees itself here; a modal
// one belongs to its caller and must not be deleted.
void CDlgFinanceData::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (mode_ != kModeless) return;
    if (slot_ && *slot_ == this) *slot_ = nullptr;
    delete this;
}

// Sets the flag of the instrument's events to apply and passes them to the view. Returns 0 when
// done, 3 without a view, -1 without a code and -2 when no events are found.
int ApplyExRightsToView(PageView* view, const CodeInfo* code, int apply) {
    if (!view) return 3;
    if (!code) return -1;
    ExRightsArray events;
    if (GetExRightsData(code, &events) < 1) return -2;
    for (const ExRightsEvent& e : events)
        if (e) e->flag = uint8_t(apply);
    // The view gets the address of a local array, which is valid only during this call.
    view->OnFormulaUpdate(CompileUpdateMessage() - 1, ui::PackPtr(&events));
    return 0;
}

void InstallExRightsDialogOpener() {
    SetExRightsDialogOpener([](const CodeInfo& code, ui::Window* parent) {
        // The static pointer doubles as the dialog's slot: the dialog sets it back to null when it
        // closes. A later request therefore either reuses the open window for the new code or
        // creates a fresh one.
        static CDlgFinanceData* open = nullptr;
        if (open && open->GetSafeHwnd()) {
            open->ShowInstrument(&code);
            open->ShowWindow(ui::SW_SHOW);
            open->SetFocus();
            return;
        }
        open = new CDlgFinanceData(parent, &open, CDlgFinanceData::kModeless, code);
        if (!open->CreateModeless()) delete open;  // no window was made: nothing else owns it
        else open->SetWindowText("高级复权");
    });
}
