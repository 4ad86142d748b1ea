/*
 * Runs the data management sheet, whose first page exports bars of chosen instruments and whose
 * second installs data from a file or folder. Neither page does the work: each checks its
 * controls, fills a request, hands it to the active child frame through SendDataJob and closes the
 * sheet. The page constructors register the dialog templates in code before the base class
 * receives a template id. On the build page, instruments picked in the keyboard wizard come back
 * as a message and are kept twice, as a list row and in added_, and OnBuild needs both in the same
 * order.
 */
#include "data_ui/data_sheet.h"

#include <base/file.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "chart/frame_host.h"
#include "common/calendar.h"
#include "common/stock_manager.h"
#include "common/ui/file_pickers.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/input.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "picker_dates.h"
#include "ui/resources.h"

namespace {

constexpr char kBadSettings[] = " 设置有误，请重新调整！ ";
constexpr char kTooManyDays[] = " 您输入的数值太大,导致了时间越界,请重新调整！ ";
constexpr char kDaysNote[] = "填入整数N，大于0表示即日起N天历史数据；0(或不填)表示全部历史数据。";
constexpr char kDataFilter[] =
    "远帆通数据 (*.dfx,*.day,*.nmn,*.dat,*.dad,*.zip)|*.dfx;*.day;*.nmn;*.dat;*.dad;*.zip|所有文件 (*.*)|*.*||";
constexpr char kFinanceFilter[] = "远帆通财务报表分析数据 (*.dat)|*.dat|所有文件 (*.*)|*.*||";
constexpr char kInstallFilter[] =
    "远帆通格式数据 (*.dfx,*.day,*.nmn,*.dat,*.dad,*.zip)|*.dfx;*.day;*.nmn;*.dat;*.dad;*.zip|所有文件 (*.*)|*.*||";
// Row data that marks a single instrument. Market rows hold a market type that OnBuild reads back
// as 16 bits, and no 16-bit value equals this one.
constexpr uintptr_t kInstrumentRow = uintptr_t(-2);
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr int kEarliestYear = 1987;
constexpr int kPathChars = 260;
// The order is shared: the index picked in the combo box also selects from kFormatBits and
// kFormatCodes in OnInstall, and the two constants below name positions in it.
const char* const kFormats[] = {"丰泽数据格式", "鹤川数据格式", "汀岫财务报表分析数据"};
constexpr int kFolderFormat = 1;
constexpr int kFinanceFormat = 2;

// Registers the two page templates, each only if its id is not found yet, so opening the sheet
// again adds nothing. The page constructors call it through the comma operator, ahead of the base
// constructor's use of the id.
void RegisterTemplates() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module) return;
    if (!ui::FindDialogTemplate(kBuildPageId, module)) {
        ui::DialogTemplate t;
        t.id = kBuildPageId;
        t.caption = "生成数据";
        t.style = ui::WS_CHILD | ui::WS_CAPTION;
        t.cx = 280;
        t.cy = 190;
        t.fontFace = "宋体";
        t.items.push_back(ui::Control("", kBuildRanges, ui::WC_LISTVIEW,
                                      ui::LVS_LIST | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER |
                                          ui::WS_TABSTOP,
                                      8, 8, 150, 154));
        t.items.push_back(ui::PushButton("加入品种(&A)", kBuildAddInstrument, 8, 168, 72, 14));
        t.items.push_back(ui::PushButton("重置(&R)", kBuildReset, 86, 168, 72, 14));
        t.items.push_back(ui::GroupBox("周期", ui::IDC_STATIC, 166, 4, 106, 28));
        // WS_GROUP on the first button of each pair keeps the period choice and the range choice
        // independent of each other.
        t.items.push_back(ui::AutoRadioButton("日线", kBuildDay, 174, 16, 40, 10, ui::WS_GROUP));
        t.items.push_back(ui::AutoRadioButton("5分钟线", kBuildFiveMinute, 220, 16, 48, 10));
        t.items.push_back(ui::GroupBox("时段", ui::IDC_STATIC, 166, 36, 106, 84));
        t.items.push_back(ui::AutoRadioButton("数据时段", kBuildRangeMode, 174, 48, 46, 10, ui::WS_GROUP));
        t.items.push_back(ui::AutoRadioButton("数据天数", kBuildDaysMode, 222, 48, 46, 10));
        t.items.push_back(ui::Control("", kBuildStart, ui::DATETIMEPICK_CLASS,
                                      ui::DTS_SHORTDATEFORMAT | ui::WS_TABSTOP, 174, 62, 90, 14));
        t.items.push_back(ui::Control("", kBuildEnd, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT | ui::WS_TABSTOP,
                                      174, 80, 90, 14));
        // The day count and its note take the place of the date pickers; OnRangeMode and
        // OnDaysMode show one set and hide the other.
        t.items.push_back(ui::EditText(kBuildDays, 174, 62, 90, 13, ui::ES_AUTOHSCROLL | ui::ES_NUMBER));
        t.items.push_back(ui::LText(kDaysNote, kBuildDaysNote, 174, 78, 94, 40));
        t.items.push_back(ui::LText("数据输出到文件:", ui::IDC_STATIC, 166, 124, 106, 10));
        t.items.push_back(ui::EditText(kDataPath, 166, 136, 106, 13, ui::ES_AUTOHSCROLL));
        t.items.push_back(ui::PushButton("浏览(&B)...", kDataBrowse, 166, 152, 50, 14));
        t.items.push_back(ui::PushButton("执行生成(&T)...", kDataRun, 166, 168, 106, 14));
        ui::AddDialogTemplate(module, std::move(t));
    }
    if (!ui::FindDialogTemplate(kInstallPageId, module)) {
        ui::DialogTemplate t;
        t.id = kInstallPageId;
        t.caption = "安装数据";
        t.style = ui::WS_CHILD | ui::WS_CAPTION;
        t.cx = 280;
        t.cy = 190;
        t.fontFace = "宋体";
        t.items.push_back(ui::LText("数据格式:", ui::IDC_STATIC, 8, 10, 60, 10));
        t.items.push_back(ui::ComboBoxItem(kInstallFormat, 70, 8, 200, 80, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL));
        t.items.push_back(ui::LText("数据文件/路径名称:", ui::IDC_STATIC, 8, 32, 90, 10));
        t.items.push_back(ui::EditText(kDataPath, 8, 44, 200, 13, ui::ES_AUTOHSCROLL));
        t.items.push_back(ui::PushButton("浏览(&B)...", kDataBrowse, 214, 43, 56, 14));
        t.items.push_back(ui::GroupBox("说明", ui::IDC_STATIC, 8, 66, 262, 44));
        t.items.push_back(ui::LText("    系统将根据您查找的文件名或路径名,自动采用最佳安装方式。", kInstallNote, 16, 80,
                                    246, 24));
        t.items.push_back(ui::PushButton("执行安装(&T)...", kDataRun, 190, 168, 80, 14));
        ui::AddDialogTemplate(module, std::move(t));
    }
}

