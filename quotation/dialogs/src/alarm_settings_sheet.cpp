// The alarm settings sheet: the conditions page (kinds and thresholds) and the instruments page
// (alarm instruments with their break prices, the popup flag), over the alarm list window's
// settings.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/text.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "dialogs/alarm_windows.h"
#include "formula/shared_records.h"
#include "formula_manager/host_channel.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/property_sheet.h"
#include "ui/window.h"

namespace {

constexpr const char* kRunLogModule = "Quotation";
constexpr ui::WPARAM kFrameOpenWizard = 23;
// Has to equal the constant of the same name in alarm_list_window.cpp, as both go to the page
// frame.
constexpr ui::WPARAM kFrameRenewSubscription = 43;
constexpr int kApplyButton = ui::ID_APPLY_NOW;
constexpr int kBottomGap = 30;
constexpr int kStockColumnWidth = 80;
constexpr const char* kStockColumns[] = {"代  码", "名  称", "上破价", "下破价"};

// The kinds with a threshold, in the order they are read.
struct ThresholdControl {
    int check;
    uint32_t bit;
    int edit;
    // A pointer to the member, so that one loop can show or collect any threshold through
    // `values.*c.value`.
    double AlarmThresholds::*value;
    const char* refusal;
};
// Each row ties a check box and its bit in the kind mask to an edit box, a threshold and the text
// shown when the entry is no number. A new kind with a threshold needs a row here and no code in
// the loops. The order decides which wrong entry is reported first.
constexpr ThresholdControl kThresholdControls[] = {
    {10134, kAlarmRise, 10171, &AlarmThresholds::rise, "请输入正确的涨幅数据"},
    {10135, kAlarmFall, 10172, &AlarmThresholds::fall, "请输入正确的跌幅数据"},
    {10136, kAlarmVolumeRatio, 10173, &AlarmThresholds::volumeRatio, "请输入正确的量比数据"},
    {10140, kAlarmOrderRatio, 10174, &AlarmThresholds::orderRatio, "请输入正确的委比数据"},
    {10141, kAlarmOrderDifference, 10175, &AlarmThresholds::orderDifference, "请输入正确的委差数据"},
    {10137, kAlarmBigTradeMove, 10176, &AlarmThresholds::bigTradeMove, "请输入正确的异常大笔升跌数据"},
    {10138, kAlarmBigTradeLimit, 10043, &AlarmThresholds::bigTradeLimit, "请输入正确的异常大笔限值数据"},
    {10139, kAlarmBigTradeShare, 10044, &AlarmThresholds::bigTradeShare, "请输入正确的异常大笔份额数据"},
};
// The kinds without one.
struct KindControl {
    int check;
    uint32_t bit;
};
// These have a check box and a bit but no number to enter, so the loops treat them apart.
constexpr KindControl kKindControls[] = {{10131, kAlarmNewHigh}, {10132, kAlarmNewLow}, {10133, kAlarmHalted}};

ui::UINT CompileData() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileData); }

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Fills the controls only and leaves the settings alone, so it serves the stored values and the
// defaults alike. The boxes show two decimals, and CollectSettings reads that text back: a checked
// kind with 1.234 becomes 1.23.
void ShowThresholds(ui::Window* page, uint32_t mask, const AlarmThresholds& values) {
    for (const KindControl& k : kKindControls) page->CheckDlgButton(k.check, (mask & k.bit) ? 1 : 0);
    for (const ThresholdControl& c : kThresholdControls) {
        page->CheckDlgButton(c.check, (mask & c.bit) ? 1 : 0);
        page->SetDlgItemText(c.edit, Format("%.2f", values.*c.value));
    }
}

// Moves the control down so that its lower edge lies `gap` pixels above the page's; answers
// how far it moved.
int MoveToBottom(ui::Window* page, int id, int gap) {
    ui::Window* control = page->GetDlgItem(id);
    if (!control) return 0;
    ui::Rect client, rect;
    page->GetClientRect(&client);
    control->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, but MoveWindow wants those of the page.
    page->ScreenToClient(&rect);
    // With a page 300 high, a gap of 30 and a lower edge at 250 the shift is 20. A control that
    // lies too low gets a negative shift and moves up.
    const int shift = client.bottom - gap - rect.bottom;
    control->MoveWindow(rect.left, rect.top + shift, rect.Width(), rect.Height());
    return shift;
}

