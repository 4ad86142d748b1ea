// The request and response records of the trading transactions and the rule that turns them
// into key/value bodies and back.
//
// A record lists its fields once (an X-list); the list gives both the members and their keys,
// in the order in which they travel. Request records begin with `oper_flag`; response records
// begin with `rsp_msg`, the response code and `oper_flag`. The response code is written by the
// request path from the reply header, never read from the body.
#pragma once

#include <cstdint>
#include <string>

#include "trading/packet.h"

namespace trading {

// Expands one X-list entry to a member, so X(double, entr_price) becomes `double entr_price{};`.
// The empty braces matter: without them the int and double members of a fresh record would hold
// indeterminate values, and the encoder would send those, because it adds unset fields too. The
// semicolon is part of the macro, which is why list entries stand side by side with only spaces
// between them. A type with a bare comma, such as a two-argument template, would split into two
// macro arguments and needs an alias first.
#define TRADING_FIELD_DECLARE(type, name) type name{};
// Expands the same entry to a visitor call, so X(double, entr_price) becomes `visit("entr_price",
// self.entr_price);`. The key is the member's spelling turned into a string, so renaming a member
// changes what travels. Spellings such as net_envionment or td_day_deli_long_forz are therefore
// part of the protocol: a tidied name would still compile, but requests would carry another key
// and replies would leave the field at its default. The type argument is unused here; the visitor
// chooses its handling from the member's own type.
#define TRADING_FIELD_VISIT(type, name) visit(#name, self.name);

// A record of keyed fields; further members that travel in no key may follow the list.
#define TRADING_RECORD(Name, FIELDS, ...)                     \
    struct Name {                                             \
        FIELDS(TRADING_FIELD_DECLARE)                         \
        __VA_ARGS__                                           \
        template <class Self, class Visitor>                  \
        static void VisitFields(Self& self, Visitor& visit) { \
            FIELDS(TRADING_FIELD_VISIT)                       \
        }                                                     \
    };

// A request record: its fields, `oper_flag` first.
#define TRADING_REQUEST(Name, FIELDS) TRADING_RECORD(Name, FIELDS)

// A response record: the common head, then its fields.
#define TRADING_RESPONSE(Name, FIELDS)                        \
    struct Name {                                             \
        std::string rsp_msg;                                  \
        std::string rsp_code;                                 \
        int oper_flag = 0;                                    \
        FIELDS(TRADING_FIELD_DECLARE)                         \
        template <class Self, class Visitor>                  \
        static void VisitFields(Self& self, Visitor& visit) { \
            visit("rsp_msg", self.rsp_msg);                   \
            visit("oper_flag", self.oper_flag);               \
            FIELDS(TRADING_FIELD_VISIT)                       \
        }                                                     \
    };

// Expands to nothing whatever X is, which lets TRADING_RESPONSE build a record from the common
// head alone. RspCommon made this way visits two keys, rsp_msg and oper_flag. It serves replies
// whose outcome is all the caller reads, such as those of Handle4061 and Handle2021, and
// Rsp8002Logout is an alias of it. A field added to this list would appear in each of those
// replies at once.
#define TRADING_NO_FIELDS(X)

using RecText = std::string;
using RecList = ArrayListMsg;
using RecTable = HashtableMsg;

// clang-format off
// ---- common heads ---------------------------------------------------------------------------
TRADING_RESPONSE(RspCommon, TRADING_NO_FIELDS)
#define TRF_RSP_ALM_RESULT(X) X(RecList, alm_result)
TRADING_RESPONSE(RspAlmResult, TRF_RSP_ALM_RESULT)

// ---- 1001 code tables -----------------------------------------------------------------------
#define TRF_REQ1001(X) X(int, oper_flag) X(RecText, code_type)
#define TRF_RSP1001(X)                                                                             \
    X(RecText, code_type) X(RecText, code_id) X(RecText, code_desc) X(RecTable, htm_code_list)
TRADING_REQUEST(Req1001CodeTable, TRF_REQ1001)
TRADING_RESPONSE(Rsp1001CodeTable, TRF_RSP1001)

// ---- 1002 instruments -----------------------------------------------------------------------
#define TRF_PROD_CODE_FIELDS(X)                                                                    \
    X(RecText, prod_code) X(RecText, prod_name) X(RecText, variety_type) X(RecText, variety_id)    \
    X(double, tick) X(double, upper_limit_value) X(double, lower_limit_value)                      \
    X(RecText, active_flag) X(RecText, exch_unit) X(double, measure_unit) X(RecText, market_id)
#define TRF_REQ1002(X) X(int, oper_flag) TRF_PROD_CODE_FIELDS(X)
#define TRF_RSP1002(X) TRF_PROD_CODE_FIELDS(X) X(RecTable, htm_prod_code)
TRADING_REQUEST(Req1002ProdCode, TRF_REQ1002)
TRADING_RESPONSE(Rsp1002ProdCode, TRF_RSP1002)

// ---- 1004 varieties -------------------------------------------------------------------------
#define TRF_VARIETY_FIELDS(X)                                                                      \
    X(RecText, variety_id) X(RecText, name) X(RecText, abbr) X(RecText, variety_type)              \
    X(double, min_pickup) X(double, pickup_base) X(RecText, weight_unit)                           \
    X(RecText, destroy_flag)
#define TRF_REQ1004(X) X(int, oper_flag) TRF_VARIETY_FIELDS(X)
#define TRF_RSP1004(X) TRF_VARIETY_FIELDS(X) X(RecTable, htm_variety_list)
TRADING_REQUEST(Req1004Variety, TRF_REQ1004)
TRADING_RESPONSE(Rsp1004Variety, TRF_RSP1004)

// ---- 1005 variety substitutes ---------------------------------------------------------------
#define TRF_VARIETY_INFO_FIELDS(X)                                                                 \
    X(RecText, prod_code) X(double, seq_no) X(RecText, variety_id) X(double, diff_amt)
#define TRF_REQ1005(X) X(int, oper_flag) TRF_VARIETY_INFO_FIELDS(X)
#define TRF_RSP1005(X) TRF_VARIETY_INFO_FIELDS(X) X(RecTable, htm_variety_info)
TRADING_REQUEST(Req1005VarietyInfo, TRF_REQ1005)
TRADING_RESPONSE(Rsp1005VarietyInfo, TRF_RSP1005)

// ---- 1020 customer data ---------------------------------------------------------------------
#define TRF_REQ1020(X)                                                                             \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, qry_cust_info) X(RecText, qry_fund)           \
    X(RecText, qry_storage) X(RecText, qry_forward) X(RecText, qry_defer)                          \
    X(RecText, qry_surplus) X(RecText, is_check_stat) X(RecText, qry_large)
#define TRF_RSP1020(X)                                                                             \
    X(RecText, c_acct_no) X(RecText, c_cust_id) X(RecText, c_account_no)                           \
    X(RecText, c_open_bank_name) X(RecText, c_bank_no) X(RecText, c_cust_abbr)                     \
    X(RecText, c_b_fare_model_id) X(RecText, c_m_fare_model_id) X(RecText, c_acct_type)            \
    X(RecText, c_ocma_flag) X(RecText, c_acct_stat) X(RecText, c_broker_acct_no)                   \
    X(RecText, c_cert_type) X(RecText, c_cert_num) X(RecText, c_branch_id)                         \
    X(RecText, c_trans_check_info) X(RecText, f_currency_id) X(RecText, f_curr_bal)                \
    X(RecText, f_can_use_bal) X(RecText, f_can_get_bal) X(RecText, f_in_bal)                       \
    X(RecText, f_out_bal) X(RecText, f_buy_bal) X(RecText, f_sell_bal)                             \
    X(RecText, f_exch_froz_bal) X(RecText, f_posi_margin) X(RecText, f_base_margin)                \
    X(RecText, f_take_margin) X(RecText, f_stor_margin) X(RecText, f_pt_reserve)                   \
    X(RecText, f_ag_margin) X(RecText, f_forward_froz) X(RecText, f_exch_fare)                     \
    X(RecText, s_variety_id) X(RecText, s_curr_amt) X(RecText, s_can_use_amt)                      \
    X(RecText, s_can_get_amt) X(RecText, s_day_deposit) X(RecText, s_day_draw)                     \
    X(RecText, s_real_buy_amt) X(RecText, s_real_sell_amt) X(RecText, s_entr_sell_amt)             \
    X(RecText, s_app_froz_amt) X(RecText, s_unit_cost) X(RecText, t5_prod_code)                    \
    X(RecText, t5_long_amt) X(RecText, t5_short_amt) X(RecText, t5_can_use_long)                   \
    X(RecText, t5_can_use_short) X(RecText, t5_day_open_long) X(RecText, t5_day_open_short)        \
    X(RecText, td_prod_code) X(RecText, td_long_amt) X(RecText, td_short_amt)                      \
    X(RecText, td_can_use_long) X(RecText, td_can_use_short) X(RecText, td_day_open_long)          \
    X(RecText, td_day_open_short) X(RecText, td_day_cov_long) X(RecText, td_day_cov_short)         \
    X(RecText, td_day_deli_long) X(RecText, td_day_deli_short) X(RecText, td_day_cov_long_froz)    \
    X(RecText, td_day_cov_short_froz) X(RecText, td_day_deli_long_forz)                            \
    X(RecText, td_day_deli_short_forz) X(RecText, td_long_open_avg_price)                          \
    X(RecText, td_short_open_avg_price) X(RecText, td_long_posi_avg_price)                         \
    X(RecText, td_short_posi_avg_price) X(RecText, td_long_margin) X(RecText, td_short_margin)     \
    X(RecText, td_last_settle_price) X(RecText, td_day_settle_price) X(RecText, r_surplus)         \
    X(RecText, r_risk_index) X(RecText, r_risk_level) X(RecTable, hlm_stor_info)                   \
    X(RecTable, htm_t5_info) X(RecTable, htm_td_info) X(RecTable, htm_large_info)
TRADING_REQUEST(Req1020CustInfo, TRF_REQ1020)
TRADING_RESPONSE(Rsp1020CustInfo, TRF_RSP1020)

// ---- 2021 e-mail address --------------------------------------------------------------------
#define TRF_REQ2021(X) X(int, oper_flag) X(RecText, acct_no) X(RecText, email)
TRADING_REQUEST(Req2021Email, TRF_REQ2021)

// ---- 2040 fee lists -------------------------------------------------------------------------
#define TRF_REQ2040(X) X(int, oper_flag) X(RecText, acct_no)
#define TRF_RSP2040(X) X(RecList, alm_b_fare_list) X(RecList, alm_m_fare_list)
TRADING_REQUEST(Req2040FareList, TRF_REQ2040)
TRADING_RESPONSE(Rsp2040FareList, TRF_RSP2040)

// ---- 3010 fund transfer ---------------------------------------------------------------------
#define TRF_REQ3010(X)                                                                             \
    X(int, oper_flag) X(RecText, serial_no) X(RecText, acct_no) X(RecText, access_way)             \
    X(double, exch_bal) X(RecText, remark) X(RecText, cust_id) X(RecText, cust_abbr)               \
    X(RecText, branch_id) X(RecText, c_status) X(RecText, o_teller_id) X(RecText, account_no)      \
    X(RecText, open_bank_name) X(RecText, fund_pwd)
#define TRF_RSP3010(X)                                                                             \
    X(RecText, serial_no) X(RecText, acct_no) X(RecText, cust_id) X(RecText, cust_abbr)            \
    X(RecText, acct_stat) X(RecText, exec_name) X(RecText, exec_cert_num) X(double, curr_bal)      \
    X(double, can_get_cash) X(double, can_use_cash) X(RecList, alm_custtype_list)
TRADING_REQUEST(Req3010Transfer, TRF_REQ3010)
TRADING_RESPONSE(Rsp3010Transfer, TRF_RSP3010)

// ---- 3021 bank money in and out -------------------------------------------------------------
#define TRF_REQ3021(X)                                                                             \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, access_way) X(double, exch_bal)               \
    X(RecText, fund_pwd) X(RecText, remark) X(RecText, cust_id) X(RecText, cust_abbr)              \
    X(RecText, cust_type) X(RecText, branch_id) X(RecText, card_pwd) X(RecText, web_ip)
#define TRF_RSP3021(X)                                                                             \
    X(RecList, alm_custtype_list) X(RecText, serial_no) X(RecText, exch_date)                      \
    X(RecText, is_web_trans)
TRADING_REQUEST(Req3021BankTransfer, TRF_REQ3021)
TRADING_RESPONSE(Rsp3021BankTransfer, TRF_RSP3021)

// ---- 3064 risk notices ----------------------------------------------------------------------
#define TRF_REQ3064(X)                                                                             \
    X(int, oper_flag) X(RecText, branch_id) X(RecText, begin_time) X(RecText, end_time)            \
    X(RecText, acct_no) X(RecText, tip_type)
TRADING_REQUEST(Req3064RiskNotice, TRF_REQ3064)

// ---- 3099 risk degree -----------------------------------------------------------------------
#define TRF_REQ3099(X) X(int, oper_flag)
#define TRF_RSP3099(X) X(RecText, risk_degree1) X(RecText, risk_degree2) X(RecText, risk_grade)
TRADING_REQUEST(Req3099RiskDegree, TRF_REQ3099)
TRADING_RESPONSE(Rsp3099RiskDegree, TRF_RSP3099)

// ---- 3301 money in through the bank's web page ----------------------------------------------
#define TRF_REQ3301(X)                                                                             \
    X(int, oper_flag) X(RecText, exch_date) X(RecText, serial_no) X(RecText, bk_date)              \
    X(RecText, bk_serialno) X(RecText, bk_rspcode) X(RecText, bk_rspmsg)
#define TRF_RSP3301(X) X(RecText, trans_ferin_url)
TRADING_REQUEST(Req3301WebInMoney, TRF_REQ3301)
TRADING_RESPONSE(Rsp3301WebInMoney, TRF_RSP3301)

// ---- 4011 ... 4048 orders -------------------------------------------------------------------
#define TRF_REQ4001(X)                                                                             \
    X(RecText, oper_flag) X(RecText, client_serial_no) X(RecText, acct_no) X(RecText, cust_id)     \
    X(RecText, bank_no) X(RecText, b_market_id) X(RecText, prod_code) X(RecText, offset_flag)      \
    X(RecText, deli_flag) X(RecText, bs) X(double, entr_price) X(int, entr_amount)                 \
    X(RecText, cov_type) X(RecText, match_type) X(RecText, src_match_no)                           \
    X(RecText, order_send_type) X(RecText, auto_send_time_s) X(RecText, auto_send_time_e)          \
    X(RecText, auto_send_stat_s) X(RecText, auto_send_stat_t) X(RecText, auto_send_way)            \
    X(RecText, auto_send_comp) X(RecText, auto_send_price) X(RecText, bourse_id)                   \
    X(double, entr_weight) X(RecText, product_id) X(RecText, order_type)
TRADING_REQUEST(Req4001Order, TRF_REQ4001)

// The order reply has no `oper_flag`.
struct Rsp4001Order {
    // This record is written out by hand because TRADING_RESPONSE would add oper_flag. The member
    // name still has to be exactly rsp_msg: SendRequest assigns the "连接服务器失败" text to it when the
    // transport fails, and a generic caller such as SendChecked shows it in a box when the reply
    // is a refusal.
    std::string rsp_msg;
    // Left out of VisitFields on purpose: SendRequest fills it from the reply header just before
    // it decodes the body, or with "CON00001" after a transport error. If it were visited as well,
    // a body that happened to hold an rsp_code key would overwrite the header's verdict. After a
    // result of -2 it keeps its earlier value, so the return value has to be tested before this
    // code.
    std::string rsp_code;
    // Uses the same key as client_serial_no in Req4001Order. It is a separate member, though:
    // nothing in the encode and decode path copies the request's value across, so it is empty in a
    // fresh record unless the reply body supplies it.
    std::string client_serial_no;
    // Text, not a number, so leading zeros in the body survive decoding. It stays empty in a fresh
    // record when the body has no such key, for instance after a transport error, where
    // SendRequest returns before decoding.
    std::string local_order_no;
    // Self is deduced together with its constness, so a single function serves both directions:
    // the encoder visits a const record and the decoder a mutable one. The visitor is taken by
    // non-const reference, which means callers must pass a named object and not a temporary. The
    // name and parameter order must match what the record macros generate, since DecodeResponse
    // calls it as Rsp::VisitFields(response, decoder).
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        // The calls are listed by hand here, so a new member needs both a declaration above and a
        // visit below. If the visit is forgotten the code still compiles, and the member simply
        // stays empty after every reply.
        visit("rsp_msg", self.rsp_msg);
        // The key string and the member are two separate spellings in this record, unlike in the
        // macro-built ones where one is made from the other. A slip in the string is not caught by
        // the compiler and shows up as a field that is never filled.
        visit("client_serial_no", self.client_serial_no);
        // Decoding looks values up by key, so the position of this call does not affect what is
        // read. Following the order of the declarations merely makes a missing visit easy to spot.
        visit("local_order_no", self.local_order_no);
    }
};

