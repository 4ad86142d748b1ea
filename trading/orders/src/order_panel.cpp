/*
 * The order panel, where the user picks an instrument, mode, side, lots and price and sends an
 * order or opens a pre-order. The controls themselves hold the state: small readers such as Buy,
 * Open and Mode query them, and a change runs through a handler that refreshes the price, the
 * largest lots and the submit caption. Quotations, holdings and risk figures arrive as window
 * messages. Risk is queried on a thread of its own, which posts its result back, and that thread
 * must have ended before the object goes. The panel can also be taken out of the main window to
 * float and be docked again.
 */
#include "trading/orders/order_panel.h"

#include <cmath>
#include <cstdio>

#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/cust_data_store.h"
#include "trading/fee_estimate.h"
#include "trading/order_codes.h"
#include "trading/orders/order_entry.h"
#include "trading/orders/pre_order_list.h"
#include "trading/orders/trade_codes.h"
#include "trading/push_dispatch.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trade_form.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "base/profile.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace trading::orders {

namespace {

using shell::AppSettings;
using shell::SessionManager;

constexpr ui::UINT kRiskTimer = 1;
constexpr ui::UINT kPriceTimer = 3;
constexpr ui::UINT kMsgRiskResult = ui::WM_APP + 0x61;  // posted by the risk query thread
constexpr ui::UINT kCmdSwitchPosition = 1114;
constexpr ui::UINT kCmdChooseInstruments = 1115;
constexpr ui::UINT kCmdFloatDock = 1118;
constexpr ui::UINT kMsgHoldingsChanged = 2034;
constexpr ui::UINT kMsgColumnsOfPanel = 1127;
constexpr int kModeRowShift = 24;  // pixels
constexpr ui::COLORREF kRed = ui::RGB(255, 0, 0);
constexpr ui::COLORREF kGreen = ui::RGB(76, 170, 7);
constexpr ui::COLORREF kWhite = ui::RGB(255, 255, 255);

// The controls that ShowModeRow moves up or down. A control placed below the mode row has to be
// listed here, or it stays behind when the row is hidden.
const int kBelowModeRow[] = {1020, 1054, 1055, 1024, 1056, 1057, 1021, 1324, 1023, 1029,
                             1013, 1313, 1291, 1292, 1019, 1032, 1293, 1294, 1036, 1037,
                             1295, 1296, 1034, 1035, 1017, 1038, 1271, 1384, 1385};

ui::UINT RiskTipMessage() {
    static const ui::UINT m = ui::RegisterWindowMessage("CTradeDlg::sm_uMsgTipRiskDegree");
    return m;
}

std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

int DefaultSend(const ConfirmOrderLine& l) {
    return SessionManager().Calls().SendOrder(l.instrument, l.price, l.lots, l.exchCode,
                                              l.instruction, true);
}

void TopBox(ui::HWND owner, const std::string& text) {
    ui::MessageBox(owner, text, "", ui::MB_OK | ui::MB_ICONINFORMATION | ui::MB_TOPMOST);
}

// Filled on the query thread and handed to the window as a heap object, so the two threads never
// use it at the same time.
struct RiskResult {
    bool ok = false;
    std::string degree;
    std::string grade;
    bool hasNotice = false;
    RiskNotifyInfo notice;
};

// A risk notice list of exactly one row gives the notice the risk notice window shows.
bool NoticeFromRow(const ArrayListMsg& list, RiskNotifyInfo& out) {
    if (list.size() != 1) return false;
    // A field beyond the end of the row reads as empty text, so a short row gives a partly filled
    // notice and no failure.
    auto field = [&](size_t f) { return list.GetValue(0).SizeEx2() > f ? list.GetStringEx(0, f) : ""; };
    out.exch_date = field(0);
    out.acct_no = field(3);
    out.risk_idx1 = field(7);
    out.risk_idx2 = field(8);
    out.call_margin = field(9);
    out.notify_title = field(10);
    out.notify_content = field(11);
    return true;
}

}  // namespace

int (*CTradeDlg::sendOrder)(const ConfirmOrderLine&) = DefaultSend;

RiskColours RiskGradeColours(const std::string& g) {
    ui::COLORREF back = kWhite;
    if (g == "11") back = ui::RGB(144, 238, 144);
    if (g == "21" || g == "61") back = ui::RGB(255, 255, 0);
    if (g == "31" || g == "41" || g == "51") back = ui::RGB(255, 0, 0);
    // The text colour is the complement of the background: grade "11" has the background 144, 238,
    // 144 and so the text 111, 17, 111. An unlisted grade keeps white and gets black text.
    const ui::COLORREF text = ui::RGB(255 - ui::GetRValue(back), 255 - ui::GetGValue(back),
                                      255 - ui::GetBValue(back));
    return {back, text};
}

