// What the order panel's choices make of an order: the instructions offered, the submit caption,
// the input checks, and the maximum lots that funds, positions or storage allow.
#pragma once

#include <string>
#include <vector>

#include "trading/orders/trade_codes.h"
#include "trading/positions.h"

namespace trading::orders {

// Order instruction codes: "0" plain limit; "3" to "5" are market instructions.
inline constexpr const char* kPlainLimitInstr = "0";
struct OrderInstruction {
    const char* code;
    const char* name;
};
// The instructions the combo offers for a market and deferred mode (all six, or the plain limit
// alone for delivery and neutral-warehouse applications).
std::vector<OrderInstruction> OfferedInstructions(const std::string& marketId, DeferMode mode);

// The submit button's caption from the code's display name: whole for "4045"/"4046", otherwise
// without its first two characters.
std::string SubmitCaption(const std::string& exchCode, const std::string& displayName);

// The input checks of submit and pre-order: the message of the first that fails, or empty. The
// price is checked only where the order needs one (see OrderNeedsPrice).
std::string CheckOrderInput(bool instrumentSelected, const std::string& lotsText,
                            const std::string& priceText, bool priceNeeded);
// A limit order needs a price of its own; market instructions and the delivery and
// neutral-warehouse applications go without one.
bool OrderNeedsPrice(const std::string& exchCode, const std::string& instruction);

// The margin relief of opening on the smaller side of a position group; 0 unless opening.
double OppositeMarginRelief(bool opening, bool buy, const FrozenInfo& frozen);
// Lots the funds pay for, cut towards zero.
int LotsFromFunds(double funds, double margin, double fee, double relief);

// Everything the maximum lots read, gathered by the panel from the session.
struct MaxLotsInput {
    std::string instrument;
    std::string marketId;
    std::string exchCode;
    double funds = 0.0;        // usable funds less a floating loss
    double margin = 0.0;       // of one lot at the order's price
    double fee = 0.0;          // of one lot
    double relief = 0.0;       // OppositeMarginRelief
    double measureUnit = 0.0;  // of the instrument
    int canUseLong = 0;
    int canUseShort = 0;
    int storageOfInstrument = 0;  // can-use storage kept under the instrument code
    int storageOfVariety = 0;     // can-use storage of the instrument's storage variety
    bool hasVariety = false;      // the instrument has a storage variety
};
// The maximum lots; -1 when none applies (an unknown code, or a unit that rounds to 0).
int CalcMaxLots(const MaxLotsInput& in);

}  // namespace trading::orders
