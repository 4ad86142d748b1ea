// The demonstration exchange's account book: what the reference transactions list, and how the
// deals of the order pushes move the customer's funds, storage and deferred positions.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "trade_server/trade_server.h"

namespace trade_server {

namespace {

// Formats money and averages with two decimals, so 1234.5 becomes "1234.50".
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// One direction of a deferred position. The margin is what its opening deals froze and is still
// held, not a figure recalculated from the current price.
struct Side {
    int amt = 0;
    // Lots opened since the book was made; BookDeal never lets this exceed amt.
    int dayOpen = 0;
    double avg = 0.0;
    double margin = 0.0;
};

// Each row holds a code type, a code and its text. Transaction 1001 sends the table as it stands,
// so a code is named to the client only if it has a row here.
const char* const kCodeNames[][3] = {
    {"exch_code", "4011", "现货买入"},   {"exch_code", "4012", "现货卖出"},
    {"exch_code", "4021", "远期买入"},   {"exch_code", "4022", "远期卖出"},
    {"exch_code", "4041", "延期开多"},   {"exch_code", "4042", "延期开空"},
    {"exch_code", "4043", "延期平多"},   {"exch_code", "4044", "延期平空"},
    {"exch_code", "4045", "交收买入"},   {"exch_code", "4046", "交收卖出"},
    {"exch_code", "4047", "中立仓买入"}, {"exch_code", "4048", "中立仓卖出"},
    {"b_entr_stat", "1", "待报入"},      {"b_entr_stat", "o", "已报入"},
    {"b_entr_stat", "p", "部分成交"},    {"b_entr_stat", "c", "全部成交"},
    {"b_entr_stat", "d", "已撤销"},      {"b_entr_stat", "2", "无效"},
};

// Limit orders carry their price; market instructions ("3" to "5") and the delivery and
// neutral-warehouse applications (4045 to 4048) go without one.
bool NeedsPrice(const std::string& code, const std::string& orderType) {
    const bool market = orderType == "3" || orderType == "4" || orderType == "5";
    // The comparison is textual, which orders the codes correctly because all of them have four
    // digits.
    return !market && code < "4045";
}

// The price of a request; 0 for a text that is no number.
double PriceOf(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The parse counts only if it consumed something and reached the end of the text: "400.5"
    // gives 400.5, while "" and "400x" give 0.
    return end != text.c_str() && *end == '\0' ? v : 0.0;
}

}  // namespace

// The state behind the demonstration account, read and changed by the handlers under mutex_. The
// balance includes the frozen part, so the available funds are balance - frozen. The frozen amount
// equals the sum of the margins of all sides, because BookDeal changes both by the same amount.
struct TradeServer::AccountBook {
    DemoAccount account;
    double balance = 0.0;
    double frozen = 0.0;
    std::map<std::string, std::pair<Side, Side>> positions;  // long, short
    // Amounts are in measuring units, not lots: one lot of an instrument with a measureUnit of
    // 1000 counts as 1000.
    std::map<std::string, int> storage;                      // by variety id
    std::vector<Row> preOrders;
    // Number of the last stored conditional order; it only grows, so serial numbers are not reused
    // within one book.
    unsigned preOrderSerial = 0;

