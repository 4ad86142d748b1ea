/*
 * Runs the bank transfer window: it takes an amount and a password, sends the transfer in one of
 * two ways, and lists the day's money movements. The session setting bankTransferMenu picks the
 * way: 1 means transaction 3021, with signing data fetched by 3024 when the window opens, and
 * other values mean 3010. A 3021 reply may mark a web deposit, whose address comes from 3301 and
 * is opened in the browser. That address stays in the window, so a click on a pending list row can
 * open it again. The funds page, the customer page and the branch name lookup at the end work from
 * the session's customer data and ServerData.ini.
 */
#include "trading/reports/bank_transfer.h"

#include <cctype>
#include <cstdlib>

#include "base/process.h"
#include "base/profile.h"
#include "trading/crypto.h"
#include "trading/login_transactions.h"
#include "trading/session_context.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/startup_tables.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/system.h"

namespace trading::reports {

namespace {

// The opener is a function static, built at first use, and is shared by SetBrowserOpener and the
// two places that open a web address. While it is empty they fall back to base::OpenWithDesktop.
BrowserOpener& Opener() {
    static BrowserOpener opener;
    return opener;
}

// The ini is opened anew on every call, from section "Info", with `def` handed over as the
// fallback text.
std::string ConfigText(const char* key, const char* def) {
    return base::ProfileFile(shell::AppSettings().GetConfigIni()).GetString("Info", key, def);
}
// The web-deposit bank of the deployment: its full name (as the transfer list shows it) and its
// short name.
std::string WebBankName() { return ConfigText("WebDepositBank", "网银支付银行"); }
// The short name appears only in the notice text. The full name is compared with the list's bank
// column, so the two settings are not interchangeable.
std::string WebBankShortName() { return ConfigText("WebDepositBankShort", "网银"); }

// The box has no owner window, so the topmost flag is what keeps it in front of the client's
// windows.
void TopmostBox(const std::string& text) {
    ui::MessageBox(0, text, "", ui::MB_OK | ui::MB_TOPMOST);
}

}  // namespace

// One record serves the whole process. LoadBankSignInfo fills it and DoTransfer reads it, so a
// window opened later finds the bank number already there and sends no second 3024.
BankSigning& ProcessBankSigning() {
    static BankSigning signing;
    return signing;
}

// Two upper-case digits per byte, high half first: 0x3A gives "3A", from 0x3A >> 4 = 3 and 0x3A &
// 15 = 10. The loop variable must be unsigned, because a negative char would index before the
// start of the digit table.
std::string HexEncode(const std::string& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

// `hex` is written only on success. TransferBy3021 passes in the variable that already holds the
// typed password, so the return value must be checked before that variable is used.
bool EncryptCardPassword(const std::string& password, const std::string& certPath,
                         std::string* hex) {
    std::string cipher;
    // The blocks take the key's size, so a larger key cannot overrun them.
    if (RsaEncryptWithCert(&cipher, password, certPath) != 0 || cipher.empty()) return false;
    *hex = HexEncode(cipher);
    return true;
}

bool IsWebAddress(const std::string& address) {
    size_t rest;
    if (address.compare(0, 7, "http://") == 0)
        rest = 7;
    else if (address.compare(0, 8, "https://") == 0)
        rest = 8;
    else
        return false;
    if (address.size() <= rest || address[rest] == '/' || address[rest] == ':') return false;
    // Blanks, control characters, quotes and backslashes are refused anywhere in the address.
    // Reading the bytes as unsigned keeps those from 0x80 up out of the `<= 0x20` test, where a
    // signed char would be negative.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\') return false;
    return true;
}

void SetBrowserOpener(BrowserOpener opener) { Opener() = std::move(opener); }

std::string TransferQuestion(const std::string& amount, const std::string& words) {
    return "    转账金额为：" + amount + ", 即 " + words + ", 确实要转账吗?";
}

// ---- the window -----------------------------------------------------------------------------

CTradeForm_R1Dlg::CTradeForm_R1Dlg(ui::Window* parent, CTraderCpMgr& session) : session_(session) {
    m_pParentWnd = parent;
    // The labels sit inside group boxes: one colour under both.
    SetBackgroundColor(ui::GetSysColor(ui::COLOR_BTNFACE));
    // Prepares the template for a modal run. CreateModeless builds from the same Template(), so
    // both forms have the same controls.
    InitModalIndirect(Template(), parent);
}

bool CTradeForm_R1Dlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

// The two transfer buttons start without captions; OnInitDialog sets them. Control ids used here
// are the ones OnInitDialog subclasses and OnCommand dispatches on, so they must change together.
ui::DialogTemplate CTradeForm_R1Dlg::Template() const {
    ui::DialogTemplate t =
        shell::ShellTemplate(109, "银行转账", ui::kDialogStyle | ui::DS_CENTER, 480, 262);
    t.items = {
        ui::GroupBox("保证金转账输入", 1061, 6, 4, 468, 80),
        ui::RText("*金额：", 1054, 14, 20, 48, 10),
        ui::EditText(kAmountEdit, 64, 18, 110, 13, ui::ES_RIGHT | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::RText("金额大写：", 1055, 14, 40, 48, 10),
        ui::LText("", kAmountWords, 64, 40, 220, 10),
        ui::RText("*资金密码：", 1056, 14, 60, 48, 10),
        ui::EditText(kFundPassword, 64, 58, 110, 13,
                     ui::ES_PASSWORD | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::PushButton("...", kKeyboardButton, 178, 58, 18, 13),
        ui::PushButton("", kTransferInButton, 300, 16, 74, 16),
        ui::PushButton("", kTransferOutButton, 388, 16, 74, 16),
        ui::PushButton("资金信息", kFundInfoButton, 300, 56, 74, 16),
        ui::PushButton("客户信息", kCustInfoButton, 388, 56, 74, 16),
        ui::GroupBox("当日出入金流水", 1003, 6, 88, 468, 170),
        ui::Control("", kTransferList, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                        ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER | ui::WS_TABSTOP,
                    12, 100, 456, 132),
        ui::PushButton("刷新流水", kRefreshList, 394, 237, 74, 16),
    };
    return t;
}

bool CTradeForm_R1Dlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kTransferList, this);
    amountEdit_.SubclassDlgItem(kAmountEdit, this);
    // Names this window as the one the amount edit notifies. WindowProc handles
    // kAmountInWordsMessage and puts the amount in words into kAmountWords, which DoTransfer later
    // quotes in its question.
    amountEdit_.SetNotifyWindow(m_hWnd);
    passwordEdit_.SubclassDlgItem(kFundPassword, this);
    passwordEdit_.SetFilter(shell::FilterMode::kLettersAndDigits, 16);
    shell::SetListCtrlStyle(list_, 24);
    // The column order is a contract: OnRefreshList fills these nine columns by index, and
    // OnListClick reads columns 2 (bank), 6 (send state) and 7 (posted). Moving a column means
    // changing both.
    static const std::pair<const char*, int> kColumns[] = {
        {"交易流水号", 70}, {"银行账号", 125}, {"银行名称", 80}, {"存取方向", 60}, {"发生金额", 80},
        {"复核状态", 80}, {"发送状态", 60}, {"是否入账", 60}, {"备注", 80}};
    int i = 0;
    for (const auto& [title, width] : kColumns) list_.InsertColumn(i++, title, ui::LVCFMT_LEFT, width);
    SetDlgItemText(kTransferInButton, "入金");
    SetDlgItemText(kTransferOutButton, "出金");
    if (standAlone_) SetWindowText("出入金");
    // Only the 3021 route looks at the signing data, so it is loaded just for that setting.
    if (shell::AppSettings().Session().bankTransferMenu == 1) LoadBankSignInfo();
    return true;
}

void CTradeForm_R1Dlg::OnCancel() {
    keyboard_.Close();
    shell::CBaseDialog::OnCancel();
}

void CTradeForm_R1Dlg::LoadBankSignInfo() {
    BankSigning& signing = ProcessBankSigning();
    // A known bank number means the data was loaded before. After a failed request it is still
    // empty, so the next window opened tries again.
    if (!signing.bankNo.empty()) return;
    CTraderCpMgr& mgr = session_;
    Req3024BankSign request;
    request.oper_flag = 1;
    request.acct_no = shell::AppSettings().AccountId();
    Rsp3024BankSign reply;
    // A failure here shows no box and leaves the card flags as they were. DoTransfer treats a flag
    // other than "1" as a fund password transfer.
    if (SendRequest(mgr, reply, request, "3024") != 0 || reply.rsp_code != kRspCodeSuccess) return;
    signing.bankNo = reply.bank_no;
    // The parameter name is the prefix followed by the bank number, so each bank has its own
    // setting for each direction.
    signing.cardPwdForIn = mgr.GetParaValue(kBankCardPwdInParam + reply.bank_no, "");
    signing.cardPwdForOut = mgr.GetParaValue(kBankCardPwdOutParam + reply.bank_no, "");
}

// Tests the copies DoTransfer has just taken from the controls, so it must run after them. The
// focus goes to the field that is empty, the amount being tested first.
bool CTradeForm_R1Dlg::CheckInput() {
    if (amount_.empty()) {
        Box(m_hWnd, "发生金额不能为空");
        GotoDlgCtrl(ui::Window::FromHandle(ui::GetDlgItem(m_hWnd, kAmountEdit)));
        return false;
    }
    if (password_.empty()) {
        Box(m_hWnd, "资金密码不能为空");
        GotoDlgCtrl(ui::Window::FromHandle(ui::GetDlgItem(m_hWnd, kFundPassword)));
        return false;
    }
    return true;
}

// `direction` is a code of the "access_way" list, passed on to the server as it is. The input
// fields are cleared only after a successful transfer, so a refusal or a No leaves them filled for
// another try.
void CTradeForm_R1Dlg::DoTransfer(const std::string& direction) {
    // The texts are copied once, before the question. The amount the user confirms is therefore
    // the very text that is converted and sent.
    amount_ = GetDlgItemText(kAmountEdit);
    words_ = GetDlgItemText(kAmountWords);
    password_ = GetDlgItemText(kFundPassword);
    keyboard_.Close();
    if (!CheckInput()) return;
    if (ui::MessageBox(m_hWnd, TransferQuestion(amount_, words_), "提示",
                       ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
        return;
    // TransferBy3021 turns this off when it has already shown the server's own message, so that
    // the user does not get a second box for the same transfer.
    bool showSuccess = true;
    bool done;
    if (shell::AppSettings().Session().bankTransferMenu == 1) {
        const BankSigning& signing = ProcessBankSigning();
        // Each direction has its own flag. With cardPwdForIn "1" and cardPwdForOut empty, a
        // deposit sends the entry encrypted as a card password, while a withdrawal sends it as a
        // fund password.
        const bool card = (direction == kTransferIn && signing.cardPwdForIn == "1") ||
                          (direction == kTransferOut && signing.cardPwdForOut == "1");
        done = TransferBy3021(direction, showSuccess, !card);
    } else {
        done = TransferBy3010(direction);
    }
    if (!done) return;
    if (showSuccess) Box(m_hWnd, "转账成功！");
    OnRefreshList();
    // Clears the members as well as the controls. CheckInput refuses an empty password, so the
    // next transfer needs it typed again.
    amount_.clear();
    password_.clear();
    words_.clear();
    SetDlgItemText(kAmountEdit, "");
    SetDlgItemText(kFundPassword, "");
    SetDlgItemText(kAmountWords, "");
}

// Returns true only when the server accepted the transfer; both kinds of failure show their box
// here, so DoTransfer just stops. Bank account and bank name come from the session's stored
// customer data, not from the window.
bool CTradeForm_R1Dlg::TransferBy3010(const std::string& direction) {
    CTraderCpMgr& mgr = session_;
    const Rsp1020CustInfo cust = mgr.CustData().GetCustInfo();
    Req3010Transfer request;
    request.oper_flag = 1;
    request.acct_no = shell::AppSettings().AccountId();
    request.access_way = direction;
    request.exch_bal = std::strtod(amount_.c_str(), nullptr);
    request.branch_id = mgr.HeaderBranchId();
    // The customer acts as the operator of the transfer, so the account number fills both fields.
    request.o_teller_id = request.acct_no;
    request.account_no = cust.c_account_no;
    request.open_bank_name = cust.c_open_bank_name;
    // This route sends a digest of the fund password instead of the typed text.
    request.fund_pwd = Md5Text(password_, true);
    Rsp3010Transfer reply;
    if (SendRequest(mgr, reply, request, "3010") != 0) {
        TopmostBox(kNoConnectionText);
        return false;
    }
    if (reply.rsp_code == kRspCodeSuccess) return true;
    Box(m_hWnd, reply.rsp_msg);
    return false;
}

// `showSuccess` is changed only when the server sent a text. `fundPassword` says which kind of
// password the window holds: true passes it to Handle3021 as typed, false replaces it with the hex
// cipher text.
bool CTradeForm_R1Dlg::TransferBy3021(const std::string& direction, bool& showSuccess,
                                      bool fundPassword) {
    std::string value = password_;
    if (!fundPassword) {
        const std::string cert =
            shell::AppSettings().GetAppDir() + "Trade\\Cert\\wqbtC00000000C01.crt";
        // Without a usable certificate the card password would leave unprotected: nothing is sent.
        if (!EncryptCardPassword(password_, cert, &value)) {
            Box(m_hWnd, "银行证书无法读取，不能转账！");
            return false;
        }
    }
    Rsp3021BankTransfer reply;
    // Operation 2 makes the transfer; OnRefreshList calls the same handler with operation 1 to
    // read the day's list.
    const int result = session_.Calls().Messages().Handle3021(
        reply, 2, value, direction, std::strtod(amount_.c_str(), nullptr), fundPassword, true);
    if (result != 0) return false;
    if (!reply.rsp_msg.empty()) {
        Box(m_hWnd, reply.rsp_msg);
        showSuccess = false;
    }
    // The web step comes after the transfer has been accepted, and its outcome is not reported
    // back. Even if no page opens, DoTransfer still refreshes the list and clears the fields.
    if (reply.is_web_trans == "1") OpenWebDeposit(reply);
    return true;
}

void CTradeForm_R1Dlg::ShowWebDepositNotice() {
    Box(m_hWnd, "即将切换到" + WebBankShortName() +
                    "的网银支付页面进行入金，入金支付后需经核实才能入账，预计需要5分钟，"
                    "之后可在客户端中查询入金结果。",
        ui::MB_ICONINFORMATION);
}

// The date and serial number of the transfer just accepted tie the 3301 request to it. Each early
// return leaves webAddress_ as it was.
void CTradeForm_R1Dlg::OpenWebDeposit(const Rsp3021BankTransfer& transfer) {
    Req3301WebInMoney request;
    request.oper_flag = 1;
    request.exch_date = transfer.exch_date;
    request.serial_no = transfer.serial_no;
    Rsp3301WebInMoney reply;
    if (session_.Calls().Messages().Handle3301(reply, request, true) != 0) return;
    if (reply.trans_ferin_url.empty()) return;
    // An address from the server goes to the browser only as a web address.
    if (!IsWebAddress(reply.trans_ferin_url)) return;
    // Kept for OnListClick, which can open the page again while the deposit is still unposted.
    webAddress_ = reply.trans_ferin_url;
    ShowWebDepositNotice();
    if (Opener())
        Opener()(webAddress_);
    else
        base::OpenWithDesktop(webAddress_);
}

void CTradeForm_R1Dlg::OnRefreshList() {
    CurrentSession().delayHandler().RequestFund();
    // Emptied before the query, so after a failed query the list is blank and does not show old
    // rows as current.
    list_.DeleteAllItems();
    Rsp3021BankTransfer reply;
    if (session_.Calls().Messages().Handle3021(reply, 1, "", "", 0, true, true) != 0) return;
    const ArrayListMsg& rows = reply.alm_custtype_list;
    CTraderCpMgr& mgr = session_;
    int added = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ArrayListMsg row = rows.GetValue(i);
        // Maps reply fields to list columns: fields 0, 4, 5, 6, 7, 8, 11, 12 and 13 become columns
        // 0 to 8. Field 12, the posted mark, thus lands in column 7, where OnListClick expects it.
        const std::string texts[] = {row.GetStringEx(0),  row.GetStringEx(4),
                                     row.GetStringEx(5),  row.GetStringEx(6),
                                     shell::FormatMoney(row.GetStringEx(7)),
                                     CodeName("check_stat", row.GetStringEx(8)),
                                     row.GetStringEx(11), row.GetStringEx(12), row.GetStringEx(13)};
        list_.InsertItem(int(i), texts[0].c_str());
        // Starts at 1 because InsertItem has already set the text of column 0.
        for (int c = 1; c < 9; ++c) list_.SetItemText(int(i), c, texts[c].c_str());
        // Only posted rows are recorded, with the amount as the server sent it and not the
        // formatted text. A row counts only when AddInOutRecord returns true, so the records are
        // saved once after the loop, and not at all when nothing was added.
        if (row.GetStringEx(12) == "是" &&
            mgr.AddInOutRecord(row.GetStringEx(0), row.GetStringEx(7), row.GetStringEx(6) == "存入"))
            ++added;
    }
    if (added > 0) mgr.SaveInOutRecords();
}

void CTradeForm_R1Dlg::OnListClick(int row) {
    // A click beside the rows arrives with index -1.
    if (row < 0 || row >= list_.GetItemCount()) return;
    // Only a deposit that was sent, is not yet posted and belongs to the web bank leads to the
    // payment page. The texts must match what OnRefreshList put into the cells.
    if (list_.GetItemText(row, 7) != "否" || list_.GetItemText(row, 6) != "已发送" ||
        list_.GetItemText(row, 2) != WebBankName())
        return;
    // Until OpenWebDeposit has accepted an address in this window, webAddress_ is empty and fails
    // this test, so the click does nothing.
    if (!IsWebAddress(webAddress_)) return;
    ShowWebDepositNotice();
    if (Opener())
        Opener()(webAddress_);
    else
        base::OpenWithDesktop(webAddress_);
}

bool CTradeForm_R1Dlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    // The direction codes come from the session's code list, not from constants: the first entry
    // is used for paying in, the second for paying out. With a list of any other size than two the
    // transfer buttons do nothing.
    const std::vector<CodeTableEntry> ways = session_.Refs().CodeList(CodeListIndex("access_way"));
    switch (ui::LOWORD(wParam)) {
        case kTransferInButton:
            if (ways.size() == 2) DoTransfer(ways[0].code_id);
            return true;
        case kTransferOutButton:
            if (ways.size() == 2) DoTransfer(ways[1].code_id);
            return true;
        case kRefreshList: OnRefreshList(); return true;
        case kFundInfoButton: ShowFundsPage(this); return true;
        case kCustInfoButton: ShowCustomerPage(this); return true;
        case kKeyboardButton: keyboard_.Toggle(this, kFundPassword); return true;
        default: break;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

bool CTradeForm_R1Dlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    // The notification header is the first member of NMITEMACTIVATE, so the same pointer can be
    // read as the larger structure once the code is known to be NM_CLICK.
    const auto* hdr = ui::UnpackPtr<ui::NMHDR>(lParam);
    if (hdr && hdr->idFrom == kTransferList && hdr->code == ui::NM_CLICK)
        OnListClick(ui::UnpackPtr<ui::NMITEMACTIVATE>(lParam)->iItem);
    return shell::CBaseDialog::OnNotify(wParam, lParam, result);
}

ui::LRESULT CTradeForm_R1Dlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == shell::kAmountInWordsMessage) {
        // wParam carries a pointer to the sender's string. The text is copied into the control
        // while the message is being handled, and the pointer is not kept.
        if (const auto* words = ui::UnpackPtr<const std::string>(wParam))
            SetDlgItemText(kAmountWords, *words);
        return 0;
    }
    if (message == shell::kKeyboardClosedMessage) {
        // The keyboard has reported that it is closed, so it is only forgotten here, not closed
        // again.
        keyboard_.Forget();
        return 0;
    }
    // The base class handles the move first and its result is kept; then the keyboard is closed,
    // so it does not stay behind at the old place.
    if (message == ui::WM_MOVE) {
        const ui::LRESULT r = shell::CBaseDialog::WindowProc(message, wParam, lParam);
        keyboard_.Close();
        return r;
    }
    return shell::CBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the two pages --------------------------------------------------------------------------

namespace {

// One class for both pages, switched by funds_. The constructor picks the template, and the ids in
// it must match those that RefreshFunds and ShowCustInfo write to.
class PageDlg : public shell::CBaseDialog {
  public:
    PageDlg(ui::Window* parent, bool funds) : funds_(funds) {
        m_pParentWnd = parent;
        ui::DialogTemplate t = shell::ShellTemplate(funds ? 140 : 139,
                                                    funds ? "资 金 信 息" : "客 户 信 息",
                                                    ui::kDialogStyle, 190, funds ? 90 : 110);
        if (funds) {
            t.items = {ui::RText("当前余额：", ui::IDC_STATIC, 8, 12, 56, 10),
                       ui::LText("", 1162, 70, 12, 110, 10),
                       ui::RText("可提现金：", ui::IDC_STATIC, 8, 30, 56, 10),
                       ui::LText("", 1004, 70, 30, 110, 10),
                       ui::RText("可用余额：", ui::IDC_STATIC, 8, 48, 56, 10),
                       ui::LText("", 1007, 70, 48, 110, 10),
                       ui::RText("卡余额：", 1333, 8, 66, 56, 10),
                       ui::LText("", 1334, 70, 66, 110, 10),
                       ui::PushButton("刷新信息", 1157, 120, 70, 60, 14, 0, ui::WS_VISIBLE)};
        } else {
            t.items = {ui::RText("交易编码：", ui::IDC_STATIC, 8, 10, 70, 10),
                       ui::LText("", 1159, 82, 10, 100, 10),
                       ui::RText("银行账号：", ui::IDC_STATIC, 8, 26, 70, 10),
                       ui::LText("", 1009, 82, 26, 100, 10),
                       ui::RText("客户名称：", ui::IDC_STATIC, 8, 42, 70, 10),
                       ui::LText("", 1011, 82, 42, 100, 10),
                       ui::RText("账户状态：", ui::IDC_STATIC, 8, 58, 70, 10),
                       ui::LText("", 1160, 82, 58, 100, 10),
                       ui::RText("所属代理机构：", ui::IDC_STATIC, 8, 74, 70, 10),
                       ui::LText("", 1161, 82, 74, 100, 10),
                       ui::PushButton("刷新信息", 1157, 120, 90, 60, 14)};
        }
        InitModalIndirect(t, parent);
    }

  protected:
    bool OnInitDialog() override {
        shell::CBaseDialog::OnInitDialog();
        CenterWindow();
        if (funds_) {
            // The funds page asks the server each time it opens, while the customer page shows
            // what the session already holds and hides its refresh button.
            RefreshFunds();
            ui::ShowWindow(ui::GetDlgItem(m_hWnd, 1333), ui::SW_HIDE);
            ui::ShowWindow(ui::GetDlgItem(m_hWnd, 1334), ui::SW_HIDE);
        } else {
            ShowCustInfo();
            ui::ShowWindow(ui::GetDlgItem(m_hWnd, 1157), ui::SW_HIDE);
        }
        return true;
    }
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (ui::LOWORD(wParam) == 1157) {
            if (funds_) {
                RefreshFunds();
            } else {
                Query(false);
                ShowCustInfo();
            }
            return true;
        }
        return shell::CBaseDialog::OnCommand(wParam, lParam);
    }

  private:
    // Asks for either the funds or the customer details, never both in one request. The reply
    // itself is dropped: callers take the values from the session's CustData afterwards.
    bool Query(bool fundsOnly) {
        Req1020CustInfo request;
        request.oper_flag = 1;
        request.acct_no = shell::AppSettings().AccountId();
        request.qry_fund = fundsOnly ? "1" : "0";
        request.qry_cust_info = fundsOnly ? "0" : "1";
        Rsp1020CustInfo reply;
        return shell::SessionManager().Calls().QueryCustInfo(reply, request, false) == 0;
    }
    void RefreshFunds() {
        if (!Query(true)) {
            // After a failed query the fields show "0.00", so zeros on this page can mean either
            // an empty balance or no answer.
            for (int id : {1162, 1004, 1007, 1334}) SetDlgItemText(id, "0.00");
            return;
        }
        const Rsp1020CustInfo c = shell::SessionManager().CustData().GetCustInfo();
        SetDlgItemText(1162, shell::FormatMoney(c.f_curr_bal));
        SetDlgItemText(1004, shell::FormatMoney(c.f_can_get_bal));
        SetDlgItemText(1007, shell::FormatMoney(c.f_can_use_bal));
    }
    void ShowCustInfo() {
        const Rsp1020CustInfo c = shell::SessionManager().CustData().GetCustInfo();
        SetDlgItemText(1159, c.c_acct_no);
        SetDlgItemText(1009, c.c_account_no);
        SetDlgItemText(1011, c.c_cust_abbr);
        SetDlgItemText(1160, CodeName("acct_stat", c.c_acct_stat));
        // This may send transaction 9010 when the branch is not in the cached table; the name from
        // the login reply is the fallback.
        SetDlgItemText(1161, GetBranchName(c.c_branch_id,
                                           shell::SessionManager().LoginReply().branch_name));
    }
    bool funds_;
};

// Returns the first match. An unknown branch and a branch with an empty name both give an empty
// text, and GetBranchName goes on searching in either case.
std::string FindBranchName(const HashtableMsg& table, const std::string& branchId) {
    for (size_t r = 0; r < table.size(); ++r)
        if (table.GetString(r, "branch_id") == branchId) return table.GetString(r, "branch_name");
    return {};
}

}  // namespace

void ShowFundsPage(ui::Window* parent) {
    PageDlg page(parent, true);
    page.DoModal();
}

void ShowCustomerPage(ui::Window* parent) {
    PageDlg page(parent, false);
    page.DoModal();
}

// Tries the table cached in ServerData.ini, then a download by 9010, then falls back to
// `defaultName`. A branch absent from the cache leads to a new download, so a branch added on the
// server is still found.
std::string GetBranchName(const std::string& branchId, const std::string& defaultName) {
    const std::string ini = shell::AppSettings().GetAppDir() + "ServerData.ini";
    // The cached table is read whole, however long it grew.
    const std::string cached = base::ProfileFile(ini).GetString("Info", "Branch");
    if (!cached.empty()) {
        HashtableMsg table;
        // A cached text that does not parse is passed over, and a successful download below
        // replaces it.
        if (table.Parse(cached) == 0) {
            const std::string name = FindBranchName(table, branchId);
            if (!name.empty()) return name;
        }
    }
    Req9010Branch request;
    request.oper_flag = 1;
    Rsp9010Branch reply;
    CTraderCpMgr& mgr = shell::SessionManager();
    if (SendRequest(mgr, reply, request, "9010") != 0) Box(0, kNoConnectionText);
    if (reply.rsp_code == kRspCodeSuccess) {
        // The whole table is stored before the lookup, even if this branch is not in it, so later
        // lookups of other branches can be answered without a request.
        base::ProfileFile(ini).WriteString("Info", "Branch", reply.htm_branch_info.ToString());
        const std::string name = FindBranchName(reply.htm_branch_info, branchId);
        if (!name.empty()) return name;
    } else {
        mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true);
    }
    return defaultName;
}

}  // namespace trading::reports