// Locks the mutex itself, so the calling thread must not hold it.
StockUserInfo* LookUp(const CodeInfo& code) {
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    return FindStock(&code, false);
}

}  // namespace

// ---- conditions

BEGIN_MESSAGE_MAP(CHQAlarmSetPageCon, CTavPropertyPage)
ON_COMMAND(kAlarmDefaultsButton, ShowDefaults)
END_MESSAGE_MAP()

CHQAlarmSetPageCon::CHQAlarmSetPageCon(HqAlarmSetting* settings)
    : CTavPropertyPage((RegisterAlarmDialogResources(), kAlarmConditionsPageId)), settings_(settings) {}

bool CHQAlarmSetPageCon::OnInitDialog() {
    CTavPropertyPage::OnInitDialog();
    MoveToBottom(this, kAlarmDefaultsButton, kBottomGap);
    ShowSettings();
    return true;
}

// Does nothing until the page has its window; OnInitDialog calls it once the controls are there.
void CHQAlarmSetPageCon::ShowSettings() {
    if (settings_ && m_hWnd) ShowThresholds(this, settings_->kindMask, settings_->thresholds);
}

// Puts the defaults into the controls only. They reach the settings when CollectSettings reads the
// page, so cancelling the sheet drops them.
void CHQAlarmSetPageCon::ShowDefaults() { ShowThresholds(this, kDefaultAlarmKinds, AlarmThresholds()); }

// Reads the page into the settings and answers false if a checked kind has no valid number, which
// keeps the sheet open. Blanks around a number are ignored and an empty box counts as 0.
bool CHQAlarmSetPageCon::CollectSettings() {
    // A page that was never opened has no window and nothing to collect, so the settings stand and
    // the sheet may close.
    if (!settings_ || !m_hWnd) return true;
    uint32_t mask = 0;
    for (const KindControl& k : kKindControls)
        if (IsDlgButtonChecked(k.check)) mask |= k.bit;
    for (const ThresholdControl& c : kThresholdControls)
        if (IsDlgButtonChecked(c.check)) mask |= c.bit;
    settings_->kindMask = mask;
    const AlarmThresholds defaults;
    for (const ThresholdControl& c : kThresholdControls) {
        // The box of an unchecked kind is not read, so its threshold keeps its value and a wrong
        // text there blocks nothing.
        if (!(mask & c.bit)) continue;
        const std::string text = base::TrimText(GetDlgItemText(c.edit));
        if (!IsNumberText(text)) {
            // The default takes the place of the refused number in the settings; the box keeps the
            // text for correction.
            settings_->thresholds.*c.value = defaults.*c.value;
            ui::MessageBox(m_hWnd, c.refusal, "提示", ui::MB_OK);
            return false;
        }
        settings_->thresholds.*c.value = text.empty() ? 0.0 : std::atof(text.c_str());
    }
    return true;
}

// ---- instruments

BEGIN_MESSAGE_MAP(CHQAlarmSetPageStock, CTavPropertyPage)
ON_COMMAND(kAlarmAddButton, OnAddButton)
ON_COMMAND(kAlarmDeleteButton, DeleteSelected)
ON_COMMAND(kAlarmModifyButton, ModifySelected)
ON_COMMAND(kAlarmClearStocksButton, ClearStocks)
ON_COMMAND(kAlarmPopupCheck, OnPopupCheck)
ON_NOTIFY(ui::NM_DBLCLK, kAlarmList, OnDblClkList)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnCompileDragData)
END_MESSAGE_MAP()

CHQAlarmSetPageStock::CHQAlarmSetPageStock(HqAlarmSetting* settings)
    : CTavPropertyPage((RegisterAlarmDialogResources(), kAlarmStocksPageId)), settings_(settings) {
    // The page works on its own copies of the instruments and of the popup flag. Adding, changing
    // and deleting touch these alone until ApplyToSettings writes them back, so cancelling the
    // sheet loses nothing of the old list.
    popupFlag = GetAlarmPopupOnTrigger();
    if (!settings_) return;
    for (const auto& stock : settings_->Stocks()) {
        // This form of new answers null instead of throwing, which is what the check below relies
        // on.
        std::unique_ptr<HqAlarmStockPriData> copy(new (std::nothrow) HqAlarmStockPriData(*stock));
        if (!copy) {
            AppendErrorReport(kRunLogModule, __FILE__, __LINE__, "分配内存错误");
            break;
        }
        stocks_.push_back(std::move(copy));
    }
}

