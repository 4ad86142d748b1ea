/*
 * Runs a modeless dialog on the first record of a chart region: ShowBar writes one bar into the
 * edit fields, BarOfEdits reads them back, and EditBars applies the result to a copy of the bar
 * list, which GiveBars hands to the region. Loading a file ends in GiveBars too, while saving and
 * uploading only read the record. The index shown_ and the pointer shownRecord_ are used together:
 * ShowBar sets them, EditBars checks them against the region, and an edit or a load drops them. A
 * message can swap region_ or set it to null while the dialog is open.
 */
#include "data_ui/bar_maintenance_dialog.h"

#include <base/file.h>
#include <base/path.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "common/comm_manager.h"
#include "common/config_store.h"
#include "common/market_rules.h"
#include "common/ui/file_pickers.h"
#include "data_ui/bar_upload_packet.h"
#include "pages/chart_cell_messages.h"
#include "qdata/local_files.h"
#include "regions/bar_history.h"
#include "regions/tech_analysis.h"
#include "shell/messages.h"
#include "ui/common_dialogs.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/message_queue.h"
#include "ui/resources.h"

namespace {

constexpr char kCaption[] = "数据维护 （鼠标双击后面选中指定日期K线）";
constexpr char kNote[] =
    "敬请注意：\r\n   1、 如果修改的数据供服务器使用，则建议下载数据后修改。\r\n   2、 数据修改后，必须\"保存到文件\"，"
    "否则为临时修改，下次打开时将不是修改后的结果。";
constexpr char kSaveOnlyBasic[] = "只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！";
constexpr char kLoadOnlyBasic[] = "只有一分钟、五分钟、日线才能够装入！";
constexpr char kNoFile[] = "文件不存在！";
constexpr char kBadFile[] = "无效的文件格式！";
constexpr char kNoCode[] = "无此代码！";
constexpr char kNoNetwork[] = "没有连接网络！";
constexpr char kUploadQuestion[] = "向服务器 %s:%i 更新数据。\r\n\r\n确定吗？";
constexpr char kPromptCaption[] = "提示";
constexpr char kBarFileFilter[] = "数据文件 (*.day;*.min;*.nmn)|*.day;*.min;*.nmn|所有文件 (*.*)|*.*||";
// Bars store the amount in thousands, the field shows it in full: a stored 1234 appears as
// 1234000, and BarOfEdits divides by the same unit.
constexpr double kAmountUnit = 1000.0;

constexpr int kValueEdits[] = {kBarOpenEdit, kBarHighEdit, kBarLowEdit, kBarCloseEdit, kBarVolumeEdit, kBarAmountEdit};
constexpr int kEditButtons[] = {kBarReplaceButton, kBarInsertButton, kBarDeleteButton};

// Adds the dialog's template to the resource module the first time; later calls find it there and
// return. Without a module nothing is added.
void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kBarMaintenanceDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kBarMaintenanceDialogId;
    t.caption = kCaption;
    t.cx = 300;
    t.cy = 214;
    t.fontFace = "宋体";
    auto row = [&](const char* label, int id, int y) {
        t.items.push_back(ui::RText(label, ui::IDC_STATIC, 8, y + 2, 40, 10));
        t.items.push_back(ui::EditText(id, 52, y, 110, 13, ui::ES_AUTOHSCROLL));
    };
    row("日期：", kBarDateEdit, 8);
    t.items.push_back(ui::LText("", kBarDateText, 52, 24, 150, 10));
    row("开盘：", kBarOpenEdit, 40);
    row("最高：", kBarHighEdit, 58);
    row("最低：", kBarLowEdit, 76);
    row("收盘：", kBarCloseEdit, 94);
    row("成交量：", kBarVolumeEdit, 112);
    row("成交额：", kBarAmountEdit, 130);
    const std::pair<const char*, int> buttons[] = {
        {"保存修改", kBarReplaceButton},       {"插入数据", kBarInsertButton},
        {"删除数据", kBarDeleteButton},        {"全部删除", kBarDeleteFileButton},
        {"从文件装入...", kBarLoadButton},     {"保存到文件...", kBarSaveButton},
        {"上传到服务器...", kBarUploadButton}, {"退出 ", ui::IDCANCEL},
    };
    // Eight buttons 18 units apart: the last starts at 8 + 7 * 18 = 134 and ends at 148, above the
    // note at 158. A ninth would overlap the note.
    int y = 8;
    for (const auto& [text, id] : buttons) {
        t.items.push_back(ui::PushButton(text, id, 212, y, 80, 14));
        y += 18;
    }
    t.items.push_back(ui::LText(kNote, kBarNoteText, 8, 158, 284, 50));
    ui::AddDialogTemplate(module, std::move(t));
}