// ---- 4061 order cancel ----------------------------------------------------------------------
#define TRF_REQ4061(X) X(int, oper_flag) X(RecText, cancel_order_no)
// The generated struct has two members and encodes as oper_flag, then cancel_order_no. A record in
// which nothing but the order number "123" was set sends oper_flag 0 and cancel_order_no "123". No
// account field is part of this body, and an empty order number is not rejected here, so the
// caller has to check it before sending. TRADING_REQUEST passes no extra members, so everything in
// the struct travels.
TRADING_REQUEST(Req4061Cancel, TRF_REQ4061)

// ---- 4071 trial close -----------------------------------------------------------------------
#define TRF_REQ4071(X)                                                                             \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, prod_code) X(RecText, cov_bs)                 \
    X(RecText, cov_price) X(int, cov_amount)
#define TRF_RSP4071(X)                                                                             \
    X(RecText, acct_no) X(RecText, cust_abbr) X(RecText, prod_code) X(RecText, remain_long)        \
    X(RecText, remain_short) X(RecText, cov_exch_fare) X(RecText, cov_surplus)                     \
    X(RecText, can_use_bal)
TRADING_REQUEST(Req4071TrialClose, TRF_REQ4071)
TRADING_RESPONSE(Rsp4071TrialClose, TRF_RSP4071)