void CloseSheet(ui::Window* page) {
    if (ui::Window* sheet = page->GetParent()) sheet->SendMessage(ui::WM_CLOSE);
}

// The path chosen in an open-file dialog; empty after a cancel.
std::string ChooseFile(const char* title, const char* filter, ui::Window* parent) {
    CTavFileDialogBase dialog(true, "dfx", nullptr, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, filter, parent);
    // The dialog works on this local buffer, so it has to live until DoModal is over and the path
    // has been copied into the returned string.
    std::vector<char> buffer(kPathChars, '\0');
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = uint32_t(buffer.size());
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != ui::IDOK) return {};
    return dialog.GetPathName();
}

}  // namespace

// Passes the request by address. SendMessage returns only after the frame has handled the message,
// which is why callers can pass a request from their own stack. True means that a frame was there
// to receive it, not that the job succeeded.
bool SendDataJob(int kind, DataJobRequest* request) {
    ui::Window* frame = shell::GetActiveChildFrame();
    if (!frame || !request) return false;
    frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kDownloadData), ui::WPARAM(kind),
                       ui::PackPtr(request));
    return true;
}

// ---- build page

BEGIN_MESSAGE_MAP(CDataBuildData, CTavPropertyPage)
ON_COMMAND(kDataRun, OnBuild)
ON_COMMAND(kDataBrowse, OnBrowse)
ON_COMMAND(kBuildRangeMode, OnRangeMode)
ON_COMMAND(kBuildDaysMode, OnDaysMode)
ON_COMMAND(kBuildReset, OnReset)
ON_COMMAND(kBuildAddInstrument, OnAddInstrument)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnCompileDragData)
END_MESSAGE_MAP()

CDataBuildData::CDataBuildData() : CTavPropertyPage((RegisterTemplates(), kBuildPageId)) {}