// An unsigned decimal number; 0 for a text that is none or does not fit 32 bits.
uint32_t ParseUnsigned(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    uint32_t value = 0;
    // from_chars takes no sign for an unsigned value, so "-5" gives 0. It stops at the first
    // character that is no digit: "20080305x" still gives 20080305.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

template <typename T>
T Clamped(double value) {
    if (!(value == value)) return 0;  // NaN
    if (value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(value);
}

// Keeps the closing backslash, so that a folder name can be appended directly. A path without a
// backslash has no folder, and NameOf then returns it whole.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file dialog of bar files on the proposed name, starting in the maintenance folder of the
// period; the chosen path, empty after a cancel.
std::string ChooseBarFile(bool open, const std::string& proposed, const MaintainedPeriod& period,
                          ui::Window* parent) {
    // The folder is the proposed file's own folder plus the period's subfolder. It is created
    // first so that the dialog has a place to start in.
    const std::string folder = FolderOf(proposed) + period.folder;
    CreateDirectoryPath(folder, true);
    const std::string name = NameOf(proposed);
    CTavFileDialogBase dialog(open, nullptr, name.c_str(), ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                              kBarFileFilter, parent);
    // The dialog structure holds only a pointer to the text, so folder must live until DoModal has
    // returned.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != ui::IDOK) return {};
    return dialog.GetPathName();
}

std::string MaintenanceFolder() { return GetAppSubDirectory(kSubDirModifiedData); }

}  // namespace

// Writes *out only on success, so a caller's value stays untouched for a derived period; out may
// be null when only the answer matters.
bool LookupMaintainedPeriod(int periodType, MaintainedPeriod* out) {
    MaintainedPeriod p;
    switch (periodType) {
        case kPeriod1Min:
            p = {kKindMinuteBars, "一分钟\\"};
            break;
        case kPeriod5Min:
            p = {kKindFiveMinuteBars, "五分钟\\"};
            break;
        case kPeriodDayBars:
            p = {kKindDayBars, "日线\\"};
            break;
        default:
            return false;
    }
    if (out) *out = p;
    return true;
}

std::string FormatBarDate(int periodType, uint32_t date) {
    // Starts empty, which is the result for periods that match neither branch.
    char text[64] = {};
    if (periodType == kPeriod1Min || periodType == kPeriod5Min) {
        // The year code keeps only the last digit of years before 2000.
        const uint32_t code = date / 100000000u;
        // For example 1803051030: the code is 18, the year 2000 + 18 - 10 = 2008, and the digits
        // after it read 03, 05, 10 and 30. A 32-bit date reaches code 42 at most, the year 2032.
        const uint32_t year = code >= 10 ? 2000 + code - 10 : 1900 + code;
        std::snprintf(text, sizeof text, "%02u%02u年%02u月%02u日-%02u:%02u", year / 100, year % 100,
                      date / 1000000u % 100, date / 10000u % 100, date / 100u % 100, date % 100);
    } else if (periodType == kPeriodDayBars) {
        std::snprintf(text, sizeof text, "%04u年%02u月%02u日", date / 10000, date / 100 % 100, date % 100);
    }
    return text;
}

// The range entry covers the ids 1158 to 1163, which are the six value fields. A new field inside
// that range would count as a change of the bar; one outside it would need its own entry.
BEGIN_MESSAGE_MAP(CDayDataUpdate, CTavBaseDialog)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
ON_COMMAND(kBarReplaceButton, OnReplace)
ON_COMMAND(kBarInsertButton, OnInsert)
ON_COMMAND(kBarDeleteButton, OnDelete)
ON_COMMAND(kBarDeleteFileButton, DeleteBarFile)
ON_COMMAND(kBarLoadButton, LoadBarFile)
ON_COMMAND(kBarSaveButton, SaveBarFile)
ON_COMMAND(kBarUploadButton, UploadBars)
ON_CONTROL_RANGE(ui::EN_CHANGE, kBarOpenEdit, kBarAmountEdit, OnValueChanged)
END_MESSAGE_MAP()

CDayDataUpdate::CDayDataUpdate(CCutTechAnalysis* region, ui::Window* parent, CDayDataUpdate** slot)
    : region_(region), slot_(slot) {
    // The template has to be registered before Create looks it up by its id. If Create fails, the
    // object remains without a window and never reaches PostNcDestroy, so the caller must check
    // GetSafeHwnd and delete it.
    RegisterTemplate();
    if (Create(kBarMaintenanceDialogId, parent)) {
        // The edit buttons stay off until ShowBar has found a bar to work on.
        EnableEditButtons(false);
        ShowWindow(ui::SW_SHOW);
    }
}

// Covers an object deleted without a window, for which PostNcDestroy did not run. The comparison
// keeps the slot intact when it already points to another dialog.
CDayDataUpdate::~CDayDataUpdate() {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
}

// The dialog is modeless, so it is closed by destroying its window; PostNcDestroy then frees the
// object.
void CDayDataUpdate::OnCancel() { DestroyWindow(); }

// Last call on the object, which therefore must come from new. The slot is cleared before the
// delete, and nothing may use a member after it.
void CDayDataUpdate::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (slot_ && *slot_ == this) *slot_ = nullptr;
    delete this;
}

