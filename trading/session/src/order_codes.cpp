/*
 * Maps the short text codes of orders and deals to the numbers and exchange codes the session
 * works with. The functions are stateless lookups, and an input they do not list falls to a
 * default instead of an error.
 */
#include "trading/order_codes.h"

namespace trading {

bool IsMarketOrderInstr(std::string_view code) { return code == "3" || code == "4" || code == "5"; }

int DirectionToInt(std::string_view code) {
    if (code == "b") return 1;
    if (code == "s") return 2;
    return 0;
}

int OpenCloseFlagToCode(std::string_view flag) {
    if (flag == "0") return 2;
    if (flag == "1") return 3;
    if (flag == "2") return 6;
    if (flag == "3") return 4;
    return 0;
}

bool IsOrderFinished(std::string_view state, int remainAmount) {
    // With nothing left the order is finished whatever its state, so state "o" with 0 remaining
    // returns true.
    if (remainAmount <= 0) return true;
    return !(state == "1" || state == "o" || state == "p" || state == "2");
}

int MarketKindOfExchCode(std::string_view code) {
    if (code == "4011" || code == "4012") return 0;
    if (code == "4021" || code == "4022") return 1;
    if (code.size() == 4 && code.substr(0, 3) == "404" && code[3] >= '1' && code[3] <= '8') {
        return 2;
    }
    return 3;
}

double UnitQuantity(std::string_view prodCode, double measureUnit) {
    if (prodCode == "Ag99.9" || prodCode == "Ag(T+D)") return measureUnit / 1000.0;
    return measureUnit;
}

std::string DeferExchCode(std::string_view offsetFlag, std::string_view buySell) {
    if (offsetFlag == "0") return buySell == "b" ? "4041" : "4042";
    // Flag "1" with "b" gives 4044, and a side other than "b" counts as a sell.
    return buySell == "b" ? "4044" : "4043";
}

}  // namespace trading
