// The conditional orders not yet sent, indexed for the check of a price push: by instrument, by
// the quotation price they compare and by their comparison, each list sorted by trigger price,
// so that a check visits only the orders that fire. Built from the list's records under its
// lock and used without it; a change of the records makes a new one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trading/orders/cond_order_list.h"

namespace trading::orders {

class CondOrderIndex {
  public:
    struct Entry {
        double triggerPrice = 0;
        int32_t id = 0;
        int32_t position = 0;  // in the records the index was built from
    };
    // The orders of one instrument that compare one price kind in one way.
    struct Group {
        int32_t priceKind = kPriceLast;
        int32_t compare = kCmpGreaterEqual;
        std::vector<Entry> entries;  // by trigger price
    };
    struct Instrument {
        std::string name;
        std::vector<Group> groups;
        std::vector<int32_t> trailingStops;  // positions of its stop-loss orders that trail
    };
    // Automatic pre-orders fire on the trade state, not on a price.
    struct AutoOrder {
        int32_t id = 0;
        int32_t position = 0;
        std::string instrument;
        std::string exchCode;
    };
    // An order that fired, with the price it was compared with.
    struct Fired {
        int32_t position = 0;
        int32_t id = 0;
        double quote = 0;
        double triggerPrice = 0;
    };

    static std::shared_ptr<const CondOrderIndex> Build(const std::vector<CondOrder>& records);

    const std::vector<Instrument>& instruments() const { return instruments_; }
    const std::vector<AutoOrder>& autoOrders() const { return autoOrders_; }
    const Instrument* Find(const std::string& instrument) const;
    // Appends the orders of the group that fire against `quote` (in the quotation's unit).
    static void AppendFired(const Group& group, double quote, std::vector<Fired>* out);

  private:
    std::vector<Instrument> instruments_;  // by name
    std::vector<AutoOrder> autoOrders_;
};

}  // namespace trading::orders
