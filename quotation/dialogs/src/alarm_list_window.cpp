// The alarm list window: it owns the alarm's settings, starts and stops the alarm, has the
// answers and pushes it receives while the alarm runs evaluated, and lists the hits. And the
// break-price dialog of one alarm instrument.
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <thread>

#include "base/text.h"
#include "common/comm_binding.h"
#include "common/run_log.h"
#include "dialogs/alarm_windows.h"
#include "formula/shared_records.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/status_window.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/window.h"

namespace {

constexpr const char* kRunLogModule = "Quotation";
constexpr uint16_t kQuoteAnswerType = 0x0201;
constexpr uint16_t kAlarmPushType = 0x0A03;
// Requests of the page frame.
constexpr ui::WPARAM kFrameRenewSubscription = 43;
constexpr ui::WPARAM kFrameAlarmSettings = 42;
constexpr ui::WPARAM kDragInstrument = 0x1000;
constexpr ui::WPARAM kDownloadLog = 8;
// Together with the wait below this bounds ChangeState: 100 tries of 200 ms give up after about 20
// seconds.
constexpr int kStateTries = 100;
constexpr int kStateWaitMs = 200;
// Indexes into the small image list. FillList gives the second one to rows that an incremental
// fill adds.
constexpr int kOldRowImage = 0;
constexpr int kNewRowImage = 3;
// The list ends 40 pixels above the bottom edge and the buttons start 32 above it, which leaves a
// gap of 8 between them.
constexpr int kButtonRowHeight = 40;
constexpr int kButtonRowFromBottom = 32;

struct Column {
    const char* title;
    int width;
};
// The code column carries the row's picture in front of its text, so it is wider by that; the
// reason column takes what the window has left.
constexpr int kImageWidth = 16;
// The order is fixed by FillList, which writes its texts by column number: a column moved here
// must move there too.
constexpr Column kColumns[] = {{"代  码", 60 + kImageWidth}, {"名  称", 60}, {"时  间", 50},
                               {"价  格", 50}, {"手  数", 50}, {"预警原因", 100}};
// Has to stay the last column, because Layout adds up the widths of the columns before it to find
// what is left.
constexpr int kReasonColumn = 5;

ui::UINT CompileData() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileData); }

ui::Window* ActiveFrame() { return shell::GetActiveChildFrame(); }

// Does nothing as long as the main frame or its status window does not exist, so callers need not
// check.
void SendStatusWindow(ui::WPARAM wParam, ui::LPARAM lParam) {
    shell::CMainFrame* main = shell::GetMainFrame();
    shell::CQXStatusWnd* status = main ? main->StatusWindow() : nullptr;
    if (status && status->GetSafeHwnd()) status->SendMessage(CompileData(), wParam, lParam);
}

// The page frame shows the text in its error box; without one a message box does.
void ShowErrorText(const std::string& text) {
    if (ui::Window* frame = ActiveFrame()) {
        // The text is lent for the length of the call only; SendMessage returns after the frame
        // has handled it.
        frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kDownloadData), kDownloadLog,
                           ui::PackPtr(text.c_str()));
        return;
    }
    ui::MessageBox(0, text, "提示", ui::MB_OK);
}

// The format must take exactly one double. A result longer than 63 characters is cut, not overrun.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// ---- the break-price dialog

CDlgHQAlarmParam::CDlgHQAlarmParam(HqAlarmStockPriData* stock, ui::Window* parent)
    : CTavBaseDialog(kAlarmParamDialogId, parent), stock_(stock) {
    RegisterAlarmDialogResources();
    // The dialog edits its own two numbers; the instrument gets them back in OnOK, so cancelling
    // leaves it as it was.
    if (stock_) {
        upper = stock_->upperBreak;
        lower = stock_->lowerBreak;
    }
}

bool CDlgHQAlarmParam::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetDlgItemText(kAlarmParamUpper, Format("%.3f", upper));
    SetDlgItemText(kAlarmParamLower, Format("%.3f", lower));
    if (stock_)
        SetDlgItemText(kAlarmParamInstrument, GetStockNameText(stock_->code) + " " + stock_->code.GetCode());
    return true;
}

