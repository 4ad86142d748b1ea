/*
 * Works out the fees, the money in and out, the profit, the break-even price and the ex-rights
 * price for one buy and one sell of a security, and shows them in a dialog. The arithmetic lives
 * in plain functions that take InvestInputs and return formatted text, so they need no window. In
 * the dialog, ReadControls copies the fields into inputs_, and Calculate writes the results
 * computed from inputs_ to the read-only fields, so a read has to come before it. The fee settings
 * are loaded when the window opens and written back when it closes. The window deletes itself once
 * it is destroyed.
 */
#include "dialogs/invest_calculator.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/app_profile.h"
#include "base/process.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "dialogs/desktop_calculator.h"
#include "formula/shared_records.h"
#include "frame/keyboard_wizard.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_map.h"

namespace {

constexpr char kProfileSection[] = "UserData";
// OnInitDialog reads both keys and OnCancel writes them, so a renamed key loses the settings users
// have already stored.
constexpr char kFeeRateKey[] = "PoundAge";
constexpr char kMinimumFeeKey[] = "MinPound";
// Kept as text in per mille, the form in which the combo box shows it: InvestFeeRate turns "5.5"
// into 0.0055.
constexpr char kDefaultFeeRate[] = "5.5";
constexpr char kDefaultMinimumFee[] = "10";
constexpr int kCodeLength = 6;

// Fees are compared at five decimals, as the amounts are entered.
long long AtFiveDecimals(float value) { return static_cast<long long>(value * 100000.0f); }

ui::DialogTemplate InvestTemplate() {
    ui::DialogTemplate t;
    t.id = kInvestCalcDialogId;
    t.caption = "现货计算器";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX | ui::DS_SETFONT |
              ui::DS_3DLOOK;
    t.cx = 318;
    t.cy = 214;
    t.fontFace = "宋体";
    t.pointSize = 9;
    const int labelX = 12, editX = 86, editW = 64, rowH = 15;
    // Row 0 starts at y 20 and each row adds 15, so the twelfth row starts at 185 and still ends
    // inside the left group box, whose bottom edge is at 208.
    auto row = [&](int y) { return 20 + y * rowH; };
    std::vector<ui::DialogItemTemplate>& items = t.items;
    items.push_back(ui::GroupBox("投资盈亏", ui::IDC_STATIC, 6, 6, 152, 202));
    // The order of this table is both the order on screen and the order in which Tab and
    // NextDlgCtrl walk the fields. The read-only rows are filled by Calculate and are not read
    // back.
    const struct {
        const char* label;
        int id;
        std::uint32_t style;
    } left[] = {
        {"品种代码：", kInvestCode, ui::ES_AUTOHSCROLL},
        {"持股数量(股)：", kInvestQuantity, ui::ES_AUTOHSCROLL | ui::ES_NUMBER},
        {"总手续费率(‰)：", kInvestFeeRate, 0},
        {"最低手续费(元)：", kInvestMinimumFee, ui::ES_AUTOHSCROLL},
        {"买入价格(元)：", kInvestBuyPrice, ui::ES_AUTOHSCROLL},
        {"卖出价格(元)：", kInvestSellPrice, ui::ES_AUTOHSCROLL},
        {"保本价位(元)：", kInvestBreakEven, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
        {"投入资金(元)：", kInvestInvested, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
        {"回收资金(元)：", kInvestReturned, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
        {"总手续费(元)：", kInvestTotalFees, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
        {"盈亏金额(元)：", kInvestProfit, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
        {"盈亏比率(%)：", kInvestProfitRatio, ui::ES_AUTOHSCROLL | ui::ES_READONLY},
    };
    for (int i = 0; i < int(std::size(left)); ++i) {
        items.push_back(ui::LText(left[i].label, ui::IDC_STATIC, labelX, row(i) + 2, editX - labelX, 9));
        // The fee rate offers preset values but also accepts typed ones, hence a drop-down combo.
        // Its height of 90 includes the opened list, and the style in the table is not used for
        // this row.
        if (left[i].id == kInvestFeeRate)
            items.push_back(ui::ComboBoxItem(kInvestFeeRate, editX, row(i), editW, 90,
                                             ui::CBS_DROPDOWN | ui::CBS_SORT | ui::WS_VSCROLL | ui::WS_TABSTOP));
        else
            items.push_back(ui::EditText(left[i].id, editX, row(i), editW, 12, left[i].style | ui::WS_TABSTOP));
    }
    items.push_back(ui::GroupBox("除权除息", ui::IDC_STATIC, 164, 6, 148, 112));
    const struct {
        const char* label;
        int id;
        bool readOnly;
    } right[] = {
        {"每股送股(股)：", kInvestBonusShares, false}, {"每股分红(元)：", kInvestDividend, false},
        {"每股配股(股)：", kInvestRightsShares, false}, {"配股价格(元)：", kInvestRightsPrice, false},
        {"基准价格(元)：", kInvestBasePrice, false},    {"除权除息(元)：", kInvestExRights, true},
    };
    for (int i = 0; i < int(std::size(right)); ++i) {
        items.push_back(ui::LText(right[i].label, ui::IDC_STATIC, 170, row(i) + 2, 70, 9));
        items.push_back(ui::EditText(right[i].id, 240, row(i), 64, 12,
                                     ui::ES_AUTOHSCROLL | ui::WS_TABSTOP | (right[i].readOnly ? ui::ES_READONLY : 0)));
    }
    items.push_back(ui::DefPushButton("计算(&C)", ui::IDOK, 170, 128, 64, 16));
    items.push_back(ui::PushButton("重置(&R)", kInvestReset, 242, 128, 64, 16));
    items.push_back(ui::PushButton("&Windows计算器", kInvestSystemCalculator, 170, 150, 136, 16));
    items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 242, 188, 64, 16));
    return t;
}

ui::UINT CompileDragData() { return shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData); }

}  // namespace

// Reads the leading number and ignores what follows it. Empty text or text without a number gives
// a rate of 0, after which only the minimum fee counts.
float InvestFeeRate(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr) / 1000.0);
}