ui::LRESULT CDayDataUpdate::OnCompileData(ui::WPARAM, ui::LPARAM lParam) {
    auto* region = ui::UnpackPtr<CCutTechAnalysis>(lParam);
    if (!region) {
        // The region goes: the bars it lent are gone with it.
        region_ = nullptr;
        // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may
        // be touched afterwards. region_ is cleared before, while the object still exists.
        DestroyWindow();
        return 0;
    }
    region_ = region;
    // The fields are about to be filled from the new region's cursor bar, so what was typed for
    // the old one no longer counts.
    modified_ = false;
    ShowBar(-1);
    return 1;
}

// Writing a field from code also raises the change notice. Without the filling_ test, merely
// showing a bar would mark it as modified.
void CDayDataUpdate::OnValueChanged(ui::UINT) {
    if (!filling_) modified_ = true;
}

void CDayDataUpdate::EnableEditButtons(bool on) {
    for (int id : kEditButtons)
        if (ui::Window* button = GetDlgItem(id)) {
            button->EnableWindow(on);
            button->Invalidate();  // the button paints its new state at once
        }
}

void CDayDataUpdate::ShowBar(int index) {
    if (!region_) return;
    if (index == -1) index = region_->GetCursorIndex();
    AnalisysObjData* record = region_->GetRecord(0);
    if (!record || record->working.empty() || index < 0 || size_t(index) >= record->working.size()) {
        // With -1 EditBars refuses to run, whatever text is still in the fields.
        shown_ = -1;
        return;
    }
    EnableEditButtons(true);
    shown_ = index;
    shownRecord_ = record;
    shownBar_ = record->working[size_t(index)];
    // Without the main frame the fields keep their old text. EditBars makes the same check, so
    // that text is not taken for the bar's values.
    if (!GetBaseMainFrame(region_->GetView())) return;
    // At least 1, since the prices are divided by it. With a unit of 100 and two decimals, a
    // stored 56001 is shown as 560.01.
    const double unit = std::max(1, GetStockPriceUnit(&record->code));
    const int decimals = std::clamp(GetStockDecimals(&record->code), 0, 6);
    char number[48];
    // The price alone, without the sign column of the quote texts: it is typed back as it stands.
    auto price = [&](int32_t value) {
        std::snprintf(number, sizeof number, "%.*f", decimals, double(value) / unit);
        // Returned as a string of its own because the next call overwrites the shared buffer.
        return std::string(number);
    };
    // Must stay set across all the field writes below, see OnValueChanged.
    filling_ = true;
    SetDlgItemText(kBarDateEdit, std::to_string(shownBar_.date));
    SetDlgItemText(kBarDateText, FormatBarDate(region_->GetPeriodKind(), shownBar_.date));
    SetDlgItemText(kBarOpenEdit, price(shownBar_.open));
    SetDlgItemText(kBarHighEdit, price(shownBar_.high));
    SetDlgItemText(kBarLowEdit, price(shownBar_.low));
    SetDlgItemText(kBarCloseEdit, price(shownBar_.close));
    std::snprintf(number, sizeof number, "%.0f", double(shownBar_.volume));
    SetDlgItemText(kBarVolumeEdit, number);
    std::snprintf(number, sizeof number, "%.0f", double(shownBar_.amount) * kAmountUnit);
    SetDlgItemText(kBarAmountEdit, number);
    filling_ = false;
}