// ---- 4074 server conditional orders ---------------------------------------------------------
#define TRF_REQ4074(X)                                                                             \
    X(int, oper_flag) X(RecText, start_date) X(RecText, end_date) X(RecText, acct_no)              \
    X(RecText, delegate_type) X(RecText, src_match_no) X(RecText, trigger_status)                  \
    X(RecText, serial_no) X(RecText, exch_type) X(RecText, prod_code) X(double, entr_price)        \
    X(int, entr_amount) X(RecText, entr_price_type) X(RecText, trigger_condition)                  \
    X(RecText, trigger_value_type) X(RecText, trigger_value) X(int, base_adjust_step)              \
    X(int, entr_adjust_step)
TRADING_REQUEST(Req4074ServerPreOrder, TRF_REQ4074)

// ---- 5101 take-delivery applications --------------------------------------------------------
#define TRF_REQ5101(X)                                                                             \
    X(int, oper_flag) X(RecText, local_sheet_no) X(RecText, sheet_no) X(RecText, acct_no)          \
    X(RecText, cust_id) X(RecText, variety_id) X(RecText, app_amount) X(RecText, city_code)        \
    X(RecText, stor_id) X(RecText, take_man) X(RecText, cert_type_id) X(RecText, cert_num)         \
    X(RecText, app_pwd) X(RecText, app_record) X(RecText, take_date) X(RecText, start_date)        \
    X(RecText, end_date)