    // The pointer refers into account.instruments and holds only as long as that list is left
    // alone. An unknown code gives null, which the callers have to test.
    const DemoInstrument* Find(const std::string& code) const {
        for (const DemoInstrument& i : account.instruments)
            if (i.code == code) return &i;
        return nullptr;
    }
};

// Applies one deal of an order to the book. Spot codes move balance and storage, the deferred
// codes 4041 to 4044 move a position and its margin, and other codes leave the book as it is. It
// takes no lock itself, although the handlers guard the same book with mutex_, so it relies on its
// caller to hold that mutex.
void TradeServer::BookDeal(const BookedOrder& o, int lots) {
    // Without KeepDemoAccount there is no book, and deals then have no effect on funds.
    if (!book_) return;
    AccountBook& b = *book_;
    const DemoInstrument* inst = b.Find(o.instId);
    if (!inst) return;
    const double price = std::atof(o.price.c_str());
    // Silver is quoted per kilogram while its unit is in grams.
    const double unit = o.instId.rfind("Ag", 0) == 0 ? inst->measureUnit / 1000 : inst->measureUnit;
    // Two lots at 400 with a unit of 1000 are worth 800000. A silver contract with a measureUnit
    // of 1 has a unit of 0.001, so two lots at 5000 are worth 10.
    const double value = price * unit * lots;
    if (o.code == "4011") {
        b.balance -= value;
        b.storage[inst->varietyId] += int(inst->measureUnit) * lots;
    } else if (o.code == "4012") {
        b.balance += value;
        b.storage[inst->varietyId] -= int(inst->measureUnit) * lots;
    } else if (o.code >= "4041" && o.code <= "4044") {
        // The lookup creates an empty pair on the first deal of an instrument. The pair stays
        // after everything is closed, so 1020 goes on listing it with zero lots.
        auto& [lng, sht] = b.positions[o.instId];
        const bool opening = o.code == "4041" || o.code == "4042";
        // 4041 and 4043 open and close the long side, 4042 and 4044 the short side.
        Side& side = (o.code == "4041" || o.code == "4043") ? lng : sht;
        if (opening) {
            // The average is weighted by lots and must be computed before amt grows: 2 lots at 400
            // and 1 more at 406 give (800 + 406) / 3 = 402.
            side.avg = (side.avg * side.amt + price * lots) / (side.amt + lots);
            side.amt += lots;
            side.dayOpen += lots;
            side.margin += value * b.account.marginRate;
            b.frozen += value * b.account.marginRate;
        } else {
            // No more is closed than is held, so amt cannot fall below zero even if several
            // accepted orders together exceed the position.
            const int closed = std::min(lots, side.amt);
            // The margin is released in proportion to the lots closed: 300 held for 3 lots
            // releases 100 for one. An empty side releases nothing, which also avoids a division
            // by zero.
            const double released = side.amt ? side.margin * closed / side.amt : 0.0;
            // A short side gains when the price falls: opened at 402 and closed at 400 with a unit
            // of 1000, one lot adds -1 * (400 - 402) * 1000 = 2000 to the balance.
            const double sign = &side == &lng ? 1.0 : -1.0;
            b.balance += sign * (price - side.avg) * unit * closed;
            side.margin -= released;
            b.frozen -= released;
            side.amt -= closed;
            // Closing uses up older lots first. With 5 lots held, 2 of them opened today, closing
            // 2 leaves the count at 2, and closing 2 more leaves one lot and a count of 1.
            side.dayOpen = std::min(side.dayOpen, side.amt);
        }
    }
}

// Installs a fresh book and registers the transactions that work on it. A repeated call replaces
// the book, so positions, storage and conditional orders start empty again.
void TradeServer::KeepDemoAccount(DemoAccount account, int matchLots) {
    auto book = std::make_shared<AccountBook>();
    book->account = account;
    book->balance = account.balance;
    {
        // The book is published before the handlers below are registered, because they dereference
        // book_ without a test.
        std::lock_guard<std::mutex> lock(mutex_);
        book_ = book;
        orderPushes_.enabled = true;
        orderPushes_.matchLots = matchLots;
    }
    // Orders are accepted unless the account cannot carry them: the refusals carry the
    // server's own texts.
    for (const char* code : {"4011", "4012", "4021", "4022", "4041", "4042", "4043", "4044",
                             "4045", "4046", "4047", "4048"}) {
        // Each handler owns its code as a string, so the comparisons below compare text and not
        // pointers. The handler only reads the book; funds and positions move later, when BookDeal
        // receives the deals.
        On(code, [this, code = std::string(code)](const Request& request) {
            Reply reply;
            std::lock_guard<std::mutex> lock(mutex_);
            const AccountBook& b = *book_;
            const DemoInstrument* inst = b.Find(request.Param("prod_code"));
            const int lots = std::atoi(request.Param("entr_amount").c_str());
            // This test comes first because the later branches dereference inst. A quantity that
            // is no number is read as 0 and refused by the next one.
            if (!inst) {
                reply.rspCode = "HJ400101";
                reply.rspMsg = "合约代码不存在";
            } else if (lots <= 0) {
                reply.rspCode = "HJ400104";
                reply.rspMsg = "委托数量必须大于0";
            } else if (NeedsPrice(code, request.Param("order_type")) &&
                       !(PriceOf(request.Param("entr_price")) > 0)) {
                reply.rspCode = "HJ400105";
                reply.rspMsg = "委托价格无效";
            } else if (code == "4043" || code == "4044") {
                // A find is used because looking at a position must not create one; an instrument
                // without an entry counts as 0 lots held.
                auto it = b.positions.find(inst->code);
                const int held = it == b.positions.end()
                                     ? 0
                                     : (code == "4043" ? it->second.first.amt : it->second.second.amt);
                if (lots > held) {
                    reply.rspCode = "HJ400102";
                    reply.rspMsg = "可平仓数量不足";
                }
            } else if (code == "4041" || code == "4042" || code == "4011") {
                const double price = std::atof(request.Param("entr_price").c_str());
                const double rate = code == "4011" ? 1.0 : b.account.marginRate;
                // A spot purchase needs its full value, an opening only the margin: 2 lots at 400
                // with a unit of 1000 and a rate of 0.1 need 80000. An order that needs exactly
                // the available funds is accepted.
                if (price * inst->measureUnit * lots * rate > b.balance - b.frozen) {
                    reply.rspCode = "HJ400103";
                    reply.rspMsg = "可用资金不足";
                }
            }
            // The code is still the success code only if no branch above refused, so a refusal
            // keeps its own text.
            if (reply.rspCode == "00000000") reply.rspMsg = "交易成功";
            return reply;
        });
    }
    On("4061", [](const Request&) {
        Reply reply;
        reply.rspMsg = "撤单成功";
        return reply;
    });
    On("1001", [](const Request&) {
        std::vector<Row> rows;
        for (const auto& c : kCodeNames)
            rows.push_back({{"code_type", c[0]}, {"code_id", c[1]}, {"code_desc", c[2]}});
        Reply reply;
        reply.Add("htm_code_list", TableText(rows));
        return reply;
    });
    // The handler holds its own copy of the account, so it needs no lock, and its list stays as it
    // was at registration.
    On("1002", [account](const Request&) {
        std::vector<Row> rows;
        for (const DemoInstrument& i : account.instruments) {
            char tick[32], unit[32];
            // %g drops trailing zeros: 0.01 stays "0.01" and 1000 becomes "1000". From a million
            // on it would switch to exponent form.
            std::snprintf(tick, sizeof tick, "%g", i.tick);
            std::snprintf(unit, sizeof unit, "%g", i.measureUnit);
            rows.push_back({{"prod_code", i.code},
                            {"prod_name", i.name},
                            {"variety_id", i.varietyId},
                            {"tick", tick},
                            {"measure_unit", unit},
                            {"market_id", i.marketId},
                            {"active_flag", "1"},
                            {"prod_group_id", i.marketId == "02" ? "G1" : ""}});
        }
        Reply reply;
        reply.Add("htm_prod_code", TableText(rows));
        return reply;
    });
    // Instruments without a variety id are left out; the id also serves as name and abbreviation.
    On("1004", [account](const Request&) {
        std::vector<Row> rows;
        for (const DemoInstrument& i : account.instruments)
            if (!i.varietyId.empty())
                rows.push_back({{"variety_id", i.varietyId}, {"name", i.varietyId},
                                {"abbr", i.varietyId}, {"destroy_flag", "0"}});
        Reply reply;
        reply.Add("htm_variety_list", TableText(rows));
        return reply;
    });
    // Reports funds, positions and storage under one lock, so the three parts describe the same
    // moment. The customer's name is added only when qry_cust_info is "1".
    On("1020", [this](const Request& request) {
        Reply reply;
        std::lock_guard<std::mutex> lock(mutex_);
        const AccountBook& b = *book_;
        if (request.Param("qry_cust_info") == "1") reply.Add("c_cust_abbr", "测试客户");
        reply.Add("f_curr_bal", Num(b.balance))
            .Add("f_can_use_bal", Num(b.balance - b.frozen))
            .Add("f_exch_froz_bal", Num(b.frozen));
        std::vector<Row> td;
        for (const auto& [code, sides] : b.positions) {
            const Side& l = sides.first;
            const Side& s = sides.second;
            // The book keeps one average per side, sent both as opening and as position average.
            // Nothing is reserved for pending closes, so the usable lots equal the held ones.
            td.push_back({{"td_prod_code", code},
                          {"td_long_amt", std::to_string(l.amt)},
                          {"td_short_amt", std::to_string(s.amt)},
                          {"td_can_use_long", std::to_string(l.amt)},
                          {"td_can_use_short", std::to_string(s.amt)},
                          {"td_day_open_long", std::to_string(l.dayOpen)},
                          {"td_day_open_short", std::to_string(s.dayOpen)},
                          {"td_long_open_avg_price", Num(l.avg)},
                          {"td_short_open_avg_price", Num(s.avg)},
                          {"td_long_posi_avg_price", Num(l.avg)},
                          {"td_short_posi_avg_price", Num(s.avg)},
                          {"td_long_margin", Num(l.margin)},
                          {"td_short_margin", Num(s.margin)}});
        }
        std::vector<Row> stor;
        for (const auto& [variety, amount] : b.storage)
            stor.push_back({{"s_variety_id", variety},
                            {"s_curr_amt", std::to_string(amount)},
                            {"s_can_use_amt", std::to_string(amount)},
                            {"s_entr_sell_amt", "0"}});
        reply.Add("htm_td_info", TableText(td)).Add("hlm_stor_info", TableText(stor));
        return reply;
    });
    // Keeps the conditional orders: oper_flag "2" stores one, "4" marks one as withdrawn, and any
    // other value lists them.
    On("4074", [this](const Request& request) {
        Reply reply;
        std::lock_guard<std::mutex> lock(mutex_);
        AccountBook& b = *book_;
        const std::string oper = request.Param("oper_flag");
        if (oper == "2") {
            if (request.Param("prod_code").empty() || !b.Find(request.Param("prod_code"))) {
                reply.rspCode = "HJ407401";
                reply.rspMsg = "合约代码不存在";
                return reply;
            }
            Row row;
            // All request fields are kept. The serial number and status are set afterwards, so
            // values the client sent under those names do not survive.
            for (const auto& [k, v] : request.params) row[k] = v;
            row["serial_no"] = "P" + std::to_string(++b.preOrderSerial);
            row["trigger_status"] = "0";
            b.preOrders.push_back(row);
        } else if (oper == "4") {
            // The row is marked, not erased, so it can still be listed under status "2". An
            // unknown serial number changes nothing and is still answered as a success.
            for (Row& row : b.preOrders)
                if (row["serial_no"] == request.Param("serial_no")) row["trigger_status"] = "2";
        } else {
            // The server's row layout: thirty columns, the unused ones empty.
            const std::string status = request.Param("trigger_status");
            std::vector<std::vector<std::string>> rows;
            for (Row& row : b.preOrders) {
                // An empty status in the request lists all rows.
                if (!status.empty() && row["trigger_status"] != status) continue;
                // The client reads these columns by position, so the indexes are part of the
                // protocol; those not assigned below stay empty.
                std::vector<std::string> r(30);
                r[0] = row["serial_no"];
                r[1] = row["acct_no"];
                r[3] = row["delegate_type"];
                r[4] = row["src_match_no"];
                r[5] = row["exch_type"];
                r[6] = row["prod_code"];
                r[7] = row["entr_price"];
                r[8] = row["entr_amount"];
                r[9] = row["entr_price_type"];
                r[10] = row["trigger_condition"];
                r[11] = row["trigger_value_type"];
                r[12] = row["trigger_value"];
                r[13] = row["base_adjust_step"];
                r[14] = row["entr_adjust_step"];
                r[15] = row["trigger_status"];
                r[26] = "0";
                rows.push_back(r);
            }
            reply.Add("alm_result", ListText(rows));
        }
        return reply;
    });
}

// Returns a copy, so the caller can go through the orders without holding the lock; without a book
// the list is empty.
std::vector<Row> TradeServer::ServerPreOrders() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return book_ ? book_->preOrders : std::vector<Row>{};
}

}  // namespace trade_server
