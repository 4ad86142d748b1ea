// What the test quote server answers a data interface window: real-time records for the codes of
// a 0x0201 request and the files of 0x0503 information requests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "quote_server/quote_server.h"

namespace quote_server {

// A real-time record of `size` bytes: market type and code (six bytes, NUL-padded) at 0 and, at
// every 4-byte offset from 12, the offset plus `base` as a 32-bit value.
Bytes RealtimeRecord(uint16_t market, const std::string& code, size_t size, int32_t base = 0);
// A real-time answer or push of `type`: the head with `count` at 16 and the records from 20.
Bytes RealtimeAnswer(uint16_t type, int16_t count, const std::vector<Bytes>& records);
// The answer to a 0x0503 request: its key, title and path repeated at 32, 160 and 224, the data
// length at 416 and the data from 420.
Bytes InfoFileAnswer(const Bytes& request, const std::string& data);

struct DataInterfaceData {
    // The records that 0x0201 requests may ask for (by their first 8 bytes).
    std::vector<Bytes> records;
    // Server path -> content of the files that 0x0503 requests may ask for.
    std::map<std::string, std::string> files;
};

// The request handler of Scenario::onRequest for those two requests.
std::function<bool(Connection&, const Message&)> DataInterfaceAnswers(DataInterfaceData data);

}  // namespace quote_server