ui::DialogTemplate CTradeDlg::Template() {
    ui::DialogTemplate t =
        shell::ShellTemplate(167, "", ui::WS_CHILD | ui::DS_CONTROL, 212, 152);
    const std::uint32_t radio = ui::BS_AUTORADIOBUTTON;
    t.items = {
        ui::LText("合约", 1008, 4, 6, 22, 10),
        ui::ComboBoxItem(kInstrumentCombo, 28, 4, 96, 120, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
        ui::LText("方式", kModeLabel, 4, 21, 22, 10),
        ui::Control("延期", kModeDefer, "BUTTON", radio | ui::WS_GROUP, 28, 20, 30, 10),
        ui::Control("交收", kModeDelivery, "BUTTON", radio, 60, 20, 30, 10),
        ui::Control("中立仓", kModeMiddle, "BUTTON", radio, 92, 20, 36, 10),
        ui::LText("买卖", 1020, 4, 37, 22, 10),
        ui::Control("买", kBuyRadio, "BUTTON", radio | ui::WS_GROUP, 28, 36, 30, 10),
        ui::Control("卖", kSellRadio, "BUTTON", radio, 60, 36, 30, 10),
        ui::ComboBoxItem(kDirectionCombo, 92, 34, 30, 40, ui::CBS_DROPDOWNLIST, ui::WS_VISIBLE),
        ui::LText("开平", 1024, 4, 51, 22, 10),
        ui::Control("开仓", kOpenRadio, "BUTTON", radio | ui::WS_GROUP, 28, 50, 30, 10),
        ui::Control("平仓", kCloseRadio, "BUTTON", radio, 60, 50, 30, 10),
        ui::ComboBoxItem(kOffsetCombo, 92, 48, 30, 40, ui::CBS_DROPDOWNLIST, ui::WS_VISIBLE),
        ui::AutoCheckBox("开平", kOffsetCheck, 92, 50, 30, 10, 0, ui::WS_VISIBLE),
        ui::LText("手数", 1021, 4, 66, 22, 10),
        ui::Control("", kLotsEdit, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 28, 64, 60, 13),
        ui::LText("<=", 1023, 92, 66, 10, 10),
        ui::LText("", kMaxLots, 104, 66, 24, 10),
        ui::Control("跟盘价", kFollowSwitch, "BUTTON",
                    ui::BS_AUTOCHECKBOX | ui::BS_PUSHLIKE | ui::WS_TABSTOP, 2, 81, 40, 11),
        ui::Control("", kPriceEdit, "ScrollEditEx", ui::WS_TABSTOP | ui::WS_BORDER, 44, 80, 44, 13),
        ui::LText("<=", 1291, 92, 78, 10, 8),
        ui::LText("", kUpperLimit, 104, 78, 24, 8),
        ui::LText(">=", 1292, 92, 87, 10, 8),
        ui::LText("", kLowerLimit, 104, 87, 24, 8),
        ui::LText("指令", kInstructionLabel, 4, 99, 22, 10),
        ui::ComboBoxItem(kInstructionCombo, 28, 97, 96, 100, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
        ui::PushButton("下单", kSubmitButton, 4, 114, 60, 18, ui::WS_TABSTOP),
        ui::PushButton("预埋单", kPreOrderButton, 66, 114, 34, 18, ui::WS_TABSTOP),
        ui::Control("风险度", kRiskButton, "BUTTON", ui::BS_PUSHBUTTON | ui::BS_MULTILINE, 102,
                    114, 24, 18),
        ui::LText("仓位", kHoldingsLabel, 4, 137, 22, 10),
        ui::LText("", kHoldingsValue, 28, 137, 100, 10),
        ui::LText("", kFundsText, 28, 148, 60, 10, 0, ui::WS_VISIBLE),
        ui::PushButton("序", kSortButton, 110, 4, 14, 12, 0, ui::WS_VISIBLE),
    };
    static const char* const askNames[] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
    static const char* const bidNames[] = {"买一", "买二", "买三", "买四", "买五"};
    for (int i = 0; i < 5; ++i) {
        const int askY = 4 + (4 - i) * 13;  // sell five at the top, sell one above the bids
        // For i = 0 the ask row lies at 56 and the bid row at 4 + 65 + 4 = 73. The extra 4 sets
        // the two halves of the book apart.
        const int bidY = 4 + (5 + i) * 13 + 4;
        t.items.push_back(ui::LText(askNames[i], ui::IDC_STATIC, 128, askY + 2, 17, 10));
        t.items.push_back(ui::PushButton("", kAskPriceIds[i], 146, askY, 40, 12));
        t.items.push_back(ui::RText("", kAskLotIds[i], 187, askY + 2, 24, 10));
        t.items.push_back(ui::LText(bidNames[i], ui::IDC_STATIC, 128, bidY + 2, 17, 10));
        t.items.push_back(ui::PushButton("", kBidPriceIds[i], 146, bidY, 40, 12));
        t.items.push_back(ui::RText("", kBidLotIds[i], 187, bidY + 2, 24, 10));
    }
    return t;
}

CTradeDlg::CTradeDlg() = default;

CTradeDlg::~CTradeDlg() {
    // Destroying a std::thread that is still joinable ends the program, so the last query is
    // joined here.
    if (riskThread_.joinable()) riskThread_.join();
}

bool CTradeDlg::CreatePanel(ui::Window* parent) { return CreateIndirect(Template(), parent); }

bool CTradeDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    // Done here because this code runs on the window's own thread, which will then own the poster
    // window too.
    EnsureUiPoster();
    instruments_.SubclassDlgItem(kInstrumentCombo, this);
    instructions_.SubclassDlgItem(kInstructionCombo, this);
    lots_.SubclassDlgItem(kLotsEdit, this);
    price_.SubclassDlgItem(kPriceEdit, this);
    riskButton_.SubclassDlgItem(kRiskButton, this);
    for (int i = 0; i < 5; ++i) {
        // Slots 0 to 4 hold the asks and 5 to 9 the bids, level one first in each half. ShowBook
        // relies on the same split.
        bookButtons_[i].SubclassDlgItem(kAskPriceIds[i], this);
        bookButtons_[i].SetNormalColors(kWhite, kGreen);
        bookButtons_[5 + i].SubclassDlgItem(kBidPriceIds[i], this);
        bookButtons_[5 + i].SetNormalColors(kWhite, kRed);
    }
    ui::LOGFONT lf{};
    ui::GetObject(GetDialogFont(), &lf);
    lf.lfWeight = 800;
    riskFont_.CreateFontIndirect(lf);
    riskButton_.SetFont(riskFont_.handle());
    // 1. Choices to their start.
    SetDlgItemText(kMaxLots, "");
    for (int id : {kDirectionCombo, kOffsetCombo}) {
        ui::DlgItemRef<ui::ComboBox> combo(this, id);
        combo->AddString(id == kDirectionCombo ? "买" : "开仓");
        combo->AddString(id == kDirectionCombo ? "卖" : "平仓");
    }
    SetDirection(true);
    SetOpen(true);
    CheckRadioButton(kModeDefer, kModeMiddle, kModeDefer);
    // 2. Lots.
    lots_.SetupInteger(shell::LimitMode::kBoth, 0, 1, 100000, false);
    price_.SetupDecimal(shell::LimitMode::kBoth, 2, 0.01, 0, 0.0, 100000.0, false);
    SetFollowMarket(true);
    // 3. Instruments.
    FillInstruments();
    // 4. Notices.
    Register(true);
    SessionManager().SetSingleWnd(0, m_hWnd);
    // 5. Funds.
    SetDlgItemText(kFundsText,
                   shell::FormatMoney(SessionManager().CustData().GetCustInfo().f_can_use_bal));
    // 6. Mode row.
    if (!AppSettings().Options().ShowDeferMode) ShowModeRow(false);
    // 7. Risk degree: only for accounts of other types than "1".
    GetDlgItem(kRiskButton)->ShowWindow(ui::SW_HIDE);
    if (AppSettings().Session().acctType != "1") {
        GetDlgItem(kRiskButton)->ShowWindow(ui::SW_SHOW);
        SetTimer(kRiskTimer, 3000);
    }
    // 8. Prices once known; the pre-order button with the feature.
    SetTimer(kPriceTimer, 500);
    if (!AppSettings().PreOrder()) GetDlgItem(kPreOrderButton)->ShowWindow(ui::SW_HIDE);
    return true;
}

void CTradeDlg::Register(bool add) {
    // Repeated calls do nothing, so WM_CLOSE and WM_DESTROY can both unregister without doing it
    // twice.
    if (registered_ == add) return;
    registered_ = add;
    CWindowRegistry& w = SessionManager().Windows();
    for (int kind : {wndkind::kSpotQuotation, wndkind::kForwardQuotation,
                     wndkind::kDeferQuotation, wndkind::kDeliveryQuotation, wndkind::kRiskDegree,
                     50, wndkind::kDeferPosiPanel, wndkind::kStoragePanel,
                     wndkind::kColumnChooser, wndkind::kCustData}) {
        if (add)
            w.RegisterWnd(kind, m_hWnd);
        else
            w.UnregisterWnd(kind, m_hWnd);
    }
}

void CTradeDlg::FillInstruments() {
    instruments_.ResetItems();
    std::vector<std::string> names;
    ReadUserColumns(AppSettings().GetQueryConfigPath("InsID"), "UserColumnIndexs", true, names);
    // Without a chosen list the panel offers every instrument of the session.
    if (names.empty())
        for (const ProdCodeInfo& p : SessionManager().Refs().ProdCodes()) names.push_back(p.prod_code);
    for (const std::string& n : names) instruments_.InsertCodeItem(-1, n, n);
    instruments_.SetCurSel(0);
    // Setting the selection in code sends no CBN_SELCHANGE, so the handler is called directly.
    OnInstrumentChange();
}

std::string CTradeDlg::SelectedInstrument() const {
    const int sel = instruments_.GetCurSel();
    return sel < 0 ? std::string() : instruments_.GetLBText(sel);
}

DeferMode CTradeDlg::Mode() const {
    if (IsDlgButtonChecked(kModeDelivery) == ui::BST_CHECKED) return DeferMode::kDelivery;
    if (IsDlgButtonChecked(kModeMiddle) == ui::BST_CHECKED) return DeferMode::kMiddle;
    return DeferMode::kDefer;
}
// Tests the sell button, so the answer is buy as long as neither button is checked. Open follows
// the same pattern and falls back to opening.
bool CTradeDlg::Buy() const { return IsDlgButtonChecked(kSellRadio) != ui::BST_CHECKED; }
bool CTradeDlg::Open() const { return IsDlgButtonChecked(kCloseRadio) != ui::BST_CHECKED; }

// Gives an empty code when the instrument is unknown; UpdateSubmitCaption takes that as a sign to
// leave the caption alone.
std::string CTradeDlg::ExchCode() const {
    const auto prod = SessionManager().Refs().FindProd(SelectedInstrument());
    if (!prod) return {};
    return OrderExchCode(prod->market_id, Mode(), Open() ? "0" : "1", Buy() ? "b" : "s");
}

std::string CTradeDlg::Instruction() const {
    // IsWindowVisible is also false while a parent window is hidden, so until the panel is on
    // screen the instruction counts as a plain limit order.
    if (!instructions_.IsWindowVisible()) return kPlainLimitInstr;
    const std::string code = instructions_.GetSelectedCode();
    return code.empty() ? kPlainLimitInstr : code;
}

std::string CTradeDlg::PriceText() const { return price_.GetText(); }
std::string CTradeDlg::LotsText() const { return lots_.GetText(); }

bool CTradeDlg::FollowMarket() const {
    return IsDlgButtonChecked(kFollowSwitch) == ui::BST_CHECKED;
}

void CTradeDlg::SetFollowMarket(bool on) {
    CheckDlgButton(kFollowSwitch, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    SetDlgItemText(kFollowSwitch, on ? "跟盘价" : "指定价");
    // Switching to following writes the market price at once. Switching it off leaves the price in
    // the edit as the fixed one.
    if (on) ApplyDefaultPrice();
}

void CTradeDlg::SetDirection(bool buy) {
    CheckRadioButton(kBuyRadio, kSellRadio, buy ? kBuyRadio : kSellRadio);
    ui::DlgItemRef<ui::ComboBox>(this, kDirectionCombo)->SetCurSel(buy ? 0 : 1);
}

void CTradeDlg::SetOpen(bool open) {
    CheckRadioButton(kOpenRadio, kCloseRadio, open ? kOpenRadio : kCloseRadio);
    ui::DlgItemRef<ui::ComboBox>(this, kOffsetCombo)->SetCurSel(open ? 0 : 1);
}

void CTradeDlg::SetMode(DeferMode mode) {
    // Relies on the three radio ids being consecutive and in the order of DeferMode. OnCommand
    // makes the reverse conversion.
    CheckRadioButton(kModeDefer, kModeMiddle, kModeDefer + int(mode));
    // The other two modes take neither a typed price nor an open or close choice, so those
    // controls are disabled.
    const bool plain = mode == DeferMode::kDefer;
    for (int id : {kOffsetCheck, kOpenRadio, kCloseRadio, kFollowSwitch})
        GetDlgItem(id)->EnableWindow(plain);
    price_.Enable(plain);
    CalcMaxLots();
    UpdateSubmitCaption();
    // The offered instructions depend on the mode. The list is rebuilt first, and
    // OnInstructionChange then works with the instruction that is selected afterwards.
    FillInstructions();
    OnInstructionChange();
}

// A buy starts from the best ask and a sell from the best bid, falling back to the last price, the
// last settlement and the last close while the value is 0. For a buy with ask1 = 0, last = 45012
// and a scale of 100, the result is 450.12. It is 0.0 when there is no quotation or all of them
// are 0.
double CTradeDlg::DefaultPrice() const {
    const auto q = SessionManager().Data().FindQuotation(SelectedInstrument());
    if (!q) return 0.0;
    int32_t p = Buy() ? q->ask1 : q->bid1;
    for (int32_t next : {q->last, q->lastSettle, q->lastClose})
        if (p == 0) p = next;
    return p / AppSettings().PriceScale();
}

void CTradeDlg::ApplyDefaultPrice() {
    if (!price_.m_hWnd) return;
    const double p = DefaultPrice();
    // An equal price is not written again, so a quotation that changes nothing leaves the edit
    // alone.
    if (shell::CompareValues(price_.GetValue(), p) != 0) price_.SetValue(p);
}

void CTradeDlg::ShowBook() {
    const std::string code = SelectedInstrument();
    // An instrument without a quotation shows zeros instead of keeping the book of the one before.
    const QuotationInfo q = SessionManager().Data().FindQuotation(code).value_or(QuotationInfo{});
    const int32_t asks[5] = {q.ask1, q.ask2, q.ask3, q.ask4, q.ask5};
    const int32_t bids[5] = {q.bid1, q.bid2, q.bid3, q.bid4, q.bid5};
    const int32_t askLots[5] = {q.askLot1, q.askLot2, q.askLot3, q.askLot4, q.askLot5};
    const int32_t bidLots[5] = {q.bidLot1, q.bidLot2, q.bidLot3, q.bidLot4, q.bidLot5};
    const double scale = AppSettings().PriceScale();
    for (int i = 0; i < 5; ++i) {
        bookButtons_[i].SetWindowText(price_.FormatValue(asks[i] / scale));
        bookButtons_[5 + i].SetWindowText(price_.FormatValue(bids[i] / scale));
        SetDlgItemText(kAskLotIds[i], std::to_string(askLots[i]));
        SetDlgItemText(kBidLotIds[i], std::to_string(bidLots[i]));
    }
    // Owner-drawn: a new caption needs a repaint.
    for (shell::CGuiColorButton& b : bookButtons_) b.Invalidate();
}

namespace {
// The account keeps storage by variety: a spot instrument's storage is that of its variety
// (the instrument code itself where the instrument names none).
int SpotStorageCanUse(const std::string& code) {
    CTraderCpMgr& mgr = SessionManager();
    const auto prod = mgr.Refs().FindProd(code);
    const std::string key =
        prod && !prod->variety_id.empty() ? GetVarietyName(mgr.Refs(), prod->variety_id) : code;
    return mgr.CustData().GetStorageCanUse(key);
}
}  // namespace

// A spot instrument shows its usable storage divided by 1000, so 12500 reads "12.500 千克". Any
// other one shows the lots that can be closed on the long and on the short side.
void CTradeDlg::ShowHoldings() {
    const std::string code = SelectedInstrument();
    const auto prod = SessionManager().Refs().FindProd(code);
    CCustDataStore& store = SessionManager().CustData();
    if (prod && prod->market_id == kMarketSpot) {
        SetDlgItemText(kHoldingsLabel, "库存");
        SetDlgItemText(kHoldingsValue, Fmt("%.3f", SpotStorageCanUse(code) / 1000.0) + " 千克");
    } else {
        SetDlgItemText(kHoldingsLabel, "仓位");
        SetDlgItemText(kHoldingsValue, "多:" + std::to_string(store.GetDeferCanUse(code, true)) +
                                           "  空:" + std::to_string(store.GetDeferCanUse(code, false)));
    }
    // One pixel wider or narrower on each update, so that the label repaints.
    if (ui::Window* w = GetDlgItem(kHoldingsValue)) {
        ui::Rect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        holdingsWide_ = !holdingsWide_;
        w->MoveWindow(r.left, r.top, r.Width() + (holdingsWide_ ? 1 : -1), r.Height());
    }
}

void CTradeDlg::UpdateSubmitCaption() {
    const std::string code = ExchCode();
    if (code.empty()) return;
    SetDlgItemText(kSubmitButton,
                   SubmitCaption(code, GetExchCodeName(SessionManager().Refs(), code)));
}

void CTradeDlg::FillInstructions() {
    const auto prod = SessionManager().Refs().FindProd(SelectedInstrument());
    if (!prod) return;
    // The choice is remembered before the list is emptied and restored if the new list still
    // offers it; otherwise the first entry is taken. An unknown instrument leaves the old list
    // standing.
    const std::string previous = instructions_.GetSelectedCode();
    instructions_.ResetItems();
    for (const OrderInstruction& i : OfferedInstructions(prod->market_id, Mode()))
        instructions_.InsertCodeItem(-1, i.name, i.code);
    if (previous.empty() || !instructions_.SelectByCode(previous)) instructions_.SetCurSel(0);
}

void CTradeDlg::OnInstructionChange() {
    const bool market = IsMarketOrderInstr(Instruction());
    const bool plainDefer = Mode() == DeferMode::kDefer;
    // A market order has no price of its own, so both the edit and the follow switch are locked.
    // They are free only for other instructions in plain deferred mode.
    GetDlgItem(kFollowSwitch)->EnableWindow(!market && plainDefer);
    price_.Enable(!market && plainDefer);
    CalcMaxLots();
}

// Brings the whole panel in line with the selected instrument. The order matters: the default
// price is set before CalcMaxLots reads it, and the instructions are filled before
// OnInstructionChange decides which controls stay enabled.
void CTradeDlg::OnInstrumentChange() {
    const std::string code = SelectedInstrument();
    if (code.empty()) return;
    const auto prod = SessionManager().Refs().FindProd(code);
    // An unknown instrument gets index 3, which matches none of the cases below: the mode and open
    // or close controls are disabled and nothing else is special.
    const int market = prod ? GetMarketIdIndex(prod->market_id) : 3;
    const bool defer = market == 2;
    for (int id : {kModeDefer, kModeDelivery, kModeMiddle, kOffsetCheck, kOpenRadio, kCloseRadio})
        GetDlgItem(id)->EnableWindow(defer);
    if (market == 1) SetOpen(true);
    if (defer) CheckRadioButton(kModeDefer, kModeMiddle, kModeDefer);
    GetDlgItem(kFollowSwitch)->EnableWindow(true);
    price_.Enable(true);
    const QuotationInfo q = SessionManager().Data().QuotationOrEmpty(code);
    const double scale = AppSettings().PriceScale();
    SetDlgItemText(kUpperLimit, Fmt("%.2f", q.highLimit / scale));
    SetDlgItemText(kLowerLimit, Fmt("%.2f", q.lowLimit / scale));
    // Set before the default price, so that the price is written to an edit already prepared for
    // this instrument.
    SetPriceEditFormat(price_, code, &q);
    ApplyDefaultPrice();
    CalcMaxLots();
    ShowBook();
    ShowHoldings();
    // Each change of instrument goes back to one lot. Callers that want another number, such as
    // OnClosePosition, must set it after this method.
    lots_.SetText("1", true);
    if (AppSettings().Options().ChiCang) {
        const int single = AppSettings().Options().UIStyle == 0 ? 2 : 1;
        if (const ui::HWND tabs = SessionManager().Windows().FindWnd(single)) {
            const std::string page = market == 0 ? "库存" : "持仓";
            // The message carries the address of a local string. That works only because
            // SendMessage returns after the receiver has handled it; a posted message would find
            // the string gone.
            ui::SendMessage(tabs, shell::kMsgSelectTab, ui::PackPtr<ui::WPARAM>(&page), 0);
        }
    }
    UpdateSubmitCaption();
    FillInstructions();
    OnInstructionChange();
}

void CTradeDlg::SelectInstrument(const std::string& code) {
    const int n = instruments_.GetCount();
    for (int i = 0; i < n; ++i) {
        const std::string item = instruments_.GetLBText(i);
        // Compares without regard to case, lengths first so that std::equal stays within both
        // strings. If no item matches, the selection stays as it is.
        if (item.size() == code.size() &&
            std::equal(item.begin(), item.end(), code.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            instruments_.SetCurSel(i);
            OnInstrumentChange();
            return;
        }
    }
}

void CTradeDlg::OnQuotation(const std::string& instrument) {
    // Quotations arrive for other instruments too, and those are dropped here.
    if (instrument != SelectedInstrument()) return;
    // A fixed price is left alone while the book below still moves with the market.
    if (FollowMarket() || IsMarketOrderInstr(Instruction())) ApplyDefaultPrice();
    ShowBook();
}

// Prepares the closing of a position: a long one of 5 lots sets sell, close and 5 lots. Side and
// offset are set before OnInstrumentChange, because the default price depends on the side, and the
// lots after it, because it resets them to 1.
void CTradeDlg::OnClosePosition(const std::string& code, bool isLong) {
    const int lots = SessionManager().CustData().GetDeferCanUse(code, isLong);
    const int index = instruments_.FindStringExact(-1, code.c_str());
    if (index >= 0) {
        instruments_.SetCurSel(index);
        SetOpen(false);
        SetDirection(!isLong);
        OnInstrumentChange();
        lots_.SetText(std::to_string(lots), true);
        CheckRadioButton(kModeDefer, kModeMiddle, kModeDefer);
    }
    UpdateSubmitCaption();
}

void CTradeDlg::OnSellStorage(const std::string& code) {
    const int storage = SessionManager().CustData().GetStorageCanUse(code);
    const int index = instruments_.FindStringExact(-1, code.c_str());
    if (index >= 0) {
        instruments_.SetCurSel(index);
        SetDirection(false);
        OnInstrumentChange();
        // Storage is converted to lots by the instrument's unit: 3000 in storage with a unit of
        // 1000 gives 3. Without a usable unit the single lot set by OnInstrumentChange remains.
        const auto prod = SessionManager().Refs().FindProd(code);
        // A unit below one sells nothing rather than dividing by it.
        if (prod && prod->measure_unit >= 1)
            lots_.SetText(std::to_string(std::lround(storage / prod->measure_unit)), true);
    }
    UpdateSubmitCaption();
}

// Collects funds, holdings, storage, margin and fee for the present input and lets the free
// function of the same name work out the limit. It only reads the session and updates the label,
// so handlers call it after nearly any change.
void CTradeDlg::CalcMaxLots() {
    const std::string code = SelectedInstrument();
    const auto prod = SessionManager().Refs().FindProd(code);
    if (!prod) {
        SetDlgItemText(kMaxLots, "0");
        return;
    }
    double price = price_.GetValue();
    // For a market order the edit is refreshed for display, but the estimates below are asked with
    // a price of 0.0.
    if (IsMarketOrderInstr(Instruction())) {
        ApplyDefaultPrice();
        price = 0.0;
    }
    CTraderCpMgr& mgr = SessionManager();
    CCustDataStore& store = mgr.CustData();
    MaxLotsInput in;
    in.instrument = code;
    in.marketId = prod->market_id;
    in.exchCode = ExchCode();
    in.funds = store.GetUsableFunds();
    in.measureUnit = prod->measure_unit;
    in.canUseLong = store.GetDeferCanUse(code, true);
    in.canUseShort = store.GetDeferCanUse(code, false);
    in.storageOfInstrument = SpotStorageCanUse(code);
    const std::string variety = GetVarietyName(mgr.Refs(), prod->variety_id);
    in.hasVariety = !prod->variety_id.empty();
    // Without a variety there is no storage to look up, and hasVariety tells the calculation that
    // this 0 is not a real balance.
    in.storageOfVariety = in.hasVariety ? store.GetStorageCanUse(variety) : 0;
    FrozenInfo frozen;
    store.GetFrozen(prod->prod_group_id, frozen);
    in.relief = OppositeMarginRelief(Open(), Buy(), frozen);
    // The price edit is disabled in delivery mode, so its content says nothing about this order
    // and the estimate's own price replaces it.
    if (in.exchCode == kDeliveryBuy) price = mgr.Estimates().DeferDeliveryTestPrice(code);
    if (in.exchCode == kMiddleBuy || in.exchCode == kMiddleSell) {
        const QuotationInfo q = mgr.Data().QuotationOrEmpty(code);
        // Uses the average price rounded to two decimals. An average of 0 means there is none yet,
        // and the delivery price stands in for it.
        price = q.average ? RoundDecimal(q.average / AppSettings().PriceScale(), 2)
                          : mgr.Estimates().DeferDeliveryTestPrice(code);
    }
    in.margin = mgr.Estimates().EstimateMargin(*prod, in.exchCode, price, 1, "");
    in.fee = mgr.Estimates().EstimateFee(*prod, in.exchCode, price, 1);
    // The namespace is needed: inside the class the plain name would find this method and not the
    // free function.
    const int lots = orders::CalcMaxLots(in);
    // A negative result means no limit can be stated, so the label is left blank.
    SetDlgItemText(kMaxLots, lots < 0 ? "" : std::to_string(lots));
}

// Returns an empty text when the input is acceptable. Sending an order and opening a pre-order
// share this check, so both refuse the same input.
std::string CTradeDlg::InputError() const {
    return CheckOrderInput(!SelectedInstrument().empty(), LotsText(), PriceText(),
                           OrderNeedsPrice(ExchCode(), Instruction()));
}

// Checks the input, warns when the lots exceed what is available, asks for confirmation and then
// sends. It returns true only if the send reported 0; a refusal at any step gives false and sends
// nothing.
bool CTradeDlg::SubmitOrder() {
    const std::string error = InputError();
    if (!error.empty()) {
        TopBox(m_hWnd, error);
        return false;
    }
    // The input is read once. Quotations can change the price edit while a question is open, so
    // the checks, the confirmation and the send all use this copy.
    const ConfirmOrderLine line{SelectedInstrument(), ExchCode(), PriceText(), LotsText(),
                                Instruction()};
    const int lots = std::atoi(line.lots.c_str());
    if (AppSettings().Options().AskOFCfm) {
        // Stays at -1 for order kinds without such a limit and where no position or storage record
        // is found; the question is then skipped. With 3 available, an order of 5 lots asks.
        int available = -1;
        if (line.exchCode == kCloseLong || line.exchCode == kCloseShort) {
            DeferPosiInfo p;
            if (SessionManager().CustData().GetDeferPosi(p, line.instrument))
                available = line.exchCode == kCloseLong ? p.longSide.can_use : p.shortSide.can_use;
        } else if (line.exchCode == kSpotSell) {
            available = SessionManager().Data().Read([&](const CSessionData& d) {
                auto it = d.spotStorage.find(line.instrument);
                return it == d.spotStorage.end() ? -1 : it->second.can_use_amt;
            });
        }
        if (available > 0 && lots > available &&
            !Confirm(ConfirmKind::kOverflow, "库存/持仓报单溢出提示", {line}, {}, this))
            return false;
    }
    if (!Confirm(ConfirmKind::kOrder, GetExchCodeName(SessionManager().Refs(), line.exchCode),
                 {line}, {}, this))
        return false;
    const int result = sendOrder(line);
    // This result brings up the question about the unconfirmed statement. Agreeing only opens the
    // statement: the order is not sent again, and the method still returns false.
    if (result == 4034 &&
        ui::MessageBox(m_hWnd, "未确认日结单，请确认日结单后再下单。是否现在确认日结单？", "下单",
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
        if (const ui::HWND main = SessionManager().Windows().MainWnd())
            ui::PostMessage(main, shell::kMsgViewStatement, 0, 0);
    }
    return result == 0;
}

void CTradeDlg::OpenPreOrder() {
    const std::string error = InputError();
    if (!error.empty()) {
        TopBox(m_hWnd, error);
        return;
    }
    // The dialog gets the values as they are now, so later quotations in the panel do not alter
    // the pre-order.
    CSetPreOrderDlg dlg(SelectedInstrument(), ExchCode(), PriceText(), std::atoi(LotsText().c_str()));
    dlg.DoModal();
}

void CTradeDlg::ShowRiskDegree(const std::string& degree, const std::string& grade) {
    // The degree arrives as a fraction in text form: "0.853" becomes 85.3 and is shown as 85%.
    const float value = float(std::atof(degree.c_str()) * 100.0);
    riskCaption_ = Fmt("风险度\n%.0f%%", value);
    riskColours_ = RiskGradeColours(grade);
    riskButton_.SetNormalColors(riskColours_.back, riskColours_.text);
    riskButton_.SetWindowText(riskCaption_);
    riskButton_.Invalidate();
    riskButton_.UpdateWindow();
    // The posted number is rounded by the same format as the caption, so a warning always matches
    // what the button shows. Posting lets this method finish before a warning box opens.
    PostMessage(RiskTipMessage(), ui::WPARAM(std::atoi(Fmt("%.0f", value).c_str())), 0);
}

void CTradeDlg::StartRiskQuery() {
    // The exchange tests and claims the flag in one step, so a second request during a running
    // query is dropped.
    if (riskRunning_.exchange(true)) return;
    // An earlier query has finished its work by now, but its thread is still joinable, and
    // assigning over a joinable thread would end the program.
    if (riskThread_.joinable()) riskThread_.join();
    const ui::HWND self = m_hWnd;
    // The query runs off the window thread; its result is posted back and shown there.
    riskThread_ = std::thread([self, this] {
        auto result = std::make_unique<RiskResult>();
        Rsp3099RiskDegree response;
        CTranMessage& messages = SessionManager().Calls().Messages();
        // The lambda uses this through riskRunning_, so the panel must outlive the thread.
        // WM_CLOSE waits for the flag, and WM_DESTROY and the destructor join.
        if (messages.Handle3099(response, false) == 0) {
            result->ok = true;
            result->degree = SelectedRiskDegree(response.risk_degree1, response.risk_degree2);
            result->grade = response.risk_grade;
            RspAlmResult notices;
            // The notices are asked for only once the degree has arrived. If this second request
            // fails, the degree is still shown, just without a notice.
            if (messages.Handle3064(notices, false) == 0)
                result->hasNotice = NoticeFromRow(notices.alm_result, result->notice);
        }
        // After a successful post the window owns the result and frees it. If the window is gone
        // the post fails and the unique_ptr frees it here.
        if (ui::PostMessage(self, kMsgRiskResult, 0, ui::PackPtr(result.get()))) result.release();
        // Cleared last, because WM_CLOSE takes a cleared flag as the sign that nothing more will
        // be posted.
        riskRunning_.store(false);
    });
}

void CTradeDlg::TakeBookPrice(int id) {
    ui::Window* button = GetDlgItem(id);
    if (!button) return;
    // The price is taken from the button's caption, so the user gets just what was shown when
    // clicking.
    price_.SetText(button->GetWindowText(), true);
    // Following is switched off, or the next quotation would overwrite the price just picked.
    if (FollowMarket()) SetFollowMarket(false);
    if (AppSettings().Options().ChangeBS) {
        bool ask = false;
        // With the option on, a click on an ask price sets buy and one on a bid price sets sell.
        for (int a : kAskPriceIds) ask = ask || a == id;
        SetDirection(ask);
    }
    UpdateSubmitCaption();
    CalcMaxLots();
}

void CTradeDlg::ShowModeRow(bool shown) {
    // The controls are shifted relative to where they stand, so a repeated call without this check
    // would move them another 24 pixels.
    if (modeRowShown_ == shown) return;
    modeRowShown_ = shown;
    for (int id : {int(kModeLabel), int(kModeDefer), int(kModeDelivery), int(kModeMiddle)})
        if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE);
    const int dy = shown ? kModeRowShift : -kModeRowShift;
    for (int id : kBelowModeRow) {
        ui::Window* w = GetDlgItem(id);
        if (!w) continue;
        ui::Rect r;
        w->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates while MoveWindow expects those of the parent,
        // hence the conversion.
        ScreenToClient(&r);
        w->MoveWindow(r.left, r.top + dy, r.Width(), r.Height());
    }
}

void CTradeDlg::SwitchPosition() {
    if (shell::CMainDlg* main = shell::CMainDlg::Active()) main->SwapOrderPane();
    const bool on = !AppSettings().Options().OrderPosition;
    // The new side is written to the user's ini for the next start and also put into the options
    // in memory, so that the next switch begins from the right value.
    base::ProfileFile(AppSettings().GetUserIniPath())
        .WriteString("Display", "OrderPosition", on ? "1" : "0");
    UserOptions o = AppSettings().Options();
    o.OrderPosition = on;
    AppSettings().SetUserOptions(o);
}

namespace {
// The main window's upper panel, whose splitter holds the order panel in one pane.
shell::CUpPanel* UpperPanel() {
    shell::CMainDlg* main = shell::CMainDlg::Active();
    return main ? &main->TradeForm().MainPanel().Up() : nullptr;
}
}  // namespace

void CTradeDlg::FloatPanel() {
    if (floating_) return;
    if (shell::CUpPanel* up = UpperPanel()) up->ShowOrderSide(false);
    // Remembered before the parent is removed, because DockPanel has to put the panel back into
    // the same window.
    savedParent_ = ui::GetParent(m_hWnd);
    ui::SetParent(m_hWnd, 0);
    // SetParent does not change these styles itself. They are switched by hand, here after the
    // panel has left its parent and in DockPanel before it returns.
    ModifyStyle(ui::WS_CHILD, ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU);
    SetWindowText("下单");
    ui::Rect r;
    GetWindowRect(&r);
    // The height grows by 32 to make room for the caption, and DockPanel takes the same 32 away
    // again; the two must stay equal or the panel changes size with each round.
    ui::SetWindowPos(m_hWnd, ui::HWND_TOPMOST, 0, 0, r.Width(), r.Height() + 32,
                     ui::SWP_NOMOVE | ui::SWP_SHOWWINDOW);
    CenterWindow();
    if (shell::CMainDlg* main = shell::CMainDlg::Active())
        main->NotifyHost(shell::HostCode::kPanelFloated);
    floating_ = true;
}

void CTradeDlg::DockPanel() {
    if (!floating_) return;
    ModifyStyle(ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::WS_CHILD);
    ui::Rect r;
    GetWindowRect(&r);
    ui::SetParent(m_hWnd, savedParent_);
    ui::SetWindowPos(m_hWnd, ui::HWND_BOTTOM, 0, 0, r.Width(), r.Height() - 32,
                     ui::SWP_SHOWWINDOW);
    if (shell::CUpPanel* up = UpperPanel()) up->ShowOrderSide(true);
    if (shell::CMainDlg* main = shell::CMainDlg::Active())
        main->NotifyHost(shell::HostCode::kReady);
    floating_ = false;
}

bool CTradeDlg::PreTranslateMessage(ui::MSG* msg) {
    if (msg->message == ui::WM_KEYDOWN && msg->wParam == ui::VK_RETURN) {
        const ui::HWND focus = ui::GetFocus();
        const int id = focus ? ui::GetDlgCtrlID(focus) : 0;
        const bool inside = focus && (focus == m_hWnd || ui::IsChild(m_hWnd, focus));
        // Enter moves to the next control as Tab would. On the submit and pre-order buttons it
        // keeps its normal meaning.
        if (inside && id != kSubmitButton && id != kPreOrderButton) {
            NextDlgCtrl();
            return true;
        }
    }
    return CBaseDialog::PreTranslateMessage(msg);
}

bool CTradeDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    const int code = ui::HIWORD(wParam);
    if (id == kInstrumentCombo && code == ui::CBN_SELCHANGE) {
        OnInstrumentChange();
        return true;
    }
    if ((id == kDirectionCombo || id == kOffsetCombo) && code == ui::CBN_SELCHANGE) {
        CalcMaxLots();
        return true;
    }
    if (id == kInstructionCombo && code == ui::CBN_SELCHANGE) {
        OnInstructionChange();
        return true;
    }
    for (int i = 0; i < 5; ++i)
        if (id == kAskPriceIds[i] || id == kBidPriceIds[i]) {
            TakeBookPrice(id);
            return true;
        }
    switch (id) {
        case kModeDefer:
        case kModeDelivery:
        case kModeMiddle:
            // Turns the radio id back into a mode, so the ids must follow the order of DeferMode.
            SetMode(DeferMode(id - kModeDefer));
            return true;
        case kBuyRadio:
        case kSellRadio:
            SetDirection(id == kBuyRadio);
            CalcMaxLots();
            ApplyDefaultPrice();
            UpdateSubmitCaption();
            return true;
        case kOpenRadio:
        case kCloseRadio:
            SetOpen(id == kOpenRadio);
            CalcMaxLots();
            UpdateSubmitCaption();
            return true;
        case kFollowSwitch:
            // The check box has already toggled itself when the command arrives. Passing its state
            // back in brings the caption and the price in line with it.
            SetFollowMarket(FollowMarket());
            return true;
        case kOffsetCheck:
            SetDlgItemText(kOffsetCheck, "开平");
            return true;
        case kSubmitButton:
            SubmitOrder();
            return true;
        case kPreOrderButton:
            OpenPreOrder();
            return true;
        case kRiskButton:
            StartRiskQuery();
            return true;
        case kSortButton:
        case kCmdChooseInstruments:
            shell::CListBaseDlg::openOptions(this, "表格设置-下单");
            return true;
        case kCmdSwitchPosition:
            if (ui::MessageBox(m_hWnd, "确认移动报单界面？", "提示",
                               ui::MB_YESNO | ui::MB_ICONINFORMATION) == ui::IDYES)
                SwitchPosition();
            return true;
        case kCmdFloatDock:
            if (floating_)
                DockPanel();
            else
                FloatPanel();
            return true;
        default:
            return CBaseDialog::OnCommand(wParam, lParam);
    }
}

ui::LRESULT CTradeDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Handled ahead of the switch because a registered message gets its number at run time and
    // cannot be a case label.
    if (message == RiskTipMessage()) {
        RiskDegreeTip tip;
        // The message box handles messages while it is open, so another tip can arrive meanwhile.
        // The flag drops it, and boxes do not pile up.
        if (!warningOpen_ && CurrentSession().riskDegrees().FindTip(int(wParam), tip)) {
            warningOpen_ = true;
            ui::MessageBox(m_hWnd, tip.tipText, tip.caption,
                           ui::MB_OK | ui::MB_ICONWARNING | ui::MB_TOPMOST);
            warningOpen_ = false;
        }
        return 0;
    }
    switch (message) {
        case ui::WM_TIMER:
            if (wParam == kRiskTimer) {
                // The timer serves as a single delay: the first query runs once, three seconds
                // after the panel was created.
                KillTimer(kRiskTimer);
                StartRiskQuery();
            } else if (wParam == kPriceTimer) {
                // Polls until a price is known. If the edit already holds one the timer just
                // stops; otherwise the first usable quotation fills in the limits, the format and
                // the price, which OnInstrumentChange could not do without it.
                if (price_.GetValue() != 0.0) {
                    KillTimer(kPriceTimer);
                } else if (DefaultPrice() != 0.0) {
                    const std::string code = SelectedInstrument();
                    const QuotationInfo q = SessionManager().Data().QuotationOrEmpty(code);
                    SetDlgItemText(kUpperLimit, Fmt("%.2f", q.highLimit / AppSettings().PriceScale()));
                    SetDlgItemText(kLowerLimit, Fmt("%.2f", q.lowLimit / AppSettings().PriceScale()));
                    SetPriceEditFormat(price_, code, &q);
                    ApplyDefaultPrice();
                    KillTimer(kPriceTimer);
                }
            }
            return 0;
        case kMsgRiskResult: {
            // Takes over what the query thread released, so the result is freed on both ways out
            // of this case.
            std::unique_ptr<RiskResult> result(ui::UnpackPtr<RiskResult>(lParam));
            if (!result->ok) {
                TopBox(m_hWnd, "获取风险度失败！");
                return 0;
            }
            ShowRiskDegree(result->degree, result->grade);
            if (result->hasNotice)
                SessionManager().Windows().PostToWndList(
                    wndkind::kRiskNotify, kMsgRiskNotify, ui::PackPtr<ui::WPARAM>(&result->notice), 0,
                    false);
            return 0;
        }
        case ui::WM_CLOSE:
            // Closing the floating window docks the panel and does not destroy it.
            if (floating_) {
                DockPanel();
                return 0;
            }
            // A running risk query posts to this window: let it end, handling events meanwhile.
            while (riskRunning_.load()) {
                ui::MSG msg;
                while (ui::PeekMessage(&msg, 0, 0, 0, ui::PM_REMOVE)) ui::DispatchMessage(&msg);
                // The short pause keeps the wait from using a full processor core.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Register(false);
            break;
        case ui::WM_DESTROY:
            // Needed for a window destroyed without a WM_CLOSE; after one, this call finds nothing
            // left to do.
            Register(false);
            if (riskThread_.joinable()) riskThread_.join();
            break;
        case ui::WM_RBUTTONDOWN: {
            ui::HMENU menu = ui::CreatePopupMenu();
            ui::AppendMenu(menu, ui::MF_STRING, kCmdSwitchPosition, "切换报单界面位置");
            ui::AppendMenu(menu, ui::MF_STRING, kCmdChooseInstruments, "设置显示品种");
            ui::AppendMenu(menu, ui::MF_STRING, kCmdFloatDock, floating_ ? "嵌入下单面板" : "漂浮下单面板");
            ui::Point at;
            ui::GetCursorPos(&at);
            const ui::UINT chosen = shell::CListBaseDlg::trackMenu(menu, at, m_hWnd);
            ui::DestroyMenu(menu);
            // A menu closed without a choice gives 0. A choice takes the same path through
            // OnCommand as a button.
            if (chosen) SendMessage(ui::WM_COMMAND, chosen, 0);
            return 0;
        }
        case ui::WM_NCLBUTTONDBLCLK:
            // Posted with wParam 0, which docks a floating panel after the double click has been
            // handled.
            PostMessage(kMsgFloatPanel, 0, 0);
            break;
        case ui::WM_CUT:
            // An ordinary WM_CUT carries 0 here, so the 1 sets this apart from a clipboard
            // command: the price becomes a fixed one and the largest lots are worked out again.
            if (wParam == 1) {
                SetFollowMarket(false);
                CalcMaxLots();
            }
            return 0;
        case kMsgQuotation:
            // Unlike the risk result, the quotation is only read here and not freed.
            OnQuotation(ui::UnpackPtr<QuotationInfo>(wParam)->instID);
            return 0;
        case kMsgDeliveryQuotation:
        case shell::kMsgUnconfirmedStatements:
            return 0;
        case kMsgDeferPosiPanel:
            // A lParam other than 0 marks a long position, which is then closed by a sell.
            OnClosePosition(*ui::UnpackPtr<std::string>(wParam), lParam != 0);
            return 0;
        case kMsgStoragePanel:
            OnSellStorage(*ui::UnpackPtr<std::string>(wParam));
            return 0;
        case kMsgRiskDegree: {
            const RiskDegreeInfo* info = ui::UnpackPtr<RiskDegreeInfo>(wParam);
            ShowRiskDegree(SelectedRiskDegree(info->risk_degree1, info->risk_degree2),
                           info->risk_grade);
            return 0;
        }
        case 1088:
            return 1;
        case kMsgColumnsOfPanel:
            FillInstruments();
            return 0;
        case shell::kMsgOrderPanelInstrument:
            SelectInstrument(*ui::UnpackPtr<std::string>(wParam));
            return 0;
        case kMsgFloatPanel:
            if (wParam && !floating_) FloatPanel();
            if (!wParam && floating_) DockPanel();
            return 0;
        case kMsgShowDeferModeChanged:
            ShowModeRow(AppSettings().Options().ShowDeferMode);
            return 0;
        case kMsgHoldingsChanged:
            ShowHoldings();
            CalcMaxLots();
            return 0;
        default:
            break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace trading::orders