bool CDataBuildData::OnInitDialog() {
    CTavPropertyPage::OnInitDialog();
    ranges_.SubclassDlgItem(kBuildRanges, this);
    ranges_.SetItemKind(kListKindMarked);
    start_.SubclassDlgItem(kBuildStart, this);
    end_.SubclassDlgItem(kBuildEnd, this);
    FillMarketList();
    CheckRadioButton(kBuildDay, kBuildFiveMinute, kBuildDay);
    CheckRadioButton(kBuildRangeMode, kBuildDaysMode, kBuildRangeMode);
    // CheckRadioButton sends no command message, so the controls of the range mode have to be
    // shown by a direct call.
    OnRangeMode();
    const ui::SYSTEMTIME first = PickerDay(kPickerFirstDay), last = PickerDay(kPickerLastDay);
    start_.SetRange(&first, &last);
    end_.SetRange(&first, &last);
    return true;
}

// Adds one row for each named market type of the bourses that pass the filter. The row's data is
// the market type, which OnBuild later expands into instruments with CollectStocks.
void CDataBuildData::FillMarketList() {
    ForEachBourse([this](CQXBourseInfo& bourse) {
        const uint16_t market = uint16_t(bourse.image.marketType);
        // Tests the high byte alone for the first group: 0x1405 & 0xFF00 is 0x1400 and is skipped,
        // while 0x1305 stays. Values from 0xF000 up are skipped as well.
        if ((market & 0xFF00) == 0x1400 || market >= 0xF000) return;
        // Bounded by the array as well as by the stored count, so a count larger than the array
        // cannot read past it.
        for (int i = 0; i < bourse.image.typeCount && i < int(std::size(bourse.image.types)); ++i) {
            const MarketTypeInfo& type = bourse.image.types[i];
            // The name may fill its field without a terminating zero, so the length is limited by
            // the field size.
            std::string name(type.name, strnlen(type.name, sizeof type.name));
            const size_t first = name.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            // Leading blanks are cut: with two of them first is 2 and the text starts at the third
            // character. Image 1 means marked, so the rows start out selected for the build.
            const int row = ranges_.InsertItem(ranges_.GetItemCount(), name.substr(first).c_str(), 1);
            ranges_.SetItemData(row, type.marketType);
        }
    });
}

void CDataBuildData::OnAddInstrument() { OpenKeyboardWizard(this, ui::WM_CHAR, 0); }

// Receives the wizard's choice. The same message also arrives with the page itself or a double
// click as wParam, and those are ignored here because lParam is then no wizard result. An accepted
// choice adds a marked row and an entry in added_; the two must be added together, since OnBuild
// pairs them by position.
ui::LRESULT CDataBuildData::OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == ui::PackPtr<ui::WPARAM>(this) || wParam == kListDoubleClick || !lParam) return 0;
    if (!shell::GetActiveChildFrame()) return 1;
    const auto* choice = ui::UnpackPtr<const WizardResultData>(lParam);
    const StockUserInfo* found = FindStockOrCurrent(&choice->code, 1);
    if (!found) return 0;
    const int row = ranges_.InsertItem(ranges_.GetItemCount(), found->GetCode().c_str(), 1);
    ranges_.SetItemData(row, kInstrumentRow);
    added_.push_back(found->codeInfo);
    return 0;
}

bool CDataBuildData::RangeMode() const { return IsDlgButtonChecked(kBuildDaysMode) == 0; }

void CDataBuildData::OnRangeMode() {
    for (int id : {kBuildStart, kBuildEnd})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(ui::SW_SHOW);
    for (int id : {kBuildDays, kBuildDaysNote})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(ui::SW_HIDE);
}

void CDataBuildData::OnDaysMode() {
    for (int id : {kBuildStart, kBuildEnd})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(ui::SW_HIDE);
    for (int id : {kBuildDays, kBuildDaysNote})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(ui::SW_SHOW);
}

// Takes the marks off but leaves the rows, so added_ still matches the instrument rows. Rows with
// a negative image carry no mark and are left alone.
void CDataBuildData::OnReset() {
    for (int row = 0; row < ranges_.GetItemCount(); ++row)
        if (ranges_.GetItemImage(row) >= 0) ranges_.SetItemImage(row, 0);
}

void CDataBuildData::SetDates(int start, int end) {
    const ui::SYSTEMTIME s = PickerDay(start), e = PickerDay(end);
    start_.SetTime(&s);
    end_.SetTime(&e);
}

// A cancelled dialog gives an empty path and so clears the field. OnBuild relies on this when it
// reads the field again after browsing.
void CDataBuildData::OnBrowse() {
    SetDlgItemText(kDataPath, ChooseFile("保存到数据文件", kDataFilter, this));
}