// The fee for one trade: proportional, but at least the minimum. At 5.5‰ with a minimum of 10,
// 1000 shares at 10.00 cost 55, while 100 shares would cost 5.5 and so pay 10. A quantity of 0
// gives the minimum too.
float InvestFee(int quantity, float price, float rate, float minimumFee) {
    float fee = float(quantity) * price * rate;
    if (AtFiveDecimals(fee) < AtFiveDecimals(minimumFee)) fee = minimumFee;
    return fee;
}

// Solves for the sell price at which the money returned equals the money invested, fees included.
// With 1000 shares bought at 10.00 and 5.5‰ it is 10 * 1.0055 / 0.9945, about 10.111. With 100
// shares and a minimum of 10 the proportional fee is only about 5.56, so the price becomes (1000 +
// 20) / 100 = 10.20. A quantity of 0 returns early because the second form divides by it.
float InvestBreakEvenPrice(int quantity, float buyPrice, float rate, float minimumFee) {
    // At 1000‰ the proportional form has no value.
    if (quantity == 0 || AtFiveDecimals(rate) == 100000) return 0;
    float price = buyPrice * (1 + rate) / (1 - rate);
    // Both trades pay the minimum fee when the proportional one stays below it.
    if (AtFiveDecimals(float(quantity) * price * rate) < AtFiveDecimals(minimumFee))
        price = (float(quantity) * buyPrice + 2 * minimumFee) / float(quantity);
    return price;
}

