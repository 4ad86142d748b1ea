/*
 * Collects a date span, a sort kind and a list of market ranges, and sends them to the active
 * child frame as one sort request. The compile-data message runs both ways: the dialog sends it to
 * ask for a range choice and to start the sort, and receives it when its range list is read or
 * replaced. Sends are synchronous, so the request can point at the dialog's own members while the
 * frame handles it. Choosing the custom kind opens the formula chooser at once and falls back to
 * the earlier kind if nothing is picked.
 */
#include "dialogs/period_ranking_dialog.h"

#include "chart/display_names.h"
#include "dialogs/picker_dates.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "frame/frame_dialog_codes.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr uint16_t kChooseIndicator = 0x801;
// Position of the custom button in the radio group, counted from 0, as DDX_Radio stores it in
// kind_.
constexpr int kCustomKind = 5;
constexpr char kEmptyRanges[] = "目前空，请选择";
constexpr int32_t kDefaultMarkets[] = {0x1101, 0x1201};

// The order of the radio buttons is the meaning of kind_: DDX_Radio counts from the first button,
// which carries WS_GROUP. Adding, removing or moving one shifts the numbers that PhaseSortCommand
// and kCustomKind rely on. The amount and custom buttons share the place 16, 88, and the amount
// button still counts as 4, which keeps the custom one at 5.
ui::DialogTemplate PhaseSortTemplate() {
    ui::DialogTemplate t;
    t.id = kPhaseSortDialogId;
    t.caption = "阶段排序";
    t.cx = 236;
    t.cy = 176;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("起始日期", ui::IDC_STATIC, 10, 12, 40, 9),
        ui::Control("", kPhaseStartDate, ui::DATETIMEPICK_CLASS, ui::WS_TABSTOP, 52, 10, 110, 13),
        ui::LText("终止日期", ui::IDC_STATIC, 10, 30, 40, 9),
        ui::Control("", kPhaseEndDate, ui::DATETIMEPICK_CLASS, ui::WS_TABSTOP, 52, 28, 110, 13),
        ui::GroupBox("排序方式", ui::IDC_STATIC, 8, 48, 154, 64),
        ui::AutoRadioButton("涨跌幅度", kPhaseKindChange, 16, 60, 64, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("振荡幅度", kPhaseKindSwing, 88, 60, 64, 10),
        ui::AutoRadioButton("换手率", kPhaseKindTurnover, 16, 74, 64, 10),
        ui::AutoRadioButton("量比幅度", kPhaseKindVolumeRatio, 88, 74, 64, 10),
        ui::AutoRadioButton("成交额", kPhaseKindAmount, 16, 88, 64, 10, 0, ui::WS_VISIBLE),
        ui::AutoRadioButton("用户自定义", kPhaseKindCustom, 16, 88, 64, 10),
        ui::LText("请确保历史数据完整!", kPhaseFormula, 16, 100, 140, 9),
        ui::LText("范围:", ui::IDC_STATIC, 10, 120, 24, 9),
        ui::LText(kEmptyRanges, kPhaseRanges, 36, 120, 126, 20),
        ui::AutoCheckBox("精确除权", kPhaseExactExRights, 10, 146, 60, 10, ui::WS_TABSTOP | ui::WS_GROUP),
        ui::PushButton("选择范围", kPhaseChooseRange, 172, 116, 56, 14),
        ui::DefPushButton("确定", ui::IDOK, 172, 10, 56, 14),
        ui::PushButton("取消", ui::IDCANCEL, 172, 28, 56, 14),
    };
    return t;
}

// A missing control gives 0 instead of a date.
int32_t DateOfItem(ui::Window* dialog, int id) {
    ui::DlgItemRef<ui::DateTimeCtrl> picker(dialog, id);
    return picker ? PickerDate(*picker) : 0;
}

// Only the low 16 bits of the range value are the market word; the bourse bits and the subtype are
// both taken from it.
std::string MarketName(int32_t market) {
    const uint16_t word = uint16_t(market);
    return GetSubMarketName(uint16_t(GetMarketBourseBits(word)), GetMarketSubType(word));
}

}  // namespace

// Indexed by the button order in the template: kind 1 gives 29927, kind 2 gives 29925. A number
// outside the table, such as -1 for no button chosen, gets the command of kind 0.
int32_t PhaseSortCommand(int kind) {
    static constexpr int32_t kCommands[] = {29924, 29927, 29925, 29926, 29924, 29928};
    return kind >= 0 && kind < int(std::size(kCommands)) ? kCommands[kind] : kCommands[0];
}

BEGIN_MESSAGE_MAP(CPhaseSortItem, CTavBaseDialog)
ON_COMMAND(kPhaseKindChange, OnSortTypeChange)
ON_COMMAND(kPhaseKindSwing, OnSortTypeChange)
ON_COMMAND(kPhaseKindTurnover, OnSortTypeChange)
ON_COMMAND(kPhaseKindVolumeRatio, OnSortTypeChange)
ON_COMMAND(kPhaseKindAmount, OnSortTypeChange)
ON_COMMAND(kPhaseKindCustom, OnSortTypeChange)
ON_COMMAND(kPhaseChooseRange, OnChooseRange)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileData), OnCompileData)
END_MESSAGE_MAP()

CPhaseSortItem::CPhaseSortItem(ui::Window* parent) {
    InitModalIndirect(PhaseSortTemplate(), parent);
    m_bNoDefaultOwner = parent == nullptr;
}

// Takes effect only if called before the dialog opens, since OnInitDialog copies the dates to the
// pickers. A date of 0 or less shows as 1978-01-01.
void CPhaseSortItem::SetDates(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
}