// Offers keyboard messages to the wizard first, so that typing a code anywhere on the page opens
// it. Keys stay with the path, day and date fields while one of them has the focus, and the space
// key stays with the list.
bool CDataBuildData::PreTranslateMessage(ui::MSG* msg) {
    if (msg && msg->message >= ui::WM_KEYDOWN && msg->message <= ui::WM_KEYDOWN + 9) {
        const ui::HWND focus = ui::GetFocus();
        bool typing = false;
        // IsChild is needed because the focus may be in a window inside the control rather than in
        // the control itself.
        for (int id : {kDataPath, kBuildDays, kBuildStart, kBuildEnd})
            if (ui::Window* w = GetDlgItem(id); w && (w->GetSafeHwnd() == focus || ui::IsChild(w->GetSafeHwnd(), focus)))
                typing = true;
        const bool spaceInList = msg->wParam == ' ' && focus == ranges_.GetSafeHwnd();
        if (!typing && !spaceInList && OpenKeyboardWizard(this, msg->message, msg->wParam)) return true;
    }
    return CTavPropertyPage::PreTranslateMessage(msg);
}

// Checks the path first, then collects the instruments, then checks the dates. A failed check or a
// refused overwrite returns with the sheet still open, so the user can correct the input.
void CDataBuildData::OnBuild() {
    const std::string daysText = GetDlgItemText(kBuildDays);
    // An empty field gives 0, which the note on the page offers as the choice for all history.
    const int days = std::atoi(daysText.c_str());
    std::string path = GetDlgItemText(kDataPath);
    if (path.empty()) {
        OnBrowse();
        path = GetDlgItemText(kDataPath);
        if (path.empty()) return;
    }
    if (base::File::Exists(path)) {
        const std::string question = "指定文件: " + path + " 已经存在，如果继续，文件将被覆盖，继续吗？";
        if (ui::MessageBox(GetSafeHwnd(), question, "", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    }
    // The marked rows: whole market sub-types and single instruments (the wizard's, in order).
    DataBuildRequest request;
    // Counts instrument rows whether marked or not, because it is the index into added_. With two
    // added rows and only the second marked, the first still moves the count to 1, and the second
    // reads added_[1].
    size_t added = 0;
    for (int row = 0; row < ranges_.GetItemCount(); ++row) {
        const uintptr_t data = ranges_.GetItemData(row);
        const bool marked = ranges_.GetItemImage(row) == 1;
        if (data == kInstrumentRow) {
            if (marked && added < added_.size()) request.instruments.push_back(added_[added]);
            ++added;
            continue;
        }
        if (!marked) continue;
        std::vector<StockUserInfo*> listed;
        CollectStocks(&listed, uint16_t(data));
        for (StockUserInfo* s : listed) request.instruments.push_back(s->codeInfo);
    }
    // A market sub-type and the whole bourse hold the same instruments: each goes once.
    std::vector<CodeInfo> unique;
    // Keeps the first occurrence and its place: A, B, A becomes A, B. The search is linear for
    // each code, so the cost grows with the square of the list.
    for (const CodeInfo& code : request.instruments)
        if (std::find(unique.begin(), unique.end(), code) == unique.end()) unique.push_back(code);
    request.instruments = std::move(unique);
    const int today = GetCurrentDateLong();
    const bool range = RangeMode();
    const int start = PickerDate(start_), end = PickerDate(end_);
    // Dates are year-month-day integers, so plain comparison orders them: 20240131 is below
    // 20240201. An end date after today is refused, as is a start after the end; equal dates pass.
    if (request.instruments.empty() || (range && (start > end || end > today)) || (!range && days < 0)) {
        ui::MessageBox(GetSafeHwnd(), kBadSettings, "", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    if (range) {
        request.startDate = start;
        // The field has two meanings: the end date here, the number of days in the other mode.
        request.endOrDays = end;
    } else {
        // Computed in 64 bits because 30000 days are already 2592000000 seconds, more than a
        // signed 32-bit value holds. For 10 days the start lies 864000 seconds before now.
        const int64_t moment = int64_t(std::time(nullptr)) - int64_t(days) * kSecondsPerDay;
        // The year is the date divided by 10000: 19861231 gives 1986 and is refused, 19870101
        // gives 1987 and passes.
        if (moment <= 0 || TimeToDateLong(moment) / 10000 < kEarliestYear) {
            ui::MessageBox(GetSafeHwnd(), kTooManyDays, "", ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        request.startDate = TimeToDateLong(moment);
        request.endOrDays = days;
    }
    request.targetPath = path.substr(0, kPathChars);
    request.period = IsDlgButtonChecked(kBuildFiveMinute) ? 1 : 0;
    SendDataJob(kDownloadBuild, &request);
    CloseSheet(this);
}

// ---- install page

BEGIN_MESSAGE_MAP(CDataSetupData, CTavPropertyPage)
ON_COMMAND(kDataRun, OnInstall)
ON_COMMAND(kDataBrowse, OnBrowse)
ON_CONTROL(ui::CBN_SELCHANGE, kInstallFormat, OnFormatChanged)
END_MESSAGE_MAP()

CDataSetupData::CDataSetupData() : CTavPropertyPage((RegisterTemplates(), kInstallPageId)) {}

bool CDataSetupData::OnInitDialog() {
    CTavPropertyPage::OnInitDialog();
    // The combo box has no sort style, so the names keep the order of kFormats and the selected
    // index can be used as the format number.
    for (const char* name : kFormats) SendDlgItemMessage(kInstallFormat, ui::CB_ADDSTRING, 0, ui::PackPtr(name));
    // Setting the selection from code sends no CBN_SELCHANGE, so OnFormatChanged does not run here
    // and the browse button keeps its template text until the user changes the format.
    SendDlgItemMessage(kInstallFormat, ui::CB_SETCURSEL, 0, 0);
    return true;
}

void CDataSetupData::OnFormatChanged() {
    const int index = int(SendDlgItemMessage(kInstallFormat, ui::CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    // The old path is dropped because one format wants a folder and the others a file.
    SetDlgItemText(kDataPath, "");
    SetDlgItemText(kDataBrowse, index == kFolderFormat ? "查找路径..." : "查找文件...");
    if (ui::Window* browse = GetDlgItem(kDataBrowse)) browse->Invalidate();  // shows the new text at once
}

void CDataSetupData::OnBrowse() {
    const int index = int(SendDlgItemMessage(kInstallFormat, ui::CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    if (index == kFolderFormat) {
        std::string folder;
        CPathDialog dialog(this, &folder);
        // The folder is cut to 127 bytes. Unlike a cancelled file dialog below, a cancelled folder
        // dialog leaves the field as it was.
        if (dialog.DoModal() == ui::IDOK) SetDlgItemText(kDataPath, folder.substr(0, 127));
        return;
    }
    SetDlgItemText(kDataPath, ChooseFile("打开数据文件", index == kFinanceFormat ? kFinanceFilter : kInstallFilter, this));
}

void CDataSetupData::OnInstall() {
    const std::string path = GetDlgItemText(kDataPath);
    if (path.empty()) {
        // Only fills the field: the user presses the install button again, whereas OnBuild goes on
        // by itself after browsing.
        OnBrowse();
        return;
    }
    const int index = int(SendDlgItemMessage(kInstallFormat, ui::CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    // Both tables are indexed by the combo box position and must have an entry for each name in
    // kFormats. The codes are not the positions: the finance format at index 2 gets kJobFinance
    // and code 3.
    static constexpr uint16_t kFormatBits[] = {kJobFormatFirst, kJobFormatSecond, kJobFinance};
    static constexpr uint8_t kFormatCodes[] = {0, 1, 3};
    DataInstallRequest request;
    request.flags = uint16_t(kJobInstall | kFormatBits[index]);
    request.sourcePath = path;
    request.formatCode = kFormatCodes[index];
    SendDataJob(kDownloadInstall, &request);
    CloseSheet(this);
}

// ---- the sheet

CDownloadData::CDownloadData(const std::string& caption, ui::Window* parent) : CQXPropertySheetBase(caption, parent) {}

// Has to run before DoModal, which builds the sheet from these pages and header flags. The build
// page is added first and is therefore start page 0.
void CDownloadData::AddPages() {
    AddPage(&build);
    AddPage(&install);
    m_psh.dwFlags |= ui::PSH_NOAPPLYNOW;
    m_psh.nStartPage = 0;
}

bool CDownloadData::OnInitDialog() {
    CQXPropertySheetBase::OnInitDialog();
    // Each page has its own run button that also closes the sheet, so OK is hidden and Cancel
    // serves as the exit button.
    if (ui::Window* ok = GetDlgItem(ui::IDOK)) ok->ShowWindow(ui::SW_HIDE);
    if (ui::Window* cancel = GetDlgItem(ui::IDCANCEL)) cancel->SetWindowText("退出");
    return true;
}

int RunDataManagementSheet(ui::Window* parent) {
    CDownloadData sheet("数据管理", parent);
    sheet.AddPages();
    return sheet.DoModal();
}