// For 1000 shares bought at 10 and sold at 11 with 5.5‰ and a minimum of 10, the fees are 55 and
// 60.5. That gives 10055 invested, 10939.5 returned, a profit of 884.5 and a ratio of 8.80%. The
// buy fee is added to the cost and the sell fee is taken off the proceeds.
InvestResults ComputeInvestResults(const InvestInputs& in) {
    InvestResults out;
    const float rate = InvestFeeRate(in.feeRateText);
    const int q = in.quantity;
    out.breakEven = base::Format("%.3f", InvestBreakEvenPrice(q, in.buyPrice, rate, in.minimumFee));
    const float buyFee = InvestFee(q, in.buyPrice, rate, in.minimumFee);
    const float sellFee = InvestFee(q, in.sellPrice, rate, in.minimumFee);
    out.totalFees = base::Format("%.3f", sellFee + buyFee);
    const float invested = in.buyPrice * float(q) + buyFee;
    const float returned = in.sellPrice * float(q) - sellFee;
    out.invested = base::Format("%.3f", invested);
    out.returned = base::Format("%.3f", returned);
    out.profit = base::Format("%.3f", returned - invested);
    // Below one yuan invested the ratio says nothing.
    if (static_cast<long long>(invested) == 0)
        out.ratio = "0.000";
    else
        out.ratio = base::Format("%.2f%%", (returned - invested) * 100 / invested);
    // Negative per-share entries can make the divisor 0: the price then has no value.
    const float divisor = 1 + in.bonusShares + in.rightsShares;
    // A base price of 10, a dividend of 0.5, 0.3 bonus shares and 0.2 rights shares at 5 give (10
    // - 0.5 + 1) / 1.5 = 7.000.
    const float exRights =
        divisor == 0 ? 0 : (in.basePrice - in.dividend + in.rightsShares * in.rightsPrice) / divisor;
    // Amounts smaller than 0.001 are shown as plain zero, which also keeps "-0.000" off the
    // screen.
    out.exRights = static_cast<long long>(exRights * 1000) == 0 ? "0.000" : base::Format("%.3f", exRights);
    return out;
}

BEGIN_MESSAGE_MAP(CDlgInvestCalc, CTavBaseDialog)
ON_COMMAND(kInvestReset, OnReset)
ON_COMMAND(kInvestSystemCalculator, OnSystemCalculator)
ON_CONTROL(ui::EN_KILLFOCUS, kInvestCode, OnCodeKillFocus)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCompileDragData), OnWizardResult)
END_MESSAGE_MAP()

CDlgInvestCalc::CDlgInvestCalc(ui::Window* parent, ui::Window** slot) : slot_(slot) {
    // The slot is kept for PostNcDestroy, which writes through it, so the pointer it refers to
    // must outlive this window.
    if (CreateIndirect(InvestTemplate(), parent) && parent) CenterWindow(parent);
}

void CDlgInvestCalc::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kInvestCode, code_);
    ui::DDX_Text(pDX, kInvestQuantity, inputs_.quantity);
    // Exchanged as text, so this line does not check for a number; InvestFeeRate parses it at
    // calculation time.
    ui::DDX_CBString(pDX, kInvestFeeRate, inputs_.feeRateText);
    ui::DDX_Text(pDX, kInvestBuyPrice, inputs_.buyPrice);
    ui::DDX_Text(pDX, kInvestSellPrice, inputs_.sellPrice);
    ui::DDX_Text(pDX, kInvestBonusShares, inputs_.bonusShares);
    ui::DDX_Text(pDX, kInvestRightsShares, inputs_.rightsShares);
    ui::DDX_Text(pDX, kInvestDividend, inputs_.dividend);
    ui::DDX_Text(pDX, kInvestRightsPrice, inputs_.rightsPrice);
    ui::DDX_Text(pDX, kInvestBasePrice, inputs_.basePrice);
    ui::DDX_Text(pDX, kInvestMinimumFee, inputs_.minimumFee);
}

bool CDlgInvestCalc::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // The combo box has CBS_SORT, so the list appears sorted whatever the order here.
    for (const char* rate : {"5.5", "6.5", "7.5", "1.5", "4.5", "5.0"})
        SendDlgItemMessage(kInvestFeeRate, ui::CB_ADDSTRING, 0, ui::PackPtr(rate));
    if (base::AppProfile* profile = GetApplicationProfile()) {
        inputs_.feeRateText = profile->GetProfileString(kProfileSection, kFeeRateKey, kDefaultFeeRate);
        inputs_.minimumFee =
            float(std::atof(profile->GetProfileString(kProfileSection, kMinimumFeeKey, kDefaultMinimumFee).c_str()));
    } else {
        inputs_.feeRateText = kDefaultFeeRate;
        inputs_.minimumFee = float(std::atof(kDefaultMinimumFee));
    }
    // The settings must be in inputs_ by now: this call copies them to the controls, and Calculate
    // works from the same members.
    UpdateData(false);
    Calculate();
    return true;
}

