// Code helpers of the order side: order instructions, directions, open/close flags, exchange
// codes and lot units, as the order entry, the push handlers and the estimates read them.
#pragma once

#include <string>
#include <string_view>

namespace trading {

// "3", "4" and "5" are the market-price instructions.
bool IsMarketOrderInstr(std::string_view code);
// "b" 1, "s" 2, anything else 0.
int DirectionToInt(std::string_view code);
// Open/close flag "0" 2, "1" 3, "2" 6, "3" 4, anything else 0.
int OpenCloseFlagToCode(std::string_view flag);
// True (finished) unless the state is "1", "o", "p" or "2"; always true without remaining lots.
bool IsOrderFinished(std::string_view state, int remainAmount);
// 0 spot ("4011", "4012"), 1 forward ("4021", "4022"), 2 deferred ("4041" to "4048"), 3 other.
int MarketKindOfExchCode(std::string_view exchCode);
// The quantity of one lot in the price's unit: silver instruments quote per kilogram.
double UnitQuantity(std::string_view prodCode, double measureUnit);
// Exchange code of a deferred order: opening "4041"/"4042", closing "4044"/"4043".
std::string DeferExchCode(std::string_view offsetFlag, std::string_view buySell);

}  // namespace trading
