// The hits of the last condition selection, by instrument: the dates (and bar indexes) on which
// each selected instrument met the condition. The selection fills the map; the charts read the
// hits of their instrument through the data source and mark those days.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct SuccResult {
    int32_t date = 0;      // yyyymmdd; -1 for a hit without a date
    int32_t barIndex = 0;  // -1 with such a date
};
using SelectionHits = std::vector<SuccResult>;

// Stores the hits under the instrument's code text unless the code has hits already (then
// nothing changes). Safe from the selection's threads.
void AddSelectionHits(std::string_view code, SelectionHits hits);
// The hits of the code, null when it has none; they stay valid while held, even after a clear.
std::shared_ptr<const SelectionHits> FindSelectionHits(std::string_view code);
void ClearSelectionHits();
