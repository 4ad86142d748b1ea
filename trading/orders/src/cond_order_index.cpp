/*
 * Arranges the unsent conditional orders so that a price check need not visit each record. Build
 * groups them by instrument, price kind and comparison and sorts each group by trigger price; Find
 * looks up an instrument by binary search, and AppendFired cuts the fired range out of a group.
 * Entries hold positions in the record vector, so an index is valid only for the records it was
 * built from.
 */
#include "trading/orders/cond_order_index.h"

#include <algorithm>
#include <map>
#include <utility>

namespace trading::orders {

std::shared_ptr<const CondOrderIndex> CondOrderIndex::Build(const std::vector<CondOrder>& records) {
    auto index = std::make_shared<CondOrderIndex>();
    std::map<std::string, Instrument> byName;
    for (size_t i = 0; i < records.size(); ++i) {
        const CondOrder& r = records[i];
        // Orders being sent, sent or failed are left out, so a change of state calls for a new
        // index.
        if (r.state != kNotSent) continue;
        const int32_t position = int32_t(i);
        // Trailing stops are noted before the kind is looked at, so an instrument can appear with
        // trailing stops and no groups.
        if (const LossParam* loss = r.Loss(); loss && loss->trailingStopPrice != 0) {
            Instrument& instrument = byName[r.instrument];
            instrument.name = r.instrument;
            instrument.trailingStops.push_back(position);
        }
        // Manual orders have no trigger, and automatic ones depend on the trade state, so neither
        // gets a place in the price groups.
        if (r.kind == kCondManual) continue;
        if (r.kind == kCondAuto) {
            index->autoOrders_.push_back({r.id, position, r.instrument, r.exchCode});
            continue;
        }
        Instrument& instrument = byName[r.instrument];
        instrument.name = r.instrument;
        auto group = std::find_if(instrument.groups.begin(), instrument.groups.end(),
                                  [&](const Group& g) {
                                      return g.priceKind == r.triggerPriceKind &&
                                             g.compare == r.compare;
                                  });
        if (group == instrument.groups.end()) {
            instrument.groups.push_back({r.triggerPriceKind, r.compare, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            group = instrument.groups.end() - 1;
        }
        group->entries.push_back({r.triggerPrice, r.id, position});
    }
    // The map yields names in ascending order, which Find relies on. The stable sort keeps orders
    // with equal triggers in list order.
    for (auto& [name, instrument] : byName) {
        for (Group& g : instrument.groups)
            std::stable_sort(g.entries.begin(), g.entries.end(),
                             [](const Entry& a, const Entry& b) { return a.triggerPrice < b.triggerPrice; });
        index->instruments_.push_back(std::move(instrument));
    }
    return index;
}

const CondOrderIndex::Instrument* CondOrderIndex::Find(const std::string& instrument) const {
    auto it = std::lower_bound(instruments_.begin(), instruments_.end(), instrument,
                               [](const Instrument& i, const std::string& name) { return i.name < name; });
    return it != instruments_.end() && it->name == instrument ? &*it : nullptr;
}

// Adds to out without clearing it. With triggers 448, 450 and 452 and a quote of 450,
// kCmpGreaterEqual fires the first two and kCmpLess only 452.
void CondOrderIndex::AppendFired(const Group& group, double quote, std::vector<Fired>* out) {
    // CompareCondPrice(trigger, quote) is kCmpGreater for the lowest triggers, then kCmpEqual,
    // then kCmpLess: both bounds come from the comparison itself, so no order fires here that
    // would not fire when compared one by one.
    const auto& e = group.entries;
    const auto greaterEnd = std::partition_point(e.begin(), e.end(), [&](const Entry& x) {
        return CompareCondPrice(x.triggerPrice, quote) == kCmpGreater;
    });
    const auto equalEnd = std::partition_point(greaterEnd, e.end(), [&](const Entry& x) {
        return CompareCondPrice(x.triggerPrice, quote) != kCmpLess;
    });
    auto from = e.end(), to = e.end();
    switch (group.compare) {
        case kCmpGreater: from = e.begin(), to = greaterEnd; break;
        case kCmpGreaterEqual: from = e.begin(), to = equalEnd; break;
        case kCmpEqual: from = greaterEnd, to = equalEnd; break;
        case kCmpLessEqual: from = greaterEnd, to = e.end(); break;
        case kCmpLess: from = equalEnd, to = e.end(); break;
        // An unknown comparison leaves the range empty, so nothing fires.
        default: break;
    }
    for (auto it = from; it != to; ++it) out->push_back({it->position, it->id, quote, it->triggerPrice});
}

}  // namespace trading::orders