#define TRF_RSP5101(X)                                                                             \
    X(RecText, local_sheet_no) X(RecText, sheet_no) X(RecText, acct_no) X(RecText, cust_id)        \
    X(RecText, variety_id) X(RecText, app_amount) X(RecText, draw_type) X(RecText, self_draw)      \
    X(RecText, trade_draw) X(RecText, city_code) X(RecText, stor_id) X(RecText, take_man)          \
    X(RecText, cert_type_id) X(RecText, cert_num) X(RecText, app_record) X(RecText, app_date)      \
    X(RecText, app_time) X(RecText, app_exch_date) X(RecText, app_start_date)                      \
    X(RecText, app_end_date) X(RecText, due_take_date) X(RecText, stat) X(RecText, cancel_date)    \
    X(RecText, cancel_time) X(RecText, cancel_exch_date) X(RecText, cancel_record)                 \
    X(RecText, send_stat) X(RecText, take_margin) X(RecText, is_other_take)                        \
    X(RecText, take_affirm) X(RecTable, htm_take_sheet_detail)
TRADING_REQUEST(Req5101TakeSheet, TRF_REQ5101)
TRADING_RESPONSE(Rsp5101TakeSheet, TRF_RSP5101)

// ---- 9010 bank branches ---------------------------------------------------------------------
#define TRF_REQ9010(X)                                                                             \
    X(int, oper_flag) X(RecText, branch_id) X(RecText, is_contain_self) X(RecText, bank_no)
