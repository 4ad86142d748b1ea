/*
 * Keeps futures fee items and a few shared profit and loss settings in an ini file, and offers two
 * dialogs to edit them. The store reads the whole file when it is built and then works in memory.
 * The fee dialog adds to that store or changes one of its items by index, while the profit and
 * loss dialog only yields checked text. Neither dialog writes the file, so a change lasts only
 * once Save has run.
 */
#include "dialogs/futures_fee_settings.h"

#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr char kItemsSection[] = "futures";
constexpr char kSystemSection[] = "system";
constexpr char kFileName[] = "FuturesCalc.ini";
constexpr char kLogModule[] = "Pellum";
constexpr char kLogSource[] = "DlgFuturesSetting";
constexpr int kMalformedItemLine = 73;
constexpr size_t kItemFields = 6;
constexpr int kCodeLength = 6;

ui::DialogTemplate SettingTemplate() {
    ui::DialogTemplate t;
    t.id = kFuturesSettingDialogId;
    t.caption = "费率设置";
    t.cx = 176;
    t.cy = 112;
    t.fontFace = "宋体";
    // WS_GROUP on the first radio button opens the group and WS_GROUP on the lot size box ends it,
    // so checking one radio button clears only the other.
    t.items = {
        ui::LText("合约品种：", ui::IDC_STATIC, 10, 10, 52, 9),
        ui::EditText(kFeeItemName, 64, 8, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("交易保证金：", ui::IDC_STATIC, 10, 28, 52, 9),
        ui::EditText(kFeeMargin, 64, 26, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("%", ui::IDC_STATIC, 138, 28, 20, 9),
        ui::LText("交易手续费：", ui::IDC_STATIC, 10, 46, 52, 9),
        ui::EditText(kFeeRate, 64, 44, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::AutoRadioButton("‰", kFeePerMille, 138, 40, 30, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("元/手", kFeePerLot, 138, 51, 36, 10),
        ui::LText("每手单位：", ui::IDC_STATIC, 10, 66, 52, 9),
        ui::EditText(kFeeLotSize, 64, 64, 70, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_GROUP),
        ui::LText("吨", ui::IDC_STATIC, 138, 66, 20, 9),
        ui::DefPushButton("确定", ui::IDOK, 40, 88, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 100, 88, 50, 15),
    };
    return t;
}

ui::DialogTemplate ProfitLossTemplate() {
    ui::DialogTemplate t;
    t.id = kProfitLossDialogId;
    t.caption = "修改盈亏止损";
    t.cx = 150;
    t.cy = 76;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("最小盈利", ui::IDC_STATIC, 12, 12, 40, 9),
        ui::EditText(kFeeMargin, 56, 10, 64, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("%", ui::IDC_STATIC, 124, 12, 14, 9),
        ui::LText("最大止损", ui::IDC_STATIC, 12, 32, 40, 9),
        ui::EditText(kFeeRate, 56, 30, 64, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("%", ui::IDC_STATIC, 124, 32, 14, 9),
        ui::DefPushButton("确定", ui::IDOK, 22, 54, 50, 15),
        ui::PushButton("取消", ui::IDCANCEL, 80, 54, 50, 15),
    };
    return t;
}

void Refuse(ui::Window* owner, const char* text) {
    ui::MessageBox(owner ? owner->m_hWnd : 0, text, "提示", ui::MB_OK);
}

}  // namespace

// Accepts digits and points only, after trimming: " 12.5 " passes, "-5" and "1e3" are refused.
// Blank text passes too and becomes 0 once atof reads it.
bool IsPlainNumberText(const std::string& text) {
    for (char c : base::TrimText(text))
        if (!(c >= '0' && c <= '9') && c != '.') return false;
    return true;
}

// Formats the value, then cuts trailing zeros and a bare point: with "%.2f", 0.5 gives "0.50" and
// then "0.5", and 10 gives "10.00", "10." and then "10".
std::string ShortNumberText(float value, const char* form) {
    std::string text = base::FormatDynamic(form, double(value));
    // Without a point the zeros belong to the whole number, and "100" would shrink to "1".
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The name becomes the key before the equals sign, so characters that could end the key, open a
// section or break the line are refused, as is a blank name.
bool IsValidFeeItemName(const std::string& name) {
    return !base::TrimText(name).empty() && name.find_first_of("=[];\r\n") == std::string::npos;
}

CFSItemArray::CFSItemArray(std::string path) : path_(std::move(path)) { Load(); }

std::string CFSItemArray::DefaultPath() { return GetAppSubDirectory(kSubDirSetting) + kFileName; }

// Reads each item by field position: "10;5;20;1;0;0" gives margin 10, fee 5, lot size 20, a fee
// per lot and a T0 fee of 0 per mille.
void CFSItemArray::Load() {
    FreeItems();
    const base::ProfileFile file(path_);
    // The reset stands before the Exists test so that a missing file gives zeros and not the
    // figures of an earlier load.
    minimumProfit = maximumLoss = 0;
    direction = selection = t0 = 0;
    if (!file.Exists()) return;
    for (const std::string& key : file.KeyNames(kItemsSection)) {
        const std::string value = file.GetString(kItemsSection, key, "");
        if (value.empty()) continue;
        const std::vector<std::string> fields = base::SplitText(value, ';');
        // A line with too few fields is logged and skipped while the others still load. Fields
        // after the sixth are ignored.
        if (fields.size() < kItemFields) {
            AppendErrorReport(kLogModule, kLogSource, kMalformedItemLine, value);
            continue;
        }
        auto item = std::make_unique<CFSItem>();
        item->name = key;
        item->margin = float(std::atof(fields[0].c_str()));
        item->fee = float(std::atof(fields[1].c_str()));
        item->lotSize = float(std::atof(fields[2].c_str()));
        item->feeKind = uint8_t(std::atoi(fields[3].c_str()));
        item->t0Fee = float(std::atof(fields[4].c_str()));
        item->t0FeeKind = uint8_t(int(std::atof(fields[5].c_str())));
        items_.push_back(std::move(item));
    }
    maximumLoss = float(std::atof(file.GetString(kSystemSection, "Loss", "0").c_str()));
    minimumProfit = float(std::atof(file.GetString(kSystemSection, "minprofit", "0").c_str()));
    direction = file.GetInt(kSystemSection, "Type", 0);
    selection = file.GetInt(kSystemSection, "Market", 0);
    t0 = file.GetInt(kSystemSection, "T0", 0);
}

bool CFSItemArray::Save() const {
    // One replacement of the whole file: a crash or a full disk leaves the old settings.
    std::string text = std::string("[") + kItemsSection + "]\r\n";
    // Load finds the fields by position, so a change of order here needs the same change there.
    for (const auto& item : items_)
        text += item->name + "=" +
                base::Format("%.3f;%.3f;%2f;%d;%.3f;%d", item->margin, item->fee, item->lotSize,
                             int(item->feeKind), item->t0Fee, int(item->t0FeeKind)) +
                "\r\n";
    text += std::string("[") + kSystemSection + "]\r\n";
    text += base::Format("Loss=%.3f\r\nminprofit=%.3f\r\nType=%d\r\nMarket=%d\r\nT0=%d\r\n", maximumLoss,
                         minimumProfit, direction, selection, t0);
    return base::AtomicReplaceFile(path_, text);
}

// The array keeps ownership. The pointer stays good while other items are added, since the vector
// moves only the unique_ptrs, but not once its item is removed.
CFSItem* CFSItemArray::GetItem(int index) {
    return index >= 0 && index < GetSize() ? items_[size_t(index)].get() : nullptr;
}

int CFSItemArray::AddItem(std::unique_ptr<CFSItem> item) {
    if (!item) return -1;
    items_.push_back(std::move(item));
    return GetSize() - 1;
}

// Later items move down by one: after removing 1, the former 2 is 1, so indexes held elsewhere go
// stale. An index out of range is ignored.
void CFSItemArray::RemoveItem(int index) {
    if (index >= 0 && index < GetSize()) items_.erase(items_.begin() + index);
}

// ---- "费率设置"

BEGIN_MESSAGE_MAP(CDlgFuturesSetting, CTavBaseDialog)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnWizardResult)
END_MESSAGE_MAP()

CDlgFuturesSetting::CDlgFuturesSetting(CFSItemArray* items, bool add, int index, ui::Window* parent)
    : items_(items), add_(add), index_(index) {
    InitModalIndirect(SettingTemplate(), parent);
}

void CDlgFuturesSetting::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kFeeItemName, name_);
    ui::DDX_Text(pDX, kFeeMargin, margin_);
    ui::DDX_Text(pDX, kFeeRate, fee_);
    ui::DDX_Text(pDX, kFeeLotSize, lotSize_);
}

bool CDlgFuturesSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (add_) {
        SetDlgItemText(ui::IDOK, "添加");
        CheckRadioButton(kFeePerMille, kFeePerLot, kFeePerLot);
    } else {
        SetDlgItemText(ui::IDOK, "修改");
        ShowItem();
    }
    return true;
}

// Fills the members, then has UpdateData(false) copy them to the controls. The radio buttons are
// outside that exchange and are set separately: feeKind 0 means per mille, any other value per
// lot.
void CDlgFuturesSetting::ShowItem() {
    const CFSItem* item = items_ ? items_->GetItem(index_) : nullptr;
    if (!item) return;
    name_ = item->name;
    margin_ = ShortNumberText(item->margin);
    fee_ = ShortNumberText(item->fee);
    lotSize_ = ShortNumberText(item->lotSize, "%.2f");
    UpdateData(false);
    CheckRadioButton(kFeePerMille, kFeePerLot, item->feeKind ? kFeePerLot : kFeePerMille);
}

// Checks everything before it touches an item, so a refusal returns false with the list as it was.
// When editing, the item keeps its name and T0 values, whatever the name box holds.
bool CDlgFuturesSetting::StoreItem() {
    if (!UpdateData(true) || !items_) return false;
    const struct {
        const std::string* text;
        const char* refusal;
    } checks[] = {{&margin_, "不合法的保证金比例!"}, {&fee_, "不合法的交易手续费!"}, {&lotSize_, "不合法的手数单位!"}};
    for (const auto& check : checks)
        if (!IsPlainNumberText(*check.text)) {
            Refuse(this, check.refusal);
            return false;
        }
    // The name is a key of the settings file.
    if (add_ && !IsValidFeeItemName(name_)) {
        Refuse(this, "不合法的合约品种!");
        return false;
    }
    const uint8_t feeKind = IsDlgButtonChecked(kFeePerLot) ? 1 : 0;
    if (add_) {
        auto item = std::make_unique<CFSItem>();
        item->name = base::TrimText(name_);
        item->margin = float(std::atof(margin_.c_str()));
        item->fee = float(std::atof(fee_.c_str()));
        item->lotSize = float(std::atof(lotSize_.c_str()));
        item->feeKind = feeKind;
        items_->AddItem(std::move(item));
    } else if (CFSItem* item = items_->GetItem(index_)) {
        item->margin = float(std::atof(margin_.c_str()));
        item->fee = float(std::atof(fee_.c_str()));
        item->lotSize = float(std::atof(lotSize_.c_str()));
        item->feeKind = feeKind;
    }
    return true;
}

void CDlgFuturesSetting::OnOK() {
    if (StoreItem()) CTavBaseDialog::OnOK();
}

// Sees keys before the normal dialog handling: Enter in a field confirms the dialog, and keys
// pressed in the name box are offered to the keyboard wizard. Returning true ends the message
// here.
bool CDlgFuturesSetting::PreTranslateMessage(ui::MSG* pMsg) {
    if (pMsg->message == ui::WM_KEYDOWN) {
        const ui::HWND focus = ui::GetFocus();
        if (pMsg->wParam == ui::VK_RETURN && focus) {
            const int id = ui::GetDlgCtrlID(focus);
            // Enter on either button is left to the base class; otherwise Enter on Cancel would
            // store the item.
            if (id != ui::IDOK && id != ui::IDCANCEL) {
                NextDlgCtrl();
                OnOK();
                return true;
            }
        } else if (focus && GetDlgItem(kFeeItemName) && focus == GetDlgItem(kFeeItemName)->m_hWnd &&
                   OpenKeyboardWizard(this, pMsg->message, pMsg->wParam)) {
            return true;
        }
    }
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}

ui::LRESULT CDlgFuturesSetting::OnWizardResult(ui::WPARAM, ui::LPARAM lParam) {
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    // strnlen bounds the copy at six characters, so a code that fills its field with no closing
    // zero does not run on.
    name_ = std::string(result->code.code, strnlen(result->code.code, kCodeLength));
    // The control is set as well, because StoreItem reloads name_ from it.
    SetDlgItemText(kFeeItemName, name_);
    SetFocus();
    return 0;
}

// ---- "修改盈亏止损"

CDlg25::CDlg25(ui::Window* parent) { InitModalIndirect(ProfitLossTemplate(), parent); }

void CDlg25::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kFeeMargin, minimumProfit);
    ui::DDX_Text(pDX, kFeeRate, maximumLoss);
}

// Both texts have to pass before either is trimmed. They stay text here; nothing is converted or
// stored.
void CDlg25::OnOK() {
    if (!UpdateData(true)) return;
    if (!IsPlainNumberText(minimumProfit)) {
        Refuse(this, "不合法的最小盈利!");
        return;
    }
    if (!IsPlainNumberText(maximumLoss)) {
        Refuse(this, "不合法的最大止损!");
        return;
    }
    minimumProfit = base::TrimText(minimumProfit);
    maximumLoss = base::TrimText(maximumLoss);
    // Puts the trimmed text back in the boxes, so that a further UpdateData(true) reads the same
    // text.
    UpdateData(false);
    CTavBaseDialog::OnOK();
}