StockDay CDayDataUpdate::BarOfEdits() const {
    // EditBars calls this only after finding that shownRecord_ is still the region's first record;
    // without that check the pointer could be stale.
    const CodeInfo* code = shownRecord_ ? &shownRecord_->code : nullptr;
    // Must be the same unit that ShowBar divides by, or an untouched price would change on its way
    // through the field.
    const double unit = code ? std::max(1, GetStockPriceUnit(code)) : 1.0;
    // atof gives 0 for an empty field or one that does not begin with a number.
    auto value = [this](int id) { return std::atof(GetDlgItemText(id).c_str()); };
    // Prices go to the nearest stored unit: 560.01 in hundredths is 56001, not 56000.
    auto price = [&](int id) { return Clamped<int32_t>(std::round(value(id) * unit)); };
    StockDay bar;
    bar.date = ParseUnsigned(GetDlgItemText(kBarDateEdit));
    bar.open = price(kBarOpenEdit);
    bar.high = price(kBarHighEdit);
    bar.low = price(kBarLowEdit);
    bar.close = price(kBarCloseEdit);
    bar.volume = Clamped<uint32_t>(value(kBarVolumeEdit));
    // Whole thousands are kept and the rest is cut: 1234999 is stored as 1234. An amount as
    // ShowBar writes it comes back unchanged.
    bar.amount = Clamped<int32_t>(value(kBarAmountEdit) / kAmountUnit);
    return bar;
}

void CDayDataUpdate::ClearFields() {
    filling_ = true;
    SetDlgItemText(kBarDateEdit, "");
    SetDlgItemText(kBarDateText, "");
    for (int id : kValueEdits) SetDlgItemText(id, "");
    filling_ = false;
}

// Wraps the bars in a temporary record that has just the code and the working bars set, and lets
// the region reload from it. The caller must have checked region_, and nothing may keep a pointer
// to the temporary record.
void CDayDataUpdate::GiveBars(AnalisysObjData* record, std::vector<StockDay> bars) {
    AnalisysObjData edited;
    edited.code = record->code;
    edited.working = std::move(bars);
    region_->ReloadRecordFrom(record, &edited);
    if (CQXView* view = region_->GetView()) view->InvalidateObject(region_);
}

