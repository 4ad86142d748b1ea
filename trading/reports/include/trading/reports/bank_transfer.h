// The bank transfer window: the day's transfers, an amount and a password, the confirmation and
// the transfer to or from the bank account, with bank signing (3021, the card password RSA
// encrypted with the server certificate's key) or without (3010); the funds and customer pages;
// the bank's payment page of a web deposit, opened only when it is an http or https address.
#pragma once

#include <functional>
#include <string>

#include "trading/reports/report_helpers.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/soft_keyboard.h"
#include "trading/trans_records.h"

namespace trading {
#define TRF_REQ3024(X)                                                                      \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, bank_no) X(RecText, bk_mer_code)      \
    X(RecText, bk_cust_no) X(RecText, bk_acct_name) X(RecText, bk_acct_no)                 \
    X(RecText, bk_cert_type) X(RecText, bk_cert_no) X(RecText, sms_flag) X(RecText, phone_num) \
    X(RecText, remark)
#define TRF_RSP3024(X)                                                                      \
    X(RecText, acct_no) X(RecText, bank_no) X(RecText, bk_mer_code) X(RecText, bk_cust_no) \
    X(RecText, bk_acct_name) X(RecText, bk_acct_no) X(RecText, bk_cert_type)               \
    X(RecText, bk_cert_no) X(RecText, sms_flag) X(RecText, phone_num) X(RecText, remark)
TRADING_REQUEST(Req3024BankSign, TRF_REQ3024)
TRADING_RESPONSE(Rsp3024BankSign, TRF_RSP3024)
}  // namespace trading

namespace trading::reports {

enum BankTransferControl : int {
    kTransferList = 1045,
    kAmountEdit = 1057,
    kAmountWords = 1058,
    kFundPassword = 1059,
    kRefreshList = 1060,
    kFundInfoButton = 1040,
    kCustInfoButton = 1041,
    kTransferInButton = 1042,
    kTransferOutButton = 1043,
    kKeyboardButton = 1380,
};

// The signing values of the process, loaded once at the first opening in signing mode.
struct BankSigning {
    std::string bankNo;
    std::string cardPwdForIn;
    std::string cardPwdForOut;
};
BankSigning& ProcessBankSigning();

// The card password as the server takes it: RSA PKCS#1 v1.5 blocks with the certificate's key,
// in upper-case hexadecimal; false, nothing set, without a usable certificate.
bool EncryptCardPassword(const std::string& password, const std::string& certPath,
                         std::string* hex);
std::string HexEncode(const std::string& bytes);
// An address the browser may be given: http or https with a host, no blanks or control bytes.
bool IsWebAddress(const std::string& address);
// The desktop's browser with the address (tests replace it); false when it could not start.
using BrowserOpener = std::function<bool(const std::string& address)>;
void SetBrowserOpener(BrowserOpener opener);

// The confirmation's text.
std::string TransferQuestion(const std::string& amount, const std::string& words);

class CTradeForm_R1Dlg : public shell::CBaseDialog {
  public:
    // The session the dialog asks; the program's by default.
    explicit CTradeForm_R1Dlg(ui::Window* parent, CTraderCpMgr& session = shell::SessionManager());
    bool CreateModeless(ui::Window* parent);
    void SetStandAlone(bool on) { standAlone_ = on; }

    void DoTransfer(const std::string& direction);
    void OnRefreshList();
    void OnListClick(int row);
    shell::CGuiGridCtrl& List() { return list_; }
    const std::string& WebDepositAddress() const { return webAddress_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    CTraderCpMgr& session_;
    ui::DialogTemplate Template() const;
    bool CheckInput();
    bool TransferBy3010(const std::string& direction);
    bool TransferBy3021(const std::string& direction, bool& showSuccess, bool fundPassword);
    void OpenWebDeposit(const Rsp3021BankTransfer& reply);
    void ShowWebDepositNotice();
    void LoadBankSignInfo();

    shell::CGuiGridCtrl list_;
    shell::CRMBEdit amountEdit_;
    shell::CFilterEdit passwordEdit_;
    shell::KeyboardSlot keyboard_;
    std::string amount_, words_, password_;
    std::string webAddress_;
    bool standAlone_ = false;
};

// The funds page (1020 funds) and the customer page of the transfer window.
void ShowFundsPage(ui::Window* parent);
void ShowCustomerPage(ui::Window* parent);
// The branch's name: the cached branch table of ServerData.ini, else 9010; else the default.
std::string GetBranchName(const std::string& branchId, const std::string& defaultName);

}  // namespace trading::reports
