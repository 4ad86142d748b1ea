// The block groups the block statistics compare, as the program builds them from its block
// definitions, and their calculation over the local day bars on a calculation thread.
#pragma once

#include <memory>

class BlockStatisticsGroups;

namespace quotation {

std::unique_ptr<BlockStatisticsGroups> MakeBlockStatisticsGroups();

}  // namespace quotation
