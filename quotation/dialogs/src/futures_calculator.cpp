/*
 * Works out margins, fee, profit and threshold prices for a futures trade and shows them in a
 * dialog. Typed prices and quantity are read into inputs_, direction and percentages come from a
 * settings object, and the chosen item supplies lot size, margin and fee; one function turns these
 * into results_, which then go to the labels. After an item is added, changed or deleted, the list
 * is refilled before calculating, because the calculation reads the current choice from it. The
 * settings are saved when the dialog object is destroyed.
 */
#include "dialogs/futures_calculator.h"

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

ui::DialogTemplate CalculatorTemplate() {
    ui::DialogTemplate t;
    t.id = kFuturesCalcDialogId;
    t.caption = "期货计算器";
    t.cx = 300;
    t.cy = 196;
    t.fontFace = "宋体";
    auto& items = t.items;
    items.push_back(ui::GroupBox("", ui::IDC_STATIC, 6, 4, 150, 186));
    items.push_back(ui::LText("品种:", ui::IDC_STATIC, 12, 16, 30, 9));
    items.push_back(ui::ComboBoxItem(kFuturesItems, 44, 14, 104, 90,
                                     ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP));
    items.push_back(ui::PushButton("修改", kFuturesModify, 12, 32, 42, 14));
    items.push_back(ui::PushButton("添加", kFuturesAdd, 58, 32, 42, 14));
    items.push_back(ui::PushButton("删除", kFuturesDelete, 104, 32, 44, 14));
    const struct {
        const char* label;
        int id;
        const char* unit;
        // Only the quantity takes ES_NUMBER: that style admits digits alone, and a price may need
        // a decimal point.
        std::uint32_t style;
    } inputs[] = {
        {"开仓价:", kFuturesOpenPrice, "元/吨", 0},
        {"平仓价:", kFuturesClosePrice, "元/吨", 0},
        {"数量:", kFuturesQuantity, "手", ui::ES_NUMBER},
    };
    for (int i = 0; i < 3; ++i) {
        const int y = 56 + i * 18;
        items.push_back(ui::LText(inputs[i].label, ui::IDC_STATIC, 12, y + 2, 32, 9));
        items.push_back(ui::EditText(inputs[i].id, 44, y, 72, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP | inputs[i].style));
        items.push_back(ui::LText(inputs[i].unit, ui::IDC_STATIC, 120, y + 2, 30, 9));
    }
    items.push_back(ui::AutoRadioButton("做多(&F)", kFuturesLong, 12, 114, 60, 10, ui::WS_GROUP | ui::WS_TABSTOP));
    items.push_back(ui::AutoRadioButton("做空(&E)", kFuturesShort, 80, 114, 60, 10));
    items.push_back(ui::PushButton("修改盈亏止损", kFuturesProfitLoss, 12, 132, 136, 14, ui::WS_GROUP));
    items.push_back(ui::DefPushButton("计算(&S)", ui::IDOK, 12, 152, 64, 15));
    items.push_back(ui::PushButton("清除(&L)", kFuturesClear, 84, 152, 64, 15));
    items.push_back(ui::PushButton("关闭(&C)", ui::IDCANCEL, 84, 171, 64, 15));
    items.push_back(ui::GroupBox("", ui::IDC_STATIC, 162, 4, 132, 186));
    const struct {
        const char* label;
        int id;
    } results[] = {
        {"开仓保证金:", kFuturesOpenMargin},   {"平仓保证金:", kFuturesCloseMargin},
        {"交易手续费:", kFuturesFee},          {"开仓总金额:", kFuturesOpenAmount},
        {"平仓总金额:", kFuturesCloseAmount},  {"纯  利  润:", kFuturesNetProfit},
        {"纯利润率:", kFuturesProfitRate},     {"平仓保本价:", kFuturesBreakEven},
        {"最小盈利价:", kFuturesMinimumProfitPrice}, {"最大止损价:", kFuturesMaximumLossPrice},
    };
    for (int i = 0; i < 10; ++i) {
        // The tenth row starts at 16 + 9 * 17 = 169 and ends at 181, inside the group box that
        // ends at 190; an eleventh would not fit.
        const int y = 16 + i * 17;
        items.push_back(ui::LText(results[i].label, ui::IDC_STATIC, 168, y + 2, 52, 9));
        items.push_back(ui::LText("", results[i].id, 222, y, 66, 12, ui::SS_SUNKEN | ui::SS_CENTERIMAGE));
    }
    return t;
}

// %g keeps six significant digits, so 1234567 shows as 1.23457e+06.
std::string GeneralNumber(float value) { return base::Format("%g", double(value)); }
// A result that was not worked out shows as blank, not 0.
std::string GeneralNumber(const std::optional<float>& value) { return value ? GeneralNumber(*value) : std::string(); }

}  // namespace

