/*
 * Keeps a customer's funds, account details, deferred positions, storage and frozen amounts in
 * memory. SetCustInfo takes a query reply, replaces the parts the request asked for and posts
 * window messages; OnDeferQuotation revalues one position when its price changes. Getters return
 * copies or computed figures, not references into the store. The lock guards lastReply and the
 * three maps, and getters that build on SumFloatProfit take it twice on the same thread, so it has
 * to be re-entrant.
 */
#include "trading/cust_data_store.h"

#include <algorithm>
#include <optional>

#include "base/numbers.h"
#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/order_codes.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/trade_messages.h"

namespace trading {
namespace {

// Quotation prices are hundredths of the money unit.
constexpr double kPriceDivisor = 100.0;

void LoadSide(PosiSide& side, const HashtableMsg& t, size_t row, const char* amt,
              const char* canUse, const char* openAvg, const char* posiAvg, const char* margin,
              const char* dayOpen) {
    side.amt = t.GetInt(row, amt);
    side.can_use = t.GetInt(row, canUse);
    side.open_avg_price = t.GetDouble(row, openAvg);
    side.posi_avg_price = t.GetDouble(row, posiAvg);
    side.margin = t.GetDouble(row, margin);
    side.day_open = t.GetInt(row, dayOpen);
    // An amt of 5 with day_open 2 gives 3. The floor keeps the figure at 0 when day_open is larger
    // than amt.
    side.prev_amt = std::max(0, side.amt - side.day_open);
}

// Unit times price difference times lots, with the sign reversed for a short side: unit 1000,
// average 400.00, price 401.50 and 2 lots give 3000 for long and -3000 for short.
double SideProfit(double unit, double priceMoney, double avg, int amt, bool isLong, int32_t price) {
    const double value = isLong ? unit * (priceMoney - avg) * amt : unit * (avg - priceMoney) * amt;
    // With no price the formula would show the whole position value as profit or loss, so 0 is
    // returned. Results within 0.001 of 0 are treated as rounding noise.
    if (price == 0 || (value > -0.001 && value < 0.001)) return 0.0;
    return value;
}

}  // namespace

CCustDataStore::CCustDataStore(CReferenceData& refs, CSessionData& data, CWindowRegistry& windows)
    : refs_(refs), data_(data), windows_(windows) {}

// Takes over only the parts whose request flag is "1", so a partial reply leaves the rest as
// earlier replies set it. Frozen amounts and surplus have no message of their own;
// kMsgCustDataLoaded, posted on each call, covers them.
void CCustDataStore::SetCustInfo(const Rsp1020CustInfo& rsp, const Req1020CustInfo& req) {
    const bool defer = req.qry_defer == "1";
    const bool storageAsked = req.qry_storage == "1";
    const bool fund = req.qry_fund == "1";
    const bool custInfo = req.qry_cust_info == "1";
    {
        CVornGuard guard(lock);
        if (defer) {
            LoadDeferPosi(rsp.htm_td_info);
            lastReply.htm_td_info = rsp.htm_td_info;
        }
        if (req.qry_large == "1") {
            LoadFrozen(rsp.htm_large_info);
            lastReply.htm_large_info = rsp.htm_large_info;
        }
        if (storageAsked) {
            LoadStorage(rsp.hlm_stor_info);
            lastReply.hlm_stor_info = rsp.hlm_stor_info;
        }
        if (fund) CopyFundFields(rsp);
        if (req.qry_surplus == "1") lastReply.r_surplus = rsp.r_surplus;
        if (custInfo) CopyCustFields(rsp);
    }
    using wndkind::kCustData;
    // Messages go out after the guard's block has closed, so this thread no longer holds the lock
    // when receivers are told to fetch the new data.
    if (defer) windows_.PostToWndList(kCustData, kMsgDeferPosiLoaded, 0, 0, true);
    if (storageAsked) windows_.PostToWndList(kCustData, kMsgStorageLoaded, 0, 0, true);
    if (fund) windows_.PostToWndList(kCustData, kMsgFundsChanged, 0, 0, true);
    if (custInfo) windows_.PostToWndList(kCustData, kMsgCustInfoLoaded, 0, 0, true);
    windows_.PostToWndList(kCustData, kMsgCustDataLoaded, 0, 0, true);
}

// Copies field by field because lastReply merges several replies; assigning the whole reply would
// overwrite groups that were not asked for. The caller must hold the lock, as for the Load methods
// and CalcFloatProfit.
void CCustDataStore::CopyFundFields(const Rsp1020CustInfo& r) {
    lastReply.f_curr_bal = r.f_curr_bal;
    lastReply.f_can_use_bal = r.f_can_use_bal;
    lastReply.f_can_get_bal = r.f_can_get_bal;
    lastReply.f_exch_froz_bal = r.f_exch_froz_bal;
    lastReply.f_posi_margin = r.f_posi_margin;
    lastReply.f_base_margin = r.f_base_margin;
    lastReply.f_take_margin = r.f_take_margin;
    lastReply.f_stor_margin = r.f_stor_margin;
    lastReply.f_pt_reserve = r.f_pt_reserve;
    lastReply.f_ag_margin = r.f_ag_margin;
}

void CCustDataStore::CopyCustFields(const Rsp1020CustInfo& r) {
    lastReply.c_acct_no = r.c_acct_no;
    lastReply.c_account_no = r.c_account_no;
    lastReply.c_open_bank_name = r.c_open_bank_name;
    lastReply.c_cust_abbr = r.c_cust_abbr;
    lastReply.c_acct_stat = r.c_acct_stat;
    lastReply.c_branch_id = r.c_branch_id;
    lastReply.c_bank_no = r.c_bank_no;
}

// Starts from an empty map, so a variety missing from the reply disappears. The key is the name
// from GetVarietyName, not the row's id, and GetStorageCanUse must be asked with that name. If two
// rows share a name, the later one wins.
void CCustDataStore::LoadStorage(const HashtableMsg& t) {
    storage.clear();
    for (size_t row = 0; row < t.size(); ++row) {
        StorageInfo& s = storage[GetVarietyName(refs_, t.GetString(row, "s_variety_id"))];
        s.curr_amt = t.GetInt(row, "s_curr_amt");
        s.can_use_amt = t.GetInt(row, "s_can_use_amt");
        s.entr_sell_amt = t.GetInt(row, "s_entr_sell_amt");
    }
}

void CCustDataStore::LoadFrozen(const HashtableMsg& t) {
    frozenAmounts.clear();
    for (size_t row = 0; row < t.size(); ++row) {
        const std::string group = t.GetString(row, "group_id");
        if (group.empty()) continue;
        FrozenInfo& f = frozenAmounts[group];
        f.m_long_froz = t.GetInt(row, "m_long_froz");
        f.b_long_froz = t.GetInt(row, "b_long_froz");
        f.m_short_froz = t.GetInt(row, "m_short_froz");
        f.b_short_froz = t.GetInt(row, "b_short_froz");
    }
}

// Rebuilds the positions and values them at once, so float_profit does not have to wait for the
// next quotation. A repeated code overwrites both sides with the later row.
void CCustDataStore::LoadDeferPosi(const HashtableMsg& t) {
    deferPosis.clear();
    for (size_t row = 0; row < t.size(); ++row) {
        const std::string code = t.GetString(row, "td_prod_code");
        if (code.empty()) continue;
        DeferPosiInfo& p = deferPosis[code];
        if (p.prod_code.empty()) p.prod_code = code;
        // Looked up only while unit is still practically 0, which spares a repeated code a second
        // lookup. For an unknown product unit stays as it is.
        if (p.unit < 0.000001) {
            ProdCodeInfo info;
            if (GetProdInfo(refs_, info, code)) p.unit = UnitQuantity(code, info.measure_unit);
        }
        LoadSide(p.longSide, t, row, "td_long_amt", "td_can_use_long", "td_long_open_avg_price",
                 "td_long_posi_avg_price", "td_long_margin", "td_day_open_long");
        LoadSide(p.shortSide, t, row, "td_short_amt", "td_can_use_short", "td_short_open_avg_price",
                 "td_short_posi_avg_price", "td_short_margin", "td_day_open_short");
        const QuotationInfo q = data_.QuotationOrEmpty(code);
        // lastSettle stands in while last is 0. OnDeferQuotation must choose its price the same
        // way, because it compares it with the last_price stored here.
        CalcFloatProfit(p, q.last != 0 ? q.last : q.lastSettle);
    }
}

void CCustDataStore::CalcFloatProfit(DeferPosiInfo& p, int32_t price) {
    p.last_price = price;
    // The 32 bits are read as unsigned, so a price above 2147483647 does not turn negative. A
    // price of 40150 becomes 401.50.
    const double money = static_cast<uint32_t>(price) / kPriceDivisor;
    // A side without lots is skipped and keeps its old float_profit, which is why SumFloatProfit
    // checks amt before adding.
    if (p.longSide.amt > 0) {
        p.longSide.float_profit =
            SideProfit(p.unit, money, p.longSide.posi_avg_price, p.longSide.amt, true, price);
    }
    if (p.shortSide.amt > 0) {
        p.shortSide.float_profit =
            SideProfit(p.unit, money, p.shortSide.posi_avg_price, p.shortSide.amt, false, price);
    }
}

// Returns early, without messages, when the instrument is not held or its price is unchanged, so
// repeated quotations cause no needless updates.
void CCustDataStore::OnDeferQuotation(const QuotationInfo& q) {
    std::optional<DeferPosiInfo> copy;
    {
        CVornGuard guard(lock);
        auto it = deferPosis.find(q.instID);
        if (it == deferPosis.end()) return;
        const int32_t price = q.last != 0 ? q.last : q.lastSettle;
        if (price == it->second.last_price) return;
        CalcFloatProfit(it->second, price);
        // Copied under the lock, since LoadDeferPosi clears the map and a pointer into it could
        // dangle after the lock is released. With no lots on either side the copy stays empty and
        // nothing is posted.
        if (it->second.longSide.amt > 0 || it->second.shortSide.amt > 0) copy = it->second;
    }
    if (!copy) return;
    windows_.PostToWndList(wndkind::kDeferPosiValue, kMsgDeferPosiRevalued, 0, 0, true);
    windows_.PostToWndList(wndkind::kDeferPosiValue, kMsgDeferPosiValued,
                           ui::PackPtr<ui::WPARAM>(&*copy), 0, false);
}

Rsp1020CustInfo CCustDataStore::GetCustInfo() const {
    CVornGuard guard(lock);
    return lastReply;
}

std::string CCustDataStore::GetCustAbbr() const {
    CVornGuard guard(lock);
    return lastReply.c_cust_abbr;
}

double CCustDataStore::SumFloatProfit() const {
    CVornGuard guard(lock);
    double sum = 0.0;
    for (const auto& [code, p] : deferPosis) {
        if (p.longSide.amt > 0) sum += p.longSide.float_profit;
        if (p.shortSide.amt > 0) sum += p.shortSide.float_profit;
    }
    return sum;
}

// Balances are stored as the reply's text and parsed here. Holding the lock across the nested
// SumFloatProfit call makes balances and profit come from the same state.
FundSummary CCustDataStore::GetFundSummary() const {
    CVornGuard guard(lock);
    FundSummary s;
    s.f_curr_bal = base::AtoF(lastReply.f_curr_bal);
    s.f_can_use_bal = base::AtoF(lastReply.f_can_use_bal);
    s.f_exch_froz_bal = base::AtoF(lastReply.f_exch_froz_bal);
    s.floatProfit = SumFloatProfit();
    return s;
}

FundTexts CCustDataStore::GetFundTexts() const {
    CVornGuard guard(lock);
    FundTexts t;
    t.f_curr_bal = lastReply.f_curr_bal;
    t.f_can_use_bal = lastReply.f_can_use_bal;
    t.f_exch_froz_bal = lastReply.f_exch_froz_bal;
    t.floatProfit = DoubleToString(SumFloatProfit(), true);
    return t;
}

// An open loss lowers the usable balance but an open profit does not raise it: 1000 with a loss of
// 200 gives 800, with a profit of 200 it stays 1000.
double CCustDataStore::GetUsableFunds() const {
    CVornGuard guard(lock);
    const double s = SumFloatProfit();
    const double usable = base::AtoF(lastReply.f_can_use_bal);
    return s < 0 ? usable + s : usable;
}

bool CCustDataStore::GetFrozen(const std::string& groupId, FrozenInfo& out) const {
    CVornGuard guard(lock);
    auto it = frozenAmounts.find(groupId);
    if (it == frozenAmounts.end()) return false;
    out = it->second;
    return true;
}

int CCustDataStore::GetStorageCanUse(const std::string& varietyName) const {
    CVornGuard guard(lock);
    auto it = storage.find(varietyName);
    return it == storage.end() ? 0 : it->second.can_use_amt;
}

int CCustDataStore::GetDeferCanUse(const std::string& prodCode, bool isLong) const {
    CVornGuard guard(lock);
    auto it = deferPosis.find(prodCode);
    if (it == deferPosis.end()) return 0;
    return isLong ? it->second.longSide.can_use : it->second.shortSide.can_use;
}

std::map<std::string, StorageInfo> CCustDataStore::GetStorageMap() const {
    CVornGuard guard(lock);
    return storage;
}

std::map<std::string, DeferPosiInfo> CCustDataStore::GetDeferPosiMap() const {
    CVornGuard guard(lock);
    return deferPosis;
}

bool CCustDataStore::GetDeferPosi(DeferPosiInfo& out, const std::string& prodCode) const {
    CVornGuard guard(lock);
    auto it = deferPosis.find(prodCode);
    if (it == deferPosis.end()) return false;
    out = it->second;
    return true;
}

}  // namespace trading