bool CHQAlarmSetPageStock::OnInitDialog() {
    CTavPropertyPage::OnInitDialog();
    int shift = 0;
    // Puts the row of controls at the page's bottom. Only the last shift, that of the popup check
    // box, is kept; the list grows by it to fill the space won. A shift of 20 makes a list 200
    // high 220 high.
    for (int id : {kAlarmAddButton, kAlarmDeleteButton, kAlarmModifyButton, kAlarmClearStocksButton, kAlarmPopupCheck})
        shift = MoveToBottom(this, id, kBottomGap);
    // Has to come before everything that uses the list, and the columns below before FillList,
    // which writes into them.
    list_.SubclassDlgItem(kAlarmList, this);
    ui::ListCtrl* list = &list_;
    ui::Rect rect;
    list->GetWindowRect(&rect);
    ScreenToClient(&rect);
    list->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height() + shift);
    list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
    if (images_.Create(kAlarmImagesBitmapId, 16, 3, ui::RGB(255, 255, 255)))
        list->SetImageList(&images_, ui::LVSIL_SMALL);
    for (int i = 0; i < 4; ++i) list->InsertColumn(i, kStockColumns[i], ui::LVCFMT_CENTER, kStockColumnWidth);
    FillList();
    CheckDlgButton(kAlarmPopupCheck, popupFlag ? 1 : 0);
    UpdateButtons();
    return true;
}

// Rebuilds all rows so that row i shows instrument i, which SelectedRow and the methods built on
// it depend on. Call it after every change of the instruments. The selection is lost with the old
// rows, so callers that want one set it again.
void CHQAlarmSetPageStock::FillList() {
    ui::ListCtrl* list = List();
    if (!list) return;
    try {
        list->DeleteAllItems();
        for (int i = 0; i < int(stocks_.size()); ++i) {
            const HqAlarmStockPriData& s = *stocks_[size_t(i)];
            const int row = list->InsertItem(i, s.code.GetCode().c_str());
            list->SetItemText(row, 1, GetStockNameText(s.code).c_str());
            list->SetItemText(row, 2, Format("%.3f", s.upperBreak).c_str());
            list->SetItemText(row, 3, Format("%.3f", s.lowerBreak).c_str());
        }
    } catch (const std::exception&) {
        ui::MessageBox(m_hWnd, "列出预警数据发生异常!", "提示", ui::MB_OK);
    }
}

// Delete, modify and clear need at least one instrument; call this whenever one was added or
// removed.
void CHQAlarmSetPageStock::UpdateButtons() {
    const bool any = !stocks_.empty();
    for (int id : {kAlarmDeleteButton, kAlarmModifyButton, kAlarmClearStocksButton})
        if (ui::Window* button = GetDlgItem(id)) button->EnableWindow(any);
}

// Answers the first selected row, or -1 if there is none or it lies outside the instruments, so a
// result of 0 or more can be used as an index.
int CHQAlarmSetPageStock::SelectedRow() {
    ui::ListCtrl* list = List();
    const int row = list ? list->GetNextItem(-1, ui::LVNI_SELECTED) : -1;
    return row >= 0 && row < int(stocks_.size()) ? row : -1;
}

// Hands a key message and this page's handle to the page frame and answers whether the frame took
// it. Both structures live on the stack, which is enough because SendMessage waits for the frame.
// An instrument sent to the page arrives in OnCompileDragData.
bool CHQAlarmSetPageStock::AskWizard(const ui::MSG& message) {
    ui::Window* frame = shell::GetActiveChildFrame();
    if (!frame) return false;
    WizardKeyRequest request;
    request.message = &message;
    request.window = m_hWnd;
    return frame->SendMessage(CompileData(), kFrameOpenWizard, ui::PackPtr(&request)) != 0;
}

