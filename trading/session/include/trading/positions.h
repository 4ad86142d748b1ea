// Position, storage and frozen-amount records of the customer's account.
#pragma once

#include <string>
#include <vector>

namespace trading {

// One fill of a forward position, valued lot by lot when the position is closed.
struct PosiFill {
    std::string note;
    double margin = 0.0;
    double price = 0.0;
    int lots = 0;
    int openLots = 0;
    bool operator==(const PosiFill&) const = default;
};

// One side (long or short) of a position.
struct PosiSide {
    int amt = 0;       // lots held
    int prev_amt = 0;  // lots not opened today
    int day_open = 0;  // lots opened today
    int can_use = 0;   // lots that may be closed
    double posi_avg_price = 0.0;
    double open_avg_price = 0.0;
    double float_profit = 0.0;
    double margin = 0.0;
    // Lots carried from earlier days: their price, margin and the lots that margin is for.
    double carriedPrice = 0.0;
    double marginTotal = 0.0;
    int marginLots = 0;
    std::vector<PosiFill> fills;
    bool operator==(const PosiSide&) const = default;
};

// One position with its long and short side: a deferred position of the customer data store,
// or an instrument's entry of the forward position tally.
struct DeferPosiInfo {
    std::string prod_code;
    int last_price = 0;  // hundredths, the price last used for the floating profit
    double unit = 0.0;   // worth of one lot and one price unit
    PosiSide longSide;
    PosiSide shortSide;
    bool operator==(const DeferPosiInfo&) const = default;
};

// One variety's storage.
struct StorageInfo {
    int curr_amt = 0;
    int can_use_amt = 0;
    int entr_sell_amt = 0;
    bool operator==(const StorageInfo&) const = default;
};

// The frozen amounts of one group.
struct FrozenInfo {
    double m_long_froz = 0.0;
    double b_long_froz = 0.0;
    double m_short_froz = 0.0;
    double b_short_froz = 0.0;
    bool operator==(const FrozenInfo&) const = default;
};

}  // namespace trading