bool CDayDataUpdate::EditBars(BarEditMode mode) {
    // Replace and insert need a changed value field; delete does not, as it uses nothing from the
    // fields.
    if (shown_ < 0 || (!modified_ && mode != BarEditMode::kDelete) || !region_) return false;
    AnalisysObjData* record = region_->GetRecord(0);
    // The region may have moved on since ShowBar. A different record, or a list too short for the
    // index, means that shown_ no longer names the bar the user saw.
    if (!record || record != shownRecord_ || record->working.empty() || size_t(shown_) >= record->working.size() ||
        !GetBaseMainFrame(region_->GetView()))
        return false;
    const StockDay bar = BarOfEdits();
    // The edit is made on a copy, so the region's own list changes only through GiveBars.
    std::vector<StockDay> bars = record->working;
    // With shown_ 2 in a list of 5, insert puts the new bar at 2 and moves the old one to 3, while
    // delete leaves 4 bars. Deleting the only bar hands over an empty list.
    const auto at = bars.begin() + shown_;
    switch (mode) {
        case BarEditMode::kReplace:
            *at = bar;
            break;
        case BarEditMode::kInsert:
            bars.insert(at, bar);
            break;
        case BarEditMode::kDelete:
            bars.erase(at);
            break;
    }
    GiveBars(record, std::move(bars));
    // The index and pointer refer to the list before the reload. Another edit needs a new ShowBar,
    // which also turns the buttons on again.
    shown_ = -1;
    shownRecord_ = nullptr;
    modified_ = false;
    ClearFields();
    EnableEditButtons(false);
    return true;
}

AnalisysObjData* CDayDataUpdate::EditedRecord() const {
    AnalisysObjData* record = region_ ? region_->GetRecord(0) : nullptr;
    // Both arrays are required because the users differ: SaveBarFile writes raw, UploadBars sends
    // working.
    return record && !record->working.empty() && !record->raw.empty() ? record : nullptr;
}

