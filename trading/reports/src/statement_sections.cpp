// The statement's sections from the 6007 reply: the customer, fund and fund-movement pair
// tables with the net amount, and the five grids with their columns.
#include <cstdio>
#include <cstdlib>

#include "trading/reports/report_base.h"
#include "trading/shell/trading_utilities.h"

namespace trading::reports {

namespace {

std::string Money(const std::string& text) { return shell::FormatMoney(text); }

// One column of a grid. key picks the value out of each reply row, money sends that value through
// Money, and a wrapBytes above zero turns wrapping on in the column that BuildGrid hands to the
// grid.
struct GridColumn {
    const char* heading;
    const char* key;
    int width;
    bool money;
    int wrapBytes;  // 0: no wrap
};

// Cells form one flat, row-major list with the headings in front, so 3 columns and 2 data rows
// give 9 cells. Cells and columns are appended while rows is overwritten, so the grid must start
// empty; a second call on the same grid would leave cells and rows out of step.
void BuildGrid(ReportGrid& grid, const HashtableMsg& list, const std::vector<GridColumn>& columns) {
    for (const GridColumn& c : columns) grid.cells.push_back(c.heading);
    for (size_t r = 0; r < list.size(); ++r)
        for (const GridColumn& c : columns) {
            const std::string value = list.GetString(r, c.key);
            grid.cells.push_back(c.money ? Money(value) : value);
        }
    // Counts the data rows; the heading row is in cells but not in this number.
    grid.rows = int(list.size());
    for (const GridColumn& c : columns)
        grid.columns.push_back({c.width, c.wrapBytes > 0, c.wrapBytes});
}

}  // namespace

// The sections append to member lists, so a second call on the same object would repeat the pairs.
// kind and organisation must be set beforehand, because the order of the fund entries, one grid
// heading and the customer widths depend on them.
void CReportBase::BuildStatement(const Rsp6007ReportData& reply) {
    BuildCustomerSection(reply);
    BuildFundSection(reply);
    BuildFundDetailSection(reply);
    BuildGrids(reply);
}

void CReportBase::BuildCustomerSection(const Rsp6007ReportData& reply) {
    // Row 0 is read below, so an empty table leaves the section without pairs and the widths
    // untouched.
    if (reply.risk.size() == 0) return;
    const HashtableMsg& t = reply.risk;
    customerPairs.push_back({"交易编码", t.GetString(0, "acct_no"), true});
    customerPairs.push_back({"客户名称", t.GetString(0, "cust_abbr"), true});
    customerPairs.push_back({"会员单位", organisation, true});
    customerPairs.push_back({"银行账号", t.GetString(0, "account_no"), true});
    customerPairs.push_back({"风险度", t.GetString(0, "risk_index"), true});
    customerPairs.push_back({"追缴资金", Money(t.GetString(0, "need_bal")), false});
    // The length is in bytes, not characters. Past 24 bytes each further byte moves two units from
    // the middle width to the last: 30 bytes give L = 12 and the widths 33, 21, 46. The three add
    // up to 100, as do the plain 33, 33, 34.
    const int n = int(organisation.size());
    const int L = n > 24 ? 2 * n - 48 : 0;
    customerValueWidths = {33, 33 - L, 34 + L};
}

void CReportBase::BuildFundSection(const Rsp6007ReportData& reply) {
    if (reply.fund.size() == 0) return;
    static const char* const kDaily[][2] = {
        {"上期余额", "last_bal"},        {"本期持仓保证金", "margin"},
        {"交割保证金", "deli_margin"},   {"本期余额", "curr_bal"},
        {"溢短备付金", "reserve"},       {"基础保证金", "base_margin"},
        {"本期可用", "curr_can_use"},    {"交割准备金", "deli_prepare"},
        {"法律冻结", "long_froz"},       {"提货保证金", "take_margin"},
        {"仓储保证金", "stor_fare_froz"}, {"上期持仓保证金", "last_margin"},
        {"上期提货保证金", "last_take_margin"}, {"上期仓储保证金", "last_stor_fare_froz"}};
    // The same 14 keys as the daily table in another order, with a different label for margin.
    static const char* const kMonthly[][2] = {
        {"上期余额", "last_bal"},         {"本期余额", "curr_bal"},
        {"本期可用", "curr_can_use"},     {"交易保证金", "margin"},
        {"溢短备付金", "reserve"},        {"交割准备金", "deli_prepare"},
        {"交割保证金", "deli_margin"},    {"基础保证金", "base_margin"},
        {"法律冻结", "long_froz"},        {"上期持仓保证金", "last_margin"},
        {"上期提货保证金", "last_take_margin"}, {"上期仓储保证金", "last_stor_fare_froz"},
        {"提货保证金", "take_margin"},    {"仓储保证金", "stor_fare_froz"}};
    // Both tables must keep the same number of entries. With unequal lengths the two array types
    // differ, the expression falls back to a pointer and the loop below no longer compiles.
    const auto& table = kind == ReportKind::kDaily ? kDaily : kMonthly;
    for (const auto& entry : table)
        fundPairs.push_back({entry[0], Money(reply.fund.GetString(0, entry[1])), false});
    // The blank pair brings the 14 entries to 15, a multiple of three like the 6 customer pairs
    // and the 24 detail pairs.
    fundPairs.push_back({"", "", false});
}

void CReportBase::BuildFundDetailSection(const Rsp6007ReportData& reply) {
    if (reply.fundDetail.size() == 0) return;
    static const char* const kItems[][2] = {
        {"存入金额", "in_bal"},        {"转出金额", "out_bal"},       {"买入金额", "buy_bal"},
        {"卖出金额", "sell_bal"},      {"本期盈亏", "surplus"},       {"交易手续费", "exch_fare"},
        {"交割手续费", "deli_fare"},   {"质押登记费", "impawn_fare"}, {"租借登记费", "lend_fare"},
        {"溢短金额", "diff_bal"},      {"品种升贴水", "variety_agio"}, {"条块升贴水", "item_agio"},
        {"品牌升贴水", "brand_agio"},  {"白银滞纳金", "ag_late_fare"}, {"白银罚款", "ag_amerce"},
        {"仓储费", "storage_fee"},     {"运保费", "trans_fee"},       {"超期费", "over_due_fee"},
        {"递延费", "defer_fee"},       {"违约金", "breach_fee"},      {"入账利息", "incr_inte"},
        {"出入库费", "inquiryspotreg_fee"}, {"询价交易手续费", "nontrade_fare"}, {"", ""}};
    // The net amount is a plain sum with no table of signs, so an outgoing item lowers it only if
    // the reply sends it negative: "100.00" and "-20.50" give "79.50".
    double sum = 0;
    for (const auto& entry : kItems) {
        const std::string raw = reply.fundDetail.GetString(0, entry[1]);
        fundDetailPairs.push_back({entry[0], Money(raw), false});
        // The raw text is parsed rather than the formatted one, so the total does not depend on
        // how Money writes amounts. Text that does not start with a number adds 0.
        sum += std::strtod(raw.c_str(), nullptr);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", sum);
    netAmount = Money(text);
}

// Each call ties one reply table to one grid member. The heading of the settlement price is chosen
// by kind, which therefore has to be set before the grids are built.
void CReportBase::BuildGrids(const Rsp6007ReportData& reply) {
    BuildGrid(storage, reply.storage,
              {{"交割品种", "variety_id", 0, false, 0}, {"上期库存", "last_amt", 0, false, 0},
               {"可用库存", "curr_can_use", 0, false, 0}, {"待提库存", "app_froz_amt", 0, false, 0},
               {"质押库存", "impawn_amt", 0, false, 0}, {"冻结库存", "froz_amt", 0, false, 0},
               {"本期买入", "buy_amt", 0, false, 0}, {"本期卖出", "sell_amt", 0, false, 0},
               {"本期存入", "in_amt", 0, false, 0}, {"本期提出", "out_amt", 0, false, 0},
               {"库存总量", "curr_amt", 0, false, 0}});
    BuildGrid(defer, reply.defer,
              {{"合约代码", "prod_code", 12, false, 0}, {"持仓方向", "long_short", 9, false, 0},
               {"上期持仓", "last_amt", 9, false, 0}, {"本期开仓", "open_amt", 9, false, 0},
               {"本期平仓", "cov_amt", 9, false, 0}, {"本期交收", "deli_amt", 9, false, 0},
               {"中立仓建仓", "mid_deli_amt", 9, false, 8}, {"本期持仓量", "curr_amt", 9, false, 8},
               {"开仓均价", "open_price", 13, true, 0}, {"持仓均价", "hold_price", 13, true, 0}});
    BuildGrid(surplus, reply.surplus,
              {{"合约代码", "prod_code", 0, false, 0},
               {kind == ReportKind::kMonthly ? "期末结算价" : "本期结算价", "settle_price", 0, true, 0},
               {"本期盈亏", "market_surplus", 0, true, 0}});
    // The widths of this grid and of the fund flow below each add up to 100, so widening one
    // column means narrowing another to keep that total.
    BuildGrid(matchFlow, reply.matchFlow,
              {{"成交编号", "match_no", 19, false, 0}, {"报单号", "order_no", 12, false, 0},
               {"合约代码", "prod_code", 10, false, 0}, {"交易方向", "exch_code", 14, false, 0},
               {"成交价格", "match_price", 10, true, 0}, {"成交数量", "match_amt", 7, false, 4},
               {"成交金额", "match_bal", 16, true, 0}, {"手续费", "exch_fare", 12, true, 0}});
    BuildGrid(fundFlow, reply.fundInOutFlow,
              {{"交易日期", "exch_date", 15, false, 0}, {"交易流水号", "serial_no", 15, false, 0},
               {"存取方向", "access_way", 15, false, 0}, {"发生金额", "exch_bal", 15, true, 0},
               {"银行日期", "bk_date", 15, false, 0}, {"银行流水号", "bk_seq_no", 25, false, 0}});
}

}  // namespace trading::reports