#define TRF_RSP9010(X)                                                                             \
    X(RecText, branch_id) X(RecText, branch_name) X(RecText, branch_level)                         \
    X(RecText, parent_branch_id) X(RecText, bank_no) X(RecText, city_code)                         \
    X(RecText, is_self_bank) X(RecTable, htm_branch_info)
TRADING_REQUEST(Req9010Branch, TRF_REQ9010)
TRADING_RESPONSE(Rsp9010Branch, TRF_RSP9010)

// ---- 9030 system parameter ------------------------------------------------------------------
#define TRF_REQ9030(X)                                                                             \
    X(int, oper_flag) X(RecText, para_id) X(RecText, para_type) X(RecText, para_desc)              \
    X(RecText, para_value)
#define TRF_RSP9030(X)                                                                             \
    X(RecText, para_id) X(RecText, para_type) X(RecText, para_desc) X(RecText, para_value)         \
    X(RecTable, htm_para_info)
TRADING_REQUEST(Req9030Para, TRF_REQ9030)
TRADING_RESPONSE(Rsp9030Para, TRF_RSP9030)

// ---- session transactions: 8006 authentication, 8001 login, 8002 logout, 2202 password reset,
// ---- 6002 paged query -----------------------------------------------------------------------
#define TRF_REQ8006(X)                                                                             \
    X(int, oper_flag) X(RecText, user_type) X(RecText, user_id_type) X(RecText, user_id)           \
    X(RecText, user_pwd) X(RecText, login_ip) X(RecText, bank_no) X(RecText, net_envionment)       \
    X(RecText, net_agent) X(RecText, isSign)