void CPhaseSortItem::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Radio(pDX, kPhaseKindChange, kind_);
}

bool CPhaseSortItem::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // Takes the same path as a click, so the formula line is enabled or greyed to match the kind
    // from the start.
    OnSortTypeChange();
    for (int id : {kPhaseStartDate, kPhaseEndDate}) {
        ui::DlgItemRef<ui::DateTimeCtrl> picker(this, id);
        if (!picker) continue;
        SetPickerDateRange(*picker);
        picker->SetFormat("yyyy年MM月dd日");
        const int32_t date = id == kPhaseStartDate ? start_ : end_;
        const ui::SYSTEMTIME shown = PickerTime(date > 0 ? date : 19780101);
        picker->SetTime(&shown);
    }
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    // Defaults are added only to an empty list, so ranges already present are kept. If the active
    // child isn't a CQXChildFrame the list stays empty and the placeholder text shows.
    if (frame && ranges_.empty()) {
        // The market of the shown instrument (its 16-bit market word), else both stock markets.
        if (const StockUserInfo* current = frame->GetCurrentStock())
            ranges_.push_back({std::string(), int32_t(current->codeInfo.marketType)});
        else
            for (int32_t market : kDefaultMarkets) ranges_.push_back({std::string(), market});
    }
    // Ticked at each opening; the last choice isn't carried over.
    CheckDlgButton(kPhaseExactExRights, 1);
    // The defaults above are added without a name, so names are looked up here, before ShowRanges.
    // Ranges with a negative value keep the name they came with.
    for (PhaseSortRange& range : ranges_)
        if (range.value != -1 && range.value >= 0) range.name = MarketName(range.value);
    ShowRanges();
    return true;
}

void CPhaseSortItem::ShowRanges() {
    std::string text;
    for (const PhaseSortRange& range : ranges_) {
        if (!text.empty()) text += ",";
        text += range.name;
    }
    SetDlgItemText(kPhaseRanges, text.empty() ? std::string(kEmptyRanges) : text);
}

void CPhaseSortItem::OnSortTypeChange() {
    // Must come before UpdateData(true), which overwrites kind_ with the clicked button;
    // ChooseCustomFormula goes back to this value.
    previousKind_ = kind_;
    if (!UpdateData(true)) return;
    if (ui::Window* formula = GetDlgItem(kPhaseFormula)) formula->EnableWindow(kind_ == kCustomKind);
    if (kind_ == kCustomKind) ChooseCustomFormula();
}

void CPhaseSortItem::ChooseCustomFormula() {
    OpenExpressParam param(kChooseIndicator);
    shell::CallOpenExpress(0, &param);
    // Only the pointer is kept, so the expression has to stay alive until OnOK has sent the
    // request.
    if (const auto* formula = static_cast<const CExpression*>(param.object)) {
        formula_ = formula;
        SetDlgItemText(kPhaseFormula, formula->GetName() + "-" + formula->GetDescription());
    } else {
        // Nothing chosen: the earlier kind again.
        kind_ = previousKind_;
        UpdateData(false);
        if (ui::Window* text = GetDlgItem(kPhaseFormula)) text->EnableWindow(kind_ == kCustomKind);
    }
    SetFocus();
}

// Hands over this window's handle, through which the ranges can be read and replaced with the
// codes in OnCompileData.
void CPhaseSortItem::OnChooseRange() {
    if (ui::Window* frame = shell::GetActiveChildFrame())
        frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), kCodeIncludedStocks,
                           ui::LPARAM(m_hWnd));
}

// Code 3 returns the address of the live range list, not a copy, so it is good only while this
// dialog exists. Code 1 replaces the list, and a null pointer empties it. The sender must pass a
// list of its own, because ranges_ is cleared before the copy.
ui::LRESULT CPhaseSortItem::OnCompileData(ui::WPARAM code, ui::LPARAM lParam) {
    if (code == 3) return ui::PackPtr(&ranges_);
    if (code == 1) {
        ranges_.clear();
        if (const auto* chosen = ui::UnpackPtr<const std::vector<PhaseSortRange>>(lParam)) ranges_ = *chosen;
        ShowRanges();
    }
    return 0;
}

void CPhaseSortItem::OnOK() {
    ui::Window* frame = shell::GetActiveChildFrame();
    if (!frame) return;
    const int32_t start = DateOfItem(this, kPhaseStartDate), end = DateOfItem(this, kPhaseEndDate);
    // Both are yyyymmdd numbers, so comparing them as integers compares the dates: 20240131 is
    // less than 20240201. Equal dates pass as a span of one day.
    if (end < start) {
        ui::MessageBox(m_hWnd, "起始时间设置错误", "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    UpdateData(true);
    request_ = PhaseSortRequest{};
    request_.endDate = end;
    request_.startDate = start;
    request_.command = PhaseSortCommand(kind_);
    request_.exactExRights = GetDlgItem(kPhaseExactExRights) ? int32_t(IsDlgButtonChecked(kPhaseExactExRights)) : 0;
    // Points at the member list without copying. The frame must take what it needs while handling
    // the message, since the pointer is reset and the list emptied right after.
    request_.ranges = &ranges_;
    request_.formula = kind_ == kCustomKind ? formula_ : nullptr;
    frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileData), kCodePhaseSort, ui::PackPtr(&request_));
    request_.ranges = nullptr;
    // An empty list makes OnInitDialog work out the default market again at the next opening.
    ranges_.clear();
    CTavBaseDialog::OnOK();
}