FuturesResults ComputeFuturesResults(const FuturesInputs& in, const CFSItem& item) {
    FuturesResults r;
    const float o = in.openPrice, c = in.closePrice, n = in.quantity, u = item.lotSize;
    r.openAmount = o * n * u;
    r.closeAmount = n * c * u;
    r.openMargin = r.openAmount * item.margin / 100;
    r.closeMargin = r.closeAmount * item.margin / 100;
    // A nonzero feeKind charges a fixed sum per lot, once to open and once to close: 2 lots at 5
    // cost 20. Otherwise the fee is per thousand of both amounts.
    r.fee = item.feeKind ? n * item.fee * 2 : (r.openAmount + r.closeAmount) * item.fee / 1000;
    r.netProfit = in.shortSide ? r.openAmount - r.closeAmount - r.fee : r.closeAmount - r.openAmount - r.fee;
    const float capital = r.openMargin + r.closeMargin + r.fee;
    // With zero capital the division is skipped and the rate stays unset.
    if (capital != 0) r.profitRate = r.netProfit / capital * 100;
    // The fee is spread over every ton of the position.
    if (n != 0 && u != 0) {
        const float perTon = r.fee / (n * u);
        // A long position must close above its opening price to earn the fee back, a short one
        // below: 24.4 over 20 tons turns 3000 into 3001.22 or 2998.78.
        const float k = in.shortSide ? o - perTon : o + perTon;
        // Percentages of the opening price, not of the break-even price: 5 percent of 3000 is 150,
        // so the long target is 3151.22.
        const float profitStep = in.minimumProfit * o / 100, lossStep = in.maximumLoss * o / 100;
        r.breakEven = k;
        r.minimumProfitPrice = in.shortSide ? k - profitStep : k + profitStep;
        r.maximumLossPrice = in.shortSide ? k + lossStep : k - lossStep;
    }
    return r;
}

BEGIN_MESSAGE_MAP(CDlgFuturesCalc, CTavBaseDialog)
ON_COMMAND(kFuturesClear, OnClear)
ON_COMMAND(kFuturesLong, OnLong)
ON_COMMAND(kFuturesShort, OnShort)
ON_COMMAND(kFuturesModify, OnModify)
ON_COMMAND(kFuturesAdd, OnAdd)
ON_COMMAND(kFuturesDelete, OnDelete)
ON_COMMAND(kFuturesProfitLoss, OnProfitLoss)
ON_CONTROL(ui::CBN_SELCHANGE, kFuturesItems, OnItemChange)
END_MESSAGE_MAP()

CDlgFuturesCalc::CDlgFuturesCalc(ui::Window* parent, std::string path)
    : settings_(std::make_unique<CFSItemArray>(std::move(path))) {
    InitModalIndirect(CalculatorTemplate(), parent);
    m_bNoDefaultOwner = parent == nullptr;
}

// The settings go to their file however the calculator was closed.
CDlgFuturesCalc::~CDlgFuturesCalc() { settings_->Save(); }

// Direction and the two percentages are not exchanged here; Calculate takes them from settings_.
void CDlgFuturesCalc::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kFuturesOpenPrice, inputs_.openPrice);
    ui::DDX_Text(pDX, kFuturesClosePrice, inputs_.closePrice);
    ui::DDX_Text(pDX, kFuturesQuantity, inputs_.quantity);
}

bool CDlgFuturesCalc::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    CheckRadioButton(kFuturesLong, kFuturesShort, settings_->direction != 0 ? kFuturesShort : kFuturesLong);
    FillItemList();
    return true;
}

void CDlgFuturesCalc::FillItemList() {
    ui::DlgItemRef<ui::ComboBox> list(this, kFuturesItems);
    if (!list) return;
    list->ResetContent();
    for (int i = 0; i < settings_->GetSize(); ++i) list->AddString(settings_->GetItem(i)->name.c_str());
    // A stored selection outside the list, as after the sole item is deleted, becomes -1, which
    // shows no choice.
    list->SetCurSel(settings_->selection >= 0 && settings_->selection < settings_->GetSize() ? settings_->selection : -1);
}

// Works from inputs_ as last read, so callers that want fresh text call UpdateData(true) first.
// Without a chosen item it reports failure and results_ keeps its former values.
bool CDlgFuturesCalc::Calculate() {
    ui::DlgItemRef<ui::ComboBox> list(this, kFuturesItems);
    const CFSItem* item = list ? settings_->GetItem(list->GetCurSel()) : nullptr;
    if (!item) {
        ui::MessageBox(m_hWnd, "计算失败", "提示", ui::MB_OK);
        return false;
    }
    // Copied on each run, because OnClear resets inputs_ as a whole and the settings may have
    // changed.
    inputs_.shortSide = settings_->direction != 0;
    inputs_.minimumProfit = settings_->minimumProfit;
    inputs_.maximumLoss = settings_->maximumLoss;
    results_ = ComputeFuturesResults(inputs_, *item);
    return true;
}