#define TRF_RSP8006(X)                                                                             \
    X(RecText, session_id) X(RecText, session_key) X(RecText, server_code)                         \
    X(RecText, server_name) X(RecText, trans_ip) X(int, trans_port) X(RecText, query_ip)           \
    X(int, query_port) X(RecText, broadcast_ip) X(int, broadcast_port)                             \
    X(RecText, risk_trans_ip) X(int, risk_trans_port) X(RecText, risk_broadcast_ip)                \
    X(int, risk_broadcast_port) X(RecTable, htm_server_list) X(RecList, htm_more_login_list)
TRADING_REQUEST(Req8006Auth, TRF_REQ8006)
TRADING_RESPONSE(Rsp8006Auth, TRF_RSP8006)

#define TRF_REQ8001(X)                                                                             \
    X(int, oper_flag) X(RecText, user_type) X(RecText, user_id_type) X(RecText, user_id)           \
    X(RecText, user_pwd) X(RecText, login_ip) X(RecText, ver_num) X(RecText, is_down_para)         \
    X(RecText, bank_no) X(RecText, login_server_code) X(RecText, isSign) X(RecText, CN)            \
    X(RecText, session_id)
#define TRF_RSP8001(X)                                                                             \
    X(RecText, check_code) X(RecText, member_id) X(RecText, member_name) X(RecText, branch_id)     \
    X(RecText, branch_name) X(RecText, acct_type) X(RecText, user_id) X(RecText, user_name)        \
    X(RecText, sys_date) X(RecText, exch_date) X(RecText, exch_time) X(RecText, last_exch_date)    \
    X(RecText, version) X(RecText, m_sys_stat) X(RecText, b_sys_stat) X(RecText, first_login)      \
    X(RecText, need_change_pwd) X(RecText, last_login_date) X(RecText, last_login_time)            \
    X(RecText, last_lan_ip) X(RecText, last_www_ip) X(RecText, exist_login)                        \
    X(int, no_affirm_rpt_num) X(RecText, comp_stat) X(RecText, auto_entry_menu_id)                 \
    X(RecList, alm_menu_info) X(RecList, alm_cust_type_id) X(RecText, more_login_msg)              \
    X(RecList, alm_take_man_list) X(RecList, alm_role_list) X(RecList, alm_code_table_list)        \
    X(RecList, alm_prod_code_list) X(RecList, alm_variety_list) X(RecList, alm_city_code_list)     \
    X(RecList, alm_fare_type_list) X(RecList, alm_query_list) X(RecList, alm_report_list)          \
    X(RecList, alm_noread_bulletin_list) X(RecText, need_change_email)
