// Records of the session and account notices that the servers push: forced logout, bulletins,
// risk notices, a new trading day, system state, risk degree, the sentiment vane, quotations of
// the deferred delivery market and instrument trade states.
#pragma once

#include <string>

#include "trading/trans_records.h"

namespace trading {

// clang-format off
#define TRF_FORCE_LOGOUT(X) X(RecText, hint_msg) X(RecText, session_id)
TRADING_RECORD(ForceLogoutInfo, TRF_FORCE_LOGOUT)

#define TRF_BOURSE_BULLETIN(X) X(RecText, seq_no) X(RecText, title) X(RecText, content)
TRADING_RECORD(BourseBulletinInfo, TRF_BOURSE_BULLETIN)

#define TRF_MEMBER_BULLETIN(X) X(RecText, bulletin_id) X(RecText, title)
TRADING_RECORD(MemberBulletinInfo, TRF_MEMBER_BULLETIN)

#define TRF_RISK_NOTIFY(X)                                                                         \
    X(RecText, acct_no) X(RecText, risk_idx1) X(RecText, risk_idx2) X(RecText, call_margin)        \
    X(RecText, exch_date) X(RecText, notify_title) X(RecText, notify_content)
TRADING_RECORD(RiskNotifyInfo, TRF_RISK_NOTIFY)

#define TRF_SYS_INIT(X) X(RecText, old_exch_date) X(RecText, new_exch_date)
TRADING_RECORD(SysInitInfo, TRF_SYS_INIT)

#define TRF_SYS_STATE(X)                                                                           \
    X(RecText, sys_date) X(RecText, exch_date) X(RecText, m_sys_stat) X(RecText, b_sys_stat)
TRADING_RECORD(SysStateInfo, TRF_SYS_STATE)

#define TRF_RISK_DEGREE(X)                                                                         \
    X(int, oper_flag) X(RecText, risk_degree1) X(RecText, risk_degree2) X(RecText, risk_grade)
TRADING_RECORD(RiskDegreeInfo, TRF_RISK_DEGREE)

// The key "haveMoreSotrAvg" is spelled so on the wire.
#define TRF_WIND_VANE(X)                                                                           \
    X(RecText, prod_code) X(RecText, memo) X(RecText, moreStorPer) X(RecText, openMoreStorAvg)     \
    X(RecText, haveMoreSotrAvg) X(RecText, haveMoreStorPer) X(RecText, nullStorPer)                \
    X(RecText, openNullStorAvg) X(RecText, haveNullStorAvg) X(RecText, haveNullStorPer)            \
    X(RecText, lookPer)
TRADING_RECORD(WindVaneData, TRF_WIND_VANE)

#define TRF_DELIVERY_QUOTE(X)                                                                      \
    X(RecText, instID) X(int, bidLot) X(int, askLot) X(int, midBidLot) X(int, midAskLot)
TRADING_RECORD(DeliveryQuoteInfo, TRF_DELIVERY_QUOTE)

#define TRF_INST_STATE(X) X(RecText, instID) X(RecText, tradeState)
TRADING_RECORD(InstStateInfo, TRF_INST_STATE)

// clang-format on

inline RiskNotifyInfo DecodeRiskNotify(const CPairPacket& packet) {
    RiskNotifyInfo info;
    DecodeRecord(info, packet);
    return info;
}

}  // namespace trading