// The button has no key to pass on, so it makes up a character message with the character 0 and
// goes the same way as typing.
void CHQAlarmSetPageStock::OnAddButton() {
    ui::MSG message{};
    message.hwnd = m_hWnd;
    message.message = ui::WM_CHAR;
    message.wParam = 0;
    AskWizard(message);
}

bool CHQAlarmSetPageStock::PreTranslateMessage(ui::MSG* msg) {
    // A key typed on the page or one of its controls opens the keyboard wizard.
    if (msg && (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_CHAR) &&
        (msg->hwnd == m_hWnd || ui::IsChild(m_hWnd, msg->hwnd)) && AskWizard(*msg))
        return true;
    // Reached for other messages, for other windows and for keys the frame did not take, for
    // instance because there is no frame. Those keep their usual effect.
    return CTavPropertyPage::PreTranslateMessage(msg);
}

// The choice belongs to the sender and is read during the call only. The answer 1 says that the
// message was handled, even if AddStock refused the instrument.
ui::LRESULT CHQAlarmSetPageStock::OnCompileDragData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* choice = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!choice) return 0;
    AddStock(choice->code);
    if (ui::Window* list = GetDlgItem(kAlarmList)) list->SetFocus();
    return 1;
}

// Refuses an unknown instrument silently, and with a message one that is listed already or cannot
// be set up. On success the new instrument goes to the end, and its row is selected and scrolled
// into view.
bool CHQAlarmSetPageStock::AddStock(const CodeInfo& code) {
    StockUserInfo* instrument = LookUp(code);
    if (!instrument) return false;
    const std::string name = instrument->GetName();
    const std::string text = code.GetCode();
    char message[160];
    // The whole CodeInfo is compared, market included, so the same code may be listed once for
    // each market.
    for (const auto& s : stocks_)
        if (std::memcmp(&s->code, &code, sizeof code) == 0) {
            std::snprintf(message, sizeof message, "加入股票%s(%s)不成功:已经存在!", name.c_str(), text.c_str());
            ui::MessageBox(m_hWnd, message, "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
    std::unique_ptr<HqAlarmStockPriData> stock(new (std::nothrow) HqAlarmStockPriData);
    // Init gives the instrument its first break prices, 5 percent around the previous close, and
    // its references.
    if (!stock || !stock->Init(code)) {
        std::snprintf(message, sizeof message, "加入股票%s(%s)不成功:未知的原因!", name.c_str(), text.c_str());
        ui::MessageBox(m_hWnd, message, "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    stocks_.push_back(std::move(stock));
    if (ui::ListCtrl* list = List()) {
        FillList();
        const int row = int(stocks_.size()) - 1;
        list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        list->EnsureVisible(row, false);
    }
    UpdateButtons();
    return true;
}

void CHQAlarmSetPageStock::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0) {
        ui::MessageBox(m_hWnd, "请先选择一支股票!", "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // The instruments behind this one move up by one, so the list has to be filled again before a
    // row is used as an index.
    stocks_.erase(stocks_.begin() + row);
    FillList();
    UpdateButtons();
}

void CHQAlarmSetPageStock::ModifySelected() {
    const int row = SelectedRow();
    if (row < 0) {
        ui::MessageBox(m_hWnd, "请先选择一支股票!", "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // The dialog writes into the page's copy, not into the settings. It is modal and gets a plain
    // pointer, so the instrument must stay in place until DoModal returns.
    CDlgHQAlarmParam dialog(stocks_[size_t(row)].get(), this);
    if (dialog.DoModal() != ui::IDOK) return;
    FillList();
    ui::ListCtrl* list = List();
    if (!list) return;
    // FillList has thrown the selection away; the same row still shows the same instrument.
    list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list->SetFocus();
}

void CHQAlarmSetPageStock::OnDblClkList(ui::NMHDR*, ui::LRESULT* result) {
    *result = 0;
    ModifySelected();
}

void CHQAlarmSetPageStock::ClearStocks(bool ask) {
    if (ask && ui::MessageBox(m_hWnd, "真的清空所有股票吗?", "确认", ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
        return;
    stocks_.clear();
    FillList();
    UpdateButtons();
}

// Changes the page's own flag only; the alarm goes by the shared one, which ApplyToSettings sets.
void CHQAlarmSetPageStock::OnPopupCheck() { popupFlag = IsDlgButtonChecked(kAlarmPopupCheck) ? 1 : 0; }

// Replaces the settings' instruments with new copies and sets the shared popup flag. The page
// keeps its own objects, so it can be edited and applied again.
void CHQAlarmSetPageStock::ApplyToSettings() {
    if (!settings_) {
        AppendErrorReport(kRunLogModule, __FILE__, __LINE__, "设置数据错误");
        return;
    }
    auto& target = settings_->Stocks();
    // Ends every pointer that CopyAlarmStocks has lent out, which is one reason why OnSheetOK has
    // the subscription renewed afterwards.
    target.clear();
    for (const auto& stock : stocks_) {
        std::unique_ptr<HqAlarmStockPriData> copy(new (std::nothrow) HqAlarmStockPriData(*stock));
        if (!copy) {
            AppendErrorReport(kRunLogModule, __FILE__, __LINE__, "分配内存错误");
            break;
        }
        target.push_back(std::move(copy));
    }
    SetAlarmPopupOnTrigger(popupFlag);
}

bool CHQAlarmSetPageStock::OnApply() {
    ApplyToSettings();
    return CTavPropertyPage::OnApply();
}

// ---- the sheet

BEGIN_MESSAGE_MAP(CHQAlarmSetSheet, CQXPropertySheetBase)
ON_COMMAND(ui::IDOK, OnSheetOK)
END_MESSAGE_MAP()

CHQAlarmSetSheet::CHQAlarmSetSheet(const std::string& caption, ui::Window* parent, ui::UINT firstPage,
                                   HqAlarmSetting* settings)
    : CQXPropertySheetBase(caption, parent, firstPage), conditions(settings), stocks(settings), settings_(settings) {
    // The order gives the page numbers: the conditions are page 0, the instruments page 1. Both
    // are members of the sheet and live as long as it does.
    AddPage(&conditions);
    AddPage(&stocks);
}

bool CHQAlarmSetSheet::OnInitDialog() {
    CQXPropertySheetBase::OnInitDialog();
    ui::Window* apply = GetDlgItem(kApplyButton);
    ui::Window* cancel = GetDlgItem(ui::IDCANCEL);
    ui::Window* ok = GetDlgItem(ui::IDOK);
    // The buttons are rearranged only if all three are there. Apply is hidden, Cancel moves to its
    // place and OK to that of Cancel, so the row still ends where it did.
    if (apply && cancel && ok) {
        ui::Rect applyRect, cancelRect;
        apply->GetWindowRect(&applyRect);
        ScreenToClient(&applyRect);
        // Has to be read before Cancel is moved, since OK gets the place that Cancel leaves.
        cancel->GetWindowRect(&cancelRect);
        ScreenToClient(&cancelRect);
        apply->ShowWindow(ui::SW_HIDE);
        cancel->MoveWindow(applyRect);
        cancel->SetWindowText("取消");
        ok->MoveWindow(cancelRect);
        ok->SetWindowText("确定");
    }
    return true;
}

void CHQAlarmSetSheet::OnSheetOK() {
    // The instruments and the popup flag first, so that the file and the renewed subscription
    // carry the list as it now stands.
    stocks.ApplyToSettings();
    // A refused number has shown its message already; returning here keeps the sheet open, with
    // nothing saved and no subscription renewed.
    if (!conditions.CollectSettings()) return;
    // Without settings there is nothing to save and the sheet goes on to close. A failed save
    // names the file and leaves the sheet open for another try.
    if (settings_ && !settings_->Save()) {
        ui::MessageBox(m_hWnd, "保存条件时发生意外，文件:" + settings_->Path() + "无法打开!", "提示", ui::MB_OK);
        return;
    }
    if (ui::Window* frame = shell::GetActiveChildFrame())
        frame->SendMessage(CompileData(), kFrameRenewSubscription, ui::LPARAM(-1));
    // Ends the sheet and must stay last, so that it closes only after the settings were collected
    // and saved.
    DoOK();
}
