// The replies of simulation mode: each transaction's answer comes from a section of the data file
// ("Simulate//data.ini" in the program folder), named by the transaction code or, for the paged
// query, by its query id.
#pragma once

#include <string>

#include "trading/packet.h"

namespace trading {

// Fills `response` from section `section` of `dataFile`: its "rsp_code" (success when empty or
// missing) and its "rsp_body"; a body that does not parse gives an empty body, never half of one.
void ReadSimulatedReply(const std::string& dataFile, const std::string& section,
                        CTradePacket& response);

}  // namespace trading
