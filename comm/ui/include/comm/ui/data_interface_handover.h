// What the data interface window hands to other programs through "init.dat": the lines of the
// real-time records and of the instrument lists, and the name under which a received
// information file is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class StockUserInfo;

namespace commui {

// The bytes of one real-time record of `market`: a 32-byte head and the block its category
// carries. 0 for a category that is not relayed.
size_t RealtimeRecordLength(uint16_t market, std::string_view code);

// The lines of the real-time records in `data` (up to `count` records, one after another). The
// relay stops at the first record of a category that is not relayed, whose code is no code, or
// that does not fit in the bytes left. `relayed` receives the number of records taken.
std::string RealtimeHandoverText(const uint8_t* data, size_t length, int count, int* relayed);

// "market,code,pinyin,previous close,average volume;" per instrument; instruments of market
// type 0 or without a code are left out.
std::string InstrumentListText(const std::vector<const StockUserInfo*>& instruments);

// The file name under which an information file named `name` by the server is stored in the
// LMEDATA folder: its last part after "\" or "/" (GBK read), refused (false) when it is empty or
// ".", or holds ".." or ":".
bool InformationFileName(std::string_view name, std::string* fileName);

}  // namespace commui