// Both texts are checked before anything is stored: the upper price waits in a local until the
// lower one has passed too. A refusal returns before the base OnOK, so the dialog stays open with
// the text as typed. An empty text counts as 0.
void CDlgHQAlarmParam::OnOK() {
    auto refuse = [this](const char* text) {
        ui::MessageBox(m_hWnd, text, "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
    };
    // The upper price is read without its leading blanks, the lower one as typed.
    std::string text = GetDlgItemText(kAlarmParamUpper);
    // A text of blanks alone finds no other character, so the whole of it is erased and it counts
    // as empty.
    text.erase(0, text.find_first_not_of(" \t"));
    if (!IsNumberText(text)) return refuse("上破价输入不合法!");
    // IsNumberText lets a leading minus through, so the sign needs its own test: "-1.5" is a
    // number but no price.
    if (!text.empty() && text[0] == '-') return refuse("上破价不能小于0,请重新输入!");
    const double newUpper = text.empty() ? 0.0 : std::atof(text.c_str());
    text = GetDlgItemText(kAlarmParamLower);
    if (!IsNumberText(text)) return refuse("下破价输入不合法!");
    if (!text.empty() && text[0] == '-') return refuse("下破价不能小于0,请重新输入!");
    upper = newUpper;
    lower = text.empty() ? 0.0 : std::atof(text.c_str());
    if (stock_) {
        stock_->upperBreak = upper;
        stock_->lowerBreak = lower;
    }
    CTavBaseDialog::OnOK();
}

// ---- the alarm list window

BEGIN_MESSAGE_MAP(CDlgHQAlarmList, CTavBaseDialog)
ON_COMMAND(kAlarmSetButton, OnSetButton)
ON_COMMAND(kAlarmClearButton, OnClearButton)
ON_WM_SHOWWINDOW()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(ui::NM_DBLCLK, kAlarmList, OnDblClkList)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCommData), OnCommData)
END_MESSAGE_MAP()

CDlgHQAlarmList::CDlgHQAlarmList(ui::Window* parent, ui::Window** slot, std::string alarmFile)
    : settings_(std::make_unique<HqAlarmSetting>(std::move(alarmFile))), slot_(slot) {
    RegisterAlarmDialogResources();
    Create(kAlarmListDialogId, parent);
}

// Covers the object that is deleted directly because its window was never made; the slot is
// cleared only if it still points here, so a newer window's entry survives.
CDlgHQAlarmList::~CDlgHQAlarmList() {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
}

// Null until OnInitDialog has subclassed the control and again once the control is gone, which is
// why FillList and the others test it.
ui::ListCtrl* CDlgHQAlarmList::List() { return list_.GetSafeHwnd() ? &list_ : nullptr; }

// The order matters: List() answers null before the subclassing, the columns must exist before
// FillList writes texts into them, and Layout comes last because it widens the reason column.
bool CDlgHQAlarmList::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kAlarmList, this);
    ui::ListCtrl* list = List();
    list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    if (images_.Create(kAlarmImagesBitmapId, 16, 3, ui::RGB(255, 255, 255)))
        list->SetImageList(&images_, ui::LVSIL_SMALL);
    SetDlgItemText(kAlarmNoteText, "注意:双击股票看走势或K线!");
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        list->InsertColumn(i, kColumns[i].title, ui::LVCFMT_LEFT, kColumns[i].width);
    FillList(false);
    Layout();
    return true;
}

// Closing only hides the window, so the alarm goes on and its hits are still collected.
void CDlgHQAlarmList::OnCancel() { ShowWindow(ui::SW_HIDE); }

void CDlgHQAlarmList::OnDestroy() {
    // The window goes with its page frame or at the end of the program: what moved is kept.
    settings_->Save();
    CTavBaseDialog::OnDestroy();
}

// The window owns itself: the object must come from new, and no member may be touched after the
// delete. The slot is emptied first so that its owner does not keep a dead pointer.
void CDlgHQAlarmList::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (slot_ && *slot_ == this) *slot_ = nullptr;
    delete this;
}