void CDlgFuturesCalc::ShowResults() {
    // Writes the three inputs back as well, which is how OnClear gets its zeros into the fields.
    UpdateData(false);
    const std::pair<int, std::string> texts[] = {
        {kFuturesOpenMargin, GeneralNumber(results_.openMargin)},
        {kFuturesCloseMargin, GeneralNumber(results_.closeMargin)},
        {kFuturesFee, GeneralNumber(results_.fee)},
        {kFuturesOpenAmount, GeneralNumber(results_.openAmount)},
        {kFuturesCloseAmount, GeneralNumber(results_.closeAmount)},
        {kFuturesNetProfit, GeneralNumber(results_.netProfit)},
        {kFuturesProfitRate, GeneralNumber(results_.profitRate)},
        {kFuturesBreakEven, GeneralNumber(results_.breakEven)},
        {kFuturesMinimumProfitPrice, GeneralNumber(results_.minimumProfitPrice)},
        {kFuturesMaximumLossPrice, GeneralNumber(results_.maximumLossPrice)},
    };
    for (const auto& [id, text] : texts) SetDlgItemText(id, text);
}

// "计算(&S)" and Enter.
void CDlgFuturesCalc::OnOK() {
    // The base OnOK is not called, so the window stays open for the next calculation.
    UpdateData(true);
    if (Calculate()) ShowResults();
}

void CDlgFuturesCalc::OnClear() {
    inputs_ = FuturesInputs{};
    results_ = FuturesResults{};
    // The cleared results read 0, as the inputs do.
    results_.profitRate = results_.breakEven = results_.minimumProfitPrice = results_.maximumLossPrice = 0.0f;
    ShowResults();
}

// Goes straight to the settings; the results shown change at the next calculation.
void CDlgFuturesCalc::OnLong() { settings_->direction = 0; }
void CDlgFuturesCalc::OnShort() { settings_->direction = 1; }

void CDlgFuturesCalc::OnItemChange() {
    if (Calculate()) ShowResults();
}

void CDlgFuturesCalc::OnModify() {
    ui::DlgItemRef<ui::ComboBox> list(this, kFuturesItems);
    const int index = list ? list->GetCurSel() : -1;
    // Without a chosen item there is nothing to change.
    if (!settings_->GetItem(index)) return;
    CDlgFuturesSetting dialog(settings_.get(), false, index, this);
    if (dialog.DoModal() != ui::IDOK) return;
    // The name may have changed, and Calculate reads the choice that this restores from
    // settings_->selection.
    FillItemList();
    if (Calculate()) ShowResults();
}

void CDlgFuturesCalc::OnAdd() {
    // The index passed for a new item is the current size, one past the last: with 4 items it is
    // 4.
    CDlgFuturesSetting dialog(settings_.get(), true, settings_->GetSize(), this);
    if (dialog.DoModal() != ui::IDOK) return;
    FillItemList();
    if (Calculate()) ShowResults();
}

void CDlgFuturesCalc::OnDelete() {
    if (ui::MessageBox(m_hWnd, "确实要删除当前选中项吗?", "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
        return;
    // Typed values must be in inputs_ before ShowResults writes them back, or they would be lost.
    UpdateData(true);
    ui::DlgItemRef<ui::ComboBox> list(this, kFuturesItems);
    const int index = list ? list->GetCurSel() : -1;
    // Compared before RemoveItem shrinks the list. Of three items, deleting index 2 selects 1,
    // while deleting 1 keeps 1, now the former third.
    const bool last = index == settings_->GetSize() - 1;
    settings_->RemoveItem(index);
    settings_->selection = last ? index - 1 : index;
    FillItemList();
    if (Calculate()) ShowResults();
}

void CDlgFuturesCalc::OnProfitLoss() {
    CDlg25 dialog(this);
    dialog.minimumProfit = ShortNumberText(settings_->minimumProfit);
    dialog.maximumLoss = ShortNumberText(settings_->maximumLoss);
    if (dialog.DoModal() != ui::IDOK) return;
    // atof reads text that does not start with a number as 0. Cancelling has already returned,
    // leaving both percentages as they were.
    settings_->minimumProfit = float(std::atof(dialog.minimumProfit.c_str()));
    settings_->maximumLoss = float(std::atof(dialog.maximumLoss.c_str()));
    if (Calculate()) ShowResults();
}