// Works from inputs_ alone and does not look at the controls. The table holds pointers into r, so
// r has to live until the loop ends.
void CDlgInvestCalc::Calculate() {
    const InvestResults r = ComputeInvestResults(inputs_);
    const std::pair<int, const std::string*> fields[] = {
        {kInvestBreakEven, &r.breakEven}, {kInvestTotalFees, &r.totalFees}, {kInvestInvested, &r.invested},
        {kInvestReturned, &r.returned},   {kInvestProfit, &r.profit},       {kInvestProfitRatio, &r.ratio},
        {kInvestExRights, &r.exRights},
    };
    for (const auto& [id, text] : fields)
        if (GetDlgItem(id)) SetDlgItemText(id, *text);
}

// "计算(&C)" and Enter: what could be read is calculated.
void CDlgInvestCalc::OnOK() {
    // The base handler is not called, so the window stays open for the next calculation.
    ReadControls();
    Calculate();
}

void CDlgInvestCalc::OnReset() {
    // Only the fee rate last read survives; the other inputs, the minimum fee included, return to
    // the defaults of InvestInputs. The security code is not part of inputs_ and stays.
    const std::string rate = inputs_.feeRateText;
    inputs_ = InvestInputs{};
    inputs_.feeRateText = rate;
    UpdateData(false);
    OnOK();
}

void CDlgInvestCalc::OnSystemCalculator() { StartDesktopCalculator(); }

// A refused number moves the focus out of the code field: no second reading then.
void CDlgInvestCalc::OnCodeKillFocus() { ReadControls(); }

// Copies the controls into code_ and inputs_. The flag turns away a nested call, which arrives
// through OnCodeKillFocus when UpdateData itself moves the focus; that call returns false and
// changes nothing.
bool CDlgInvestCalc::ReadControls() {
    if (reading_) return false;
    reading_ = true;
    const bool read = UpdateData(true);
    reading_ = false;
    return read;
}

ui::LRESULT CDlgInvestCalc::OnWizardResult(ui::WPARAM, ui::LPARAM lParam) {
    const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
    if (!result) return 0;
    // The length is capped at kCodeLength, so a code that fills its buffer without a terminating
    // zero is not read past the sixth character.
    code_ = std::string(result->code.code, strnlen(result->code.code, kCodeLength));
    // This rewrites every exchanged field, so the numbers on screen go back to those held in
    // inputs_.
    UpdateData(false);
    SetFocus();
    return 0;
}

bool CDlgInvestCalc::PreTranslateMessage(ui::MSG* pMsg) {
    if (pMsg->message == ui::WM_KEYDOWN) {
        const ui::HWND focus = ui::GetFocus();
        const ui::HWND codeField = GetDlgItem(kInvestCode) ? GetDlgItem(kInvestCode)->m_hWnd : 0;
        // A focus of 0 is ruled out first, because codeField is also 0 when the control does not
        // exist. A key the wizard accepts is consumed here; otherwise it goes on to the base class
        // as usual.
        if (focus && focus == codeField && pMsg->wParam != ui::VK_RETURN) {
            if (OpenKeyboardWizard(this, pMsg->message, pMsg->wParam)) return true;
        } else if (pMsg->wParam == ui::VK_RETURN && focus) {
            const int id = ui::GetDlgCtrlID(focus);
            // Enter walks the fields, then presses "计算(&C)".
            if (id != ui::IDOK && id != ui::IDCANCEL) NextDlgCtrl();
        }
    }
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}

// "关闭", Esc and the close box: the fee settings are remembered, the window goes.
void CDlgInvestCalc::OnCancel() {
    // Picks up fee settings typed since the last calculation. A failed read does not keep the
    // window open; whatever inputs_ holds is then stored.
    ReadControls();
    if (base::AppProfile* profile = GetApplicationProfile()) {
        profile->WriteProfileString(kProfileSection, kFeeRateKey, inputs_.feeRateText.c_str());
        profile->WriteProfileString(kProfileSection, kMinimumFeeKey, base::Format("%.3f", inputs_.minimumFee).c_str());
    }
    // Destroying the window leads to PostNcDestroy, which deletes this object, so no member may be
    // used after this call.
    DestroyWindow();
}

// The object must have been created with new. The slot is cleared before the delete, so its holder
// is not left with a dangling pointer and can tell that the window is gone.
void CDlgInvestCalc::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (slot_) *slot_ = nullptr;
    delete this;
}