// Rebuilds all rows from the records, row i showing record i. An incremental fill takes the rows
// shown so far as old and marks the rest as new. With 5 rows shown and 7 records, rows 5 and 6 get
// the new picture and row 5, the first new one, gets the focus. Without new rows the last row gets
// it.
void CDlgHQAlarmList::FillList(bool incremental) {
    ui::ListCtrl* list = List();
    if (!list) return;
    // Must be read before the rows are deleted, or every row would count as new.
    const int shown = incremental ? list->GetItemCount() : 0;
    list->DeleteAllItems();
    const auto& records = settings_->Records();
    for (int i = 0; i < int(records.size()); ++i) {
        const HqAlarmData& r = *records[size_t(i)];
        const int image = incremental && i >= shown ? kNewRowImage : kOldRowImage;
        const int row = list->InsertItem(i, r.code.GetCode().c_str(), image);
        list->SetItemText(row, 1, GetStockNameText(r.code).c_str());
        list->SetItemText(row, 2, r.GetTimeText().c_str());
        list->SetItemText(row, 3, Format("%.3f", r.price).c_str());
        list->SetItemText(row, 4, std::to_string(r.lots).c_str());
        list->SetItemText(row, 5, r.reason.c_str());
    }
    const int count = list->GetItemCount();
    if (count > 0) {
        int focus = count - 1;
        if (incremental && shown < count - 1) focus = shown;
        list->SetItemState(focus, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        list->EnsureVisible(focus, false);
    }
    UpdateClearButton();
}

void CDlgHQAlarmList::UpdateClearButton() {
    if (ui::Window* clear = GetDlgItem(kAlarmClearButton)) clear->EnableWindow(!settings_->Records().empty());
}

// With `ask` false the records go without a question. The settings file holds none of them, so
// they cannot be loaded again.
void CDlgHQAlarmList::ClearRecords(bool ask) {
    if (ask && ui::MessageBox(m_hWnd, "确实在清空所有预警信息吗？", "提示",
                              ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
        return;
    settings_->ClearAlarmRecords();
    FillList(false);
}

void CDlgHQAlarmList::OnSetButton() {
    if (ui::Window* frame = ActiveFrame())
        frame->SendMessage(CompileData(), kFrameAlarmSettings, ui::LPARAM(m_hWnd));
}

// The state must be 1 or -1: SetAlarmRunningState turns any other value into -1, so a wait for 0
// would run through all tries. Answers -1, with nothing changed, if the subscription is to be
// renewed but there is no page frame.
ui::LRESULT CDlgHQAlarmList::ChangeState(int state, bool renewSubscription) {
    ui::Window* frame = ActiveFrame();
    if (renewSubscription && !frame) return -1;
    for (int i = 0; i < kStateTries && GetAlarmRunningState() != state; ++i) {
        SetAlarmRunningState(state);
        if (GetAlarmRunningState() != state) std::this_thread::sleep_for(std::chrono::milliseconds(kStateWaitMs));
    }
    // A stopped alarm keeps what moved during the run.
    if (state != 1) settings_->Save();
    // Comes after the change of state because CopyAlarmStocks goes by it: whoever asks for the
    // instruments during this call gets them after a start and none after a stop.
    if (renewSubscription) frame->SendMessage(CompileData(), kFrameRenewSubscription, ui::LPARAM(-1));
    return 1;
}

// Serves the requests sent to this window. Start and stop also renew the subscription and so need
// a page frame; setting the state does neither. An exception ends here as an error text and the
// answer 0.
ui::LRESULT CDlgHQAlarmList::OnCompileData(ui::WPARAM request, ui::LPARAM lParam) {
    try {
        switch (request) {
            case kAlarmRequestStart:
                return ChangeState(1, true);
            case kAlarmRequestStop:
                return ChangeState(-1, true);
            case kAlarmRequestState:
                return GetAlarmRunningState();
            case kAlarmRequestSetState:
                ChangeState(lParam == 1 ? 1 : -1, false);
                return 0;
            case kAlarmRequestStocks: {
                // The vector belongs to the sender and is added to, not replaced. The pointers put
                // into it lead into the settings' own instruments and hold only until that list is
                // changed.
                auto* codes = ui::UnpackPtr<std::vector<const CodeInfo*>>(lParam);
                if (!codes) return 0;
                std::vector<HqAlarmStockPriData*> stocks;
                // Gives 0 and no instruments unless the alarm is running.
                const int count = settings_->CopyAlarmStocks(&stocks);
                for (HqAlarmStockPriData* stock : stocks) codes->push_back(&stock->code);
                return count;
            }
            default:
                return 0;
        }
    } catch (const std::exception&) {
        char text[64];
        std::snprintf(text, sizeof text, "%d:预警消息响应发生异常!", int(request));
        ShowErrorText(text);
        return 0;
    }
}

// Answers 0 for data that is not for the alarm, 1 once it was evaluated and -1 after an exception.
ui::LRESULT CDlgHQAlarmList::OnCommData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const CommNotifyData>(lParam);
    if (!record || record->status != kProgressComplete || !record->data || record->total < 2) return 0;
    // The type is in the first two bytes, low byte first: 0x03 0x0A gives 0x0A03. The check of the
    // total above makes sure both are there.
    const uint16_t type = uint16_t(record->data[0] | (record->data[1] << 8));
    if (type != kAlarmPushType && type != kQuoteAnswerType) return 0;
    if (GetAlarmRunningState() != 1) {
        AppendErrorReport(kRunLogModule, __FILE__, __LINE__, "没运行预警");
        return 0;
    }
    try {
        const int result = settings_->EvaluateAnswer(record->data, record->total);
        // Zero means that nothing was hit, so neither the file nor the list needs an update.
        if (result == 0) return 1;
        // The references moved with the hit: keep them at once.
        settings_->Save();
        // With the popup off the list is not filled here. OnShowWindow later finds fewer rows than
        // records and fills it then, so the hits missed in between still come up marked as new.
        if (GetAlarmPopupOnTrigger()) {
            FillList(true);
            if (!IsWindowVisible()) ShowWindow(ui::SW_SHOW);
        } else {
            SendStatusWindow(0, 0);
        }
        return 1;
    } catch (const std::exception&) {
        ShowErrorText("预警计算发生异常!");
        return -1;
    }
}

void CDlgHQAlarmList::OnShowWindow(bool show, ui::UINT) {
    if (!show) return;
    // A list that shows every record already (a hit filled it before showing the window) keeps
    // its marks of the new rows.
    if (ui::ListCtrl* list = List(); list && list->GetItemCount() != int(settings_->Records().size())) FillList(true);
    SendStatusWindow(1, 1);
}

void CDlgHQAlarmList::OnSize(ui::UINT, int cx, int cy) {
    // A size of zero, as a minimized window reports, would squeeze the controls, so the last
    // layout is kept.
    if (cx > 0 && cy > 0) Layout();
}

void CDlgHQAlarmList::Layout() {
    ui::Window* list = GetDlgItem(kAlarmList);
    ui::Window* clear = GetDlgItem(kAlarmClearButton);
    ui::Window* set = GetDlgItem(kAlarmSetButton);
    ui::Window* close = GetDlgItem(ui::IDCANCEL);
    ui::Window* note = GetDlgItem(kAlarmNoteText);
    // A size message can arrive before all controls exist; then nothing is moved.
    if (!list || !clear || !set || !close || !note) return;
    ui::Rect client;
    GetClientRect(&client);
    list->MoveWindow(0, 0, client.Width(), std::max(0, client.Height() - kButtonRowHeight));
    // The fixed columns take 76 + 60 + 50 + 50 + 50 = 286 pixels. In a client area 500 wide the
    // reason column gets 500 - 286 - 4 = 210, and in a narrow one its own 100 at least.
    int others = 0;
    for (int i = 0; i < kReasonColumn; ++i) others += kColumns[i].width;
    if (ui::ListCtrl* rows = List())
        rows->SetColumnWidth(kReasonColumn, std::max(kColumns[kReasonColumn].width, client.Width() - others - 4));
    ui::Rect button;
    clear->GetWindowRect(&button);
    const int w = button.Width(), h = button.Height();
    const int top = client.Height() - kButtonRowFromBottom;
    // The three buttons keep their size and stand 8 pixels apart from the right edge. With a width
    // of 60 in 500 pixels they start at 296, 364 and 432.
    clear->MoveWindow(client.right - 3 * w - 24, top, w, h);
    set->MoveWindow(client.right - 2 * w - 16, top, w, h);
    close->MoveWindow(client.right - w - 8, top, w, h);
    ui::Rect text;
    note->GetWindowRect(&text);
    note->MoveWindow(8, top + (h - text.Height()) / 2, text.Width(), text.Height());
}

void CDlgHQAlarmList::OnDblClkList(ui::NMHDR* header, ui::LRESULT* result) {
    *result = 0;
    // The row under the click: below the last row there is none.
    const int row = reinterpret_cast<const ui::NMITEMACTIVATE*>(header)->iItem;
    // The row serves as the record's index. New records are appended, so this holds even when some
    // are not listed yet.
    const auto& records = settings_->Records();
    if (row < 0 || row >= int(records.size())) return;
    WizardResultData choice;
    choice.SetCode(&records[size_t(row)]->code);
    if (ui::Window* frame = ActiveFrame())
        frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), kDragInstrument,
                           ui::PackPtr(&choice));
}
