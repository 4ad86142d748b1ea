// The block groups that the quotation client hands the formula library's block statistics: per
// group its blocks with their members, the union of their instruments and, once the client has
// computed the statistics' formulas, one weight and one row of values per instrument. The
// statistics window publishes its column formulas through `formulaNames`. Both sides are built
// from this header, so the layouts agree.
#pragma once

#include <string>
#include <vector>

class StockUserInfo;

struct BlockStatBlock {
    std::string name;
    std::vector<StockUserInfo*> members;  // the client's records, borrowed
};

struct BlockTypeInfo {
    std::string name;
    std::vector<BlockStatBlock> blocks;
    std::vector<StockUserInfo*> instruments;  // every member of the group once
    // After a calculation: the weight (tradable shares) and the values (one per formula, in
    // formula order) of each instrument; an empty row has no values.
    std::vector<double> weights;
    std::vector<std::vector<double>> values;
    // Written by the statistics window: the formula names of its columns, in column order.
    const std::vector<std::string>* formulaNames = nullptr;
};
using BlockTypeInfos = std::vector<BlockTypeInfo>;
