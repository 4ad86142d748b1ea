// The packets of the data interface window: the initialisation request built from the window's
// instrument tables, the real-time request for the instruments a client asks for, the
// information-file request, and the checked views of the answers it relays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"

namespace commui {

enum DataInterfacePacket : uint16_t {
    kPacketInit = 0x0101,
    kPacketRealtime = 0x0201,
    kPacketRealtimePush = 0x0A01,
    kPacketInfoFile = 0x0503,
};

inline constexpr size_t kQuoteHeadSize = 20;

#pragma pack(push, 1)
// One bourse of the initialisation request: its market type and the check value of the code
// table the window holds for it, so that the server can leave out what has not changed.
struct MarketInitEntry {
    uint16_t market;
    uint16_t reserved;
    int32_t version;
};
#pragma pack(pop)
static_assert(sizeof(MarketInitEntry) == 8);

// The request head's u16 at 16 counts the body in 8-byte units: 16 bytes of body head (the entry
// count at 20) and the entries from 36.
inline constexpr size_t kInitEntriesOffset = 36;

// The category a quote server of that server code serves (258 -> 0x1000, ...); 0 for a code that
// serves every category.
int16_t InitCategoryOfServer(int32_t serverCode);

// The 0x0101 request: one entry for every filled bourse of the instrument tables (not the block
// and former-name bourses) of the server's category.
std::vector<uint8_t> BuildInitRequest(int32_t serverCode);

// A 0x0201 request for `count` instruments: the head with the count at 16, the codes from 20.
std::vector<uint8_t> BuildRealtimeRequest(const CodeInfo* codes, int count);

// The 420-byte 0x0503 request for the file `prefix` + `name` on the server (path cut to 191
// bytes).
std::vector<uint8_t> BuildInfoFileRequest(std::string_view prefix, std::string_view name);

// A real-time answer or push: the record count at 16 and the records from 20. False when the
// answer is shorter than its head or counts no record.
struct RealtimeAnswer {
    int count = 0;
    const uint8_t* records = nullptr;
    size_t length = 0;
};
bool ReadRealtimeAnswer(const uint8_t* answer, size_t length, RealtimeAnswer* out);

// A 0x0503 answer: the path of its request at 224 (192 bytes), the data length at 416 and the
// data from 420. `name` is the file name to store it under (the path's last part). False with
// `fault` saying why when the answer is short, its length does not fit or the name is refused.
struct InfoFileAnswer {
    std::string path;
    std::string name;
    std::string_view data;
};
bool ReadInfoFileAnswer(const uint8_t* answer, size_t length, InfoFileAnswer* out,
                        std::string* fault);

}  // namespace commui