// A null refusal makes the method silent. Without a region it returns false and shows nothing,
// even when a text is given.
bool CDayDataUpdate::MaintainedOrRefuse(MaintainedPeriod* period, const char* refusal) {
    if (!region_) return false;
    if (LookupMaintainedPeriod(region_->GetPeriodKind(), period)) return true;
    if (refusal) ui::MessageBox(GetSafeHwnd(), refusal, kPromptCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
}

void CDayDataUpdate::DeleteBarFile() {
    MaintainedPeriod period;
    if (!MaintainedOrRefuse(&period, kSaveOnlyBasic)) return;
    AnalisysObjData* record = EditedRecord();
    if (!record) return;
    // An empty path means that no file name could be built, and nothing is removed. The bars in
    // memory stay as they are; the region is only redrawn.
    const std::string path = BuildDataFilePath(&record->code, period.kind, 0, "", nullptr);
    if (!path.empty()) base::File::Remove(path);
    if (CQXView* view = region_->GetView()) view->InvalidateObject(region_);
}

void CDayDataUpdate::LoadBarFile() {
    MaintainedPeriod period;
    if (!MaintainedOrRefuse(&period, kLoadOnlyBasic)) return;
    // Unlike saving, loading does not ask for existing bars, so a file can also fill a record that
    // has none.
    AnalisysObjData* record = region_->GetRecord(0);
    if (!record) return;
    // Copied because the record pointer is not to be relied on after the file dialog has run.
    const CodeInfo code = record->code;
    const std::string proposed = BuildDataFilePath(&code, period.kind, 0, MaintenanceFolder(), nullptr);
    if (proposed.empty()) return;
    const std::string chosen = ChooseBarFile(true, proposed, period, this);
    if (chosen.empty()) return;
    std::string bytes;
    if (!base::File::Exists(chosen) || !base::ReadWholeFile(chosen, &bytes)) {
        ui::MessageBox(GetSafeHwnd(), kNoFile, kPromptCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    std::vector<StockDay> bars;
    // The file is parsed before the region is touched, so an empty or malformed one leaves the
    // chart as it was. An empty file is passed over without a message.
    switch (ParseBarFileBytes(bytes, &bars)) {
        case BarFileRead::kEmpty:
            return;
        case BarFileRead::kBadLength:
            ui::MessageBox(GetSafeHwnd(), kBadFile, kPromptCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        case BarFileRead::kRead:
            break;
    }
    const StockUserInfo* instrument =
        GetBaseMainFrame(region_->GetView()) ? FindStockOrCurrent(&code, 0) : nullptr;
    if (!instrument) {
        ui::MessageBox(GetSafeHwnd(), kNoCode, kPromptCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // The instrument is set before the bars are given, and the record is fetched again because the
    // change may have replaced it. The bars go to this instrument, whatever file was chosen.
    region_->ChangeStock(instrument);
    if (AnalisysObjData* shown = region_->GetRecord(0)) GiveBars(shown, std::move(bars));
    shown_ = -1;
    shownRecord_ = nullptr;
}

void CDayDataUpdate::SaveBarFile() {
    MaintainedPeriod period;
    if (!MaintainedOrRefuse(&period, kSaveOnlyBasic)) return;
    AnalisysObjData* record = EditedRecord();
    if (!record) return;
    CodeInfo fileKey;
    // key may point to fileKey or into the record, so it is used only before the dialog opens.
    const CodeInfo* key = FuturesFileCode(record->code, &fileKey) ? &fileKey : &record->code;
    const std::string proposed = BuildDataFilePath(key, period.kind, 0, MaintenanceFolder(), nullptr);
    if (proposed.empty()) return;
    // The region may go while the dialog is up: copy the bars first.
    const std::vector<StockDay> source = record->raw;
    const std::string chosen = ChooseBarFile(false, proposed, period, this);
    if (chosen.empty()) return;
    std::string bytes;
    bytes.reserve(source.size() * kStoredBarSize);
    for (const StockDay& bar : source) {
        const StoredStockDay stored = ToStoredStockDay(bar);
        bytes.append(reinterpret_cast<const char*>(&stored), kStoredBarSize);
    }
    // Replaced whole: a failed write leaves the old file as it was.
    base::AtomicReplaceFile(chosen, bytes);
}

void CDayDataUpdate::UploadBars() {
    MaintainedPeriod period;
    // No refusal text is passed: for a derived period the button does nothing.
    if (!MaintainedOrRefuse(&period, nullptr)) return;
    AnalisysObjData* record = EditedRecord();
    if (!record) return;
    const CommConnection* connection = GetCommDataManager().GetConnection(GetDataServerType());
    if (!connection) {
        ui::MessageBox(GetSafeHwnd(), kNoNetwork, kPromptCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // The address is a fixed array that may be filled to its last byte without a terminating zero,
    // so the length is bounded by the array size.
    const std::string address(connection->param.address,
                              strnlen(connection->param.address, sizeof connection->param.address));
    // The connection supplies just the address and port for the question; the sending goes through
    // SendBarUpload.
    UploadBarsAfterQuestion(GetSafeHwnd(), address, connection->param.port, record->code, period.kind,
                            record->working);
}

bool UploadBarsAfterQuestion(ui::HWND owner, const std::string& address, int port, const CodeInfo& code,
                             uint16_t kind, const std::vector<StockDay>& bars) {
    char question[256];
    std::snprintf(question, sizeof question, kUploadQuestion, address.c_str(), port);
    // The bars are copied first: the chart may change them while the question is up.
    const std::vector<uint8_t> body = BuildBarUploadBody(code, kind, bars);
    // No is the default button, so pressing Enter by habit sends nothing.
    if (ui::MessageBox(owner, question, kPromptCaption, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION) !=
        ui::IDYES)
        return false;
    return SendBarUpload(kBarUploadRequestType, body.data(), body.size(), kBarUploadOption);
}

void InstallBarMaintenanceOpener() {
    SetBarMaintenanceOpener([](const BarMaintenanceRequest& request) -> ui::HWND {
        // One dialog at a time: a second command brings the open one to the front.
        static CDayDataUpdate* open = nullptr;
        // The request is not looked at here: the open dialog keeps its region until OnCompileData
        // gives it another.
        if (open && open->GetSafeHwnd()) {
            open->SetFocus();
            return open->GetSafeHwnd();
        }
        // Passing the address of the static as the slot lets the dialog reset it to null when it
        // goes, and the next command then makes a new one.
        open = new CDayDataUpdate(request.region, request.page, &open);
        if (open->GetSafeHwnd()) return open->GetSafeHwnd();
        delete open;  // no window was made: nothing else owns it
        return 0;
    });
}
