// Window messages of the trading client and the window kinds under which windows register for
// them. The numbers are fixed: windows of the shell, the order entry and the query forms compare
// them, so they live here once.
#pragma once

#include "ui/types.h"

namespace trading {

// Notices of the push dispatch (wParam / lParam as noted).
inline constexpr ui::UINT kMsgSpotOrder = 1065;          // order record
inline constexpr ui::UINT kMsgForwardOrder = 1066;       // order record, int* change mask
inline constexpr ui::UINT kMsgDeferOrder = 1067;         // order record
inline constexpr ui::UINT kMsgDeliveryAppOrder = 1068;   // stored application record
inline constexpr ui::UINT kMsgMiddleAppOrder = 1069;     // stored application record
inline constexpr ui::UINT kMsgSpotMatch = 1070;          // deal record
inline constexpr ui::UINT kMsgForwardMatch = 1071;       // deal record, int* change mask
inline constexpr ui::UINT kMsgDeferMatch = 1072;         // deal record
inline constexpr ui::UINT kMsgDeliveryMatch = 1073;      // deal record
inline constexpr ui::UINT kMsgSpotForwardCancel = 1074;  // cancel record (forward: int* mask)
inline constexpr ui::UINT kMsgDeferCancel = 1343;
inline constexpr ui::UINT kMsgDeliveryAppCancel = 1345;
inline constexpr ui::UINT kMsgMiddleAppCancel = 1347;
inline constexpr ui::UINT kMsgDeferPosiPanel = 1078;
inline constexpr ui::UINT kMsgStoragePanel = 1079;
inline constexpr ui::UINT kMsgBourseBulletin = 1080;  // BourseBulletinInfo*
inline constexpr ui::UINT kMsgMemberBulletin = 1081;  // MemberBulletinInfo*
inline constexpr ui::UINT kMsgRiskNotify = 1082;      // RiskNotifyInfo*
inline constexpr ui::UINT kMsgSysInit = 1083;         // posted, 0 / 0
inline constexpr ui::UINT kMsgRiskDegree = 1087;      // RiskDegreeInfo*
inline constexpr ui::UINT kMsgCondOrderList = 1124;   // posted by the trigger list
inline constexpr ui::UINT kMsgInstState = 1125;       // index into the trade-state list
inline constexpr ui::UINT kMsgSysState = 1147;        // SysStateInfo*
inline constexpr ui::UINT kMsgPushConnState = 1148;   // posted, 1 connected / 2 closed
inline constexpr ui::UINT kMsgWindVane = 1152;        // WindVaneData*
inline constexpr ui::UINT kMsgReopenWindVanes = 1153;
inline constexpr ui::UINT kMsgQuotation = 1349;          // QuotationInfo*
inline constexpr ui::UINT kMsgDeliveryQuotation = 1353;  // index into the delivery quotes

// Notices of the main window.
inline constexpr ui::UINT kMsgTradeTip = 1144;     // posted, index into the trade notice queue
inline constexpr ui::UINT kMsgPlaySound = 1145;    // posted, lParam = heap copy of the sound text
inline constexpr ui::UINT kMsgForceLogout = 2027;  // ForceLogoutInfo*

// Notices of the customer data store and the session manager.
inline constexpr ui::UINT kMsgFundsChanged = 2026;
inline constexpr ui::UINT kMsgStopPLChanged = 2028;
inline constexpr ui::UINT kMsgDeferPosiValued = 2030;    // sent, DeferPosiInfo*
inline constexpr ui::UINT kMsgDeferPosiRevalued = 2031;  // posted
inline constexpr ui::UINT kMsgDeferPosiLoaded = 2032;
inline constexpr ui::UINT kMsgStorageLoaded = 2033;
inline constexpr ui::UINT kMsgCustDataLoaded = 2034;
inline constexpr ui::UINT kMsgCustInfoLoaded = 2035;
// 2037 (an order list marks its tab) is kMsgActiveOrderMark of req_handler.h.

// Window kinds of the registry.
namespace wndkind {
inline constexpr int kSpotMatch = 0;
inline constexpr int kForwardMatch = 1;
inline constexpr int kDeferMatch = 2;
inline constexpr int kDeliveryMatch = 3;
inline constexpr int kRtnSpotOrder = 4;
inline constexpr int kRspSpotOrder = 5;
inline constexpr int kRspForwardOrder = 6;
inline constexpr int kRtnForwardOrder = 7;
inline constexpr int kRtnDeferOrder = 8;
inline constexpr int kRspDeferOrder = 9;
inline constexpr int kRtnDeliveryAppOrder = 10;
inline constexpr int kRspDeliveryAppOrder = 11;
inline constexpr int kMiddleAppOrderUnused = 12;
inline constexpr int kMiddleAppOrder = 13;
inline constexpr int kRtnSpotCancel = 14;
inline constexpr int kRspSpotCancel = 15;
inline constexpr int kRtnForwardCancel = 16;
inline constexpr int kRspForwardCancel = 17;
inline constexpr int kRtnDeferCancel = 18;
inline constexpr int kRspDeferCancel = 19;
inline constexpr int kRtnDeliveryAppCancel = 20;
inline constexpr int kRspDeliveryAppCancel = 21;
inline constexpr int kRtnMiddleAppCancel = 22;
inline constexpr int kRspMiddleAppCancel = 23;
inline constexpr int kBourseBulletin = 24;
inline constexpr int kMemberBulletin = 25;
inline constexpr int kRiskNotify = 26;
inline constexpr int kSysInit = 27;
inline constexpr int kSysState = 28;
inline constexpr int kSpotQuotation = 29;
inline constexpr int kForwardQuotation = 30;
inline constexpr int kDeferQuotation = 31;
inline constexpr int kDeliveryQuotation = 32;
inline constexpr int kSpotInstState = 33;
inline constexpr int kForwardInstState = 34;
inline constexpr int kDeferInstState = 35;
inline constexpr int kRiskDegree = 41;
inline constexpr int kReqSpotOrder = 45;
inline constexpr int kReqForwardOrder = 46;
inline constexpr int kReqDeferOrder = 47;
inline constexpr int kReqDeliveryAppOrder = 48;
inline constexpr int kReqMiddleAppOrder = 49;
inline constexpr int kDeferPosiPanel = 52;
inline constexpr int kStoragePanel = 53;
inline constexpr int kCondOrderList = 54;
inline constexpr int kFundsChanged = 55;
inline constexpr int kColumnChooser = 56;
inline constexpr int kPushConnState = 57;
inline constexpr int kServerPreOrder = 58;
inline constexpr int kWindVane = 59;
inline constexpr int kDeferPosiValue = 60;
inline constexpr int kCustData = 62;
inline constexpr int kLast = 62;
}  // namespace wndkind

}  // namespace trading
