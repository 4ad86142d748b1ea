// Requests the page frame helps its pages and tables put together: the instruments a combined
// request covers and the status-bar ticker's request that a table adds to its own.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart_object.h"

class StockUserInfo;
struct CodeInfo;

// The instruments the packets ask for (each head's code and the codes that follow it, as far as
// its length holds them) and the request's own instrument, appended to targets once each, in
// order; codes the tables do not hold are left out. The first `count` packets are read. The size
// of targets.
int PrepareRequestTargets(const std::vector<RequestPacket>& packets,
                          const std::vector<int16_t>& lengths, int count,
                          std::vector<StockUserInfo*>* targets, const CodeInfo* request);

// The frame's linked-instrument hook: no page links an instrument to it.
inline int LinkStockHook(StockUserInfo* /*instrument*/, int /*code*/, void* /*request*/, int /*flag*/) {
    return 0;
}

// While the status bar's quote ticker runs: one quote request (0x0201) over the ticker's
// instruments appended to packets and lengths; the size of packets, 0 with nothing appended when
// the ticker is off or names no instrument, or an array is missing.
int AppendTickerRequest(std::vector<RequestPacket>* packets, std::vector<int16_t>* lengths);
