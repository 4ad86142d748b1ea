// The fixed vocabulary of the trading client: server interface identifiers, result codes of the
// request layer, monitored values of the push connection, the risk-degree tip message, proxy
// types, network operators, the default column set of the order-flow grid, bank-transfer
// parameter names, status-bar pane keys and the code texts of the order lists.
#pragma once

#include <array>
#include <string>

#include "trading/trans_calls.h"
#include "ui/types.h"

namespace trading {

// Sections of the server configuration, one per interface.
inline constexpr const char* kIfAuth = "IFB1C";
inline constexpr const char* kIfTrans = "IFB2C";
inline constexpr const char* kIfQuery = "IFB3C";
inline constexpr const char* kIfRisk = "IFB4C";
inline constexpr const char* kIfPush = "IFYC";

// Monitored values of the push connection.
inline constexpr std::array<const char*, 7> kPushMonitorOids = {
    "1.1.3.2.1.2", "1.1.3.2.1.3", "1.1.3.2.1.4", "1.1.3.2.1.5",
    "1.1.3.2.1.6", "1.1.3.2.1.7", "1.1.3.2.1.8",
};

// The registered message the order panel posts itself with the risk degree (percent) in wParam;
// registered on first use.
inline constexpr const char* kRiskDegreeTipMessageName = "CTradeDlg::sm_uMsgTipRiskDegree";
ui::UINT RiskDegreeTipMessage();

// Proxy types by the number the settings keep.
inline constexpr std::array<const char*, 4> kProxyTypes = {"不使用代理", "HTTP1.1代理",
                                                           "SOCKS4代理", "SOCKS5代理"};

struct NetOperator {
    const char* name;
    const char* code;
};
inline constexpr std::array<NetOperator, 3> kNetOperators = {
    {{"中国电信", "1"}, {"中国联通", "3"}, {"中国移动", "4"}}};

// Default column set of the order-flow grid ("∧"-terminated lists of 12 items).
inline constexpr const char* kEntrFlowColumnIds =
    "localOrderNo∧orderNo∧orderType∧instID∧exchType∧price∧amount∧remainAmount∧state∧applyTime∧"
    "rspMsg∧order_type∧";
inline constexpr const char* kEntrFlowColumnNames =
    "本地报单号∧报单号∧报单类型∧合约代码∧交易类型∧委托价格∧委托数量∧未成交数量∧报单状态∧"
    "委托时间∧操作信息∧报单指令∧";
inline constexpr const char* kEntrFlowColumnWidths = "80∧80∧70∧60∧70∧70∧60∧70∧60∧60∧80∧120∧";
inline constexpr const char* kEntrFlowColumnAligns = "0∧0∧0∧0∧0∧1∧1∧1∧0∧0∧0∧0∧";

// Bank-transfer system parameters (prefixes of the parameter id, followed by the bank number)
// and the transfer directions they apply to.
inline constexpr const char* kBankCardPwdInParam = "BankCardPwdIsUseByInBal";
inline constexpr const char* kBankCardPwdOutParam = "BankCardPwdIsUseByOutBal";
inline constexpr const char* kTransferIn = "1";
inline constexpr const char* kTransferOut = "2";

// Keys of the status-bar panes.
inline constexpr std::array<const char*, 5> kStatusPaneKeys = {"TradeDate", "SysState", "Server",
                                                               "HQState", "Branch"};

// Order instructions "0" to "5" and their names; "3" to "5" are market-price instructions.
struct OrderInstruction {
    const char* code;
    const char* name;
};
inline constexpr std::array<OrderInstruction, 6> kOrderInstructions = {{
    {"0", "普通限价指令"},
    {"1", "限价FOK指令"},
    {"2", "限价FAK指令"},
    {"3", "市价剩余转限价指令"},
    {"4", "市价FOK指令"},
    {"5", "市价FAK指令"},
}};
// The instruction of an order whose instruction list is hidden or has no selection.
inline constexpr const char* kDefaultOrderInstruction = "0";

}  // namespace trading