TRADING_REQUEST(Req8001Login, TRF_REQ8001)
TRADING_RESPONSE(Rsp8001Login, TRF_RSP8001)

#define TRF_REQ8002(X)                                                                             \
    X(int, oper_flag) X(RecText, user_type) X(RecText, user_id) X(RecText, session_id)
TRADING_REQUEST(Req8002Logout, TRF_REQ8002)
using Rsp8002Logout = RspCommon;

// Fifteen keys, of which oper_flag is the only number. All fifteen are encoded on every send, so a
// caller that uses just the serial_no and code_value pair still sends mail_serial_no and
// mail_code_value as empty strings, and the same holds the other way round. The record neither
// checks nor transforms its fields: exch_pwd and fund_pwd go to the packet exactly as the caller
// stored them. Keep `//` comments out of the list, because the trailing backslash would pull the
// next line into the comment.
#define TRF_REQ2202(X)                                                                             \
    X(int, oper_flag) X(RecText, acct_no) X(RecText, cust_name) X(RecText, cert_type_id)           \
    X(RecText, cert_num) X(RecText, account_no) X(RecText, email) X(RecText, mobile_phone)         \
    X(RecText, serial_no) X(RecText, code_value) X(RecText, exch_pwd) X(RecText, fund_pwd)         \
    X(RecText, term_desc) X(RecText, mail_serial_no) X(RecText, mail_code_value)
// Both keys also occur in the request list, so the two serials of a reply can be copied by name
// into a later request; that copy is up to the caller, as the records are not linked. With the
// common head, decoding this reply visits four keys: rsp_msg, oper_flag, serial_no and
// mail_serial_no. A serial missing from the body leaves its field as it was.
#define TRF_RSP2202(X) X(RecText, serial_no) X(RecText, mail_serial_no)
// A default-constructed record is already valid input for EncodeRequest and yields oper_flag 0 and
// fourteen empty strings. A required field that was forgotten is thus not noticed on this side; it
// travels empty.
TRADING_REQUEST(Req2202ResetPwd, TRF_REQ2202)
TRADING_RESPONSE(Rsp2202ResetPwd, TRF_RSP2202)

#define TRF_REQ6002(X)                                                                             \
    X(int, oper_flag) X(RecText, login_branch_id) X(RecText, login_teller_id)                      \
    X(int, paginal_num) X(int, curr_page) X(RecText, query_id) X(RecList, alm_view_field)
#define TRF_RSP6002(X)                                                                             \
    X(int, paginal_num) X(int, page_count) X(int, curr_page) X(RecList, alm_result)
TRADING_REQUEST(Req6002Query, TRF_REQ6002)
TRADING_RESPONSE(Rsp6002Query, TRF_RSP6002)

// clang-format on

