// The values the block statistics aggregate: for each instrument of a block group, the last
// value of each named indicator formula over its local day bars, and its tradable share count
// as the weight. Runs on a calculation thread with a calculation context of its own.
#pragma once

#include <atomic>
#include <string>
#include <vector>

class CMapVariabile;
class StockUserInfo;

namespace qdata {

struct BlockGroupValues {
    std::vector<double> weights;              // one per instrument
    std::vector<std::vector<double>> values;  // one row per instrument, one value per formula;
                                              // empty for an instrument without bars
};

// Stops between instruments when `cancel` is set (the rows computed so far stay).
BlockGroupValues ComputeBlockGroupValues(const std::vector<StockUserInfo*>& instruments,
                                         const std::vector<std::string>& formulas, CMapVariabile* formulaTable,
                                         const std::atomic<bool>& cancel);

}  // namespace qdata
