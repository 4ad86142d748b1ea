// The confirmation of what is about to be sent: orders, cancels or both, with one "下次不再提醒"
// switch per kind. The dialog sends nothing; its caller sends on IDOK.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "trading/shell/base_dialog.h"

namespace trading::orders {

struct ConfirmOrderLine {
    std::string instrument;
    std::string exchCode;
    std::string price;
    std::string lots;
    std::string instruction = "0";
};

// Who asks, and which switch its check box turns off.
enum class ConfirmKind : int {
    kOrder = 0,          // "Order"/"ConfirmOrder"
    kCancel = 1,         // "OrderModify"/"ConfirmUnorder"
    kReverse = 2,        // "Order"/"OppCovConfirm"
    kClose = 3,          // "Order"/"CovPosiConfirm"
    kPreOrder = 4,       // "Order"/"PreOrderConfirm"
    kOverflow = 5,       // "Order"/"AskOFCfm"
};

inline constexpr int kConfirmText = 1290;
inline constexpr int kConfirmNoRemind = 1048;
inline constexpr int kConfirmLineHeight = 13;  // pixels per extra line

// The dialog's text and its line count. `codeName` gives a code's display name.
struct ConfirmText {
    std::string text;
    int lines = 0;
};
ConfirmText BuildConfirmText(ConfirmKind kind, const std::vector<std::string>& cancelNos,
                             const std::vector<ConfirmOrderLine>& orders,
                             const std::function<std::string(const std::string&)>& codeName);

class CConfirmDlg : public shell::CBaseDialog {
  public:
    CConfirmDlg();
    void SetTitle(const std::string& title) { title_ = title; }
    void SetKind(ConfirmKind kind) { kind_ = kind; }
    void AddOrderLine(const ConfirmOrderLine& line) { orders_.push_back(line); }
    void SetOrderLines(const std::vector<ConfirmOrderLine>& lines) { orders_ = lines; }
    void AddCancelNo(const std::string& orderNo) { cancels_.push_back(orderNo); }
    const std::string& ShownText() const { return text_; }

    // The dialog's question and its check box, for tests and pictures.
    static ui::DialogTemplate Template();
    bool OnInitDialog() override;

  protected:
    void OnOK() override;

  private:
    std::string title_;
    ConfirmKind kind_ = ConfirmKind::kOrder;
    std::vector<ConfirmOrderLine> orders_;
    std::vector<std::string> cancels_;
    std::string text_;
};

// Whether the kind's switch is on (the caller shows the dialog only then).
bool ConfirmSwitchOn(ConfirmKind kind);
// Asks when the kind's switch is on; true when the caller may send.
bool Confirm(ConfirmKind kind, const std::string& title,
             const std::vector<ConfirmOrderLine>& orders,
             const std::vector<std::string>& cancelNos = {}, ui::Window* parent = nullptr);

}  // namespace trading::orders