// ---- the rule -------------------------------------------------------------------------------
namespace detail {
// The visitor that EncodeRequest hands to VisitFields. Overload resolution on the member type
// selects the packet call, so the set of overloads defines which types a request may hold. A bool
// member would be promoted to int and travel as a number, while a long would be ambiguous between
// int and double and fail to compile. RecTable has no overload of its own, and no request list
// uses it; tables occur in replies.
struct FieldEncoder {
    // A reference, so the encoder must not outlive the packet. EncodeRequest keeps to this by
    // making the encoder a local that ends with the call.
    CPairPacket& packet;
    // An empty string is passed on like any other value and is not skipped, so the body has the
    // same set of keys however few fields the caller filled.
    void operator()(const char* key, const std::string& value) { packet.AddParameter(key, value); }
    // The cast fixes the width of the value passed to AddParameter at 32 bits. Where int has 32
    // bits itself, as on Windows, it changes no value.
    void operator()(const char* key, int value) { packet.AddParameter(key, int32_t(value)); }
    // The value is handed over unrounded: an entr_price of 251.3 reaches the packet as the nearest
    // double. Any rounding to a price step or to cents has to be done before the record is filled.
    void operator()(const char* key, double value) { packet.AddParameter(key, value); }
    // Among the request lists, only alm_view_field of Req6002Query has this type. An empty list is
    // passed on too, in line with the scalar fields.
    void operator()(const char* key, const ArrayListMsg& value) { packet.AddParameter(key, value); }
};
// The visitor that DecodeResponse and DecodeRecord share. One template replaces the encoder's
// overloads, because T is deduced from the member and GetParameterVal must accept it: string, int,
// double, RecList and RecTable all occur in the response lists. A member of a type that
// GetParameterVal cannot take fails to compile here, not at the list that introduced it.
struct FieldDecoder {
    // Const, so one received packet can be decoded into several records in turn, each picking out
    // the keys it knows.
    const CPairPacket& packet;
    template <class T>
    void operator()(const char* key, T& value) {
        // The visitor reports nothing about absent keys. In a fresh Rsp6002Query, page_count is 0
        // both when the server sent 0 and when it sent no such key. In a reused record the field
        // keeps the previous page's value, say 7, and looks current. Use a fresh record for each
        // reply unless carrying values over is intended.
        packet.GetParameterVal(key, value);  // a missing key leaves the field as it is
    }
};
}  // namespace detail

// Adds every field of the request, in field order, to the body. 0.
template <class Req>
int EncodeRequest(const Req& request, CPairPacket& packet) {
    // Has to be a named local, since VisitFields takes its visitor by non-const reference and a
    // temporary would not bind to it.
    detail::FieldEncoder encoder{packet};
    // Because `request` is const, Self becomes a const type and the encoder sees const members.
    // The packet is not cleared first, so fields are added to whatever it already holds;
    // SendRequest passes a newly made one.
    Req::VisitFields(request, encoder);
    // A constant: field contents are not validated, and SendRequest ignores the value. Checks on a
    // request belong before this call.
    return 0;
}

// Reads every field of the response but the response code from the body; keys the body lacks
// leave their fields as they were. 0.
template <class Rsp>
int DecodeResponse(Rsp& response, const CPairPacket& packet) {
    // Refers to the packet without changing it. SendRequest comes here after it has stored the
    // header's code in the record, and that code survives because the visitor is not shown
    // rsp_code.
    detail::FieldDecoder decoder{packet};
    // Runs for refused replies as well, which is how rsp_msg gets the server's reason. The other
    // fields of a refusal then hold whatever the body happened to contain or their earlier values,
    // so they mean nothing until rsp_code has been compared with "00000000".
    Rsp::VisitFields(response, decoder);
    // Says that decoding ran, not that the transaction succeeded. For a refused order this returns
    // 0 and so does SendRequest; the refusal shows in rsp_code alone, which is what SendChecked
    // tests before it returns true.
    return 0;
}

// Reads the keyed fields of any record (push records included); absent keys change nothing.
template <class Rec>
void DecodeRecord(Rec& record, const CPairPacket& packet) {
    // Works for any type with a static VisitFields and needs no rsp_msg or rsp_code, unlike the
    // SendRequest path. If a record does have an rsp_code outside its visited fields, it is left
    // untouched and the caller must set it.
    detail::FieldDecoder decoder{packet};
    // Members that a TRADING_RECORD declares after its list are not visited, so they keep their
    // values here; local bookkeeping held in them survives when a later packet is decoded into the
    // same record.
    Rec::VisitFields(record, decoder);
}

}  // namespace trading
